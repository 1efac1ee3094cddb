/*
 * Keeps the calendar's mode, month, chosen day and filters, and turns them with the controller's
 * items into one body widget of cells, rows and notices. User actions set a field and call
 * rebuild(), which reads the filtered items, asks CalendarViews for the pieces and records in
 * m_built what was shown. Controller changes are queued instead and gathered in m_pending; when
 * they are plain task replacements, patchTasks() exchanges just the affected day cells and the day
 * panel, and it falls back to a whole build when m_built no longer matches. Drag checks, status
 * visuals and assignee grouping are answered here for the pieces, and makeCalendarPage() wires a
 * screen to a workspace frame.
 */
#include "app/presentation/calendar/calendar_screen.h"
#include "app/ui/mv_route.h"

#include "app/core/detach.h"
#include "app/presentation/calendar/google_calendar_events.h"
#include "app/presentation/task_tools/task_schedule_dialog.h"
#include "app/presentation/calendar/calendar_filters.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/presentation/calendar/calendar_parts.h"
#include "app/presentation/zidurez_app/shared_views.h"
#include "app/presentation/zidurez_app/tab_navigator.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/state/calendar/google_calendar.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/guided_tour.h"
#include "app/ui/mv_page.h"
#include "app/ui/mv_segmented.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_tokens.h"
#include "app/ui/mv_toast.h"
#include "app/ui/zidurez_palette.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace zidurez {

namespace {

constexpr MvGlyph kCalendarPageGlyph{0xE063};
// Written as 0xAARRGGBB and read with QColor::fromRgba, which takes the top byte as alpha; without
// the leading FF the colour would be fully transparent.
constexpr QRgb kCalendarDanger = 0xFFD0443A;
constexpr QRgb kCalendarWarning = 0xFFC98A1B;
constexpr QRgb kCalendarSuccess = 0xFF2F8F5B;

// The page behind the standalone screen's scroll view: the page background.
class CalendarPageCanvas : public QWidget {
public:
    using QWidget::QWidget;
};

// One day's Google events under the tasks of the day panel or an agenda day, inset as the rows are.
QWidget *googleSection(const QList<GoogleCalendarEvent> &events) {
    // Null for a day with no events, so the day panel or agenda day that takes the result gets no
    // empty inset block.
    if (events.isEmpty()) return nullptr;
    auto *section = new GoogleEventsSection(events);
    section->setContentsMargins(14, 10, 14, 6);
    return section;
}

MvTextLabel *noticeLabel(const QString &text, QRgb color, const QString &name, QWidget *parent) {
    auto *label = new MvTextLabel(text, parent);
    label->setObjectName(name);
    label->setStyle(MvText::small(QColor::fromRgba(color), 500));
    return label;
}

// The object of a workspace frame that remembers the Calendar view's last mode across its pages.
class CalendarModeMemory : public QObject {
public:
    // The fixed object name is what of() searches for. The class has no Q_OBJECT, so findChild
    // can't tell it from other QObjects by type: no other direct child of the owner may carry this
    // name.
    explicit CalendarModeMemory(QObject *owner) : QObject(owner) { setObjectName(QStringLiteral("calendar-mode-memory")); }
    // Answers the owner's one memory, making it on the first call. As a child of the owner it
    // outlives the single calendar pages and goes with the frame.
    static CalendarModeMemory *of(QObject *owner) {
        if (auto *found = owner->findChild<CalendarModeMemory *>(QStringLiteral("calendar-mode-memory"),
                                                                 Qt::FindDirectChildrenOnly))
            return found;
        return new CalendarModeMemory(owner);
    }
    std::optional<QString> mode;
};

} // namespace

// The order matters: the search controller, the dates, the mode and the column must exist before
// the closing rebuild(), since sessionCheck() reads the search text and the build reads everything
// else.
CalendarScreen::CalendarScreen(Inputs inputs, QWidget *parent) : CalendarScreenView(parent), m_in(std::move(inputs)) {
    setObjectName(QStringLiteral("calendar-screen"));
    // The mode, the month, the filters and the scroll the user chose stay through a change of language.
    mvMarkFollowsLanguage(this);
    qRegisterMetaType<CalendarDrag>();
    // Must exist before the first rebuild(): sessionCheck() reads its text without a null check.
    m_searchController = new MvTextController(QString(), this);
    const QDate today = todayDate();
    // m_month is kept on the first of its month, here and wherever else it is set, so that
    // stepping by months never has to shorten a day such as the 31st.
    m_month = QDate(today.year(), today.month(), 1);
    m_selectedDay = today;
    ZidurezController *controller = m_in.controller;
    // A mode handed in wins over the shared configuration. From the configuration only the string
    // "agenda" has an effect; a missing key, another type or another word leaves the member's
    // default mode.
    if (m_in.initialMode) {
        m_mode = *m_in.initialMode;
    } else if (controller) {
        const Json &config = controller->sharedConfig();
        const auto it = config.is_object() ? config.find("defaultCalendarViewMode") : config.end();
        if (config.is_object() && it != config.end() && it->is_string() && it->get<std::string>() == "agenda")
            m_mode = QStringLiteral("agenda");
    }

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Embedded, the screen has no scroll view, header, mode switch or toolbar of its own; those
    // members stay null, which is why refreshHeader(), resizeEvent() and changeEvent() test them.
    if (embedded()) {
        m_page = new QWidget(this);
        m_page->setObjectName(QStringLiteral("calendar-page"));
        m_column = new QVBoxLayout(m_page);
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(14);
        outer->addWidget(m_page);
    } else {
        m_scroll = new QScrollArea(this);
        m_scroll->setObjectName(QStringLiteral("calendar-scroll"));
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->viewport()->setAutoFillBackground(false);
        outer->addWidget(m_scroll);
        auto *canvas = new CalendarPageCanvas;
        canvas->setObjectName(QStringLiteral("calendar-canvas"));
        auto *centre = new QHBoxLayout(canvas);
        centre->setContentsMargins(24, 28, 24, 32);
        m_page = new QWidget;
        m_page->setObjectName(QStringLiteral("calendar-page"));
        // Beyond this width the two stretches share what is left and centre the page: a viewport
        // of 1600 less the 24 at each side leaves 1552, the page takes 1280 and each side gets
        // 136. These first margins are replaced by MvPageBody's padding in resizeEvent().
        m_page->setMaximumWidth(1280);
        centre->addStretch(0);
        centre->addWidget(m_page, 1);
        centre->addStretch(0);
        m_scroll->setWidget(canvas);
        m_column = new QVBoxLayout(m_page);
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(14);

        m_header = new MvPageHeader(QString(), m_page);
        m_header->setObjectName(QStringLiteral("calendar-header"));
        m_header->setIcon(kCalendarPageGlyph);
        fillHeader();
        m_column->addWidget(m_header);
    }
    // A group's calendar shows no Google events; the demo and task windows offer no repository.
    if (std::shared_ptr<GoogleCalendarRepository> repository =
            controller && !embedded() ? controller->googleCalendarRepository() : nullptr) {
        m_googleEvents = new GoogleCalendarEventsLoader(repository, nullptr, this);
        attachGoogleChanges();
        // New events are no task change, so they go through scheduleRebuild(), which rules out
        // patching and builds the whole content.
        connect(m_googleEvents, &GoogleCalendarEventsLoader::changed, this, [this] { scheduleRebuild(); });
    }
    if (controller) connect(controller, &ZidurezController::changed, this, [this] { controllerChanged(); });
    rebuild();
}

// Runs from the constructor and again on a change of language. The switches it makes are not given
// their selected value here; the rebuild that follows in both cases sets it through
// refreshHeader().
void CalendarScreen::fillHeader() {
    // Everything in the header shows a text; what it selects comes from the screen's own state, so
    // its parts are made again in the language in force.
    m_header->titleLabel()->setText(QCoreApplication::translate("CalendarScreen", "Calendar"));
    m_header->setOverline(QCoreApplication::translate("CalendarScreen", "Planning"));
    m_header->setSubtitle(QCoreApplication::translate("CalendarScreen", "Organize your deliverables and see what's coming up."));
    m_modeSwitch = CalendarViews::_modeSegment(*this, m_mode, m_header);
    auto *mine = new MvSegmented<bool>(m_header);
    mine->setObjectName(QStringLiteral("calendar-mine-switch"));
    mine->setSegments({{true, QCoreApplication::translate("CalendarScreen", "For me"), std::nullopt},
                       {false, QCoreApplication::translate("CalendarScreen", "Everyone"), std::nullopt}});
    // The switch's callback can be held by a widget that outlives this call, so it reaches the
    // screen through a guarded pointer and does nothing once the screen is gone.
    QPointer<CalendarScreen> self(this);
    mine->setOnChanged([self](const bool &value) {
        if (self) self->chooseMine(value);
    });
    m_mineSwitch = mine;
    m_header->setActions({new GuidedTourAnchor(TourTarget::calendarMode, m_modeSwitch, nullptr, std::nullopt, true, m_header),
                          new GuidedTourAnchor(TourTarget::calendarMine, m_mineSwitch, nullptr, std::nullopt, true, m_header)});
    m_toolbar = new CalendarFilterToolbar(*this, m_header);
    m_header->setBottom(m_toolbar);
}

// Can be called repeatedly: it returns once the loader listens. The constructor tries first, but
// the context is looked up from the widget, so showEvent() tries again when the screen has its
// place in the window.
void CalendarScreen::attachGoogleChanges() {
    if (!m_googleEvents || m_googleEvents->listensToChanges()) return;
    if (AppContext *context = AppContext::of(this)) m_googleEvents->setChanges(&context->googleCalendarChanges());
}

CalendarScreen::~CalendarScreen() {
    // The pieces reach back to the screen as they go: they go first, while the screen they ask is
    // still whole.
    mvDeleteChildWidgets(this);
}

ZidurezController *CalendarScreen::controller() const { return m_in.controller; }

void CalendarScreen::openTask(const TaskItem &task) {
    if (m_in.onOpenTask) m_in.onOpenTask(task);
}

// The controller's clock decides what today is, turned to local time first: 23:30 UTC is already
// the next day at UTC+2. The system date serves only a screen without a controller.
QDate CalendarScreen::todayDate() const {
    if (m_in.controller) return m_in.controller->clock().now().toLocal().date();
    return QDate::currentDate();
}

// Equal filters return early, so an owner may pass them on each of its own updates without costing
// a build. The comparison goes field by field: a field added to FocusFilters has to be added here
// too, or a change of it alone would leave the old content standing.
void CalendarScreen::setFocusFilters(const FocusFilters &filters) {
    if (m_in.focusFilters) {
        const FocusFilters &f = *m_in.focusFilters;
        if (f.taskScope == filters.taskScope && f.dateScope == filters.dateScope && f.workflowScope == filters.workflowScope &&
            f.assigneeIds == filters.assigneeIds && f.tagIds == filters.tagIds && f.sprintId == filters.sprintId &&
            f.query == filters.query)
            return;
    }
    m_in.focusFilters = filters;
    rebuild();
}

// Undated items have no cell in a month or week, so that scope is shown as an agenda. m_mode
// itself is left alone, and the user's mode returns when the scope changes back.
QString CalendarScreen::effectiveMode() const {
    if (m_in.focusFilters && m_in.focusFilters->dateScope == FocusDateScope::undated) return QStringLiteral("agenda");
    return m_mode;
}

// ---- state changes --------------------------------------------------------------------------------

void CalendarScreen::chooseMode(const QString &mode) {
    m_mode = mode;
    rebuild();
    if (m_in.onModeChanged) m_in.onModeChanged(mode);
}

// The people filter is emptied with the switch, so a choice made under one setting doesn't go on
// narrowing the other.
void CalendarScreen::chooseMine(bool mine) {
    m_mineOnly = mine;
    m_peopleFilter.clear();
    rebuild();
}

void CalendarScreen::setQuery(const QString &query) {
    if (query == m_query) return;
    m_query = query;
    rebuild();
}

void CalendarScreen::setStatusFilter(const QString &status) {
    m_statusFilter = status;
    rebuild();
}

void CalendarScreen::setScope(const QString &scope) {
    m_scope = scope;
    rebuild();
}

void CalendarScreen::setGroupFilter(const QSet<QString> &groups) {
    m_groupFilter = groups;
    rebuild();
}

// "For me" keeps to items assigned to the user or unassigned and theirs, so asking for other
// people's items also switches to everyone. Only the step from not chosen to chosen does this; a
// later change of the set that still holds the entry leaves the switch as it is.
void CalendarScreen::changePeopleFilter(const QSet<QString> &people) {
    const QString others = QStringLiteral("other_assignees");
    if (people.contains(others) && !m_peopleFilter.contains(others)) m_mineOnly = false;
    m_peopleFilter = people;
    rebuild();
}

// Resets the search, groups, people and status. The mode, the agenda's scope and the choice
// between the user's items and everyone's are kept.
void CalendarScreen::clearFilters() {
    m_searchController->setText(QString());
    m_query.clear();
    m_groupFilter.clear();
    m_peopleFilter.clear();
    m_statusFilter = QStringLiteral("all");
    rebuild();
}

// Leaves m_month alone: choosing 24 February in the grid of March 2025, which begins on that
// Monday, keeps March on screen.
void CalendarScreen::selectMonthDay(QDate day) {
    m_selectedDay = day;
    rebuild();
}

// Moves the month along with the day, so a later switch to month mode opens on the month that
// holds the chosen day.
void CalendarScreen::selectWeekDay(QDate day) {
    m_selectedDay = day;
    m_month = QDate(day.year(), day.month(), 1);
    rebuild();
}

// In month mode the chosen day becomes the first of the new month, so the day panel never stays on
// a day of the month just left. Otherwise the step is seven days and keeps the weekday: from
// Monday 3 March 2025 to Monday 24 February, with m_month following to February.
void CalendarScreen::previous() {
    if (effectiveMode() == QLatin1String("month")) {
        m_month = m_month.addMonths(-1);
        m_selectedDay = m_month;
        rebuild();
        return;
    }
    selectWeekDay(m_selectedDay.addDays(-7));
}

// The mirror of previous(): the first of the next month in month mode, seven days on in the other
// modes.
void CalendarScreen::next() {
    if (effectiveMode() == QLatin1String("month")) {
        m_month = m_month.addMonths(1);
        m_selectedDay = m_month;
        rebuild();
        return;
    }
    selectWeekDay(m_selectedDay.addDays(7));
}

void CalendarScreen::today() { selectWeekDay(todayDate()); }

void CalendarScreen::toggleGroup(const QString &collapseKey) {
    if (m_collapsedGroups.contains(collapseKey)) m_collapsedGroups.remove(collapseKey);
    else m_collapsedGroups.insert(collapseKey);
    rebuild();
}

// Saves the grouping through the controller and then rebuilds, so rows are regrouped from the
// controller's setting and not from a copy kept here. A failure leaves a message that the next
// build shows above the content.
QCoro::Task<> CalendarScreen::chooseGrouping(bool byAssignee) {
    QPointer<ZidurezController> controller = m_in.controller;
    if (!controller) co_return;
    QPointer<CalendarScreen> self(this);
    const QString key = controller->sessionKey();
    QCoro::Task<bool> save = controller->setCalendarGroupByAssignee(byAssignee);
    const bool ok = co_await std::move(save);
    // During the wait the screen or the controller may have gone, or another session begun. The
    // answer then belongs to nobody on screen, and writing it would show one session's message in
    // another. After this point the code goes through self, not this.
    if (!self || !controller || controller->sessionKey() != key) co_return;
    if (ok) {
        self->m_viewMessage.reset();
    } else {
        // The most specific text wins: the settings error, then the controller's general one, then
        // a fixed sentence. An empty string counts as none at both steps.
        std::optional<QString> message = controller->settingsError();
        if (!message || message->isEmpty()) message = controller->errorMessage();
        self->m_viewMessage = message && !message->isEmpty()
                                  ? *message
                                  : QCoreApplication::translate("CalendarScreen", "Couldn't save the view.");
    }
    self->rebuild();
}

// ---- shared operations ----------------------------------------------------------------------------

QString CalendarScreen::_calendarState(const CalendarItem &item) const { return calendarDerivedState(item, todayKey()); }

// "overdue" is derived from the due day and isn't a workflow status, so it has its own colour
// before the palette is asked about the rest.
QColor CalendarScreen::_stateColor(const QString &state) const {
    if (state == QLatin1String("overdue")) return QColor::fromRgba(kCalendarDanger);
    return statusVisualFor(ZidurezPalette::of(this), {}, state).color;
}

QColor CalendarScreen::_tint(const QColor &color) const {
    QColor out = color;
    out.setAlphaF(ZidurezPalette::of(this).isDark ? 0.11 : 0.07);
    return out;
}

// An id alone doesn't name a task: two owners can have the same one, so the owner is compared as
// well. The result points into the controller's list and is meant for reading on the spot;
// _taskOf() gives a copy to callers that keep the task longer. Null without a controller or a
// match.
const TaskItem *CalendarScreen::taskFor(const CalendarItem &item) const {
    ZidurezController *controller = m_in.controller;
    if (!controller) return nullptr;
    // Through the list's own index, which a list changed one task at a time keeps; the screen holds
    // no copy of the list, so such a change need not copy every task.
    const SharedList<TaskItem> &tasks = controller->tasks();
    const TaskItem *found = tasks.findById(item.id());
    if (!found || found->userId() == item.userId()) return found;
    // Another owner's task of the same id comes later in the list.
    for (const TaskItem &task : tasks)
        if (task.id() == item.id() && task.userId() == item.userId()) return &task;
    return nullptr;
}

std::optional<TaskItem> CalendarScreen::_taskOf(const CalendarItem &item) const {
    const TaskItem *task = taskFor(item);
    if (!task) return std::nullopt;
    return *task;
}

// Finds the icon, colour and name of an item in three steps: the workflow status to start from,
// the custom status that may refine it, and the overdue look when no custom status applies.
CalendarVisual CalendarScreen::_visualOf(const CalendarItem &item) const {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    // The visuals know no "trash" here: such an item is drawn as pending, and a custom status is
    // measured against that category too.
    const QString base = item.status() == QLatin1String("trash") ? QStringLiteral("pending") : item.status();
    std::optional<QString> customId = item.customStatusId();
    // The task's own custom status replaces the item's only while both have the same workflow
    // status. If they differ, the task's custom status would belong to another state than the one
    // being drawn.
    if (const TaskItem *task = taskFor(item); task && task->status() == item.status())
        customId = task->customStatusId();
    // Every chip and dot of a build asks: the controller's statuses are read in place.
    static const std::vector<CustomStatus> kNoStatuses;
    // A pointer avoids copying the statuses for each chip. It may be turned to the local vector
    // below, so both that vector and the static empty one have to live until statusVisualFor() has
    // read them.
    const std::vector<CustomStatus> *statusList = m_in.controller ? &m_in.controller->customStatuses().items() : &kNoStatuses;
    std::vector<CustomStatus> embedded;
    if (customId) {
        const bool known = std::any_of(statusList->begin(), statusList->end(), [&](const CustomStatus &s) { return s.id() == *customId; });
        // An item can carry a custom status the controller doesn't list. The item's own record
        // then stands in as the whole list, so the status still gets its name and colour.
        if (!known && item.customStatus() && item.customStatus()->id() == *customId) {
            embedded = {*item.customStatus()};
            statusList = &embedded;
        }
        // A custom status whose category differs from the workflow status is dropped: one of
        // category "in_progress" on a completed item gives the plain completed look.
        for (const CustomStatus &status : *statusList)
            if (status.id() == *customId && status.category() != base) {
                customId.reset();
                break;
            }
    }
    CalendarVisual out;
    out.visual = statusVisualFor(palette, *statusList, base, customId);
    out.overdue = _calendarState(item) == QLatin1String("overdue");
    // A custom status keeps its colour, icon and name even when the item is late; the overdue flag
    // is set all the same, so the pieces can mark it in another way.
    if (out.overdue && !out.visual.customStatus) {
        out.visual.color = QColor::fromRgba(kCalendarDanger);
        out.visual.icon = QStringLiteral("alert-circle");
        out.visual.name = QCoreApplication::translate("CalendarScreen", "Overdue");
    }
    return out;
}

// The pointers from scopedRefs() lead into the two locals, so the items are copied out before
// those go.
std::vector<CalendarItem> CalendarScreen::_scopedItems() const {
    SharedList<CalendarItem> list;
    std::vector<CalendarItem> owned;
    std::vector<CalendarItem> out;
    for (const CalendarItem *item : scopedRefs(list, owned)) out.push_back(*item);
    return out;
}

// Fills one of the two holders and answers pointers into it, so the caller must keep both alive
// and unchanged as long as it uses the result. A group with focus filters has its items selected
// by the controller into `owned`, and the screen's own filters play no part; otherwise `list`
// holds the controller's items and the screen's filters choose among them.
std::vector<const CalendarItem *> CalendarScreen::scopedRefs(SharedList<CalendarItem> &list,
                                                             std::vector<CalendarItem> &owned) const {
    ZidurezController *controller = m_in.controller;
    if (!controller) return {};
    if (m_in.groupId && m_in.focusFilters) {
        owned = controller->filterFocusCalendarItems(*m_in.groupId, *m_in.focusFilters);
        std::vector<const CalendarItem *> refs;
        refs.reserve(owned.size());
        for (const CalendarItem &item : owned) refs.push_back(&item);
        return refs;
    }
    const QString me = controller->user() ? controller->user()->id() : QString();
    list = controller->calendarItems();
    return calendarFilterItemRefs(list.items(), filterState(), me, todayKey());
}

CalendarFilterState CalendarScreen::filterState() const {
    CalendarFilterState state;
    state.mineOnly = m_mineOnly;
    state.query = m_query;
    state.statusFilter = m_statusFilter;
    state.mode = m_mode;
    state.groups = m_groupFilter;
    state.people = m_peopleFilter;
    return state;
}

// Tells on which day the built content would show an item as it is now. No value means it isn't
// shown; an empty string means the agenda lists it as undated. patchTasks() depends on this
// agreeing with what _buildCalendar() records in m_built.days.
std::optional<QString> CalendarScreen::shownDay(const CalendarItem &item) const {
    ZidurezController *controller = m_in.controller;
    if (!controller) return std::nullopt;
    const QString me = controller->user() ? controller->user()->id() : QString();
    // Passing a list of one through the same filter as the build keeps the two from drifting
    // apart.
    const std::vector<CalendarItem> one{item};
    if (calendarFilterItemRefs(one, filterState(), me, todayKey()).empty()) return std::nullopt;
    if (m_built.mode == QLatin1String("agenda")) return calendarDateOf(item).value_or(QString());
    // The day as the grid and the day panel read it.
    if (!item.dueDate() || item.dueDate()->size() < 10) return std::nullopt;
    const QString day = item.dueDate()->left(10);
    // Keys are zero-padded from year to day, so comparing text compares dates. With March 2025 on
    // screen the grid runs from 2025-02-24 to 2025-04-06: an item due 2025-04-07 counts only if
    // that day is the chosen one, because the day panel shows it.
    if ((day < m_built.first || day > m_built.last) && day != keyFor(m_selectedDay)) return std::nullopt;
    return day;
}

// Brings the content up to date by replacing only the day cells and the day panel that a task
// change touches. False means that it didn't do so and the caller has to build the whole content;
// true means that m_built again describes what is on screen.
bool CalendarScreen::patchTasks(const ZidurezChange &change) {
    ZidurezController *controller = m_in.controller;
    if (!controller || !m_built.valid || !m_body || m_buildsHeld || !isVisible()) return false;
    // Whatever else the content reads must be what it was built from.
    if (!(change.replacedFrom() == m_built.tasks) || m_built.mode != effectiveMode() ||
        m_built.today != keyFor(todayDate()))
        return false;
    // Fixes today for all states computed during the patch. Each way out from here on has to reset
    // it, either through done() or by hand, or later readings would keep an old date.
    m_buildToday = m_built.today;
    const SharedList<CalendarItem> items = controller->calendarItems();
    // The days that showed a changed task and those that show it now.
    QSet<QString> days;
    std::vector<std::pair<std::pair<QString, QString>, std::optional<QString>>> now;
    // A task moved from the 10th to the 12th touches both: the 10th comes from the record of the
    // last build, the 12th from shownDay(). Keys pair owner and id, and both sides of the
    // replacement are looked up in case they differ.
    for (const TaskReplacement &replaced : change.tasks()) {
        for (const TaskItem *task : {&replaced.before, &replaced.after}) {
            const auto before = m_built.days.constFind({task->userId(), task->id()});
            if (before != m_built.days.constEnd()) days.insert(*before);
        }
        const CalendarItem *item = items.findById(replaced.after.id());
        if (item && item->userId() != replaced.after.userId()) item = nullptr;
        const std::optional<QString> day = item ? shownDay(*item) : std::nullopt;
        if (day) days.insert(*day);
        now.push_back({{replaced.after.userId(), replaced.after.id()}, day});
    }
    // Run only once the patch has succeeded: it records where the changed tasks now stand and
    // moves the recorded list identity on, so that the next change can be matched against it.
    const auto done = [this, controller, &now] {
        for (const auto &[key, day] : now) {
            m_built.days.remove(key);
            if (day) m_built.days.insert(key, *day);
        }
        m_built.tasks = controller->tasks().identity();
        m_buildToday.reset();
    };
    // Nothing on screen held or gains a changed task, yet the record still has to advance;
    // otherwise the next change would start from an unknown list and force a whole build.
    if (days.isEmpty()) {
        done();
        return true;
    }
    // The agenda lists every scoped item: it is built whole.
    if (m_built.mode == QLatin1String("agenda") || !m_built.lead || !m_built.panel) {
        m_buildToday.reset();
        return false;
    }
    // The items of those days now, in list order, as the build reads them.
    QHash<QString, std::vector<const CalendarItem *>> byDay;
    const QString me = controller->user() ? controller->user()->id() : QString();
    const CalendarFilterState state = filterState();
    for (const CalendarItem &item : items) {
        if (!item.dueDate() || item.dueDate()->size() < 10) continue;
        const QString day = item.dueDate()->left(10);
        if (days.contains(day)) byDay[day].push_back(&item);
    }
    // The filter works on a vector of items, so each day's items are copied for it and the ones it
    // keeps are matched back by id and owner. The pointers put in byDay therefore lead into
    // `items`, which lives to the end of the method, and not into the copies, which go with this
    // step.
    for (auto it = byDay.begin(); it != byDay.end(); ++it) {
        std::vector<CalendarItem> copies;
        copies.reserve(it->size());
        for (const CalendarItem *item : *it) copies.push_back(*item);
        std::vector<const CalendarItem *> shown;
        for (const CalendarItem *kept : calendarFilterItemRefs(copies, state, me, m_built.today)) {
            const auto at = std::find_if(it->begin(), it->end(), [kept](const CalendarItem *item) {
                return item->id() == kept->id() && item->userId() == kept->userId();
            });
            if (at != it->end()) shown.push_back(*at);
        }
        *it = std::move(shown);
    }
    // The edit rights of changed tasks are dropped first and then recorded again for those still
    // shown, so a task that left the screen can't be answered for by canScheduleBuilt() from an
    // old entry.
    for (const TaskReplacement &replaced : change.tasks()) m_builtEditable.remove({replaced.after.userId(), replaced.after.id()});
    for (const auto &[day, list] : byDay.asKeyValueRange())
        for (const CalendarItem *item : list) m_builtEditable.insert({item->userId(), item->id()}, item->canEdit());
    // The people of the day panel's groups are read again from the items as they are now.
    m_builtDirectory.reset();

    // Read before any widget is exchanged, as hiding the old piece would already have moved the
    // focus elsewhere.
    QWidget *focused = QApplication::focusWidget();
    const bool compact = m_widthClass == 0;
    const QStringList weekdays = CalendarViews::_weekdayNames(this);
    const bool week = m_built.mode == QLatin1String("week");
    const std::vector<QDate> shownDays = week ? calendarWeekDays(m_selectedDay) : calendarMonthDays(m_month);
    const QDate tabStop = CalendarViews::_monthTabStop(*this, shownDays);
    QStringList redone;
    for (int i = 0; i < int(shownDays.size()); ++i) {
        const QString key = keyFor(shownDays[i]);
        if (!days.contains(key)) continue;
        const QString name = (week ? QStringLiteral("calendar-week-day-") : QStringLiteral("calendar-month-day-")) + key;
        // Cells are found again by the object name that carries their day key, such as
        // "calendar-month-day-2025-03-12"; the builders must go on giving them that name.
        QWidget *old = m_built.lead->findChild<QWidget *>(name);
        if (!old || !old->parentWidget() || !old->parentWidget()->layout()) continue;
        const std::vector<const CalendarItem *> none;
        const auto found = byDay.constFind(key);
        // A day that lost its last item has no entry in byDay and is drawn again with an empty
        // list, which is what clears its old chips.
        const std::vector<const CalendarItem *> &dayItems = found == byDay.constEnd() ? none : *found;
        QWidget *cell = nullptr;
        if (week) {
            std::vector<CalendarItem> copies;
            for (const CalendarItem *item : dayItems) copies.push_back(*item);
            cell = CalendarViews::_weekCell(*this, shownDays[i], weekdays[i], copies, compact, old->parentWidget());
        } else {
            cell = CalendarViews::_monthCell(*this, shownDays[i], weekdays[i % 7], dayItems, compact, tabStop, old->parentWidget());
        }
        replaceKeepingFocus(old, cell, focused);
        redone << key;
    }
    const QString selectedKey = keyFor(m_selectedDay);
    if (days.contains(selectedKey)) {
        std::vector<CalendarItem> dayItems;
        const auto found = byDay.constFind(selectedKey);
        if (found != byDay.constEnd())
            for (const CalendarItem *item : *found) dayItems.push_back(*item);
        QWidget *google = nullptr;
        // The period is the one already on screen, so the events are read from the loader without
        // asking it to load again.
        if (m_googleEvents && m_googleEvents->connected()) {
            if (const std::optional<GoogleDayRange> range =
                    _googleRange(m_built.mode, m_scope, m_month, calendarWeekDays(m_selectedDay).front(), todayDate()))
                google = googleSection(m_googleEvents->byDay(range->from, range->to, m_query).value(selectedKey));
        }
        QWidget *panel = CalendarViews::_dayPanel(*this, dayItems, google, week);
        if (m_built.wide) panel->setFixedWidth(320);
        QWidget *old = m_built.panel;
        replaceKeepingFocus(old, panel, focused);
        m_built.panel = panel;
        if (!redone.contains(selectedKey)) redone << selectedKey;
    }
    done();
    redone.sort();
    m_lastPatchedDays = redone;
    ++m_patches;
    return true;
}

// Puts `next` in the layout position of `old` and carries the keyboard focus over. `next` must
// already have the right parent; `old` is hidden at once and deleted when the event loop runs
// again.
void CalendarScreen::replaceKeepingFocus(QWidget *old, QWidget *next, QWidget *focused) {
    QLayout *layout = old->parentWidget() ? old->parentWidget()->layout() : nullptr;
    // QLayout::replaceWidget hands back the layout item of the old widget, and the caller owns it.
    if (layout) delete layout->replaceWidget(old, next);
    // A child made after its parent was shown stays hidden until it is shown itself. This also has
    // to come before the focus is set.
    next->show();
    // The keyboard stays where it was: on the same day, or on what has the same name in the new part.
    if (focused && (focused == old || old->isAncestorOf(focused))) {
        QWidget *same = focused == old ? next : next->findChild<QWidget *>(focused->objectName());
        // An object without a name can't be matched in the new piece: findChild with an empty name
        // would take whichever widget comes first. The whole new piece gets the focus then.
        if (same && !focused->objectName().isEmpty()) same->setFocus(Qt::OtherFocusReason);
        else next->setFocus(Qt::OtherFocusReason);
    }
    old->hide();
    old->deleteLater();
}

// Counts a day's items by what they look like, with buckets in the order their first item appears.
// A custom status is its own bucket, ahead of lateness: on a past day two pending items and a
// completed one, none with a custom status, give "overdue" with 2 and "completed" with 1.
std::vector<CalendarDayBucket> CalendarScreen::weekDaySummary(const QString &dayKey,
                                                             const std::vector<CalendarItem> &dayItems) const {
    const QString today = todayKey();
    std::vector<CalendarDayBucket> buckets;
    for (const CalendarItem &item : dayItems) {
        const bool overdue = item.status() != QLatin1String("completed") && dayKey < today;
        const CalendarVisual v = _visualOf(item);
        QString key;
        QColor color = v.visual.color;
        QString label = v.visual.name;
        if (v.visual.customStatus) {
            key = v.visual.customStatus->id();
        } else if (overdue) {
            key = QStringLiteral("overdue");
            color = QColor::fromRgba(kCalendarDanger);
            label = QCoreApplication::translate("CalendarScreen", "Overdue");
        } else {
            key = item.status();
        }
        auto it = std::find_if(buckets.begin(), buckets.end(), [&](const CalendarDayBucket &b) { return b.key == key; });
        if (it == buckets.end()) buckets.push_back({key, color, 1, label});
        else ++it->count;
    }
    return buckets;
}

// The payload carries the user and session it was started in, so that canScheduleWith() can refuse
// a drop made after either has changed. Nobody signed in means no drag.
std::optional<CalendarDrag> CalendarScreen::dragFor(const CalendarItem &item) const {
    ZidurezController *controller = m_in.controller;
    if (!controller || !controller->user()) return std::nullopt;
    return CalendarDrag{item.id(), item.userId(), controller->user()->id(), controller->sessionKey()};
}

// All conditions must hold: the same user and session as when the drag began, a task that still
// exists, an item known to be editable, and the controller's own right to edit the task. An absent
// itemEditable means the item isn't among those looked at and refuses the drop.
bool CalendarScreen::canScheduleWith(const CalendarDrag &drag, const std::optional<bool> &itemEditable) const {
    ZidurezController *controller = m_in.controller;
    if (!controller || !controller->user() || controller->user()->id() != drag.actorId) return false;
    if (controller->sessionKey() != drag.sessionKey) return false;
    // taskFor() reads only the id and the owner of an item, so an item with just these two is
    // enough to look the task up.
    CalendarItem::Fields probe;
    probe.id = drag.taskId;
    probe.userId = drag.ownerId;
    const std::optional<TaskItem> task = _taskOf(CalendarItem(probe));
    if (!task) return false;
    if (!itemEditable || !*itemEditable) return false;
    // A task window's mirror answers the edit right from its own task and capability map.
    return controller->canEditTask(*task);
}

// Filters the items afresh, so the answer reflects the controller as it is now. _schedule() asks
// this before it acts; canScheduleBuilt() gives the cheaper answer from the last build.
bool CalendarScreen::_canSchedule(const CalendarDrag &drag) const {
    std::optional<bool> editable;
    SharedList<CalendarItem> list;
    std::vector<CalendarItem> owned;
    for (const CalendarItem *item : scopedRefs(list, owned))
        if (item->id() == drag.taskId && item->userId() == drag.ownerId) {
            editable = item->canEdit();
            break;
        }
    return canScheduleWith(drag, editable);
}

// Looks the item up in the rights recorded when the content was built or patched, without
// filtering all items. The record is limited to items on screen, so others are refused.
bool CalendarScreen::canScheduleBuilt(const CalendarDrag &drag) const {
    const auto it = m_builtEditable.constFind({drag.ownerId, drag.taskId});
    return canScheduleWith(drag, it == m_builtEditable.constEnd() ? std::nullopt : std::optional<bool>(*it));
}

// Answers functions that make the rows and not the rows themselves, so a long day can be filled as
// it scrolls into view. Without grouping there is one per item; with it, each assignee group adds
// its own, and an item with two assignees appears in both groups.
QList<std::function<QWidget *(QWidget *)>> CalendarScreen::_groupedItems(const QString &dayKey,
                                                                        const std::vector<CalendarItem> &items, bool agenda) {
    QList<std::function<QWidget *(QWidget *)>> makers;
    QPointer<CalendarScreen> self(this);
    ZidurezController *controller = m_in.controller;
    if (!controller || !controller->calendarGroupByAssignee()) {
        // Each function runs later, perhaps after the list it came from has gone, so it holds a
        // copy of its item and a guarded pointer to the screen. With the screen gone it still
        // answers an empty widget, as its caller expects one.
        for (const CalendarItem &item : items)
            makers << [self, item, agenda](QWidget *parent) -> QWidget * {
                return self ? CalendarViews::_item(*self, item, agenda, std::nullopt, parent) : new QWidget(parent);
            };
        return makers;
    }
    const QString ownId = controller->user() ? controller->user()->id() : QString();
    const CalendarGroupNames names{QCoreApplication::translate("CalendarScreen", "Unassigned"),
                                   QCoreApplication::translate("CalendarScreen", "You"),
                                   QCoreApplication::translate("CalendarScreen", "Assignee")};
    // Made when a day's rows are grouped, from every item of the content.
    if (!m_builtDirectory) {
        SharedList<CalendarItem> list;
        std::vector<CalendarItem> owned;
        m_builtDirectory = calendarPeopleDirectory(scopedRefs(list, owned));
    }
    for (const CalendarAssigneeGroupData &group : calendarGroupByAssignee(items, *m_builtDirectory, ownId, names))
        makers += CalendarViews::_assigneeGroup(*this, dayKey, group, agenda);
    return makers;
}

// The drag and the day are taken by value because a coroutine's reference parameters could dangle
// while the dialog is open. The right to schedule is checked here again, whatever was answered
// while dragging.
QCoro::Task<> CalendarScreen::_schedule(CalendarDrag drag, std::optional<QString> day) {
    QPointer<ZidurezController> controller = m_in.controller;
    if (!controller || !_canSchedule(drag)) co_return;
    if (controller->offline()) {
        MvToastOptions options;
        options.tone = MvTone::warning;
        MvToast::show(this, QCoreApplication::translate("CalendarScreen", "Connect to the internet to schedule tasks."), options);
        co_return;
    }
    QString title;
    // Id and owner must both match. The title stays empty if the task isn't in the list.
    for (const TaskItem &t : controller->tasks())
        if (t.id() == drag.taskId && t.userId() == drag.ownerId) title = t.title();
    QCoro::Task<> dialog = showTaskScheduleDialog(this, controller, drag.taskId, title, day);
    co_await std::move(dialog);
}

// ---- building -------------------------------------------------------------------------------------

void CalendarScreen::sessionCheck() {
    ZidurezController *controller = m_in.controller;
    const QString key = controller ? controller->sessionKey() : QString();
    if (m_sessionKey && *m_sessionKey == key) return;
    m_sessionKey = key;
    m_collapsedGroups.clear();
    m_groupFilter.clear();
    m_peopleFilter.clear();
    m_viewMessage.reset();
    m_query.clear();
    m_statusFilter = QStringLiteral("all");
    m_mineOnly = true;
    if (!m_searchController->text().isEmpty()) {
        QPointer<CalendarScreen> self(this);
        // The search field is emptied after the running build and not in the middle of it. By then
        // the session may have changed again or the screen been hidden, so the key is compared
        // once more and the text left alone if it differs.
        QTimer::singleShot(0, this, [self, key] {
            if (!self || !self->isVisible() || !self->m_sessionKey || *self->m_sessionKey != key) return;
            if (self->m_in.controller && self->m_in.controller->sessionKey() != key) return;
            self->m_searchController->setText(QString());
        });
    }
}

// The width that decides the layout. Once shown it is the page's own; before that it is estimated
// from the surroundings. For example, a screen 1100 wide with a padding of 24 at each side gives
// 1052, still a wide layout; with nothing to measure, 1024 is assumed.
double CalendarScreen::contentWidth() const {
    // Before the first show the page's width is not its own: the scroll view sizes the page to its
    // viewport before that is laid out (a few pixels wide), which would build a narrow content that
    // showing the screen then builds again.
    if (m_shown && m_page && m_page->testAttribute(Qt::WA_Resized) && m_page->width() > 0) return m_page->width();
    // The page is not laid out yet: the width it will get from the screen (or from the screen's
    // parent), so that laying it out does not build the content a second time.
    const QWidget *outer = testAttribute(Qt::WA_Resized) ? this : parentWidget();
    if (!outer || outer->width() <= 0) return width() > 0 ? width() : 1024;
    double estimate = outer->width();
    if (!embedded()) {
        const QMarginsF pad = MvPageBody::padding(this);
        estimate = std::min(1280.0, estimate - pad.left() - pad.right());
    }
    return estimate;
}

void CalendarScreen::scheduleRebuild() {
    // Whatever asked reads more than tasks: the build is whole.
    m_pending = ZidurezChange();
    queueBuild();
}

// Changes that arrive before the queued build runs are gathered in m_pending, so a single patch
// can cover several of them.
void CalendarScreen::controllerChanged() {
    if (m_in.controller) m_pending.add(m_in.controller->lastChange());
    queueBuild();
}

// Any number of requests in one turn of the event loop end in one build. When it runs, it tries
// the patch first and builds everything if the patch refuses.
void CalendarScreen::queueBuild() {
    if (m_scheduled) return;
    m_scheduled = true;
    QPointer<CalendarScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        self->m_scheduled = false;
        // While builds are held the request is only noted; m_pending keeps what it has and goes on
        // collecting, and holdBuilds(false) queues the build again.
        if (self->m_buildsHeld) {
            self->m_heldBuild = true;
            return;
        }
        if (!self->m_pending.whole() && self->patchTasks(self->m_pending)) {
            self->m_pending = ZidurezChange::none();
            return;
        }
        self->rebuild();
    });
}

// Releasing the hold queues a build only if one came due meanwhile. The pieces on screen stay
// untouched by queued builds while it lasts; a direct rebuild() isn't stopped by it.
void CalendarScreen::holdBuilds(bool held) {
    m_buildsHeld = held;
    if (held || !m_heldBuild) return;
    m_heldBuild = false;
    queueBuild();
}

// Puts the screen's state into the header's parts, which may have just been made anew and know
// nothing of it.
void CalendarScreen::refreshHeader() {
    if (m_modeSwitch) m_modeSwitch->setSelectedVariant(QVariant::fromValue(m_mode));
    if (m_mineSwitch) m_mineSwitch->setSelectedVariant(QVariant::fromValue(m_mineOnly));
    if (m_toolbar) m_toolbar->refresh();
}

// Builds the whole content from the current state and exchanges it for the old body.
// sessionCheck() has to come before the header and the items are read, since it may reset the
// filters both depend on.
void CalendarScreen::rebuild() {
    m_scheduled = false;
    m_pending = ZidurezChange::none();
    // Cleared before the possible postponement below: a screen put aside must not be patched on
    // the strength of a record that is about to be replaced.
    m_built.valid = false;
    // Put aside while the user is on another view or tab: the content is built when it shows again.
    if (mvDeferWhileAside(this, [this] { rebuild(); })) return;
    // Today is read once for the whole build, not once per chip.
    m_buildToday = keyFor(todayDate());
    sessionCheck();
    refreshHeader();
    const double width = contentWidth();
    // 2 from 1024 up, 0 below 640, 1 between: 1023 and 640 both give 1, 639 gives 0. resizeEvent()
    // uses the same limits to notice a change of layout, and _buildCalendar() the same for wide
    // and compact, so the three have to be changed together.
    m_widthClass = width >= 1024 ? 2 : width < 640 ? 0 : 1;
    QWidget *next = _buildCalendar(width);
    // Later bodies take the place of the first, so the column's closing stretch is added just once
    // and the header stays above.
    if (m_body) {
        delete m_column->replaceWidget(m_body, next);
        m_body->hide();
        m_body->deleteLater();
    } else {
        m_column->addWidget(next);
        if (!embedded()) m_column->addStretch(1);
    }
    m_body = next;
    // patchTasks() accepts a later change only if it starts from this identity.
    m_built.tasks = m_in.controller ? m_in.controller->tasks().identity() : SharedList<TaskItem>::Identity();
    m_built.today = *m_buildToday;
    m_buildToday.reset();
    next->show();
    ++m_builds;
    placeStale();
    emit built();
}

// Rows are normally made as they come into view; this makes those of every list in the content at
// once.
void CalendarScreen::buildAllRows() {
    if (!m_body) return;
    for (CalendarLazyList *list : m_body->findChildren<CalendarLazyList *>()) list->makeAll();
}

// Makes a new body without placing it, and fills m_built and m_builtEditable as it goes. The
// period row and the notices come first in each case; below them stands either an error, the
// agenda, or a month grid or week strip with the day panel.
QWidget *CalendarScreen::_buildCalendar(double width) {
    ZidurezController *controller = m_in.controller;
    const bool wide = width >= 1024;
    const bool compact = width < 640;
    // The items stay where they are for the build; only the selected day's are copied.
    SharedList<CalendarItem> heldItems;
    std::vector<CalendarItem> ownedItems;
    const std::vector<const CalendarItem *> scoped = scopedRefs(heldItems, ownedItems);
    m_builtEditable.clear();
    m_builtDirectory.reset();
    const QString selectedKey = keyFor(m_selectedDay);
    // Starts as an invalid record. It becomes valid only further down, so the early return for a
    // failed load leaves nothing that could be patched.
    m_built = Built();
    m_built.mode = effectiveMode();
    std::vector<CalendarItem> dayItems;
    for (const CalendarItem *item : scoped)
        if (item->dueDate() && item->dueDate()->size() >= 10 && QStringView(*item->dueDate()).left(10) == selectedKey)
            dayItems.push_back(*item);
    const std::vector<QDate> monthDays = calendarMonthDays(m_month);
    const std::vector<QDate> weekDays = calendarWeekDays(m_selectedDay);
    const QString mode = effectiveMode();
    // The Google events of the period on screen (the loader asks the server only for a new range).
    std::optional<GoogleDayRange> googleRange;
    QMap<QString, QList<GoogleCalendarEvent>> googleDays;
    if (m_googleEvents) {
        // No range means this mode and scope need no events: the loader is emptied, and the error
        // notice below stays away even if the loader still has an error.
        googleRange = _googleRange(mode, m_scope, m_month, weekDays.front(), todayDate());
        if (!googleRange) {
            m_googleEvents->clear();
        } else {
            m_googleEvents->ensure(googleRange->from, googleRange->to);
            if (m_googleEvents->connected()) googleDays = m_googleEvents->byDay(googleRange->from, googleRange->to, m_query);
        }
    }

    auto *body = new QWidget(m_page);
    body->setObjectName(QStringLiteral("calendar-body"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(CalendarViews::_periodRow(*this, mode, weekDays, compact, embedded()));
    if (m_viewMessage)
        column->addWidget(noticeLabel(*m_viewMessage, kCalendarDanger, QStringLiteral("calendar-view-message"), body));
    if (controller && controller->calendarTruncated())
        column->addWidget(noticeLabel(QCoreApplication::translate("CalendarScreen", "Showing only some of the available tasks."),
                                      kCalendarWarning, QStringLiteral("calendar-truncated"), body));
    if (m_googleEvents && m_googleEvents->connected() && m_googleEvents->truncated())
        column->addWidget(noticeLabel(QCoreApplication::translate("CalendarScreen", "There are too many Google events in this period; showing the first ones."),
                                      kCalendarWarning, QStringLiteral("calendar-gcal-truncated"), body));
    if (m_googleEvents && m_googleEvents->error() && googleRange)
        column->addWidget(noticeLabel(*m_googleEvents->error(), kCalendarWarning, QStringLiteral("calendar-gcal-error"), body));

    // An error replaces the content only if no items were ever loaded. With items at hand they are
    // shown as they are, and placeStale() lays a notice over them.
    const bool failed = controller && controller->calendarError() && !controller->calendarLoaded();
    if (failed) {
        m_built.mode.clear();
        QPointer<ZidurezController> c = controller;
        auto *error = new ErrorView(controller->calendarError(), [c] {
            if (c) detach(c->refresh());
        }, body);
        error->setObjectName(QStringLiteral("calendar-error"));
        column->addWidget(error);
        return body;
    }
    // The days the content shows (the agenda: every scoped item) and the items on them.
    if (mode != QLatin1String("agenda")) {
        // Both lists run in date order, so the first and last keys bound what the cells show. For
        // March 2025 the month gives 2025-02-24 and 2025-04-06.
        const std::vector<QDate> &shown = mode == QLatin1String("week") ? weekDays : monthDays;
        m_built.first = keyFor(shown.front());
        m_built.last = keyFor(shown.back());
    }
    // Only what is on screen is recorded (and only its rows ask whether they may be dragged): a
    // month of a large workspace shows a small part of its items.
    for (const CalendarItem *item : scoped) {
        const std::pair<QString, QString> key{item->userId(), item->id()};
        if (mode == QLatin1String("agenda")) {
            m_built.days.insert(key, calendarDateOf(*item).value_or(QString()));
            m_builtEditable.insert(key, item->canEdit());
            continue;
        }
        if (!item->dueDate() || item->dueDate()->size() < 10) continue;
        const QString day = item->dueDate()->left(10);
        // The chosen day is kept even outside these bounds, because the day panel lists its items
        // whatever the cells show.
        if ((day < m_built.first || day > m_built.last) && day != selectedKey) continue;
        m_built.days.insert(key, day);
        m_builtEditable.insert(key, item->canEdit());
    }
    // An embedded calendar is always built whole: its items come from the focus filters, while a
    // patch selects with the screen's own.
    m_built.valid = !embedded();
    if (mode == QLatin1String("agenda")) {
        // Holds its own copy of the events by day, so it doesn't depend on the locals of this
        // build.
        const auto eventsOf = [googleDays](const QString &day) { return googleSection(googleDays.value(day)); };
        std::vector<CalendarItem> agendaItems;
        agendaItems.reserve(scoped.size());
        for (const CalendarItem *item : scoped) agendaItems.push_back(*item);
        column->addWidget(CalendarViews::_agenda(*this, agendaItems, eventsOf, googleDays.keys()));
        return body;
    }
    QWidget *lead = mode == QLatin1String("week") ? CalendarViews::_weekPicker(*this, weekDays, scoped, compact)
                                                  : CalendarViews::_monthGrid(*this, monthDays, scoped, compact);
    QWidget *panel = CalendarViews::_dayPanel(*this, dayItems, googleSection(googleDays.value(selectedKey)),
                                              mode == QLatin1String("week"));
    // patchTasks() looks for day cells inside the lead and exchanges the panel. Both stay null for
    // the agenda, which makes it refuse.
    m_built.lead = lead;
    m_built.panel = panel;
    m_built.wide = wide;
    if (wide) {
        auto *row = new QHBoxLayout;
        row->setSpacing(16);
        row->addWidget(lead, 1, Qt::AlignTop);
        panel->setFixedWidth(320);
        row->addWidget(panel, 0, Qt::AlignTop);
        column->addLayout(row);
    } else {
        column->addWidget(lead);
        column->addWidget(panel);
    }
    return body;
}

// Shows the notice for items that are kept after a failed refresh. It lies over the screen and
// isn't in the layout, so it has to be placed again after each build and each resize.
void CalendarScreen::placeStale() {
    ZidurezController *controller = m_in.controller;
    const bool stale = controller && controller->calendarError() && controller->calendarLoaded();
    if (!stale) {
        if (m_stale) {
            m_stale->hide();
            m_stale->deleteLater();
        }
        return;
    }
    if (!m_stale) {
        QPointer<ZidurezController> c = controller;
        auto *notice = new StaleNotice(controller->calendarError(), [c] {
            if (c) detach(c->refresh());
        }, this);
        notice->setObjectName(QStringLiteral("calendar-stale"));
        m_stale = notice;
    }
    // 16 from the sides and the bottom: on a screen of 1000 by 700 a notice 40 high gets x 16, y
    // 644, width 968. The width never goes below zero.
    const int w = std::max(0, width() - 32);
    const int h = m_stale->sizeHint().height();
    m_stale->setGeometry(16, height() - 16 - h, w, h);
    m_stale->raise();
    m_stale->show();
}

// Within one width class the layouts just stretch; crossing a limit, say from 1030 to 1010 of
// content width, queues a build. The padding is set first because the page's width follows from
// it.
void CalendarScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (m_scroll) {
        QMarginsF pad = MvPageBody::padding(this);
        if (auto *centre = m_scroll->widget() ? m_scroll->widget()->layout() : nullptr)
            centre->setContentsMargins(int(pad.left()), int(pad.top()), int(pad.right()), int(pad.bottom()));
    }
    const double width = contentWidth();
    const int widthClass = width >= 1024 ? 2 : width < 640 ? 0 : 1;
    if (widthClass != m_widthClass) scheduleRebuild();
    placeStale();
}

void CalendarScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The children are laid out and shown by now: the page's width is the one it keeps.
    m_shown = true;
    // Must follow the flag above only in that contentWidth() needs it for the resize at the end;
    // the looking up of the context here repeats what the constructor may have been too early for.
    attachGoogleChanges();
    // The padding can depend on the top inset, so a change of it runs the resize code with an
    // unchanged size. The flag keeps repeated showing from connecting a second time.
    if (MvTopInset *inset = MvTopInset::find(this); inset && !m_insetWatched) {
        m_insetWatched = true;
        connect(inset, &MvTopInset::changed, this, [this] {
            QResizeEvent e(size(), size());
            resizeEvent(&e);
        });
    }
    // With m_shown set, contentWidth() now answers the real width. Running the resize code once
    // more corrects the padding and queues a build if the earlier estimate fell in another class.
    QResizeEvent e(size(), size());
    resizeEvent(&e);
}

// The header's parts are made anew at once, while the content follows in the queued build, which
// also gives the new switches their selection. Colours are read during a build, hence the same for
// a new palette.
void CalendarScreen::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && m_header) fillHeader();
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LanguageChange) scheduleRebuild();
}

// Makes the standalone calendar page of a frame, or null without a frame or its controller. The
// mode last chosen in the frame is handed in, and on the first page, when there is none, the
// constructor falls back to the shared configuration.
QWidget *makeCalendarPage(WorkspaceFrame *frame, QWidget *parent) {
    if (!frame || !frame->controller()) return nullptr;
    QPointer<WorkspaceFrame> owner(frame);
    CalendarModeMemory *memory = CalendarModeMemory::of(frame);
    QPointer<CalendarModeMemory> kept(memory);
    CalendarScreen::Inputs in;
    in.controller = frame->controller();
    // The page is kept while the user is elsewhere, so its callbacks hold guarded pointers to the
    // frame and the mode memory and do nothing once these are gone.
    in.onOpenTask = [owner](const TaskItem &task) {
        if (owner) owner->tabs().clickTask(task);
    };
    in.initialMode = memory->mode;
    in.onModeChanged = [kept](const QString &mode) {
        if (kept) kept->mode = mode;
    };
    auto *screen = new CalendarScreen(std::move(in), parent);
    mvMarkKeptWhileAway(screen);
    return screen;
}

} // namespace zidurez
