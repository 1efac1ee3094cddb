/*
 * Loads the saved versions of one resource and asks for one of them to be restored. Reading goes
 * through the client and the JSON is turned into a page of distinct versions, newest first;
 * restoring goes through the separate guarded action under a key built from type and id. Either of
 * the two may be absent, which is reported only when the matching method is used. A restore
 * returns no new page, so the list has to be loaded again to show its effect.
 */
#include "app/features/history_repository.h"

#include "app/core/errors.h"
#include "app/data/api_client.h"
#include "app/features/feature_query.h"

#include <QSet>

#include <algorithm>

namespace zidurez {

namespace {

// The text of a key, trimmed, or none when it is missing, not a text or blank.
std::optional<QString> historyTrimmedText(const Json &object, const char *key) {
    if (!object.is_object()) return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    const QString text = toQString(it->get<std::string>()).trimmed();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

} // namespace

// A version needs a non-empty text key and a readable save time, because the page removes
// duplicates by the one and sorts by the other. Everything else is optional and does not make the
// entry fail.
std::optional<ResourceVersion> ResourceVersion::tryParse(const Json &data) {
    if (!data.is_object()) return std::nullopt;
    const auto key = data.find("versionKey");
    const auto saved = data.find("savedAt");
    if (key == data.end() || !key->is_string() || saved == data.end() || !saved->is_string()) return std::nullopt;
    ResourceVersion version;
    // The key is kept exactly as received, without the trimming that the status and actor texts
    // get.
    version.versionKey = toQString(key->get<std::string>());
    if (version.versionKey.isEmpty()) return std::nullopt;
    const std::optional<DateTime> when = DateTime::tryParse(toQString(saved->get<std::string>()));
    if (!when) return std::nullopt;
    version.savedAt = when->toLocal();
    const auto title = data.find("title");
    if (title != data.end() && title->is_string()) version.title = toQString(title->get<std::string>());
    version.status = historyTrimmedText(data, "status");
    const auto actor = data.find("actor");
    const Json noActor;
    // Stands in for a missing or misshapen actor: the lookups below find nothing in a null value,
    // so they need no test of their own.
    const Json &actorObject = actor != data.end() && actor->is_object() ? *actor : noActor;
    // The first non-blank id wins: the entry's own field, then the actor's "userId", then its
    // "id". With a blank "actorUserId" and an actor whose "id" is "u7", the result is "u7".
    version.actorId = historyTrimmedText(data, "actorUserId");
    if (!version.actorId) version.actorId = historyTrimmedText(actorObject, "userId");
    if (!version.actorId) version.actorId = historyTrimmedText(actorObject, "id");
    version.actorName = historyTrimmedText(data, "actorName");
    if (!version.actorName) version.actorName = historyTrimmedText(actorObject, "name");
    return version;
}

ResourceHistoryPage ResourceHistoryPage::fromJson(const Json &data) {
    // Only a reply that is not an object throws; one without a "versions" array gives an empty
    // page.
    if (!data.is_object()) throw FormatError(QStringLiteral("Historial inválido"));
    ResourceHistoryPage page;
    const auto versions = data.find("versions");
    if (versions != data.end() && versions->is_array()) {
        QSet<QString> seen;
        for (const Json &entry : *versions) {
            std::optional<ResourceVersion> version = ResourceVersion::tryParse(entry);
            // The first usable entry of a key is kept. An entry that did not parse is not recorded
            // as seen, so a later valid one with the same key still counts.
            if (!version || seen.contains(version->versionKey)) continue;
            seen.insert(version->versionKey);
            page.versions.append(std::move(*version));
        }
        // The arguments are swapped in the comparison to put the newest first. The stable sort
        // leaves versions saved at the same instant in the order of the reply.
        std::stable_sort(page.versions.begin(), page.versions.end(),
                         [](const ResourceVersion &a, const ResourceVersion &b) { return b.savedAt.isBefore(a.savedAt); });
    }
    const auto updated = data.find("updatedAt");
    // Kept as the text received, not parsed into a time, which is also the form restore() takes
    // for its expected value.
    if (updated != data.end() && updated->is_string())
        page.updatedAt = toQString(updated->get<std::string>());
    return page;
}

ResourceHistoryRepository::ResourceHistoryRepository(std::shared_ptr<ZidurezApiClient> client,
                                                     GuardedAction restoreAction)
    : m_client(std::move(client)), m_restoreAction(std::move(restoreAction)) {}

QString ResourceHistoryRepository::restoreKey(const QString &type, const QString &id) {
    // For type "task" and id "42" the key is "history:task:42", so repeated restores of one
    // resource share a key whichever version they name.
    return QStringLiteral("history:") + type + QLatin1Char(':') + id;
}

QString ResourceHistoryRepository::loadPath(const QString &type, const QString &id) {
    // Both values must go into one arg call. Encoded text can hold sequences such as "%2F", and a
    // second chained call would take the "%2" in it for a placeholder.
    return QStringLiteral("/api/collaboration/history?type=%1&id=%2").arg(formEncode(type), formEncode(id));
}

QCoro::Task<ResourceHistoryPage> ResourceHistoryRepository::load(QString type, QString id) {
    // The copy keeps the client alive across the wait, and nothing after it touches the
    // repository.
    std::shared_ptr<ZidurezApiClient> client = m_client;
    if (!client) throw StateError(QStringLiteral("No server client"));
    auto requesting = client->request(QStringLiteral("GET"), loadPath(type, id));
    const Json data = co_await std::move(requesting);
    co_return ResourceHistoryPage::fromJson(data);
}

QCoro::Task<> ResourceHistoryRepository::restore(QString type, QString id, QString versionKey,
                                                 QString expectedUpdatedAt) {
    GuardedAction send = m_restoreAction;
    // An empty action is caught here, since calling an empty std::function would throw
    // bad_function_call instead.
    if (!send) throw StateError(QStringLiteral("No server client"));
    Json body = Json::object();
    body["type"] = type.toStdString();
    body["id"] = id.toStdString();
    body["versionKey"] = versionKey.toStdString();
    body["expectedUpdatedAt"] = expectedUpdatedAt.toStdString();
    auto sent = send(restoreKey(type, id), QStringLiteral("/api/collaboration/history"), std::move(body));
    co_await std::move(sent);
}

} // namespace zidurez
