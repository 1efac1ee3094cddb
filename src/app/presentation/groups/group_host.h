#pragma once

// What the group widgets (settings button, group menu, invitations, documents strip) need of the
// workspace screen that shows them: its controller, whether it is still shown, its inline-busy flag,
// and the places it can send the user to. The workspace frame answers through frameGroupHost(); tests
// give their own host.

#include "app/models/workflow_note.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace zidurez {

class GroupDocumentTagsSource;
class GroupDocumentsMemory;
class TaskDocument;
class WorkspaceFrame;
class ZidurezController;

class GroupHost {
public:
    virtual ~GroupHost() = default;

    virtual ZidurezController *controller() const = 0;
    // The demo workspace: dates of last update are not required there.
    virtual bool demo() const = 0;
    // The workspace screen is still shown (asynchronous steps check it before they act).
    virtual bool shown() const = 0;
    // An inline group form of the canvas holds work: group actions wait.
    virtual bool inlineBusy() const = 0;
    // The widget dialogs, menus and toasts are shown over; null once the screen is gone.
    virtual QWidget *context() const = 0;

    virtual void openFocus(const QString &groupId) = 0;
    virtual void openSettings() = 0;
    virtual void reviewActions() = 0;
    virtual void showNotesThread(const QString &resourceType, const QString &resourceId,
                                 const std::optional<QString> &noteId = std::nullopt) = 0;
    // Switches the workspace to the shared-with-me view.
    virtual void showSharedWithMe() = 0;
    virtual void clickDocument(const TaskDocument &document) = 0;

    // The unread replies to the user's notes (none while the notes feature is not wired).
    virtual std::vector<WorkflowNote> replyNotices() const { return {}; }

    // What the screen keeps per group for the documents strip, and the group document tags.
    virtual GroupDocumentsMemory &documentsMemory() = 0;
    virtual GroupDocumentTagsSource &documentTags() = 0;
};

// The host of a workspace frame. Per-frame state (documents memory, document tags) lives in child
// objects of the frame, so every host made for the same frame shares it.
std::shared_ptr<GroupHost> frameGroupHost(WorkspaceFrame *frame);

} // namespace zidurez
