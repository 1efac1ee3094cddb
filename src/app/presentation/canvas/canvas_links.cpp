/*
 * Ties the canvas to the group actions by turning the workspace frame into a group host with
 * frameGroupHost and handing that host to a menu, strip, button, dialog or thread built elsewhere.
 * A null frame is accepted wherever a frame is taken and gives null, false or no action, so
 * callers need no check before the call but must check a returned widget. The group field form is
 * the exception: it goes by the controller instead of the frame.
 */
#include "app/presentation/canvas/canvas_links.h"

#include "app/core/detach.h"
#include "app/presentation/forms/entity_form.h"
#include "app/presentation/groups/canvas_group_menu.h"
#include "app/presentation/groups/group_document_tags.h"
#include "app/presentation/groups/group_documents_strip.h"
#include "app/presentation/groups/group_host.h"
#include "app/presentation/groups/group_settings.h"
#include "app/presentation/groups/invitations.h"
#include "app/presentation/zidurez_app/workspace_frame.h"

namespace zidurez {

QWidget *canvasGroupMenu(WorkspaceFrame *frame, const TaskGroup &group, std::function<void(const QString &)> onCardAction,
                         QWidget *parent)
{
    if (!frame) return nullptr;
    auto *menu = new GroupMenuButton(frameGroupHost(frame), group, std::move(onCardAction), parent);
    menu->setObjectName(QStringLiteral("canvas-group-menu"));
    return menu;
}

QWidget *canvasDocumentsStrip(WorkspaceFrame *frame, const TaskGroup &group, std::vector<TaskDocument> documents,
                              QWidget *parent)
{
    if (!frame) return nullptr;
    auto *strip = new GroupDocumentsStrip(frameGroupHost(frame), group.id(), parent);
    // The list was taken by value so that it can be moved on here; `documents` must not be read
    // after this.
    strip->setDocuments(std::move(documents));
    return strip;
}

void canvasReloadDocumentTags(WorkspaceFrame *frame, const QString &groupId)
{
    if (frame) frameGroupHost(frame)->documentTags().load(groupId);
}

QWidget *canvasInvitationsButton(WorkspaceFrame *frame, QWidget *parent)
{
    return frame ? new InvitationsButton(frameGroupHost(frame), parent) : nullptr;
}

void canvasShowShare(WorkspaceFrame *frame, const TaskGroup &group)
{
    // The flow is handed to detach, so the caller gets control back without learning how the
    // dialog ended.
    if (frame) detach(showGroupShare(frameGroupHost(frame), group));
}

void canvasPickColor(WorkspaceFrame *frame, const TaskGroup &group)
{
    if (frame) detach(pickGroupColor(frameGroupHost(frame), group));
}

void canvasShowNotes(WorkspaceFrame *frame, const TaskGroup &group)
{
    if (frame) frameGroupHost(frame)->showNotesThread(QStringLiteral("group"), group.id());
}

bool canvasCanOpenGroupForm(WorkspaceFrame *frame, const TaskGroup &group)
{
    // The frame is tested first because the host is dereferenced on the right-hand side.
    return frame && canOpenGroupForm(*frameGroupHost(frame), group);
}

EntityFormOptions canvasGroupFieldForm(ZidurezController *controller, const TaskGroup &group, bool description)
{
    return groupFieldForm(controller, group, description);
}

} // namespace zidurez
