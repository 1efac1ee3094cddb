#pragma once

// The canvas's ties to widgets and flows that belong to the group actions and the forms: the group
// menu of a card, its documents strip, the invitations button, the share dialog, the colour choice,
// and the rights of the group form. Kept in one place so the canvas itself does not depend on how
// those screens are built.

#include "app/models/structure.h"
#include "app/models/task_document.h"

#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace zidurez {

struct EntityFormOptions;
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
// The form of the group's title (`description` false) or description, without its look and hooks.
EntityFormOptions canvasGroupFieldForm(ZidurezController *controller, const TaskGroup &group, bool description);

} // namespace zidurez
