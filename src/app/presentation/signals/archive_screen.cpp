/*
 * Lists completed tasks by local day and archived groups by final status, in two tabs that share
 * one search field and have a filter select each. Changes of tab, filter, query, data or layout
 * width lead to refresh(), which filters and sorts the controller's lists, makes rows up to a
 * budget and passes the sections to rebuildList(). Rows and cards are cached by key with a
 * signature and made again when that signature differs, so whatever a row shows must be part of it
 * or clear it. Scrolling near the end raises the budget. Reopening and unarchiving are coroutines
 * that mark the id busy while the controller writes.
 */
#include "app/presentation/signals/archive_screen.h"
#include "app/ui/mv_route.h"

#include "app/core/detach.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/formatting.h"
#include "app/presentation/signals/ai_signal_views.h"
#include "app/presentation/common/feature_widgets.h"
#include "app/presentation/task_tools/task_context_menu.h"
#include "app/presentation/zidurez_app/tab_navigator.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_chip.h"
#include "app/ui/mv_list.h"
#include "app/ui/mv_page.h"
#include "app/ui/mv_segmented.h"
#include "app/ui/mv_select.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_text_label.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace zidurez {

using features::button;
using features::textLabel;

namespace {

constexpr MvGlyph kArchiveGlyph{0xE041};
constexpr MvGlyph kArchiveDoneGlyph{0xE226};
constexpr MvGlyph kArchiveSearchGlyph{0xE151};
constexpr MvGlyph kArchiveGroupGlyph{0xE0D7};
constexpr MvGlyph kArchiveReopenGlyph{0xE148};
constexpr MvGlyph kArchiveRestoreGlyph{0xE2CD};
constexpr MvGlyph kArchivePausedGlyph{0xE07F};
constexpr MvGlyph kArchivePostponedGlyph{0xE304};
constexpr MvGlyph kArchiveCancelledGlyph{0xE084};
constexpr MvGlyph kArchiveOtherGlyph{0xE345};
constexpr MvGlyph kArchiveOwnerGlyph{0xE19F};
constexpr QRgb kArchiveDoneColor = 0xFF2F8F5B;
constexpr QRgb kArchivePausedColor = 0xFF3B82F6;
constexpr QRgb kArchivePostponedColor = 0xFFF97316;
constexpr QRgb kArchiveCancelledColor = 0xFFD0443A;
constexpr double kArchiveNarrow = 640;
// The least height of a row: how many rows fill a screen.
constexpr int kArchiveRowHeight = 56;

// Stands for "tasks without a group" in the group filter. It has to differ from the empty value,
// which the select uses for "All groups" and which becomes nullopt.
const QString kNoGroupFilter = QStringLiteral("__none__");
// Takes the place of the day in the section key of tasks without a readable date, so they all meet
// in one section.
const QString kNoDateKey = QStringLiteral("sin-fecha");

// Missing and unparsable text both give nullopt, which lets callers fall through to another field.
// The result is in local time because the day sections are cut at local midnight.
std::optional<DateTime> archiveParse(const std::optional<QString> &text) {
    if (!text) return std::nullopt;
    const std::optional<DateTime> parsed = DateTime::tryParse(*text);
    if (!parsed) return std::nullopt;
    return parsed->toLocal();
}

// The last update comes first and the completion date is the fallback, the reverse of
// archiveTaskDate(). This date both orders the groups and is shown as "Archived on".
std::optional<DateTime> archiveGroupDate(const TaskGroup &group) {
    if (std::optional<DateTime> at = archiveParse(group.updatedAt())) return at;
    return archiveParse(group.completedAt());
}

// Milliseconds since the epoch, the fraction dropped towards minus infinity; 0 without a date.
qint64 archiveSortKey(const std::optional<DateTime> &at) {
    // An undated item gets 0, so in the newest-first order it comes after everything dated later
    // than the epoch.
    if (!at) return 0;
    const qint64 us = at->microsecondsSinceEpoch();
    // Integer division truncates towards zero, so negative values are rounded by hand: -1500 us
    // gives -((1500 + 999) / 1000) = -2, while 1500 us gives 1.
    return us >= 0 ? us / 1000 : -((-us + 999) / 1000);
}

// Case is ignored and a blank query matches everything. Title and description are searched as one
// text joined by a space, so a query may also match across the two: "plan tr" finds the title
// "Plan" with the description "Trip".
bool archiveMatches(const QString &query, const QString &title, const std::optional<QString> &description) {
    const QString needle = query.trimmed().toLower();
    if (needle.isEmpty()) return true;
    return (title + u' ' + description.value_or(QString())).toLower().contains(needle);
}

// One known final status of an archived group. The title is source text marked for translation, so
// it has to go through translate() with the "ArchiveScreen" context wherever it is shown.
struct ArchiveReason {
    const char *status;
    const char *title;
    MvGlyph icon;
    QRgb color;
};

// The order here is the order of the sections and of the entries in the reason select. The list is
// built once, on first use, which is why it holds untranslated titles: translated ones would stay
// in the language of that first call.
const std::vector<ArchiveReason> &archiveReasons() {
    static const std::vector<ArchiveReason> reasons{
        {"completed", QT_TRANSLATE_NOOP("ArchiveScreen", "Completed"), kArchiveDoneGlyph, kArchiveDoneColor},
        {"paused", QT_TRANSLATE_NOOP("ArchiveScreen", "Paused"), kArchivePausedGlyph, kArchivePausedColor},
        {"postponed", QT_TRANSLATE_NOOP("ArchiveScreen", "Postponed"), kArchivePostponedGlyph, kArchivePostponedColor},
        {"cancelled", QT_TRANSLATE_NOOP("ArchiveScreen", "Cancelled"), kArchiveCancelledGlyph, kArchiveCancelledColor},
    };
    return reasons;
}

// The placeholder replaces an empty title; one made of spaces is shown as it is.
QString archiveTitle(const QString &title) { return title.isEmpty() ? QCoreApplication::translate("ArchiveScreen", "Untitled") : title; }

// The chip is made without a parent; the rows below hand it on through setDetails(). A leading
// widget, such as a group's dot, and an icon are both optional.
MvChip *archiveChip(const QString &label, MvTone tone, QWidget *leading = nullptr, std::optional<MvGlyph> icon = std::nullopt) {
    auto *chip = new MvChip(label);
    chip->setDense(true);
    chip->setTone(tone);
    if (leading) chip->setLeading(leading);
    if (icon) chip->setIcon(icon);
    return chip;
}

} // namespace

// The completion date wins, and the last update stands in when it is missing or can't be parsed.
// The same date sorts the task, picks its day section and gives the time on its row, so the three
// agree.
std::optional<DateTime> archiveTaskDate(const TaskItem &task) {
    if (std::optional<DateTime> at = archiveParse(task.completedAt())) return at;
    return archiveParse(task.updatedAt());
}

// An archived group without a recorded status counts as completed, both for the reason filter and
// for its section.
QString archiveFinalStatus(const TaskGroup &group) { return group.archiveStatus().value_or(QStringLiteral("completed")); }

// Keeps completed tasks that pass the group filter and the query, newest first. Called with the
// task list alone, as refresh() does for the totals, it applies neither filter.
std::vector<TaskItem> archivedTasks(const std::vector<TaskItem> &tasks, const std::optional<QString> &groupId,
                                    const QString &query) {
    // The sort key is worked out once per task and stored beside it, so the dates aren't parsed
    // again in every comparison.
    std::vector<std::pair<qint64, TaskItem>> kept;
    for (const TaskItem &task : tasks) {
        if (task.status() != QLatin1String("completed")) continue;
        if (groupId) {
            // With the "no group" value, a task that has a group is dropped. Otherwise the ids
            // must be equal, and a task without a group differs from any id, so it is dropped too.
            if (*groupId == kNoGroupFilter ? task.groupId().has_value() : task.groupId() != *groupId) continue;
        }
        if (!archiveMatches(query, task.title(), task.description())) continue;
        kept.emplace_back(archiveSortKey(archiveTaskDate(task)), task);
    }
    // The sort is stable, so tasks with the same millisecond, and all undated ones, keep the
    // controller's order and don't change places between refreshes.
    std::stable_sort(kept.begin(), kept.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    std::vector<TaskItem> out;
    out.reserve(kept.size());
    for (auto &entry : kept) out.push_back(std::move(entry.second));
    return out;
}

// The counterpart for groups: a group whose archived flag is unset is treated as not archived, and
// the reason is compared with the final status after its default is applied.
std::vector<TaskGroup> archivedGroups(const std::vector<TaskGroup> &groups, const QString &query,
                                      const std::optional<QString> &reason) {
    std::vector<std::pair<qint64, TaskGroup>> kept;
    for (const TaskGroup &group : groups) {
        if (!group.archived().value_or(false)) continue;
        if (reason && archiveFinalStatus(group) != *reason) continue;
        if (!archiveMatches(query, group.title(), group.description())) continue;
        kept.emplace_back(archiveSortKey(archiveGroupDate(group)), group);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    std::vector<TaskGroup> out;
    out.reserve(kept.size());
    for (auto &entry : kept) out.push_back(std::move(entry.second));
    return out;
}

// ---- screen --------------------------------------------------------------------------------------

ArchiveScreen::ArchiveScreen(ZidurezController *controller, std::function<void(const TaskItem &)> onOpenTask,
                             std::function<void(const QString &)> onOpenGroup, QWidget *parent)
    : ListPage(QStringLiteral("archive-screen"), 960, parent), m_controller(controller),
      m_onOpenTask(std::move(onOpenTask)), m_onOpenGroup(std::move(onOpenGroup)) {
    scrollArea()->setObjectName(QStringLiteral("archive-list"));
    // The tab, the filters and the scroll the user chose stay through a change of language.
    mvMarkFollowsLanguage(this);
    // The callbacks hold a guarded pointer and check it, since a widget or a queued call could
    // still fire once the screen is being torn down.
    QPointer<ArchiveScreen> self(this);
    m_header = new MvPageHeader(QString());
    m_header->setObjectName(QStringLiteral("archive-header"));
    m_header->setIcon(kArchiveGlyph);
    auto *bottom = new QWidget;
    auto *bottomColumn = new QVBoxLayout(bottom);
    bottomColumn->setContentsMargins(0, 0, 0, 0);
    bottomColumn->setSpacing(10);
    auto *tabs = new MvSegmented<int>;
    tabs->setObjectName(QStringLiteral("archive-tabs"));
    // The segment values are the Tab enumerators as ints, set in rebuildHeader(); this cast relies
    // on the two staying in step.
    tabs->setOnChanged([self](const int &value) {
        if (self) self->setTab(Tab(value));
    });
    m_tabs = tabs;
    bottomColumn->addWidget(tabs, 0, Qt::AlignLeft);
    // Stays without a layout here. The first refresh() lets rebuildHeader() place the field and
    // the select in it and make them its children.
    m_filterRow = new QWidget;
    m_search = new MvTextController(QString(), this);
    MvTextFieldOptions options;
    options.controller = m_search;
    options.prefixIcon = kArchiveSearchGlyph;
    options.onChanged = [self](const QString &text) {
        if (self) self->setQuery(text);
    };
    auto *search = new MvTextField(options);
    search->setObjectName(QStringLiteral("archive-search"));
    m_searchField = search;
    m_groupSelect = new MvSelect;
    m_groupSelect->setExpand(true);
    m_groupSelect->setObjectName(QStringLiteral("archive-group-filter"));
    m_groupSelect->setIcon(kArchiveGroupGlyph);
    m_groupSelect->setOnChanged([self](const QVariant &value) {
        if (!self) return;
        const QString id = value.toString();
        // The "All groups" entry carries an empty value, which means no filter, not a group with
        // an empty id.
        self->setGroupFilter(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
    });
    m_reasonSelect = new MvSelect;
    m_reasonSelect->setExpand(true);
    m_reasonSelect->setObjectName(QStringLiteral("archive-reason-filter"));
    m_reasonSelect->setOnChanged([self](const QVariant &value) {
        if (!self) return;
        const QString reason = value.toString();
        self->setReasonFilter(reason.isEmpty() ? std::nullopt : std::optional<QString>(reason));
    });
    bottomColumn->addWidget(m_filterRow);
    m_header->setBottom(bottom);
    column()->addWidget(m_header);
    // The empty-state message has a layout of its own above the sections, so rebuildEmpty() can
    // clear it without touching the cards.
    m_emptyLayout = new QVBoxLayout;
    column()->addLayout(m_emptyLayout);
    m_sectionsLayout = new QVBoxLayout;
    m_sectionsLayout->setSpacing(6);
    column()->addLayout(m_sectionsLayout);
    // Takes up the spare height, so a short list stays at the top.
    column()->addStretch(1);

    // More of the list is made as its end comes into view.
    connect(scrollArea()->verticalScrollBar(), &QScrollBar::valueChanged, this, [self](int value) {
        if (!self) return;
        QScrollBar *bar = self->scrollArea()->verticalScrollBar();
        // Fires within one viewport of the end: with a maximum of 2000 and a viewport 600 high,
        // from 1400 on. That leaves about a screen of rows to scroll through while more are made.
        if (value >= bar->maximum() - self->scrollArea()->viewport()->height()) self->growBudget();
    });
    if (controller) connect(controller, &ZidurezController::changed, this, &ArchiveScreen::refresh);
    // Fills the header and the first rows. Without a controller it returns at once and the page
    // stays bare.
    refresh();
}

ArchiveScreen::~ArchiveScreen() = default;

// Goes by the width of the whole window, not of this page, so a side panel that narrows the page
// doesn't change the layout. 639 is narrow, 640 is not.
bool ArchiveScreen::narrow() const {
    const QWidget *w = window();
    return (w ? w->width() : width()) < kArchiveNarrow;
}

void ArchiveScreen::setTab(Tab tab) {
    if (tab == m_tab) return;
    m_tab = tab;
    // Zero makes refresh() work out the starting budget again, so the new tab opens with two
    // screens of rows however far the other one had been scrolled.
    m_budget = 0;
    refresh();
}

void ArchiveScreen::setQuery(const QString &query) {
    if (query == m_query) return;
    // Stored before the field is touched: if setText() reports the change back through onChanged,
    // the nested call finds the same query and stops at the first line.
    m_query = query;
    if (m_search->text() != query) m_search->setText(query);
    refresh();
}

void ArchiveScreen::setGroupFilter(std::optional<QString> groupId) {
    if (groupId == m_groupFilter) return;
    m_groupFilter = std::move(groupId);
    refresh();
}

void ArchiveScreen::setReasonFilter(std::optional<QString> reason) {
    if (reason == m_reasonFilter) return;
    m_reasonFilter = std::move(reason);
    refresh();
}

// Allows one more screen of rows: a viewport 560 high adds 560 / 56 + 1 = 11. The max() keeps the
// step at one row or more, so the list can't stop growing.
void ArchiveScreen::growBudget() {
    const int screen = std::max(1, scrollArea()->viewport()->height() / kArchiveRowHeight + 1);
    m_budget += screen;
    // Not inside the scroll bar's own signal: the list changes its range.
    QPointer<ArchiveScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->refresh();
    });
}

void ArchiveScreen::changeEvent(QEvent *event) {
    ListPage::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LanguageChange) {
        // Row and section signatures hold neither colours nor language, so after a theme or
        // language change they would still match and the old widgets would stay. Clearing them
        // makes refresh() build the rows and cards again.
        m_rowSignatures.clear();
        m_sectionSignatures.clear();
        m_emptySignature.clear();
        if (m_sectionsLayout) refresh();
    }
}

void ArchiveScreen::resizeEvent(QResizeEvent *event) {
    ListPage::resizeEvent(event);
    // m_shownNarrow is what rebuildHeader() last laid out for, so a resize costs a refresh when
    // the window crosses the 640 limit and nothing otherwise.
    if (narrow() != m_shownNarrow) refresh();
}

// Expects the unfiltered totals and the unfiltered completed tasks: the tab counts don't shrink
// while the user types, and the group select offers the groups that have completed tasks whatever
// filter is chosen.
void ArchiveScreen::rebuildHeader(int allTasks, int allGroups, const std::vector<TaskItem> &archived) {
    const Language language = pageLanguageOf(this);
    m_header->titleLabel()->setText(QCoreApplication::translate("ArchiveScreen", "Archive"));
    m_header->setSubtitle(appLocalizationsFor(language)->calendarArchiveSubtitle(allTasks, allGroups));
    // The member is held under a wider type; the cast is valid because the constructor stores
    // exactly an MvSegmented<int> there. The same goes for the search field below.
    auto *tabs = static_cast<MvSegmented<int> *>(m_tabs);
    tabs->setSegments({{int(Tab::tasks), QCoreApplication::translate("ArchiveScreen", "Tasks (%1)").arg(allTasks), kArchiveDoneGlyph},
                       {int(Tab::groups), QCoreApplication::translate("ArchiveScreen", "Groups (%1)").arg(allGroups), kArchiveGlyph}});
    tabs->setSelected(int(m_tab));

    // One field serves both tabs; only its hint follows the tab.
    auto *field = static_cast<MvTextField *>(m_searchField);
    field->setHint(m_tab == Tab::tasks ? QCoreApplication::translate("ArchiveScreen", "Search completed tasks...") : QCoreApplication::translate("ArchiveScreen", "Search archived groups..."));

    QList<MvMenuItem> groups{MvMenuItem::of(QString(), QCoreApplication::translate("ArchiveScreen", "All groups"))};
    QSet<QString> withTasks;
    bool noGroup = false;
    for (const TaskItem &task : archived) {
        if (task.groupId()) withTasks.insert(*task.groupId());
        else noGroup = true;
    }
    // Tracks whether the select has an entry for the filter in force. Without a filter that is
    // "All groups", so it starts out true.
    bool filterListed = !m_groupFilter;
    for (const TaskGroup &group : m_controller->groups()) {
        const bool listed = withTasks.contains(group.id());
        // The chosen group stays an entry after its last task left, so the select shows what narrows the list.
        if (!listed && m_groupFilter != group.id()) continue;
        groups << MvMenuItem::of(group.id(), archiveTitle(group.title()));
        filterListed = filterListed || m_groupFilter == group.id();
    }
    if (noGroup || m_groupFilter == kNoGroupFilter) {
        groups << MvMenuItem::of(kNoGroupFilter, QCoreApplication::translate("ArchiveScreen", "No group"));
        filterListed = filterListed || m_groupFilter == kNoGroupFilter;
    }
    // The filtered group is no longer among the controller's groups at all. An untitled entry with
    // its id keeps the select in line with the filter that still narrows the list, and lets the
    // user move off it.
    if (!filterListed) groups << MvMenuItem::of(*m_groupFilter, QCoreApplication::translate("ArchiveScreen", "Untitled"));
    m_groupSelect->setItems(groups);
    m_groupSelect->setValue(m_groupFilter.value_or(QString()));

    QList<MvMenuItem> reasons{MvMenuItem::of(QString(), QCoreApplication::translate("ArchiveScreen", "All reasons"))};
    for (const ArchiveReason &reason : archiveReasons())
        reasons << MvMenuItem::of(QString::fromLatin1(reason.status), QCoreApplication::translate("ArchiveScreen", reason.title), reason.icon);
    m_reasonSelect->setItems(reasons);
    m_reasonSelect->setValue(m_reasonFilter.value_or(QString()));

    // From 640 wide the field and the select share a row; below, the select goes under the field.
    // The row is laid out again only when that or the tab changes: the field keeps its focus while
    // the user types.
    m_shownNarrow = narrow();
    // Packs the two things that decide the row into one number: 0 is wide with tasks, 1 wide with
    // groups, 2 narrow with tasks, 3 narrow with groups.
    const int rowShape = (m_shownNarrow ? 2 : 0) + (m_tab == Tab::groups ? 1 : 0);
    if (rowShape == m_rowShape) return;
    m_rowShape = rowShape;
    MvSelect *select = m_tab == Tab::tasks ? m_groupSelect : m_reasonSelect;
    MvSelect *other = m_tab == Tab::tasks ? m_reasonSelect : m_groupSelect;
    // A widget can hold a single layout, so the old one has to go before the new one is made.
    // Deleting a layout leaves the widgets it arranged alive.
    delete m_filterRow->layout();
    QBoxLayout *row = m_shownNarrow ? static_cast<QBoxLayout *>(new QVBoxLayout(m_filterRow))
                                    : static_cast<QBoxLayout *>(new QHBoxLayout(m_filterRow));
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (QWidget *part : {static_cast<QWidget *>(m_searchField), static_cast<QWidget *>(select), static_cast<QWidget *>(other)})
        if (part->parentWidget() != m_filterRow) part->setParent(m_filterRow);
    // The select of the other tab stays a child of the row but isn't in its layout. Unless hidden
    // it would be drawn over the others at its old position.
    other->hide();
    row->addWidget(m_searchField, 1);
    // Equal minimum and maximum fix the select at 280 beside the field. Under the field both
    // limits are lifted so it can take the full width.
    select->setMinimumWidth(m_shownNarrow ? 0 : 280);
    select->setMaximumWidth(m_shownNarrow ? QWIDGETSIZE_MAX : 280);
    row->addWidget(select);
    m_searchField->show();
    select->show();
}

// Returns the cached row when the signature is the same; otherwise calls make(), stores the result
// under the key and drops the old row. The new row isn't in any card yet: rebuildList() puts it
// there.
QWidget *ArchiveScreen::keepRow(const QString &key, const QString &signature, const std::function<QWidget *()> &make) {
    QWidget *row = m_rows.value(key);
    if (row && m_rowSignatures.value(key) == signature) return row;
    if (row) {
        row->hide();
        // Deletion has to wait for the event loop. Pressing "Reopen" marks the task busy and
        // refreshes, which replaces the row whose button handler is still running.
        row->deleteLater();
    }
    row = make();
    m_rows.insert(key, row);
    m_rowSignatures.insert(key, signature);
    ++m_rowsMade;
    return row;
}

QWidget *ArchiveScreen::taskRow(const TaskItem &task, const QHash<QString, TaskGroup> &groups) {
    const bool busy = m_busy.contains(task.id());
    // A busy task loses its button, so the same write can't be started twice from the row.
    // Otherwise the user must be allowed to edit the task, and the task must allow going back to
    // pending.
    const bool reopenable = !busy && m_controller->canEditTask(task) && task.allows(QStringLiteral("pending"), std::nullopt);
    // Stays empty for a task without a group and for one whose group isn't in the map; both then
    // show the "No group" chip.
    std::optional<TaskGroup> group;
    if (task.groupId()) {
        const auto it = groups.constFind(*task.groupId());
        if (it != groups.constEnd()) group = *it;
    }
    const QString groupSig = group ? group->title() + u':' + group->color().value_or(QString()) : QString();
    // Whatever the row shows has to be in here: the task itself, its group's title and colour, and
    // whether the button is there. Renaming a group thus renews the rows of its tasks, though the
    // tasks haven't changed.
    const QString signature = toQString(jsonText(task.toJson())) + u'|' + groupSig + u'|' +
                              QString::number(reopenable);
    return keepRow(QStringLiteral("task:") + task.id(), signature, [&]() -> QWidget * {
        const ZidurezPalette palette = ZidurezPalette::of(this);
        const Language language = pageLanguageOf(this);
        auto *row = new MvListRow(archiveTitle(task.title()),
                                  new MvAiGlyph(kArchiveDoneGlyph, 18, QColor::fromRgba(kArchiveDoneColor)));
        row->setObjectName(QStringLiteral("archive-task-") + task.id());
        row->setSemanticsLabel(QCoreApplication::translate("ArchiveScreen", "Open ") + task.title());
        row->setSubtitle(task.description());
        QList<QWidget *> details;
        if (group)
            details << archiveChip(archiveTitle(group->title()), MvTone::violet,
                                   new ListDot(7, hexColorOrNone(group->color())));
        else
            details << archiveChip(QCoreApplication::translate("ArchiveScreen", "No group"), MvTone::violet);
        if (task.urgency() && *task.urgency() != QLatin1String("low")) {
            const QString &u = *task.urgency();
            const QString label = u == QLatin1String("critical") ? QCoreApplication::translate("ArchiveScreen", "Critical")
                                  : u == QLatin1String("high")   ? QCoreApplication::translate("ArchiveScreen", "High")
                                                                 : QCoreApplication::translate("ArchiveScreen", "Medium");
            details << archiveChip(label, u == QLatin1String("medium") ? MvTone::warning : MvTone::danger);
        }
        if (task.subtasks() && !task.subtasks()->empty()) {
            const auto &subtasks = *task.subtasks();
            // Counts completed subtasks against all of them: three subtasks with one completed
            // read "1/3 subtasks". A task without subtasks gets no chip.
            const auto done = std::count_if(subtasks.begin(), subtasks.end(),
                                            [](const Subtask &s) { return s.status() == QLatin1String("completed"); });
            details << archiveChip(QCoreApplication::translate("ArchiveScreen", "%1/%2 subtasks").arg(done).arg(subtasks.size()), MvTone::neutral);
        }
        if (const std::optional<DateTime> at = archiveTaskDate(task))
            details << textLabel(formatTime(*at, language), MvText::caption(palette.textFaint), QStringLiteral("archive-task-time"), 1);
        row->setDetails(details);
        if (reopenable) {
            QPointer<ArchiveScreen> self(this);
            // A copy, since the handler runs long after this call, when the list the task came
            // from has gone.
            const TaskItem held = task;
            row->setTrailing({button(QCoreApplication::translate("ArchiveScreen", "Reopen"), MvButtonVariant::secondary, QStringLiteral("archive-reopen-") + task.id(),
                                     [self, held] {
                                         if (self) detach(self->reopen(held));
                                     },
                                     kArchiveReopenGlyph)});
        }
        QPointer<ArchiveScreen> self(this);
        const TaskItem held = task;
        row->setOnTapAction([self, held] {
            if (self && self->m_onOpenTask) self->m_onOpenTask(held);
        });
        TaskContextMenuRegion::Fields fields;
        fields.controller = m_controller;
        fields.onOpenFocus = [self](const QString &groupId) {
            if (self && self->m_onOpenGroup) self->m_onOpenGroup(groupId);
        };
        fields.onOpenTask = [self](const TaskItem &t) {
            if (self && self->m_onOpenTask) self->m_onOpenTask(t);
        };
        // The context menu wraps the row, so the region, not the row inside it, is the widget that
        // keepRow() caches and the card holds.
        auto *region = new TaskContextMenuRegion(task, row, fields, columnWidget());
        region->setObjectName(QStringLiteral("archive-region-") + task.id());
        return region;
    });
}

QWidget *ArchiveScreen::groupRow(const TaskGroup &group, int taskCount) {
    const bool narrowNow = narrow();
    const bool restorable = !m_busy.contains(group.id()) && m_controller->canEditGroupMenu(group);
    // Width is part of the signature because the "Open" button exists in the wide layout alone;
    // crossing the limit has to make the group rows again. Task rows don't depend on it.
    const QString signature = toQString(jsonText(group.toJson())) + u'|' + QString::number(taskCount) + u'|' +
                              QString::number(restorable) + QString::number(narrowNow);
    return keepRow(QStringLiteral("group:") + group.id(), signature, [&]() -> QWidget * {
        const ZidurezPalette palette = ZidurezPalette::of(this);
        const Language language = pageLanguageOf(this);
        auto *row = new MvListRow(archiveTitle(group.title()), new ListDot(10, hexColorOrNone(group.color())));
        row->setObjectName(QStringLiteral("archive-group-") + group.id());
        row->setSemanticsLabel(QCoreApplication::translate("ArchiveScreen", "Open ") + group.title());
        row->setSubtitle(group.description());
        QList<QWidget *> details;
        details << archiveChip(taskCount == 1 ? QCoreApplication::translate("ArchiveScreen", "1 task") : QCoreApplication::translate("ArchiveScreen", "%1 tasks").arg(taskCount), MvTone::violet);
        if (group.sharedWithMe() && group.owner()) {
            // The owner chip appears on groups shared with the user. A blank name falls back to
            // the email, and when both are blank there is no chip.
            const QString name = group.owner()->name().value_or(QString()).trimmed();
            const QString email = group.owner()->email().value_or(QString()).trimmed();
            const QString owner = name.isEmpty() ? email : name;
            if (!owner.isEmpty())
                details << archiveChip(QCoreApplication::translate("ArchiveScreen", "From ") + owner, MvTone::violet, nullptr, kArchiveOwnerGlyph);
        }
        if (const std::optional<DateTime> at = archiveGroupDate(group))
            details << textLabel(QCoreApplication::translate("ArchiveScreen", "Archived on ") + formatLongDate(*at, language), MvText::caption(palette.textFaint),
                                 QStringLiteral("archive-group-date"), 1);
        row->setDetails(details);
        QPointer<ArchiveScreen> self(this);
        const QString id = group.id();
        QList<QWidget *> trailing;
        // Narrow rows go without this button; a tap on the row opens the group just the same.
        if (!narrowNow)
            trailing << button(QCoreApplication::translate("ArchiveScreen", "Open"), MvButtonVariant::ghost, QStringLiteral("archive-open-") + id, [self, id] {
                if (self && self->m_onOpenGroup) self->m_onOpenGroup(id);
            });
        if (restorable) {
            const TaskGroup held = group;
            trailing << button(QCoreApplication::translate("ArchiveScreen", "Unarchive"), MvButtonVariant::secondary, QStringLiteral("archive-unarchive-") + id,
                               [self, held] {
                                   if (self) detach(self->unarchive(held));
                               },
                               kArchiveRestoreGlyph);
        }
        row->setTrailing(trailing);
        row->setOnTapAction([self, id] {
            if (self && self->m_onOpenGroup) self->m_onOpenGroup(id);
        });
        return row;
    });
}

// Rebuilds the header, then the sections of the current tab, then swaps the changed cards in. It
// can be called at any time: rows and cards whose signature is unchanged are reused, so a refresh
// without news makes no row.
void ArchiveScreen::refresh() {
    if (!m_controller || m_refreshing) return;
    // Put aside while the user is on another view: the lists catch up when it shows again.
    if (mvDeferWhileAside(this, [this] { refresh(); })) return;
    // Setting up the header and the lists may call back into this method; the flag makes such a
    // nested call return at once instead of changing the row caches halfway through.
    m_refreshing = true;
    if (m_budget <= 0) {
        // The first screen and one more.
        const int viewport = std::max(scrollArea()->viewport()->height(), 400);
        // With the floor of 400, for a page that hasn't been laid out yet, this gives 2 * (400 /
        // 56 + 1) = 16 rows.
        m_budget = 2 * (viewport / kArchiveRowHeight + 1);
    }
    const std::vector<TaskItem> &tasks = m_controller->tasks().items();
    const std::vector<TaskGroup> &groups = m_controller->groups().items();
    const std::vector<TaskItem> allTasks = archivedTasks(tasks);
    const std::vector<TaskGroup> allGroups = archivedGroups(groups);
    rebuildHeader(int(allTasks.size()), int(allGroups.size()), allTasks);

    const Language language = pageLanguageOf(this);
    std::vector<Section> sections;
    int budget = m_budget;
    if (m_tab == Tab::tasks) {
        QHash<QString, TaskGroup> byId;
        for (const TaskGroup &group : groups) byId.insert(group.id(), group);
        const std::vector<TaskItem> shown = archivedTasks(tasks, m_groupFilter, m_query);
        // Maps a day to its place in sections and in members. The two vectors grow together, so
        // one index serves both.
        QHash<QString, std::size_t> index;
        std::vector<std::vector<const TaskItem *>> members;
        std::vector<std::optional<DateTime>> days;
        for (const TaskItem &task : shown) {
            const std::optional<DateTime> at = archiveTaskDate(task);
            // The key is the local calendar day: tasks completed at 23:50 and at 00:10 the same
            // night fall into two sections. As the tasks come newest first, the days do too.
            const QString key = at ? at->date().toString(QStringLiteral("yyyy-MM-dd")) : kNoDateKey;
            auto it = index.find(key);
            if (it == index.end()) {
                it = index.insert(key, sections.size());
                Section section;
                section.key = QStringLiteral("archive-day-") + key;
                section.title = at ? formatFullDate(*at, language) : QCoreApplication::translate("ArchiveScreen", "No date");
                sections.push_back(section);
                members.emplace_back();
            }
            // Points into shown, which must stay unchanged until the rows below are made.
            members[*it].push_back(&task);
        }
        for (std::size_t i = 0; i < sections.size(); ++i) {
            const int n = int(members[i].size());
            // The count covers the whole day, including tasks whose rows the budget leaves out for
            // now.
            sections[i].count = n == 1 ? QCoreApplication::translate("ArchiveScreen", "1 completed task") : QCoreApplication::translate("ArchiveScreen", "%1 completed tasks").arg(n);
            for (const TaskItem *task : members[i]) {
                // Ends this day's rows; later days still get a card with title and count but no
                // rows. A larger budget adds row keys, which changes the card's signature and so
                // renews it.
                if (budget <= 0) break;
                --budget;
                QWidget *row = taskRow(*task, byId);
                // Has to be the very key that taskRow() gives to keepRow(), because rebuildList()
                // finds the widget by it. The "task:" and "group:" prefixes keep equal ids of the
                // two kinds apart.
                sections[i].rowKeys << QStringLiteral("task:") + task->id();
                Q_UNUSED(row);
            }
        }
    } else {
        const std::vector<TaskGroup> shown = archivedGroups(groups, m_query, m_reasonFilter);
        // Counts all tasks of a group, completed or not, so the chip on a group row shows its full
        // size.
        QHash<QString, int> counts;
        for (const TaskItem &task : tasks)
            if (task.groupId()) ++counts[*task.groupId()];
        // Adds one card for the archived groups whose final status passes holds(), drawing on the
        // same row budget as the sections before it. A status without groups leaves no card
        // behind.
        auto section = [&](const QString &status, const QString &title, MvGlyph icon, std::optional<QColor> color,
                           const std::function<bool(const QString &)> &holds) {
            std::vector<const TaskGroup *> members;
            for (const TaskGroup &group : shown)
                if (holds(archiveFinalStatus(group))) members.push_back(&group);
            if (members.empty()) return;
            Section s;
            s.key = QStringLiteral("archive-reason-") + status;
            s.title = title;
            const int n = int(members.size());
            s.count = n == 1 ? QCoreApplication::translate("ArchiveScreen", "1 group") : QCoreApplication::translate("ArchiveScreen", "%1 groups").arg(n);
            s.icon = icon;
            s.color = color;
            for (const TaskGroup *group : members) {
                if (budget <= 0) break;
                --budget;
                groupRow(*group, counts.value(group->id()));
                s.rowKeys << QStringLiteral("group:") + group->id();
            }
            sections.push_back(s);
        };
        // Collects the statuses that have a section of their own, so the last section can take
        // exactly the remaining ones and no group is listed twice.
        QSet<QString> known;
        for (const ArchiveReason &reason : archiveReasons()) {
            const QString status = QString::fromLatin1(reason.status);
            known.insert(status);
            section(status, QCoreApplication::translate("ArchiveScreen", reason.title), reason.icon, QColor::fromRgba(reason.color),
                    [status](const QString &final) { return final == status; });
        }
        // A group archived with a status of its own is still listed, so it can be opened and restored.
        section(QStringLiteral("other"), QCoreApplication::translate("ArchiveScreen", "Other"), kArchiveOtherGlyph, std::nullopt,
                [known](const QString &final) { return !known.contains(final); });
    }
    rebuildList(sections);
    rebuildEmpty(!sections.empty());
    m_refreshing = false;
}

// Brings the cards in line with the sections in steps that depend on their order: make or keep the
// live cards, drop those no longer wanted, drop rows no longer listed, then lay the cards out.
// Every row key in the sections must already be in m_rows.
void ArchiveScreen::rebuildList(const std::vector<Section> &sections) {
    QSet<QString> liveRows;
    QStringList order;
    QSet<QString> liveSections;
    for (const Section &section : sections) {
        for (const QString &key : section.rowKeys) liveRows.insert(key);
        // Title, count and row keys decide whether the card can stay. New content under an old key
        // doesn't show here, which is why the ancestor check below is needed as well.
        const QString signature = section.title + u'|' + section.count + u'|' + section.rowKeys.join(u',');
        order << section.key;
        liveSections.insert(section.key);
        if (m_sections.contains(section.key) && m_sectionSignatures.value(section.key) == signature) {
            // The rows may have been made again under the same keys: the card holds the new ones.
            bool same = true;
            for (const QString &key : section.rowKeys)
                same = same && m_sections.value(section.key)->isAncestorOf(m_rows.value(key));
            if (same) continue;
        }
        if (QWidget *old = m_sections.take(section.key)) {
            // The rows kept go on in the new card.
            for (const QString &key : m_sectionRows.value(section.key))
                if (QWidget *row = m_rows.value(key); row && old->isAncestorOf(row)) row->setParent(nullptr);
            old->hide();
            old->deleteLater();
        }
        QList<QWidget *> rows;
        for (const QString &key : section.rowKeys) rows << m_rows.value(key);
        auto *card = new MvListSection(section.title, section.count, rows, columnWidget());
        card->setObjectName(section.key);
        if (section.icon) card->setIcon(section.icon, section.color);
        // Taking a row out of its old card with setParent() hides it, so it has to be shown again
        // in the new one.
        for (QWidget *row : rows) row->show();
        m_sections.insert(section.key, card);
        m_sectionSignatures.insert(section.key, signature);
        m_sectionRows.insert(section.key, section.rowKeys);
    }
    // Drops cards whose section has gone, for example after a change of tab. A row that moved to
    // another day already sits in the card made above, so the ancestor test passes it over.
    for (auto it = m_sections.begin(); it != m_sections.end();) {
        if (liveSections.contains(it.key())) {
            ++it;
            continue;
        }
        for (const QString &key : m_sectionRows.value(it.key()))
            if (QWidget *row = m_rows.value(key); row && liveRows.contains(key) && it.value()->isAncestorOf(row))
                row->setParent(nullptr);
        it.value()->hide();
        it.value()->deleteLater();
        m_sectionSignatures.remove(it.key());
        m_sectionRows.remove(it.key());
        it = m_sections.erase(it);
    }
    // Runs after the cards are settled. It removes rows that no section lists any more along with
    // their signatures; if one comes back later, keepRow() makes it afresh.
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (liveRows.contains(it.key())) {
            ++it;
            continue;
        }
        it.value()->hide();
        it.value()->deleteLater();
        m_rowSignatures.remove(it.key());
        it = m_rows.erase(it);
    }
    while (QLayoutItem *item = m_sectionsLayout->takeAt(0)) delete item;
    // Emptying the layout deleted its items, not the cards, so the kept ones are added again in
    // the current order. That is how a new day gets in above the older ones.
    for (const QString &key : order) {
        m_sectionsLayout->addWidget(m_sections.value(key));
        m_sections.value(key)->show();
    }
    m_shownSections = order;
}

// The flag says whether there are sections to show, in which case the message goes away. Otherwise
// its text depends on the tab and on whether a filter is active.
void ArchiveScreen::rebuildEmpty(bool shown) {
    // A query of spaces doesn't count as a filter, in line with archiveMatches(). The filter of
    // the other tab is ignored, as it has no effect on this list.
    const bool filtered = !m_query.trimmed().isEmpty() || (m_tab == Tab::tasks ? bool(m_groupFilter) : bool(m_reasonFilter));
    const QString signature = shown ? QString() : QStringLiteral("%1:%2").arg(int(m_tab)).arg(filtered);
    if (signature == m_emptySignature) return;
    m_emptySignature = signature;
    features::clearLayout(m_emptyLayout);
    if (shown) return;
    MvListEmpty *empty;
    if (filtered)
        empty = new MvListEmpty(kArchiveSearchGlyph, QCoreApplication::translate("ArchiveScreen", "No results"), QCoreApplication::translate("ArchiveScreen", "Nothing matches your search or filter."));
    else if (m_tab == Tab::tasks)
        empty = new MvListEmpty(kArchiveDoneGlyph, QCoreApplication::translate("ArchiveScreen", "No completed tasks"),
                                QCoreApplication::translate("ArchiveScreen", "Tasks you complete will show up here, by day."));
    else
        empty = new MvListEmpty(kArchiveGlyph, QCoreApplication::translate("ArchiveScreen", "No archived groups"),
                                QCoreApplication::translate("ArchiveScreen", "Archive a group from its menu on the Canvas to keep it here."));
    empty->setObjectName(QStringLiteral("archive-empty"));
    m_emptyLayout->addWidget(empty);
}

// Moves the task back to pending and reports the outcome. The task is taken by value because the
// coroutine outlives the caller's copy across the wait.
QCoro::Task<> ArchiveScreen::reopen(TaskItem task) {
    QPointer<ZidurezController> controller = m_controller;
    if (!controller) co_return;
    QPointer<ArchiveScreen> self(this);
    // Fetched before the wait, while the page is known to be alive.
    const PageToast toast = PageToast::of(this);
    const QString id = task.id();
    m_busy.insert(id);
    // Shows the busy state straight away: the row is made again without its button before the
    // write starts.
    refresh();
    auto write = controller->updateStatus(task, QStringLiteral("pending"), std::nullopt);
    co_await std::move(write);
    // The screen may have been closed during the wait; no member may be touched after that, and no
    // message is shown.
    if (!self) co_return;
    m_busy.remove(id);
    bool reopened = false;
    // Success is read from the controller's list, not from the call: the task must be there with a
    // status other than completed. A task that has disappeared meanwhile counts as not reopened.
    if (controller)
        for (const TaskItem &current : controller->tasks())
            if (current.id() == id) reopened = current.status() != QLatin1String("completed");
    // The id is no longer busy, so a task that is still completed gets its button back, and one
    // that was reopened leaves the list.
    refresh();
    if (reopened) toast.show(QCoreApplication::translate("ArchiveScreen", "Task reopened"), MvTone::success);
    else toast.show(QCoreApplication::translate("ArchiveScreen", "Couldn't reopen the task"), MvTone::danger);
}

// Follows the same steps as reopen(), but here the controller's call itself returns whether it
// worked.
QCoro::Task<> ArchiveScreen::unarchive(TaskGroup group) {
    QPointer<ZidurezController> controller = m_controller;
    if (!controller) co_return;
    QPointer<ArchiveScreen> self(this);
    const PageToast toast = PageToast::of(this);
    const QString id = group.id();
    m_busy.insert(id);
    refresh();
    auto write = controller->unarchiveGroup(group);
    const bool ok = co_await std::move(write);
    if (!self) co_return;
    // Has to come before the refresh, or the row of a group that stayed archived would be made
    // without its "Unarchive" button.
    m_busy.remove(id);
    refresh();
    if (ok) toast.show(QCoreApplication::translate("ArchiveScreen", "Group unarchived"), MvTone::success);
    else toast.show(QCoreApplication::translate("ArchiveScreen", "Couldn't unarchive the group"), MvTone::danger);
}

// Builds the screen for a workspace frame and routes taps to the frame's tabs. Returns null
// without a frame or controller, so the caller must check the result.
QWidget *makeArchivePage(WorkspaceFrame *frame, QWidget *parent) {
    if (!frame || !frame->controller()) return nullptr;
    // The screen can outlive the frame; the guarded pointer then turns its taps into no-ops.
    QPointer<WorkspaceFrame> owner(frame);
    auto *screen = new ArchiveScreen(
        frame->controller(),
        [owner](const TaskItem &task) {
            if (owner) owner->tabs().clickTask(task);
        },
        [owner](const QString &groupId) {
            if (owner) owner->tabs().openFocus(groupId);
        },
        parent);
    mvMarkKeptWhileAway(screen);
    return screen;
}

} // namespace zidurez
