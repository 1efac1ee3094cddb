/*
 * Builds the header of the Flow page, with its menus, sprint select and group filter dialog, and
 * keeps them in step with the page. The constructor makes the widgets once and ends in sync(),
 * which reads the page, its controller and its WorkflowState and updates the widgets in place.
 * User choices go two ways: layout, hidden sections and hidden columns are saved through the
 * controller by detached coroutines, while the group and sprint filter is written straight into
 * the shared WorkflowState, followed by notify(). Callbacks and coroutines hold QPointers, because
 * the page or controller may be gone when they run.
 */
#include "app/presentation/flow/workflow_toolbar.h"

#include "app/core/detach.h"
#include "app/presentation/flow/workflow_model.h"
#include "app/presentation/flow/workflow_page_view.h"
#include "app/presentation/flow/workflow_row_details.h"
#include "app/presentation/flow/workflow_state.h"
#include "app/presentation/flow/workflow_suggestions_view.h"
#include "app/presentation/common/list_view_parts.h"
#include "app/presentation/ui/zidurez_icon.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_chip.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_menu.h"
#include "app/ui/mv_page.h"
#include "app/ui/mv_popup.h"
#include "app/ui/mv_pressable.h"
#include "app/ui/mv_segmented.h"
#include "app/ui/mv_select.h"
#include "app/ui/mv_shadow.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_toggle.h"
#include "app/ui/mv_tokens.h"
#include "app/ui/mv_wrap_layout.h"
#include "app/ui/zidurez_palette.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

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

MvGlyph barSectionGlyph(const QString &section) { return section == WorkflowSection::watch() ? kBarWatchGlyph : kBarFocusGlyph; }

// The button is made without a parent, so the caller must hand it to a layout, menu or dialog that
// adopts it.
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

// Runs detached, so its arguments are taken by value and live in the coroutine frame. The menu
// does not wait for the result; success is silent and a failure shows a toast.
QCoro::Task<> barSaveSections(QPointer<WorkflowPageView> page, QSet<QString> sections)
{
    if (!page || !page->controller()) co_return;
    // The toast is taken while the page is known to exist, before the wait during which it may be
    // destroyed.
    const PageToast toast = PageToast::of(page);
    QPointer<ZidurezController> controller = page->controller();
    auto save = controller->updateWorkflowHiddenSections(std::move(sections));
    const bool ok = co_await std::move(save);
    // Both pointers are tested again after the wait: either object may have died meanwhile, and
    // the error text is read from the controller.
    if (ok || !page || !controller) co_return;
    toast.show(controller->settingsError().value_or(QCoreApplication::translate("WorkflowPage", "Couldn’t save the sections.")), MvTone::danger);
}

// Works as barSaveSections does, with the set of hidden columns.
QCoro::Task<> barSaveColumns(QPointer<WorkflowPageView> page, QSet<QString> columns)
{
    if (!page || !page->controller()) co_return;
    const PageToast toast = PageToast::of(page);
    QPointer<ZidurezController> controller = page->controller();
    auto save = controller->updateWorkflowHiddenColumns(std::move(columns));
    const bool ok = co_await std::move(save);
    if (ok || !page || !controller) co_return;
    toast.show(controller->settingsError().value_or(QCoreApplication::translate("WorkflowPage", "Couldn’t save the columns.")), MvTone::danger);
}

// Takes just the controller and touches nothing after the wait, so the outcome does not depend on
// the page still being open.
QCoro::Task<> barSaveLayout(QPointer<ZidurezController> controller, QString layout)
{
    if (!controller) co_return;
    // A failure leaves the layout as it was and says nothing here.
    auto save = controller->updateWorkflowLayout(std::move(layout));
    co_await std::move(save);
}

// The box keeps its 16 × 16 size without a check mark too, so shown and hidden entries take the
// same room at the end of the row.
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

// Needs a page with a live controller, which it reads without a test. The items are a snapshot of
// the hidden set, so they must be built again when that set changes.
QList<MvMenuItem> barSectionsItems(WorkflowPageView &page)
{
    const QSet<QString> hidden = page.controller()->workflowHiddenSections();
    QList<MvMenuItem> items;
    for (const QString &section : {WorkflowSection::watch(), WorkflowSection::focus()}) {
        MvMenuItem item;
        item.value = section;
        item.label = workflowSectionTitle(section);
        item.icon = barSectionGlyph(section);
        const bool shown = !hidden.contains(section);
        // The callback makes a new widget on each call and captures the flag by value, so the mark
        // shows the state at the time the items were built.
        item.trailing = [shown] { return barCheckMark(shown); };
        // The last shown section cannot be hidden from here.
        item.enabled = hidden.contains(section) || hidden.isEmpty();
        // With nothing hidden, both items are enabled. With {watch} hidden, watch can be switched
        // back on while focus, now the last one shown, is disabled.
        items << item;
    }
    return items;
}

MvMenuButton *barSectionsMenu(WorkflowPageView &page)
{
    QPointer<WorkflowPageView> owner(&page);
    auto *menu = new MvMenuButton(barSectionsItems(page), [](std::function<void()> open) {
        MvButton *trigger = barButton(QCoreApplication::translate("WorkflowPage", "Sections"), QStringLiteral("workflow-sections-menu"), kBarSectionsGlyph, std::move(open));
        trigger->setToolTip(QCoreApplication::translate("WorkflowPage", "Show or hide tables"));
        return trigger;
    });
    menu->setObjectName(QStringLiteral("workflow-sections"));
    menu->setOnSelected([owner](const QVariant &value) {
        if (!owner || !owner->controller()) return;
        // The set is read at the moment of the choice, not when the menu was built, so a change
        // made since then is kept.
        QSet<QString> next = owner->controller()->workflowHiddenSections();
        const QString section = value.toString();
        // QSet::remove() returns true when the section was there, so this one line is a toggle: {}
        // becomes {watch}, and choosing watch again gives {}. The check marks follow when sync()
        // builds the items again.
        if (!next.remove(section)) next.insert(section);
        detach(barSaveSections(owner, next));
    });
    return menu;
}

QList<MvMenuItem> barColumnsItems(WorkflowPageView &page)
{
    const QSet<QString> hidden = page.controller()->workflowHiddenColumns();
    // The first string is the key kept in the hidden set and must stay the same in every language;
    // the second is the translated label.
    const QList<std::pair<QString, QString>> columns = {
        {QStringLiteral("group"), QCoreApplication::translate("WorkflowPage", "Group / Sprint")}, {QStringLiteral("progress"), QCoreApplication::translate("WorkflowPage", "Progress")},
        {QStringLiteral("due"), QCoreApplication::translate("WorkflowPage", "Due")},              {QStringLiteral("status"), QCoreApplication::translate("WorkflowPage", "Status")},
        {QStringLiteral("tags"), QCoreApplication::translate("WorkflowPage", "Tags")}};
    QList<MvMenuItem> items;
    // Unlike for the sections, no item is disabled here, whatever the hidden set holds.
    for (const auto &[name, label] : columns) {
        MvMenuItem item;
        item.value = name;
        item.label = label;
        const bool shown = !hidden.contains(name);
        item.trailing = [shown] { return barCheckMark(shown); };
        items << item;
    }
    return items;
}

MvMenuButton *barColumnsMenu(WorkflowPageView &page)
{
    QPointer<WorkflowPageView> owner(&page);
    auto *menu = new MvMenuButton(barColumnsItems(page), [](std::function<void()> open) {
        MvButton *trigger = barButton(QCoreApplication::translate("WorkflowPage", "Columns"), QStringLiteral("workflow-columns-menu"), kBarColumnsGlyph, std::move(open));
        trigger->setToolTip(QCoreApplication::translate("WorkflowPage", "Columns"));
        return trigger;
    });
    menu->setObjectName(QStringLiteral("workflow-columns"));
    menu->setOnSelected([owner](const QVariant &value) {
        if (!owner || !owner->controller()) return;
        QSet<QString> next = owner->controller()->workflowHiddenColumns();
        const QString column = value.toString();
        // The same toggle as in the sections menu: a hidden column is taken out of the set, a
        // shown one is put in.
        if (!next.remove(column)) next.insert(column);
        detach(barSaveColumns(owner, next));
    });
    return menu;
}

// ---- group filter --------------------------------------------------------------------------------

// The dialog's content: the mode chips, the hint, the search and the list of groups. Every change
// goes to the frame's state, so the page behind follows while the dialog is open.
class GroupFilterBody : public QWidget {
public:
    GroupFilterBody(WorkflowPageView *page, QWidget *parent) : QWidget(parent), m_page(page)
    {
        setObjectName(QStringLiteral("workflow-group-filter-body"));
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
        // The two chips share the row.
        for (MvChip *chip : {m_allowed, m_excluded}) {
            chip->setTone(MvTone::violet);
            chip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            chipRow->addWidget(chip, 1);
        }
        // The chips do not flip themselves here: setMode() changes the state, and refresh() then
        // selects the chip that matches it.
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
        // With this body as the context object, Qt drops these connections when the body is
        // destroyed, so a later change cannot call into a closed dialog.
        connect(m_search, &MvTextController::changed, this, [this] { refresh(); });
        // A sync change (a group renamed, added or removed, the filter changed elsewhere) reaches
        // the open dialog in place.
        if (page && page->controller()) connect(page->controller(), &ZidurezController::changed, this, [this] { refresh(); });
        if (page && page->state()) connect(page->state(), &WorkflowState::changed, this, [this] { refresh(); });
        auto *scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->viewport()->setAutoFillBackground(false);
        m_list = new QWidget;
        m_listLayout = new QVBoxLayout(m_list);
        m_listLayout->setContentsMargins(0, 0, 0, 0);
        m_listLayout->setSpacing(2);
        scroll->setWidget(m_list);
        // The list alone has a stretch factor, so it takes the height left over by the chips, hint
        // and search field.
        column->addWidget(scroll, 1);
        // Must come last, since it uses the chips, the hint, the search text and the list layout.
        // It also fills the hint, which was created empty.
        refresh();
    }

    // Brings the whole body in line with the state and the controller's groups. It can be called
    // at any time and repeatedly: it makes the missing boxes, updates the kept ones and drops
    // those whose group is gone.
    void refresh()
    {
        if (!m_page || !m_page->state()) return;
        WorkflowState &state = *m_page->state();
        m_allowed->setSelected(!state.excludeGroups);
        m_excluded->setSelected(state.excludeGroups);
        // The style is taken from the palette on each pass, so the hint picks up a changed theme
        // at the next refresh.
        MvTextStyle hint = MvText::small(ZidurezPalette::of(this).textSecondary);
        hint.size = 12;
        m_hint->setStyle(hint);
        m_hint->setText(state.excludeGroups ? QCoreApplication::translate("WorkflowPage", "Hide the checked groups and show the rest.")
                                            : QCoreApplication::translate("WorkflowPage", "Show only the checked groups. With no selection, all groups are shown."));
        // Boxes are kept by group: checking one, a search or a sync change moves, shows or hides
        // them, so the keyboard focus stays on the box the user is on.
        while (QLayoutItem *item = m_listLayout->takeAt(0)) delete item;
        // The loop above deletes layout items, not widgets: the boxes remain children of m_list
        // and are added again below, in the controller's current order.
        const QString search = m_search->text().toLower();
        // Collects the ids met in this pass; a box whose id is not among them is removed at the
        // end.
        QSet<QString> live;
        for (const TaskGroup &group : m_page->controller()->groups()) {
            const QString id = group.id();
            live.insert(id);
            MvCheckbox *box = m_boxes.value(id);
            if (!box) {
                box = new MvCheckbox(false, m_list);
                box->setObjectName(QStringLiteral("workflow-filter-group-") + id);
                // The callback holds the group's id rather than its position or title, so it stays
                // right when groups are reordered or renamed.
                box->setOnChanged([this, id](bool checked) { setGroup(id, checked); });
                m_boxes.insert(id, box);
            }
            // A box that already agrees with the state is left alone.
            if (box->value() != state.groups.contains(id)) box->setValue(state.groups.contains(id));
            // The second test is for a new group with an empty title: value() returns an empty
            // string for an unknown id too, so the comparison alone would not record it in
            // m_titles.
            if (m_titles.value(id) != group.title() || !m_titles.contains(id)) {
                box->setText(group.title());
                m_titles.insert(id, group.title());
            }
            m_listLayout->addWidget(box);
            // Both sides are lowercased, so the case of the search does not matter, and an empty
            // search matches each title. Hiding a box leaves its group in the selection: a checked
            // group that the search filters out still counts.
            box->setVisible(group.title().toLower().contains(search));
        }
        // erase() returns the next iterator, so the loop advances by hand just for the boxes it
        // keeps.
        for (auto it = m_boxes.begin(); it != m_boxes.end();) {
            if (live.contains(it.key())) {
                ++it;
                continue;
            }
            // refresh() can run inside a box's own change callback, by way of setGroup(), so the
            // box is hidden at once but deleted later, from the event loop.
            it.value()->hide();
            it.value()->deleteLater();
            m_titles.remove(it.key());
            it = m_boxes.erase(it);
        }
        // The stretch takes up the spare height and keeps a short list at the top. It is removed
        // with the other layout items on the next pass.
        m_listLayout->addStretch(1);
    }

    // The dialog's content is 340 × 370, zoomed with the interface; its width is the dialog's. On a
    // window too low for the whole dialog the list of groups gives up height (it scrolls itself).
    QSize sizeHint() const override { return QSize(px(340), px(370)); }
    QSize minimumSizeHint() const override { return QSize(0, px(200)); }
    // Overrides the answer of the layout, which could make the height depend on how the hint
    // wraps; the dialog gets the fixed size hint instead.
    bool hasHeightForWidth() const override { return false; }

    // Empties the selection but keeps the mode, so an excluding filter stays excluding and, with
    // no group checked, hides nothing.
    void clear()
    {
        if (!m_page || !m_page->state()) return;
        m_page->state()->groups.clear();
        m_page->state()->sprintId.reset();
        changed();
    }

private:
    int px(double logical) const { return int(std::lround(MvTokens::px(this, logical))); }
    void setMode(bool exclude)
    {
        if (!m_page || !m_page->state()) return;
        WorkflowState &state = *m_page->state();
        // Choosing a mode, even the current one, starts its selection afresh.
        state.excludeGroups = exclude;
        // The same checks mean the opposite in the other mode: with A checked, "show only A" would
        // turn into "hide A". The selection is therefore dropped with the mode change.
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
        // A sprint choice makes sense for one selected group. If A is selected with one of its
        // sprints and B is then checked, the sprint select disappears, and a kept choice would go
        // on filtering with no control to show it.
        state.sprintId.reset();
        changed();
    }
    // Tells the rest of the page first, then updates the dialog itself. The edit to the state must
    // be complete before this call.
    void changed()
    {
        if (m_page && m_page->state()) m_page->state()->notify();
        refresh();
    }

    QPointer<WorkflowPageView> m_page;
    MvChip *m_allowed = nullptr;
    MvChip *m_excluded = nullptr;
    MvTextLabel *m_hint = nullptr;
    MvTextController *m_search = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    // Keyed by group id. The widgets belong to m_list as their parent; the map just finds them
    // again.
    QHash<QString, MvCheckbox *> m_boxes;
    // The title last written to each box, so the text is set again only when it has changed.
    QHash<QString, QString> m_titles;
};

// The dialog: as a popover by the button the card is the page itself (the route draws its shadow),
// 24 around content 340 wide; centred on narrow windows it is the kit's dialog around the same content.
QWidget *groupFilterDialog(WorkflowPageView *page, MvRouteBarrier &route, bool popover)
{
    auto *dialog = new MvDialog(QCoreApplication::translate("WorkflowPage", "Group filter"));
    dialog->setObjectName(QStringLiteral("workflow-group-filter-dialog"));
    dialog->setPopover(popover);
    // Gives 388 for the popover and 380 for the centred dialog: the same content of 340 with
    // margins of 24 or 20 on each side. The popover's 388 must match the width used to place it in
    // workflowGroupFilter().
    dialog->setMaxWidth(popover ? 340 + 2 * 24 : 340 + 2 * 20);
    auto *body = new GroupFilterBody(page, dialog);
    dialog->setBody(body);
    MvButton *clear = barButton(QCoreApplication::translate("WorkflowPage", "Clear"), QStringLiteral("workflow-filter-clear"), kBarTrashGlyph, [body] { body->clear(); },
                                  MvButtonVariant::ghost);
    // barButton() always sets an icon; the two dialog actions show text alone, so it is taken off
    // again.
    clear->setIcon(std::nullopt);
    MvRouteBarrier *r = &route;
    // Done has nothing to save, since each change has already gone to the state; it just closes
    // the route. The route is held as a pointer because the callback runs long after this function
    // has returned.
    MvButton *done = barButton(QCoreApplication::translate("WorkflowPage", "Done"), QStringLiteral("workflow-filter-done"), kBarCheckGlyph, [r] { r->pop(); },
                                 MvButtonVariant::primary);
    done->setIcon(std::nullopt);
    dialog->setActions({clear, done});
    return dialog;
}

} // namespace

// Zero is tested before the mode, so an excluding filter with nothing checked also reads "All
// groups". For example, (3, true) gives "Exclude: 3", (1, false) gives "1 group selected" and (3,
// false) gives "3 groups selected".
QString workflowGroupFilterText(int checked, bool exclude)
{
    if (checked == 0) return QCoreApplication::translate("WorkflowPage", "All groups");
    if (exclude) return QCoreApplication::translate("WorkflowPage", "Exclude: %1").arg(checked);
    if (checked == 1) return QCoreApplication::translate("WorkflowPage", "1 group selected");
    return QCoreApplication::translate("WorkflowPage", "%1 groups selected").arg(checked);
}

// Opens the filter as a popover by the anchor in windows at least 800 wide, otherwise as a centred
// dialog. Either way it completes once the dialog has closed, or at once when the route could not
// be opened.
QCoro::Task<> workflowGroupFilter(QPointer<WorkflowPageView> page, QPointer<QWidget> anchor)
{
    if (!page || !anchor) co_return;
    QWidget *window = page->window();
    if (window->width() >= 800) {
        MvPopupRoute::Options options;
        options.radius = 14;
        options.shadows = mvCardShadows(ZidurezPalette::of(page));
        // The button's rectangle is measured once, before opening, and captured by value, so the
        // placement does not depend on the button still existing.
        const QRectF button = mvAnchorRect(anchor);
        QPointer<WorkflowPageView> owner = page;
        const double scale = MvTokens::interfaceScale(page);
        MvPopupRoute *route = MvPopupRoute::open(
            page, options, [owner](MvPopupRoute &r) { return groupFilterDialog(owner, r, true); },
            [button, scale](QSize size, QWidget *dialog) {
                // Placed as if 388 × 530, by the button's right edge and 8 below it (in the lengths of
                // the design, zoomed with the interface); as high as the dialog is, within the window.
                const double w = size.width() / scale, h = size.height() / scale;
                // Dividing by the scale turns the measured lengths into design units, so the
                // constants below hold at any zoom; the results are multiplied back at the end.
                const QRectF b(button.topLeft() / scale, button.size() / scale);
                // 400 is the width of 388 plus a margin of 12. In a window 1200 wide, a button
                // ending at 900 gives 512, and one ending at 1190 gives 802, held to 800. The
                // inner max keeps the upper bound from falling below 12, which std::clamp does not
                // allow: 800 pixels at scale 2 are 400 units, so the bound would be 0.
                const double left = std::clamp(b.right() - 388, 12.0, std::max(12.0, w - 400.0));
                // 542 is 530 plus a margin of 12, and 554 has that margin at both ends. At a
                // height of 700, a button ending at 100 gives 108, and one ending at 200 gives
                // 208, held to 158. In a window of 554 or less the popover starts at the very top.
                const double top = h > 554 ? std::clamp(b.bottom() + 8, 12.0, std::max(12.0, h - 542.0)) : 0.0;
                const int width = int(std::lround(388 * scale));
                const int y = int(std::lround(top * scale));
                // The dialog's own height for this width, cut off at the window's lower edge.
                const int height = std::min(dialog->heightForWidth(width), size.height() - y);
                return QRect(int(std::lround(left * scale)), y, width, std::max(0, height));
            });
        if (!route) co_return;
        auto wait = mvAwaitPopup(route);
        co_await std::move(wait);
        co_return;
    }
    QPointer<WorkflowPageView> owner = page;
    MvDialogRoute *route = MvDialogRoute::open(page, [owner](MvDialogRoute &r) { return groupFilterDialog(owner, r, false); });
    if (!route) co_return;
    // The completion is kept in this coroutine's frame, so waiting on it does not go through the
    // route pointer again.
    const SharedCompletion<MvDialogRoute::Result> completion = route->result();
    co_await completion;
}

// ---- header --------------------------------------------------------------------------------------

WorkflowHeader::WorkflowHeader(WorkflowPageView &page, QWidget *parent) : QWidget(parent), m_page(&page)
{
    setObjectName(QStringLiteral("workflow-header-block"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 18);
    column->setSpacing(0);
    m_header = new MvPageHeader(QCoreApplication::translate("WorkflowPage", "Flow"), this);
    m_header->setObjectName(QStringLiteral("workflow-header"));
    m_header->setOverline(QCoreApplication::translate("WorkflowPage", "Work order"));
    m_header->setIcon(kBarFlowGlyph);

    // The suggestions button sits in a slot of its own: it is made once per signed-in user and
    // outlives every refresh, with its controller, its requests and an open notices list.
    m_suggestionsSlot = new QWidget;
    m_suggestionsSlot->setObjectName(QStringLiteral("workflow-suggestions-slot"));
    auto *slotLayout = new QHBoxLayout(m_suggestionsSlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    // The slot stays hidden until syncSuggestions() finds a visible button to put in it.
    m_suggestionsSlot->hide();
    QPointer<WorkflowPageView> owner(&page);
    m_clear = barButton(QCoreApplication::translate("WorkflowPage", "Clear Flow"), QStringLiteral("workflow-clear"), kBarTrashGlyph, [owner] {
        if (owner) detach(owner->confirmClearWorkflow());
    });
    m_header->setActions({m_suggestionsSlot, m_clear});

    auto *bottom = new QWidget;
    auto *bottomColumn = new QVBoxLayout(bottom);
    bottomColumn->setContentsMargins(0, 14, 0, 0);
    bottomColumn->setSpacing(0);
    m_toolbar = new QWidget(bottom);
    m_toolbar->setObjectName(QStringLiteral("workflow-toolbar"));
    auto *wrap = new MvWrapLayout(m_toolbar, 8, 8);
    wrap->setContentsMargins(0, 0, 0, 0);
    wrap->setRowAlignment(Qt::AlignVCenter);

    auto *layout = new MvSegmented<QString>(m_toolbar);
    layout->setObjectName(QStringLiteral("workflow-layout"));
    layout->setSegments({{QStringLiteral("cards"), QCoreApplication::translate("WorkflowPage", "Cards"), kBarCardsGlyph}, {QStringLiteral("list"), QCoreApplication::translate("WorkflowPage", "List"), kBarListGlyph}});
    QPointer<ZidurezController> ctl(page.controller());
    // A click just starts the save. sync() later sets the segment from page.cards(), so after a
    // failed save the control goes back to the layout in use.
    layout->setOnChangedVariant([ctl](const QVariant &value) { detach(barSaveLayout(ctl, value.toString())); });
    m_layout = layout;
    wrap->addWidget(layout);

    // A fixed place in the row for the subtasks switch, which syncSubtasksSwitch() may replace;
    // the new one then lands where the old one was.
    m_subtasksSlot = new QWidget(m_toolbar);
    auto *switchLayout = new QHBoxLayout(m_subtasksSlot);
    switchLayout->setContentsMargins(0, 0, 0, 0);
    wrap->addWidget(m_subtasksSlot);

    QPointer<WorkspaceFrame> frame(page.frame());
    wrap->addWidget(barButton(QCoreApplication::translate("WorkflowPage", "Zen mode"), QStringLiteral("zen-enter"), kBarZenGlyph, [frame] {
        if (frame) frame->setZenMode(true);
    }));
    // Made with an empty action because the real one needs the button itself as its anchor. The
    // label is filled in by sync().
    m_filter = barButton(QString(), QStringLiteral("workflow-group-filter"), kBarFilterGlyph, {});
    QPointer<QWidget> anchor(m_filter);
    m_filter->setOnPressed([owner, anchor] { detach(workflowGroupFilter(owner, anchor)); });
    wrap->addWidget(m_filter);

    m_sprint = new MvSelect({}, m_toolbar);
    m_sprint->setLabel(QCoreApplication::translate("WorkflowPage", "Sprint"));
    m_sprint->setFixedWidth(200);
    QPointer<WorkflowState> st(page.state());
    m_sprint->setOnChanged([st](const QVariant &value) {
        if (!st) return;
        const QString id = value.toString();
        // The "All sprints" entry has an empty value, which is stored as no sprint at all rather
        // than as an empty id.
        st->sprintId = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
        st->notify();
    });
    m_sprint->hide();
    wrap->addWidget(m_sprint);
    // Both menus read the controller's hidden sets while being built, so the page must already
    // have a controller here.
    m_sections = barSectionsMenu(page);
    wrap->addWidget(m_sections);
    m_columns = barColumnsMenu(page);
    wrap->addWidget(m_columns);
    bottomColumn->addWidget(m_toolbar);
    m_header->setBottom(bottom);
    column->addWidget(m_header);

    m_notice = new QWidget(this);
    auto *noticeLayout = new QVBoxLayout(m_notice);
    noticeLayout->setContentsMargins(0, 12, 0, 0);
    auto *notice = new MvTextLabel(QCoreApplication::translate("WorkflowPage", "Some documents aren’t shown because their groups are unavailable."), m_notice);
    notice->setObjectName(QStringLiteral("workflow-hidden-documents"));
    notice->setStyle(MvText::small(QColor(0xFFC98A1B)));
    notice->setMaxLines(3);
    noticeLayout->addWidget(notice);
    m_notice->hide();
    column->addWidget(m_notice);
    // Comes last because sync() uses the widgets made above without testing them for null.
    sync();
}

// Can be called after any change: it reads everything afresh. Most setters are guarded by a
// comparison, so a control that already shows the right value is not touched. The helpers it calls
// rely on the null tests made here.
void WorkflowHeader::sync()
{
    if (!m_page || !m_page->controller() || !m_page->state()) return;
    WorkflowPageView &page = *m_page;
    ZidurezController &controller = *page.controller();
    const WorkflowState &state = *page.state();
    const bool compact = page.windowWidth() < 640;
    const QString count = workflowHeaderCount(page.plan().headerCount);
    if (m_count != count) {
        m_count = count;
        m_header->setSubtitle(count);
    }
    syncSuggestions(compact);
    m_clear->setActionEnabled(page.enabled());
    m_clear->setToolTip(compact ? QCoreApplication::translate("WorkflowPage", "Clear Flow") : QString());

    const QVariant layout = QVariant::fromValue(page.cards() ? QStringLiteral("cards") : QStringLiteral("list"));
    if (m_layout->selectedVariant() != layout) m_layout->setSelectedVariant(layout);
    m_subtasksSlot->setVisible(!page.zen());
    // In zen mode the switch is hidden and not updated; the first sync() after leaving zen mode
    // brings it up to date.
    if (!page.zen()) syncSubtasksSwitch();
    const QString filterText = workflowGroupFilterText(int(state.groups.size()), state.excludeGroups);
    if (m_filter->label() != filterText) m_filter->setLabel(filterText);
    syncSprint();
    // The check marks and the enabled flags are fixed when the items are made, so they are built
    // again on each sync.
    m_sections->setItems(barSectionsItems(page));
    m_sections->setVisible(controller.workflowWatchSupported() && !page.zen());
    m_columns->setItems(barColumnsItems(page));
    m_columns->setVisible(!page.cards());
    m_notice->setVisible(page.plan().hiddenDocuments);
}

void WorkflowHeader::syncSuggestions(bool compact)
{
    ZidurezController &controller = *m_page->controller();
    // One button per signed-in user on a server that offers suggestions; a list of sprints or a
    // count that moved is no reason to make another.
    const QString key = controller.user() && controller.workflowSuggestionsRepository() ? controller.user()->id() : QString();
    // An empty key means no button. Signing in changes it from empty to the user's id and makes a
    // button; switching accounts replaces that button; signing out removes it. With the same key
    // the existing button is kept.
    if (key != m_suggestionsKey) {
        m_suggestionsKey = key;
        if (m_suggestions) {
            // The filter goes first, so that hiding the old button does not reach eventFilter();
            // the slot's visibility is settled at the end of this method.
            m_suggestions->removeEventFilter(this);
            m_suggestions->hide();
            m_suggestions->deleteLater();
            m_suggestions = nullptr;
        }
        if (!key.isEmpty()) {
            // The dismissals live in the engine's preference folder.
            AppContext *context = m_page->appContext();
            m_suggestions = new WorkflowSuggestionsButton(&controller, compact, context ? context->prefsFolder() : nullptr,
                                                          m_suggestionsSlot);
            m_suggestions->setObjectName(QStringLiteral("workflow-suggestions-") + key);
            // Installed at creation, so that later changes in the button's own visibility reach
            // eventFilter().
            m_suggestions->installEventFilter(this);
            m_suggestionsSlot->layout()->addWidget(m_suggestions);
        }
    }
    if (m_suggestions) m_suggestions->setCompact(compact);
    // isHidden() tells whether the button itself was hidden. isVisible() would also be false while
    // the slot is hidden, and the slot would then never be shown.
    m_suggestionsSlot->setVisible(m_suggestions && !m_suggestions->isHidden());
}

bool WorkflowHeader::eventFilter(QObject *watched, QEvent *event)
{
    // The button hides itself while the server has no suggestions for this account; the slot
    // follows, so the header keeps no gap for it.
    if (watched == m_suggestions && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)) {
        // The ToParent events report that the button itself was shown or hidden. Plain Show and
        // Hide events also arrive when an ancestor changes, so hiding the slot or the page would
        // be mistaken for the button's own choice.
        m_suggestionsSlot->setVisible(event->type() == QEvent::ShowToParent);
    }
    return QWidget::eventFilter(watched, event);
}

void WorkflowHeader::syncSubtasksSwitch()
{
    WorkflowPageView &page = *m_page;
    const bool on = page.subtasksSwitchOn();
    // Its texts take their colours when made: a new theme or language makes it again, a flip only
    // moves the switch.
    const QString key = ZidurezPalette::of(this).id + u'|' + QCoreApplication::translate("WorkflowPage", "Subtasks");
    if (m_subtasksSwitch && key == m_subtasksKey) {
        // Moves the switch only when its value differs; the tooltip below is set each time, as it
        // names what the next click will do.
        if (auto *sw = m_subtasksSwitch->findChild<MvSwitch *>(); sw && sw->value() != on) sw->setValue(on);
        if (auto *pill = m_subtasksSwitch->findChild<MvPressable *>(QStringLiteral("workflow-subtasks-toggle"))) {
            pill->setToolTip(on ? QCoreApplication::translate("WorkflowPage", "Collapse all subtasks")
                                : QCoreApplication::translate("WorkflowPage", "Expand all subtasks"));
        }
        return;
    }
    m_subtasksKey = key;
    // Must be asked before the old switch is hidden, because hiding a widget takes the keyboard
    // focus away from it. When no widget has focus, isAncestorOf() gets null and returns false.
    const bool focused = m_subtasksSwitch && m_subtasksSwitch->isAncestorOf(QApplication::focusWidget());
    if (m_subtasksSwitch) {
        m_subtasksSwitch->hide();
        m_subtasksSwitch->deleteLater();
    }
    QPointer<WorkflowPageView> owner(&page);
    m_subtasksSwitch = workflowSubtasksSwitch(on, false, [owner] {
        if (owner) owner->toggleSubtasksSwitch();
    }, m_subtasksSlot);
    m_subtasksSlot->layout()->addWidget(m_subtasksSwitch);
    // Gives the focus to the new switch if the old one had it, so a theme or language change does
    // not interrupt keyboard use.
    if (focused) {
        if (auto *pill = m_subtasksSwitch->findChild<MvPressable *>(QStringLiteral("workflow-subtasks-toggle"))) pill->setFocus(Qt::OtherFocusReason);
    }
}

void WorkflowHeader::syncSprint()
{
    WorkflowPageView &page = *m_page;
    const WorkflowState &state = *page.state();
    // A sprint belongs to one group, so the select is offered just when exactly one group is
    // selected and the mode is not excluding. This also makes the begin() below valid.
    const bool shown = !state.excludeGroups && state.groups.size() == 1;
    m_sprint->setVisible(shown);
    if (!shown) return;
    const QString group = *state.groups.begin();
    QList<MvMenuItem> options;
    // A text that stands for the whole option list. For group g with sprint s1 named Alpha it is
    // g, s1, Alpha and the "All sprints" label, joined by control characters so that neighbouring
    // ids and names cannot run together unnoticed.
    QString signature = group;
    MvMenuItem all;
    all.value = QString();
    all.label = QCoreApplication::translate("WorkflowPage", "All sprints");
    options << all;
    for (const Sprint &sprint : page.controller()->sprints()) {
        if (sprint.groupId() != group) continue;
        MvMenuItem item;
        item.value = sprint.id();
        item.label = sprint.name();
        options << item;
        signature += u'\x1F' + sprint.id() + u'\x1E' + sprint.name();
    }
    // The translated label is part of the signature, so a change of language also renews the
    // options.
    signature += u'\x1F' + all.label;
    // The options change only when the group's sprints did; the choice is set in place.
    if (signature != m_sprintOptions) {
        m_sprintOptions = signature;
        m_sprint->setItems(options);
    }
    m_sprint->setObjectName(QStringLiteral("workflow-sprint-") + state.sprintId.value_or(QStringLiteral("null")));
    // No sprint becomes the empty string, the value of the "All sprints" entry. The items are set
    // before this, so that the value can refer to one of the current options.
    const QVariant value = state.sprintId.value_or(QString());
    if (m_sprint->value() != value) m_sprint->setValue(value);
}

} // namespace zidurez
