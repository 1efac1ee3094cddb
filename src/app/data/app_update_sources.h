#pragma once

#include "app/core/date_time.h"
#include "app/core/json.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zidurez {

// How the build is distributed: downloaded from the maker, or through an application store.
enum class ZidurezDistribution { direct, store };

// "store" (trimmed, any case) is a store build; every other value a direct one.
ZidurezDistribution resolveDistribution(const QString &configured);
// The distribution this build was configured with.
ZidurezDistribution buildDistribution();
QString distributionName(ZidurezDistribution distribution);

// A release version: major.minor.patch and an optional build number.
struct AppVersion {
    qint64 major = 0;
    qint64 minor = 0;
    qint64 patch = 0;
    std::optional<qint64> build;

    // "v"?, one to three dot-separated numbers of up to nine digits, an optional pre-release part
    // (dropped) and an optional "+" build of up to ten digits. Without a build in the text, the
    // trimmed `build` text is used when it is a decimal integer.
    static std::optional<AppVersion> tryParse(const QString &text, const QString &build = {});

    QString semver() const;
    // semver, then "+" and the build when there is one.
    QString toString() const;

    // Major, minor, patch; then the builds, only when both have one.
    int compareSemver(const AppVersion &other) const;
    int compareTo(const AppVersion &other) const;

    friend bool operator==(const AppVersion &, const AppVersion &) = default;
    friend bool operator<(const AppVersion &a, const AppVersion &b) { return a.compareTo(b) < 0; }
    friend bool operator>(const AppVersion &a, const AppVersion &b) { return a.compareTo(b) > 0; }
};

enum class AppUpdateAction { openUrl, play };

// What an update source found.
struct AppUpdateInfo {
    AppVersion latest;
    std::optional<AppVersion> minimumSupported;
    QString releaseNotes;
    std::optional<QUrl> link; // https with a host
    std::optional<DateTime> publishedAt;
    AppUpdateAction action = AppUpdateAction::openUrl;
    bool flexibleAllowed = false;
    bool immediateAllowed = false;
    bool downloaded = false;
};

// The answer of a JSON GET: the status and the decoded body (none when empty or not JSON).
struct JsonResponse {
    int status = 0;
    std::optional<Json> body;
};
using JsonGet = std::function<QCoro::Task<JsonResponse>(QUrl)>;

// A GET with "accept: application/json" on its own connection: 10 s to connect, 15 s for the
// answer; a body that is not UTF-8 fails. Failures and time-outs reach the caller.
QCoro::Task<JsonResponse> defaultJsonGet(QUrl url);

// The text an https link with a host holds, trimmed; none for anything else.
std::optional<QUrl> httpsLink(const Json &value);

class AppUpdateSource {
public:
    virtual ~AppUpdateSource() = default;
    virtual QCoro::Task<std::optional<AppUpdateInfo>> fetch(AppVersion installed) = 0;
};

// GET <base>/api/app/version?platform=…&channel=…
class ServerVersionSource final : public AppUpdateSource {
public:
    ServerVersionSource(QString baseUrl, QString platform, QString channel, JsonGet get = defaultJsonGet);
    QUrl url() const;
    QCoro::Task<std::optional<AppUpdateInfo>> fetch(AppVersion installed) override;

private:
    QString m_baseUrl;
    QString m_platform;
    QString m_channel;
    JsonGet m_get;
};

// The store's public lookup of the application, with the minimum supported version from the
// server.
class AppStoreLookupSource final : public AppUpdateSource {
public:
    static constexpr const char *kLookupHost = "itunes.apple.com";
    static constexpr const char *kBundleId = "zid.urazavuvuz.ezoduvi";

    AppStoreLookupSource(std::shared_ptr<ServerVersionSource> server, JsonGet get = defaultJsonGet);
    QUrl url() const;
    QCoro::Task<std::optional<AppUpdateInfo>> fetch(AppVersion installed) override;

private:
    std::shared_ptr<ServerVersionSource> m_server;
    JsonGet m_get;
};

// The name this platform's releases are published under on the server; none where the server
// publishes no build for the platform (this desktop is updated by its package manager).
std::optional<QString> appUpdatePlatformName();

// No sources without a base URL or a platform name; a direct build asks the server, a store
// build the store first and then the server.
QList<std::shared_ptr<AppUpdateSource>>
selectAppUpdateSources(const QString &baseUrl, ZidurezDistribution distribution,
                       const std::optional<QString> &platform, JsonGet get = defaultJsonGet);

} // namespace zidurez
