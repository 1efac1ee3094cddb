#pragma once

// What the Flow view keeps between its pages. A page is made afresh whenever the frame shows the
// Flow, so the filters, the selection and the subtask flips live in an object the workspace frame
// owns (one per frame, shared by all its tabs, never stored). The flag of a running handle drag is
// one per engine and hangs off the engine's context.

#include "app/models/workflow_ref.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

class QWidget;

namespace zidurez {

class AppContext;
class WorkspaceFrame;
class ZidurezController;

class WorkflowState : public QObject {
    Q_OBJECT
public:
    // The state of `frame`, made on first use and owned by the frame. Null frame: null.
    static WorkflowState *of(WorkspaceFrame *frame);

    // Groups checked in the group filter, and its mode: true hides them, false shows only them.
    QSet<QString> groups;
    bool excludeGroups = false;
    // The sprint chosen in the sprint select; none means every sprint.
    std::optional<QString> sprintId;
    // Selected Flow items, in the order they were selected (the order plays no part in moves).
    QList<WorkflowRef> selection;
    // Per subtasks view ("zen", "cards", "list"), the tasks whose subtask list shows opposite to the
    // view's switch.
    QHash<QString, QSet<QString>> subtasksFlipped;

    bool isSelected(const WorkflowRef &ref) const { return selection.contains(ref); }
    // Adds the ref, or removes it when it was there; notifies.
    void toggleSelection(const WorkflowRef &ref);
    // Empties the selection; true when there was one. Notifies only on a change.
    bool clearSelection();
    // Replaces temporary group ids that the server confirmed.
    void resolveGroupIds(const ZidurezController &controller);

    void notify() { emit changed(); }

signals:
    // The page shown now rebuilds from the state.
    void changed();

private:
    explicit WorkflowState(QObject *parent) : QObject(parent) {}
};

// The engine's one "a Flow handle drag is running" flag.
class WorkflowDragFlag : public QObject {
    Q_OBJECT
public:
    // The flag of the engine of `context` (its AppContext), made on first use; null without one.
    static WorkflowDragFlag *of(AppContext *context);
    static WorkflowDragFlag *of(const QWidget *context);

    bool active() const { return m_active; }
    void setActive(bool active);

signals:
    void activeChanged(bool active);

private:
    explicit WorkflowDragFlag(QObject *parent) : QObject(parent) {}
    bool m_active = false;
};

} // namespace zidurez
