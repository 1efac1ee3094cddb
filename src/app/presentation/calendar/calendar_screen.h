#pragma once

// The calendar screen: the workspace's dated tasks by month, by week or as an agenda, with the day
// panel of the selected day, the filters, grouping by assignee and scheduling a task by dragging it
// onto a day. Shown as the workspace's Calendar view and inside a group's focus board (embedded:
// no header, no filters of its own, no page margins). Every state change and every notification of
// the controller builds the content again, but a teammate's change of a few tasks: it redoes the
// days that show them (their month or week cells and the day panel), or nothing when it shows none
// of them. The header and its filter controls are kept, so typing and an open filter popover survive.

#include "app/models/calendar_item.h"
#include "app/models/focus_filters.h"
#include "app/models/task_item.h"
#include "app/presentation/task_tools/task_status_visuals.h"
#include "app/presentation/calendar/calendar_logic.h"
#include "app/presentation/calendar/calendar_screen_view.h"
#include "app/state/controller/zidurez_change.h"
#include "app/state/shared_list.h"

#include <QDate>
#include <QHash>
#include <QMetaType>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace zidurez {

class CalendarFilterToolbar;
class CalendarLazyList;
struct DragPayload;
class MvPageHeader;
class MvSegmentedBase;
class MvTextController;
class WorkspaceFrame;
class ZidurezController;
class GoogleCalendarEventsLoader;

class CalendarScreen : public CalendarScreenView {
    Q_OBJECT
public:
    struct Inputs {
        QPointer<ZidurezController> controller;
        std::function<void(const TaskItem &)> onOpenTask;
        // Set when embedded in the focus board of that group.
        std::optional<QString> groupId;
        std::optional<FocusFilters> focusFilters;
        std::optional<QString> initialMode;
        std::function<void(const QString &)> onModeChanged;
    };

    explicit CalendarScreen(Inputs inputs, QWidget *parent = nullptr);
    ~CalendarScreen() override;

    // The focus board's filters changed (embedded screens only).
    void setFocusFilters(const FocusFilters &filters);

    // ---- state ---------------------------------------------------------------------------------
    QDate month() const override { return m_month; }
    QDate selectedDay() const override { return m_selectedDay; }
    const QString &mode() const { return m_mode; }
    // The mode the content shows: the agenda for a focus board's undated scope.
    QString effectiveMode() const;
    bool mineOnly() const { return m_mineOnly; }
    const QString &query() const { return m_query; }
    const QString &statusFilter() const override { return m_statusFilter; }
    const QString &scope() const override { return m_scope; }
    const QSet<QString> &groupFilter() const override { return m_groupFilter; }
    const QSet<QString> &peopleFilter() const override { return m_peopleFilter; }
    const QSet<QString> &collapsedGroups() const override { return m_collapsedGroups; }
    const std::optional<QString> &viewMessage() const { return m_viewMessage; }
    bool embedded() const override { return m_in.groupId.has_value(); }
    std::optional<QString> groupId() const override { return m_in.groupId; }
    // Hands a row's task to the screen's opener, when it has one.
    void openTask(const TaskItem &task) override;
    ZidurezController *controller() const override;
    // The Google events of the shown period; none in the demo, in a task window and when embedded.
    GoogleCalendarEventsLoader *googleEvents() const { return m_googleEvents; }
    MvTextController *searchController() const override { return m_searchController; }

    // What the controls do, each one state change.
    void chooseMode(const QString &mode) override;
    void chooseMine(bool mine);
    void setQuery(const QString &query) override;
    void setStatusFilter(const QString &status) override;
    void setScope(const QString &scope) override;
    void setGroupFilter(const QSet<QString> &groups) override;
    // The people filter's change: choosing "other_assignees" turns "For me" off.
    void changePeopleFilter(const QSet<QString> &people) override;
    void clearFilters() override;
    // A month cell: the day is selected, the month stays.
    void selectMonthDay(QDate day) override;
    // A week cell (and Today): the day and its month.
    void selectWeekDay(QDate day) override;
    void previous() override;
    void next() override;
    void today() override;
    void toggleGroup(const QString &collapseKey) override;
    void holdBuilds(bool held) override;
    // The grouping switch; completes once the choice is stored (or refused).
    QCoro::Task<> chooseGrouping(bool byAssignee) override;

    // ---- shared operations ---------------------------------------------------------------------
    static QString keyFor(QDate day) { return calendarKeyFor(day); }
    static std::optional<QString> dateOf(const CalendarItem &item) { return calendarDateOf(item); }
    static std::optional<QString> _validDate(const std::optional<QString> &dueDate) { return calendarValidDate(dueDate); }
    QDate todayDate() const override;
    QString todayKey() const override { return m_buildToday ? *m_buildToday : keyFor(todayDate()); }
    QString _calendarState(const CalendarItem &item) const override;
    CalendarVisual _visualOf(const CalendarItem &item) const override;
    QColor _stateColor(const QString &state) const override;
    QColor _tint(const QColor &color) const override;
    // The controller's task of the item (same owner and id), through the index.
    std::optional<TaskItem> _taskOf(const CalendarItem &item) const override;
    std::vector<CalendarItem> _scopedItems() const;
    // The day summary of the week strip, in order of first appearance.
    std::vector<CalendarDayBucket> weekDaySummary(const QString &dayKey, const std::vector<CalendarItem> &dayItems) const override;
    // The payload a row builds now; none with nobody signed in.
    std::optional<CalendarDrag> dragFor(const CalendarItem &item) const override;
    bool _canSchedule(const CalendarDrag &drag) const override;
    // Opens the schedule dialog on that day (none: the task's own schedule).
    QCoro::Task<> _schedule(CalendarDrag drag, std::optional<QString> day = std::nullopt) override;
    // The rows of one day: plain, or the assignee groups while grouping is on.
    QList<std::function<QWidget *(QWidget *)>> _groupedItems(const QString &dayKey, const std::vector<CalendarItem> &items,
                                                            bool agenda = false) override;
    // Builds the whole content now (the controller's notifications build it once per turn).
    void rebuild();
    int builds() const { return m_builds; }
    // How many times a change of tasks redid part of the content instead (one count per change
    // that had days to redo), and the days it redid last.
    int patches() const { return m_patches; }
    const QStringList &lastPatchedDays() const { return m_lastPatchedDays; }
    // Makes every lazily kept row (tests and pictures).
    void buildAllRows();

    // Widgets the screen reads back.
    QWidget *body() const override { return m_body; }

signals:
    // After every build.
    void built();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void scheduleRebuild();
    // The controller's notification: what it changed is kept until the queued build, which redoes
    // only that when it can.
    void controllerChanged();
    // Queues the build (or the patch) once per turn of the event loop.
    void queueBuild();
    // Redoes what the tasks of `change` show; false when only a whole build is right.
    bool patchTasks(const ZidurezChange &change);
    // The day of the content that shows this item now, or none.
    std::optional<QString> shownDay(const CalendarItem &item) const;
    CalendarFilterState filterState() const;
    // Puts `next` in the place of `old` (which goes), keeping the keyboard focus on its part.
    static void replaceKeepingFocus(QWidget *old, QWidget *next, QWidget *focused);
    void attachGoogleChanges();
    void sessionCheck();
    double contentWidth() const;
    void refreshHeader();
    void fillHeader();
    void placeStale();
    QWidget *_buildCalendar(double width);
    // The schedule check of a row being built, against the items of this build.
    bool canScheduleBuilt(const CalendarDrag &drag) const override;
    bool canScheduleWith(const CalendarDrag &drag, const std::optional<bool> &itemEditable) const;
    // The controller's task of the item, in place; null without one.
    const TaskItem *taskFor(const CalendarItem &item) const;
    // The items that pass the filters, pointing into `list` (the controller's items, held for the
    // build) or, for a focus board, into `owned`.
    std::vector<const CalendarItem *> scopedRefs(SharedList<CalendarItem> &list, std::vector<CalendarItem> &owned) const;

    Inputs m_in;
    QDate m_month;
    QDate m_selectedDay;
    QString m_mode = QStringLiteral("month");
    bool m_mineOnly = true;
    QSet<QString> m_collapsedGroups;
    std::optional<QString> m_sessionKey;
    std::optional<QString> m_viewMessage;
    QString m_query;
    QString m_statusFilter = QStringLiteral("all");
    QString m_scope = QStringLiteral("all");
    MvTextController *m_searchController = nullptr;
    QSet<QString> m_groupFilter;
    QSet<QString> m_peopleFilter;
    bool m_insetWatched = false;
    GoogleCalendarEventsLoader *m_googleEvents = nullptr;
    // Today's key while a build runs.
    std::optional<QString> m_buildToday;
    // What the current build computed once for all its rows.
    // Whether each item of the build may be edited, by (owner, id).
    QHash<std::pair<QString, QString>, bool> m_builtEditable;
    mutable std::optional<std::map<QString, FocusAssignee>> m_builtDirectory;

    // What the content on screen was built from, for patching it: the task list, today, the mode
    // and the days shown (the item's (owner, id) to its day, for the items the content shows).
    struct Built {
        bool valid = false;
        SharedList<TaskItem>::Identity tasks;
        QString today;
        QString mode;
        QString first;
        QString last;
        QHash<std::pair<QString, QString>, QString> days;
        QPointer<QWidget> lead;
        QPointer<QWidget> panel;
        bool wide = false;
    } m_built;
    ZidurezChange m_pending = ZidurezChange::none();
    int m_patches = 0;
    QStringList m_lastPatchedDays;

    // Widgets.
    QScrollArea *m_scroll = nullptr;
    QWidget *m_page = nullptr;
    QVBoxLayout *m_column = nullptr;
    MvPageHeader *m_header = nullptr;
    MvSegmentedBase *m_modeSwitch = nullptr;
    MvSegmentedBase *m_mineSwitch = nullptr;
    CalendarFilterToolbar *m_toolbar = nullptr;
    QPointer<QWidget> m_body;
    QPointer<QWidget> m_stale;
    bool m_scheduled = false;
    bool m_buildsHeld = false;
    bool m_heldBuild = false;
    bool m_shown = false;
    int m_builds = 0;
    int m_widthClass = -1;
};

// The Calendar page of a workspace frame; the frame keeps the last mode between pages.
QWidget *makeCalendarPage(WorkspaceFrame *frame, QWidget *parent);

} // namespace zidurez
