#pragma once

// The collaborators of ZidurezController that belong to other subsystems. Each is a small interface
// the controller holds; a collaborator that is not wired (null) is simply absent: the controller runs
// without it and skips what it would have done.

#include "app/core/date_time.h"
#include "app/core/json.h"
#include "app/data/realtime_stream.h"
#include "app/data/workspace_store.h"
#include "app/models/workflow_item.h"
#include "app/models/workflow_note.h"
#include "app/models/workflow_ref.h"
#include "app/platform/web_authenticator.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace zidurez {

class GroupDocumentTagsController;
class MvAiEffectSource;
class Workspace;
class ZidurezController;
class RecentItems;
class NoteSummaryStore;

// An unread reply to one of the signed-in user's notes, with the title of its resource when known.
struct NoteReplyNotice {
    WorkflowNote note;
    std::optional<QString> title;
};

// Note counts, unread replies and pending read marks of the signed-in account.
class NotesSyncService : public QObject {
    Q_OBJECT
public:
    ~NotesSyncService() override = default;
    virtual void reset() = 0;
    virtual void restorePending() = 0;
    virtual void dispose() = 0;
    // The latest note of every resource ("type:id"); failures are thrown.
    virtual QCoro::Task<QHash<QString, WorkflowNote>> load() = 0;
    // Note events of the realtime link. `noteDeleted` answers true when it could not account for
    // the deletion locally (the summary must be loaded again).
    virtual void noteCreated(const WorkflowNote & /*note*/) {}
    virtual void noteUpdated(const WorkflowNote & /*note*/) {}
    virtual bool noteDeleted(const Json & /*data*/) { return false; }
    virtual void noteRead(const Json & /*data*/) {}

    // What screens read and do. Without a summary store nothing is counted.
    virtual NoteSummaryStore *summary() { return nullptr; }
    virtual std::vector<NoteReplyNotice> unreadReplies() const { return {}; }
    // Whether the user's own AI agent notes count as new.
    virtual bool countOwnAgentNotes() const { return true; }
    // Marks the resource read up to `time`; a positive delay waits, and a later mark replaces it.
    virtual void markRead(const QString & /*type*/, const QString & /*id*/, const DateTime & /*time*/,
                          Duration /*delay*/ = Duration::zero()) {}
    // A notes panel starts or stops showing the resource; notes arriving meanwhile are not new.
    virtual void opened(const QString & /*type*/, const QString & /*id*/) {}
    virtual void closed(const QString & /*type*/, const QString & /*id*/) {}
    virtual bool isOpen(const QString & /*type*/, const QString & /*id*/) const { return false; }

signals:
    void unreadRepliesChanged();
    // One per new reply to the user's notes, delivered once the step that found it has finished.
    void notice(const zidurez::NoteReplyNotice &notice);
};

// AI task signals of the account.
class TaskSignalsService {
public:
    virtual ~TaskSignalsService() = default;
    virtual void clear() = 0;
    virtual void dispose() = 0;
    // Loaded again on every connect of the realtime link; "task:signal" events arrive here.
    virtual void load() {}
    virtual void applyEvent(const Json & /*data*/) {}
};

// One-shot AI visual effects.
class AiEffectsService {
public:
    virtual ~AiEffectsService() = default;
    virtual void clear() = 0;
    // Marks the note effect of `key` when a wait for a preview created at `createdAt` was deferred.
    virtual void markNoteEffectIfDeferred(const QString & /*key*/, const QString & /*createdAt*/) {}
    // What changes made by an agent light up; `kind` is "agent", "human" or absent.
    virtual void noteAgentTask(const QString & /*taskId*/) {}
    virtual void markSubtaskProgress(const Json & /*data*/, const std::optional<Json> & /*origin*/,
                                     std::optional<int> /*completed*/, std::optional<int> /*total*/) {}
    virtual void markWorkflowChange(const QList<WorkflowRef> & /*before*/, const QList<WorkflowRef> & /*after*/,
                                    const std::optional<QString> & /*kind*/) {}
    virtual void mark(const QString & /*key*/, const QString & /*kind*/) {}
    virtual void unmark(const QString & /*key*/) {}
    virtual void defer(const QString & /*key*/, const std::optional<QString> & /*createdAt*/) {}
    // Where screens take the marks to play; null when this service keeps none.
    virtual MvAiEffectSource *source() { return nullptr; }
};

// Who else is looking at a resource.
class PresenceService {
public:
    virtual ~PresenceService() = default;
    virtual void handleEvent(const ApiEvent &event) = 0;
    virtual void reset() = 0;
    virtual void dispose() = 0;
};

// Document tags per group, with their encrypted cache.
class DocumentTagsService {
public:
    virtual ~DocumentTagsService() = default;
    virtual void updateProjection(const Workspace &workspace) = 0;
    // The groups that have a view; the refresh reloads each of them.
    virtual QStringList viewGroupIds() const = 0;
    virtual void load(const QString &groupId) = 0;
    virtual void invalidate(const std::optional<QString> &groupId = std::nullopt) = 0;
    virtual void detach() = 0;
    virtual void retire() = 0;
    // The per-group views the canvas reads; null for a service that keeps none.
    virtual GroupDocumentTagsController *views() { return nullptr; }
};

// The account's language preference kept in step with the server, for one session.
class AccountLanguageService {
public:
    virtual ~AccountLanguageService() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};

// Erases what the device keeps of one account: store slots, notifications, web data, recent items.
class LocalDataCleaner {
public:
    virtual ~LocalDataCleaner() = default;
    virtual QCoro::Task<> wipe(WorkspaceScope scope, std::shared_ptr<WorkspaceStore> store) = 0;
};

// The outcome of a native Apple sign-in sheet.
struct AppleAuthorization {
    enum class Result { authorized, cancelled, failed };
    Result result = Result::cancelled;
    QString message;    // for failed
    AppleCredential credential; // for authorized
};

// Native Sign in with Apple. Absent on platforms that do not offer it.
class AppleAuthorizer {
public:
    virtual ~AppleAuthorizer() = default;
    virtual bool available() const = 0;
    // `nonceHash`: lower-case hexadecimal SHA-256 of the nonce.
    virtual QCoro::Task<AppleAuthorization> authorize(QString nonceHash) = 0;
};

// The device's language choice (app/l10n/app_locale_prefs.h); the controller only passes it on.
class AppLocalePrefs;

// Opaque holders the controller only passes on.
class BrowserReturn {
public:
    virtual ~BrowserReturn() = default;
};

// What the start-up factory wires into a controller. Factories are called on first use.
struct ControllerServices {
    std::function<std::unique_ptr<NotesSyncService>(ZidurezController &)> makeNotesSync;
    std::function<std::unique_ptr<TaskSignalsService>(ZidurezController &)> makeTaskSignals;
    std::function<std::unique_ptr<PresenceService>(ZidurezController &)> makePresence;
    std::function<std::unique_ptr<DocumentTagsService>(ZidurezController &)> makeDocumentTags;
    // Builds the language sync of one session; `isCurrent` tells whether that session still runs.
    std::function<std::unique_ptr<AccountLanguageService>(
        AppLocalePrefs &, std::function<QCoro::Task<Json>(QString, std::optional<Json>)> request,
        std::function<bool()> isCurrent)>
        makeAccountLanguage;
    std::shared_ptr<AiEffectsService> aiEffects;
    std::shared_ptr<LocalDataCleaner> localDataCleaner;
    std::shared_ptr<AppleAuthorizer> appleAuthorizer;
    // The engine's recently created or opened items; creations keep their place under the server's id.
    std::shared_ptr<RecentItems> recentItems;
};

} // namespace zidurez
