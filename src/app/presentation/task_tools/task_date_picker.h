#pragma once

#include <QDate>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include "app/ui/mv_date_grid.h"

#include <functional>
#include <optional>

class QGridLayout;
class QLabel;

namespace zidurez {

// A day as the task tools write it: four-digit year, two-digit month and day ("2025-03-05").
inline QString taskDayText(QDate day) { return mvDayText(day); }

// The day picker's card: a month grid with month buttons, arrow keys that move the selected day
// across months and years, and the shortcuts "Today", "Tomorrow" and "No date". It reports one
// choice through `onChoice` (a day, or the empty text) and closing through `onClose`.
class TaskDateDialog : public MvMonthCard {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(QString)> onChoice;
        std::function<void()> onClose;
        // The device's local date; the system clock when not set.
        std::function<QDate()> today;
    };

    TaskDateDialog(std::optional<QString> dueDate, Callbacks callbacks, QWidget *parent = nullptr);

    QString monthTitle() const;
    // The grid's cells in order: empty for a leading cell, else the day number.
    QList<int> cellDays() const;

    void stepMonth(int delta) override;
    void moveSelection(int days) override;
    void choose(QString day);

    QSize sizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void chooseSelected() override { choose(taskDayText(m_selected)); }

private:
    void rebuild();
    QDate today() const;

    Callbacks m_callbacks;
};

// Asks for one calendar day. Answers the day, the empty text for "No date", or none when the dialog
// was closed with its close button, Escape or a press outside it.
QCoro::Task<std::optional<QString>> showTaskDatePicker(QWidget *context, std::optional<QString> dueDate,
                                                       std::function<QDate()> today = {});

} // namespace zidurez
