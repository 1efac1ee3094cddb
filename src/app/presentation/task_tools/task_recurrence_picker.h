#pragma once

#include "app/core/json.h"
#include "app/models/recurrence_rule.h"
#include "app/ui/mv_row_status.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace zidurez {

class MvSelect;
class MvSwitch;
class MvTextField;
class MvPressable;

// Shows and edits one repeat rule: the unit (or "Does not repeat"), the interval, whether subtasks
// are reset, the next reopening and the recent cycles. Its owner passes everything on every build
// and is told each new rule through `onChanged`.
class TaskRecurrencePicker : public QWidget {
    Q_OBJECT
public:
    struct Params {
        std::optional<RecurrenceRule> value;
        std::function<void(std::optional<RecurrenceRule>)> onChanged;
        bool enabled = true;
        bool loading = false;
        bool saving = false;
        std::optional<QString> error;
        QList<MvRowStatusAction> statusActions;
        std::optional<QString> nextAt;
        std::vector<Json> history;
    };

    explicit TaskRecurrencePicker(Params params, QWidget *parent = nullptr);

    void setParams(Params params);
    const Params &params() const { return m_params; }

    MvSelect *unitSelect() const { return m_select; }
    MvTextField *intervalField() const { return m_interval; }
    MvSwitch *resetSwitch() const { return m_reset; }
    bool historyOpen() const { return m_historyOpen; }
    // The row of the unit choice, the picker's first line.
    QWidget *firstLine() const { return m_unitRow; }
    void toggleHistory();
    // The texts of the open history list, last cycle first.
    QStringList historyTexts() const;

    // "<short date with year> <time>" in local time, or "Date unavailable".
    static QString cycleDate(const Json &value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild(const std::optional<RecurrenceRule> &previous);
    // The interval field takes what the line leaves beside "Every" and the unit word, 44 to 64 wide.
    void fitInterval();
    void unitChosen(const QString &unit);
    void intervalEdited(const QString &text);
    void intervalLeft();
    void setIntervalText(const QString &text);
    bool controlsActive() const;
    static std::optional<qint64> intervalOf(const QString &text);

    Params m_params;
    bool m_historyOpen = false;
    bool m_syncing = false;
    QString m_selectKey;
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_unitRow = nullptr;
    MvSelect *m_select = nullptr;
    MvRowStatus *m_status = nullptr;
    QWidget *m_ruleBox = nullptr;
    QLabel *m_every = nullptr;
    QLabel *m_unitWord = nullptr;
    MvTextField *m_interval = nullptr;
    MvSwitch *m_reset = nullptr;
    QLabel *m_nextAt = nullptr;
    MvPressable *m_historyToggle = nullptr;
    QLabel *m_historyTitle = nullptr;
    QWidget *m_historyList = nullptr;
};

} // namespace zidurez
