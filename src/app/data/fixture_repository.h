#pragma once

#include "app/core/date_time.h"
#include "app/core/json.h"
#include "app/data/group_document_tags_api.h"
#include "app/data/repository.h"
#include "app/data/settings_api.h"
#include "app/models/advanced_permissions.h"
#include "app/models/share.h"
#include "app/models/structure.h"
#include "app/models/task_document.h"
#include "app/models/workflow_note.h"
#include "app/models/workflow_ref.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace zidurez {

class Clock;

// The built-in demo workspace: an in-memory repository that the application runs on when the build
// names no server. Nothing goes over a network or to disk; every record lives in this one instance
// and is gone with it. Each engine builds its own instance (a demo task window gets a private one
// that is never signed in), so instances share nothing.
//
// Records are immutable values: a change builds a new record and puts it in the old one's place, and
// every list handed out is a copy. "Now" comes from the injected clock; everything else, ids
// included, is deterministic. Refusals are ZidurezExceptions with a status and a localised message,
// never uncertain; a body that lacks a required value fails with a FormatError and changes nothing.
//
// Runs on the thread of the engine that owns it; no operation waits part-way.
class FixtureZidurezRepository : public ZidurezRepository,
                                       public SettingsApi,
                                       public GroupDocumentTagsApi {
public:
    // `clock` must outlive the repository.
    explicit FixtureZidurezRepository(Clock *clock);
    ~FixtureZidurezRepository() override;
    FixtureZidurezRepository(const FixtureZidurezRepository &) = delete;
    FixtureZidurezRepository &operator=(const FixtureZidurezRepository &) = delete;

    // The signed-in demo account: id "demo-user", name "Bruno", no creation time.
    static ZidurezUser demoUser();

    bool isSignedIn() const { return m_signedIn; }
    // Whether the planning document of the first sign-in carries the two seed tags. The main
    // window's start-up turns it on; a task window's private instance leaves it off.
    bool documentTagsEnabled() const { return m_documentTags; }
    void setDocumentTagsEnabled(bool enabled) { m_documentTags = enabled; }

    // ---- ZidurezRepository
    // Ignores the credentials and never fails; the first sign-in of an instance also brings in the
    // planning document, the Flow and its notes.
    QCoro::Task<ZidurezUser> login(QString email, QString password) override;
    // Clears the signed-in flag and nothing else: the data stays for the next sign-in.
    QCoro::Task<> logout() override;
    QCoro::Task<ZidurezUser> me() override;
    QCoro::Task<Workspace> loadWorkspace() override;
    QCoro::Task<std::vector<ContactSuggestion>> contactSuggestions(QString query,
                                                                   int limit = 8) override;
    QCoro::Task<TaskItem> createTask(TaskDraft draft) override;
    // Goes through only when every patched field still holds the value `task` shows (409 otherwise).
    QCoro::Task<TaskItem> updateTask(TaskItem task, TaskPatch patch) override;
    QCoro::Task<TaskItem> updateStatus(TaskItem task, QString status,
                                       std::optional<QString> customStatusId) override;
    // Grade 0 makes the card due at once; 1 to 4 schedule it for a fixed far date.
    QCoro::Task<> reviewFlashcard(FlashcardItem card, int grade) override;
    // Puts the given decks, cards and hidden deck ids in place of the stored ones.
    void replaceFlashcards(std::vector<FlashcardDeck> decks, std::vector<FlashcardItem> cards,
                           QSet<QString> hiddenDeckIds);

    SettingsApi *settingsApi() override { return this; }
    GroupDocumentTagsApi *groupDocumentTagsApi() override { return this; }
    FixtureZidurezRepository *fixtureRepository() override { return this; }

    // ---- SettingsApi, GroupDocumentTagsApi
    // Merges the given keys into the shared configuration.
    QCoro::Task<> saveSharedConfig(Json config) override;
    QCoro::Task<> saveTheme(std::optional<QString> theme) override;
    // The tags, in tag-list order, used by at least one document linked to the group.
    QCoro::Task<std::vector<FocusTag>> loadGroupDocumentTags(QString groupId) override;

    // ---- tasks
    // Lower case with the acute, grave and diaeresis vowels made plain; "ñ", "ç" and circumflexes stay.
    static QString _fold(const QString &text);
    // The people who may be assigned in a group, by group id.
    static std::vector<FocusAssignee> fixtureGroupAssigneeCandidates(const std::optional<QString> &groupId);
    // `action` "trash", "restore" or "delete"; a deletion returns nothing and needs a trashed task.
    std::optional<TaskItem> fixtureLifecycle(const QString &action, const QString &taskId);
    std::vector<TaskItem> fixtureTrashed() const;
    // `body` holds "dueDate", "dueTime", "dueTimeZone", "calendarDurationMinutes" and
    // "expectedUpdatedAt"; the stored update time must equal the last (409 otherwise).
    TaskItem updateFixtureSchedule(const QString &taskId, const Json &body);

    // ---- groups, sprints, documents and columns
    // Applies the structure or column write the server would get as `method`, `path` (with its
    // query) and `body`. A collection other than groups, sprints and documents fails with an
    // ArgumentError; a change of a record that does not exist with 404.
    QCoro::Task<> mutateStructure(QString method, QString path, Json body);
    // `type` "group" or "sprint". The changed record as a server answers a state write (its JSON
    // form), for the controller to lay over its copy.
    virtual QCoro::Task<Json> mutateFixtureEntityState(QString type, QString id, QString status,
                                                       std::optional<QString> customStatusId);

    // ---- sharing and advanced permissions
    QCoro::Task<> mutateShare(QString method, QString path, Json body);
    std::vector<ShareInvitation> fixtureReceivedShares() const;
    std::vector<ShareInvitation> fixtureOwnedShares() const;
    // The advanced-permission state as JSON; the simple-sharing preview only for an owner's group
    // with advanced permissions on and `previewSimple`.
    Json fixtureAdvancedPermissions(const QString &groupId, bool previewSimple = false) const;
    // `body` {"action": "enable"} or {"action": "simple", "confirm": true, "decisions": [...]}.
    Json mutateAdvancedPermissions(const QString &groupId, const Json &body);

    // ---- notes
    std::vector<WorkflowNote> fixtureNotes(const QString &resourceType, const QString &resourceId) const;
    // A reply always joins the root of the thread it answers.
    WorkflowNote addFixtureNote(const QString &resourceType, const QString &resourceId,
                                const QString &content, const std::optional<QString> &contentHtml,
                                const std::optional<QString> &replyToNoteId);
    WorkflowNote updateFixtureNote(const QString &id, const QString &content,
                                   const std::optional<QString> &contentHtml);
    // A root with replies stays as an empty placeholder until its last reply goes.
    void deleteFixtureNote(const QString &id);
    void fixtureMarkNotesRead(const QString &resourceType, const QString &resourceId, const DateTime &time);
    // {"countOwnAgentNotes", "resources": {"<type>:<id>": {"total", "unread", "lastReadAt",
    // "lastNoteAt", "latest"}}}.
    Json fixtureNoteSummary(const QString &userId, bool countOwnAgentNotes) const;
    std::vector<WorkflowNote> fixtureUnreadReplies(const QString &userId, bool countOwnAgentNotes) const;
    // The notes composers' unsent texts by resource key, kept as long as this demo lasts.
    QHash<QString, QString> &fixtureNoteDrafts() { return m_noteDrafts; }

    // ---- tags and the Flow order
    // A new tag, also kept under `key` (a task id) until its task takes it.
    FocusTag createFixtureTag(const QString &name, const QString &color, const QString &key);
    std::optional<FocusTag> pendingFixtureTag(const QString &key) const;
    std::optional<FocusTag> consumeFixtureTag(const QString &key);
    // Documents drop the ids of tags that are gone; tasks keep them.
    void replaceFixtureTags(std::vector<FocusTag> tags);
    std::vector<WorkflowRef> fixtureWorkflow() const { return m_s.workflow; }
    QHash<WorkflowRef, QString> fixtureWorkflowSections() const { return m_s.workflowSections; }
    void setFixtureWorkflow(std::vector<WorkflowRef> order);
    void setFixtureWorkflowSections(QHash<WorkflowRef, QString> sections);

private:
    // The whole state of one instance, seeded by the constructor.
    struct State {
        std::optional<QString> theme;
        Json sharedConfig;
        std::vector<TaskItem> tasks;
        std::vector<TaskGroup> groups;
        std::vector<Sprint> sprints;
        std::vector<TaskDocument> documents;
        std::vector<FocusTag> tags;
        std::vector<CanvasColumn> columns;
        std::vector<WorkflowNote> notes;
        QHash<QString, DateTime> readMarks; // "<type>:<id>" to the time read up to
        std::vector<ShareInvitation> receivedShares;
        std::vector<ShareInvitation> ownedShares;
        std::vector<WorkflowRef> workflow;
        QHash<WorkflowRef, QString> workflowSections;
        QHash<QString, QString> workflowStatuses; // "<type>:<id>" to a status
        QSet<QString> advancedGroups;
        QHash<QString, FocusTag> pendingTags; // client key to the tag waiting for its task
        std::vector<FlashcardDeck> decks;
        std::vector<FlashcardItem> cards;
        QStringList hiddenDeckIds;
        // Counters only grow, so an id once given is never given again.
        qint64 nextNote = 1;
        qint64 nextTask = 6;
        qint64 nextStructure = 1;
        qint64 nextShare = 3;
        qint64 nextTag = 3;
    };

    static State seed();
    // 401 "Sign in." while signed out.
    void _check() const;
    void _loadWorkflowFixture();
    Workspace buildWorkspace() const;
    QString nowText() const;

    void applyStructure(const QString &method, const QString &path, const Json &body);
    void applyEntityState(const QString &type, const QString &id, const QString &status,
                          const std::optional<QString> &customStatusId);
    void applyShare(const QString &method, const QString &path, const Json &body);
    AdvancedPermissionsState advancedState(const QString &groupId, bool previewSimple) const;
    bool _fixtureNoteIsNew(const WorkflowNote &note, const QString &userId, bool countOwnAgentNotes) const;
    TaskItem &storedTask(const QString &taskId, const QString &missingMessage);

    Clock *m_clock;
    bool m_signedIn = false;
    bool m_workflowFixtureLoaded = false;
    bool m_documentTags = false;
    State m_s;
    QHash<QString, QString> m_noteDrafts;
};

} // namespace zidurez
