/*
 * Reads suggestions with GET and changes them with POST, where the "action" field of the body
 * selects the operation on a single path. A caller normally loads a suggestion, asks for a preview
 * of it and hands that preview to apply. Preview, apply and reorder send the revision read earlier
 * as "expectedRevision", so the values must travel unchanged from one call to the next. The caller
 * holds them, as nothing is remembered here between calls. A reply of the wrong overall shape
 * throws, while unreadable entries inside a list are mostly skipped.
 */
#include "app/features/workflow_suggestions_repository.h"

#include "app/core/errors.h"
#include "app/features/crm_records.h"
#include "app/features/feature_query.h"

#include <cmath>

namespace zidurez {

using namespace crmread;

namespace {

const QString kPath = QStringLiteral("/api/workflow/suggestions");

// A JSON integer is taken; another number is cut toward zero; anything else gives the fallback.
qint64 intOf(const Json &map, const char *key, qint64 fallback = 0) {
    const Json &v = at(map, key);
    if (v.is_number_integer() || v.is_number_unsigned()) {
        // An integer for which integer() gives no value ends in the fallback and does not go on to
        // the floating-point branch.
        if (auto i = integer(map, key))
            return *i;
        return fallback;
    }
    if (v.is_number_float()) {
        const double d = std::trunc(v.get<double>());
        // Converting a double outside the range of qint64 is undefined, so the bounds stay just
        // inside it. 3.9 gives 3, -3.9 gives -3, and 1e19 gives the fallback.
        if (std::isfinite(d) && d >= -9.2e18 && d <= 9.2e18)
            return qint64(d);
    }
    return fallback;
}

// The client is taken by value: the coroutine's frame then shares ownership of it until the reply
// arrives, even if the repository is destroyed meanwhile.
QCoro::Task<Json> post(std::shared_ptr<ZidurezApiClient> client, Json body) {
    auto sent = client->request(QStringLiteral("POST"), kPath, std::move(body));
    Json reply = co_await std::move(sent);
    co_return reply;
}

Json suggestionsTextArray(const QStringList &values) {
    Json out = Json::array();
    for (const QString &v : values)
        out.push_back(v.toStdString());
    return out;
}

} // namespace

// Expects an object, which load and reorder check first. Both pass the group id they asked about,
// so a reply without one still names its group.
WorkflowSuggestion WorkflowSuggestion::fromJson(const Json &map, const QString &fallbackGroupId) {
    WorkflowSuggestion s;
    const QString groupId = crmread::text(map, "groupId");
    s.groupId = groupId.isEmpty() ? fallbackGroupId : groupId;
    s.groupTitle = crmread::text(map, "groupTitle");
    s.recipientId = crmread::text(map, "recipientId");
    s.enabled = isTrue(map, "enabled");
    s.canManage = isTrue(map, "canManage");
    s.canConfigure = isTrue(map, "canConfigure");
    s.revision = intOf(map, "revision");
    // The fallback of -1 lies below revision 0, so a suggestion at revision 0 without this field
    // still counts as pending when it has tasks.
    s.appliedRevision = intOf(map, "appliedRevision", -1);
    // Empty ids are dropped because pending() asks whether this list is empty; a list holding only
    // "" must not look like a suggestion.
    for (const QString &id : strings(at(map, "taskIds"))) {
        if (!id.isEmpty())
            s.taskIds.append(id);
    }
    for (const Json &task : list(at(map, "tasks"))) {
        if (at(task, "id").is_string())
            s.tasks.append({crmread::text(task, "id"), crmread::text(task, "title")});
    }
    for (const Json &member : list(at(map, "members"))) {
        if (at(member, "id").is_string())
            s.members.append({crmread::text(member, "id"), crmread::text(member, "name"),
                              crmread::text(member, "email")});
    }
    return s;
}

WorkflowSuggestion WorkflowSuggestion::withMembers(QList<WorkflowSuggestionMember> members) const {
    WorkflowSuggestion copy = *this;
    copy.members = std::move(members);
    return copy;
}

WorkflowSuggestionsRepository::WorkflowSuggestionsRepository(
    std::shared_ptr<ZidurezApiClient> client)
    : m_client(std::move(client)) {}

QCoro::Task<QList<WorkflowSuggestionNotice>> WorkflowSuggestionsRepository::notices() const {
    // This local copy lives in the coroutine's frame and keeps the client alive across the wait.
    auto client = m_client;
    auto sent = client->request(QStringLiteral("GET"), kPath);
    const Json reply = co_await std::move(sent);
    if (!reply.is_array())
        throw FormatError(QStringLiteral("Avisos inválidos"));
    QList<WorkflowSuggestionNotice> out;
    for (const Json &element : reply) {
        if (!element.is_object())
            continue;
        const QString groupId = crmread::text(element, "groupId");
        if (groupId.isEmpty())
            continue;
        out.append({groupId, crmread::text(element, "groupTitle"), intOf(element, "revision"),
                    intOf(element, "count")});
    }
    co_return out;
}

QCoro::Task<WorkflowSuggestion> WorkflowSuggestionsRepository::load(
    QString groupId, std::optional<QString> recipientId) const {
    auto client = m_client;
    QueryValue recipient;
    if (recipientId && !recipientId->isEmpty())
        recipient = *recipientId;
    // "groupId" always goes out, also when empty.
    QString query = QStringLiteral("?groupId=") + formEncode(groupId);
    // The first character of the built query is replaced by "&", since the text already began with
    // "?". Group g1 with recipient u2 gives "?groupId=g1&recipientId=u2"; without a recipient the
    // second part is left out.
    const QString rest = buildQuery({{QStringLiteral("recipientId"), recipient}});
    if (!rest.isEmpty())
        query += QLatin1Char('&') + rest.mid(1);
    auto sent = client->request(QStringLiteral("GET"), kPath + query);
    const Json reply = co_await std::move(sent);
    if (!reply.is_object())
        throw FormatError(QStringLiteral("Sugerencia inválida"));
    co_return WorkflowSuggestion::fromJson(reply, groupId);
}

QCoro::Task<WorkflowSuggestionPreview> WorkflowSuggestionsRepository::preview(
    WorkflowSuggestion suggestion, QString mode) const {
    Json body = Json::object();
    body["action"] = "preview";
    body["groupId"] = suggestion.groupId;
    body["expectedRevision"] = suggestion.revision;
    body["mode"] = mode;
    auto sent = post(m_client, std::move(body));
    const Json reply = co_await std::move(sent);
    // This refers into the reply, which therefore has to stay alive and unchanged until the loop
    // is done.
    const Json &items = at(reply, "items");
    if (!reply.is_object() || !items.is_array() || !at(reply, "expectedWorkflow").is_string())
        throw FormatError(QStringLiteral("Vista previa inválida"));
    WorkflowSuggestionPreview out;
    for (const Json &element : items) {
        if (!element.is_object())
            continue;
        // Only FormatError is caught, so an exception of another type ends the whole preview.
        try {
            out.items.append(WorkflowRef::fromJson(element));
        } catch (const FormatError &) {
            // An item of a kind this version does not know is left out of the preview.
        }
    }
    out.expectedWorkflow = crmread::text(reply, "expectedWorkflow");
    out.mode = mode;
    // The revision reported with the preview takes precedence over the one sent, and apply later
    // sends it back. If the reply has none, the suggestion's own is kept.
    out.expectedRevision = intOf(reply, "revision", suggestion.revision);
    co_return out;
}

QCoro::Task<QList<Json>> WorkflowSuggestionsRepository::apply(QString groupId,
                                                               WorkflowSuggestionPreview preview) const {
    Json body = Json::object();
    body["action"] = "apply";
    body["groupId"] = groupId;
    body["mode"] = preview.mode;
    body["expectedRevision"] = preview.expectedRevision;
    body["expectedWorkflow"] = preview.expectedWorkflow;
    auto sent = post(m_client, std::move(body));
    const Json reply = co_await std::move(sent);
    const Json &applied = at(reply, "applied");
    const Json &items = at(reply, "items");
    // Only a boolean true counts as applied: false, 1 or a missing field throws. The type is
    // tested first so that get<bool>() runs on a boolean.
    if (!reply.is_object() || !(applied.is_boolean() && applied.get<bool>()) || !items.is_array())
        throw FormatError(QStringLiteral("Respuesta inválida"));
    QList<Json> out;
    // Elements are copied without any check of their kind, so a caller must not assume that each
    // is an object.
    for (const Json &element : items)
        out.append(element);
    co_return out;
}

QCoro::Task<WorkflowSuggestion> WorkflowSuggestionsRepository::reorder(WorkflowSuggestion suggestion,
                                                                       QStringList taskIds) const {
    Json body = Json::object();
    body["action"] = "reorder";
    body["groupId"] = suggestion.groupId;
    body["recipientId"] = suggestion.recipientId;
    body["expectedRevision"] = suggestion.revision;
    body["taskIds"] = suggestionsTextArray(taskIds);
    auto sent = post(m_client, std::move(body));
    const Json reply = co_await std::move(sent);
    if (!reply.is_object())
        throw FormatError(QStringLiteral("Sugerencia inválida"));
    WorkflowSuggestion read = WorkflowSuggestion::fromJson(reply, suggestion.groupId);
    // The member list comes from the suggestion passed in and replaces whatever was read from the
    // reply, so the caller keeps the members it had loaded.
    co_return read.withMembers(suggestion.members);
}

QCoro::Task<void> WorkflowSuggestionsRepository::configure(QString groupId, bool enabled) const {
    Json body = Json::object();
    body["action"] = "configure";
    body["groupId"] = groupId;
    body["enabled"] = enabled;
    auto sent = post(m_client, std::move(body));
    // The reply's content is dropped, but an exception from the request still reaches the caller
    // that awaits this.
    co_await std::move(sent);
}

} // namespace zidurez
