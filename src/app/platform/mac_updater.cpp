/*
 * Talks to the host's updater over a method channel and works out the version of the running
 * build. status asks the host, remembers the answer and emits statusChanged; an event from the
 * host triggers the same read again. isAvailable uses the remembered answer when there is one, and
 * checkForUpdates asks it before calling the host. Apart from that, BuildVersion splits the
 * application's version text into version, build and a development mark.
 */
#include "app/platform/mac_updater.h"

#include "app/core/errors.h"
#include "engine/binary_messenger.h"
#include "engine/method_channel.h"

#include "app/core/detach.h"
#include "zidurez_build_config.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace zidurez {

using zengine::MethodCall;
using zengine::MethodChannel;
using zengine::MethodResult;
using zengine::Value;

namespace {
// A missing or null entry is none, but one of another type throws FormatError, which fails the
// whole status.
std::optional<QString> optionalText(const zengine::ValueMap &map, const char *key) {
    const Value *value = map.find(QString::fromLatin1(key));
    if (!value || value->isNull())
        return std::nullopt;
    if (!value->isString())
        throw FormatError(QStringLiteral("The updater status has a malformed ") +
                          QString::fromLatin1(key));
    return value->toString();
}
} // namespace

MacUpdaterStatus MacUpdaterStatus::fromValue(const Value &value) {
    // An answer that is not a map means no updater. Within a map, a malformed "available" counts
    // as false and a malformed "lastCheck" or "version" is skipped, unlike the two texts read
    // through optionalText.
    if (!value.isMap())
        return unavailable();
    const zengine::ValueMap &map = value.toMap();
    MacUpdaterStatus status;
    const Value *available = map.find(QStringLiteral("available"));
    status.available = available && available->isBool() && available->toBool();
    const Value *lastCheck = map.find(QStringLiteral("lastCheck"));
    if (lastCheck && lastCheck->isInt())
        status.lastCheck = DateTime::fromMillisecondsSinceEpoch(lastCheck->toInt());
    status.feedUrl = optionalText(map, "feedUrl");
    status.message = optionalText(map, "message");
    const Value *version = map.find(QStringLiteral("version"));
    if (version && version->isString() && !version->toString().trimmed().isEmpty())
        status.version = version->toString();
    return status;
}

MacUpdater::MacUpdater(zengine::BinaryMessenger *messenger, QObject *parent)
    : QObject(parent), m_messenger(messenger) {
    // Without a messenger no handler is registered, so no events arrive.
    if (!m_messenger)
        return;
    m_channel = std::make_unique<MethodChannel>(m_messenger, QString::fromLatin1(kChannel));
    // The handler holds a guarded pointer, so an event that comes after this object is gone is
    // answered without touching it.
    QPointer<MacUpdater> self(this);
    m_channel->setMethodCallHandler([self](const MethodCall &call) -> MethodResult {
        // The host tells of a found, missing, failed or ready update: read its status again.
        if (self && call.method == u"event" && call.arguments && call.arguments->isMap()) {
            // The handler must return its result at once, so the read runs on by itself and
            // reports through statusChanged.
            detach(self->status());
        }
        return MethodResult::success();
    });
}

MacUpdater::~MacUpdater() = default;

QCoro::Task<MacUpdaterStatus> MacUpdater::status() {
    QPointer<MacUpdater> self(this);
    auto answer = MethodChannel::invoke(m_messenger, QString::fromLatin1(kChannel),
                                        QStringLiteral("status"), std::nullopt);
    const MethodResult result = co_await std::move(answer);
    MacUpdaterStatus status = MacUpdaterStatus::unavailable();
    if (result.isSuccess() && result.value())
        status = MacUpdaterStatus::fromValue(*result.value());
    // The object may have been deleted during the wait; the caller still gets the status, but no
    // member may be touched.
    if (!self)
        co_return status;
    m_last = status;
    // A failed call is remembered too, as unavailable, so isAvailable does not ask again until
    // another status read changes it.
    m_available = status.available;
    Q_EMIT statusChanged(m_last);
    co_return status;
}

QCoro::Task<bool> MacUpdater::isAvailable() {
    // Tests whether an answer is remembered, so a remembered false is returned without asking the
    // host.
    if (m_available)
        co_return *m_available;
    auto fresh = status();
    const MacUpdaterStatus status = co_await std::move(fresh);
    co_return status.available;
}

QCoro::Task<bool> MacUpdater::checkForUpdates() {
    // Copied before the first wait, since this object may be gone when the second call is made;
    // the pointer turns null if the messenger goes.
    QPointer<zengine::BinaryMessenger> messenger = m_messenger;
    auto available = isAvailable();
    if (!co_await std::move(available))
        co_return false;
    auto answer = MethodChannel::invoke(messenger, QString::fromLatin1(kChannel),
                                        QStringLiteral("checkForUpdates"), std::nullopt);
    const MethodResult result = co_await std::move(answer);
    co_return result.isSuccess() && result.value() && result.value()->isBool() &&
        result.value()->toBool();
}

// Splits off the development mark: version "1.2.0-dev" with build "57" gives 1.2.0, 57 and
// development true. A package name ending in ".dev" sets the mark as well and leaves the version
// as it is.
std::optional<BuildVersion> BuildVersion::from(const QString &build, const QString &version,
                                               const QString &packageName) {
    QString b = build.trimmed();
    QString v = version.trimmed();
    const bool devVersion = v.endsWith(QLatin1String("-dev"));
    const bool development = packageName.endsWith(QLatin1String(".dev")) || devVersion;
    if (devVersion)
        v.chop(4);
    // Tested after the suffix is cut, so a bare "-dev" without a build also gives none. One of the
    // two texts is enough.
    if (v.isEmpty() && b.isEmpty())
        return std::nullopt;
    return BuildVersion{v, b, development};
}

BuildVersion BuildVersion::current() {
    const BuildVersion fallback{QStringLiteral("0.4.9"), QStringLiteral("46"), false};
    // The package's version text may carry its build after "+" (1.2.0+57).
    QString text = QCoreApplication::applicationVersion();
    if (text.isEmpty())
        text = QString::fromUtf8(build::kVersion);
    // Only the first "+" splits: "1.2.0+57" gives version 1.2.0 and build 57, and without a "+"
    // the build stays empty. The fallback is used only when both parts end up empty.
    const qsizetype plus = text.indexOf(u'+');
    const QString version = plus < 0 ? text : text.left(plus);
    const QString build = plus < 0 ? QString() : text.mid(plus + 1);
    return from(build, version, QGuiApplication::desktopFileName()).value_or(fallback);
}

// Gives, for example, "BuildVersion(1.2.0+57 dev)"; the "+" stays even when the build is empty.
QString BuildVersion::debugText() const {
    return QStringLiteral("BuildVersion(") + version + u'+' + build +
           (development ? QStringLiteral(" dev") : QString()) + u')';
}

} // namespace zidurez
