#pragma once

#include "app/presentation/quick_open/quick_open_index.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

class QLineEdit;
class QScrollArea;

namespace zidurez {

class MvButton;
class MvChip;
class MvTextLabel;
class ZidurezController;

// One row of the result list: a section header (its label, index −1) or an index into the items,
// where the item count n and n + 1 stand for the create-task and create-document rows.
struct QuickEntry {
    QString label;
    int index = -1;
};

// One option of a create step: "#none", "#new" or a group id; "#start", "#end" or "col:<index>".
struct QuickStepOption {
    QString id;
    QString label;
    std::optional<QString> subtitle;
    QString icon;
    std::optional<QColor> colour;
};

// The distinct column indexes of the groups that are not archived (none counts as 0), ascending.
QList<qint64> quickUsedColumns(const SharedList<TaskGroup> &groups);
// The column a group made "at the start" goes to.
qint64 quickStartColumn(const QList<qint64> &used);

struct QuickOpenOptions {
    ZidurezController *controller = nullptr;
    // Recent items of this engine; none lists no recent section.
    QPointer<RecentItems> recent;
    std::optional<QString> initialText;
    std::function<void(const TaskItem &)> onOpenTask;
    std::function<void(const TaskDocument &)> onOpenDocument;
    std::function<void(const QString &groupId, std::optional<QString> sprint, bool resetView)> onOpenGroup;
};

// The keyboard palette of the workspace: one input that finds tasks, documents and groups and opens
// the chosen one, or turns the typed text into a new task (choosing or creating its group on the way)
// or a new document. It reads the controller's lists on each key and sends no request itself.
class QuickOpen : public QWidget {
    Q_OBJECT
public:
    explicit QuickOpen(QuickOpenOptions options, QWidget *parent = nullptr);
    ~QuickOpen() override;

    // ---- state, as the tests and the benchmark read it
    QuickTab tab() const { return m_tab; }
    QuickStep step() const { return m_step; }
    int selected() const { return m_selected; }
    bool navigated() const { return m_navigated; }
    bool busy() const { return m_busy; }
    QString taskTitle() const { return m_taskTitle; }
    QString groupTitle() const { return m_groupTitle; }
    QString inputText() const;
    QLineEdit *input() const { return m_input; }
    const std::vector<QuickItem> &items() const { return m_items.items; }
    int recentCount() const { return m_items.recentCount; }
    std::vector<QuickEntry> entries() const;
    int total() const;
    bool enterCreates() const;
    std::vector<QuickStepOption> stepOptions() const;
    // The list's scroll position (top of the visible rows).
    int listScroll() const;

    // ---- actions
    void setInputText(const QString &text);
    void setTab(QuickTab tab);
    void selectMain(QuickMain main);
    void move(int delta);
    void activate(int index);
    void startCreate();
    void activateStep(int index);
    void back();
    void closePalette();

    QSize sizeHint() const override;

signals:
    void closedPalette();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    class ResultList;
    class KeyHints;
    void build();
    // Recomputes the items from the controller's lists and refreshes what shows.
    void recompute();
    void refreshView();
    void placePanel();
    void inputChanged();
    bool handleKey(class QKeyEvent *event);
    bool handleStepKey(class QKeyEvent *event);
    void scrollTo(int row, int rowHeight);
    void focusInput();
    std::vector<QuickStepOption> groupOptions() const;
    std::vector<QuickStepOption> columnOptions() const;
    QString columnLabel(qint64 index, int position) const;
    static QCoro::Task<> createGroupAndTask(QPointer<QuickOpen> self, QPointer<ZidurezController> controller,
                                            QString groupTitle, qint64 column, QString taskTitle,
                                            std::function<void(const TaskItem &)> onOpenTask);
    static QCoro::Task<> createTask(QPointer<QuickOpen> self, QPointer<ZidurezController> controller,
                                    std::optional<QString> groupId, QString taskTitle,
                                    std::function<void(const TaskItem &)> onOpenTask);
    static QCoro::Task<> createDocument(QPointer<ZidurezController> controller, QString title,
                                        std::function<void(const TaskDocument &)> onOpenDocument);

    QuickOpenOptions m_options;
    QPointer<ZidurezController> m_controller;
    QuickOpenIndex m_index;
    QuickItems m_items;
    QuickTab m_tab = QuickTab::all;
    QuickStep m_step = QuickStep::search;
    int m_selected = 0;
    QString m_taskTitle;
    QString m_groupTitle;
    bool m_navigated = false;
    bool m_busy = false;
    bool m_closed = false;
    bool m_settingText = false;

    QWidget *m_panel = nullptr;
    MvTextLabel *m_stepHeader = nullptr;
    MvTextLabel *m_stepTitles = nullptr;
    QWidget *m_stepHeaderBox = nullptr;
    QLineEdit *m_input = nullptr;
    MvButton *m_createButton = nullptr;
    QWidget *m_tabRow = nullptr;
    QList<MvChip *> m_segments;
    MvChip *m_pendingChip = nullptr;
    MvChip *m_completedChip = nullptr;
    QScrollArea *m_scroll = nullptr;
    ResultList *m_list = nullptr;
    MvTextLabel *m_empty = nullptr;
    KeyHints *m_hints = nullptr;
};

// Shows the palette as a dialog over the window of `context` and completes when it closes.
QCoro::Task<> showQuickOpen(QWidget *context, QuickOpenOptions options);

} // namespace zidurez
