/*
 * Builds the header of the Flow page with its toolbar, and the group filter dialog opened from
 * there. The header block reads the page's plan, state and controller while it is built, so its
 * count, notice and filter text stay as they were until it is built again. Layout, section and
 * column choices are saved through the controller in detached coroutines. Group and sprint filters
 * go into the shared WorkflowState instead, followed by notify(). A page can be replaced while a
 * save or dialog is still running, so the saving coroutines and toolbar callbacks hold QPointers
 * and check them before use.
 */
#include "app/presentation/features/workflow_toolbar.h"

#include "app/core/detach.h"
#include "app/presentation/features/workflow_model.h"
#include "app/presentation/features/workflow_page.h"
#include "app/presentation/features/workflow_row_details.h"
#include "app/presentation/features/workflow_state.h"
#include "app/presentation/features/workflow_suggestions_view.h"
#include "app/presentation/features/list_view_parts.h"
#include "app/presentation/ui/zidurez_icon.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/state/zidurez_controller.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_chip.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_menu.h"
#include "app/ui/mv_page.h"
#include "app/ui/mv_popup.h"
#include "app/ui/mv_segmented.h"
#include "app/ui/mv_select.h"
#include "app/ui/mv_shadow.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_toggle.h"
#include "app/ui/mv_wrap_layout.h"
#include "app/ui/zidurez_palette.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zidurez {

namespace {


constexpr MvGlyph kBarFlowGlyph{0xE425};
constexpr MvGlyph kBarCardsGlyph{0xE0FF};
constexpr MvGlyph kBarListGlyph{0xE106};
constexpr MvGlyph kBarZenGlyph{0xE2D4};
constexpr MvGlyph kBarFilterGlyph{0xE0DC};
constexpr MvGlyph kBarSectionsGlyph{0xE17D};
constexpr MvGlyph kBarColumnsGlyph{0xE099};
constexpr MvGlyph kBarTrashGlyph{0xE18E};
constexpr MvGlyph kBarCheckGlyph{0xE06C};
constexpr MvGlyph kBarSearchGlyph{0xE151};
constexpr MvGlyph kBarWatchGlyph{0xE0BA};
constexpr MvGlyph kBarFocusGlyph{0xE180};

// Any section other than watch gets the focus glyph.
MvGlyph barSectionGlyph(const QString &section) { return section == WorkflowSection::watch() ? kBarWatchGlyph : kBarFocusGlyph; }

// The button is returned without a parent, so the caller has to place it. An empty action is
// allowed when the real one is set afterwards, as the group filter button does.
MvButton *barButton(const QString &text, const QString &name, MvGlyph icon, std::function<void()> action,
                      MvButtonVariant variant = MvButtonVariant::secondary)
{
    auto *button = new MvButton(text);
    button->setObjectName(name);
    button->setVariant(variant);
    button->setSize(MvButtonSize::sm);
    button->setIcon(icon);
    button->setOnPressed(std::move(action));
    return button;
}

// Runs detached from a menu callback, so the page pointer and the set are taken by value:
// references into the callback would be gone once the coroutine suspends.
QCoro::Task<> barSaveSections(QPointer<WorkflowPage> page, QSet<QString> sections)
{
    if (!page || !page->controller()) co_return;
    // The toast handle is taken while the page is known to exist, before the wait.
    const PageToast toast = PageToast::of(page);
    QPointer<ZidurezController> controller = page->controller();
    auto save = controller->updateWorkflowHiddenSections(std::move(sections));
    const bool ok = co_await std::move(save);
    // The wait may outlast the page or the controller, so both are checked again. Success stays
    // silent, since only a failure needs a message.
    if (ok || !page || !controller) co_return;
    // The controller's own error text wins; the general sentence is used only when it has none.
    toast.show(controller->settingsError().value_or(QCoreApplication::translate("WorkflowPage", "Couldn’t save the sections.")), MvTone::danger);
}

// Works step by step like barSaveSections, for the set of hidden columns and with its own fallback
// text.
QCoro::Task<> barSaveColumns(QPointer<WorkflowPage> page, QSet<QString> columns)
{
    if (!page || !page->controller()) co_return;
    const PageToast toast = PageToast::of(page);
    QPointer<ZidurezController> controller = page->controller();
    auto save = controller->updateWorkflowHiddenColumns(std::move(columns));
    const bool ok = co_await std::move(save);
    if (ok || !page || !controller) co_return;
    toast.show(controller->settingsError().value_or(QCoreApplication::translate("WorkflowPage", "Couldn’t save the columns.")), MvTone::danger);
}

// Needs the controller alone, not the page, so replacing the page does not stop a save that has
// yet to start.
QCoro::Task<> barSaveLayout(QPointer<ZidurezController> controller, QString layout)
{
    if (!controller) co_return;
    // A failure leaves the layout as it was and says nothing here.
    auto save = controller->updateWorkflowLayout(std::move(layout));
    co_await std::move(save);
}

// The box measures 16 by 16 with or without the mark, so checked and unchecked menu rows reserve
// the same space.
QWidget *barCheckMark(bool shown)
{
    auto *box = new QWidget;
    box->setFixedSize(16, 16);
    if (shown) {
        auto *layout = new QHBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new ZidurezIcon(QStringLiteral("check"), 16, std::nullopt, {}, box));
    }
    return box;
}

// The marks and enabled flags come from the hidden set at build time, while a choice works on the
// set as it is at that moment.
QWidget *barSectionsMenu(WorkflowPage &page)
{
    const QSet<QString> hidden = page.controller()->workflowHiddenSections();
    QList<MvMenuItem> items;
    for (const QString &section : {WorkflowSection::watch(), WorkflowSection::focus()}) {
        MvMenuItem item;
        item.value = section;
        item.label = workflowSectionTitle(section);
        item.icon = barSectionGlyph(section);
        const bool shown = !hidden.contains(section);
        // The flag is captured by value because the function outlives this pass of the loop; each
        // call makes a new widget.
        item.trailing = [shown] { return barCheckMark(shown); };
        // The last shown section cannot be hidden from here.
        item.enabled = hidden.contains(section) || hidden.isEmpty();
        items << item;
    }
    QPointer<WorkflowPage> owner(&page);
    auto *menu = new MvMenuButton(items, [](std::function<void()> open) {
        MvButton *trigger = barButton(QCoreApplication::translate("WorkflowPage", "Sections"), QStringLiteral("workflow-sections-menu"), kBarSectionsGlyph, std::move(open));
        trigger->setToolTip(QCoreApplication::translate("WorkflowPage", "Show or hide tables"));
        return trigger;
    });
    menu->setOnSelected([owner](const QVariant &value) {
        if (!owner || !owner->controller()) return;
        // Read again rather than captured, so a change made since the menu was built is not
        // overwritten by an old set.
        QSet<QString> next = owner->controller()->workflowHiddenSections();
        const QString section = value.toString();
        // Toggles in one step: remove() answers false when the section was not hidden, and only
        // then is it inserted. From {watch}, choosing watch gives an empty set; from an empty set
        // it gives {watch}.
        if (!next.remove(section)) next.insert(section);
        detach(barSaveSections(owner, next));
    });
    return menu;
}

// Has the same shape as barSectionsMenu, but no rule here keeps a last column shown, so the five
// listed ones can all be hidden.
QWidget *barColumnsMenu(WorkflowPage &page)
{
    const QSet<QString> hidden = page.controller()->workflowHiddenColumns();
    // The first string of each pair is the key kept in the hidden set and must stay the same in
    // every language; the second is the translated label.
    const QList<std::pair<QString, QString>> columns = {
        {QStringLiteral("group"), QCoreApplication::translate("WorkflowPage", "Group / Sprint")}, {QStringLiteral("progress"), QCoreApplication::translate("WorkflowPage", "Progress")},
        {QStringLiteral("due"), QCoreApplication::translate("WorkflowPage", "Due")},              {QStringLiteral("status"), QCoreApplication::translate("WorkflowPage", "Status")},
        {QStringLiteral("tags"), QCoreApplication::translate("WorkflowPage", "Tags")}};
    QList<MvMenuItem> items;
    for (const auto &[name, label] : columns) {
        MvMenuItem item;
        item.value = name;
        item.label = label;
        const bool shown = !hidden.contains(name);
        item.trailing = [shown] { return barCheckMark(shown); };
        items << item;
    }
    QPointer<WorkflowPage> owner(&page);
    auto *menu = new MvMenuButton(items, [](std::function<void()> open) {
        MvButton *trigger = barButton(QCoreApplication::translate("WorkflowPage", "Columns"), QStringLiteral("workflow-columns-menu"), kBarColumnsGlyph, std::move(open));
        trigger->setToolTip(QCoreApplication::translate("WorkflowPage", "Columns"));
        return trigger;
    });
    menu->setOnSelected([owner](const QVariant &value) {
        if (!owner || !owner->controller()) return;
        QSet<QString> next = owner->controller()->workflowHiddenColumns();
        const QString column = value.toString();
        // The same toggle as for sections: a hidden column is taken out of the set, a shown one is
        // put in.
        if (!next.remove(column)) next.insert(column);
        detach(barSaveColumns(owner, next));
    });
    return menu;
}

// Requires a page with a live controller and state, as both are dereferenced straight away. Which
// controls appear depends on the zen mode, the layout and the group filter at the time of the
// call.
QWidget *barToolbar(WorkflowPage &page)
{
    ZidurezController &controller = *page.controller();
    WorkflowState &state = *page.state();
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("workflow-toolbar"));
    auto *wrap = new MvWrapLayout(bar, 8, 8);
    wrap->setContentsMargins(0, 0, 0, 0);
    wrap->setRowAlignment(Qt::AlignVCenter);

    auto *layout = new MvSegmented<QString>(bar);
    layout->setObjectName(QStringLiteral("workflow-layout"));
    layout->setSegments({{QStringLiteral("cards"), QCoreApplication::translate("WorkflowPage", "Cards"), kBarCardsGlyph}, {QStringLiteral("list"), QCoreApplication::translate("WorkflowPage", "List"), kBarListGlyph}});
    // Selects one of two segments from a yes or no answer, so whatever is not cards appears as
    // list.
    layout->setSelected(page.cards() ? QStringLiteral("cards") : QStringLiteral("list"));
    QPointer<ZidurezController> ctl(&controller);
    layout->setOnChangedVariant([ctl](const QVariant &value) { detach(barSaveLayout(ctl, value.toString())); });
    wrap->addWidget(layout);

    QPointer<WorkflowPage> owner(&page);
    // Zen mode has no subtasks switch in the toolbar, and further down it leaves out the sections
    // menu as well.
    if (!page.zen()) {
        wrap->addWidget(workflowSubtasksSwitch(page.subtasksSwitchOn(), false, [owner] {
            if (owner) owner->toggleSubtasksSwitch();
        }, bar));
    }
    QPointer<WorkspaceFrame> frame(page.frame());
    wrap->addWidget(barButton(QCoreApplication::translate("WorkflowPage", "Zen mode"), QStringLiteral("zen-enter"), kBarZenGlyph, [frame] {
        if (frame) frame->setZenMode(true);
    }));
    // Made with an empty action because the real one needs a pointer to this very button, which
    // the popup is placed against.
    auto *filter = barButton(workflowGroupFilterText(int(state.groups.size()), state.excludeGroups),
                               QStringLiteral("workflow-group-filter"), kBarFilterGlyph, {});
    QPointer<QWidget> anchor(filter);
    filter->setOnPressed([owner, anchor] { detach(workflowGroupFilter(owner, anchor)); });
    wrap->addWidget(filter);

    // A sprint can be picked only when exactly one group is allowed. With no group, several groups
    // or the excluding mode there is no single group whose sprints could be listed.
    if (!state.excludeGroups && state.groups.size() == 1) {
        const QString group = *state.groups.begin();
        QList<MvMenuItem> options;
        MvMenuItem all;
        // The empty value stands for no sprint filter; the change handler below turns it back into
        // nullopt.
        all.value = QString();
        all.label = QCoreApplication::translate("WorkflowPage", "All sprints");
        options << all;
        for (const Sprint &sprint : controller.sprints()) {
            if (sprint.groupId() != group) continue;
            MvMenuItem item;
            item.value = sprint.id();
            item.label = sprint.name();
            options << item;
        }
        auto *select = new MvSelect(options, bar);
        // The object name carries the chosen sprint id, or "null" without one, so it differs from
        // one selection to the next.
        select->setObjectName(QStringLiteral("workflow-sprint-") + state.sprintId.value_or(QStringLiteral("null")));
        select->setLabel(QCoreApplication::translate("WorkflowPage", "Sprint"));
        select->setFixedWidth(200);
        select->setValue(state.sprintId.value_or(QString()));
        QPointer<WorkflowState> st(&state);
        select->setOnChanged([st](const QVariant &value) {
            if (!st) return;
            const QString id = value.toString();
            // Storing an empty string would count as a chosen sprint, because sprintId would then
            // hold a value.
            st->sprintId = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
            st->notify();
        });
        wrap->addWidget(select);
    }
    if (controller.workflowWatchSupported() && !page.zen()) wrap->addWidget(barSectionsMenu(page));
    // Columns exist only in the list layout, so the cards layout gets no menu for them.
    if (!page.cards()) wrap->addWidget(barColumnsMenu(page));
    return bar;
}

// ---- group filter --------------------------------------------------------------------------------

// The dialog's content: the mode chips, the hint, the search and the list of groups. Every change
// goes to the frame's state, so the page behind follows while the dialog is open.
class GroupFilterBody : public QWidget {
public:
    // The chips, hint and search field are made once and kept; only the checkboxes are replaced
    // later. That way the search keeps its text and focus while the list below it changes.
    GroupFilterBody(WorkflowPage *page, QWidget *parent) : QWidget(parent), m_page(page)
    {
        setObjectName(QStringLiteral("workflow-group-filter-body"));
        setFixedSize(340, 370);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        auto *chips = new QWidget(this);
        auto *chipRow = new QHBoxLayout(chips);
        chipRow->setContentsMargins(0, 0, 0, 0);
        chipRow->setSpacing(8);
        m_allowed = new MvChip(QCoreApplication::translate("WorkflowPage", "Allowed"), chips);
        m_allowed->setObjectName(QStringLiteral("workflow-filter-allowed"));
        m_excluded = new MvChip(QCoreApplication::translate("WorkflowPage", "Excluded"), chips);
        m_excluded->setObjectName(QStringLiteral("workflow-filter-excluded"));
        for (MvChip *chip : {m_allowed, m_excluded}) {
            chip->setTone(MvTone::violet);
            // Equal stretch gives both chips the same share of the row.
            chipRow->addWidget(chip, 1);
        }
        m_allowed->setOnTap([this] { setMode(false); });
        m_excluded->setOnTap([this] { setMode(true); });
        column->addWidget(chips);
        m_hint = new MvTextLabel({}, this);
        m_hint->setMaxLines(3);
        column->addWidget(m_hint);
        m_search = new MvTextController({}, this);
        MvTextFieldOptions options;
        options.controller = m_search;
        options.label = QCoreApplication::translate("WorkflowPage", "Search project");
        options.prefixIcon = kBarSearchGlyph;
        auto *field = new MvTextField(options, this);
        field->setObjectName(QStringLiteral("workflow-filter-search"));
        column->addWidget(field);
        // Each change of the text filters the list again at once. This does not go through
        // changed(), because the search is local to the dialog and leaves the Flow state alone.
        connect(m_search, &MvTextController::changed, this, [this] { refresh(); });
        auto *scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->viewport()->setAutoFillBackground(false);
        m_list = new QWidget;
        m_listLayout = new QVBoxLayout(m_list);
        m_listLayout->setContentsMargins(0, 0, 0, 0);
        m_listLayout->setSpacing(2);
        scroll->setWidget(m_list);
        column->addWidget(scroll, 1);
        // Comes last because refresh() uses the chips, hint, search controller and list layout
        // made above.
        refresh();
    }

    // Brings the dialog in line with the state: chips and hint first, then a new list of
    // checkboxes. It only reads the state, so it can be called as often as needed without
    // notifying anyone.
    void refresh()
    {
        if (!m_page || !m_page->state()) return;
        WorkflowState &state = *m_page->state();
        m_allowed->setSelected(!state.excludeGroups);
        m_excluded->setSelected(state.excludeGroups);
        MvTextStyle hint = MvText::small(ZidurezPalette::of(this).textSecondary);
        hint.size = 12;
        m_hint->setStyle(hint);
        m_hint->setText(state.excludeGroups ? QCoreApplication::translate("WorkflowPage", "Hide the checked groups and show the rest.")
                                            : QCoreApplication::translate("WorkflowPage", "Show only the checked groups. With no selection, all groups are shown."));
        // Takes out the trailing stretch along with the checkboxes; it has no widget, hence the
        // check. Without this loop each refresh would append a second list below the first.
        while (QLayoutItem *item = m_listLayout->takeAt(0)) {
            if (item->widget()) item->widget()->deleteLater();
            delete item;
        }
        const QString search = m_search->text().toLower();
        for (const TaskGroup &group : m_page->controller()->groups()) {
            // Both sides are lowercased, so "ALP" finds "Alpha", and a blank search matches every
            // title. A checked group that the search leaves out stays in the state and still
            // filters the page.
            if (!group.title().toLower().contains(search)) continue;
            auto *box = new MvCheckbox(state.groups.contains(group.id()), m_list);
            box->setObjectName(QStringLiteral("workflow-filter-group-") + group.id());
            box->setText(group.title());
            // The callback keeps its own copy of the id, since the loop's reference to the group
            // ends before the checkbox is clicked.
            const QString id = group.id();
            box->setOnChanged([this, id](bool checked) { setGroup(id, checked); });
            m_listLayout->addWidget(box);
        }
        // Keeps a short list at the top instead of spreading its rows over the height.
        m_listLayout->addStretch(1);
    }

    // Empties the selection but keeps the mode, so an excluding filter remains excluding with
    // nothing checked.
    void clear()
    {
        if (!m_page || !m_page->state()) return;
        m_page->state()->groups.clear();
        m_page->state()->sprintId.reset();
        changed();
    }

private:
    void setMode(bool exclude)
    {
        if (!m_page || !m_page->state()) return;
        WorkflowState &state = *m_page->state();
        // Choosing a mode, even the current one, starts its selection afresh.
        state.excludeGroups = exclude;
        state.groups.clear();
        state.sprintId.reset();
        changed();
    }
    void setGroup(const QString &id, bool checked)
    {
        if (!m_page || !m_page->state()) return;
        WorkflowState &state = *m_page->state();
        if (checked) state.groups.insert(id);
        else state.groups.remove(id);
        // The sprint belongs to the earlier selection. With group A and one of its sprints chosen,
        // checking B gives {A, B} and removes the sprint select; without this reset the sprint
        // would stay set with its control gone.
        state.sprintId.reset();
        changed();
    }
    // The shared end of each edit to the state: listeners are notified first, then the dialog
    // redraws itself from the event loop. The guarded pointer covers a dialog closed in between.
    void changed()
    {
        QPointer<GroupFilterBody> self(this);
        if (m_page && m_page->state()) m_page->state()->notify();
        // The list is made again after the checkbox that asked has finished its own handling.
        QMetaObject::invokeMethod(this, [self] { if (self) self->refresh(); }, Qt::QueuedConnection);
    }

    // The page can be replaced while the dialog is open. This pointer then becomes null and the
    // methods that use it return early.
    QPointer<WorkflowPage> m_page;
    MvChip *m_allowed = nullptr;
    MvChip *m_excluded = nullptr;
    MvTextLabel *m_hint = nullptr;
    MvTextController *m_search = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
};

// Shared by the popup and the dialog route. Taking their common MvRouteBarrier lets Done close
// whichever one holds the dialog.
QWidget *groupFilterDialog(WorkflowPage *page, MvRouteBarrier &route)
{
    auto *dialog = new MvDialog(QCoreApplication::translate("WorkflowPage", "Group filter"));
    dialog->setObjectName(QStringLiteral("workflow-group-filter-dialog"));
    auto *body = new GroupFilterBody(page, dialog);
    dialog->setBody(body);
    // The raw pointer relies on the body and this button living and dying with the same dialog.
    MvButton *clear = barButton(QCoreApplication::translate("WorkflowPage", "Clear"), QStringLiteral("workflow-filter-clear"), kBarTrashGlyph, [body] { body->clear(); },
                                  MvButtonVariant::ghost);
    // barButton has just set a glyph; the dialog's buttons show text alone.
    clear->setIcon(std::nullopt);
    MvRouteBarrier *r = &route;
    MvButton *done = barButton(QCoreApplication::translate("WorkflowPage", "Done"), QStringLiteral("workflow-filter-done"), kBarCheckGlyph, [r] { r->pop(); },
                                 MvButtonVariant::primary);
    done->setIcon(std::nullopt);
    dialog->setActions({clear, done});
    return dialog;
}

} // namespace

// Zero is tested first, because an empty selection filters nothing in either mode. Otherwise 3
// gives "Exclude: 3" when excluding and "3 groups selected" when allowing, with a separate text
// for 1.
QString workflowGroupFilterText(int checked, bool exclude)
{
    if (checked == 0) return QCoreApplication::translate("WorkflowPage", "All groups");
    if (exclude) return QCoreApplication::translate("WorkflowPage", "Exclude: %1").arg(checked);
    if (checked == 1) return QCoreApplication::translate("WorkflowPage", "1 group selected");
    return QCoreApplication::translate("WorkflowPage", "%1 groups selected").arg(checked);
}

// Opens the filter as a popup by the button when the window is at least 800 wide, and as a dialog
// route below that. It finishes once the route closes; the edits have reached the state by then,
// so no result is read.
QCoro::Task<> workflowGroupFilter(QPointer<WorkflowPage> page, QPointer<QWidget> anchor)
{
    if (!page || !anchor) co_return;
    QWidget *window = page->window();
    if (window->width() >= 800) {
        MvPopupRoute::Options options;
        options.radius = 14;
        options.shadows = mvCardShadows(ZidurezPalette::of(page));
        // Measured once before opening. The placement callback uses this copy, so it does not
        // depend on the button still existing when it runs.
        const QRectF button = mvAnchorRect(anchor);
        QPointer<WorkflowPage> owner = page;
        MvPopupRoute *route = MvPopupRoute::open(
            page, options, [owner](MvPopupRoute &r) { return groupFilterDialog(owner, r); },
            [button](QSize size, QWidget *) {
                // Placed as if 388 × 530, by the button's right edge and 8 below it.
                const double left = std::clamp(button.right() - 388, 12.0, std::max(12.0, size.width() - 400.0));
                // 554 is the height of 530 plus 12 above and below. At 700 high, a button bottom
                // of 100 gives 108, and the limit is 158. At 554 or less the popup starts at 0 and
                // its height is cut to what is available.
                const double top = size.height() > 554 ? std::clamp(button.bottom() + 8, 12.0, std::max(12.0, size.height() - 542.0))
                                                       : 0.0;
                return QRect(int(left), int(top), 388, std::min(530, size.height()));
            });
        if (!route) co_return;
        auto wait = mvAwaitPopup(route);
        co_await std::move(wait);
        co_return;
    }
    QPointer<WorkflowPage> owner = page;
    MvDialogRoute *route = MvDialogRoute::open(page, [owner](MvDialogRoute &r) { return groupFilterDialog(owner, r); });
    if (!route) co_return;
    // A local copy of the shared completion, so the wait does not go through the route pointer.
    const SharedCompletion<MvDialogRoute::Result> completion = route->result();
    co_await completion;
}

// Requires a live controller and state, as barToolbar does. The returned block has no parent until
// the caller places it.
QWidget *workflowHeaderBlock(WorkflowPage &page)
{
    ZidurezController &controller = *page.controller();
    const WorkflowPlan &plan = page.plan();
    auto *block = new QWidget;
    block->setObjectName(QStringLiteral("workflow-header-block"));
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 18);
    column->setSpacing(0);
    auto *header = new MvPageHeader(QCoreApplication::translate("WorkflowPage", "Flow"), block);
    header->setObjectName(QStringLiteral("workflow-header"));
    header->setOverline(QCoreApplication::translate("WorkflowPage", "Work order"));
    header->setIcon(kBarFlowGlyph);
    header->setSubtitle(workflowHeaderCount(plan.headerCount));
    QList<QWidget *> actions;
    const bool compact = page.windowWidth() < 640;
    // Suggestions need both a repository and a signed-in user, whose id also becomes part of the
    // button's name.
    if (controller.workflowSuggestionsRepository() && controller.user()) {
        auto *suggestions = new WorkflowSuggestionsButton(&controller, compact);
        suggestions->setObjectName(QStringLiteral("workflow-suggestions-") + controller.user()->id());
        actions << suggestions;
    }
    QPointer<WorkflowPage> owner(&page);
    MvButton *clear = barButton(QCoreApplication::translate("WorkflowPage", "Clear Flow"), QStringLiteral("workflow-clear"), kBarTrashGlyph, [owner] {
        if (owner) detach(owner->confirmClearWorkflow());
    });
    // Evaluated once here, so the button follows a change of enabled() only when the block is
    // built again.
    clear->setActionEnabled(page.enabled());
    if (compact) clear->setToolTip(QCoreApplication::translate("WorkflowPage", "Clear Flow"));
    actions << clear;
    header->setActions(actions);
    auto *bottom = new QWidget;
    auto *bottomColumn = new QVBoxLayout(bottom);
    bottomColumn->setContentsMargins(0, 14, 0, 0);
    bottomColumn->setSpacing(0);
    bottomColumn->addWidget(barToolbar(page));
    header->setBottom(bottom);
    column->addWidget(header);
    // The plan reports that documents were left out, and the notice explains why the list may look
    // shorter than expected.
    if (plan.hiddenDocuments) {
        column->addSpacing(12);
        auto *notice = new MvTextLabel(QCoreApplication::translate("WorkflowPage", "Some documents aren’t shown because their groups are unavailable."), block);
        notice->setObjectName(QStringLiteral("workflow-hidden-documents"));
        notice->setStyle(MvText::small(QColor(0xFFC98A1B)));
        notice->setMaxLines(3);
        column->addWidget(notice);
    }
    return block;
}

} // namespace zidurez
