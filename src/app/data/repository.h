#pragma once

#include "app/core/json.h"
#include "app/models/contact_suggestion.h"
#include "app/models/flashcard.h"
#include "app/models/task_draft.h"
#include "app/models/task_item.h"
#include "app/models/workspace.h"
#include "app/models/zidurez_user.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace zidurez {

class SettingsApi;
class GroupDocumentTagsApi;
class ZidurezApiClient;
class AccountApi;
class ServerOAuthRepository;
class GoogleSessionRepository;
class AppleSessionRepository;
class FixtureZidurezRepository;

// The data access through which the controller reaches the workspace: the server repository,
// the demo repository and a task window's relay implement it. A feature that only some
// repositories offer is reached through an accessor that gives null when it is absent.
class ZidurezRepository {
public:
    virtual ~ZidurezRepository() = default;

    virtual QCoro::Task<Workspace> loadWorkspace() = 0;
    virtual QCoro::Task<ZidurezUser> me() = 0;
    virtual QCoro::Task<std::vector<ContactSuggestion>> contactSuggestions(QString query,
                                                                           int limit = 8) = 0;
    virtual QCoro::Task<ZidurezUser> login(QString email, QString password) = 0;
    virtual QCoro::Task<TaskItem> updateStatus(TaskItem task, QString status,
                                               std::optional<QString> customStatusId) = 0;
    virtual QCoro::Task<TaskItem> createTask(TaskDraft draft) = 0;
    virtual QCoro::Task<TaskItem> updateTask(TaskItem task, TaskPatch patch) = 0;
    virtual QCoro::Task<> reviewFlashcard(FlashcardItem card, int grade) = 0;
    virtual QCoro::Task<> logout() = 0;

    virtual SettingsApi *settingsApi() { return nullptr; }
    virtual GroupDocumentTagsApi *groupDocumentTagsApi() { return nullptr; }
    virtual ZidurezApiClient *apiClient() { return nullptr; }
    virtual AccountApi *accountApi() { return nullptr; }
    virtual ServerOAuthRepository *serverOAuthRepository() { return nullptr; }
    virtual GoogleSessionRepository *googleSessionRepository() { return nullptr; }
    virtual AppleSessionRepository *appleSessionRepository() { return nullptr; }
    // The demo workspace's own operations; present exactly in demo mode.
    virtual FixtureZidurezRepository *fixtureRepository() { return nullptr; }
};

// Checks a new task before it is sent or queued: a title that is not blank and a status among
// "pending", "in_progress", "completed". Throws ZidurezException 400.
void validateTaskDraft(const TaskDraft &draft);

// The body of a task update: the patch's entries followed by "expectedFields" (each patched key's
// current value). Only the thirteen editable keys whose current value is known may be patched.
// Throws ZidurezException 400 (409 for subtasks that are not fully loaded).
Json taskPatchBody(const TaskItem &task, const TaskPatch &patch);

// "/api/contacts/suggestions?q=" with the query as a URI query component, "&limit=" and the
// limit clamped to 1..20.
QString contactSuggestionsPath(const QString &query, int limit);

// Reads a list of suggestions: not an array gives an empty list; elements that are not objects,
// or whose reading fails with a format error, are skipped.
std::vector<ContactSuggestion> contactSuggestionsFromJson(const Json &value);

// The path of one task: "/api/tasks/" and the id percent-encoded as a URI component.
QString taskPath(const QString &taskId);

// Percent-encodes text as a URI component (letters, digits and "-_.!~*'()" kept).
QString encodeUriComponent(const QString &text);

} // namespace zidurez
