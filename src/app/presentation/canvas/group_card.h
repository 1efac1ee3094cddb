#pragma once

// A group card of the canvas: the group's summary, the buttons that lead from it, its first task
// rows and the menus that act on it. The card is a drop target for tasks (appended to the group)
// and each row for a place before or after it. The card builds itself again only when its view
// model changes; the inline title or description form sits in a slot of its own that rebuilds never
// touch, so typing survives every change of the workspace.

#include "app/presentation/canvas/canvas_card_host.h"
#include "app/presentation/canvas/canvas_model.h"
#include "app/ui/mv_menu.h"

#include <QHash>

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace zidurez {

class CreateFailureNotice;
class MvAnimatedColumn;
class ZidurezController;

// "Status: " and the label.
QString canvasStatusSemantics(const QString &status);
// The initial of a task's first assignee: the name's, else the e-mail's, else "?"; none without
// assignees.
std::optional<QString> canvasAssigneeInitial(const TaskItem &task);

// One task row: status glyph, title, notes bubble, due date and the first assignee.
class CanvasTaskRow : public QWidget {
    Q_OBJECT
public:
    CanvasTaskRow(ZidurezController &controller, TaskItem task, QString groupId, QString today, Language language,
                  std::function<void(const TaskItem &)> onClick, QWidget *parent = nullptr);

    const TaskItem &task() const { return m_task; }
    const QString &groupId() const { return m_groupId; }
    QString statusSemantics() const;
    bool overdue() const { return m_overdue; }
    std::optional<QString> dateLabel() const { return m_date; }
    // Where a hovering task would land: after (true), before (false), none.
    std::optional<bool> dropAfter() const { return m_after; }
    void setDropAfter(std::optional<bool> after);
    // Takes a dropped task: places it before or after this row's task.
    void dropTask(const TaskItem &task, std::optional<bool> after);
    // A newer copy of the row's task that differs at most in its status (canvasSameTaskButStatus):
    // the glyph, the title and what the row says change in place.
    void setStatusFrom(const TaskItem &task, const QString &today);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void layoutParts();
    void styleTitle(const QWidget *context);
    // A font of the row's small texts (date, initial) at a design size, as the row shows it.
    QFont smallFont(double size) const;

    ZidurezController &m_controller;
    TaskItem m_task;
    QString m_groupId;
    bool m_overdue = false;
    std::optional<QString> m_date;
    std::optional<QString> m_initial;
    std::optional<bool> m_after;
    std::function<void(const TaskItem &)> m_onClick;
    class TaskDragHandle *m_handle = nullptr;
    QWidget *m_title = nullptr;
    class MvTextLabel *m_titleText = nullptr;
    QWidget *m_bubble = nullptr;
};

class GroupCard : public QWidget {
    Q_OBJECT
public:
    GroupCard(CanvasCardHost *host, QWidget *parent = nullptr);
    ~GroupCard() override;

    // Builds the card again when the model differs from the shown one; true when it did.
    bool setModel(const GroupCardModel &model);
    const GroupCardModel &model() const { return *m_model; }
    const QString &groupId() const { return m_groupId; }
    // How often the card was built (tests and the benchmark read it).
    int builds() const { return m_builds; }
    // The model came while the card was hidden: it is built when shown.
    bool stale() const { return m_stale; }

    // A task that may be placed in the group hovers over the card outside its rows.
    bool taskHover() const { return m_taskHover; }
    void setTaskHover(bool hover);
    // Takes a task dropped on the card outside its rows: appended to the group.
    void dropTask(const TaskItem &task);
    QList<CanvasTaskRow *> rows() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    void setVisible(bool visible) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    int shownRows() const;
    // What the Flow button does for the model: nothing when the Flow may not change.
    std::function<void()> flowAction() const;
    // The rows of the shown tasks, reusing those whose task is unchanged; `laidOut` when the rest
    // of the card was just built (the rows are placed again in any case).
    void buildRows(bool laidOut = false);
    // The task counts of the model in the header, the statistics and the progress, in their places.
    void showCounts();
    QWidget *buildTop();
    QWidget *buildMiddle();
    QWidget *buildBottom();
    void placeForm();

    CanvasCardHost *m_host;
    std::optional<GroupCardModel> m_model;
    QString m_groupId;
    int m_builds = 0;
    bool m_stale = false;
    bool m_taskHover = false;
    QVBoxLayout *m_layout = nullptr;
    QPointer<QWidget> m_top;
    QPointer<QWidget> m_formSlot;
    QPointer<QWidget> m_middle;
    MvAnimatedColumn *m_rows = nullptr;
    QPointer<QWidget> m_bottom;
    QWidget *m_shield = nullptr;
    // The row of a task as last built and the widget the list shows for it.
    struct RowEntry {
        QPointer<CanvasTaskRow> row;
        QPointer<QWidget> shown;
        QString today;
        Language language = Language::spanish;
        // Under the row while the task's creation has failed.
        QPointer<CreateFailureNotice> failure;
    };
    QHash<QString, RowEntry> m_rowCache;
    // The ids of the rows placed, in order.
    QStringList m_rowOrder;
};

} // namespace zidurez
