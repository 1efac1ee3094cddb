#pragma once

// The people vault's session on this device: whether the account has a vault, whether the server
// holds it open, the data key while it is open here, the account's auto-lock choice and the rules
// that close the vault by themselves, the remembered device key that reopens it after a restart,
// and the AI assistants' access to sensitive people data. Every server call of the People screens
// runs through guard().

#include "app/core/clock.h"
#include "app/core/date_time.h"
#include "app/core/json.h"
#include "app/core/secret_bytes.h"
#include "app/core/single_flight.h"
#include "app/data/crm_crypto.h"
#include "app/data/zidurez_exception.h"
#include "app/features/crm_records.h"

#include <QByteArrayView>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class QDebug;

namespace zengine {
class Engine;
enum class AppLifecycleState;
} // namespace zengine

namespace zidurez {

class CrmDeviceKeyStore;
class CrmRepository;

enum class CrmVaultPhase { loading, unavailable, error, none, closed, open };

// "loading", "unavailable", ...
QString crmVaultPhaseName(CrmVaultPhase phase);

// The recovery key as the user writes it down: 52 symbols of Crockford's base32 in groups of four
// joined by "-". Reading forgives case, spaces, missing dashes, O/I/L typed for 0/1/1, and the key's
// hexadecimal and base64 forms.
class CrmRecoveryCode {
public:
    static QString format(QByteArrayView bytes);
    // The 32 bytes the text stands for, or none.
    static std::optional<SecretBytes> parse(const QString &text);
};

// The record that lets the vault reopen on this device without its password: the password key
// (base64), the salt of the wrapping it belongs to, the lock generation and the last use. Its text
// forms never show the key, and the last copy that lets go of the key overwrites it.
struct CrmRememberedKey {
    CrmRememberedKey() = default;
    CrmRememberedKey(const CrmRememberedKey &other) = default;
    CrmRememberedKey(CrmRememberedKey &&other) noexcept = default;
    CrmRememberedKey &operator=(const CrmRememberedKey &other);
    CrmRememberedKey &operator=(CrmRememberedKey &&other) noexcept;
    ~CrmRememberedKey();

    bool enabled = false;
    std::optional<QString> kek;
    std::optional<QString> salt;
    std::optional<qint64> lockEpoch;
    std::optional<qint64> autoLockMinutes;
    std::optional<DateTime> lastUseAt;

    bool hasKey() const { return kek && salt && lockEpoch; }
    // {"v": 1, "enabled", then "kek", "salt", "lockEpoch", "autoLockMinutes", "lastUseAt" when present}
    Json toJson() const;
    QString encode() const;
    // None for no text, text that is not a JSON object, or a "v" other than the number 1.
    static std::optional<CrmRememberedKey> decode(const std::optional<QString> &text);
    static std::optional<CrmRememberedKey> fromJson(const Json &json);
    CrmRememberedKey withoutKey() const;
    CrmRememberedKey copyWith(std::optional<qint64> lockEpoch, std::optional<qint64> autoLockMinutes,
                              std::optional<DateTime> lastUseAt) const;
    // "CrmRememberedKey(enabled: true, key: [redacted])"
    QString toString() const;
};
QDebug operator<<(QDebug debug, const CrmRememberedKey &record);

class CrmVaultController : public QObject {
    Q_OBJECT
public:
    struct Inputs {
        // The signed-in account's id, asked afresh at every decision; none when signed out.
        std::function<std::optional<QString>()> accountId;
        // None in demo mode or when the device has no secret service: nothing is remembered.
        std::shared_ptr<CrmDeviceKeyStore> keyStore;
        // None in demo mode and in task windows.
        std::shared_ptr<CrmRepository> repository;
        // Notifies with a changed() signal whenever the signed-in account may have changed.
        QObject *session = nullptr;
        Clock *clock = nullptr; // must outlive the controller
        // The engine whose lifecycle drives the background rule; none: not observed.
        zengine::Engine *lifecycle = nullptr;
        // Observes every wipe of key material (tests).
        CrmWipeLogPtr wipeLog;
    };

    static constexpr Duration kExpiryPeriod = std::chrono::seconds(30);
    static constexpr Duration kDefaultIdle = std::chrono::minutes(30);
    static constexpr Duration kAbsoluteLimit = std::chrono::hours(8);
    static constexpr Duration kBackgroundLimit = std::chrono::minutes(5);
    static constexpr Duration kLastUseWriteGap = std::chrono::seconds(60);

    explicit CrmVaultController(Inputs inputs, QObject *parent = nullptr);
    ~CrmVaultController() override;

    // ---- state
    CrmVaultPhase phase() const { return m_phase; }
    bool busy() const { return m_busy; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<QString> &notice() const { return m_notice; }
    std::optional<qint64> autoLockMinutes() const { return m_autoLockMinutes; }
    const QList<qint64> &autoLockOptions() const { return m_autoLockOptions; }
    bool keepOpen() const { return m_keepOpen; }
    std::optional<bool> sensitiveSupported() const { return m_sensitiveSupported; }
    bool sensitiveOn() const { return m_sensitiveOn; }
    const std::optional<DateTime> &sensitiveUntil() const { return m_sensitiveUntil; }
    qint64 sensitiveMaxMinutes() const { return m_sensitiveMaxMinutes; }
    const std::optional<QList<CrmSensitiveAuditEntry>> &sensitiveAudit() const { return m_sensitiveAudit; }
    qint64 keyVersion() const { return m_keyVersion; }
    std::optional<qint64> lockEpoch() const { return m_lockEpoch; }
    bool hasRepository() const { return m_repository != nullptr; }
    bool hasKeyStore() const { return m_keyStore != nullptr; }
    // Raised by every wipe of the held key: a page that captured it before a call drops the result
    // when it changed meanwhile (the vault was locked, closed or reopened in between). The device
    // key's silent reopen under a waiting call keeps it, so that the retried reply reaches its page.
    quint64 openingEpoch() const { return m_openingEpoch; }
    // Whether this device holds the data key now.
    bool holdsKey() const { return !m_dek.isEmpty(); }

    std::optional<Duration> effectiveIdle() const;
    std::optional<DateTime> closesAt() const;
    bool openUntilClosed() const;
    bool canKeepOpen() const;
    bool sensitiveAccessOn() const;

    // "CrmVaultController(phase: open)"
    QString toString() const;

    // ---- operations
    QCoro::Task<> refreshStatus();
    // The recovery code of the new vault (shown once, never stored), or none.
    QCoro::Task<std::optional<QString>> create(QString password);
    QCoro::Task<bool> openWithPassword(QString password);
    QCoro::Task<bool> openWithRecovery(QString code, QString newPassword);
    void lock(std::optional<QString> message, bool forgetDeviceKey = false);
    QCoro::Task<> close(std::optional<QString> notice = std::nullopt);
    void checkExpiry();
    QCoro::Task<bool> setAutoLock(qint64 minutes);
    QCoro::Task<bool> enableKeepOpen(QString password);
    QCoro::Task<> disableKeepOpen();
    QCoro::Task<> loadSensitiveAccess(bool notify = true);
    QCoro::Task<bool> enableSensitiveAccess(QString password);
    QCoro::Task<bool> disableSensitiveAccess();
    void didChangeAppLifecycleState(zengine::AppLifecycleState state);
    void dispose();
    bool disposed() const { return m_disposed; }

    // Runs one server call of the People screens: records activity on success; a vault the server
    // closed reopens once with the remembered device key (then the call runs again) or locks here.
    template <typename F>
    auto guard(F action) -> std::invoke_result_t<F, std::shared_ptr<CrmRepository>> {
        using TaskType = std::invoke_result_t<F, std::shared_ptr<CrmRepository>>;
        return _guard<typename TaskType::value_type>(
            std::function<TaskType(std::shared_ptr<CrmRepository>)>(std::move(action)));
    }

    // The texts of the controller, in the language of the moment.
    static QString genericFailureText();
    static QString needsSessionText();
    static QString closedByServerText();
    static QString inactivityText();
    static QString backgroundText();
    static QString wrongPasswordText();
    static QString invalidDataText();
    static QString invalidCodeText();

signals:
    void changed();

private slots:
    // The session notified: the signed-in account may have changed.
    void _onSessionChanged();

private:
    using Work = std::function<QCoro::Task<>(std::shared_ptr<CrmRepository>, QString)>;
    // A runner step that also takes the password the user typed.
    using PasswordStep = QCoro::Task<> (CrmVaultController::*)(std::shared_ptr<CrmRepository>, QString, QString);

    template <typename T>
    QCoro::Task<T> _guard(std::function<QCoro::Task<T>(std::shared_ptr<CrmRepository>)> action);
    // After a call met a closed vault: true when the remembered key reopened it (retry once); that
    // reopen continues the opening the call was made in.
    QCoro::Task<bool> _afterClosed();

    void _notify();
    QCoro::Task<bool> _run(Work work);
    QCoro::Task<bool> _runWithPassword(PasswordStep step, QString password);
    void _wipeBuffer(SecretBytes &bytes, const char *what);
    // The operation's own copy of a text the user typed (the caller's is released), and its wipe
    // once the operation is over.
    static std::shared_ptr<QString> _ownSecret(QString &typed);
    void _wipeSecret(QString &text, const char *what);
    void _wipe();
    // `continuing`: the opening a silent reopen carries on (see _afterClosed).
    void _hold(SecretBytes dek, qint64 keyVersion, std::optional<quint64> continuing = std::nullopt);
    void _applyStatus(const CrmVaultStatus &status);
    void _touch();
    bool _accountIs(const QString &account) const;

    QCoro::Task<> _open(std::shared_ptr<CrmRepository> repo, QString account, SecretBytes dek,
                        qint64 keyVersion, std::optional<quint64> continuing = std::nullopt);
    QCoro::Task<> _createWork(std::shared_ptr<CrmRepository> repo, QString account, QString password,
                              std::shared_ptr<std::optional<QString>> code);
    QCoro::Task<> _openPasswordWork(std::shared_ptr<CrmRepository> repo, QString account, QString password);
    QCoro::Task<> _openRecoveryWork(std::shared_ptr<CrmRepository> repo, QString account, QString code,
                                    QString newPassword);
    QCoro::Task<> _replacePassword(QString account, QString newPassword);
    QCoro::Task<> _setAutoLockWork(qint64 minutes);
    QCoro::Task<> _enableKeepOpenWork(std::shared_ptr<CrmRepository> repo, QString account, QString password);
    QCoro::Task<> _enableSensitiveWork(std::shared_ptr<CrmRepository> repo, QString account, QString password);
    QCoro::Task<> _disableSensitiveWork(QString account);

    // Remembered device key.
    QCoro::Task<std::optional<CrmRememberedKey>> _readRecord(QString account);
    QCoro::Task<> _saveRecord(QString account, CrmRememberedKey record, bool strict = false);
    bool _deviceKeyWanted(const QString &account) const;
    QCoro::Task<> _storeKek(QString account, QByteArray kekBase64, QString salt, bool strict = false);
    QCoro::Task<> _forgetKey(QString account);
    void _refreshLastUse();
    QCoro::Task<bool> _reopenFromDevice(std::optional<CrmVaultStatus> given,
                                        std::optional<quint64> continuing = std::nullopt);
    QCoro::Task<bool> _reopenWork(std::optional<CrmVaultStatus> given, std::optional<quint64> continuing);

    // Sensitive access.
    void _sensitiveOff();
    void _applySensitive(const CrmSensitiveAccess &access);

    std::function<std::optional<QString>()> m_accountIdFn;
    std::shared_ptr<CrmDeviceKeyStore> m_keyStore;
    std::shared_ptr<CrmRepository> m_repository;
    QPointer<QObject> m_session;
    Clock *m_clock = nullptr;
    QPointer<zengine::Engine> m_lifecycle;
    CrmWipeLogPtr m_wipeLog;

    CrmVaultPhase m_phase = CrmVaultPhase::loading;
    bool m_busy = false;
    std::optional<QString> m_error;
    std::optional<QString> m_notice;
    std::optional<qint64> m_autoLockMinutes;
    QList<qint64> m_autoLockOptions;
    bool m_keepOpen = false;
    std::optional<bool> m_sensitiveSupported;
    bool m_sensitiveOn = false;
    std::optional<DateTime> m_sensitiveUntil;
    qint64 m_sensitiveMaxMinutes = 30;
    std::optional<QList<CrmSensitiveAuditEntry>> m_sensitiveAudit;
    qint64 m_keyVersion = 1;
    std::optional<qint64> m_lockEpoch;

    SecretBytes m_dek;
    quint64 m_openingEpoch = 0;
    std::optional<DateTime> m_lastActivity;
    std::optional<DateTime> m_openedAt;
    std::optional<DateTime> m_expiresAt;
    std::optional<DateTime> m_absoluteExpiresAt;
    std::optional<DateTime> m_backgroundedAt;

    std::optional<QString> m_account;
    quint64 m_accountGeneration = 0;
    bool m_disposed = false;
    QMetaObject::Connection m_sessionConnection;
    QMetaObject::Connection m_lifecycleConnection;
    bool m_observing = false;
    std::unique_ptr<TimerHandle> m_timer;

    std::optional<QString> m_cacheAccount;
    std::optional<CrmRememberedKey> m_cache;
    std::optional<DateTime> m_lastKeyWrite;
    SingleFlight<bool> m_reopen;
};

QDebug operator<<(QDebug debug, const CrmVaultController &vault);

template <typename T>
QCoro::Task<T> CrmVaultController::_guard(std::function<QCoro::Task<T>(std::shared_ptr<CrmRepository>)> action) {
    const std::shared_ptr<CrmRepository> repo = m_repository;
    if (!repo)
        throw ZidurezException(needsSessionText());
    QPointer<CrmVaultController> self(this);
    std::exception_ptr closed;
    try {
        auto first = action(repo);
        if constexpr (std::is_void_v<T>) {
            co_await std::move(first);
            if (self)
                self->_touch();
            co_return;
        } else {
            T value = co_await std::move(first);
            if (self)
                self->_touch();
            co_return value;
        }
    } catch (const CrmVaultClosed &) {
        closed = std::current_exception();
    }
    if (!self)
        std::rethrow_exception(closed);
    auto after = _afterClosed();
    const bool reopened = co_await std::move(after);
    if (!self)
        std::rethrow_exception(closed);
    if (!reopened) {
        lock(closedByServerText());
        std::rethrow_exception(closed);
    }
    try {
        auto second = action(repo);
        if constexpr (std::is_void_v<T>) {
            co_await std::move(second);
            if (self)
                self->_touch();
            co_return;
        } else {
            T value = co_await std::move(second);
            if (self)
                self->_touch();
            co_return value;
        }
    } catch (const CrmVaultClosed &) {
        if (self)
            self->lock(closedByServerText());
        throw;
    }
}

} // namespace zidurez
