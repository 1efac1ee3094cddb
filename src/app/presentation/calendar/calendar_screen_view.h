#pragma once

// What the calendar's pieces (the month grid, week strip, day panel, rows, agenda and the filter
// toolbar) ask of the screen that shows them: its state, the shared readings of an item, and the
// state changes their controls make. The pieces know the screen only through this face, so the
// screen can build them without them including the screen.

#include "app/models/calendar_item.h"
#include "app/models/task_item.h"
#include "app/presentation/task_tools/task_status_visuals.h"
#include "app/presentation/calendar/calendar_logic.h"

#include <QColor>
#include <QDate>
#include <QMetaType>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace zidurez {

class MvTextController;
class ZidurezController;

// What a calendar drag carries: the task (id and owner) and who dragged it in which session.
struct CalendarDrag {
    QString taskId;
    QString ownerId;
    QString actorId;
    QString sessionKey;
};

inline constexpr char kCalendarDragKind[] = "calendar-task";

// How an item is drawn: overdue or not, and its status visual.
struct CalendarVisual {
    bool overdue = false;
    TaskStatusVisual visual;
};

class CalendarScreenView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // ---- state
    virtual ZidurezController *controller() const = 0;
    virtual QDate month() const = 0;
    virtual QDate selectedDay() const = 0;
    virtual const QString &scope() const = 0;
    virtual const QString &statusFilter() const = 0;
    virtual const QSet<QString> &groupFilter() const = 0;
    virtual const QSet<QString> &peopleFilter() const = 0;
    virtual const QSet<QString> &collapsedGroups() const = 0;
    virtual bool embedded() const = 0;
    // The group whose focus board embeds the screen; none on the workspace's Calendar view.
    virtual std::optional<QString> groupId() const = 0;
    // The content shown; null before the first build.
    virtual QWidget *body() const = 0;
    // The search field's text, kept by the screen across builds.
    virtual MvTextController *searchController() const = 0;

    // ---- shared readings
    virtual QDate todayDate() const = 0;
    virtual QString todayKey() const = 0;
    virtual QString _calendarState(const CalendarItem &item) const = 0;
    virtual CalendarVisual _visualOf(const CalendarItem &item) const = 0;
    virtual QColor _stateColor(const QString &state) const = 0;
    virtual QColor _tint(const QColor &color) const = 0;
    // The controller's task of the item (same owner and id).
    virtual std::optional<TaskItem> _taskOf(const CalendarItem &item) const = 0;
    // The day summary of the week strip, in order of first appearance.
    virtual std::vector<CalendarDayBucket> weekDaySummary(const QString &dayKey,
                                                          const std::vector<CalendarItem> &dayItems) const = 0;
    // The payload a row builds now; none with nobody signed in.
    virtual std::optional<CalendarDrag> dragFor(const CalendarItem &item) const = 0;
    virtual bool _canSchedule(const CalendarDrag &drag) const = 0;
    // The schedule check of a row being built, against the items of this build.
    virtual bool canScheduleBuilt(const CalendarDrag &drag) const = 0;
    // The rows of one day: plain, or the assignee groups while grouping is on.
    virtual QList<std::function<QWidget *(QWidget *)>> _groupedItems(const QString &dayKey,
                                                                     const std::vector<CalendarItem> &items,
                                                                     bool agenda = false) = 0;

    // ---- what the controls do, each one state change
    virtual void openTask(const TaskItem &task) = 0;
    virtual QCoro::Task<> _schedule(CalendarDrag drag, std::optional<QString> day = std::nullopt) = 0;
    virtual void chooseMode(const QString &mode) = 0;
    virtual QCoro::Task<> chooseGrouping(bool byAssignee) = 0;
    virtual void setQuery(const QString &query) = 0;
    virtual void setStatusFilter(const QString &status) = 0;
    virtual void setScope(const QString &scope) = 0;
    virtual void setGroupFilter(const QSet<QString> &groups) = 0;
    virtual void changePeopleFilter(const QSet<QString> &people) = 0;
    virtual void clearFilters() = 0;
    virtual void selectMonthDay(QDate day) = 0;
    virtual void selectWeekDay(QDate day) = 0;
    virtual void previous() = 0;
    virtual void next() = 0;
    virtual void today() = 0;
    virtual void toggleGroup(const QString &collapseKey) = 0;
    // Held while a row's grip is pressed and while its drag runs: a change of the workspace then
    // waits, instead of building the grip away from under the pointer (which ends the gesture
    // before it became a drag). Released, one build catches up.
    virtual void holdBuilds(bool held) = 0;
};

} // namespace zidurez

Q_DECLARE_METATYPE(zidurez::CalendarDrag)
