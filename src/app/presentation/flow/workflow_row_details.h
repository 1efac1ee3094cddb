#pragma once

// The small pieces of a Flow row or card: the due-date chip, the progress of subtasks (or of a
// group's or sprint's tasks), the group, sprint and tag chips, the chips under a list row's title,
// the subtask list and its "Subtasks" switch, the latest-note line and the notes bubble.

#include "app/models/task_item.h"
#include "app/models/workflow_item.h"
#include "app/ui/zidurez_palette.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace zidurez {

class MvAiEffectSource;
class ZidurezController;

// The design kit's AI effects of the controller, or null.
MvAiEffectSource *workflowEffects(const ZidurezController &controller);

// A rounded chip with an optional leading icon and one line of text. Colours taken from a palette
// are painted from the palette in force (a theme change reaches chips already shown); without a
// colour and fill the chip takes the plain chip's look.
class WorkflowChip : public QWidget {
    Q_OBJECT
public:
    WorkflowChip(const QString &text, QColor color, QColor fill, std::optional<QString> icon = std::nullopt,
                 int maxWidth = 0, QWidget *parent = nullptr);
    const QString &text() const { return m_text; }
    QColor color() const { return m_color; }
    QColor fill() const { return m_fill; }
    std::optional<QString> icon() const { return m_icon; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont chipFont() const;
    QString m_text;
    QColor m_color;
    QColor m_fill;
    // The palette roles the colours were taken from, found once the chip is inside an environment.
    MvInk m_colorInk = MvInk::none;
    MvInk m_fillInk = MvInk::none;
    bool m_inksKnown = false;
    std::optional<QString> m_icon;
    int m_maxWidth;
};

// The due chip, or null when the date gives none.
QWidget *workflowDeadlineChip(const ZidurezController &controller, const std::optional<QString> &due, QWidget *context,
                              QWidget *parent = nullptr);

// `barWidth` none fills the row. Null for a task without visible subtasks.
QWidget *workflowProgress(const ZidurezController &controller, const WorkflowItem &item, const TaskItem *task,
                          std::optional<double> barWidth, bool dense, QWidget *parent = nullptr);
// The table cell: a task's progress only with visible subtasks; others always at width 56.
QWidget *workflowProgressCell(const ZidurezController &controller, const WorkflowItem &item, const TaskItem *task,
                              QWidget *parent = nullptr);
// The anchor height of the progress cell; none for a task without visible subtasks.
std::optional<double> workflowProgressLine(const WorkflowItem &item, const TaskItem *task, const QWidget *context);

// Group chips (groups in the controller's order, then the sprint), and their wrap (null when none).
QList<QWidget *> workflowGroupChips(const ZidurezController &controller, const WorkflowItem &item);
QWidget *workflowGroupWrap(const ZidurezController &controller, const WorkflowItem &item, QWidget *parent = nullptr);
double workflowChipHeight(const ZidurezController &controller, const WorkflowItem &item, const QWidget *context);
QList<QWidget *> workflowTagChips(const ZidurezController &controller, const WorkflowItem &item, const TaskItem *task);
QWidget *workflowTagsWrap(const ZidurezController &controller, const WorkflowItem &item, const TaskItem *task,
                          QWidget *parent = nullptr);
// The due chip (below 1100 wide, "due" shown) and the AI signal pill under a list row's title; null
// when neither shows.
QWidget *workflowRowChips(const ZidurezController &controller, const WorkflowItem &item, const TaskItem *task,
                          bool windowFull, QWidget *context, QWidget *parent = nullptr);

// A wrap of widgets with the given spacing; the widgets are adopted.
QWidget *workflowWrap(const QList<QWidget *> &widgets, int spacing, int runSpacing, QWidget *parent = nullptr);

// The subtask list of a task item, or null.
QWidget *workflowZenSubtasks(ZidurezController *controller, const WorkflowItem &item, const TaskItem *task, bool open,
                             bool editable, double indent, QWidget *parent = nullptr);

// The "Subtasks" switch pill.
QWidget *workflowSubtasksSwitch(bool on, bool zen, std::function<void()> toggle, QWidget *parent = nullptr);

// The latest-note line; `wide` shows the date (windows of 640 or more).
QWidget *workflowNotesPreview(ZidurezController *controller, const WorkflowItem &item, bool wide,
                              QWidget *parent = nullptr);
// The note line of a list row: the preview when the item has note text, else null.
QWidget *workflowRowNoteLine(ZidurezController *controller, const WorkflowItem &item, bool wide,
                             QWidget *parent = nullptr);
// The notes bubble of the item, in the badge or the header look.
QWidget *workflowNotesButton(ZidurezController *controller, const WorkflowItem &item, bool badge,
                             QWidget *parent = nullptr);

} // namespace zidurez
