/*
 * Builds what the Flow page shows: sections with a header, and in them the items as list rows or
 * as cards, with drag handles and drop targets. WorkflowSectionBlock::setItems feeds the header
 * and a WorkflowTable; the table gives its built entries a signature string, and
 * WorkflowEntry::apply makes the widgets again when that string differs. Moves go the other way: a
 * handle starts a drag with a type and id pair, a target reads the pair back, and the page does
 * the move. What a row paints must therefore be covered by signatureOf or follow its source by
 * itself, or a kept row goes stale.
 */
#include "app/presentation/flow/workflow_rows.h"

#include "app/presentation/signals/ai_signal_views.h"
#include "app/presentation/flow/workflow_entry_status.h"
#include "app/presentation/flow/workflow_page_view.h"
#include "app/presentation/flow/workflow_row_details.h"
#include "app/presentation/flow/workflow_state.h"
#include "app/presentation/flow/workflow_zen_row.h"
#include "app/presentation/flow/workflow_zen_subtasks.h"
#include "app/models/note_body.h"
#include "app/presentation/canvas/embedded_pieces.h"
#include "app/presentation/governance/governance_widgets.h"
#include "app/presentation/notes/note_bubble.h"
#include "app/l10n/app_localizations.h"
#include "app/state/notes/note_summary.h"
#include "app/presentation/ui/zidurez_icon.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/presentation/zidurez_app/entity_state.h"
#include "app/presentation/task_tools/task_context_menu.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/drag/drag_kit.h"
#include "app/ui/mv_ai_effects.h"
#include "app/ui/mv_reorder.h"
#include "app/ui/mv_shadow.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_tokens.h"
#include "app/ui/zidurez_palette.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

namespace zidurez {

namespace {


// From this window width a list row is laid out in columns under a header; below it the group, tag
// and progress chips wrap under the title and the header is left out.
constexpr int kRowWide = 800;
// From here progress and due date have columns of their own. At 900, for example, a row is wide
// but not full: progress then sits under the title.
constexpr int kRowFull = 1100;
// From here a card gets the timeline strip with its number; below it the card carries a notes tab
// instead. The note line and the section header's height switch at the same width.
constexpr int kRowCardsWide = 640;

// Height a child needs at the given width. A child whose height depends on its width is asked for
// that width, since wrapped titles grow as the row narrows; null gives 0, so containers can ask
// before they have content.
int rowHeightOf(const QWidget *widget, int width)
{
    if (!widget) return 0;
    return widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
}

// The label lets the mouse through, so a press on its text reaches the surface or header under it
// instead of stopping at the label.
MvTextLabel *rowLabel(const QString &text, const MvTextStyle &style, QWidget *parent, int maxLines = 1)
{
    auto *label = new MvTextLabel(text, parent);
    label->setStyle(style);
    label->setMaxLines(maxLines);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// Sets the opacity outright and does not multiply it: 0.5 gives half opacity whatever alpha the
// colour came with. The colour is a copy, so the palette's own value is untouched.
QColor rowTint(QColor color, double alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// One laid-out line of "Ag" in the style at the widget's text scale.
double rowTitleLineHeight(const QWidget *context, const MvTextStyle &style)
{
    QTextLayout layout(QStringLiteral("Ag"), style.font(context, context->font()));
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Far wider than the two letters need, so that the text stays on one line and the line's
    // height is the full height of that style.
    line.setLineWidth(1000);
    layout.endLayout();
    return line.isValid() ? line.height() : style.at(context).lineHeightPx();
}

// Puts the child in a box with left and top margins. The box adopts the child through its layout
// but has no parent itself, so the caller has to place it in a layout or a widget.
QWidget *rowIndented(QWidget *child, int left, int top = 0)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(left, top, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(child);
    return box;
}

// A fixed-width rowCell.
QWidget *rowCell(QWidget *child, int width)
{
    // The width is held even when the child is null, so a task without a due date still leaves its
    // 125 free and the cells after it stay under their header columns.
    auto *box = new QWidget;
    box->setFixedWidth(width);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (child) layout->addWidget(child, 0, Qt::AlignLeft | Qt::AlignTop);
    // Takes the spare height of a tall row, so the child stays at the top beside the title.
    layout->addStretch(1);
    return box;
}

// The 24 × 24 rowTint box with the item type's icon.
class RowTypeGlyph : public QWidget {
public:
    RowTypeGlyph(const QString &type, QColor color, QWidget *parent)
        : QWidget(parent), m_type(type), m_color(std::move(color)), m_ink(mvInkOf(parent, m_color))
    {
        setFixedSize(24, 24);
        setToolTip(workflowTypeName(type));
        // Unlike the labels, the glyph takes part in mouse handling: a widget transparent to the
        // mouse would not show its tooltip.
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
    }
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // A colour of the palette is read from the palette in force, so a theme change reaches it.
        const QColor color = mvInk(this, m_ink, m_color);
        // The box has the icon's own colour at 14 % opacity, so a single colour per item type is
        // enough for both.
        p.setBrush(rowTint(color, 0.14));
        p.drawRoundedRect(QRectF(rect()), 6, 6);
        // Rendered at the screen's pixel ratio and drawn into 14 logical units, so it stays sharp
        // on dense screens. The offset of 5 centres it: (24 - 14) / 2.
        const QImage icon = ZidurezIcon::render(workflowTypeIcon(m_type), QSize(14, 14) * devicePixelRatioF(), color);
        p.drawImage(QRectF(5, 5, 14, 14), icon);
    }

private:
    QString m_type;
    QColor m_color;
    MvInk m_ink;
};

// Reads the palette from the page and not from the parent, because a card makes its glyph without
// a parent and puts it in a layout afterwards.
QWidget *rowTypeGlyph(WorkflowPageView &page, const WorkflowItem &item, const TaskItem *task, QWidget *parent)
{
    const QColor color = workflowTypeColor(*page.controller(), item, task, ZidurezPalette::of(&page));
    auto *glyph = new RowTypeGlyph(item.workflowType(), color, parent);
    glyph->setObjectName(QStringLiteral("workflow-glyph-") + item.workflowType() + u'-' + item.id());
    return glyph;
}

// The chevron (or the empty space it keeps when there is none) between the glyph and the title.
QWidget *rowTitleChevron(WorkflowPageView &page, const WorkflowItem &item, const TaskItem *task, double lineHeight, double top)
{
    ZenSubtasksChevron::Options options;
    options.lineHeight = lineHeight;
    options.lineTop = top;
    // The task is used below without a null check, so this branch relies on workflowHasSubtasks
    // being true only when there is a task.
    if (workflowHasSubtasks(item, task)) {
        options.taskId = task->id();
        // Counts the visible subtasks only: with five visible and two of them completed, the
        // chevron is given a total of 5 and 2 done.
        for (const Subtask &subtask : zenVisibleSubtasks(*task)) {
            ++options.total;
            if (subtask.status() == u"completed") ++options.done;
        }
        options.open = page.subtasksOpen(task->id());
        // The chevron can outlive this call, and `page` and `task` are merely borrowed for it. The
        // closure therefore holds a guarded page pointer and its own copy of the id.
        QPointer<WorkflowPageView> owner(&page);
        const QString id = task->id();
        options.onToggle = [owner, id] {
            if (owner) owner->toggleSubtasksFlip(id);
        };
    }
    return new ZenSubtasksChevron(std::move(options));
}

// The press surface of a row or card: tap opens (or selects with Cmd/Ctrl), long press runs the
// Flow's long-press rule. It paints the row's or card's own look.
class RowEntrySurface : public MvPressable {
public:
    using Painter = std::function<void(QPainter &, const QRectF &, const MvPressState &)>;
    // The painter is called on each paint with the current press state, so hover needs no new
    // widget. The scale of 1 keeps a row or card at full size while it is pressed.
    RowEntrySurface(Painter painter, QWidget *parent) : MvPressable(parent), m_painter(std::move(painter))
    {
        setPressedScale(1);
    }
    Qt::KeyboardModifiers lastModifiers() const { return m_modifiers; }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // Noted before the base class handles the press, because the tap callback gets no event
        // and reads them through lastModifiers. A Cmd or Ctrl key let go before the release still
        // counts as held.
        m_modifiers = event->modifiers();
        MvPressable::mousePressEvent(event);
    }
    void paintSurface(QPainter &painter, const QRectF &rect, const MvPressState &state) override
    {
        if (m_painter) m_painter(painter, rect, state);
    }

private:
    Painter m_painter;
    Qt::KeyboardModifiers m_modifiers;
};

// Tap, long press, the task menu, the drop target and the tap slop around a row's or card's content.
QWidget *rowWrapEntry(WorkflowPageView &page, int index, const std::vector<WorkflowItem> &items, QWidget *content,
                   RowEntrySurface::Painter painter, QMargins margins)
{
    // Nests the entry from the inside out: content, press surface, task menu if the page has one,
    // drop target, tap slop host. The outermost widget is returned without a parent, for the
    // caller to adopt.
    const WorkflowItem &item = items[std::size_t(index)];
    const TaskItem *found = page.task(item);
    // The page lends a pointer, while the callbacks below run much later. They keep a copy of the
    // task, and none stands for an item without one.
    const std::optional<TaskItem> task = found ? std::optional<TaskItem>(*found) : std::nullopt;
    auto *surface = new RowEntrySurface(std::move(painter), nullptr);
    surface->setObjectName(QStringLiteral("workflow-entry-") + item.workflowType() + u'-' + item.id());
    auto *layout = new QVBoxLayout(surface);
    layout->setContentsMargins(margins);
    layout->addWidget(content);
    QPointer<WorkflowPageView> owner(&page);
    // The surface is captured for its modifiers, which activate uses to tell opening from
    // selecting. The task pointer handed on points into the closure's own copy, so it holds for
    // the length of the call.
    surface->setOnTap([owner, item, task, surface] {
        if (!owner) return;
        const TaskItem *t = task ? &*task : nullptr;
        if (owner->hooks().activate) owner->hooks().activate(*owner, item, t, surface->lastModifiers());
    });
    surface->setOnLongPress([owner, item, task] {
        if (owner) owner->longPress(item, task ? &*task : nullptr);
    });
    QWidget *menu = surface;
    // The hook is given the surface and returns the widget to carry on with; without a hook the
    // surface goes into the drop target directly.
    if (page.hooks().taskMenu) menu = page.hooks().taskMenu(page, item, found, surface);
    const WorkflowRef self = workflowRef(item);
    // `self` is the entry dropped on and `ref` the one dragged, with `after` telling on which side
    // of this entry it lands.
    auto *drop = new WorkflowDrop(menu, page.enabled(), [owner, self](const WorkflowRef &ref, bool after) {
        if (owner) owner->moveWorkflow(ref, self, after);
    });
    return new ZenTapSlopHost(drop);
}

// ---- list rows -----------------------------------------------------------------------------------

QWidget *rowTitleBlock(WorkflowPageView &page, const WorkflowItem &item, const TaskItem *task, double lineHeight, double measured)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    // Centres the title's first line on the glyph. A line measured at 20 in a line height of 24
    // gets 2 above and below; a line of 24 or more gets none, as the two heights are then equal.
    const int inset = int(std::max(0.0, (lineHeight - measured) / 2));
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(rowTypeGlyph(page, item, task, box), 0, Qt::AlignTop);
    // The glyph's 24 and this gap make 53, the indent rowListRow gives to what stands under the
    // title. The chevron is placed in this gap, so the three numbers have to change together.
    row->addSpacing(29);
    const ZidurezPalette palette = ZidurezPalette::of(&page);
    auto *title = new MvAiText(item.title(), box);
    title->setObjectName(QStringLiteral("workflow-title-") + item.id());
    title->setStyle(MvText::body(palette.text, 500));
    title->setMaxLines(2);
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *titleBox = rowIndented(title, 0, inset);
    // Replaces the margins set by rowIndented, which has no bottom margin, so that the inset is
    // the same above and below the text.
    titleBox->layout()->setContentsMargins(0, inset, 0, inset);
    row->addWidget(titleBox, 1);
    // The chevron floats over the gap, 28 from the left, unclipped.
    QWidget *chevron = rowTitleChevron(page, item, task, lineHeight, 0);
    // The chevron is in no layout, so its parent, place and stacking are set by hand. Raised, it
    // stays above the title box where the two overlap.
    chevron->setParent(box);
    chevron->move(28, 0);
    chevron->raise();
    return box;
}

// Makes one list row in one of two shapes. A wide row has separate cells for handle, body, group,
// progress, due date and actions, whose widths repeat those of WorkflowTable::rebuildHeader. A
// narrow row joins handle and body in one cell, moves tags, groups and progress into chips under
// the title, and keeps the actions at the end. Column names in `hidden` leave out the matching
// part.
QWidget *rowListRow(WorkflowPageView &page, int index, const std::vector<WorkflowItem> &items)
{
    ZidurezController &controller = *page.controller();
    const WorkflowItem &item = items[std::size_t(index)];
    const TaskItem *task = page.task(item);
    const int w = page.windowWidth();
    const bool wide = w >= kRowWide;
    const bool full = w >= kRowFull;
    const QSet<QString> hidden = page.hiddenColumns();
    const ZidurezPalette palette = ZidurezPalette::of(&page);
    const MvTextStyle titleStyle = MvText::body(palette.text, 500);
    const double measured = rowTitleLineHeight(&page, titleStyle);
    // The first line is no lower than the 24 of the type glyph: a measured 19 becomes 24, while 31
    // at a large text scale stays 31.
    const double lineHeight = std::max(24.0, measured);
    ZidurezController *ctl = &controller;

    auto *content = new QWidget;
    auto *row = new ZenAnchoredRow(content);
    auto *bodyCell = new QWidget(content);
    auto *body = new QVBoxLayout(bodyCell);
    body->setContentsMargins(0, wide ? 4 : 4, 0, wide ? 0 : 4);
    body->setSpacing(0);
    // A null child is skipped, so the builders that return null for nothing to show can be passed
    // in directly. The 53 lines the child up with the title's text.
    auto addIndented = [&](QWidget *child, int top = 0) {
        if (child) body->addWidget(rowIndented(child, 53, top));
    };
    body->addWidget(new ZenRowLine(rowTitleBlock(page, item, task, lineHeight, measured), lineHeight));
    addIndented(workflowRowNoteLine(ctl, item, w >= kRowCardsWide));
    addIndented(workflowRowChips(controller, item, task, full, &page));
    const bool hasSubtasks = workflowHasSubtasks(item, task);
    // Subtasks can be edited when the user may edit the task, no write of it has an uncertain
    // outcome, and the item is not on its way out. `hasSubtasks` stands first because the checks
    // after it use the task.
    const bool editable = hasSubtasks && controller.canEditTask(*task) && !controller.uncertainTaskWrites().contains(task->id())
                          && !page.isLeaving(item);
    // Called for a closed list too, with `open` false. In a wide row the list indents itself by
    // 38; in a narrow row it gets 0 and is moved in by 53 from outside.
    if (QWidget *subtasks = workflowZenSubtasks(ctl, item, task, hasSubtasks && page.subtasksOpen(task->id()), editable,
                                                wide ? 38 : 0))
        body->addWidget(wide ? subtasks : rowIndented(subtasks, 53));

    if (wide) {
        // The 52 is the width of the header's "#" column, and the number stands beside the grip.
        auto *handle = new WorkflowHandle(&page, item, items, {index, 52, 44, true, false});
        row->addWidget(handle);
        if (!hidden.contains(QStringLiteral("tags"))) addIndented(workflowTagsWrap(controller, item, task), 4);
        // Between 800 and 1099 there is no progress column, so progress goes under the title. A
        // task without subtasks is passed over here, which avoids an empty line.
        if (!full && !hidden.contains(QStringLiteral("progress")) && (item.workflowType() != u"task" || hasSubtasks))
            addIndented(rowCell(workflowProgressCell(controller, item, task), 110), 4);
        row->addWidget(bodyCell, {true, std::nullopt});
        if (!hidden.contains(QStringLiteral("group")))
            row->addWidget(rowCell(workflowGroupWrap(controller, item), 150),
                           {false, workflowChipHeight(controller, item, &page)});
        // The cell is added even when a task has no progress to show, because its 110 keeps the
        // due date in its column.
        if (full && !hidden.contains(QStringLiteral("progress")))
            row->addWidget(rowCell(workflowProgressCell(controller, item, task), 110),
                           {false, workflowProgressLine(item, task, &page)});
        // An item without a task has no due date to pass, and its cell stays empty at the same
        // width.
        if (full && !hidden.contains(QStringLiteral("due")))
            row->addWidget(rowCell(workflowDeadlineChip(controller, task ? task->dueDate() : std::optional<QString>(), &page), 125));
        auto *actions = new QWidget;
        actions->setObjectName(QStringLiteral("workflow-actions-") + item.id());
        // The same two widths as the header's last column: 124 with the status control, 64 without
        // it. A minimum lets a longer status or note count widen the cell.
        actions->setMinimumWidth(hidden.contains(QStringLiteral("status")) ? 64 : 124);
        auto *pack = new QHBoxLayout(actions);
        pack->setContentsMargins(0, 0, 0, 0);
        pack->setSpacing(2);
        // Hooks are optional twice over: the page may not set one, and one that is set may return
        // null for an item. Either way the control is left out and the row closes up.
        if (!hidden.contains(QStringLiteral("status")) && page.hooks().status) {
            if (QWidget *status = page.hooks().status(page, item)) pack->addWidget(status);
        }
        pack->addWidget(workflowNotesButton(ctl, item, true));
        // The notes button is as wide as its count: the menu keeps to the cell's end, so that it
        // stands at one place in every row.
        pack->addStretch(1);
        if (page.hooks().menu) {
            if (QWidget *menu = page.hooks().menu(page, item, items, index)) pack->addWidget(menu);
        }
        row->addWidget(actions);
    } else {
        // Handle and body share this cell, so the row below 800 has two cells: this one, which
        // takes the free width, and the actions.
        auto *lead = new QWidget(content);
        auto *leadRow = new QHBoxLayout(lead);
        leadRow->setContentsMargins(0, 0, 0, 0);
        leadRow->setSpacing(6);
        // A strip 24 wide, with the number under the grip, leaves more of a small window to the
        // title.
        leadRow->addWidget(new WorkflowHandle(&page, item, items, {index, 24, 44, true, true}), 0, Qt::AlignTop);
        QList<QWidget *> chips;
        if (!hidden.contains(QStringLiteral("tags"))) chips << workflowTagChips(controller, item, task);
        if (!hidden.contains(QStringLiteral("group"))) chips << workflowGroupChips(controller, item);
        const bool groupish = item.workflowType() == u"group" || item.workflowType() == u"sprint";
        // Hiding the progress column takes the chip from groups and sprints, while a task with
        // subtasks keeps it. The brackets matter: `hasSubtasks` stands outside the column check.
        if ((!hidden.contains(QStringLiteral("progress")) && groupish) || hasSubtasks) {
            if (QWidget *progress = workflowProgressCell(controller, item, task)) chips << progress;
        }
        if (!chips.isEmpty()) addIndented(workflowWrap(chips, 4, 4), 6);
        leadRow->addWidget(bodyCell, 1);
        row->addWidget(lead, {true, std::nullopt});
        auto *actions = new QWidget;
        actions->setObjectName(QStringLiteral("workflow-actions-") + item.id());
        auto *pack = new QHBoxLayout(actions);
        pack->setContentsMargins(0, 0, 0, 0);
        pack->setSpacing(2);
        if (!hidden.contains(QStringLiteral("status")) && page.hooks().status) {
            if (QWidget *status = page.hooks().status(page, item)) pack->addWidget(status);
        }
        // The bubble only while the item has unread notes.
        if (ZidurezController *c = ctl; c->noteSummary()
            && c->noteSummary()->of(item.workflowType(), item.id()).unread > 0)
            pack->addWidget(workflowNotesButton(ctl, item, true));
        if (page.hooks().mobileMenu) {
            if (QWidget *menu = page.hooks().mobileMenu(page, item, items, index)) pack->addWidget(menu);
        }
        // In list rows this control is offered in the narrow shape alone; cards take it at both
        // widths.
        if (page.hooks().removeButton) {
            if (QWidget *remove = page.hooks().removeButton(page, item)) pack->addWidget(remove);
        }
        row->addWidget(actions);
    }
    // The 8 on the right matches the header's right margin, so the actions end on the same line as
    // their column title. A wide row starts at 0, where the "#" column starts.
    row->setContentsMargins(wide ? 0 : 8, 0, 8, 0);
    // The header's columns stand 8 apart: so do the wide row's cells under them.
    if (wide) row->setSpacing(8);

    // Selection and place are captured by the painter as they are now. A change reaches the screen
    // because signatureOf includes selection, index and item count, which makes the row again.
    const bool selected = page.isSelected(item);
    const bool first = index == 0;
    const bool last = index + 1 == int(items.size());
    // rebuildHeader uses the same width limit, so a wide row can count on a header above it.
    const bool headerShown = wide;
    QPointer<QWidget> pageGuard(&page);
    auto painter = [selected, first, last, headerShown, pageGuard](QPainter &p, const QRectF &rect, const MvPressState &state) {
        if (!pageGuard) return;
        // Read at paint time and not captured, so the fill and line colours come from the palette
        // in force.
        const ZidurezPalette pal = ZidurezPalette::of(pageGuard);
        p.setRenderHint(QPainter::Antialiasing);
        const double r = 12;
        QPainterPath path;
        // The table's box has corners of 12. The first row has to follow them at the top when no
        // header covers them, and the last row follows them at the bottom, or a hover fill would
        // stick out of the box.
        const bool roundTop = first && !headerShown;
        path.addRoundedRect(rect, 0, 0);
        if (roundTop || last) {
            path = QPainterPath();
            const double tl = roundTop ? r : 0, bl = last ? r : 0;
            path.moveTo(rect.left(), rect.top() + tl);
            // The box corner is the control point of each curve. With a radius of 12 the path goes
            // from 12 below the corner to 12 beside it, and a radius of 0 leaves a square corner.
            if (tl > 0) path.quadTo(rect.topLeft(), QPointF(rect.left() + tl, rect.top()));
            path.lineTo(rect.right() - tl, rect.top());
            if (tl > 0) path.quadTo(rect.topRight(), QPointF(rect.right(), rect.top() + tl));
            path.lineTo(rect.right(), rect.bottom() - bl);
            if (bl > 0) path.quadTo(rect.bottomRight(), QPointF(rect.right() - bl, rect.bottom()));
            path.lineTo(rect.left() + bl, rect.bottom());
            if (bl > 0) path.quadTo(rect.bottomLeft(), QPointF(rect.left(), rect.bottom() - bl));
            path.closeSubpath();
        }
        // Selection wins over hover, so a selected row does not change under the pointer.
        if (selected) p.fillPath(path, pal.accentSoft());
        else if (state.hovered) p.fillPath(path, rowTint(pal.hover, 0.5));
        // Each row draws the line above itself. The first row of a narrow list has nothing above
        // it and draws none. The half pixel puts a line of width 1 on one pixel row.
        if (!first || headerShown) {
            p.setPen(QPen(pal.rowLine(), 1));
            p.drawLine(QPointF(rect.left(), rect.top() + 0.5), QPointF(rect.right(), rect.top() + 0.5));
        }
    };
    QWidget *hosted = page.aiHost(item, content, QPointF(-1, -1));
    QWidget *entry = rowWrapEntry(page, index, items, hosted, painter, QMargins(0, 0, 0, 0));
    // A row with a single line of title still offers a press area 48 high.
    entry->setMinimumHeight(48);
    return entry;
}

// ---- cards ---------------------------------------------------------------------------------------

QString rowDocumentPreview(const ZidurezController &controller, const QString &id)
{
    for (const TaskDocument &document : controller.documents()) {
        if (document.id() != id) continue;
        QString text = noteTextFromHtml(document.content()).trimmed();
        // A document whose markup holds no text leaves the loop and ends at the same "No content"
        // as an id that is not found.
        if (text.isEmpty()) break;
        // Steps by visible characters and not by code units, so a letter with combining marks or
        // an emoji made of several parts is not cut in half.
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        int count = 0;
        qsizetype end = 0;
        while (count < 160) {
            const qsizetype next = finder.toNextBoundary();
            // The finder gives -1 past the end, so a text of ten characters stops after ten steps
            // with `end` at its full length.
            if (next < 0) break;
            end = next;
            ++count;
        }
        // `end` is a position in code units, while 160 counts visible characters: 160 emoji of two
        // units each give an `end` of 320.
        return text.left(end);
    }
    return QCoreApplication::translate("WorkflowPage", "No content");
}

std::optional<QString> rowCardUrgency(const ZidurezController &controller, const WorkflowItem &item, const TaskItem *task)
{
    const QString &type = item.workflowType();
    // A task's urgency comes from the resolved task. The other types are looked up by id in the
    // controller's lists, and an item found in none of them has no urgency.
    if (type == u"task") return task ? task->urgency() : std::nullopt;
    if (type == u"document") {
        for (const TaskDocument &d : controller.documents())
            if (d.id() == item.id()) return d.urgency();
    } else if (type == u"group") {
        for (const TaskGroup &g : controller.groups())
            if (g.id() == item.id()) return g.urgency();
    } else if (type == u"sprint") {
        for (const Sprint &s : controller.sprints())
            if (s.id() == item.id()) return s.urgency();
    }
    return std::nullopt;
}

// Stacks the parts a card shows outside zen mode: document preview, chips, description, latest
// note, progress and AI signal. Each part brings its own gap before or after it, so leaving one
// out leaves no double space.
QWidget *rowCardBody(WorkflowPageView &page, const WorkflowItem &item, const TaskItem *task)
{
    ZidurezController &controller = *page.controller();
    const ZidurezPalette palette = ZidurezPalette::of(&page);
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("workflow-card-body-") + item.id());
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 10, 0, 0);
    column->setSpacing(0);
    const QString &type = item.workflowType();
    if (type == u"document") {
        auto *preview = rowLabel(rowDocumentPreview(controller, item.id()), MvText::small(palette.textSecondary), body, 2);
        preview->setObjectName(QStringLiteral("workflow-doc-preview-") + item.id());
        column->addWidget(preview);
        column->addSpacing(8);
    }
    QList<QWidget *> chips;
    if (type == u"task" || type == u"sprint") {
        if (QWidget *groups = workflowGroupWrap(controller, item)) chips << groups;
    }
    // The pill is added with no urgency set as well, so the chip line is there on each card. The
    // text is empty when no localisation is at hand.
    const std::optional<QString> urgency = rowCardUrgency(controller, item, task);
    const QColor urgencyColor = workflowUrgencyColor(urgency, palette);
    const auto l10n = l10nOf(&page);
    auto *pill = new WorkflowChip(l10n ? urgencyLabel(urgency, *l10n) : QString(), urgencyColor,
                                  rowTint(urgencyColor, 0.14));
    pill->setObjectName(QStringLiteral("workflow-urgency-") + item.id());
    chips << pill;
    if (task && task->dueDate()) {
        if (QWidget *due = workflowDeadlineChip(controller, task->dueDate(), &page)) chips << due;
    }
    // On a card the tag chips are shown for documents; tasks and groups do without them here,
    // unlike in the list.
    if (type == u"document") chips << workflowTagChips(controller, item, task);
    column->addWidget(workflowWrap(chips, 6, 6));
    std::optional<QString> description;
    if (type == u"task" && task) description = task->description();
    if (type == u"group") {
        for (const TaskGroup &g : controller.groups())
            if (g.id() == item.id()) description = g.description();
    }
    // A description of nothing but spaces or line breaks counts as empty and takes no room.
    if (description && !description->trimmed().isEmpty()) {
        column->addSpacing(8);
        column->addWidget(rowLabel(*description, MvText::small(palette.textSecondary), body, 2));
    }
    // A document already shows two lines of its own text, so the note line is kept for the other
    // types.
    if (type != u"document" && item.noteText() && !item.noteText()->isEmpty()) {
        column->addSpacing(8);
        column->addWidget(workflowNotesPreview(&controller, item, page.windowWidth() >= kRowCardsWide));
    }
    // Groups and sprints count their tasks, so they show progress whatever they hold; a task needs
    // a list of subtasks that is not empty.
    const bool progressShown = type == u"group" || type == u"sprint" || (task && task->subtasks() && !task->subtasks()->empty());
    if (progressShown) {
        column->addSpacing(10);
        if (QWidget *progress = workflowProgress(controller, item, task, std::nullopt, false)) column->addWidget(progress);
    }
    if (type == u"task") {
        // The gap is smaller under a progress bar: 10 before the bar and 6 after it, or 10 alone
        // without one.
        column->addSpacing(progressShown ? 6 : 10);
        auto *signal = new MvAiSignalTaskPill(item.id(), 0);
        signal->setObjectName(QStringLiteral("workflow-ai-signal-") + item.id());
        column->addWidget(signal, 0, Qt::AlignLeft);
    }
    return body;
}

// Builds the header line, the subtask list and, outside zen mode, the card body, then wraps them
// for tap, menu and drop. `wide` chooses the controls: a wide card has the notes button and the
// full menu, a narrow one has its number in the handle and leaves the notes to its tab.
QWidget *rowCardSurface(WorkflowPageView &page, int index, const std::vector<WorkflowItem> &items, bool wide)
{
    ZidurezController &controller = *page.controller();
    const WorkflowItem &item = items[std::size_t(index)];
    const TaskItem *task = page.task(item);
    const ZidurezPalette palette = ZidurezPalette::of(&page);
    const bool zen = page.zen();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QWidget(content);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *glyphBox = rowIndented(rowTypeGlyph(page, item, task, nullptr), 0, 2);
    row->addWidget(glyphBox, 0, Qt::AlignTop);
    const double lineHeight = zenLineHeight(&page, MvText::title(palette.text));
    // Where the title's first line begins: the type line's height plus the text column's 1 of top
    // margin and 2 of spacing. With a type line of 14 this is 17, and the chevron centres itself
    // on that title line. Changing those margins means changing this 3.
    const double top = zenLineHeight(&page, MvText::overline(palette.text)) + 3;
    row->addSpacing(4);
    row->addWidget(rowTitleChevron(page, item, task, lineHeight, top), 0, Qt::AlignTop);
    row->addSpacing(5);
    auto *texts = new QWidget(header);
    auto *textColumn = new QVBoxLayout(texts);
    textColumn->setContentsMargins(0, 1, 0, 0);
    textColumn->setSpacing(2);
    auto *typeLine = new QWidget(texts);
    auto *typeRow = new QHBoxLayout(typeLine);
    typeRow->setContentsMargins(0, 0, 0, 0);
    typeRow->setSpacing(10);
    typeRow->addWidget(rowLabel(workflowTypeName(item.workflowType()).toUpper(), MvText::overline(palette.textFaint), typeLine));
    // Zen mode leaves out the body with its progress bar, so a small bar of 28 stands beside the
    // type name instead.
    if (zen && workflowHasSubtasks(item, task)) {
        if (QWidget *progress = workflowProgress(controller, item, task, 28, true)) typeRow->addWidget(progress);
    }
    typeRow->addStretch(1);
    textColumn->addWidget(typeLine);
    auto *title = new MvAiText(item.title(), texts);
    title->setObjectName(QStringLiteral("workflow-title-") + item.id());
    title->setStyle(MvText::title(palette.text));
    title->setMaxLines(3);
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (item.workflowType() == u"task") {
        MvAiSignalTitle::Options options;
        // Signals beside the title are for zen mode; the full card has a signal pill in its body
        // and would otherwise show them twice.
        options.showTaskSignals = zen;
        textColumn->addWidget(new MvAiSignalTitle(item.id(), title, options, texts));
    } else {
        textColumn->addWidget(title);
    }
    row->addWidget(texts, 1);
    auto *controls = new QWidget(header);
    controls->setObjectName(QStringLiteral("workflow-actions-") + item.id());
    auto *pack = new QHBoxLayout(controls);
    pack->setContentsMargins(6, 0, 0, 0);
    pack->setSpacing(2);
    // A wide card has its number in the timeline circle, so the handle shows the grip alone; a
    // narrow card has no timeline and gets 40 of width for grip and number.
    if (wide) pack->addWidget(new WorkflowHandle(&page, item, items, {index, 28, 28, false, false}));
    else pack->addWidget(new WorkflowHandle(&page, item, items, {index, 40, 28, true, false}));
    if (page.hooks().status) {
        if (QWidget *status = page.hooks().status(page, item)) pack->addWidget(status);
    }
    if (wide) pack->addWidget(workflowNotesButton(&controller, item, false));
    // Both hooks take the same arguments, so one call serves the two widths. The reference saves a
    // copy of the callback.
    const auto &menuHook = wide ? page.hooks().menu : page.hooks().mobileMenu;
    if (menuHook) {
        if (QWidget *menu = menuHook(page, item, items, index)) pack->addWidget(menu);
    }
    if (page.hooks().removeButton) {
        if (QWidget *remove = page.hooks().removeButton(page, item)) pack->addWidget(remove);
    }
    row->addWidget(controls, 0, Qt::AlignTop);
    column->addWidget(header);
    const bool hasSubtasks = workflowHasSubtasks(item, task);
    // The same rule as in rowListRow; the two have to stay alike, or a task could be edited in one
    // view and not in the other.
    const bool editable = hasSubtasks && controller.canEditTask(*task) && !controller.uncertainTaskWrites().contains(task->id())
                          && !page.isLeaving(item);
    if (QWidget *subtasks = workflowZenSubtasks(&controller, item, task, hasSubtasks && page.subtasksOpen(task->id()),
                                                editable, 38))
        column->addWidget(subtasks);
    if (!zen) column->addWidget(rowCardBody(page, item, task));

    // Captured like a list row's selection, and renewed in the same way when the signature
    // changes.
    const bool selected = page.isSelected(item);
    QPointer<QWidget> guard(&page);
    auto painter = [selected, guard](QPainter &p, const QRectF &rect, const MvPressState &state) {
        if (!guard) return;
        const ZidurezPalette pal = ZidurezPalette::of(guard);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in on each side, so the border of width 1 falls on whole pixels inside the
        // widget.
        const QRectF box = rect.adjusted(0.5, 0.5, -0.5, -0.5);
        const QColor shadow = pal.isDark ? QColor(0, 0, 0, 90) : QColor(20, 20, 40, 22);
        mvPaintShadows(p, box, 12, {MvShadow{shadow, QPointF(0, 2), 8, -2}});
        QColor fill = selected ? pal.accentSoft() : pal.surface;
        // The factor is a percentage by which the brightness is divided. 102 makes a light card
        // slightly darker, while 90, being under 100, makes a dark card lighter. A selected card
        // keeps its fill.
        if (state.hovered && !selected) fill = fill.darker(pal.isDark ? 90 : 102);
        mvPaintOutlinedBox(p, box, selected ? pal.accent : pal.border, fill, 12);
    };
    // Zen cards carry less and get more air around it: 20 instead of 14 on each side.
    const int pad = zen ? 20 : 14;
    QWidget *hosted = page.aiHost(item, content, QPointF(-1, 1), 12);
    return rowWrapEntry(page, index, items, hosted, painter, QMargins(pad, pad, pad, pad));
}

// The timeline strip of a wide card: the line and the numbered circle.
class RowTimeline : public QWidget {
public:
    RowTimeline(int number, bool first, bool last, QWidget *parent) : QWidget(parent), m_number(number), m_first(first), m_last(last)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("workflow-timeline"));
    }
    // A single card is first and last at once and has nothing to be joined to, so it shows the
    // circle without a line.
    bool lineShown() const { return !(m_first && m_last); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ZidurezPalette pal = ZidurezPalette::of(this);
        // The circle sits at a fixed height near the card's header: with its centre at 22 and a
        // radius of 11 it covers 11 to 33, however tall the card is.
        const double cx = width() / 2.0;
        const double cy = 22;
        const double radius = 11;
        p.setPen(QPen(pal.border, 1));
        if (!(m_first && m_last)) {
            // The line starts at the first card's circle and ends at the last one's. In between it
            // runs the full height of the strip, so the strips of neighbouring cards read as one
            // line.
            const double top = m_first ? cy : 0;
            const double bottom = m_last ? cy : height();
            p.drawLine(QPointF(cx, top), QPointF(cx, bottom));
        }
        // Drawn after the line and filled with the surface colour, so the line does not run
        // through the number.
        p.setBrush(pal.surface);
        p.drawEllipse(QPointF(cx, cy), radius, radius);
        MvTextStyle style = MvText::caption(pal.textSecondary, 500);
        p.setFont(style.font(this, font()));
        p.setPen(pal.textSecondary);
        p.drawText(QRectF(cx - radius, cy - radius, 2 * radius, 2 * radius), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
    bool m_first;
    bool m_last;
};

// Lays the wide card out 32 in from the left over its timeline strip, or the narrow card under its
// notes tab, and keeps the gap below.
class RowCardFrame : public QWidget {
public:
    RowCardFrame(QWidget *card, RowTimeline *timeline, int left, int top, int gap, QWidget *parent)
        : QWidget(parent), m_card(card), m_timeline(timeline), m_left(left), m_top(top), m_gap(gap)
    {
        // The frame takes over both widgets, so deleting it deletes them. It uses no layout and
        // places them itself in resizeEvent.
        card->setParent(this);
        if (timeline) timeline->setParent(this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    bool hasHeightForWidth() const override { return true; }
    // With a width of 400, a left inset of 32 and a gap of 16, a card that is 100 high at 368
    // gives 116. resizeEvent has to use the same width, or the card would be cut off or leave a
    // hole.
    int heightForWidth(int width) const override { return m_top + rowHeightOf(m_card, std::max(0, width - m_left)) + m_gap; }
    // Before the first layout the width is 0, and a card measured at 0 would be absurdly tall, so
    // 400 stands in until the real width is known.
    QSize sizeHint() const override { return {400, heightForWidth(width() > 0 ? width() : 400)}; }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const int h = rowHeightOf(m_card, std::max(0, width() - m_left));
        m_card->setGeometry(m_left, m_top, std::max(0, width() - m_left), h);
        if (m_timeline) {
            // The strip takes the frame's whole height with the gap below the card, so its line
            // reaches the next card's strip.
            m_timeline->setGeometry(0, 0, 24, height());
            m_timeline->lower();
        }
    }

private:
    QWidget *m_card;
    RowTimeline *m_timeline;
    int m_left;
    int m_top;
    int m_gap;
};

// Chooses between two frames by window width. A narrow card is wrapped by the anchor of its notes
// tab and has no timeline; a wide one stands 32 to the right of the strip with its number.
QWidget *rowCard(WorkflowPageView &page, int index, const std::vector<WorkflowItem> &items)
{
    const WorkflowItem &item = items[std::size_t(index)];
    const bool last = index + 1 == int(items.size());
    const bool zen = page.zen();
    if (page.windowWidth() < kRowCardsWide) {
        QWidget *surface = rowCardSurface(page, index, items, false);
        auto *bubble = new NotesBubbleButton(page.controller(), item.workflowType(), item.id(), NoteBubbleStyle::tab,
                                             QCoreApplication::translate("WorkflowPage", "Notes for %1").arg(item.title()), true);
        bubble->setObjectName(QStringLiteral("workflow-notes-tab-") + item.id());
        auto *anchored = new NoteTabAnchor(surface, bubble, 14);
        // The anchor keeps the tab's 11 above the card itself: the frame adds nothing on top.
        auto *frame = new RowCardFrame(anchored, nullptr, 0, 0, zen ? 16 : 12, nullptr);
        frame->setObjectName(QStringLiteral("workflow-card-narrow-") + item.id());
        return frame;
    }
    QWidget *surface = rowCardSurface(page, index, items, true);
    auto *timeline = new RowTimeline(index + 1, index == 0, last, nullptr);
    // The last card adds no gap below itself; the others add 16, or 22 in zen mode.
    auto *frame = new RowCardFrame(surface, timeline, 32, 0, last ? 0 : (zen ? 22 : 16), nullptr);
    frame->setObjectName(QStringLiteral("workflow-card-") + item.id());
    return frame;
}

} // namespace

// ---- drag payload --------------------------------------------------------------------------------

QVariant workflowDragValue(const WorkflowRef &ref) { return QStringList{ref.type(), ref.itemId()}; }

// The reverse of workflowDragValue: exactly two strings, the type first and the id second. A value
// of another kind turns into a list of a different length and gives none, so drop code has to
// check the result.
std::optional<WorkflowRef> workflowDragRef(const QVariant &value)
{
    const QStringList parts = value.toStringList();
    if (parts.size() != 2) return std::nullopt;
    return WorkflowRef(parts[0], parts[1]);
}

// ---- drop target ---------------------------------------------------------------------------------

class WorkflowDrop::Outline : public QWidget {
public:
    // A layer of its own, because the child covers the whole drop widget and would hide what that
    // widget painted itself. It lets the mouse through to the row below.
    explicit Outline(WorkflowDrop *drop) : QWidget(drop), m_drop(drop) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_drop->hovering()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ZidurezPalette::of(this).accent, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
    }

private:
    WorkflowDrop *m_drop;
};

WorkflowDrop::WorkflowDrop(QWidget *child, bool enabled, OnDrop onDrop, QWidget *parent)
    : QWidget(parent), m_child(child), m_enabled(enabled), m_onDrop(std::move(onDrop))
{
    setObjectName(QStringLiteral("workflow-drop"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The drop widget adopts the child and sizes it in resizeEvent. A null child is allowed and
    // measures 0.
    if (child) child->setParent(this);
    m_outline = new Outline(this);
    m_target = new DragTarget(this);
    // Drags of another kind are refused here, so the handlers below deal with Flow items alone.
    // Their value is still parsed, as the kind says nothing about its shape.
    m_target->accepts = [this](const DragPayload &payload, QPoint) {
        return m_enabled && payload.kind == QLatin1String(kWorkflowDragKind);
    };
    m_target->onMove = [this](const DragPayload &, QPoint) {
        // Moves arrive all the time during a drag; the flag limits the repaint to the first one.
        if (!m_hover) {
            m_hover = true;
            m_outline->update();
        }
    };
    m_target->onLeave = [this](const DragPayload &) {
        m_hover = false;
        m_outline->update();
    };
    m_target->onDrop = [this](const DragPayload &payload, QPoint local) {
        // The outline is cleared before the drop is acted on, and dropAt comes last, because the
        // move it starts may replace this very row.
        m_hover = false;
        m_outline->update();
        const std::optional<WorkflowRef> ref = workflowDragRef(payload.value);
        if (!ref) return;
        // The preview's corner decides: it keeps the offset at which the handle was grabbed.
        QPoint grab;
        // Without a running session the grab offset stays 0, and the pointer itself decides.
        if (DragSession *session = DragKit::of(this).current()) grab = session->preview().grab;
        // With the pointer at 50 in this row and the handle grabbed 20 below its top, the compared
        // height is 30. A drop is thus judged by where the picture's top stands.
        dropAt(*ref, QPointF(local - grab));
    };
}

void WorkflowDrop::dropAt(const WorkflowRef &ref, QPointF corner)
{
    // Asked again although the target has already refused drags while disabled, since dropAt can
    // be called directly. A drop without a callback does nothing.
    if (!m_enabled || !m_onDrop) return;
    m_onDrop(ref, workflowDropAfter(corner.y(), height()));
}

QSize WorkflowDrop::sizeHint() const { return m_child ? m_child->sizeHint() : QSize(); }
// A minimum width of 0 lets the row shrink with the window; the minimum height is what the child
// needs at the present width.
QSize WorkflowDrop::minimumSizeHint() const { return {0, heightForWidth(width())}; }
int WorkflowDrop::heightForWidth(int width) const { return rowHeightOf(m_child, width); }

void WorkflowDrop::resizeEvent(QResizeEvent *)
{
    if (m_child) m_child->setGeometry(rect());
    m_outline->setGeometry(rect());
    // The outline has to stay above the child, or the child would paint over it.
    m_outline->raise();
}

// ---- handle --------------------------------------------------------------------------------------

WorkflowHandle::WorkflowHandle(WorkflowPageView *page, const WorkflowItem &item, std::vector<WorkflowItem> items,
                               Options options, QWidget *parent)
    : QWidget(parent), m_page(page), m_item(item), m_items(std::move(items)), m_options(options)
{
    setObjectName(QStringLiteral("workflow-handle-") + item.workflowType() + u'-' + item.id());
    setFixedSize(int(options.width), int(options.height));
    // Focus by Tab or click is what makes the Alt and arrow keys in keyPressEvent reachable.
    setFocusPolicy(Qt::StrongFocus);
    // Kept for tooltip, cursor and gesture, which are set up once. Starting a drag and moving by
    // key ask the page again, as its state may have changed since.
    m_enabled = page && page->enabled();
    // A registration waiting to be sent is a cause the user can act on: it is named.
    const std::optional<QString> waiting =
        !m_enabled && page && page->controller() ? page->controller()->focusTimeWaitingText() : std::nullopt;
    setToolTip(m_enabled ? QCoreApplication::translate("WorkflowPage", "Reorder %1. Use Alt and the arrow keys to move").arg(item.title())
                         : waiting.value_or(QCoreApplication::translate("WorkflowPage", "Reordering unavailable")));
    setCursor(m_enabled ? Qt::OpenHandCursor : Qt::ArrowCursor);
    if (m_enabled) {
        // Without permission to reorder no gesture is made at all, so a press on the handle cannot
        // turn into a drag.
        auto *gesture = new DragGesture(this);
        // startDrag returns nothing, so the gesture is given the session the drag kit holds
        // afterwards.
        gesture->start = [this](QPoint press, QPoint global) -> DragSession * {
            startDrag(press, global);
            return DragKit::of(this).current();
        };
    }
}

WorkflowHandle::~WorkflowHandle()
{
    // A source gone during its drag still clears the engine's flag.
    if (m_dragging && m_page) {
        if (WorkflowDragFlag *flag = WorkflowDragFlag::of(m_page->appContext())) flag->setActive(false);
    }
}

QSize WorkflowHandle::sizeHint() const { return {int(m_options.width), int(m_options.height)}; }

void WorkflowHandle::startDrag(QPoint press, QPoint global)
{
    if (!m_page || !m_page->enabled()) return;
    DragPreview preview;
    // The picture is drawn from the title alone, 240 wide, so dragging a tall card does not cover
    // the list with its copy.
    preview.picture = dragCardPicture(this, m_item.title(), 240, 1);
    const QPoint handleTopLeft = mapToGlobal(QPoint(0, 0));
    // The preview is anchored like the handle: its corner keeps the grab offset.
    preview.grab = press - handleTopLeft;
    DragSession *session = DragKit::of(this).begin(this, {QString::fromLatin1(kWorkflowDragKind), workflowDragValue(workflowRef(m_item))},
                                                    global, preview);
    // If the kit begins no session, nothing has been marked yet and there is nothing to undo. The
    // flag and the dimming therefore come after this check.
    if (!session) return;
    m_dragging = true;
    if (WorkflowDragFlag *flag = WorkflowDragFlag::of(m_page->appContext())) flag->setActive(true);
    // The widget owns the effect once it is set; `m_dim` is merely a way to reach it.
    m_dim = new QGraphicsOpacityEffect(this);
    m_dim->setOpacity(0.4);
    setGraphicsEffect(m_dim);
    QPointer<WorkflowHandle> self(this);
    connect(session, &DragSession::finished, this, [self](DragEnd) {
        if (self) self->endDrag();
    });
}

void WorkflowHandle::endDrag()
{
    // Cleared first, so that the destructor does not switch the flag off a second time.
    m_dragging = false;
    // This deletes the effect, and the pointer to it has to be cleared right after.
    setGraphicsEffect(nullptr);
    m_dim = nullptr;
    if (WorkflowDragFlag *flag = WorkflowDragFlag::of(m_page ? m_page->appContext() : nullptr)) flag->setActive(false);
}

void WorkflowHandle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ZidurezPalette pal = ZidurezPalette::of(this);
    if (hasFocus()) mvFocusRing(p, QRectF(rect()).adjusted(1, 1, -1, -1), 6, true);
    const QImage grip = ZidurezIcon::render(QStringLiteral("grip-vertical"), QSize(15, 15) * devicePixelRatioF(), pal.textFaint);
    const QString number = QString::number(m_options.index + 1);
    MvTextStyle style = MvText::small(pal.textFaint);
    QFont font = style.font(this, this->font());
    QFontMetricsF metrics(font);
    // Scaled down to fit the box.
    double textWidth = metrics.horizontalAdvance(number);
    // What is left for the number. Under the grip it is the width less 2; beside it the grip's 15,
    // the gap of 4 and another 4 go off, so a handle 52 wide leaves 29 and one of 40 leaves 17.
    const double room = m_options.vertical ? width() - 2 : width() - 15 - 4 - 4;
    // A number 34 wide in a room of 17 is scaled by one half. A room of 0 or less is passed over,
    // since it would give a font size of nothing.
    if (m_options.showNumber && textWidth > room && room > 0) {
        const double shrink = room / textWidth;
        // A font sized in points reports a pixel size of -1, so whichever size is set is the one
        // scaled. The pixel size is kept at 1 or more, as 0 is not a valid size.
        if (font.pixelSize() > 0) font.setPixelSize(std::max(1, int(font.pixelSize() * shrink)));
        else font.setPointSizeF(font.pointSizeF() * shrink);
        metrics = QFontMetricsF(font);
        textWidth = metrics.horizontalAdvance(number);
    }
    p.setFont(font);
    p.setPen(pal.textFaint);
    if (!m_options.showNumber) {
        p.drawImage(QRectF((width() - 15) / 2.0, (height() - 15) / 2.0, 15, 15), grip);
    } else if (m_options.vertical) {
        // Grip and number are centred as one block, with no gap between them.
        const double total = 15 + metrics.height();
        const double top = (height() - total) / 2;
        p.drawImage(QRectF((width() - 15) / 2.0, top, 15, 15), grip);
        p.drawText(QRectF(0, top + 15, width(), metrics.height()), Qt::AlignCenter, number);
    } else {
        // Centres grip, gap and number together: a number 8 wide makes 27, which in a handle of 52
        // starts at 12.5. The text then begins 19 further on, behind the 15 of the grip and the 4
        // of the gap.
        const double total = 15 + 4 + textWidth;
        const double left = (width() - total) / 2;
        p.drawImage(QRectF(left, (height() - 15) / 2.0, 15, 15), grip);
        p.drawText(QRectF(left + 19, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, number);
    }
}

void WorkflowHandle::keyPressEvent(QKeyEvent *event)
{
    const bool arrow = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down;
    if (m_page && m_page->enabled() && arrow && event->modifiers().testFlag(Qt::AltModifier)) {
        // Holding the key does not repeat the move.
        if (!event->isAutoRepeat()) {
            m_page->moveWorkflowStep(m_item, m_items, m_options.index, event->key() == Qt::Key_Up ? -1 : 1);
        }
        // Repeats are accepted too, though they move nothing; passed on, a held key could scroll
        // the list around the row.
        event->accept();
        return;
    }
    // Other keys, and arrows while reordering is off, go the usual way to the parent.
    QWidget::keyPressEvent(event);
}

// ---- entry ---------------------------------------------------------------------------------------

WorkflowEntry::WorkflowEntry(WorkflowPageView *page, bool leaving, QWidget *parent)
    : QWidget(parent), m_page(page), m_leaving(leaving), m_leave(this, leaving ? 0 : 1)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Each step of the leave animation places the content again, and place() tells the layout, so
    // the rows below move up little by little. The value is 1 for an item that stays and 0 for one
    // that is gone.
    m_leave.onStep = [this] { place(); };
}

// Brings the entry up to date with the item at `index`. Equal signatures keep the widgets and pass
// on what the signature leaves out on purpose, the status and the task behind the menus; a
// different one makes the row or card again. The caller has to compute the signature from the same
// list and index.
void WorkflowEntry::apply(int index, const std::vector<WorkflowItem> &items, const QString &signature)
{
    // A page that is gone or an index outside the list leaves the entry as it was.
    if (!m_page || index < 0 || index >= int(items.size())) return;
    const WorkflowItem &item = items[std::size_t(index)];
    setObjectName(QStringLiteral("workflow-row-") + item.workflowType() + u'-' + item.id());
    const bool leaving = m_page->isLeaving(item);
    const bool leavingChanged = leaving != m_leaving;
    if (leavingChanged) {
        m_leaving = leaving;
        // Runs in both directions: an item that comes back while it is fading grows to full height
        // again from where it stands.
        m_leave.animateTo(leaving ? 0 : 1, MvMotion::d(this, leaveDuration), MvCurve::easeInCubic);
    }
    const TaskItem *task = m_page->task(item);
    // The signature ignores a task's status, so an equal one may still hide a newer task.
    // Comparing the addresses of the fields finds that out without reading them; `m_task` keeps
    // the earlier fields alive, so their address cannot be used again for new ones.
    if (signature == m_signature && m_content && task && (!m_task || &m_task->fields() != &task->fields())) {
        for (TaskContextMenuRegion *region : m_content->findChildren<TaskContextMenuRegion *>()) region->setTask(*task);
    }
    // Stored after the comparison above, which needs the earlier task.
    m_task = task ? std::optional<TaskItem>(*task) : std::nullopt;
    const bool rebuilt = signature != m_signature || !m_content;
    if (rebuilt) {
        m_signature = signature;
        QWidget *next = m_page->cards() ? rowCard(*m_page, index, items) : rowListRow(*m_page, index, items);
        next->setParent(this);
        // A child added to a parent that is already on screen stays hidden until it is shown.
        next->show();
        // Deleted later and not at once, because this call may come from a control inside the old
        // content. Hidden in the meantime, it does not lie over the new row.
        if (m_content) m_content->deleteLater();
        if (m_content) m_content->hide();
        m_content = next;
        // Looked up once per build, since a kept row needs it on each refresh; null when the row
        // has no status control.
        m_status = m_content->findChild<WorkflowEntryStatus *>();
        ++m_builds;
        m_page->countBuiltEntry();
    } else if (m_status && m_item && !m_item->isSameAs(item)) {
        // The signature is equal and yet the item differs, so the difference lies in the status,
        // which itemShownKey leaves out. The control takes the new copy and the row stays.
        m_status->setItem(item);
    }
    m_item = item;
    // A kept row keeps its height: telling the list it may have changed would measure every row of
    // the list again.
    if (rebuilt || leavingChanged) place();
}

int WorkflowEntry::contentHeight(int width) const { return rowHeightOf(m_content, width); }

// The content's height times the leave value, rounded up: 57 at one half gives 29. The value is
// capped at 1, and at 0 the entry takes no room at all.
int WorkflowEntry::heightForWidth(int width) const
{
    const double v = m_leave.value();
    if (v <= 0) return 0;
    return int(std::ceil(contentHeight(width) * std::min(1.0, v)));
}

QSize WorkflowEntry::sizeHint() const { return {400, heightForWidth(width() > 0 ? width() : 400)}; }

void WorkflowEntry::resizeEvent(QResizeEvent *) { place(); }

// The content keeps its full height while the entry around it shrinks, so a leaving row is cut off
// from below and not squeezed.
void WorkflowEntry::place()
{
    const double v = m_leave.value();
    if (m_content) {
        m_content->setVisible(v > 0);
        m_content->setGeometry(0, 0, width(), contentHeight(width()));
    }
    // The fade sits on the content: the list's own item fades the entry itself.
    if (m_content) {
        // The effect is there during the fade alone. At rest it is removed, since a graphics
        // effect makes Qt draw the content to an off-screen image first.
        if (v < 1) {
            auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_content->graphicsEffect());
            if (!effect) {
                effect = new QGraphicsOpacityEffect(m_content);
                m_content->setGraphicsEffect(effect);
            }
            effect->setOpacity(std::clamp(v, 0.0, 1.0));
        } else if (m_content->graphicsEffect()) {
            m_content->setGraphicsEffect(nullptr);
        }
    }
    // The layout asks for the height again only when told, so without this the leave animation
    // would not move the rows below.
    updateGeometry();
}

// ---- table ---------------------------------------------------------------------------------------

WorkflowTable::WorkflowTable(WorkflowPageView *page, bool cards, QWidget *parent) : QWidget(parent), m_page(page), m_cards(cards)
{
    setObjectName(cards ? QStringLiteral("workflow-cards") : QStringLiteral("workflow-list"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_layout = new QVBoxLayout(this);
    // The list leaves 1 free on each side for the border drawn in paintEvent; cards have no common
    // box and need no margin.
    m_layout->setContentsMargins(cards ? 0 : 1, cards ? 0 : 1, cards ? 0 : 1, cards ? 0 : 1);
    m_layout->setSpacing(0);
    QPointer<WorkflowTable> self(this);
    // Called by the list when it needs a row, which may be long after setItems, so it looks up the
    // item in the table's current list and checks the index again.
    m_list = new MvAnimatedSliverList([self](int index) -> QWidget * {
        if (!self || !self->m_page || index < 0 || index >= int(self->m_items.size())) return nullptr;
        const WorkflowItem &item = self->m_items[std::size_t(index)];
        // An item already leaving starts its entry at 0 instead of showing it in full and folding
        // it.
        auto *entry = new WorkflowEntry(self->m_page, self->m_page->isLeaving(item));
        entry->apply(index, self->m_items, self->signatureOf(index));
        // Each row paints in its own layer.
        entry->setAttribute(Qt::WA_OpaquePaintEvent, false);
        return entry;
    }, this);
    // A guess for rows not built yet; cards are about twice as tall as list rows.
    m_list->setEstimatedRowHeight(cards ? 120 : 56);
    m_list->setSuppress([self] { return self && self->m_page && self->m_page->userDragging(); });
    m_layout->addWidget(m_list);
}

// Null when no row has been built for the key, which callers have to check.
WorkflowEntry *WorkflowTable::entry(const QString &key) const { return qobject_cast<WorkflowEntry *>(m_list->lastBuilt(key)); }

QString WorkflowTable::itemShownKey(const WorkflowItem &item) const
{
    // What a row shows of its Flow item, without the status: the Flow's copy of a task takes the
    // task's status, and the row's status control is handed the new copy instead of the row being
    // made again. The item kept beside its key pins the fields the key was made from.
    const QString id = workflowKey(item);
    auto it = m_itemKeys.find(id);
    // A refresh asks for the key of each built row, so the JSON text is made again only for an
    // item that has changed.
    if (it != m_itemKeys.end() && it->first.isSameAs(item)) return it->second;
    Json shown = item.toJson();
    shown.erase("status");
    QString key = toQString(shown.dump());
    m_itemKeys.insert(id, {item, key});
    return key;
}

QString WorkflowTable::taskShownKey(const TaskItem &task) const
{
    // What a row shows of its task, without the status: the row's status control follows the
    // controller by itself, so a status change leaves the row as it is instead of making it again.
    // The task kept beside its key pins the fields the key was made from.
    auto it = m_taskKeys.find(task.id());
    // Equal addresses mean the same fields, so a task that has not been replaced costs one
    // comparison.
    if (it != m_taskKeys.end() && &it->first.fields() == &task.fields()) return it->second;
    Json shown = task.toJson();
    // The timestamps go with the status: a status change that also moved them would still alter
    // the key and have the row made again.
    for (const char *key : {"status", "customStatusId", "updatedAt", "completedAt"}) shown.erase(key);
    QString key = toQString(shown.dump());
    m_taskKeys.insert(task.id(), {task, key});
    return key;
}

// Gathers into one string what decides a row's look; WorkflowEntry::apply compares it with the
// last one. A new thing painted in rowListRow or rowCard belongs in here too, unless its widget
// follows the source by itself. Status is left out on purpose.
QString WorkflowTable::signatureOf(int index) const
{
    if (!m_page) return {};
    ZidurezController &controller = *m_page->controller();
    const WorkflowItem &item = m_items[std::size_t(index)];
    const TaskItem *task = m_page->task(item);
    const int w = m_page->windowWidth();
    // The class counts and not the width, so resizing a list from 900 to 1000 keeps its rows,
    // while passing 1100 makes them again with the extra columns.
    const int widthClass = m_cards ? (w >= kRowCardsWide ? 1 : 0) : (w >= kRowFull ? 2 : (w >= kRowWide ? 1 : 0));
    QString related;
    const QString &type = item.workflowType();
    if (type == u"document") {
        // A document card shows its text, urgency and tags, none of which the Flow item has to
        // carry, so the whole document goes in.
        for (const TaskDocument &d : controller.documents())
            if (d.id() == item.id()) related = toQString(jsonText(d.toJson()));
    } else if (type == u"group" || type == u"sprint") {
        // Progress of a group or sprint changes with other items, so its counts go in as text,
        // such as "3/5 1/2".
        const WorkflowProgressCounts counts = workflowProgressCounts(controller, item, task);
        related = QStringLiteral("%1/%2 %3/%4").arg(counts.done).arg(counts.total).arg(counts.tasksDone).arg(counts.tasksTotal);
        if (type == u"group") {
            for (const TaskGroup &g : controller.groups())
                if (g.id() == item.id()) related += toQString(jsonText(g.toJson()));
        }
    }
    QStringList hidden(m_page->hiddenColumns().begin(), m_page->hiddenColumns().end());
    // A set has no fixed order; without sorting, the same hidden columns could give two different
    // strings and needless rebuilds.
    hidden.sort();
    const QString taskKey = task ? taskShownKey(*task) : QStringLiteral("-");
    const qint64 notes = controller.noteSummary() ? controller.noteSummary()->revision() : 0;
    // Index and count are part of it because the handle shows the number and the painter rounds
    // the last row. For groups and tags the address of the list stands for its content, so a list
    // put in place of another counts as a change without being read.
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9|%10|%11|%12|%13|%14|%15")
        .arg(itemShownKey(item))
        .arg(taskKey)
        .arg(index)
        .arg(int(m_items.size()))
        .arg(int(m_page->isSelected(item)))
        .arg(int(m_page->zen()))
        .arg(widthClass)
        .arg(hidden.join(u','))
        .arg(int(m_page->enabled()))
        .arg(int(task && m_page->subtasksOpen(task->id())))
        .arg(related)
        .arg(quintptr(&controller.groups().items()), 0, 16)
        .arg(quintptr(&controller.tags().items()), 0, 16)
        .arg(ZidurezPalette::of(m_page).id)
        // Every list row shows the note line, and a narrow one its bubble only while a note is
        // unread; the narrow card's notes tab follows the counts by itself.
        .arg(!m_cards || w >= kRowCardsWide ? notes : qint64(0)) + (m_page->isLeaving(item) ? QStringLiteral("|leaving") : QString())
        // Due chips count days from today: a new day makes the row again.
        + u'|' + QString::number(m_today);
}

// The order matters: signatureOf and the row builder read the list and the day, so both are set
// before the keys are handed over.
void WorkflowTable::setItems(std::vector<WorkflowItem> items, bool sectionHeader)
{
    m_items = std::move(items);
    // The day is taken in local time from the controller's clock, so it turns at the user's
    // midnight.
    if (m_page && m_page->controller()) m_today = m_page->controller()->clock().now().toLocal().date().toJulianDay();
    m_sectionHeader = sectionHeader;
    if (!m_cards) rebuildHeader();
    // Keys identify rows, so an item that has moved takes its entry along. Rows not built yet are
    // skipped below and get the current data when the list asks for them.
    m_list->setKeys(workflowKeys(m_items));
    // Rows already built keep their widgets; only those whose content changed are made again.
    for (int i = 0; i < int(m_items.size()); ++i) {
        if (WorkflowEntry *built = entry(workflowKey(m_items[std::size_t(i)]))) built->apply(i, m_items, signatureOf(i));
    }
}

// The header depends on width class, hidden columns and palette alone, so it has a signature of
// its own and stays through changes of the items.
void WorkflowTable::rebuildHeader()
{
    if (!m_page) return;
    const int w = m_page->windowWidth();
    const bool wide = w >= kRowWide;
    const bool full = w >= kRowFull;
    const QSet<QString> hidden = m_page->hiddenColumns();
    QStringList sorted(hidden.begin(), hidden.end());
    sorted.sort();
    const QString signature = QStringLiteral("%1|%2|%3|%4").arg(int(wide)).arg(int(full)).arg(sorted.join(u',')).arg(ZidurezPalette::of(this).id);
    if (signature == m_headerSignature) return;
    m_headerSignature = signature;
    // The surface draws the line under the header: it follows the header's change.
    update();
    delete m_header;
    m_header = nullptr;
    // A narrow list has no header. The pointer is already null here, and paintEvent then leaves
    // out the line as well.
    if (!wide) return;
    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("workflow-list-header"));
    auto *row = new QHBoxLayout(m_header);
    // Together with the spacing of 8 this repeats the margins of a wide row; otherwise the titles
    // would drift away from their cells.
    row->setContentsMargins(0, 8, 8, 8);
    row->setSpacing(8);
    const QColor faint = ZidurezPalette::of(this).textFaint;
    // A width above 0 makes a fixed column; 0 marks the title, which takes what is left.
    auto column = [&](const QString &text, const QString &name, int width) {
        auto *label = rowLabel(text, MvText::overline(faint), m_header);
        label->setObjectName(QStringLiteral("workflow-column-") + name);
        if (width > 0) label->setFixedWidth(width);
        row->addWidget(label, width > 0 ? 0 : 1);
    };
    // 52, 150, 110 and 125 are the widths of the cells in rowListRow, and the conditions for
    // leaving a column out are the same there.
    column(QStringLiteral("#"), QStringLiteral("position"), 52);
    column(QCoreApplication::translate("WorkflowPage", "Title"), QStringLiteral("title"), 0);
    if (!hidden.contains(QStringLiteral("group"))) column(QCoreApplication::translate("WorkflowPage", "Group"), QStringLiteral("group"), 150);
    if (full && !hidden.contains(QStringLiteral("progress"))) column(QCoreApplication::translate("WorkflowPage", "Progress"), QStringLiteral("progress"), 110);
    if (full && !hidden.contains(QStringLiteral("due"))) column(QCoreApplication::translate("WorkflowPage", "Due"), QStringLiteral("due"), 125);
    const bool status = !hidden.contains(QStringLiteral("status"));
    // Hiding the status shortens the title to "Actions" and the column from 124 to 64.
    column(status ? QCoreApplication::translate("WorkflowPage", "Status / Actions") : QCoreApplication::translate("WorkflowPage", "Actions"), QStringLiteral("actions"), status ? 124 : 64);
    // The list already stands in the layout, so the header goes in at the front.
    m_layout->insertWidget(0, m_header);
}

void WorkflowTable::paintEvent(QPaintEvent *)
{
    // Cards paint their own boxes; the list has one box around all its rows.
    if (m_cards) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ZidurezPalette pal = ZidurezPalette::of(this);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor shadow = pal.isDark ? QColor(0, 0, 0, 80) : QColor(20, 20, 40, 18);
    mvPaintShadows(p, box, 12, {MvShadow{shadow, QPointF(0, 2), 8, -2}});
    mvPaintOutlinedBox(p, box, pal.border, pal.surface, 12);
    if (m_header) {
        p.setPen(QPen(pal.rowLine(), 1));
        // The line falls on the header's last pixel row, as bottom() is the last row inside: a
        // header from 1 to 36 gives 36.5.
        const double y = m_header->geometry().bottom() + 0.5;
        p.drawLine(QPointF(box.left(), y), QPointF(box.right(), y));
    }
}

// ---- section header ------------------------------------------------------------------------------

WorkflowSectionHeader::WorkflowSectionHeader(Options options, QWidget *parent)
    : MvPressable(parent), m_turn(this, options.collapsed ? 1 : 0), m_hoverLook(this, 0), m_overLook(this, 0)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // A header does not shrink when pressed; hover and focus show the state.
    setPressedScale(1);
    auto *target = new DragTarget(this);
    target->accepts = [this](const DragPayload &payload, QPoint) {
        if (payload.kind != QLatin1String(kWorkflowDragKind) || !m_options.enabled) return false;
        return true;
    };
    target->onMove = [this](const DragPayload &, QPoint) {
        // The timer starts when the drag enters. Starting it again on each move would keep a
        // slightly moving pointer from ever opening the section.
        if (m_over) return;
        m_over = true;
        arm();
        update();
    };
    target->onLeave = [this](const DragPayload &) {
        m_over = false;
        disarm();
        update();
    };
    target->onDrop = [this](const DragPayload &payload, QPoint) {
        m_over = false;
        // The drop has settled where the item goes, so a pending opening of the section is called
        // off before it is acted on.
        disarm();
        update();
        if (const std::optional<WorkflowRef> ref = workflowDragRef(payload.value); ref && m_options.drop) m_options.drop(*ref);
    };
    setOnTap([this] {
        if (m_options.toggle) m_options.toggle();
    });
    // Last, since it builds the row. The chevron's starting turn was read from the options above,
    // so a header made collapsed does not turn on first show.
    setOptions(std::move(options));
}

// A running timer is cancelled with the header.
WorkflowSectionHeader::~WorkflowSectionHeader() { disarm(); }

// Takes new options and changes as little as it can: the chevron turns when the fold state
// differs, and the row is made again when its key differs. The header owns the pill in the options
// and deletes one that is replaced or no longer wanted.
void WorkflowSectionHeader::setOptions(Options options)
{
    // Read before the options are overwritten, as nothing else remembers the earlier pill.
    QWidget *oldPill = m_options.pill;
    m_options = std::move(options);
    if (oldPill && oldPill != m_options.pill) oldPill->deleteLater();
    // An open section needs no opening by a held drag.
    if (!m_options.collapsed) disarm();
    setObjectName(QStringLiteral("workflow-section-header-") + m_options.section);
    setSemanticsLabel(m_options.label);
    // The chevron turns when the section folds or opens; a refresh leaves it (and its paint) alone.
    if (m_turn.target() != (m_options.collapsed ? 1 : 0))
        m_turn.animateTo(m_options.collapsed ? 1 : 0, MvMotion::d(this, std::chrono::milliseconds(220)), MvCurve::easeInOutCubic);
    if (m_options.empty && !m_options.collapsed) setProperty("dropZoneKey", QStringLiteral("workflow-empty-") + m_options.section);
    // The row is made again only when something it shows changed, so a refresh leaves it in place.
    const QString hint = hintText();
    const QString rowKey = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                               .arg(m_options.section)
                               .arg(int(m_options.collapsed))
                               .arg(int(m_options.empty))
                               .arg(m_options.countText)
                               .arg(quintptr(m_options.pill), 0, 16)
                               .arg(int(m_over))
                               .arg(hint)
                               .arg(ZidurezPalette::of(this).id);
    if (m_row && rowKey == m_rowKey) return;
    m_rowKey = rowKey;
    // A kept pill outlives the row it sat in.
    if (m_options.pill) m_options.pill->setParent(this);
    delete m_row;
    m_row = new QWidget(this);
    // Without a pill, presses pass through the row to the header. With one they must not, because
    // this attribute also covers the children and would cut the pill off from the mouse.
    m_row->setAttribute(Qt::WA_TransparentForMouseEvents, m_options.pill == nullptr);
    auto *layout = new QHBoxLayout(m_row);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(8);
    const ZidurezPalette pal = ZidurezPalette::of(this);
    // An empty place that keeps the room: paintSurface draws the chevron there, so it can turn
    // without the row being made again.
    auto *chevron = new QWidget(m_row);
    chevron->setFixedSize(15, 15);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(chevron);
    auto *icon = new ZidurezIcon(m_options.section == WorkflowSection::watch() ? QStringLiteral("eye") : QStringLiteral("target"), 15,
                                 m_over ? pal.accent : pal.textSecondary, {}, m_row);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(icon);
    auto *title = rowLabel(workflowSectionTitle(m_options.section), MvText::title(m_over ? pal.accent : pal.text), m_row);
    // Labels keep to the row's centre line, with the icon and the chevron.
    layout->addWidget(title, 0, Qt::AlignVCenter);
    auto *count = rowLabel(m_options.countText, MvText::small(pal.textFaint), m_row);
    count->setObjectName(QStringLiteral("workflow-section-count-") + m_options.section);
    layout->addWidget(count, 0, Qt::AlignVCenter);
    // The end of the row holds the pill, or else the hint, or else free space; the last keeps
    // title and count to the left.
    if (m_options.pill) {
        layout->addStretch(1);
        m_options.pill->setParent(m_row);
        layout->addWidget(m_options.pill);
    } else if (!hint.isEmpty()) {
        layout->addSpacing(4);
        auto *hintLabel = rowLabel(hint, MvText::caption(pal.textFaint), m_row, 2);
        hintLabel->setObjectName(QStringLiteral("workflow-section-hint-") + m_options.section);
        layout->addWidget(hintLabel, 1, Qt::AlignVCenter);
    } else {
        layout->addStretch(1);
    }
    m_row->show();
    // The row is in no layout of the header, so it is given its place here and on each resize.
    relayout();
    updateGeometry();
    update();
}

// An empty open section invites a drop. The watch section, when open and filled, explains itself
// if the window is 640 or more; in other cases the text is empty and the row leaves the hint out.
QString WorkflowSectionHeader::hintText() const
{
    if (m_options.empty && !m_options.collapsed) {
        return m_options.section == WorkflowSection::watch() ? QCoreApplication::translate("WorkflowPage", "Drag here what you want to keep an eye on")
                                                             : QCoreApplication::translate("WorkflowPage", "Drag here what you’re working on");
    }
    if (m_options.section == WorkflowSection::watch() && !m_options.collapsed && window() && window()->width() >= kRowCardsWide)
        return QCoreApplication::translate("WorkflowPage", "To watch, without working on it");
    return {};
}

void WorkflowSectionHeader::arm()
{
    // One timer at a time: a second entry of the drag starts the delay afresh.
    disarm();
    // Only a collapsed section has something to open, and without a clock there is no way to wait.
    if (!m_options.collapsed || !m_options.clock) return;
    QPointer<WorkflowSectionHeader> self(this);
    m_timer = m_options.clock->singleShot(armDelay, [self] {
        if (!self) return;
        // Cleared before acting: the toggle rebuilds the header.
        QMetaObject::invokeMethod(self, [self] {
            if (!self) return;
            self->m_timer.reset();
            // Checked again because time passes between the timer and this queued call: the
            // section may have been opened or hidden by then, and toggling would fold it.
            if (self->isVisible() && self->m_options.collapsed && self->m_options.toggle) self->m_options.toggle();
        }, Qt::QueuedConnection);
    });
}

// Can be called with no timer running, so each way out of a drag calls it without asking.
void WorkflowSectionHeader::disarm()
{
    if (m_timer) m_timer->cancel();
    m_timer.reset();
}

int WorkflowSectionHeader::heightForWidth(int width) const
{
    // Windows under 640 get 44, a height for fingers; others get 32. A hint of two lines raises it
    // further: a row of 40 gives 44 in either case.
    const int minimum = (window() && window()->width() < kRowCardsWide) ? 44 : 32;
    return std::max(minimum, m_row ? rowHeightOf(m_row, width) + 4 : minimum);
}

QSize WorkflowSectionHeader::sizeHint() const { return {400, heightForWidth(width() > 0 ? width() : 400)}; }

void WorkflowSectionHeader::resizeEvent(QResizeEvent *event)
{
    MvPressable::resizeEvent(event);
    relayout();
}

void WorkflowSectionHeader::relayout()
{
    if (m_row) m_row->setGeometry(rect());
}

// Paints the box under the row's labels, then the chevron. Hover and drag-over have separate
// animated values from 0 to 1, so one can fade out while the other fades in.
void WorkflowSectionHeader::paintSurface(QPainter &p, const QRectF &rect, const MvPressState &state)
{
    const ZidurezPalette pal = ZidurezPalette::of(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    // An empty open section shows its border at rest, to mark where to drop; others show one while
    // a drag is over them.
    const bool dropZone = m_options.empty && !m_options.collapsed;
    const Duration ease = MvMotion::d(this, lookDuration);
    const double hover = m_hoverLook.resolve(state.hovered ? 1 : 0, ease, MvCurve::easeInOutCubic);
    const double over = m_overLook.resolve(m_over ? 1 : 0, ease, MvCurve::easeInOutCubic);
    // Each colour fades from itself at no opacity, so a fade never passes through black.
    const auto fade = [](const QColor &c, double t) { return mvWithOpacity(c, c.alphaF() * t); };
    const QColor hoverFill = hover > 0 ? fade(pal.hover, hover) : fade(pal.accentSoft(), 0);
    // The drag-over look is laid over the hover look and replaces it fully at 1.
    const QColor fill = mvLerpColor(hoverFill, pal.accentSoft(), over);
    const QColor border = mvLerpColor(dropZone ? pal.border : fade(pal.accent, 0), pal.accent, over);
    mvPaintOutlinedBox(p, box, border, fill.alpha() ? QBrush(fill) : QBrush(Qt::NoBrush), 8);
    mvFocusRing(p, rect, 8, state.focusVisible);
    // The chevron, turned back a quarter while collapsed.
    const double turn = m_turn.value();
    const QImage chevron = ZidurezIcon::render(QStringLiteral("chevron-down"), QSize(15, 15) * devicePixelRatioF(),
                                               pal.textSecondary);
    p.save();
    // The centre of the place kept in the row: its left margin of 10 and half of the chevron's 15.
    // Turning around this point keeps the chevron from wandering.
    p.translate(10 + 7.5, rect.height() / 2);
    // 0 points down for an open section and 1 points right for a collapsed one; halfway the angle
    // is -45.
    p.rotate(-90 * turn);
    p.drawImage(QRectF(-7.5, -7.5, 15, 15), chevron);
    p.restore();
}

// ---- section block -------------------------------------------------------------------------------

WorkflowSectionBlock::WorkflowSectionBlock(WorkflowPageView *page, QString section, QWidget *parent)
    : QWidget(parent), m_page(page), m_section(std::move(section)), m_factor(this, 0)
{
    setObjectName(QStringLiteral("workflow-section-") + m_section);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_factor.onStep = [this] {
        // There is no reveal before the first setItems, though the animation value already exists.
        if (m_reveal) m_reveal->setFactor(m_factor.value());
        updateGeometry();
    };
}

double WorkflowSectionBlock::reveal() const { return m_factor.value(); }

// Refreshes header, table and fold state from one list. Header and pill are kept between calls,
// the table is replaced when the page switches between list and cards, and the fold moves only if
// its goal has changed. A page that is gone leaves the block as it is.
void WorkflowSectionBlock::setItems(std::vector<WorkflowItem> items, int total, bool watchPill)
{
    if (!m_page) return;
    ZidurezController &controller = *m_page->controller();
    const bool collapsed = controller.workflowCollapsedSections().contains(m_section);
    const int a = int(items.size());
    // The total is never below the number shown: 5 items with a total of 3 count as 5 of 5.
    const int b = std::max(total, a);
    const bool empty = a == 0;
    QPointer<WorkflowPageView> owner(m_page);
    const QString section = m_section;
    WorkflowSectionHeader::Options options;
    options.section = m_section;
    options.collapsed = collapsed;
    options.enabled = m_page->enabled();
    options.empty = empty;
    options.label = workflowSectionLabel(m_section, a, b);
    options.countText = workflowSectionCount(a, b);
    // Asks the controller for the state at the time of the tap and not the one seen here, which
    // may be out of date by then.
    options.toggle = [owner, section] {
        if (!owner || !owner->controller()) return;
        owner->controller()->setWorkflowSectionCollapsed(
            section, !owner->controller()->workflowCollapsedSections().contains(section));
    };
    options.drop = [owner, section](const WorkflowRef &ref) {
        // The page turns the one dragged item into the list of items to move.
        if (owner) owner->moveWorkflowToSection(owner->dragRefs(ref), section);
    };
    // The pill is kept while it stays, like the rest of the header.
    QWidget *pill = m_header ? m_header->options().pill : nullptr;
    // A kept pill goes back in as the same pointer, which the header recognises and leaves alone.
    // Passing null has setOptions delete the old one.
    options.pill = watchPill ? (pill ? pill : workflowWatchPill(m_page)) : nullptr;
    options.clock = m_page->appContext() ? &m_page->appContext()->clock() : nullptr;
    if (!m_header) {
        m_header = new WorkflowSectionHeader(std::move(options), this);
        m_layout->addWidget(m_header);
    } else {
        m_header->setOptions(std::move(options));
    }
    if (!m_table || m_table->isCards() != m_page->cards()) {
        // The reveal owns the box that holds the table.
        delete m_reveal;
        // The reveal deleted just above took the old table with it, so the pointers to table, box
        // and reveal are all set anew here.
        m_table = new WorkflowTable(m_page, m_page->cards());
        m_revealBox = new QWidget;
        auto *pad = new QVBoxLayout(m_revealBox);
        // The gap of 8 under the header lies inside the revealed box, so it folds away with the
        // rows.
        pad->setContentsMargins(0, 8, 0, 0);
        pad->addWidget(m_table);
        // Starts at the present factor, so a switch between list and cards does not fold the
        // section open again.
        m_reveal = new MvSliverReveal(m_revealBox, m_factor.value(), this);
        m_layout->addWidget(m_reveal);
    }
    m_table->setItems(std::move(items), true);
    // An empty section has no body to show, whether it is collapsed or not.
    const bool show = !collapsed && !empty;
    // A block seen for the first time shows its body as it stands; later changes reveal or fold it.
    // A refresh that keeps the body as it is leaves the reveal alone: setting the same value again
    // repaints the whole section.
    if (!m_shown) m_factor.jumpTo(show ? 1 : 0);
    else if (m_factor.target() != (show ? 1 : 0))
        m_factor.animateTo(show ? 1 : 0, MvMotion::d(this, std::chrono::milliseconds(220)), MvCurve::easeInOutCubic);
    m_shown = true;
    m_reveal->setFactor(empty ? 0 : m_factor.value());
    updateGeometry();
}

// ---- watch pill ----------------------------------------------------------------------------------

namespace {

// Stands for the watch section while that section is empty, inside the header of another block,
// and takes drops on its behalf. The count is a fixed 0 for that reason. Hover look and colours
// follow the drag alone.
class RowWatchPill : public QWidget {
public:
    RowWatchPill(WorkflowPageView *page, QWidget *parent) : QWidget(parent), m_page(page)
    {
        setObjectName(QStringLiteral("workflow-empty-watch"));
        setFixedHeight(28);
        setToolTip(QCoreApplication::translate("WorkflowPage", "Drag here what you want to keep an eye on"));
        setAccessibleName(QCoreApplication::translate("WorkflowPage", "On the radar, 0 items"));
        auto *target = new DragTarget(this);
        target->accepts = [this](const DragPayload &payload, QPoint) {
            return payload.kind == QLatin1String(kWorkflowDragKind) && m_page && m_page->enabled();
        };
        target->onMove = [this](const DragPayload &, QPoint) { setOver(true); };
        target->onLeave = [this](const DragPayload &) { setOver(false); };
        target->onDrop = [this](const DragPayload &payload, QPoint) {
            setOver(false);
            const std::optional<WorkflowRef> ref = workflowDragRef(payload.value);
            // Whatever header the pill sits in, the items go to the watch section.
            if (ref && m_page) m_page->moveWorkflowToSection(m_page->dragRefs(*ref), WorkflowSection::watch());
        };
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(10, 0, 10, 0);
        row->setSpacing(6);
        m_icon = new ZidurezIcon(QStringLiteral("eye"), 13, std::nullopt, {}, this);
        row->addWidget(m_icon);
        // Title and count are made without a colour; setOver fills it in at the end of the
        // constructor.
        m_title = rowLabel(QCoreApplication::translate("WorkflowPage", "On the radar"), MvText::caption(QColor()), this);
        row->addWidget(m_title, 0, Qt::AlignVCenter);
        m_count = rowLabel(QStringLiteral("0"), MvText::caption(QColor()), this);
        m_count->setObjectName(QStringLiteral("workflow-section-count-watch"));
        row->addWidget(m_count, 0, Qt::AlignVCenter);
        // Has to come after icon, title and count are made, because it sets the colour of all
        // three.
        setOver(false);
    }
    bool over() const { return m_over; }

protected:
    // Taps stop here: the header it sits in does not toggle.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ZidurezPalette pal = ZidurezPalette::of(this);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const double over = m_overLook.resolve(m_over ? 1 : 0, MvMotion::d(this, WorkflowSectionHeader::lookDuration),
                                               MvCurve::easeInOutCubic);
        // At rest the opacity is 0 and no brush is used, so the pill shows its border alone.
        const QColor fill = mvWithOpacity(pal.accentSoft(), pal.accentSoft().alphaF() * over);
        mvPaintOutlinedBox(p, box, mvLerpColor(pal.border, pal.accent, over), fill.alpha() ? QBrush(fill) : QBrush(Qt::NoBrush),
                           box.height() / 2);
    }

private:
    void setOver(bool over)
    {
        m_over = over;
        // The pill may not have a parent yet when the constructor calls this, so the palette comes
        // from the page when there is one.
        const ZidurezPalette pal = ZidurezPalette::of(m_page ? static_cast<QWidget *>(m_page.data()) : this);
        m_title->setStyle(MvText::caption(over ? pal.accent : pal.textSecondary));
        m_count->setStyle(MvText::caption(over ? pal.accent : pal.textSecondary));
        m_icon->setColor(over ? pal.accent : pal.textFaint);
        update();
    }
    QPointer<WorkflowPageView> m_page;
    bool m_over = false;
    MvValueAnim m_overLook{this, 0};
    ZidurezIcon *m_icon = nullptr;
    MvTextLabel *m_title = nullptr;
    MvTextLabel *m_count = nullptr;
};

} // namespace

// Made without a parent by default; the section header adopts it when it arrives in its options.
QWidget *workflowWatchPill(WorkflowPageView *page, QWidget *parent) { return new RowWatchPill(page, parent); }

} // namespace zidurez
