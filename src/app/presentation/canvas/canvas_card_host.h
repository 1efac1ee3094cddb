#pragma once

// What a group card asks of the canvas that shows it. The cards know the canvas only through this
// face, so the canvas can build its cards without them including the canvas.

#include "app/models/structure.h"
#include "app/models/task_document.h"

#include <QString>

#include <vector>

class QWidget;

namespace zidurez {

class WorkspaceFrame;
class ZidurezController;

// What a card asks of the canvas that shows it.
class CanvasCardHost {
public:
    virtual ~CanvasCardHost() = default;
    virtual ZidurezController *cardController() const = 0;
    virtual WorkspaceFrame *cardFrame() const = 0;
    virtual void editGroup(const TaskGroup &group, bool description) = 0;
    virtual void createRelative(const TaskGroup &group, const QString &where) = 0;
    virtual void toggleExpanded(const QString &groupId) = 0;
    virtual void toggleDocuments(const QString &groupId) = 0;
    virtual void toggleFlow(const TaskGroup &group, bool inFlow) = 0;
    virtual void openFocus(const QString &groupId) = 0;
    virtual void addTask(const QString &groupId) = 0;
    virtual void shareGroup(const TaskGroup &group) = 0;
    // The group menu's anchor for the card (the group menu belongs to the group actions).
    virtual QWidget *groupMenu(const TaskGroup &group, QWidget *parent) = 0;
    // The documents strip shown inside the card; null when none can be shown.
    virtual QWidget *documentsStrip(const TaskGroup &group, const std::vector<TaskDocument> &documents,
                                    QWidget *parent) = 0;
    // The live inline form of the card (made on first use, kept by the canvas).
    virtual QWidget *inlineForm(const TaskGroup &group, bool description) = 0;
};

} // namespace zidurez
