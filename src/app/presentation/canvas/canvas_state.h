#pragma once

// The canvas's state that outlives its page (a view or tab switch makes the page again): kept by the
// workspace frame as a child object. And the group-drag state of the engine.

#include "app/models/structure.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

class QWidget;

namespace zidurez {

class WorkspaceFrame;

class CanvasState : public QObject {
    Q_OBJECT
public:
    // The state of the frame, made on first use.
    static CanvasState *of(WorkspaceFrame *frame);

    // The column whose create-group control shows the form.
    std::optional<qint64> createColumn;
    // The narrow pager's page.
    int page = 0;
    // The card whose title (false) or description (true) is edited inline.
    std::optional<QString> inlineGroupId;
    bool inlineDescription = false;
    bool relativeInFlight = false;
    QSet<QString> expanded;
    QSet<QString> documentsOpened;
    QSet<QString> documentsCollapsed;

    bool documentsShown(const QString &groupId) const
    {
        return documentsOpened.contains(groupId) && !documentsCollapsed.contains(groupId);
    }
    QSet<QString> shownDocuments() const;

    // Tells the page to build again.
    void notify() { emit changed(); }

signals:
    void changed();

private:
    explicit CanvasState(QObject *parent) : QObject(parent) {}
};

// The group card being dragged on the canvas, once per engine.
class CanvasGroupDrag : public QObject {
    Q_OBJECT
public:
    static CanvasGroupDrag &of(const QWidget *context);

    const std::optional<TaskGroup> &active() const { return m_active; }
    void setActive(std::optional<TaskGroup> group);

signals:
    void activeChanged();

private:
    explicit CanvasGroupDrag(QObject *owner) : QObject(owner) {}
    std::optional<TaskGroup> m_active;
};

// Whether a task or a group card is being dragged now: the canvas's lists hold still meanwhile.
bool canvasDragUnderWay(const QWidget *context);

// Payload kind of a dragged group card; the value is the group's id.
inline constexpr const char *kCanvasGroupDragKind = "canvas-group";

} // namespace zidurez
