/*
 * Turns the server's JSON replies into plain record structs, builds the contact body that goes
 * back, and splits search snippets into marked and plain runs. The small readers at the top check
 * the JSON type before taking a value, and the fromJson functions are built from them, so one
 * malformed field falls back on its own without spoiling the rest of the record. Larger records
 * nest smaller ones through readList. Snippets take a separate path: crmSnippetRuns cuts at the
 * mark tags and hands each piece to addPiece, which strips other tags and then decodes entities.
 */
#include "app/features/crm_records.h"

#include <QRegularExpression>

namespace zidurez {

namespace crmread {

namespace {
// Gives at() something to refer to when there is no value; being static, it outlives the call that
// returns it.
const Json &nullJson() {
    static const Json kNull; // immutable
    return kNull;
}
} // namespace

// Returns a reference into map, or to the shared null, without copying. The result is valid only
// while map lives, so it must not be kept when map is a temporary. A map that is not an object
// also gives null, which lets readers be chained without checks.
const Json &at(const Json &map, const char *key) {
    if (!map.is_object())
        return nullJson();
    auto it = map.find(key);
    return it == map.end() ? nullJson() : *it;
}

QList<Json> list(const Json &value) {
    QList<Json> out;
    if (!value.is_array())
        return out;
    // Order is kept and the elements are copied: [{"id":"a"}, 3, null] gives a list of one.
    for (const Json &element : value) {
        if (element.is_object())
            out.append(element);
    }
    return out;
}

Json map(const Json &value) { return value.is_object() ? value : Json::object(); }

QStringList strings(const Json &value) {
    QStringList out;
    if (!value.is_array())
        return out;
    for (const Json &element : value) {
        if (element.is_string())
            out.append(toQString(element.get<std::string>()));
    }
    return out;
}

std::optional<DateTime> date(const Json &value) {
    if (!value.is_string())
        return std::nullopt;
    auto parsed = DateTime::tryParse(toQString(value.get<std::string>()));
    // Text that cannot be parsed gives none, just like a missing value, so callers cannot tell the
    // two apart.
    if (!parsed)
        return std::nullopt;
    return parsed->toLocal();
}

QString text(const Json &map, const char *key, const QString &fallback) {
    const Json &v = at(map, key);
    // The fallback stands in only for a missing or non-text value; an empty JSON string is
    // returned as it is.
    return v.is_string() ? toQString(v.get<std::string>()) : fallback;
}

std::optional<QString> optionalText(const Json &map, const char *key) {
    const Json &v = at(map, key);
    if (!v.is_string())
        return std::nullopt;
    return toQString(v.get<std::string>());
}

std::optional<DateTime> dateAt(const Json &map, const char *key) { return date(at(map, key)); }

std::optional<qint64> integer(const Json &map, const char *key) {
    const Json &v = at(map, key);
    // The library answers true to is_number_integer for unsigned values too, so this test has to
    // come first. Otherwise 9223372036854775808, one above the qint64 maximum, would be converted
    // without the range check. A number held as floating point, such as 5.0, passes neither test
    // and gives none.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(u);
    }
    if (v.is_number_integer())
        return v.get<qint64>();
    return std::nullopt;
}

bool isTrue(const Json &map, const char *key) {
    const Json &v = at(map, key);
    // Only a JSON true counts; 1 and "true" both read as false.
    return v.is_boolean() && v.get<bool>();
}

} // namespace crmread

using namespace crmread;

namespace {

template <typename T>
QList<T> readList(const Json &value) {
    QList<T> out;
    // list() drops the elements that are not objects, so the result can be shorter than the JSON
    // list, but one bad element does not cost the others.
    for (const Json &element : list(value))
        out.append(T::fromJson(element));
    return out;
}

// Order and duplicates are kept: [" a ", "", "a"] becomes ["a", "a"].
QStringList trimmedNonEmpty(const QStringList &values) {
    QStringList out;
    for (const QString &v : values) {
        const QString t = v.trimmed();
        if (!t.isEmpty())
            out.append(t);
    }
    return out;
}

Json textArray(const QStringList &values) {
    // Starting from an explicit array makes an empty list go out as [] and not as null.
    Json out = Json::array();
    for (const QString &v : values)
        out.push_back(v.toStdString());
    return out;
}

// "  Ana " becomes "Ana", while "   " becomes null.
Json crmTextOrNull(const QString &value) {
    const QString t = value.trimmed();
    return t.isEmpty() ? Json(nullptr) : Json(t);
}

} // namespace

// ---- contacts ------------------------------------------------------------------------------------

Json CrmChannel::toJson() const { return Json{{"type", type}, {"value", value}}; }

Json CrmContactDraft::toJson() const {
    Json body = Json::object();
    // The name has no null form: a blank one goes out as an empty string, unlike company and role
    // below.
    body["name"] = name.trimmed();
    body["company"] = crmTextOrNull(company);
    body["role"] = crmTextOrNull(role);
    Json list = Json::array();
    for (const CrmChannel &channel : channels) {
        // Trimming serves this test alone; a value of " 555 " is sent with its spaces.
        if (!channel.value.trimmed().isEmpty())
            list.push_back(channel.toJson());
    }
    body["channels"] = std::move(list);
    body["tags"] = textArray(trimmedNonEmpty(tags));
    body["aliases"] = textArray(trimmedNonEmpty(aliases));
    return body;
}

CrmContact CrmContact::fromJson(const Json &map) {
    CrmContact c;
    c.id = crmread::text(map, "id");
    c.name = crmread::text(map, "name");
    c.company = optionalText(map, "company");
    c.role = optionalText(map, "role");
    c.mergedInto = optionalText(map, "mergedInto");
    const Json &channels = at(map, "channels");
    if (channels.is_array()) {
        for (const Json &element : channels) {
            if (!element.is_object())
                continue;
            const Json &type = at(element, "type");
            const Json &value = at(element, "value");
            // A channel needs both texts. One with a missing type or value is dropped instead of
            // being filled with a blank, though empty strings are accepted.
            if (!type.is_string() || !value.is_string())
                continue;
            c.channels.append({toQString(type.get<std::string>()),
                               toQString(value.get<std::string>())});
        }
    }
    c.tags = strings(at(map, "tags"));
    c.aliases = strings(at(map, "aliases"));
    return c;
}

CrmContactDraft CrmContact::toDraft() const {
    // The values are positional and must follow the field order of CrmContactDraft. An absent
    // company or role becomes an empty string, which the draft's toJson turns back into null, so
    // an unedited contact keeps its absent fields. The id and mergedInto are not carried over.
    return {name, company.value_or(QString()), role.value_or(QString()), channels, tags, aliases};
}

CrmCircle CrmCircle::fromJson(const Json &map) {
    CrmCircle c;
    c.id = crmread::text(map, "id");
    // The fallback repeats the member's initial value because the assignment overwrites it;
    // without it a missing status would end up empty. The other readers with a default text do the
    // same.
    c.status = crmread::text(map, "status", QStringLiteral("approved"));
    c.name = optionalText(map, "name");
    c.memberIds = strings(at(map, "memberIds"));
    c.unreadable = isTrue(map, "unreadable");
    c.approvedAt = dateAt(map, "approvedAt");
    return c;
}

CrmAttendance CrmAttendance::fromJson(const Json &map) {
    return {crmread::text(map, "id"), crmread::text(map, "contactId"), crmread::text(map, "status", QStringLiteral("proposed"))};
}

CrmInteraction CrmInteraction::fromJson(const Json &map) {
    CrmInteraction i;
    i.id = crmread::text(map, "id");
    i.type = crmread::text(map, "type", QStringLiteral("other"));
    i.title = optionalText(map, "title");
    i.occurredAt = dateAt(map, "occurredAt");
    i.durationMin = integer(map, "durationMin");
    const Json &attendance = at(map, "attendance");
    // An attendance that is present but empty still gives a record, with blank ids and the status
    // "proposed"; only a value that is not an object leaves it unset.
    if (attendance.is_object())
        i.attendance = CrmAttendance::fromJson(attendance);
    return i;
}

CrmItem CrmItem::fromJson(const Json &map) {
    CrmItem i;
    i.id = crmread::text(map, "id");
    i.kind = crmread::text(map, "kind", QStringLiteral("note"));
    // A missing sensitivity reads as "normal", so sensitive() is false for such an item.
    i.sensitivity = crmread::text(map, "sensitivity", QStringLiteral("normal"));
    i.text = optionalText(map, "text");
    i.interactionId = optionalText(map, "interactionId");
    i.status = optionalText(map, "status");
    i.occurredAt = dateAt(map, "occurredAt");
    i.dueDate = dateAt(map, "dueDate");
    return i;
}

CrmMeeting CrmMeeting::fromJson(const Json &map) {
    // The qualified name is needed because the parameter called map hides the function. A missing
    // interaction gives a record full of defaults, not an error.
    return {CrmInteraction::fromJson(crmread::map(at(map, "interaction"))),
            readList<CrmAttendance>(at(map, "attendance")), readList<CrmItem>(at(map, "items"))};
}

CrmProfile CrmProfile::fromJson(const Json &map) {
    return {CrmContact::fromJson(crmread::map(at(map, "contact"))),
            readList<CrmCircle>(at(map, "circles")),
            readList<CrmInteraction>(at(map, "interactions")), readList<CrmItem>(at(map, "items"))};
}

// ---- vault ---------------------------------------------------------------------------------------

CrmSensitiveAuditEntry CrmSensitiveAuditEntry::fromJson(const Json &map) {
    return {crmread::text(map, "id"), crmread::text(map, "tool"), dateAt(map, "at"), integer(map, "count").value_or(0)};
}

CrmSensitiveAccess CrmSensitiveAccess::fromJson(const Json &map) {
    CrmSensitiveAccess s;
    s.enabled = isTrue(map, "enabled");
    const Json &open = at(map, "vaultOpen");
    // Only an explicit false means closed; a missing, null or non-boolean value counts as open.
    // This is the reverse of isTrue, so the two cannot be swapped.
    s.vaultOpen = !(open.is_boolean() && !open.get<bool>());
    s.expiresAt = dateAt(map, "expiresAt");
    // A value below 1 is ignored and the initial 30 stays: 0 gives 30, 1 gives 1.
    if (auto minutes = integer(map, "maxMinutes"); minutes && *minutes >= 1)
        s.maxMinutes = *minutes;
    const Json &audit = at(map, "audit");
    // An empty list is stored as an empty list, which differs from leaving audit unset.
    if (audit.is_array())
        s.audit = readList<CrmSensitiveAuditEntry>(audit);
    return s;
}

CrmVaultStatus CrmVaultStatus::fromJson(const Json &map) {
    CrmVaultStatus s;
    s.exists = isTrue(map, "exists");
    s.open = isTrue(map, "open");
    s.keyVersion = integer(map, "keyVersion");
    s.expiresAt = dateAt(map, "expiresAt");
    s.absoluteExpiresAt = dateAt(map, "absoluteExpiresAt");
    // Zero is accepted here, unlike in maxMinutes; a negative or non-integer value leaves the
    // field unset.
    if (auto minutes = integer(map, "autoLockMinutes"); minutes && *minutes >= 0)
        s.autoLockMinutes = *minutes;
    const Json &options = at(map, "autoLockOptions");
    if (options.is_array()) {
        for (const Json &element : options) {
            // integer() reads by key, so each bare element is wrapped in a one-entry object to get
            // the same type and range checks. [0, 15, -1, "30"] gives 0 and 15.
            Json holder = Json{{"v", element}};
            if (auto v = integer(holder, "v"); v && *v >= 0)
                s.autoLockOptions.append(*v);
        }
    }
    s.lockEpoch = integer(map, "lockEpoch");
    const Json &nested = at(map, "sensitiveAccess");
    if (nested.is_object()) {
        // The status's own open flag, unless the nested object states one.
        Json merged = Json{{"vaultOpen", s.open}};
        // Entries of the nested object overwrite the preset one. With open false and no vaultOpen
        // in the nested object, the record says closed; read directly, it would take that reader's
        // default of true.
        for (auto it = nested.begin(); it != nested.end(); ++it)
            merged[it.key()] = it.value();
        s.sensitiveAccess = CrmSensitiveAccess::fromJson(merged);
    }
    return s;
}

// ---- search, who-knows, meeting preparation ------------------------------------------------------

CrmSearchResult CrmSearchResult::fromJson(const Json &map) {
    CrmSearchResult r;
    r.id = crmread::text(map, "id");
    r.kind = optionalText(map, "kind");
    r.snippet = optionalText(map, "snippet");
    r.occurredAt = dateAt(map, "occurredAt");
    const Json &interaction = at(map, "interaction");
    r.interactionId = optionalText(map, "interactionId");
    // The id at the top level wins; the one inside the interaction is used only when the first is
    // not text.
    if (!r.interactionId && interaction.is_object())
        r.interactionId = optionalText(interaction, "id");
    if (interaction.is_object())
        r.title = optionalText(interaction, "title");
    const Json &contacts = at(map, "contacts");
    if (contacts.is_array()) {
        for (const Json &element : contacts) {
            // A contact without a text id is dropped, while one without a name is kept with the
            // name unset.
            if (!element.is_object() || !at(element, "id").is_string())
                continue;
            r.contacts.append({crmread::text(element, "id"), optionalText(element, "name")});
        }
    }
    return r;
}

CrmSearchPage CrmSearchPage::fromJson(const Json &map) {
    return {readList<CrmSearchResult>(at(map, "results")), isTrue(map, "truncated"),
            isTrue(map, "includesSensitive")};
}

CrmWhoKnowsEvidence CrmWhoKnowsEvidence::fromJson(const Json &map) {
    return {optionalText(map, "interactionId"), optionalText(map, "interactionTitle"),
            optionalText(map, "snippet"), dateAt(map, "occurredAt")};
}

CrmWhoKnowsPerson CrmWhoKnowsPerson::fromJson(const Json &map) {
    return {CrmContact::fromJson(crmread::map(at(map, "contact"))),
            readList<CrmWhoKnowsEvidence>(at(map, "evidence"))};
}

CrmPrepAttendee CrmPrepAttendee::fromJson(const Json &map) {
    CrmPrepAttendee a;
    a.contact = CrmContact::fromJson(crmread::map(at(map, "contact")));
    a.lastInteractions = readList<CrmInteraction>(at(map, "lastInteractions"));
    // When the commitments are not an object, both lists stay empty.
    const Json &commitments = at(map, "openCommitments");
    if (commitments.is_object()) {
        a.mine = readList<CrmItem>(at(commitments, "mine"));
        a.theirs = readList<CrmItem>(at(commitments, "theirs"));
    }
    a.openFollowUps = readList<CrmItem>(at(map, "openFollowUps"));
    a.recentItems = readList<CrmItem>(at(map, "recentItems"));
    return a;
}

CrmMeetingPrep CrmMeetingPrep::fromJson(const Json &map) {
    CrmMeetingPrep p;
    const Json &interaction = at(map, "interaction");
    // Left unset when the reply names no interaction, so it can be told apart from one with blank
    // fields.
    if (interaction.is_object())
        p.interaction = CrmInteraction::fromJson(interaction);
    p.attendees = readList<CrmPrepAttendee>(at(map, "attendees"));
    return p;
}

// ---- snippet runs --------------------------------------------------------------------------------

namespace {

std::optional<QString> codePointText(const QString &digits, int base) {
    bool ok = false;
    // More than 12 digits are refused before parsing, leading zeros included: ok stays false and
    // the result is none. Up to 12 digits fit the 64-bit type in either base. Zero and values
    // above 0x10FFFF, the last Unicode code point, are refused as well.
    const qulonglong n = digits.size() > 12 ? 0 : digits.toULongLong(&ok, base);
    if (!ok || n == 0 || n >= 0x110000)
        return std::nullopt;
    const char32_t cp = char32_t(n);
    return QString::fromUcs4(&cp, 1);
}

// Works in one pass and does not look at its own output again, so "&amp;lt;" becomes "&lt;" and
// not "<". Names and the x of a hexadecimal reference match in lower case only.
QString decodeEntities(const QString &text) {
    static const QRegularExpression kEntity(
        QStringLiteral("&(#x[0-9a-fA-F]+|#[0-9]+|amp|lt|gt|quot|apos|nbsp);"));
    QString out;
    qsizetype last = 0;
    auto it = kEntity.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        // Copies the plain text between the previous entity and this one.
        out += QStringView(text).mid(last, m.capturedStart() - last);
        const QString body = m.captured(1);
        std::optional<QString> replacement;
        if (body.startsWith(QLatin1String("#x")))
            replacement = codePointText(body.mid(2), 16);
        else if (body.startsWith(QLatin1Char('#')))
            replacement = codePointText(body.mid(1), 10);
        else if (body == QLatin1String("amp"))
            replacement = QStringLiteral("&");
        else if (body == QLatin1String("lt"))
            replacement = QStringLiteral("<");
        else if (body == QLatin1String("gt"))
            replacement = QStringLiteral(">");
        else if (body == QLatin1String("quot"))
            replacement = QStringLiteral("\"");
        else if (body == QLatin1String("apos"))
            replacement = QStringLiteral("'");
        else if (body == QLatin1String("nbsp"))
            replacement = QStringLiteral(" "); // a snippet is read as plain words
        // A numeric reference that codePointText refuses, such as "&#0;", stays in the text as
        // written.
        out += replacement.value_or(m.captured(0));
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

void addPiece(QList<CrmSnippetRun> &runs, bool mark, QStringView piece) {
    static const QRegularExpression kAnyTag(QStringLiteral("<[^>]*>?"));
    QString text = piece.toString();
    // Tags go before entities are decoded, so "&lt;b&gt;" survives as the visible text "<b>". The
    // closing ">" is optional in the pattern, so an unclosed "<" takes the rest of the piece with
    // it.
    text.remove(kAnyTag);
    text = decodeEntities(text);
    // Dropping empty pieces keeps every run non-empty and lets the runs on both sides meet in the
    // merge below: "<mark>a</mark><mark>b</mark>" gives the single marked run "ab".
    if (text.isEmpty())
        return;
    if (!runs.isEmpty() && runs.last().mark == mark)
        runs.last().text += text;
    else
        runs.append({mark, text});
}

} // namespace

QList<CrmSnippetRun> crmSnippetRuns(const std::optional<QString> &snippet) {
    QList<CrmSnippetRun> runs;
    if (!snippet || snippet->isEmpty())
        return runs;
    // Allows spaces inside the tag and any letter case. A mark tag with attributes does not match,
    // so addPiece removes it like other tags and the state does not change.
    static const QRegularExpression kMark(QStringLiteral("<\\s*(/?)\\s*mark\\s*>"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::UseUnicodePropertiesOption);
    const QString &s = *snippet;
    bool mark = false;
    qsizetype position = 0;
    auto it = kMark.globalMatch(s);
    while (it.hasNext()) {
        const auto m = it.next();
        // The piece before a tag belongs to the state in force until then, so it is added before
        // mark changes. "Hola <mark>Ana</mark>!" has tags at 5 to 11 and 14 to 21, giving plain
        // "Hola ", marked "Ana" and plain "!".
        addPiece(runs, mark, QStringView(s).mid(position, m.capturedStart() - position));
        // The state is a flag and not a depth: after nested opening tags, the first closing tag
        // ends the marking.
        mark = m.captured(1) != QLatin1String("/");
        position = m.capturedEnd();
    }
    // The text after the last tag, or the whole snippet when it has none; an unclosed mark runs to
    // the end.
    addPiece(runs, mark, QStringView(s).mid(position));
    return runs;
}

} // namespace zidurez
