/*
 * Fetches the latest published release of the application from the update server and, for store
 * builds, from the store's lookup service. selectAppUpdateSources turns the distribution and
 * platform name into an ordered list of sources; each fetch builds its URL, awaits the injected
 * JsonGet and reads the reply into an AppUpdateInfo. A reply that lacks what a source needs gives
 * nullopt, while an exception from the source's own getter reaches the caller. The store source
 * also holds the server source, because it takes the minimum supported version from there.
 * Versions in replies pass through AppVersion::tryParse and links through httpsLink.
 */
#include "app/data/app_update_sources.h"

#include "app/core/errors.h"
#include "zidurez_build_config.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrlQuery>
#include <qcoro/qcoronetworkreply.h>

namespace zidurez {

// A misspelt or empty setting ends up as a direct build, for which selectAppUpdateSources adds no
// store source.
ZidurezDistribution resolveDistribution(const QString &configured) {
    return configured.trimmed().toLower() == u"store" ? ZidurezDistribution::store
                                                      : ZidurezDistribution::direct;
}

ZidurezDistribution buildDistribution() {
    return resolveDistribution(QString::fromUtf8(build::kDistribution));
}

// The name is also sent as the channel query value, and ServerVersionSource::fetch compares its
// channel with "store", so the spelling must stay the same in both places.
QString distributionName(ZidurezDistribution distribution) {
    return distribution == ZidurezDistribution::store ? QStringLiteral("store")
                                                      : QStringLiteral("direct");
}

// ---- versions ------------------------------------------------------------------------------------

std::optional<AppVersion> AppVersion::tryParse(const QString &text, const QString &build) {
    // The digit limits keep toLongLong from overflowing. "v2.5-beta+17" yields 2.5.0 with build
    // 17; the pre-release part has no capture group, so 2.5.0-beta and 2.5.0 parse to equal
    // versions.
    static const QRegularExpression kPattern(QStringLiteral(
        "^v?(\\d{1,9})(?:\\.(\\d{1,9}))?(?:\\.(\\d{1,9}))?(?:-[0-9A-Za-z.-]+)?(?:\\+(\\d{1,10}))?$"));
    const QRegularExpressionMatch match = kPattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    AppVersion version;
    version.major = match.captured(1).toLongLong();
    version.minor = match.hasCaptured(2) ? match.captured(2).toLongLong() : 0;
    version.patch = match.hasCaptured(3) ? match.captured(3).toLongLong() : 0;
    // A build written in the text wins over the separate argument: "1.2.3+7" with "45" keeps 7,
    // while "1.2.3" with "45" takes 45.
    if (match.hasCaptured(4)) {
        version.build = match.captured(4).toLongLong();
    } else {
        // Eighteen digits fit a qint64, whose largest value has nineteen. Other text leaves the
        // build unset but does not reject the version.
        static const QRegularExpression kDigits(QStringLiteral("^\\d{1,18}$"));
        const QString trimmed = build.trimmed();
        if (kDigits.match(trimmed).hasMatch())
            version.build = trimmed.toLongLong();
    }
    return version;
}

QString AppVersion::semver() const {
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch);
}

QString AppVersion::toString() const {
    return build ? semver() + u'+' + QString::number(*build) : semver();
}

namespace {
int compareNumbers(qint64 a, qint64 b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}
} // namespace

int AppVersion::compareSemver(const AppVersion &other) const {
    if (int c = compareNumbers(major, other.major))
        return c;
    if (int c = compareNumbers(minor, other.minor))
        return c;
    return compareNumbers(patch, other.patch);
}

int AppVersion::compareTo(const AppVersion &other) const {
    if (int c = compareSemver(other))
        return c;
    // A build missing on either side counts as a tie, so 1.2.0 and 1.2.0+5 give 0 here although
    // operator== tells them apart.
    if (build && other.build)
        return compareNumbers(*build, *other.build);
    return 0;
}

// ---- JSON reading --------------------------------------------------------------------------------

namespace {

// The text form of a value: a string's content, anything else as JSON text.
std::optional<QString> textForm(const Json &object, const char *key) {
    const auto it = object.find(key);
    if (it == object.end())
        return std::nullopt;
    if (it->is_string())
        return toQString(it->get<std::string>());
    // A version sent as the number 2 is thus read as the text "2" and parses to 2.0.0.
    return jsonQText(*it);
}

// A missing key and an unparsable version look the same to the caller: both give nullopt.
std::optional<AppVersion> versionAt(const Json &object, const char *key) {
    const std::optional<QString> text = textForm(object, key);
    return text ? AppVersion::tryParse(*text) : std::nullopt;
}

std::optional<DateTime> updateDateAt(const Json &object, const char *key) {
    const std::optional<QString> text = textForm(object, key);
    return text ? DateTime::tryParse(*text) : std::nullopt;
}

std::optional<QUrl> linkAt(const Json &object, const char *key) {
    const auto it = object.find(key);
    return it == object.end() ? std::nullopt : httpsLink(*it);
}

} // namespace

std::optional<QUrl> httpsLink(const Json &value) {
    if (!value.is_string())
        return std::nullopt;
    // StrictMode refuses malformed text, where the default mode would try to repair it.
    const QUrl url(toQString(value.get<std::string>()).trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().toLower() != u"https" || url.host().isEmpty())
        return std::nullopt;
    return url;
}

QCoro::Task<JsonResponse> defaultJsonGet(QUrl url) {
    // Manager and reply both belong to this coroutine. The reply is declared later and so
    // destroyed first; in the reverse order the manager would delete its reply and owned would
    // then delete it again.
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setRawHeader("accept", "application/json");
    // 10 s to connect and 15 s for the answer: the transfer may be idle for at most their sum.
    request.setTransferTimeout(25000);
    QNetworkReply *reply = manager.get(request);
    std::unique_ptr<QNetworkReply> owned(reply);
    // The wrapper the wait belongs to lives as long as the wait.
    auto watched = qCoro(reply);
    auto finished = watched.waitForFinished();
    co_await std::move(finished);
    // An HTTP error such as 404 also sets reply->error(), but it comes with a status code and goes
    // back to the caller as a normal answer. A failure without a status code, such as a refused
    // connection, becomes an IoError.
    if (reply->error() != QNetworkReply::NoError &&
        reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isNull())
        throw IoError(QStringLiteral("The version request failed: ") + reply->errorString());
    JsonResponse response;
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray bytes = reply->readAll();
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoded text serves to check the encoding and to detect an empty answer; the JSON itself
    // is parsed from the raw bytes.
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw FormatError(QStringLiteral("The version answer is not UTF-8"));
    if (!text.isEmpty()) {
        Json body = tryParseJson(bytes);
        if (!body.is_discarded())
            response.body = std::move(body);
    }
    co_return response;
}

// ---- sources -------------------------------------------------------------------------------------

ServerVersionSource::ServerVersionSource(QString baseUrl, QString platform, QString channel,
                                         JsonGet get)
    : m_baseUrl(std::move(baseUrl)), m_platform(std::move(platform)), m_channel(std::move(channel)),
      m_get(std::move(get)) {}

QUrl ServerVersionSource::url() const {
    QUrl url(m_baseUrl.trimmed());
    // Trailing slashes are cut so that the joined path has no double slash: a base path of "/zid/"
    // becomes "/zid/api/app/version". A query in the base is replaced and a fragment dropped.
    QString path = url.path();
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + QStringLiteral("/api/app/version"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("platform"), m_platform);
    query.addQueryItem(QStringLiteral("channel"), m_channel);
    url.setQuery(query);
    url.setFragment(QString());
    return url;
}

QCoro::Task<std::optional<AppUpdateInfo>> ServerVersionSource::fetch(AppVersion installed) {
    Q_UNUSED(installed);
    // What is needed after the wait is copied into locals first, so the code after the co_await
    // does not touch this object's members.
    const JsonGet get = m_get;
    const bool storeChannel = m_channel == u"store";
    auto answer = get(url());
    const JsonResponse response = co_await std::move(answer);
    if (response.status != 200 || !response.body || !response.body->is_object())
        co_return std::nullopt;
    const Json &body = *response.body;
    const std::optional<AppVersion> latest = versionAt(body, "latest");
    // This is the one field that must parse; a reply without a minimum, notes, link or date is
    // still a result.
    if (!latest)
        co_return std::nullopt;
    AppUpdateInfo info;
    info.latest = *latest;
    info.minimumSupported = versionAt(body, "minimumSupported");
    info.releaseNotes = textForm(body, "releaseNotes").value_or(QString()).trimmed();
    // The channel's own link is tried first; the other one fills in when that is missing or not an
    // https link.
    const char *first = storeChannel ? "storeUrl" : "downloadUrl";
    const char *second = storeChannel ? "downloadUrl" : "storeUrl";
    info.link = linkAt(body, first);
    if (!info.link)
        info.link = linkAt(body, second);
    info.publishedAt = updateDateAt(body, "publishedAt");
    co_return info;
}

AppStoreLookupSource::AppStoreLookupSource(std::shared_ptr<ServerVersionSource> server, JsonGet get)
    : m_server(std::move(server)), m_get(std::move(get)) {}

QUrl AppStoreLookupSource::url() const {
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QString::fromLatin1(kLookupHost));
    url.setPath(QStringLiteral("/lookup"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("bundleId"), QString::fromLatin1(kBundleId));
    query.addQueryItem(QStringLiteral("country"), QStringLiteral("co"));
    query.addQueryItem(QStringLiteral("entity"), QStringLiteral("macSoftware"));
    url.setQuery(query);
    return url;
}

QCoro::Task<std::optional<AppUpdateInfo>> AppStoreLookupSource::fetch(AppVersion installed) {
    const JsonGet get = m_get;
    std::shared_ptr<ServerVersionSource> server = m_server;
    auto answer = get(url());
    const JsonResponse response = co_await std::move(answer);
    if (response.status != 200 || !response.body || !response.body->is_object())
        co_return std::nullopt;
    const auto results = response.body->find("results");
    if (results == response.body->end() || !results->is_array() || results->empty())
        co_return std::nullopt;
    // The first entry is the fallback when no bundle identifier matches. In the loop the contains
    // check must come before the const operator[], which requires the key to exist.
    const Json *chosen = &results->front();
    for (const Json &result : *results) {
        if (result.is_object() && result.contains("bundleId") &&
            result["bundleId"] == std::string(kBundleId)) {
            chosen = &result;
            break;
        }
    }
    // The fallback entry was taken without a type check, so it is tested here before its fields
    // are read.
    if (!chosen->is_object())
        co_return std::nullopt;
    const Json entry = *chosen;
    const std::optional<AppVersion> latest = versionAt(entry, "version");
    const std::optional<QUrl> link = linkAt(entry, "trackViewUrl");
    // Stricter than the server source: a store entry without a usable link is no result at all.
    if (!latest || !link)
        co_return std::nullopt;
    AppUpdateInfo info;
    info.latest = *latest;
    // Asking the server is optional: a nullopt or an exception leaves minimumSupported empty. The
    // store request above stands outside this try, so its failure reaches the caller.
    try {
        auto minimum = server->fetch(installed);
        const std::optional<AppUpdateInfo> fromServer = co_await std::move(minimum);
        if (fromServer)
            info.minimumSupported = fromServer->minimumSupported;
    } catch (...) {
        // Without the server's answer there is no minimum; the store's version still counts.
    }
    info.releaseNotes = textForm(entry, "releaseNotes").value_or(QString()).trimmed();
    info.link = link;
    info.publishedAt = updateDateAt(entry, "currentVersionReleaseDate");
    co_return info;
}

std::optional<QString> appUpdatePlatformName() {
#ifdef Q_OS_MACOS
    return QStringLiteral("macos");
#else
    // Without a name selectAppUpdateSources returns an empty list, so no update request is made
    // through it.
    return std::nullopt;
#endif
}

QList<std::shared_ptr<AppUpdateSource>>
selectAppUpdateSources(const QString &baseUrl, ZidurezDistribution distribution,
                       const std::optional<QString> &platform, JsonGet get) {
    if (baseUrl.trimmed().isEmpty() || !platform)
        return {};
    // In a store build this one object serves twice: the store source asks it for the minimum, and
    // it is also the second source in the list.
    auto server = std::make_shared<ServerVersionSource>(baseUrl, *platform,
                                                        distributionName(distribution), get);
    if (distribution == ZidurezDistribution::direct)
        return {server};
    return {std::make_shared<AppStoreLookupSource>(server, get), server};
}

} // namespace zidurez
