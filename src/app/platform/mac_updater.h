#pragma once

#include "app/core/date_time.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace zengine {
class BinaryMessenger;
class MethodChannel;
class Value;
} // namespace zengine

namespace zidurez {

// One status answer of the host's updater.
struct MacUpdaterStatus {
    bool available = false;
    std::optional<DateTime> lastCheck;
    std::optional<QString> feedUrl;
    std::optional<QString> version;
    std::optional<QString> message;

    static MacUpdaterStatus unavailable() { return {}; }
    // Reads a status map; throws FormatError when "feedUrl", "version" or "message" is present
    // and neither null nor text.
    static MacUpdaterStatus fromValue(const zengine::Value &map);

    friend bool operator==(const MacUpdaterStatus &, const MacUpdaterStatus &) = default;
};

// The library side of the host's updater channel "zid.urazavuvuz.ezoduvi/updater". A host without
// an updater (no handler, a platform error, or a status that says so) makes it unavailable.
class MacUpdater : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kChannel = "zid.urazavuvuz.ezoduvi/updater";

    explicit MacUpdater(zengine::BinaryMessenger *messenger, QObject *parent = nullptr);
    ~MacUpdater() override;

    // Asks the host; stores the answer as the last status and its availability.
    QCoro::Task<MacUpdaterStatus> status();
    // The remembered availability, or that of a fresh status.
    QCoro::Task<bool> isAvailable();
    // Asks the host to look for an update with its own interface; false when unavailable.
    QCoro::Task<bool> checkForUpdates();

    const MacUpdaterStatus &lastStatus() const { return m_last; }
    std::optional<bool> cachedAvailability() const { return m_available; }

Q_SIGNALS:
    void statusChanged(const zidurez::MacUpdaterStatus &status);

private:
    QPointer<zengine::BinaryMessenger> m_messenger;
    std::unique_ptr<zengine::MethodChannel> m_channel;
    MacUpdaterStatus m_last;
    std::optional<bool> m_available;
};

// The running application's version for display.
struct BuildVersion {
    QString version;
    QString build;
    bool development = false;

    // Trimmed texts; "-dev" at the end of the version (or ".dev" at the end of the package name)
    // marks a development build and is cut from the version. None when both texts are empty.
    static std::optional<BuildVersion> from(const QString &build, const QString &version,
                                            const QString &packageName = {});
    // The application package's own version, or 0.4.9 build 46 when it has none.
    static BuildVersion current();
    QString debugText() const;

    friend bool operator==(const BuildVersion &, const BuildVersion &) = default;
};

} // namespace zidurez
