#pragma once

// The canvas's ties to widgets and flows that belong to the group actions and the forms: the group
// menu of a card, its documents strip, the invitations button, the share dialog, the colour choice,
// the rights of the group form and the entity form that creates and renames groups. Kept in one
// place so the canvas itself does not depend on how those screens are built.

#include "app/core/json.h"
#include "app/models/structure.h"
#include "app/models/task_document.h"

#include <QString>

#include <functional>
#include <vector>
#include <qcoro/qcorotask.h>

class QWidget;

namespace zidurez {

class WorkspaceFrame;
class ZidurezController;

// The card's group menu button; card values ("focus", "flow", "notes", "title", "description",
// "color", "delete") go to `onCardAction`, the others are carried out by the group actions.
QWidget *canvasGroupMenu(WorkspaceFrame *frame, const TaskGroup &group, std::function<void(const QString &)> onCardAction,
                         QWidget *parent);
// The documents strip of a card with the group's documents; null when it cannot be shown.
QWidget *canvasDocumentsStrip(WorkspaceFrame *frame, const TaskGroup &group, std::vector<TaskDocument> documents,
                              QWidget *parent);
// Reloads the group's document tags (the strip opens).
void canvasReloadDocumentTags(WorkspaceFrame *frame, const QString &groupId);
// The invitations button of the toolbar; null when none.
QWidget *canvasInvitationsButton(WorkspaceFrame *frame, QWidget *parent);
void canvasShowShare(WorkspaceFrame *frame, const TaskGroup &group);
// Opens the note thread of the group (the notes screens own it).
void canvasShowNotes(WorkspaceFrame *frame, const TaskGroup &group);
void canvasPickColor(WorkspaceFrame *frame, const TaskGroup &group);
// Title and description may be edited (or a usable offline draft exists).
bool canvasCanOpenGroupForm(WorkspaceFrame *frame, const TaskGroup &group);
Json canvasGroupBase(const TaskGroup &group);

// An entity form of kind "group" as the canvas shows it.
struct CanvasFormSetup {
    ZidurezController *controller = nullptr;
    QString draftKey;
    QString heading;
    QString fieldLabel;
    QString initialValue;
    // A description may be cleared; a name or title may not.
    bool allowEmpty = false;
    Json base = Json::object();
    std::function<QCoro::Task<bool>(QString value, Json base)> submit;
    std::function<void()> onReviewSync;
    // The boxed card (create) or the inline look (title and description).
    bool card = false;
    std::function<void()> onClose;
    std::function<void(bool)> onBusy;
};
QWidget *canvasEntityForm(CanvasFormSetup setup, QWidget *parent);

} // namespace zidurez
