/*
 * Sends the people, circle, item, meeting and vault requests under /api/crm/ and reads the replies
 * into the records of crm_records. Methods build a path and a body and hand them to call(),
 * directly or through callFor(), which also turns the reply into a record. call() is the one place
 * where vault errors get their own exception types, so requests should not go to the client around
 * it. The repository keeps only the client, and its methods pass on a shared copy before they
 * first suspend.
 */
#include "app/features/crm_repository.h"

#include "app/core/errors.h"
#include "app/data/zidurez_exception.h"
#include "app/features/feature_query.h"

namespace zidurez {

using namespace crmread;

namespace {

using Client = std::shared_ptr<ZidurezApiClient>;

// One request, with the vault's errors mapped to their own types.
QCoro::Task<Json> call(Client client, QString method, QString path,
                       std::optional<Json> body = std::nullopt) {
    // The await has to stay inside the try, since a failed request throws when it is resumed
    // there. The parameters are taken by value so that they live in the coroutine frame until the
    // reply arrives.
    try {
        auto sent = client->request(std::move(method), std::move(path), std::move(body));
        Json reply = co_await std::move(sent);
        co_return reply;
    } catch (const CrmVaultClosed &) {
        // Errors that already have a vault type pass through untouched, before the general handler
        // can examine them.
        throw;
    } catch (const CrmInvalidVaultKey &) {
        throw;
    } catch (const ZidurezException &e) {
        // Either sign is enough: status 423 with any code, or the code "vault_closed" with any
        // status. The message is carried over.
        if (e.status() == 423 || e.code() == QStringLiteral("vault_closed"))
            throw CrmVaultClosed(e.message());
        if (e.code() == QStringLiteral("invalid_vault_key"))
            throw CrmInvalidVaultKey(e.message());
        // A bare throw keeps the original exception, so callers can still read its status and
        // code, as sensitiveAccess() does with a 404.
        throw;
    }
}

// One request whose reply is read, as an object, into a record.
template <typename Record>
QCoro::Task<Record> callFor(Client client, QString method, QString path,
                            std::optional<Json> body = std::nullopt) {
    auto sent = call(std::move(client), std::move(method), std::move(path), std::move(body));
    const Json reply = co_await std::move(sent);
    // A reply that is not an object is read as an empty one and gives a record of defaults instead
    // of an error. The template asks nothing of Record but a static fromJson.
    co_return Record::fromJson(map(reply));
}

Json object1(const char *key, Json value) {
    Json out = Json::object();
    out[key] = std::move(value);
    return out;
}

// A new object holding `entry`, over which every entry of the reply is laid.
Json layOver(const char *key, Json value, const Json &reply) {
    // The preset entry goes in first so that the reply can replace it. With "exists" and true,
    // {"open":true} becomes {"exists":true,"open":true}, while a reply holding "exists":false
    // keeps its false.
    Json out = Json::object();
    out[key] = std::move(value);
    // map() returns by value, so the copy is named: begin() and end() must come from the same
    // object.
    const Json m = map(reply);
    for (auto it = m.begin(); it != m.end(); ++it)
        out[it.key()] = it.value();
    return out;
}

// Makes the text form of the key for a JSON body. The raw copy and the encoded bytes are each
// passed to wipeBytes once the next form has been made from them; keep that order when changing
// the steps.
QString dekBase64(const SecretBytes &dek) {
    QByteArray raw = dek.toByteArrayCopy();
    QByteArray encoded = raw.toBase64();
    wipeBytes(&raw);
    const QString text = QString::fromLatin1(encoded);
    wipeBytes(&encoded);
    return text;
}

// For replies that are a bare list. Elements that are not objects are skipped, and a reply that is
// not a list gives an empty result.
template <typename T>
QList<T> readAll(const Json &value) {
    QList<T> out;
    for (const Json &element : list(value))
        out.append(T::fromJson(element));
    return out;
}

const QString kContacts = QStringLiteral("/api/crm/contacts");
const QString kCircles = QStringLiteral("/api/crm/circles");
const QString kItems = QStringLiteral("/api/crm/items");

QCoro::Task<CrmVaultStatus> statusCall(Client client, QString path, Json body) {
    auto sent = call(std::move(client), QStringLiteral("POST"), std::move(path),
                     std::move(body));
    const Json reply = co_await std::move(sent);
    // CrmVaultStatus reads a missing "exists" as false, so it is preset to true for replies to
    // opening the vault or changing its settings.
    co_return CrmVaultStatus::fromJson(layOver("exists", true, reply));
}

QCoro::Task<CrmSensitiveAccess> sensitiveCall(Client client, Json body) {
    auto sent = call(std::move(client), QStringLiteral("POST"),
                     QStringLiteral("/api/crm/vault/sensitive-access"), std::move(body));
    const Json reply = co_await std::move(sent);
    // A reply that says "vaultOpen":false still wins over the preset.
    co_return CrmSensitiveAccess::fromJson(layOver("vaultOpen", true, reply));
}

} // namespace

CrmRepository::CrmRepository(std::shared_ptr<ZidurezApiClient> client) : m_client(std::move(client)) {}

// Every id that goes into a path segment must pass through here. An empty id would leave the path
// of the collection itself, which matters most for DELETE, and "." and ".." have a meaning of
// their own in paths. In the coroutines that call this, the error surfaces when the returned task
// is awaited, and no request is sent.
QString CrmRepository::pathId(const QString &id) {
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String(".."))
        throw ArgumentError(QStringLiteral("Identificador inválido"));
    return encodeUriComponent(id);
}

// ---- contacts ------------------------------------------------------------------------------------

QCoro::Task<QList<CrmContact>> CrmRepository::contacts() const {
    // The limit is fixed at 500 and no further page is requested.
    const QString path = kContacts + buildQuery({{QStringLiteral("q"), {}},
                                                 {QStringLiteral("limit"), qint64(500)}});
    auto sent = call(m_client, QStringLiteral("GET"), path);
    const Json reply = co_await std::move(sent);
    // The reply is a bare list, so callFor(), which reads an object, would not fit.
    co_return readAll<CrmContact>(reply);
}

QCoro::Task<CrmContact> CrmRepository::createContact(CrmContactDraft draft) const {
    auto read = callFor<CrmContact>(m_client, QStringLiteral("POST"), kContacts, draft.toJson());
    co_return co_await std::move(read);
}

QCoro::Task<CrmContact> CrmRepository::updateContact(QString contactId, CrmContactDraft draft) const {
    const QString path = kContacts + QLatin1Char('/') + pathId(contactId);
    // The whole draft is sent, not just the changed fields, and a blank company or role goes out
    // as null. Start from CrmContact::toDraft() to keep the values that were not edited.
    auto read = callFor<CrmContact>(m_client, QStringLiteral("PATCH"), path, draft.toJson());
    co_return co_await std::move(read);
}

QCoro::Task<void> CrmRepository::deleteContact(QString contactId) const {
    const QString path = kContacts + QLatin1Char('/') + pathId(contactId);
    auto sent = call(m_client, QStringLiteral("DELETE"), path);
    // Nothing is read from the reply; a failure arrives as an exception from this await.
    co_await std::move(sent);
}

QCoro::Task<CrmProfile> CrmRepository::profile(QString contactId, bool includeSensitive) const {
    QString path = kContacts + QLatin1Char('/') + pathId(contactId) + QStringLiteral("/profile");
    // The parameter is left out altogether when the flag is false.
    if (includeSensitive)
        path += QStringLiteral("?includeSensitive=true");
    auto read = callFor<CrmProfile>(m_client, QStringLiteral("GET"), path);
    co_return co_await std::move(read);
}

// ---- circles -------------------------------------------------------------------------------------

QCoro::Task<QList<CrmCircle>> CrmRepository::circles() const {
    const QString path = kCircles + buildQuery({{QStringLiteral("status"), {}}});
    auto sent = call(m_client, QStringLiteral("GET"), path);
    const Json reply = co_await std::move(sent);
    co_return readAll<CrmCircle>(reply);
}

QCoro::Task<CrmCircle> CrmRepository::createCircle(QString name) const {
    Json body = Json::object();
    body["name"] = name;
    // An explicit array, so that the member list goes out as [] and not as null.
    body["memberIds"] = Json::array();
    auto read = callFor<CrmCircle>(m_client, QStringLiteral("POST"), kCircles, std::move(body));
    co_return co_await std::move(read);
}

// Sends the given fields unchanged, so the caller decides which keys the request touches. Renaming
// and approving are both built on this with a single key.
QCoro::Task<CrmCircle> CrmRepository::updateCircle(QString circleId, Json fields) const {
    const QString path = kCircles + QLatin1Char('/') + pathId(circleId);
    auto read = callFor<CrmCircle>(m_client, QStringLiteral("PATCH"), path, std::move(fields));
    co_return co_await std::move(read);
}

QCoro::Task<CrmCircle> CrmRepository::renameCircle(QString circleId, QString name) const {
    // This is not a coroutine: it returns the task of updateCircle, whose frame owns the moved
    // arguments, so nothing here has to outlive the call.
    return updateCircle(std::move(circleId), object1("name", name));
}

QCoro::Task<CrmCircle> CrmRepository::approveCircle(QString circleId) const {
    // The text must match the status that CrmCircle holds for an approved circle.
    return updateCircle(std::move(circleId), object1("status", "approved"));
}

QCoro::Task<void> CrmRepository::deleteCircle(QString circleId) const {
    const QString path = kCircles + QLatin1Char('/') + pathId(circleId);
    auto sent = call(m_client, QStringLiteral("DELETE"), path);
    co_await std::move(sent);
}

// ---- items ---------------------------------------------------------------------------------------

QCoro::Task<CrmItem> CrmRepository::createItem(Json fields) const {
    // The fields are passed on as given, with no trimming or checks such as a contact draft gets.
    auto read = callFor<CrmItem>(m_client, QStringLiteral("POST"), kItems, std::move(fields));
    co_return co_await std::move(read);
}

QCoro::Task<CrmItem> CrmRepository::updateItem(QString itemId, Json fields) const {
    const QString path = kItems + QLatin1Char('/') + pathId(itemId);
    auto read = callFor<CrmItem>(m_client, QStringLiteral("PATCH"), path, std::move(fields));
    co_return co_await std::move(read);
}

QCoro::Task<CrmItem> CrmRepository::setSensitivity(QString itemId, QString sensitivity) const {
    // The value is not checked here. CrmItem::sensitive() recognises only the exact text
    // "sensitive".
    return updateItem(std::move(itemId), object1("sensitivity", sensitivity));
}

QCoro::Task<void> CrmRepository::deleteItem(QString itemId) const {
    const QString path = kItems + QLatin1Char('/') + pathId(itemId);
    auto sent = call(m_client, QStringLiteral("DELETE"), path);
    co_await std::move(sent);
}

// ---- meetings ------------------------------------------------------------------------------------

QCoro::Task<CrmMeeting> CrmRepository::interaction(QString interactionId) const {
    const QString path = QStringLiteral("/api/crm/interactions/") + pathId(interactionId);
    // The reply carries more than the interaction: its attendance list and items are read along
    // with it into a CrmMeeting.
    auto read = callFor<CrmMeeting>(m_client, QStringLiteral("GET"), path);
    co_return co_await std::move(read);
}

// Confirming is the only change this can make, as the status is fixed; turning an attendance down
// goes through rejectAttendance, which deletes it.
QCoro::Task<CrmAttendance> CrmRepository::setAttendance(QString attendanceId) const {
    const QString path = QStringLiteral("/api/crm/attendance/") + pathId(attendanceId);
    auto read = callFor<CrmAttendance>(m_client, QStringLiteral("PATCH"), path,
                     object1("status", "confirmed"));
    co_return co_await std::move(read);
}

QCoro::Task<void> CrmRepository::rejectAttendance(QString attendanceId) const {
    const QString path = QStringLiteral("/api/crm/attendance/") + pathId(attendanceId);
    auto sent = call(m_client, QStringLiteral("DELETE"), path);
    co_await std::move(sent);
}

// ---- vault ---------------------------------------------------------------------------------------

QCoro::Task<CrmVaultStatus> CrmRepository::vaultStatus() const {
    // Read without a preset, unlike statusCall: here a reply that lacks "exists" means there is no
    // vault.
    auto read = callFor<CrmVaultStatus>(m_client, QStringLiteral("GET"), QStringLiteral("/api/crm/vault/status"));
    co_return co_await std::move(read);
}

QCoro::Task<CrmVaultStatus> CrmRepository::openVault(const SecretBytes &dek) const {
    // The key is encoded while the arguments are evaluated, before the task is returned, so the
    // reference to dek is not needed while the request is under way.
    return statusCall(m_client, QStringLiteral("/api/crm/vault/open"), object1("dek", dekBase64(dek)));
}

QCoro::Task<void> CrmRepository::closeVault() const {
    // Sent without a body. No status comes back, so a caller that needs the new one has to ask
    // vaultStatus().
    auto sent = call(m_client, QStringLiteral("POST"), QStringLiteral("/api/crm/vault/close"));
    co_await std::move(sent);
}

QCoro::Task<void> CrmRepository::createVault(Json params) const {
    // The parameters are sent as given and the reply is not read; only a failure is reported, by
    // exception.
    auto sent = call(m_client, QStringLiteral("POST"), QStringLiteral("/api/crm/vault/create"),
                     std::move(params));
    co_await std::move(sent);
}

QCoro::Task<CrmVaultParams> CrmRepository::recoverParams() const {
    auto read = callFor<CrmVaultParams>(m_client, QStringLiteral("GET"),
                     QStringLiteral("/api/crm/vault/recover-params"));
    co_return co_await std::move(read);
}

QCoro::Task<void> CrmRepository::rewrap(Json wrappedDekPwd) const {
    // The wrapped key goes out under its own name in a one-entry object, so the caller passes just
    // the inner value.
    auto sent = call(m_client, QStringLiteral("POST"), QStringLiteral("/api/crm/vault/rewrap"),
                     object1("wrappedDekPwd", std::move(wrappedDekPwd)));
    co_await std::move(sent);
}

QCoro::Task<CrmVaultStatus> CrmRepository::setAutoLock(qint64 minutes) const {
    // The minutes are not checked here. The status that comes back is read by CrmVaultStatus,
    // which leaves a negative value unset.
    return statusCall(m_client, QStringLiteral("/api/crm/vault/settings"),
                      object1("autoLockMinutes", minutes));
}

QCoro::Task<std::optional<CrmSensitiveAccess>> CrmRepository::sensitiveAccess() const {
    try {
        auto read = callFor<CrmSensitiveAccess>(m_client, QStringLiteral("GET"),
                     QStringLiteral("/api/crm/vault/sensitive-access"));
        // Awaiting inside the try is what lets the handlers below see a failed request; returning
        // the task itself would let the error pass them by.
        co_return co_await std::move(read);
    } catch (const CrmVaultClosed &) {
        throw;
    } catch (const ZidurezException &e) {
        // A 404 without the code "vault_not_found" becomes an empty result, while a 404 with that
        // code stays an error. Callers can so tell a missing endpoint from a missing vault.
        if (e.status() == 404 && e.code() != QStringLiteral("vault_not_found"))
            co_return std::nullopt;
        throw;
    }
}

QCoro::Task<CrmSensitiveAccess> CrmRepository::setSensitiveAccess(bool enabled,
                                                                  const SecretBytes *dek) const {
    // Also not a coroutine: the missing key throws straight from the call and not from the await,
    // and the key is encoded before the task is returned, so the pointer need not stay valid
    // afterwards.
    Json body = Json::object();
    body["enabled"] = enabled;
    // The key is needed only for enabling. When disabling, dek may be null, and one that is given
    // is ignored and not sent.
    if (enabled) {
        if (!dek)
            throw ArgumentError(QStringLiteral("Clave requerida"));
        body["dek"] = dekBase64(*dek);
    }
    return sensitiveCall(m_client, std::move(body));
}

// ---- search, who-knows, meeting preparation ------------------------------------------------------

QCoro::Task<CrmSearchPage> CrmRepository::search(QString query, bool includeSensitive,
                                                 std::optional<QString> kind) const {
    // Stays unset without a kind. An optional that holds an empty text is a different case and is
    // passed on as a value.
    QueryValue kindValue;
    if (kind)
        kindValue = *kind;
    // False leaves the value unset instead of passing "false".
    QueryValue sensitiveValue;
    if (includeSensitive)
        sensitiveValue = QStringLiteral("true");
    // The query text goes through buildQuery as a value of its own and is not joined to the path
    // by hand. The filters given {} have no value in this search.
    const QString path =
        QStringLiteral("/api/crm/search") +
        buildQuery({{QStringLiteral("q"), query},
                    {QStringLiteral("contactId"), {}},
                    {QStringLiteral("circleId"), {}},
                    {QStringLiteral("interactionId"), {}},
                    {QStringLiteral("kind"), kindValue},
                    {QStringLiteral("from"), {}},
                    {QStringLiteral("to"), {}},
                    {QStringLiteral("limit"), {}},
                    {QStringLiteral("includeSensitive"), sensitiveValue}});
    auto read = callFor<CrmSearchPage>(m_client, QStringLiteral("GET"), path);
    co_return co_await std::move(read);
}

QCoro::Task<QList<CrmWhoKnowsPerson>> CrmRepository::whoKnows(QString topic) const {
    const QString path = QStringLiteral("/api/crm/who-knows") +
                         buildQuery({{QStringLiteral("topic"), topic},
                                     {QStringLiteral("limit"), {}},
                                     {QStringLiteral("evidencePerPerson"), {}}});
    auto sent = call(m_client, QStringLiteral("GET"), path);
    const Json reply = co_await std::move(sent);
    // The list lies under "people", unlike the bare list of contacts. at() returns a reference
    // into the temporary made by map(), which lives until the end of this statement; readAll
    // builds its own records within it, so do not split the line by keeping that reference.
    co_return readAll<CrmWhoKnowsPerson>(at(map(reply), "people"));
}

QCoro::Task<CrmMeetingPrep> CrmRepository::meetingPrep(QStringList contactIds,
                                                       std::optional<QString> interactionId) const {
    // Left unset when the preparation is not tied to an interaction.
    QueryValue interactionValue;
    if (interactionId)
        interactionValue = *interactionId;
    // The ids travel as one comma-separated value: "a" and "b" give "a,b", and an empty list gives
    // an empty text. They are query values and not path segments, so pathId is not applied.
    const QString path = QStringLiteral("/api/crm/meeting-prep") +
                         buildQuery({{QStringLiteral("interactionId"), interactionValue},
                                     {QStringLiteral("contactIds"),
                                      contactIds.join(QLatin1Char(','))}});
    auto read = callFor<CrmMeetingPrep>(m_client, QStringLiteral("GET"), path);
    co_return co_await std::move(read);
}

} // namespace zidurez
