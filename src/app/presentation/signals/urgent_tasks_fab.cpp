/*
 * Paints a floating pill that counts urgent tasks and opens a panel listing them by section. The
 * button keeps its own copy of the lists and recounts them in refresh(), which runs when the
 * workspace changes what urgency reads, after local midnight and when the application becomes
 * active; an open panel is rebuilt along with it. The panel asks the controller for its lists
 * itself, using the button's clock so that both count from the same source of time. Opening a task
 * goes from a row through the panel's callback to the button, which closes the panel before it
 * hands the task on.
 */
#include "app/presentation/signals/urgent_tasks_fab.h"

#include "app/l10n/app_localizations.h"
#include "app/presentation/signals/fab_panel_route.h"
#include "app/presentation/signals/ai_signal_views.h"
#include "app/presentation/common/list_view_parts.h"
#include "app/state/signals/blocker_filters.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/handedness.h"
#include "app/ui/mv_bare_scroll.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_text_run.h"
#include "app/ui/mv_wrap_layout.h"
#include "app/ui/zidurez_palette.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace zidurez {

namespace {

constexpr MvGlyph kUrgentGlyph{0xE03A};
constexpr MvGlyph kUrgentOpenGlyph{0xE049};

// Replaces the colour's alpha rather than scaling it, so a caller that wants a share of the
// present alpha multiplies first, as the pill's border does. The clamp keeps the value in the 0 to
// 1 range that setAlphaF accepts.
QColor urgentAlpha(QColor color, double a) {
    color.setAlphaF(float(std::clamp(a, 0.0, 1.0)));
    return color;
}

// One task of the panel: its title, its due label and day in the section's colour, its group.
class UrgentRow : public MvPressable {
public:
    UrgentRow(const TaskItem &task, const std::optional<TaskGroup> &group, const DateTime &now, const QColor &color,
              const AppLocalizations &l10n, std::function<void()> onOpen, QWidget *parent)
        : MvPressable(parent) {
        setObjectName(QStringLiteral("urgent-item-") + task.id());
        // The same callback serves the whole row and the icon button below, so a press on either
        // opens the task.
        setOnTap(onOpen);
        const ZidurezPalette palette = ZidurezPalette::of(parent);
        const QString due = urgentDueLabel(task, now, l10n);
        std::optional<QString> day;
        // A due date that gives no day key leaves the day unset, and both the visible line and the
        // semantics label then go without it.
        if (const std::optional<QString> key = taskDueDay(task.dueDate())) day = shortDayLabel(*key, l10n.language());
        std::optional<QString> groupName;
        // Only the test trims: a title of nothing but spaces becomes "Untitled", while " Ops " is
        // shown with its spaces. A task without a known group leaves groupName unset, which is
        // also what guards the use of group further down.
        if (group) groupName = group->title().trimmed().isEmpty() ? QCoreApplication::translate("UrgentTasksFab", "Untitled") : group->title();

        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(10, 8, 6, 8);
        row->setSpacing(6);
        auto *column = new QVBoxLayout;
        column->setSpacing(3);
        auto *title = new MvTextLabel(task.title(), this);
        title->setObjectName(QStringLiteral("urgent-item-title"));
        title->setStyle(MvText::body(palette.text, 500));
        title->setMaxLines(2);
        // The texts lie on top of the row, so they let the mouse through; otherwise a click on a
        // word would reach the label and not the row that handles the tap.
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(title);
        auto *line = new QWidget(this);
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *wrap = new MvWrapLayout(line, 10, 2);
        wrap->setRowAlignment(Qt::AlignVCenter);
        auto *dueLabel = new MvTextLabel(day ? due + QStringLiteral(" · ") + *day : due, line);
        dueLabel->setObjectName(QStringLiteral("urgent-item-due"));
        dueLabel->setStyle(MvText::caption(color, 600));
        dueLabel->setMaxLines(1);
        wrap->addWidget(dueLabel);
        if (groupName) {
            auto *mark = new QWidget(line);
            mark->setObjectName(QStringLiteral("urgent-item-group"));
            auto *markRow = new QHBoxLayout(mark);
            markRow->setContentsMargins(0, 0, 0, 0);
            markRow->setSpacing(5);
            markRow->addWidget(new ListDot(7, hexColorOrNone(group->color()), mark));
            auto *name = new MvTextLabel(*groupName, mark);
            name->setStyle(MvText::caption(palette.textFaint));
            name->setMaxLines(1);
            name->setMaximumWidth(180);
            markRow->addWidget(name);
            wrap->addWidget(mark);
        }
        column->addWidget(line);
        row->addLayout(column, 1);
        auto *open = new MvIconButton(kUrgentOpenGlyph, this);
        open->setObjectName(QStringLiteral("urgent-open-") + task.id());
        open->setButtonSize(30);
        open->setIconSize(16);
        open->setTone(MvTone::neutral);
        open->setTooltip(QCoreApplication::translate("UrgentTasksFab", "Open task"));
        open->setOnPressed(onOpen);
        row->addWidget(open, 0, Qt::AlignVCenter);

        // Read out in the order of the row, joined by full stops: title, due label, then day and
        // group where there are any, and last the action. A task with neither day nor group gives
        // three parts.
        QStringList semantics{task.title(), due};
        if (day) semantics << *day;
        if (groupName) semantics << *groupName;
        semantics << QCoreApplication::translate("UrgentTasksFab", "Open task");
        setSemanticsLabel(semantics.join(QStringLiteral(". ")));
    }

protected:
    void paintSurface(QPainter &painter, const QRectF &rect, const MvPressState &state) override {
        paintFabPanelRow(painter, rect, state, this);
    }
};

} // namespace

// Both shades are opaque, written as alpha, red, green, blue. The dark palette gets the lighter
// shade of each pair so that it stands out from the background.
QColor urgentRed(bool dark) { return QColor::fromRgba(dark ? 0xFFFF8E98 : 0xFFBE3445); }
QColor urgentAmber(bool dark) { return QColor::fromRgba(dark ? 0xFFF2C14E : 0xFF946500); }

// ---- panel --------------------------------------------------------------------------------------

UrgentTasksPanel::UrgentTasksPanel(ZidurezController *controller, std::function<void(const TaskItem &)> onOpenTask,
                                   bool sheet, std::function<DateTime()> now, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_onOpenTask(std::move(onOpenTask)), m_sheet(sheet),
      m_now(std::move(now)) {
    setObjectName(QStringLiteral("urgent-tasks-panel"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The lists are built here once so that the panel has content before it is laid out, and again
    // at the first show, when the palette of its window can be read.
    if (m_controller) connect(m_controller, &ZidurezController::changed, this, &UrgentTasksPanel::controllerChanged);
    rebuild();
}

void UrgentTasksPanel::controllerChanged() {
    // Tasks that stay as urgent as they were and are not in the lists change nothing shown here.
    const ZidurezChange &change = m_controller->lastChange();
    if (!change.whole()) {
        // A change is skipped only if each replaced task passes both tests. Renaming a listed task
        // leaves its urgency inputs alone but still rebuilds, since its row shows the title;
        // renaming a task outside the lists does not. A change that names no tasks, such as one of
        // other data, is skipped as well.
        bool unseen = true;
        for (const TaskReplacement &replaced : change.tasks())
            unseen = unseen && sameUrgencyInputs(replaced.before, replaced.after) && !m_shown.contains(replaced.after.id());
        if (unseen) return;
    }
    rebuild();
}

void UrgentTasksPanel::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Built before it had a window: the colours of its window's palette come now.
    if (!std::exchange(m_shownOnce, true)) rebuild();
}

void UrgentTasksPanel::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // Rows and labels take their colours when they are built, so a new palette needs new widgets.
    // Before the first show there is nothing to do, because showEvent() rebuilds then anyway.
    if (event->type() == QEvent::PaletteChange && m_shownOnce) rebuild();
}

void UrgentTasksPanel::close() {
    // Does nothing when the panel is not inside a route. The route is popped without a result,
    // since the chosen task travels through the callback instead.
    if (auto *route = mvEnclosingRoute<MvRouteBarrier>(this)) route->pop(std::nullopt);
}

void UrgentTasksPanel::rebuild() {
    // One moment is read for the whole pass, so the lists and the due labels of the rows cannot
    // fall on different sides of midnight. The given clock comes first, then the controller's,
    // then the system's.
    const DateTime now = m_now ? m_now() : (m_controller ? m_controller->clock().now() : DateTime::systemNow());
    const UrgentTasks urgent = m_controller ? m_controller->urgentTasks(now) : UrgentTasks{};
    // m_shown must match the rows built below, because controllerChanged() uses it to tell whether
    // a replaced task is on screen.
    m_shown.clear();
    for (const std::vector<TaskItem> *list : {&urgent.overdue, &urgent.dueSoon})
        for (const TaskItem &task : *list) m_shown.insert(task.id());
    if (urgent.isEmpty() && !m_closeScheduled) {
        // The last urgent task gone: the panel closes itself after this change.
        m_closeScheduled = true;
        QPointer<UrgentTasksPanel> self(this);
        // The callback runs after this method has returned, so it holds a QPointer and finds null
        // if the panel was destroyed in the meantime.
        m_closeTimer = fabPanelCloseSoon(this, [self] {
            if (self) self->close();
        });
    }
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    clearFabPanel(layout);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    const std::shared_ptr<const AppLocalizations> l10n = appLocalizationsFor(pageLanguageOf(this));
    const bool anyOverdue = !urgent.overdue.empty();
    const QColor red = urgentRed(palette.isDark);
    const QColor amber = urgentAmber(palette.isDark);
    // The horizon only feeds the summary text here; which tasks count as due soon was already
    // settled by urgentTasks(). Without a controller the text uses 7 days.
    const int horizon = m_controller ? urgencyDaysFrom(m_controller->sharedConfig()) : 7;
    // Indexed by id once, so each row finds its group by a lookup instead of a walk through all
    // groups.
    QHash<QString, TaskGroup> groups;
    if (m_controller)
        for (const TaskGroup &group : m_controller->groups()) groups.insert(group.id(), group);

    auto *header = new QWidget(this);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(14, m_sheet ? 18 : 14, 8, 8);
    headerRow->setSpacing(8);
    headerRow->addWidget(new MvAiGlyph(kUrgentGlyph, 16, anyOverdue ? red : amber, header), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto *title = new MvTextLabel(QCoreApplication::translate("UrgentTasksFab", "Urgent tasks"), header);
    title->setObjectName(QStringLiteral("urgent-panel-title"));
    title->setStyle(MvText::title(palette.text));
    title->setMaxLines(1);
    titles->addWidget(title);
    auto *summary = new MvTextLabel(l10n->calendarUrgentSummary(int(urgent.count()), horizon), header);
    summary->setObjectName(QStringLiteral("urgent-panel-summary"));
    summary->setStyle(MvText::caption(palette.textFaint));
    titles->addWidget(summary);
    headerRow->addLayout(titles, 1);
    QPointer<UrgentTasksPanel> self(this);
    auto *close = fabPanelCloseButton(header, QStringLiteral("urgent-panel-close"),
                                      QCoreApplication::translate("UrgentTasksFab", "Close"), [self] {
                                          if (self) self->close();
                                      });
    headerRow->addWidget(close, 0, Qt::AlignTop);
    layout->addWidget(header);

    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("urgent-panel-list"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(8, 0, 8, 10);
    column->setSpacing(2);
    // Captures by reference because it is called only within this method. The same colour goes to
    // the section's dot and to the due labels of its rows.
    auto section = [&](const QString &id, const QString &name, const std::vector<TaskItem> &tasks, const QColor &color) {
        auto *box = new QWidget(list);
        box->setObjectName(QStringLiteral("urgent-section-") + id);
        auto *sectionColumn = new QVBoxLayout(box);
        sectionColumn->setContentsMargins(0, 0, 0, 0);
        sectionColumn->setSpacing(2);
        auto *head = new QHBoxLayout;
        head->setContentsMargins(10, 6, 10, 2);
        head->setSpacing(8);
        head->addWidget(new ListDot(8, color, box));
        auto *label = new MvTextLabel(name, box);
        label->setStyle(MvText::small(palette.textSecondary, 600));
        label->setMaxLines(1);
        head->addWidget(label, 1);
        auto *count = new MvTextLabel(QString::number(tasks.size()), box);
        count->setStyle(MvText::caption(palette.textFaint));
        head->addWidget(count);
        sectionColumn->addLayout(head);
        for (const TaskItem &task : tasks) {
            std::optional<TaskGroup> group;
            if (task.groupId()) {
                const auto it = groups.constFind(*task.groupId());
                // A group id that the controller does not know leaves group empty, and the row is
                // then built without a group mark.
                if (it != groups.constEnd()) group = *it;
            }
            // The row's callback outlives urgent, which is local to this method, so it keeps its
            // own copy of the task and not a reference into the list.
            const TaskItem held = task;
            sectionColumn->addWidget(new UrgentRow(task, group, now, color, *l10n,
                                                   [self, held] {
                                                       if (self && self->m_onOpenTask) self->m_onOpenTask(held);
                                                   },
                                                   box));
        }
        column->addWidget(box);
    };
    if (!urgent.overdue.empty()) section(QStringLiteral("overdue"), QCoreApplication::translate("UrgentTasksFab", "Overdue"), urgent.overdue, red);
    // The divider stands only between two sections; with one of them empty there is nothing to
    // separate.
    if (!urgent.overdue.empty() && !urgent.dueSoon.empty()) {
        auto *divider = fabPanelDivider(list, [](const ZidurezPalette &p) { return p.rowLine(); }, QStringLiteral("urgent-divider"));
        column->addSpacing(4);
        column->addWidget(divider);
        column->addSpacing(4);
    }
    if (!urgent.dueSoon.empty()) section(QStringLiteral("upcoming"), QCoreApplication::translate("UrgentTasksFab", "Upcoming"), urgent.dueSoon, amber);
    // The stretch takes up the spare height, which keeps a short list at the top instead of
    // spreading its sections over the panel.
    column->addStretch(1);
    layout->addWidget(fabPanelScroll(this, QStringLiteral("urgent-panel-scroll"), list), 1);
}

// ---- button -------------------------------------------------------------------------------------

UrgentTasksFab::UrgentTasksFab(Options options, QWidget *parent)
    : MvPressable(parent), m_options(std::move(options)), m_vis(this) {
    setObjectName(QStringLiteral("urgent-tasks-fab"));
    QPointer<UrgentTasksFab> self(this);
    wireFabButton(
        this, m_vis,
        [self] {
            if (self) self->open();
        },
        [self] {
            if (self) emit self->geometryWanted();
        });
    if (m_options.controller) connect(m_options.controller, &ZidurezController::changed, this, &UrgentTasksFab::controllerChanged);
    // Back at the front after a while (a night asleep): the days may have moved on.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [self](Qt::ApplicationState state) {
        if (self && state == Qt::ApplicationActive) self->refresh();
    });
    // The first look: a button with urgent tasks at start shows at once.
    const DateTime at = now();
    if (m_options.controller) m_tasks = m_options.controller->urgentTasks(at);
    // Jumps instead of fading. With no urgent tasks the animation stays at its start and
    // sizeHint() decides from its value and target whether the button takes any room.
    if (!m_tasks.isEmpty()) m_vis.jumpTo(1);
    armMidnight(at);
    setSemanticsLabel(description());
    setToolTip(QCoreApplication::translate("UrgentTasksFab", "Urgent tasks"));
}

// The panel belongs to a route in the window, not to the button, so it has to be closed
// explicitly. m_panel is a QPointer and reads null if the panel has already been destroyed.
UrgentTasksFab::~UrgentTasksFab() { closeFabPanelOf(m_panel.data()); }

void UrgentTasksFab::changeEvent(QEvent *event) {
    // The tooltip and the semantics label are stored as finished strings and must be translated
    // anew. The word on the pill needs no such step, as paintEvent() translates it at each
    // painting.
    if (event->type() == QEvent::LanguageChange) {
        setToolTip(QCoreApplication::translate("UrgentTasksFab", "Urgent tasks"));
        setSemanticsLabel(description());
    }
    MvPressable::changeEvent(event);
}

DateTime UrgentTasksFab::now() const {
    if (m_options.now) return m_options.now();
    if (m_options.controller) return m_options.controller->clock().now();
    return DateTime::systemNow();
}

void UrgentTasksFab::armMidnight(const DateTime &at) {
    // Both are cleared before the controller is tested, so without one nextRecount() gives none.
    // Every refresh() arms again, which makes the timer a chain: each midnight recount sets up the
    // next.
    m_midnight.reset();
    m_recountAt.reset();
    if (!m_options.controller) return;
    const DateTime midnight = at.toLocal().startOfDay().addCalendarDays(1);
    // A moment past midnight, so the new day has surely begun when the lists are counted.
    const Duration wait = (midnight - at) + std::chrono::milliseconds(50);
    m_recountAt = midnight;
    QPointer<UrgentTasksFab> self(this);
    m_midnight = m_options.controller->clock().singleShot(wait, [self] {
        if (self) self->refresh();
    });
}

void UrgentTasksFab::refresh() {
    const DateTime at = now();
    const UrgentTasks next = m_options.controller ? m_options.controller->urgentTasks(at) : UrgentTasks{};
    // An empty result is not stored: paintEvent() stops at an empty list, so the last tasks have
    // to stay for the pill to be drawn while it fades out. For this reason hasTasks(), and not
    // tasks(), tells whether anything is urgent now.
    if (!next.isEmpty()) m_tasks = next;
    fadeFabButton(this, m_vis, !next.isEmpty());
    armMidnight(at);
    // An open panel follows the new day too, not only the changes of the workspace.
    if (auto *panel = qobject_cast<UrgentTasksPanel *>(m_panel.data())) panel->rebuild();
    setSemanticsLabel(description());
    updateGeometry();
    emit geometryWanted();
    emit recounted();
    update();
}

void UrgentTasksFab::controllerChanged() {
    // Urgency is worked out again only when a change touches what it reads: a task renamed
    // elsewhere keeps the lists (with its new copy) and the button as it was.
    const ZidurezChange &change = m_options.controller->lastChange();
    if (!change.whole()) {
        std::vector<TaskItem> copies;
        bool same = true;
        for (const TaskReplacement &replaced : change.tasks()) {
            // One task with other urgency inputs is enough for a full refresh(). If all are the
            // same, the new copies simply take the place of the old ones in m_tasks, with no
            // signal and no repaint, since the pill shows only counts.
            same = same && sameUrgencyInputs(replaced.before, replaced.after);
            copies.push_back(replaced.after);
        }
        if (same) {
            replaceUrgentCopies(m_tasks, copies);
            return;
        }
    }
    refresh();
}

void UrgentTasksFab::setBottomGap(double gap) {
    // An unchanged gap ends here, so a listener that sets the gap while it answers
    // geometryWanted() does not set off another round.
    if (gap == m_options.bottomGap) return;
    m_options.bottomGap = gap;
    updateGeometry();
    emit geometryWanted();
}

QString UrgentTasksFab::description() const {
    // Two overdue tasks and one upcoming give "Urgent tasks, 2 overdue, 1 upcoming. Open list". A
    // count of zero is left out, and one has its own string because its wording may differ in a
    // translation.
    QStringList parts{QCoreApplication::translate("UrgentTasksFab", "Urgent tasks")};
    const int overdue = int(m_tasks.overdue.size());
    const int upcoming = int(m_tasks.dueSoon.size());
    if (overdue) parts << (overdue == 1 ? QCoreApplication::translate("UrgentTasksFab", "1 overdue") : QCoreApplication::translate("UrgentTasksFab", "%1 overdue").arg(overdue));
    if (upcoming) parts << (upcoming == 1 ? QCoreApplication::translate("UrgentTasksFab", "1 upcoming") : QCoreApplication::translate("UrgentTasksFab", "%1 upcoming").arg(upcoming));
    return parts.join(QStringLiteral(", ")) + QCoreApplication::translate("UrgentTasksFab", ". Open list");
}

bool UrgentTasksFab::narrow() const {
    const QWidget *w = window();
    // Measures the window and not the button. At 639 the pill drops its word and tightens its left
    // margin; at 640 it shows both in full.
    return w && w->width() < kNarrow;
}

namespace {

// The word and the count on the pill.
MvTextStyle urgentPillText(const QColor &color) {
    MvTextStyle style = MvText::small(color, 600);
    style.lineHeight = 1.2;
    return style;
}

} // namespace

double UrgentTasksFab::contentWidth() const {
    // These steps have to match those of paintEvent(), or the badge would not end where the pill
    // expects it. The sum is glyph and gap (16 + 7), the word with its gap of 7 unless narrow, and
    // the badge, at least 22 wide. The empty colour passed to the style has no effect on the
    // measured width.
    const double s = MvTokens::interfaceScale(this);
    const QFont badgeFont = urgentPillText(QColor()).font(this, font());
    double w = (16 + 7) * s;
    if (!narrow()) w += QFontMetricsF(urgentPillText(QColor()).font(this, font())).horizontalAdvance(QCoreApplication::translate("UrgentTasksFab", "Urgent")) + 7 * s;
    w += std::max(22.0 * s, QFontMetricsF(badgeFont).horizontalAdvance(QString::number(m_tasks.count())) + 14 * s);
    return w;
}

QSize UrgentTasksFab::sizeHint() const {
    const double t = std::clamp(m_vis.value(), 0.0, 1.0);
    // The target is tested as well as the value, so a button about to fade in already has its size
    // while the value is still 0. Only a button that is hidden and stays hidden takes no room.
    if (m_vis.value() <= 0 && m_vis.target() <= 0) return {0, 0};
    // The pill and everything in it zoom with the interface.
    const double s = MvTokens::interfaceScale(this);
    // With scale 1, a word 44 wide and a badge of 22, the content is 23 + 51 + 22 = 96 and the
    // pill 13 + 96 + 9 = 118 wide. The gap grows with the fade: a gap of 12 at half way gives a
    // height of 44 + 6 = 50.
    const double width = std::max(44.0 * s, (narrow() ? 11 : 13) * s + contentWidth() + 9 * s);
    return {int(std::ceil(width)), int(std::ceil((44 + m_options.bottomGap * t) * s))};
}

void UrgentTasksFab::paintEvent(QPaintEvent *) {
    const double v = std::clamp(m_vis.value(), 0.0, 1.0);
    if (v <= 0 || m_tasks.isEmpty()) return;
    const double t = fabShowProgress(v, m_vis.target());
    QPainter p(this);
    const double s = MvTokens::interfaceScale(this);
    const double pillH = 44 * s;
    // The pill sits at the top of the widget with its own height; whatever height remains below it
    // is the bottom gap, which stays unpainted.
    const QRectF pill(0, 0, width(), pillH);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    const bool late = overdue();
    const QColor red = urgentRed(palette.isDark);
    const QColor amber = urgentAmber(palette.isDark);
    const QColor border = late ? urgentAlpha(red, palette.isDark ? 0.55 : 0.42)
                               : urgentAlpha(palette.border, palette.border.alphaF() * 0.8);
    paintFabPill(p, pill, palette, border, pressState(), t, Handedness::of(this).isLeftHanded());

    double x = (narrow() ? 11 : 13) * s;
    p.setFont(mvIconFont(16 * s));
    p.setPen(late ? red : amber);
    mvDrawGlyph(p, QRectF(x, pillH / 2 - 8 * s, 16 * s, 16 * s), kUrgentGlyph);
    x += (16 + 7) * s;
    if (!narrow()) {
        const QFont wordFont = urgentPillText(palette.text).font(this, font());
        const QString word = QCoreApplication::translate("UrgentTasksFab", "Urgent");
        const double ww = QFontMetricsF(wordFont).horizontalAdvance(word);
        p.setFont(wordFont);
        p.setPen(palette.text);
        // The spare pixel leaves room for rounding, so the last letter is not cut off; x moves on
        // by the measured width alone, as in contentWidth().
        p.drawText(QRectF(x, 0, ww + 1, pillH), Qt::AlignVCenter | Qt::AlignLeft, word);
        x += ww + 7 * s;
    }
    const QFont badgeFont = urgentPillText(QColor()).font(this, font());
    const QString count = QString::number(m_tasks.count());
    const double bw = std::max(22.0 * s, QFontMetricsF(badgeFont).horizontalAdvance(count) + 14 * s);
    // An offset of 11 centres a badge of 22 in the pill of 44, and the radius of 11, half its
    // height, makes the ends round.
    const QRectF badge(x, 11 * s, bw, 22 * s);
    QColor text;
    if (late) {
        p.setPen(Qt::NoPen);
        p.setBrush(red);
        text = palette.isDark ? QColor::fromRgba(0xFF2A1013) : QColor(Qt::white);
    } else {
        p.setPen(QPen(urgentAlpha(amber, palette.isDark ? 0.40 : 0.30), 1));
        p.setBrush(urgentAlpha(amber, palette.isDark ? 0.18 : 0.12));
        text = amber;
    }
    // A pen of width 1 runs along the middle of its path, so the inset of half a pixel keeps the
    // outline inside the badge.
    p.drawRoundedRect(badge.adjusted(0.5, 0.5, -0.5, -0.5), 11 * s, 11 * s);
    p.setFont(badgeFont);
    p.setPen(text);
    p.drawText(badge, Qt::AlignCenter, count);
}

void UrgentTasksFab::open() {
    // During a fade-out m_tasks still holds the last tasks, so hasTasks() is needed to refuse a
    // click on a button that is going away. A set m_panel refuses a second panel over the first.
    if (m_tasks.isEmpty() || !hasTasks() || m_panel) return;
    QWidget *w = window();
    if (!w) return;
    QPointer<UrgentTasksFab> self(this);
    auto onOpenTask = [self](const TaskItem &task) {
        if (!self) return;
        if (auto *panel = qobject_cast<UrgentTasksPanel *>(self->m_panel.data())) panel->close();
        if (self->m_options.onOpenTask) self->m_options.onOpenTask(task);
    };
    auto *route = new FabPanelRoute(w, QStringLiteral("urgent-tasks-route"), QCoreApplication::translate("UrgentTasksFab", "Close urgent tasks"), [self] {
        // While m_panel is set, open() returns at once, so it must be cleared when the route
        // reports back for the button to work again.
        if (self) self->m_panel = nullptr;
    });
    // This limit is not the one narrow() uses: in a window 700 wide the pill still shows its word,
    // yet the panel opens as a sheet. The panel is told which it is, as its header has a larger
    // top margin in a sheet.
    m_popover = w->width() >= kPopoverFrom;
    // The panel reads the time through the button, so a clock given in the options holds for both.
    // If the button is gone, the system time takes over.
    std::function<DateTime()> clockNow = [self] { return self ? self->now() : DateTime::systemNow(); };
    auto *panel = new UrgentTasksPanel(m_options.controller, onOpenTask, !m_popover, clockNow);
    m_panel = panel;
    if (m_popover) route->openPopover(QRectF(mapTo(w, QPoint(0, 0)), QSizeF(width(), 44)), panel);
    else route->openSheet(panel);
}

} // namespace zidurez
