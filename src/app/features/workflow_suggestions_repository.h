#pragma once

#include "app/core/json.h"
#include "app/data/api_client.h"
#include "app/models/workflow_ref.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zidurez {

// A group holding suggestions for the user.
struct WorkflowSuggestionNotice {
    QString groupId;
    QString groupTitle;
    qint64 revision = 0;
    qint64 count = 0;
};

struct WorkflowSuggestionTask {
    QString id;
    QString title;
};

struct WorkflowSuggestionMember {
    QString id;
    QString name;
    QString email;
};

// One member's suggested order of work in one group.
struct WorkflowSuggestion {
    QString groupId;
    QString groupTitle;
    QString recipientId;
    bool enabled = false;
    bool canManage = false;
    bool canConfigure = false;
    qint64 revision = 0;
    qint64 appliedRevision = -1;
    QStringList taskIds;
    QList<WorkflowSuggestionTask> tasks;
    QList<WorkflowSuggestionMember> members;

    // `fallbackGroupId` stands in for a missing or empty "groupId".
    static WorkflowSuggestion fromJson(const Json &map, const QString &fallbackGroupId);
    bool pending() const { return !taskIds.isEmpty() && appliedRevision < revision; }
    WorkflowSuggestion withMembers(QList<WorkflowSuggestionMember> members) const;
};

// How the user's Flow would look after integrating a suggestion.
struct WorkflowSuggestionPreview {
    QList<WorkflowRef> items;
    QString expectedWorkflow;
    QString mode;
    qint64 expectedRevision = 0;
};

// The client of "/api/workflow/suggestions". Holds nothing but its client. Replies of the wrong
// shape fail with FormatError carrying a fixed text.
class WorkflowSuggestionsRepository {
public:
    explicit WorkflowSuggestionsRepository(std::shared_ptr<ZidurezApiClient> client);

    QCoro::Task<QList<WorkflowSuggestionNotice>> notices() const;
    QCoro::Task<WorkflowSuggestion> load(QString groupId, std::optional<QString> recipientId) const;
    // `mode`: "missing", "group-slots" or "top".
    QCoro::Task<WorkflowSuggestionPreview> preview(WorkflowSuggestion suggestion, QString mode) const;
    // The applied Flow items as the server sent them.
    QCoro::Task<QList<Json>> apply(QString groupId, WorkflowSuggestionPreview preview) const;
    QCoro::Task<WorkflowSuggestion> reorder(WorkflowSuggestion suggestion, QStringList taskIds) const;
    QCoro::Task<void> configure(QString groupId, bool enabled) const;

private:
    std::shared_ptr<ZidurezApiClient> m_client;
};

} // namespace zidurez
