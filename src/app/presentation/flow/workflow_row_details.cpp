/*
 * Builds the small widgets that the Flow's rows and cards show for an item: deadline, group,
 * sprint and tag chips, progress, subtasks with their switch, and the note line. Most builders
 * read the controller, the item and its loaded task at the time of the call, and several answer
 * null when there is nothing to show, so callers check before placing. Group, sprint and tag chips
 * start without a parent, and workflowWrap adopts them. workflowProgressLine and
 * workflowChipHeight answer heights and repeat conditions of the matching builders, so each pair
 * must change together. Changes by the user go back through guarded controller pointers.
 */
#include "app/presentation/flow/workflow_row_details.h"

#include "app/core/detach.h"
#include "app/presentation/canvas/embedded_pieces.h"
#include "app/presentation/signals/ai_signal_views.h"
#include "app/presentation/governance/governance_widgets.h"
#include "app/presentation/notes/notes_panel.h"
#include "app/presentation/flow/workflow_model.h"
#include "app/presentation/flow/workflow_zen_subtasks.h"
#include "app/presentation/focus/focus_model.h"
#include "app/presentation/task_tools/notes_thread.h"
#include "app/presentation/ui/zidurez_icon.h"
#include "app/presentation/zidurez_app/entity_state.h"
#include "app/state/signals/ai_effects.h"
#include "app/state/signals/task_signals.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_ai_effects.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_motion.h"
#include "app/ui/mv_pressable.h"
#include "app/ui/mv_shadow.h"
#include "app/ui/mv_subtask_progress.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_toggle.h"
#include "app/ui/mv_tokens.h"
#include "app/ui/mv_wrap_layout.h"
#include "app/ui/zidurez_palette.h"

#include <QCoreApplication>
#include <QDate>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace zidurez {

namespace {


MvTextLabel *detailLabel(const QString &text, const MvTextStyle &style, QWidget *parent, int maxLines = 1)
{
    auto *l = new MvTextLabel(text, parent);
    l->setStyle(style);
    l->setMaxLines(maxLines);
    return l;
}

// Replaces the colour's alpha rather than multiplying it, so an already translucent colour ends at
// exactly the given value. The colour is a copy and the caller's own stays as it was.
QColor detailAlpha(QColor color, double alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// The chip text style: 11.5 points, medium weight.
MvTextStyle detailChipStyle(const QColor &color)
{
    MvTextStyle style = MvText::caption(color, 500);
    style.size = 11.5;
    return style;
}

// Searches the controller's documents in order and answers null for an unknown id. The pointer is
// borrowed from that list, so callers here use it at once and don't keep it.
const TaskDocument *detailDocument(const ZidurezController &controller, const QString &id)
{
    for (const TaskDocument &document : controller.documents()) {
        if (document.id() == id) return &document;
    }
    return nullptr;
}

// A press anywhere on it runs the action; the children stay as they are.
class DetailTapBox : public QWidget {
public:
    DetailTapBox(std::function<void()> onTap, QWidget *parent) : QWidget(parent), m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }
    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The position is relative to this box, so a press that is dragged off before the release
        // runs nothing. An empty action is allowed and does nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap) m_onTap();
        event->accept();
    }
    // A plain QWidget ignores a press and Qt then offers it to the parent. Accepting it here keeps
    // the row below from seeing the tap and makes Qt send the matching release to this box.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }

private:
    std::function<void()> m_onTap;
};

} // namespace

// Null when the controller has no AI effects. The callers here hand the result on unchecked, to
// the progress bar and to the note's effect host.
MvAiEffectSource *workflowEffects(const ZidurezController &controller)
{
    return controller.aiEffects() ? controller.aiEffects()->source() : nullptr;
}

// ---- chip ----------------------------------------------------------------------------------------

WorkflowChip::WorkflowChip(const QString &text, QColor color, QColor fill, std::optional<QString> icon, int maxWidth,
                           QWidget *parent)
    : QWidget(parent), m_text(text), m_color(std::move(color)), m_fill(std::move(fill)), m_icon(std::move(icon)),
      m_maxWidth(maxWidth)
{
    // With a fixed policy a layout gives the chip exactly its sizeHint, so a long title can't
    // stretch the row and spare room isn't handed to the chip.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The painted text may be cut with an ellipsis, so the tooltip carries the whole of it.
    setToolTip(text);
}

// Both sizeHint and paintEvent take the font from here. If they used different fonts, the measured
// width would no longer fit the drawn text and it would be elided without need.
QFont WorkflowChip::chipFont() const { return detailChipStyle(m_color).font(this, font()); }

QSize WorkflowChip::sizeHint() const
{
    const QFontMetricsF metrics(chipFont());
    // The first 16 is the 8 px padding on both sides, the second is a 12 px icon with a 4 px gap.
    // A text 40.3 px wide with an icon gives 72.3, rounded up to 73. A maxWidth of 0 means no
    // limit.
    double w = metrics.horizontalAdvance(m_text) + 16 + (m_icon ? 16 : 0);
    if (m_maxWidth > 0) w = std::min<double>(w, m_maxWidth);
    return {int(std::ceil(w)), int(std::ceil(metrics.height() + 6))};
}

void WorkflowChip::paintEvent(QPaintEvent *)
{
    // A chip may be made without a parent and placed later, so the inks can't be looked up in the
    // constructor. They are taken at the first paint that finds an environment and then kept.
    if (!m_inksKnown && MvEnvironment::of(this)) {
        m_colorInk = mvInkOf(this, m_color);
        m_fillInk = mvInkOf(this, m_fill);
        m_inksKnown = true;
    }
    const ZidurezPalette palette = ZidurezPalette::of(this);
    // An invalid colour stands for the plain look: secondary text on the hover fill. The palette
    // is read at each paint, so such a chip follows a change of theme.
    const QColor color = m_color.isValid() ? mvInk(this, m_colorInk, m_color) : palette.textSecondary;
    const QColor fill = m_fill.isValid() ? mvInk(this, m_fillInk, m_fill) : palette.hover;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), 6, 6);
    double x = 8;
    if (m_icon) {
        // Rendered in device pixels and drawn into a 12 by 12 logical box, so the icon stays sharp
        // on a scaled screen: at a ratio of 2 the image is 24 by 24.
        const QImage image = ZidurezIcon::render(*m_icon, QSize(12, 12) * devicePixelRatioF(), color);
        p.drawImage(QRectF(x, (height() - 12) / 2.0, 12, 12), image);
        x += 16;
    }
    p.setFont(chipFont());
    p.setPen(color);
    // What is left between the current x and the right padding. A chip capped at 200 px without an
    // icon has 200 - 8 - 8 = 184 px for its text, and a longer text is elided.
    const QRectF box(x, 0, width() - x - 8, height());
    p.drawText(box, Qt::AlignVCenter | Qt::AlignLeft, QFontMetricsF(p.font()).elidedText(m_text, Qt::ElideRight, box.width()));
}

// ---- deadline ------------------------------------------------------------------------------------

QWidget *workflowDeadlineChip(const ZidurezController &controller, const std::optional<QString> &due, QWidget *context,
                              QWidget *parent)
{
    // "Today" is the controller's day, so a test clock or a restored session agree with the rows.
    const QDate today = controller.clock().now().toLocal().date();
    // The palette comes from context and not from parent, since parent may be null:
    // workflowRowChips makes the chip first and places it afterwards.
    const std::optional<WorkflowDeadline> chip = workflowDeadline(due, today, ZidurezPalette::of(context));
    if (!chip) return nullptr;
    auto *widget = new WorkflowChip(chip->text, chip->color, chip->fill, chip->icon, 0, parent);
    widget->setObjectName(QStringLiteral("workflow-deadline"));
    return widget;
}

// ---- progress ------------------------------------------------------------------------------------

QWidget *workflowProgress(const ZidurezController &controller, const WorkflowItem &item, const TaskItem *task,
                          std::optional<double> barWidth, bool dense, QWidget *parent)
{
    const WorkflowProgressCounts counts = workflowProgressCounts(controller, item, task);
    const bool isTask = item.workflowType() == u"task";
    const ZidurezPalette palette = ZidurezPalette::of(parent);
    // A task without subtasks shows nothing, while the other types say that they hold no tasks.
    // Returning here also means that the bar below has a total other than zero.
    if (counts.total == 0) {
        if (isTask) return nullptr;
        auto *none = detailLabel(QCoreApplication::translate("WorkflowPage", "No tasks"), MvText::caption(palette.textFaint), parent);
        none->setObjectName(QStringLiteral("workflow-progress-none"));
        return none;
    }
    auto *progress = new MvSubtaskProgress(parent);
    progress->setObjectName(QStringLiteral("workflow-progress-") + item.workflowType() + u'-' + item.id());
    // No colours of its own: the bar paints its fill and track from the palette in force.
    if (isTask) progress->setEffects(workflowEffects(controller), AiEffectRegistry::subtaskProgressKey(item.id()));
    progress->setToolTip(isTask ? QCoreApplication::translate("WorkflowPage", "%1 of %2 subtasks completed").arg(counts.done).arg(counts.total)
                                : QCoreApplication::translate("WorkflowPage", "%1 of %2 tasks completed").arg(counts.tasksDone).arg(counts.tasksTotal));
    const int total = counts.total;
    // Without a barWidth the bar stretches and there is room for the long text, such as "3/8 tasks
    // · 38%". With a barWidth the label shows the percentage alone.
    const bool listTasks = !isTask && !barWidth;
    // A group's bar runs over its progress units (a task with subtasks counts each one); the text
    // still counts its tasks.
    const bool units = item.workflowType() == u"group";
    const int tasksDone = counts.tasksDone;
    const int tasksTotal = counts.tasksTotal;
    const QString countKey = QStringLiteral("workflow-subtasks-count-") + item.id();
    // Called with no previous widget it builds the line, otherwise it only sets new texts on the
    // one it made before. The captures are plain values because the builder is kept by the bar,
    // and item, task and counts may be gone when it runs again.
    progress->setBuilder([barWidth, dense, isTask, total, listTasks, countKey, units, tasksDone, tasksTotal](
                             QWidget *bar, int shown, double fraction, QWidget *previous) -> QWidget * {
        QWidget *line = previous;
        MvTextLabel *percent = nullptr;
        MvTextLabel *count = nullptr;
        if (!line) {
            line = new QWidget;
            auto *row = new QHBoxLayout(line);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(dense ? 6 : 8);
            // A narrow cell (the list's is 110) takes its room from the bar, never from the
            // figures: they stay whole and the bar narrows to no less than 16 px.
            if (barWidth) {
                bar->setMaximumWidth(int(*barWidth));
                // The minimum must not exceed the maximum. A barWidth of 56 lets the bar shrink
                // from 56 to 16, and a barWidth of 10 holds it at 10.
                bar->setMinimumWidth(std::min(int(*barWidth), 16));
            }
            row->addWidget(bar, barWidth ? 0 : 1, Qt::AlignVCenter);
            const ZidurezPalette pal = ZidurezPalette::of(bar);
            MvTextStyle style = MvText::caption(pal.textSecondary, 500);
            style.size = dense ? 10.5 : 11.5;
            percent = detailLabel({}, style, line);
            percent->setObjectName(QStringLiteral("workflow-progress-label"));
            percent->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
            row->addWidget(percent);
            if (isTask) {
                MvTextStyle small = style;
                small.size -= 1;
                small.color = detailAlpha(pal.textSecondary, 0.72);
                count = detailLabel({}, small, line);
                count->setObjectName(countKey);
                count->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
                // The layout puts its own spacing between the two labels, 6 when dense and 8
                // otherwise. The spacer of -1 or -3 brings that gap down to 5 px.
                row->addSpacing(5 - row->spacing());
                row->addWidget(count);
            }
            // A bar of bounded width doesn't fill the line, so the stretch takes the rest and
            // keeps bar and figures at the start.
            if (barWidth) row->addStretch(1);
        } else {
            // The labels are found by the object names given above, so a renamed label would stop
            // updating. A line of another type than task has no count label, and count is then
            // null.
            percent = line->findChild<MvTextLabel *>(QStringLiteral("workflow-progress-label"));
            count = line->findChild<MvTextLabel *>(countKey);
        }
        // Rounded to the nearest whole per cent: 3 of 8 is 0.375 and shows as 38.
        const int p = int(std::lround(fraction * 100));
        if (percent) {
            // For a group, shown and total are progress units, so its text uses the captured task
            // counts instead. With 3 of 8 units done and 1 of 4 tasks finished it reads "1/4 tasks
            // · 38%".
            percent->setText(listTasks ? QCoreApplication::translate("WorkflowPage", "%1/%2 tasks · %3%")
                                             .arg(units ? tasksDone : shown)
                                             .arg(units ? tasksTotal : total)
                                             .arg(p)
                                       : QStringLiteral("%1%").arg(p));
        }
        if (count) count->setText(QStringLiteral("%1/%2").arg(shown).arg(total));
        return line;
    });
    // The key joins type and id, so a task and a document that happen to share an id still count
    // as different items.
    progress->setValues(item.workflowType() + u':' + item.id(), counts.done, counts.total);
    return progress;
}

// The cell form, with a bar of at most 56 px. A task without subtasks leaves the cell empty, while
// another type without tasks still gets its "No tasks" label.
QWidget *workflowProgressCell(const ZidurezController &controller, const WorkflowItem &item, const TaskItem *task,
                              QWidget *parent)
{
    if (item.workflowType() == u"task" && !workflowHasSubtasks(item, task)) return nullptr;
    return workflowProgress(controller, item, task, 56, false, parent);
}

// The line height to reserve for workflowProgressCell, found without building it. The test must
// stay the same as the cell's, or room would be kept for a missing bar or a bar would get none.
std::optional<double> workflowProgressLine(const WorkflowItem &item, const TaskItem *task, const QWidget *context)
{
    if (item.workflowType() == u"task" && !workflowHasSubtasks(item, task)) return std::nullopt;
    return zenLineHeight(context, MvText::caption(QColor(), 500));
}

// ---- chips ---------------------------------------------------------------------------------------

QList<QWidget *> workflowGroupChips(const ZidurezController &controller, const WorkflowItem &item)
{
    // A document shows the groups it is linked to, a group shows itself, and another item shows
    // the group it belongs to, if it has one.
    QStringList ids;
    const QString &type = item.workflowType();
    if (type == u"document") {
        if (const TaskDocument *document = detailDocument(controller, item.id())) ids = document->linkedGroupIds();
    } else if (type == u"group") {
        ids << item.id();
    } else if (item.groupId()) {
        ids << *item.groupId();
    }
    QList<QWidget *> chips;
    // Walking the controller's groups gives the chips that list's order, whatever the order of
    // ids, and an id without a loaded group yields no chip. The chips have no parent yet, so the
    // caller must place or delete them.
    for (const TaskGroup &group : controller.groups()) {
        if (!ids.contains(group.id())) continue;
        const QColor color = parseColor(group.color());
        auto *chip = new WorkflowChip(QStringLiteral("● ") + group.title(), color, detailAlpha(color, 0.14), std::nullopt, 200);
        chip->setObjectName(QStringLiteral("workflow-group-chip-") + group.id());
        chips << chip;
    }
    if (item.sprintTitle() && !item.sprintTitle()->trimmed().isEmpty()) {
        // The plain chip of the focus board.
        auto *chip = new WorkflowChip(*item.sprintTitle(), QColor(), QColor());
        chip->setObjectName(QStringLiteral("workflow-sprint-chip"));
        chips << chip;
    }
    return chips;
}

// Takes over the given widgets: they become children of the returned box and are deleted with it.
// Callers that want no empty box check the list before calling.
QWidget *workflowWrap(const QList<QWidget *> &widgets, int spacing, int runSpacing, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new MvWrapLayout(box, spacing, runSpacing);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *widget : widgets) {
        // A chip made without a colour paints the plain chip's look itself, in the palette in force.
        widget->setParent(box);
        layout->addWidget(widget);
    }
    return box;
}

// Null when the item has neither a known group nor a sprint title, so the caller can leave the
// line out and not place an empty box.
QWidget *workflowGroupWrap(const ZidurezController &controller, const WorkflowItem &item, QWidget *parent)
{
    const QList<QWidget *> chips = workflowGroupChips(controller, item);
    if (chips.isEmpty()) return nullptr;
    QWidget *wrap = workflowWrap(chips, 4, 4, parent);
    wrap->setObjectName(QStringLiteral("workflow-group-") + item.id());
    return wrap;
}

double workflowChipHeight(const ZidurezController &controller, const WorkflowItem &item, const QWidget *context)
{
    const double line = zenLineHeight(context, MvText::caption(QColor(), 500));
    // The same blank test as in workflowGroupChips. When it holds, one of the chips is the
    // sprint's, and a count of 1 means that it stands alone.
    const bool sprint = item.sprintTitle() && !item.sprintTitle()->trimmed().isEmpty();
    const QList<QWidget *> chips = workflowGroupChips(controller, item);
    const qsizetype count = chips.size();
    // The chips were made only to be counted and have no parent that would delete them, so they
    // must be freed here.
    qDeleteAll(chips);
    return line + ((sprint && count == 1) ? 8 : 6);
}

QList<QWidget *> workflowTagChips(const ZidurezController &controller, const WorkflowItem &item, const TaskItem *task)
{
    QStringList ids;
    // A task's tags are known only when the task is loaded. A document's tags are looked up in the
    // controller and may be unset. Groups and sprints leave ids empty and get no chips.
    if (item.workflowType() == u"task" && task) ids = task->tagIds();
    else if (item.workflowType() == u"document") {
        if (const TaskDocument *document = detailDocument(controller, item.id()); document && document->tagIds())
            ids = *document->tagIds();
    }
    QList<QWidget *> chips;
    if (ids.isEmpty()) return chips;
    // As with groups, the chips follow the order of the controller's tags, and ids of tags that
    // are no longer there are skipped.
    for (const FocusTag &tag : controller.tags()) {
        if (!ids.contains(tag.id())) continue;
        const QColor color = parseColor(tag.color());
        auto *chip = new WorkflowChip(tag.name(), color, detailAlpha(color, 0.13));
        chip->setObjectName(QStringLiteral("workflow-tag-") + tag.id());
        chips << chip;
    }
    return chips;
}

QWidget *workflowTagsWrap(const ZidurezController &controller, const WorkflowItem &item, const TaskItem *task,
                          QWidget *parent)
{
    const QList<QWidget *> chips = workflowTagChips(controller, item, task);
    if (chips.isEmpty()) return nullptr;
    QWidget *wrap = workflowWrap(chips, 4, 4, parent);
    wrap->setObjectName(QStringLiteral("workflow-tags-") + item.id());
    return wrap;
}

QWidget *workflowRowChips(const ZidurezController &controller, const WorkflowItem &item, const TaskItem *task,
                          bool windowFull, QWidget *context, QWidget *parent)
{
    if (item.workflowType() != u"task") return nullptr;
    QList<QWidget *> parts;
    // The deadline is left out when the user has hidden the due column, and also when windowFull
    // is set. The signal pill further down depends on neither.
    if (task && !controller.workflowHiddenColumns().contains(QStringLiteral("due")) && !windowFull) {
        if (QWidget *due = workflowDeadlineChip(controller, task->dueDate(), context)) {
            // Replaces the general name set by workflowDeadlineChip, so that the chip can be found
            // by its item.
            due->setObjectName(QStringLiteral("workflow-row-due-") + item.id());
            parts << due;
        }
    }
    // There may be no scope around the context, and a scope may have no controller, so both are
    // checked before asking for signals. The pill needs just the item's id and also appears when
    // the task isn't loaded.
    const MvAiSignalScope *scope = MvAiSignalScope::maybeOf(context);
    if (scope && scope->controller() && !scope->controller()->signalsForTask(item.id()).empty()) {
        auto *pill = new MvAiSignalTaskPill(item.id(), 0);
        pill->setObjectName(QStringLiteral("workflow-ai-signal-") + item.id());
        parts << pill;
    }
    if (parts.isEmpty()) return nullptr;
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("workflow-row-chips-") + item.id());
    auto *column = new QVBoxLayout(box);
    // The 6 px above the chips belong to this box, so a row for which null is returned has no gap
    // either.
    column->setContentsMargins(0, 6, 0, 0);
    column->addWidget(workflowWrap(parts, 6, 4, box));
    return box;
}

// ---- subtasks ------------------------------------------------------------------------------------

namespace {

// The parameters are taken by value because the coroutine outlives the call that starts it, and
// references could dangle once it is suspended. The controller is not touched after the await, so
// one check at the start is enough.
QCoro::Task<> detailWriteSubtaskStatus(QPointer<ZidurezController> controller, TaskItem captured, Subtask subtask,
                                 QString status)
{
    if (!controller) co_return;
    // The controller's copy, also after a temporary id was confirmed meanwhile.
    const QString id = controller->resolveTaskId(captured.id());
    // The captured task is the fallback when the list no longer holds the id. Otherwise the
    // current copy is used, so that changes made since the widget was built are not overwritten
    // with old values.
    TaskItem task = captured;
    for (const TaskItem &candidate : controller->tasks()) {
        if (candidate.id() == id) {
            task = candidate;
            break;
        }
    }
    auto write = controller->updateSubtaskStatus(std::move(task), std::move(subtask), std::move(status));
    co_await std::move(write);
}

} // namespace

QWidget *workflowZenSubtasks(ZidurezController *controller, const WorkflowItem &item, const TaskItem *task, bool open,
                             bool editable, double indent, QWidget *parent)
{
    // The lines below dereference task, so this test must also turn away an item whose task isn't
    // loaded.
    if (!controller || !workflowHasSubtasks(item, task)) return nullptr;
    ZenSubtasks::Options options;
    options.taskId = task->id();
    options.subtasks = zenVisibleSubtasks(*task);
    options.open = open;
    options.indent = indent;
    options.canEdit = editable;
    QPointer<ZidurezController> owner(controller);
    // A copy, since the pointer is only borrowed and the status may be changed long after this
    // call, when the controller's list has been replaced.
    const TaskItem captured = *task;
    // The lambda is no coroutine itself: it passes its captures on as arguments, which the
    // coroutine copies. A write under way therefore survives the deletion of the list and its
    // options.
    options.onStatus = [owner, captured](Subtask subtask, QString status) -> QCoro::Task<> {
        return detailWriteSubtaskStatus(owner, captured, std::move(subtask), std::move(status));
    };
    auto *list = new ZenSubtasks(std::move(options), parent);
    list->setObjectName(QStringLiteral("zen-subtasks-host-") + task->id());
    return list;
}

QWidget *workflowSubtasksSwitch(bool on, bool zen, std::function<void()> toggle, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("workflow-subtasks-switch"));
    box->setFixedHeight(int(MvTokens::hRow(parent)));
    auto *outer = new QHBoxLayout(box);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *pill = new MvPressable(box);
    pill->setObjectName(zen ? QStringLiteral("zen-subtasks-toggle") : QStringLiteral("workflow-subtasks-toggle"));
    pill->setFixedHeight(32);
    // The tooltip names what a tap will do, so it is the opposite of the state shown.
    pill->setToolTip(on ? QCoreApplication::translate("WorkflowPage", "Collapse all subtasks") : QCoreApplication::translate("WorkflowPage", "Expand all subtasks"));
    pill->setSemanticsLabel(QCoreApplication::translate("WorkflowPage", "Show subtasks"));
    pill->setOnTap(std::move(toggle));
    // The hover fill eases in and out over 150 ms.
    auto hoverLook = std::make_shared<MvValueAnim>(pill, 0);
    pill->setBuilder([pill, hoverLook](QPainter &p, const QRectF &rect, const MvPressState &state) {
        const ZidurezPalette palette = ZidurezPalette::of(pill);
        p.setRenderHint(QPainter::Antialiasing);
        // A stroke is centred on its path, so the half pixel inset keeps a 1 px outline from being
        // cut at the pill's edge.
        const QRectF box = rect.adjusted(0.5, 0.5, -0.5, -0.5);
        const double hover = hoverLook->resolve(state.hovered ? 1 : 0, MvMotion::d(pill, std::chrono::milliseconds(150)),
                                                MvCurve::easeInOutCubic);
        mvPaintOutlinedBox(p, box, palette.border, mvLerpColor(palette.surface, palette.hover, hover), box.height() / 2);
        mvFocusRing(p, rect, rect.height() / 2, state.focusVisible);
    });
    auto *row = new QHBoxLayout(pill);
    row->setContentsMargins(10, 0, 8, 0);
    row->setSpacing(6);
    const ZidurezPalette palette = ZidurezPalette::of(parent);
    row->addWidget(new ZidurezIcon(QStringLiteral("list"), 14, palette.textSecondary, {}, pill));
    auto *text = detailLabel(QCoreApplication::translate("WorkflowPage", "Subtasks"), MvText::small(palette.textSecondary), pill);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    // On the switch's centre line, not stretched to the row's height with its line at the top.
    row->addWidget(text, 0, Qt::AlignVCenter);
    auto *sw = new MvSwitch(on, pill);
    // Label and switch let the mouse through, so a tap anywhere lands on the pill and runs toggle
    // once. The switch merely displays the given state, and without focus of its own the pill is a
    // single stop for the keyboard.
    sw->setAttribute(Qt::WA_TransparentForMouseEvents);
    sw->setFocusPolicy(Qt::NoFocus);
    row->addWidget(sw);
    outer->addWidget(pill, 0, Qt::AlignVCenter);
    return box;
}

// ---- notes ---------------------------------------------------------------------------------------

QWidget *workflowNotesPreview(ZidurezController *controller, const WorkflowItem &item, bool wide, QWidget *parent)
{
    if (!controller) return nullptr;
    const bool ai = item.noteOriginKind() == u"agent";
    QString author;
    if (ai) {
        author = QCoreApplication::translate("WorkflowPage", "AI");
        const std::optional<WorkflowNote> latest = controller->latestNote(item.workflowType(), item.id());
        // The latest note may be newer than the one the item previews. Its author is used only if
        // it too comes from an agent and has the same creation time. Otherwise the plain "AI"
        // stays, so the line doesn't credit the wrong note.
        if (latest && latest->originKind() == u"agent" && latest->createdAt() == item.noteCreatedAt()) {
            author = noteAuthorLabel(*latest, controller->user() ? std::optional<QString>(controller->user()->id())
                                                                 : std::nullopt);
        }
    } else {
        author = item.noteAuthor() && !item.noteAuthor()->isEmpty() ? *item.noteAuthor() : QCoreApplication::translate("WorkflowPage", "User");
    }
    const ZidurezPalette palette = ZidurezPalette::of(parent);
    QPointer<ZidurezController> owner(controller);
    const QString type = item.workflowType();
    const QString id = item.id();
    // Made inside the page, so the colours its parts take from the page's palette keep their roles.
    auto *line = new DetailTapBox({}, parent);
    // The action needs a pointer to the line itself, so it can be set only after the line exists.
    // Type and id are copies and the two pointers are guarded, so a late tap does nothing once the
    // controller is gone.
    QPointer<QWidget> context(line);
    line->setOnTap([owner, type, id, context]() {
        if (owner && context) detach(showNotesThread(context, owner.data(), type, id));
    });
    line->setObjectName(QStringLiteral("workflow-note-") + id);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(4);
    // The shares bound what each part may take of a short line; none is widened past its text, so
    // on a wide line the parts stay together and the room left is at the end.
    const auto part = [row](QWidget *w, int share) {
        w->setSizePolicy(QSizePolicy::Maximum, w->sizePolicy().verticalPolicy());
        row->addWidget(w, share);
    };
    row->addWidget(new ZidurezIcon(ai ? QStringLiteral("sparkles") : QStringLiteral("message-square"), 12,
                                   palette.textFaint, {}, line));
    part(detailLabel(author, MvText::small(palette.textSecondary, 500), line), 2);
    // The date needs a wide line, a known time and localisations found from the parent. If one is
    // missing, its separator is left out as well, so two dots never stand side by side.
    if (wide && item.noteCreatedAt()) {
        if (auto l10n = l10nOf(parent)) {
            row->addWidget(detailLabel(QStringLiteral("·"), MvText::small(palette.textFaint), line));
            part(detailLabel(focusNoteDate(*item.noteCreatedAt(), *l10n), MvText::small(palette.textFaint), line), 2);
        }
    }
    row->addWidget(detailLabel(QStringLiteral("·"), MvText::small(palette.textFaint), line));
    auto *text = new MvAiText(item.noteText().value_or(QString()), line);
    text->setStyle(MvText::small(palette.textFaint));
    text->setMaxLines(1);
    // The text weighs twice as much as the author or the date, so it gets the larger part when the
    // line is too short for all of them.
    part(text, 4);
    row->addStretch(0);
    // The host around the line is what the caller places. The object name stays on the line
    // inside, and the key of type and id ties the effect to this item's preview.
    auto *host = new MvAiEffectHost(workflowEffects(*controller), AiEffectRegistry::notePreviewKey(type, id), line, parent);
    host->setRadius(4);
    host->setSparkleAlignment(QPointF(1, -1));
    return host;
}

QWidget *workflowRowNoteLine(ZidurezController *controller, const WorkflowItem &item, bool wide, QWidget *parent)
{
    // An item without note text gets no line at all. A direct call of workflowNotesPreview skips
    // this test and shows the author with an empty text.
    if (!item.noteText() || item.noteText()->isEmpty()) return nullptr;
    return workflowNotesPreview(controller, item, wide, parent);
}

QWidget *workflowNotesButton(ZidurezController *controller, const WorkflowItem &item, bool badge, QWidget *parent)
{
    auto *button = new NotesBubbleButton(controller, item.workflowType(), item.id(),
                                         badge ? NoteBubbleStyle::badge : NoteBubbleStyle::header,
                                         QCoreApplication::translate("WorkflowPage", "Notes for %1").arg(item.title()), true, parent);
    button->setObjectName(QStringLiteral("workflow-notes-") + item.id());
    return button;
}

} // namespace zidurez
