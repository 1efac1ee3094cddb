#pragma once

#include "app/core/date_time.h"
#include "app/core/json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The people records read from the server's replies. Every reader is tolerant: a missing key, a
// null or a value of another JSON type never fails; the field takes its default. Times are held in
// local time.
namespace zidurez {

namespace crmread {
// Only the object elements of a list; anything else gives an empty list.
QList<Json> list(const Json &value);
// The value when it is an object, else an empty object.
Json map(const Json &value);
// The text elements of a list, unchanged; anything else gives an empty list.
QStringList strings(const Json &value);
// The date rule of the feature readers: an ISO-8601 text gives that time in local time; anything
// else gives none.
std::optional<DateTime> date(const Json &value);
// Text under `key` (a JSON string), or `fallback`.
QString text(const Json &map, const char *key, const QString &fallback = QString());
std::optional<QString> optionalText(const Json &map, const char *key);
std::optional<DateTime> dateAt(const Json &map, const char *key);
// Only a JSON integer.
std::optional<qint64> integer(const Json &map, const char *key);
bool isTrue(const Json &map, const char *key);
const Json &at(const Json &map, const char *key); // null when absent
} // namespace crmread

struct CrmChannel {
    QString type;
    QString value;
    Json toJson() const;
};

struct CrmContactDraft {
    QString name;
    QString company;
    QString role;
    QList<CrmChannel> channels;
    QStringList tags;
    QStringList aliases;

    // The body sent on create and update: trimmed name, company and role (null when blank, the
    // keys always present), channels with a non-blank value (sent as held), trimmed non-empty tags
    // and aliases.
    Json toJson() const;
};

struct CrmContact {
    QString id;
    QString name;
    std::optional<QString> company;
    std::optional<QString> role;
    std::optional<QString> mergedInto;
    QList<CrmChannel> channels;
    QStringList tags;
    QStringList aliases;

    static CrmContact fromJson(const Json &map);
    CrmContactDraft toDraft() const;
};

struct CrmCircle {
    QString id;
    QString status = QStringLiteral("approved");
    std::optional<QString> name;
    QStringList memberIds;
    bool unreadable = false;
    std::optional<DateTime> approvedAt;

    static CrmCircle fromJson(const Json &map);
};

struct CrmAttendance {
    QString id;
    QString contactId;
    QString status = QStringLiteral("proposed");

    static CrmAttendance fromJson(const Json &map);
};

struct CrmInteraction {
    QString id;
    QString type = QStringLiteral("other");
    std::optional<QString> title;
    std::optional<DateTime> occurredAt;
    std::optional<qint64> durationMin;
    std::optional<CrmAttendance> attendance;

    static CrmInteraction fromJson(const Json &map);
};

struct CrmItem {
    QString id;
    QString kind = QStringLiteral("note");
    QString sensitivity = QStringLiteral("normal");
    std::optional<QString> text;
    std::optional<QString> interactionId;
    std::optional<QString> status;
    std::optional<DateTime> occurredAt;
    std::optional<DateTime> dueDate;

    bool sensitive() const { return sensitivity == QLatin1String("sensitive"); }
    static CrmItem fromJson(const Json &map);
};

struct CrmMeeting {
    CrmInteraction interaction;
    QList<CrmAttendance> attendance;
    QList<CrmItem> items;

    static CrmMeeting fromJson(const Json &map);
};

struct CrmProfile {
    CrmContact contact;
    QList<CrmCircle> circles;
    QList<CrmInteraction> interactions;
    QList<CrmItem> items;

    static CrmProfile fromJson(const Json &map);
};

// ---- vault ---------------------------------------------------------------------------------------

struct CrmSensitiveAuditEntry {
    QString id;
    QString tool;
    std::optional<DateTime> at;
    qint64 count = 0;

    static CrmSensitiveAuditEntry fromJson(const Json &map);
};

struct CrmSensitiveAccess {
    bool enabled = false;
    bool vaultOpen = true;
    std::optional<DateTime> expiresAt;
    qint64 maxMinutes = 30;
    // None when the reply's "audit" is not a list: the list shown before stays.
    std::optional<QList<CrmSensitiveAuditEntry>> audit;

    static CrmSensitiveAccess fromJson(const Json &map);
};

struct CrmVaultStatus {
    bool exists = false;
    bool open = false;
    std::optional<qint64> keyVersion;
    std::optional<DateTime> expiresAt;
    std::optional<DateTime> absoluteExpiresAt;
    std::optional<qint64> autoLockMinutes;
    QList<qint64> autoLockOptions;
    std::optional<qint64> lockEpoch;
    std::optional<CrmSensitiveAccess> sensitiveAccess;

    static CrmVaultStatus fromJson(const Json &map);
};

// ---- search, who-knows, meeting preparation ------------------------------------------------------

struct CrmContactRef {
    QString id;
    std::optional<QString> name;
};

struct CrmSearchResult {
    QString id;
    std::optional<QString> kind;
    std::optional<QString> snippet;
    std::optional<QString> interactionId;
    std::optional<QString> title;
    std::optional<DateTime> occurredAt;
    QList<CrmContactRef> contacts;

    static CrmSearchResult fromJson(const Json &map);
};

struct CrmSearchPage {
    QList<CrmSearchResult> results;
    bool truncated = false;
    bool includesSensitive = false;

    static CrmSearchPage fromJson(const Json &map);
};

struct CrmWhoKnowsEvidence {
    std::optional<QString> interactionId;
    std::optional<QString> interactionTitle;
    std::optional<QString> snippet;
    std::optional<DateTime> occurredAt;

    static CrmWhoKnowsEvidence fromJson(const Json &map);
};

struct CrmWhoKnowsPerson {
    CrmContact contact;
    QList<CrmWhoKnowsEvidence> evidence;

    static CrmWhoKnowsPerson fromJson(const Json &map);
};

struct CrmPrepAttendee {
    CrmContact contact;
    QList<CrmInteraction> lastInteractions;
    QList<CrmItem> mine;
    QList<CrmItem> theirs;
    QList<CrmItem> openFollowUps;
    QList<CrmItem> recentItems;

    static CrmPrepAttendee fromJson(const Json &map);
};

struct CrmMeetingPrep {
    std::optional<CrmInteraction> interaction;
    QList<CrmPrepAttendee> attendees;

    static CrmMeetingPrep fromJson(const Json &map);
};

// One run of a highlighted snippet: text that lay between mark tags, or plain text. Never empty.
struct CrmSnippetRun {
    bool mark = false;
    QString text;
    friend bool operator==(const CrmSnippetRun &, const CrmSnippetRun &) = default;
};

// Splits a snippet at its mark tags; other tags are removed and character entities decoded.
QList<CrmSnippetRun> crmSnippetRuns(const std::optional<QString> &snippet);

} // namespace zidurez
