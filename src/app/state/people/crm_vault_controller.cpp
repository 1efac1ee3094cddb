/*
 * Keeps the client side of an encrypted vault: it derives or unwraps the vault key, hands it to
 * the repository, holds it in m_dek while the vault is open and wipes it on lock, expiry, account
 * change or disposal. User operations go through _run, which admits one at a time and turns
 * exceptions into m_error; opening paths meet in _open, then _hold and _applyStatus set key,
 * timers and phase. A key remembered on the device can reopen the vault through _reopenWork. Since
 * the controller can die or change account during any co_await, coroutines recheck a QPointer
 * before touching members.
 */
#include "app/state/people/crm_vault_controller.h"

#include "app/core/detach.h"
#include "app/core/errors.h"
#include "app/features/crm_repository.h"
#include "app/platform/crm_device_key_store.h"
#include "engine/app_lifecycle.h"
#include "engine/engine.h"

#include <QCoreApplication>
#include <QDebug>
#include <QRegularExpression>
#include <QScopeGuard>

namespace zidurez {

namespace {


// The index of a symbol is its 5-bit value. I, L, O and U are left out, so format never prints
// them; crockfordValue still maps the first three to the digits they resemble.
const char kCrockford[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

int crockfordValue(QChar c) {
    if (c == QLatin1Char('O'))
        return 0;
    if (c == QLatin1Char('I') || c == QLatin1Char('L'))
        return 1;
    for (int i = 0; i < 32; ++i)
        if (c == QLatin1Char(kCrockford[i]))
            return i;
    return -1;
}

// Shifts 5 bits in per symbol and takes a byte out whenever 8 have gathered, so buffer holds at
// most 12 bits. Success needs exactly 52 symbols: 52 * 5 = 260 bits, which is 32 bytes and 4 spare
// bits.
std::optional<SecretBytes> crockfordDecode(const QString &upper) {
    QByteArray out;
    // Reserving more than the 32 bytes expected keeps append from reallocating and leaving pieces
    // of the key in freed memory.
    out.reserve(33);
    quint32 buffer = 0;
    int bits = 0;
    for (const QChar c : upper) {
        const int value = crockfordValue(c);
        if (value < 0) {
            wipeBytes(&out);
            return std::nullopt;
        }
        buffer = (buffer << 5) | quint32(value);
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            out.append(char((buffer >> bits) & 0xFF));
        }
        buffer &= (1u << bits) - 1;
    }
    buffer = 0;
    // With 51 symbols there would be 31 bytes and 7 bits over, with 53 symbols 33 bytes and 1 bit,
    // so this test pins the length without counting symbols. It also makes sure upper is not empty
    // before back() is called.
    if (out.size() != 32 || bits != 4) {
        wipeBytes(&out);
        return std::nullopt;
    }
    // The four spare bits must be zero: the last symbol is "0" or "G".
    const int last = crockfordValue(upper.back());
    if ((last & 0x0F) != 0) {
        wipeBytes(&out);
        return std::nullopt;
    }
    return SecretBytes::takeFrom(out);
}

// Takes the standard and the URL-safe alphabet alike, with at most one '=', since 32 bytes encode
// to 43 characters plus one pad.
bool base64Shaped(const QString &text) {
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9+/_-]+={0,1}$"));
    return shape.match(text).hasMatch();
}

// An empty string passes, so the caller has to check the length as well.
bool allHex(const QString &text) {
    for (const QChar c : text) {
        const bool hex = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                         (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
                         (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
        if (!hex)
            return false;
    }
    return true;
}

// The raw copy is wiped here, but the returned base64 is still the key in readable form and
// becomes the receiver's to wipe, as _storeKek does.
QByteArray kekText(const SecretBytes &kek) {
    QByteArray raw = kek.toByteArrayCopy();
    QByteArray encoded = raw.toBase64();
    wipeBytes(&raw);
    return encoded;
}

} // namespace

// The switch has no default, so a compiler can warn about a phase that was added but not named. A
// value outside the enum yields an empty string.
QString crmVaultPhaseName(CrmVaultPhase phase) {
    switch (phase) {
    case CrmVaultPhase::loading: return QStringLiteral("loading");
    case CrmVaultPhase::unavailable: return QStringLiteral("unavailable");
    case CrmVaultPhase::error: return QStringLiteral("error");
    case CrmVaultPhase::none: return QStringLiteral("none");
    case CrmVaultPhase::closed: return QStringLiteral("closed");
    case CrmVaultPhase::open: return QStringLiteral("open");
    }
    return QString();
}

// ---- recovery code ------------------------------------------------------------------------------

QString CrmRecoveryCode::format(QByteArrayView bytes) {
    // Bits leave from the top in groups of 5 and a short tail is padded with zeros on the right.
    // The single byte 0xFF gives 11111 = Z, then 111 padded to 11100 = 28 = W, so "ZW". A 32-byte
    // key gives 52 symbols in 13 groups with 12 dashes, the length parse looks for once the dashes
    // are gone.
    QString out;
    quint32 buffer = 0;
    int bits = 0;
    int symbols = 0;
    auto put = [&](int value) {
        if (symbols > 0 && symbols % 4 == 0)
            out += QLatin1Char('-');
        out += QLatin1Char(kCrockford[value]);
        ++symbols;
    };
    for (const char byte : bytes) {
        buffer = (buffer << 8) | quint8(byte);
        bits += 8;
        while (bits >= 5) {
            bits -= 5;
            put(int((buffer >> bits) & 0x1F));
        }
        buffer &= (1u << bits) - 1;
    }
    if (bits > 0)
        put(int((buffer << (5 - bits)) & 0x1F));
    return out;
}

// Tells the three accepted spellings apart by length after dropping whitespace: 43 or 44
// characters for base64, 64 for hex, 52 for the form that format prints. Anything else, including
// empty input, gives nullopt.
std::optional<SecretBytes> CrmRecoveryCode::parse(const QString &text) {
    // Every working copy of the code is wiped on the way out, whatever the outcome.
    QString compact;
    QString standard;
    QString upper;
    QByteArray latin;
    const auto scrub = qScopeGuard([&] {
        wipeText(&compact);
        wipeText(&standard);
        wipeText(&upper);
        wipeBytes(&latin);
    });
    // Room for the whole text up front means the loop never reallocates and strands a partial copy
    // of the code.
    compact.reserve(text.size());
    for (const QChar c : text)
        if (!c.isSpace())
            compact += c;
    // Base64 has to be tried before dashes are removed, because '-' is a data character in its
    // URL-safe alphabet. A printed code with its dashes is 64 characters long, so it does not land
    // here.
    if ((compact.size() == 43 || compact.size() == 44) && base64Shaped(compact)) {
        standard = compact;
        // QString assignment shares one buffer until a write. Detaching gives standard its own
        // storage even when the replacements below find nothing to change, so the two strings are
        // edited and wiped separately.
        standard.detach();
        standard.replace(QLatin1Char('-'), QLatin1Char('+')).replace(QLatin1Char('_'), QLatin1Char('/'));
        while (standard.size() % 4 != 0)
            standard += QLatin1Char('=');
        latin = standard.toLatin1();
        const auto decoded = QByteArray::fromBase64Encoding(latin, QByteArray::AbortOnBase64DecodingErrors);
        if (decoded) {
            QByteArray bytes = *decoded;
            // The pattern also lets through 44 characters with no pad, which decode to 33 bytes,
            // and 42 characters plus one pad, which cannot hold 32; the size test turns such input
            // away.
            if (bytes.size() == 32)
                return SecretBytes::takeFrom(bytes);
            wipeBytes(&bytes);
        }
        wipeBytes(&latin);
    }
    compact.remove(QLatin1Char('-'));
    if (compact.isEmpty())
        return std::nullopt;
    if (compact.size() == 64 && allHex(compact)) {
        latin = compact.toLatin1();
        QByteArray bytes = QByteArray::fromHex(latin);
        return SecretBytes::takeFrom(bytes);
    }
    if (compact.size() == 52) {
        // Upper-casing lets a code typed in small letters pass, which crockfordValue alone would
        // refuse.
        upper = compact.toUpper();
        return crockfordDecode(upper);
    }
    return std::nullopt;
}

// ---- remembered key -----------------------------------------------------------------------------

CrmRememberedKey &CrmRememberedKey::operator=(const CrmRememberedKey &other) {
    // Copies first and then moves, so the old key text is dealt with in one place, the move
    // assignment.
    if (this != &other) {
        CrmRememberedKey copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// The old key text goes through wipeTextIfLast before it is replaced, as the assignment alone
// would just release its buffer. Without the self check, an object moved onto itself would lose
// its own key.
CrmRememberedKey &CrmRememberedKey::operator=(CrmRememberedKey &&other) noexcept {
    if (this != &other) {
        if (kek)
            wipeTextIfLast(&*kek);
        enabled = other.enabled;
        kek = std::move(other.kek);
        salt = std::move(other.salt);
        lockEpoch = other.lockEpoch;
        autoLockMinutes = other.autoLockMinutes;
        lastUseAt = std::move(other.lastUseAt);
    }
    return *this;
}

CrmRememberedKey::~CrmRememberedKey() {
    if (kek)
        wipeTextIfLast(&*kek);
}

// Empty optionals are left out rather than written as null, and fromJson reads a missing field
// back as empty. The result contains the key text itself, so it belongs in the device key store
// and not in a log.
Json CrmRememberedKey::toJson() const {
    Json out = Json::object();
    out["v"] = 1;
    out["enabled"] = enabled;
    if (kek)
        out["kek"] = kek->toStdString();
    if (salt)
        out["salt"] = salt->toStdString();
    if (lockEpoch)
        out["lockEpoch"] = *lockEpoch;
    if (autoLockMinutes)
        out["autoLockMinutes"] = *autoLockMinutes;
    if (lastUseAt)
        out["lastUseAt"] = lastUseAt->toUtc().toIso8601String().toStdString();
    return out;
}

QString CrmRememberedKey::encode() const { return jsonQText(toJson()); }

std::optional<CrmRememberedKey> CrmRememberedKey::decode(const std::optional<QString> &text) {
    if (!text)
        return std::nullopt;
    // Text that does not parse needs no handling here, because fromJson tests for a discarded
    // value first.
    return fromJson(tryParseJson(text->toUtf8()));
}

// Only the envelope is strict: the value must be an object whose "v" equals 1. A field that is
// missing or of the wrong type is read as absent, and "enabled" as false, so a damaged record
// loses features instead of failing the read.
std::optional<CrmRememberedKey> CrmRememberedKey::fromJson(const Json &json) {
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    const auto version = json.find("v");
    // Comparing as double accepts both 1 and 1.0 as the version.
    if (version == json.end() || !version->is_number() || version->get<double>() != 1.0)
        return std::nullopt;
    CrmRememberedKey out;
    const auto enabled = json.find("enabled");
    out.enabled = enabled != json.end() && enabled->is_boolean() && enabled->get<bool>();
    auto textAt = [&](const char *key) -> std::optional<QString> {
        const auto it = json.find(key);
        if (it == json.end() || !it->is_string())
            return std::nullopt;
        return toQString(it->get<std::string>());
    };
    auto intAt = [&](const char *key) -> std::optional<qint64> {
        const auto it = json.find(key);
        // A number written with a fraction, such as 5.0, does not count as an integer and leaves
        // the field empty.
        if (it == json.end() || !it->is_number_integer())
            return std::nullopt;
        return it->get<qint64>();
    };
    out.kek = textAt("kek");
    out.salt = textAt("salt");
    out.lockEpoch = intAt("lockEpoch");
    out.autoLockMinutes = intAt("autoLockMinutes");
    if (const auto last = textAt("lastUseAt"))
        out.lastUseAt = DateTime::tryParse(*last);
    return out;
}

// Keeps the switch and drops everything else. That remembers the user's choice across a lock, so
// the next opening by password stores a fresh key through _deviceKeyWanted.
CrmRememberedKey CrmRememberedKey::withoutKey() const {
    CrmRememberedKey out;
    out.enabled = enabled;
    return out;
}

// An empty argument means "keep the current value", so this cannot clear a field; _setAutoLockWork
// assigns the member directly for that reason.
CrmRememberedKey CrmRememberedKey::copyWith(std::optional<qint64> newLockEpoch,
                                            std::optional<qint64> newAutoLockMinutes,
                                            std::optional<DateTime> newLastUseAt) const {
    CrmRememberedKey out = *this;
    if (newLockEpoch)
        out.lockEpoch = newLockEpoch;
    if (newAutoLockMinutes)
        out.autoLockMinutes = newAutoLockMinutes;
    if (newLastUseAt)
        out.lastUseAt = newLastUseAt;
    return out;
}

// Says whether a key is present without printing it. The debug operator goes through here too, so
// logging a record does not reveal the key.
QString CrmRememberedKey::toString() const {
    return QStringLiteral("CrmRememberedKey(enabled: %1, key: %2)")
        .arg(enabled ? QStringLiteral("true") : QStringLiteral("false"),
             hasKey() ? QStringLiteral("[redacted]") : QStringLiteral("none"));
}

QDebug operator<<(QDebug debug, const CrmRememberedKey &record) {
    QDebugStateSaver saver(debug);
    debug.noquote() << record.toString();
    return debug;
}

// ---- controller ---------------------------------------------------------------------------------

QString CrmVaultController::genericFailureText() { return QCoreApplication::translate("CrmVaultController", "Something went wrong. Please try again."); }
QString CrmVaultController::needsSessionText() {
    return QCoreApplication::translate("CrmVaultController", "People needs a server session: sign in to use it.");
}
QString CrmVaultController::closedByServerText() {
    return QCoreApplication::translate("CrmVaultController", "The vault was closed. Open it again to continue.");
}
QString CrmVaultController::inactivityText() { return QCoreApplication::translate("CrmVaultController", "The vault closed after a period of inactivity."); }
QString CrmVaultController::backgroundText() {
    return QCoreApplication::translate("CrmVaultController", "The vault closed because the app was in the background.");
}
QString CrmVaultController::wrongPasswordText() { return QCoreApplication::translate("CrmVaultController", "The password is not correct."); }
QString CrmVaultController::invalidDataText() { return QCoreApplication::translate("CrmVaultController", "The vault data is not valid."); }
QString CrmVaultController::invalidCodeText() { return QCoreApplication::translate("CrmVaultController", "That recovery code is not valid."); }

CrmVaultController::CrmVaultController(Inputs inputs, QObject *parent)
    : QObject(parent), m_accountIdFn(std::move(inputs.accountId)), m_keyStore(std::move(inputs.keyStore)),
      m_repository(std::move(inputs.repository)), m_session(inputs.session), m_clock(inputs.clock),
      m_lifecycle(inputs.lifecycle), m_wipeLog(std::move(inputs.wipeLog)) {
    // A missing account function becomes one that reports nobody signed in, so the rest of the
    // class can call it without a null test.
    if (!m_accountIdFn)
        m_accountIdFn = [] { return std::optional<QString>(); };
    // The baseline that _onSessionChanged compares with; without it the first session signal would
    // look like an account change.
    m_account = m_accountIdFn();
    if (m_lifecycle) {
        m_observing = true;
        m_lifecycleConnection = connect(m_lifecycle, &zengine::Engine::lifecycleStateChanged, this,
                                        [this](zengine::AppLifecycleState state) { didChangeAppLifecycleState(state); });
    }
    if (m_clock)
        m_timer = m_clock->periodic(kExpiryPeriod, [this] { checkExpiry(); });
    // This string-based connect is resolved at run time, so renaming _onSessionChanged or no
    // longer declaring it as a slot still compiles but breaks the connection.
    if (m_session)
        m_sessionConnection = connect(m_session, SIGNAL(changed()), this, SLOT(_onSessionChanged()));
}

CrmVaultController::~CrmVaultController() { dispose(); }

QString CrmVaultController::toString() const {
    return QStringLiteral("CrmVaultController(phase: %1)").arg(crmVaultPhaseName(m_phase));
}

QDebug operator<<(QDebug debug, const CrmVaultController &vault) {
    QDebugStateSaver saver(debug);
    debug.noquote() << vault.toString();
    return debug;
}

// Silent after dispose, so a coroutine that finishes late does not signal listeners.
void CrmVaultController::_notify() {
    if (!m_disposed)
        Q_EMIT changed();
}

// Asks for the account afresh instead of using m_account, which lets a coroutine detect a switch
// that happened while it was suspended.
bool CrmVaultController::_accountIs(const QString &account) const {
    const std::optional<QString> now = m_accountIdFn();
    return now && *now == account;
}

// The order matters: the log has to see the buffer after the wipe, and before clear() takes the
// bytes away. An empty buffer returns early, so a second call for the same secret adds no second
// log entry.
void CrmVaultController::_wipeBuffer(SecretBytes &bytes, const char *what) {
    if (bytes.isEmpty())
        return;
    bytes.wipe();
    if (m_wipeLog)
        m_wipeLog->record(QString::fromLatin1(what), bytes.view());
    bytes.clear();
}

// Drops the key and everything tied to this opening, but leaves the phase to the caller. The epoch
// goes up on each call, even with no key held, so anyone who saved the old number can tell that
// the opening has ended.
void CrmVaultController::_wipe() {
    _wipeBuffer(m_dek, "dek");
    ++m_openingEpoch;
    m_expiresAt.reset();
    m_absoluteExpiresAt.reset();
    m_lastActivity.reset();
    m_openedAt.reset();
    _sensitiveOff();
}

void CrmVaultController::_hold(SecretBytes dek, qint64 keyVersion, std::optional<quint64> continuing) {
    // Has to be read before _wipe raises the counter. If a retry saved epoch 7 and nothing else
    // happened, _wipe makes it 8 and the test below puts it back to 7. If a lock had come in
    // between, opening is 8, the saved 7 does not match and the epoch ends at 9.
    const quint64 opening = m_openingEpoch;
    _wipe();
    // The device key reopened the vault the server had closed under a call that is waiting for its
    // retry: to the pages it is the same opening, unless something else closed or reopened it since.
    if (continuing && *continuing == opening)
        m_openingEpoch = opening;
    m_dek = std::move(dek);
    m_keyVersion = keyVersion;
    const DateTime now = m_clock->now();
    m_lastActivity = now;
    m_openedAt = now;
}

// Brings local state in line with a server status. The auto-lock setting is overwritten even by an
// empty value, while the options and the lock epoch keep their last value when the reply omits
// them. A status that is not open wipes the key, so a server-side close takes effect here too.
void CrmVaultController::_applyStatus(const CrmVaultStatus &status) {
    m_autoLockMinutes = status.autoLockMinutes;
    if (!status.autoLockOptions.isEmpty())
        m_autoLockOptions = status.autoLockOptions;
    if (status.lockEpoch)
        m_lockEpoch = status.lockEpoch;
    if (!status.exists) {
        _wipe();
        m_phase = CrmVaultPhase::none;
        return;
    }
    if (status.open) {
        m_phase = CrmVaultPhase::open;
        if (status.keyVersion)
            m_keyVersion = *status.keyVersion;
        // The server's absolute limit counts only while no auto-lock time has been chosen; once
        // one is set, 0 included, it is dropped.
        m_absoluteExpiresAt = m_autoLockMinutes ? std::nullopt : status.absoluteExpiresAt;
        m_expiresAt = status.expiresAt;
        if (status.sensitiveAccess) {
            m_sensitiveSupported = true;
            _applySensitive(*status.sensitiveAccess);
        }
        return;
    }
    _wipe();
    m_phase = CrmVaultPhase::closed;
}

// Restarts the idle period that closesAt and checkExpiry measure, and passes the use on to the
// remembered record.
void CrmVaultController::_touch() {
    if (m_disposed)
        return;
    m_lastActivity = m_clock->now();
    _refreshLastUse();
}

// ---- runner -------------------------------------------------------------------------------------

QCoro::Task<bool> CrmVaultController::_run(Work work) {
    // Runs one operation at a time. False means either that it was refused (no repository, no
    // account, busy or disposed), which leaves m_error alone, or that it failed, which sets it.
    // The work function is a parameter, so its captures live in this coroutine's frame for as long
    // as the task needs them.
    const std::shared_ptr<CrmRepository> repo = m_repository;
    const std::optional<QString> account = m_accountIdFn();
    if (!repo || !account || m_busy || m_disposed)
        co_return false;
    m_busy = true;
    m_error.reset();
    m_notice.reset();
    _notify();
    QPointer<CrmVaultController> self(this);
    std::optional<QString> failure;
    // C++ takes the first handler that matches, so the specific exceptions are listed ahead of the
    // general one, and a wrong key reaches the user as a wrong password.
    try {
        auto task = work(repo, *account);
        co_await std::move(task);
    } catch (const CrmCryptoException &e) {
        failure = e.code() == QLatin1String("wrong_key") ? wrongPasswordText() : invalidDataText();
    } catch (const CrmInvalidVaultKey &) {
        failure = wrongPasswordText();
    } catch (const ZidurezException &e) {
        failure = e.message();
    } catch (...) {
        failure = genericFailureText();
    }
    // The controller was destroyed while the work ran; m_busy and m_error no longer exist, so
    // nothing below may run.
    if (!self)
        co_return false;
    m_busy = false;
    if (failure)
        m_error = failure;
    _notify();
    co_return !failure.has_value();
}

// ---- open, create, recover ----------------------------------------------------------------------

QCoro::Task<> CrmVaultController::_open(std::shared_ptr<CrmRepository> repo, QString account, SecretBytes dek,
                                        qint64 keyVersion, std::optional<quint64> continuing) {
    // Sends the key to the server and keeps it only after the reply arrives and the same account
    // is still signed in. On the other paths the key is wiped and an exception leaves, so callers
    // need no cleanup for the dek they moved in.
    QPointer<CrmVaultController> self(this);
    CrmVaultStatus reply;
    std::exception_ptr failure;
    try {
        auto sent = repo->openVault(dek);
        reply = co_await std::move(sent);
    } catch (...) {
        failure = std::current_exception();
    }
    // _wipeBuffer is a member and reaches m_wipeLog, so without the controller the key has to be
    // wiped directly.
    if (!self) {
        dek.wipe();
        if (failure)
            std::rethrow_exception(failure);
        throw ZidurezException(genericFailureText());
    }
    if (failure) {
        _wipeBuffer(dek, "dek");
        std::rethrow_exception(failure);
    }
    if (!_accountIs(account)) {
        _wipeBuffer(dek, "dek");
        throw ZidurezException(genericFailureText());
    }
    // _hold must precede _applyStatus: it starts with _wipe, which would erase the expiry times
    // that the reply has just set. If the reply says the vault is not open, _applyStatus wipes the
    // key again.
    _hold(std::move(dek), reply.keyVersion.value_or(keyVersion), continuing);
    _applyStatus(reply);
    // m_sensitiveSupported has three states, and an unset one differs from false, so the server is
    // asked until it has said that the feature is absent. Detached, so the opening does not wait
    // for the answer.
    if (m_sensitiveSupported != std::optional<bool>(false))
        detach(loadSensitiveAccess());
}

// The code travels in a shared optional instead of the task result, so it survives a failure. If
// the server created the vault but opening it failed, the recovery code is still returned; if
// creation itself failed, the result is empty.
QCoro::Task<std::optional<QString>> CrmVaultController::create(QString password) {
    auto code = std::make_shared<std::optional<QString>>();
    auto own = _ownSecret(password);
    Work work = [this, own, code](std::shared_ptr<CrmRepository> repo, QString account) {
        return _createWork(std::move(repo), std::move(account), *own, code);
    };
    QPointer<CrmVaultController> self(this);
    auto run = _run(std::move(work));
    const bool ok = co_await std::move(run);
    if (self)
        _wipeSecret(*own, "password-text");
    // A code with a failed run means that the vault now exists on the server but did not open
    // here, so the phase becomes closed and the user can open it by password.
    if (self && !ok && code->has_value() && m_phase != CrmVaultPhase::open) {
        m_phase = CrmVaultPhase::closed;
        _notify();
    }
    std::optional<QString> result = *code;
    co_return result;
}

QCoro::Task<> CrmVaultController::_createWork(std::shared_ptr<CrmRepository> repo, QString account,
                                              QString password, std::shared_ptr<std::optional<QString>> code) {
    auto made = CrmCrypto::createVault(account, password, m_wipeLog);
    CrmNewVault vault = co_await std::move(made);
    QPointer<CrmVaultController> self(this);
    std::exception_ptr failure;
    try {
        // The recovery code is produced only after the server has accepted the vault, so no code
        // is shown for a vault that does not exist. It is also stored before the check on self, so
        // it is kept even if the controller has gone.
        auto sent = repo->createVault(vault.params);
        co_await std::move(sent);
        *code = CrmRecoveryCode::format(vault.recoveryKey.view());
        if (self)
            _wipeBuffer(vault.recoveryKey, "recovery-key");
        if (!self)
            throw ZidurezException(genericFailureText());
        // _open consumes the key it receives, hence the clone; the original is wiped below on
        // success and failure alike. A new vault starts at key version 1, used if the reply names
        // none.
        auto opened = _open(repo, account, vault.dek.clone(), 1);
        co_await std::move(opened);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        _wipeBuffer(vault.dek, "dek");
        _wipeBuffer(vault.recoveryKey, "recovery-key");
    }
    // Covers the case where the controller is gone and the logged wipes above were skipped.
    vault.wipe();
    if (failure)
        std::rethrow_exception(failure);
}

// Makes a copy of the secret that this class controls and can wipe, and lets go of the caller's
// string. The shared pointer lets the work function and the wipe afterwards refer to the same
// text.
std::shared_ptr<QString> CrmVaultController::_ownSecret(QString &typed) {
    auto own = std::make_shared<QString>(secretTextCopy(typed));
    typed = QString();
    return own;
}

void CrmVaultController::_wipeSecret(QString &text, const char *what) {
    if (text.isEmpty())
        return;
    wipeText(&text);
    // The log takes bytes while QString stores 16-bit units, so the length is scaled: 10
    // characters cover 20 bytes.
    if (m_wipeLog)
        m_wipeLog->record(QString::fromLatin1(what),
                          QByteArrayView(reinterpret_cast<const char *>(text.constData()), text.size() * qsizetype(sizeof(QChar))));
    text = QString();
}

// Shared path for the operations that need the typed password; step is the member that does the
// work. The password is wiped even when _run refuses to start.
QCoro::Task<bool> CrmVaultController::_runWithPassword(PasswordStep step, QString password) {
    auto own = _ownSecret(password);
    Work work = [this, step, own](std::shared_ptr<CrmRepository> repo, QString account) {
        return (this->*step)(std::move(repo), std::move(account), *own);
    };
    QPointer<CrmVaultController> self(this);
    auto run = _run(std::move(work));
    const bool ok = co_await std::move(run);
    // Every step of the operation is over: the typed password leaves no copy of ours behind.
    if (self)
        _wipeSecret(*own, "password-text");
    co_return ok;
}

QCoro::Task<bool> CrmVaultController::openWithPassword(QString password) {
    return _runWithPassword(&CrmVaultController::_openPasswordWork, std::move(password));
}

// Has two paths. Normally the password unwraps the data key directly. When the device should
// remember the vault, the key derived from the password is kept long enough to be stored as well,
// so later openings can skip the password.
QCoro::Task<> CrmVaultController::_openPasswordWork(std::shared_ptr<CrmRepository> repo, QString account,
                                                    QString password) {
    QPointer<CrmVaultController> self(this);
    auto fetch = repo->recoverParams();
    const CrmVaultParams params = co_await std::move(fetch);
    if (!self)
        co_return;
    if (!_deviceKeyWanted(account)) {
        auto unwrap = CrmCrypto::unwrapWithPassword(account, params, password, m_wipeLog);
        SecretBytes dek = co_await std::move(unwrap);
        if (!self)
            co_return;
        auto opened = _open(repo, account, std::move(dek), params.keyVersion);
        co_await std::move(opened);
        co_return;
    }
    auto derive = CrmCrypto::passwordKekFor(params, password, m_wipeLog);
    SecretBytes kek = co_await std::move(derive);
    std::exception_ptr failure;
    try {
        // Throws instead of returning, so the kek goes through the shared cleanup at the end. The
        // failure is stored and rethrown there for the same reason.
        if (!self)
            throw ZidurezException(genericFailureText());
        SecretBytes dek = CrmCrypto::unwrapWithKek(account, params, kek, m_wipeLog);
        auto opened = _open(repo, account, std::move(dek), params.keyVersion);
        co_await std::move(opened);
        if (self) {
            // Comes after _open because a wrong password has thrown by then, and because _storeKek
            // stamps the record with the lock epoch and auto-lock time that the reply has just
            // refreshed. This write is not strict: a store that refuses it does not undo the
            // opening.
            auto stored = _storeKek(account, kekText(kek), params.wrappedDekPwd.salt);
            co_await std::move(stored);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        _wipeBuffer(kek, "kek");
    kek.clear();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<bool> CrmVaultController::openWithRecovery(QString code, QString newPassword) {
    auto ownCode = _ownSecret(code);
    auto ownPassword = _ownSecret(newPassword);
    Work work = [this, ownCode, ownPassword](std::shared_ptr<CrmRepository> repo, QString account) {
        return _openRecoveryWork(std::move(repo), std::move(account), *ownCode, *ownPassword);
    };
    QPointer<CrmVaultController> self(this);
    auto run = _run(std::move(work));
    const bool ok = co_await std::move(run);
    if (self) {
        _wipeSecret(*ownCode, "recovery-code-text");
        _wipeSecret(*ownPassword, "password-text");
    }
    co_return ok;
}

// Opens with the recovery key and then sets the new password. These are two separate steps: if the
// second fails, the operation reports an error although the vault is already open. A code that
// does not parse is refused before any request is sent.
QCoro::Task<> CrmVaultController::_openRecoveryWork(std::shared_ptr<CrmRepository> repo, QString account,
                                                    QString code, QString newPassword) {
    std::optional<SecretBytes> key = CrmRecoveryCode::parse(code);
    if (!key)
        throw ZidurezException(invalidCodeText());
    QPointer<CrmVaultController> self(this);
    std::exception_ptr failure;
    try {
        auto fetch = repo->recoverParams();
        const CrmVaultParams params = co_await std::move(fetch);
        if (!self)
            throw ZidurezException(genericFailureText());
        SecretBytes dek;
        try {
            dek = CrmCrypto::unwrapWithRecovery(account, params, *key, m_wipeLog);
        } catch (const CrmCryptoException &e) {
            // Left alone, _run would report wrong_key as a wrong password; here the user typed a
            // recovery code, so the message is changed.
            if (e.code() == QLatin1String("wrong_key"))
                throw ZidurezException(invalidCodeText());
            throw;
        }
        auto opened = _open(repo, account, std::move(dek), params.keyVersion);
        co_await std::move(opened);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        _wipeBuffer(*key, "recovery-key");
    key->clear();
    if (failure)
        std::rethrow_exception(failure);
    if (!self)
        co_return;
    auto replace = _replacePassword(account, newPassword);
    co_await std::move(replace);
}

// Wraps the data key again under a new password and sends the wrap to the server. Needs an open
// vault, as m_dek is the source.
QCoro::Task<> CrmVaultController::_replacePassword(QString account, QString newPassword) {
    if (m_dek.isEmpty())
        throw ZidurezException(genericFailureText());
    QPointer<CrmVaultController> self(this);
    // The version is copied before the first suspension so that it belongs to the key cloned
    // below, even if m_dek is replaced or wiped during the derivation.
    const qint64 keyVersion = m_keyVersion;
    if (_deviceKeyWanted(account)) {
        // With a remembered key the derived kek is kept, because the device record must follow the
        // password. A record with the old salt would be rejected and forgotten by _reopenWork. It
        // is stored only after the server has taken the new wrap.
        auto wrapping = CrmCrypto::wrapWithPasswordKeepingKek(account, m_dek.clone(), newPassword, keyVersion,
                                                               m_wipeLog);
        CrmPasswordWrap wrap = co_await std::move(wrapping);
        std::exception_ptr failure;
        try {
            if (!self)
                throw ZidurezException(genericFailureText());
            const Json body = wrap.wrapped.toJson();
            std::function<QCoro::Task<>(std::shared_ptr<CrmRepository>)> send =
                [body](std::shared_ptr<CrmRepository> repo) { return repo->rewrap(body); };
            auto sent = _guard<void>(std::move(send));
            co_await std::move(sent);
            if (self) {
                auto stored = _storeKek(account, kekText(wrap.kek), wrap.wrapped.salt);
                co_await std::move(stored);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        if (self)
            _wipeBuffer(wrap.kek, "kek");
        wrap.kek.clear();
        if (failure)
            std::rethrow_exception(failure);
        co_return;
    }
    auto wrapping = CrmCrypto::wrapWithPassword(account, m_dek.clone(), newPassword, keyVersion, m_wipeLog);
    const CrmWrappedDekPwd wrapped = co_await std::move(wrapping);
    if (!self)
        throw ZidurezException(genericFailureText());
    const Json body = wrapped.toJson();
    // The body is captured by value and the repository arrives as an argument, so the function can
    // be called again for a retry without depending on this frame.
    std::function<QCoro::Task<>(std::shared_ptr<CrmRepository>)> send =
        [body](std::shared_ptr<CrmRepository> repo) { return repo->rewrap(body); };
    auto sent = _guard<void>(std::move(send));
    co_await std::move(sent);
}

// ---- status -------------------------------------------------------------------------------------

QCoro::Task<> CrmVaultController::refreshStatus() {
    // Asks the server for the vault state, reads the device record once per account and, if
    // keep-open is on, tries to reopen a closed vault without a password.
    if (m_disposed)
        co_return;
    const std::shared_ptr<CrmRepository> repo = m_repository;
    if (!repo || !m_accountIdFn()) {
        m_phase = CrmVaultPhase::unavailable;
        _notify();
        co_return;
    }
    // An open vault stays open on screen while it is being refreshed; other phases show loading.
    if (m_phase != CrmVaultPhase::open)
        m_phase = CrmVaultPhase::loading;
    m_error.reset();
    _notify();
    QPointer<CrmVaultController> self(this);
    const quint64 generation = m_accountGeneration;
    // Checked after each suspension. The generation catches an account that was switched away and
    // back, which comparing names would miss.
    auto stale = [&] { return !self || m_disposed || generation != m_accountGeneration; };
    try {
        auto fetch = repo->vaultStatus();
        const CrmVaultStatus status = co_await std::move(fetch);
        // A reply for an account that is no longer signed in: the account change already asked again.
        if (stale())
            co_return;
        const std::optional<QString> account = m_accountIdFn();
        // Has to finish before m_keepOpen is tested below, since _readRecord sets it. A failed
        // read leaves m_cacheAccount unchanged, so the next refresh tries again.
        if (account && m_cacheAccount != account) {
            auto read = _readRecord(*account);
            co_await std::move(read);
            if (stale())
                co_return;
        }
        _applyStatus(status);
        if (status.exists && !status.open && m_keepOpen) {
            m_phase = CrmVaultPhase::loading;
            _notify();
            auto reopen = _reopenFromDevice(status);
            const bool reopened = co_await std::move(reopen);
            if (stale())
                co_return;
            // The phase was set to loading for the attempt, and applying the same status again
            // returns it to closed.
            if (!reopened)
                _applyStatus(status);
        }
        if (m_phase == CrmVaultPhase::open && m_sensitiveSupported != std::optional<bool>(false)) {
            // Asked not to notify, because the single _notify at the end covers both changes.
            auto load = loadSensitiveAccess(false);
            co_await std::move(load);
            if (stale())
                co_return;
        }
    } catch (const ZidurezException &e) {
        if (stale())
            co_return;
        m_phase = CrmVaultPhase::error;
        m_error = e.message();
    } catch (...) {
        if (stale())
            co_return;
        m_phase = CrmVaultPhase::error;
        m_error = genericFailureText();
    }
    _notify();
}

// ---- lock, close, account ------------------------------------------------------------------------

void CrmVaultController::lock(std::optional<QString> message, bool forgetDeviceKey) {
    // Closes the vault on this side without telling the server; close does both. Phases other than
    // open are left as they are, so an error or a missing vault does not turn into closed.
    if (m_disposed)
        return;
    if (forgetDeviceKey) {
        if (const std::optional<QString> account = m_accountIdFn())
            detach(_forgetKey(*account));
    }
    _wipe();
    if (m_phase == CrmVaultPhase::open)
        m_phase = CrmVaultPhase::closed;
    m_notice = std::move(message);
    _notify();
}

QCoro::Task<> CrmVaultController::close(std::optional<QString> notice) {
    if (m_disposed)
        co_return;
    if (const std::optional<QString> account = m_accountIdFn())
        detach(_forgetKey(*account));
    // The key is gone and listeners are told before the request goes out, so a slow or failing
    // server cannot delay the local close. No member is used after the co_await, which is why this
    // method needs no QPointer.
    _wipe();
    if (m_phase == CrmVaultPhase::open)
        m_phase = CrmVaultPhase::closed;
    m_notice = std::move(notice);
    _notify();
    const std::shared_ptr<CrmRepository> repo = m_repository;
    if (!repo)
        co_return;
    try {
        auto sent = repo->closeVault();
        co_await std::move(sent);
    } catch (...) {
        // The vault is closed here either way; the server closes it by itself later.
    }
}

// A session signal for the same account, or for still nobody, is ignored. On a real change all
// state of the former account is dropped before the new one is loaded.
void CrmVaultController::_onSessionChanged() {
    if (m_disposed)
        return;
    const std::optional<QString> now = m_accountIdFn();
    if (now == m_account)
        return;
    const std::optional<QString> previous = m_account;
    m_account = now;
    // Makes any refreshStatus still waiting for a reply discard it, so the old account's status is
    // not applied to the new one.
    ++m_accountGeneration;
    // A QCoro task starts running when it is called, so _forgetKey can still take the record from
    // the cache that is cleared just below.
    if (previous)
        detach(_forgetKey(*previous));
    m_cacheAccount.reset();
    m_cache.reset();
    m_keepOpen = false;
    m_autoLockMinutes.reset();
    m_autoLockOptions.clear();
    m_lockEpoch.reset();
    m_sensitiveSupported.reset();
    m_sensitiveAudit.reset();
    _wipe();
    m_error.reset();
    m_notice.reset();
    m_phase = now ? CrmVaultPhase::loading : CrmVaultPhase::unavailable;
    _notify();
    if (now)
        detach(refreshStatus());
}

// Can be called repeatedly, and the destructor relies on it. It emits nothing; coroutines still in
// flight see m_disposed or a null QPointer when they resume.
void CrmVaultController::dispose() {
    if (m_disposed)
        return;
    _wipe();
    m_disposed = true;
    m_timer.reset();
    disconnect(m_sessionConnection);
    if (m_observing) {
        m_observing = false;
        disconnect(m_lifecycleConnection);
    }
}

// ---- expiry and lifecycle -------------------------------------------------------------------------

std::optional<Duration> CrmVaultController::effectiveIdle() const {
    // Three cases: no setting uses kDefaultIdle, 0 means no idle limit (nullopt), and any other
    // value is taken as minutes, so 15 gives a quarter of an hour.
    if (!m_autoLockMinutes)
        return kDefaultIdle;
    if (*m_autoLockMinutes == 0)
        return std::nullopt;
    return std::chrono::minutes(*m_autoLockMinutes);
}

// Gives the moment checkExpiry would act on, for display. With a setting of 15 and the last
// activity at 10:00 that is 10:15. Without a setting it is the earliest of the idle end and the
// two absolute limits. Nullopt means not open or no time limit.
std::optional<DateTime> CrmVaultController::closesAt() const {
    const std::optional<Duration> idle = effectiveIdle();
    if (m_phase != CrmVaultPhase::open || !idle)
        return std::nullopt;
    std::optional<DateTime> result;
    // The server can report an open vault before any activity was recorded here; its own expiry
    // then stands in for the idle end.
    if (m_lastActivity)
        result = *m_lastActivity + *idle;
    else
        result = m_expiresAt;
    if (!m_autoLockMinutes) {
        auto earlier = [&](const std::optional<DateTime> &candidate) {
            if (candidate && (!result || candidate->isBefore(*result)))
                result = candidate;
        };
        if (m_openedAt)
            earlier(*m_openedAt + kAbsoluteLimit);
        earlier(m_absoluteExpiresAt);
    }
    return result;
}

bool CrmVaultController::openUntilClosed() const {
    return m_phase == CrmVaultPhase::open && m_autoLockMinutes == std::optional<qint64>(0);
}

// Without an auto-lock setting from the server _reopenWork refuses to use a remembered key, so
// there would be no point in offering the switch.
bool CrmVaultController::canKeepOpen() const { return m_keyStore && m_autoLockMinutes.has_value(); }

// Runs from the periodic timer and on resume. Sensitive access can end on its own earlier than the
// vault, so it is handled first and does not close anything else.
void CrmVaultController::checkExpiry() {
    if (m_disposed)
        return;
    if (m_sensitiveOn && !sensitiveAccessOn()) {
        _sensitiveOff();
        _notify();
    }
    // Tests the key rather than the phase, so a key still held while the phase shows an error
    // times out as well.
    if (m_dek.isEmpty())
        return;
    const DateTime now = m_clock->now();
    const std::optional<Duration> idle = effectiveIdle();
    bool expired = idle && m_lastActivity && (now - *m_lastActivity) >= *idle;
    if (!m_autoLockMinutes) {
        if (m_openedAt && (now - *m_openedAt) >= kAbsoluteLimit)
            expired = true;
        else if (m_absoluteExpiresAt && !now.isBefore(*m_absoluteExpiresAt))
            expired = true;
    }
    // Also forgets the device key; otherwise the next status refresh could reopen the vault that
    // has just timed out.
    if (expired)
        lock(inactivityText(), true);
}

void CrmVaultController::didChangeAppLifecycleState(zengine::AppLifecycleState state) {
    if (m_disposed)
        return;
    using zengine::AppLifecycleState;
    switch (state) {
    case AppLifecycleState::Paused:
    case AppLifecycleState::Hidden:
        // A platform may report Hidden and then Paused; keeping the first time stops the second
        // event from restarting the background period.
        if (!m_backgroundedAt)
            m_backgroundedAt = m_clock->now();
        return;
    case AppLifecycleState::Inactive:
        // Losing focus alone does not count as being in the background.
        return;
    case AppLifecycleState::Detached:
        // The app is losing its view, so the key goes at once, with no phase change and no
        // notification.
        _wipe();
        return;
    case AppLifecycleState::Resumed: {
        // Cleared right away so that the next stay in the background starts its own period.
        const std::optional<DateTime> since = m_backgroundedAt;
        m_backgroundedAt.reset();
        // The background limit applies only while no auto-lock time is chosen. It uses close, so
        // the server is told and the device key is forgotten too.
        if (!m_autoLockMinutes && since && (m_clock->now() - *since) >= kBackgroundLimit &&
            m_phase == CrmVaultPhase::open) {
            detach(close(backgroundText()));
            return;
        }
        // Catches an idle limit that passed in the background without waiting for the next timer
        // tick.
        checkExpiry();
        return;
    }
    }
}

QCoro::Task<bool> CrmVaultController::setAutoLock(qint64 minutes) {
    Work work = [this, minutes](std::shared_ptr<CrmRepository>, QString) { return _setAutoLockWork(minutes); };
    auto run = _run(std::move(work));
    co_return co_await std::move(run);
}

// The server's reply, not the requested number, becomes the new setting. A remembered record that
// holds a key is then updated to match.
QCoro::Task<> CrmVaultController::_setAutoLockWork(qint64 minutes) {
    QPointer<CrmVaultController> self(this);
    std::function<QCoro::Task<CrmVaultStatus>(std::shared_ptr<CrmRepository>)> send =
        [minutes](std::shared_ptr<CrmRepository> repo) { return repo->setAutoLock(minutes); };
    auto sent = _guard<CrmVaultStatus>(std::move(send));
    const CrmVaultStatus status = co_await std::move(sent);
    if (!self)
        co_return;
    _applyStatus(status);
    const std::optional<QString> account = m_accountIdFn();
    if (account && m_cacheAccount == account && m_cache && m_cache->hasKey()) {
        CrmRememberedKey record = *m_cache;
        // Assigned directly because copyWith treats an empty value as "no change" and could not
        // clear the setting.
        record.autoLockMinutes = m_autoLockMinutes;
        auto saved = _saveRecord(*account, record);
        co_await std::move(saved);
    }
}

// ---- remembered device key ------------------------------------------------------------------------

QCoro::Task<std::optional<CrmRememberedKey>> CrmVaultController::_readRecord(QString account) {
    // Nullopt covers no store, a failed read and no usable record alike. Only a completed read
    // updates the cache, where "no record" is remembered too, so it is not looked up again.
    const std::shared_ptr<CrmDeviceKeyStore> store = m_keyStore;
    if (!store)
        co_return std::nullopt;
    QPointer<CrmVaultController> self(this);
    std::optional<CrmRememberedKey> record;
    try {
        auto read = store->read(account);
        const std::optional<Json> json = co_await std::move(read);
        if (json)
            record = CrmRememberedKey::fromJson(*json);
    } catch (...) {
        co_return std::nullopt;
    }
    // The record is returned whatever happened, but it enters the cache only if its account is
    // still signed in.
    if (self && !m_disposed && _accountIs(account)) {
        m_cacheAccount = account;
        m_cache = record;
        m_keepOpen = record && record->enabled;
    }
    co_return record;
}

// In strict mode a failed write throws. Otherwise the failure is dropped and the cache is updated
// before the write, so callers see the new record at once.
QCoro::Task<> CrmVaultController::_saveRecord(QString account, CrmRememberedKey record, bool strict) {
    const std::shared_ptr<CrmDeviceKeyStore> store = m_keyStore;
    if (!store)
        co_return;
    // A write that must succeed is cached only once the store took it.
    QPointer<CrmVaultController> self(this);
    if (!strict && _accountIs(account)) {
        m_cacheAccount = account;
        m_cache = record;
    }
    try {
        auto written = store->write(account, record.toJson());
        co_await std::move(written);
    } catch (...) {
        if (strict)
            throw ZidurezException(genericFailureText());
    }
    if (strict && self && !m_disposed && _accountIs(account)) {
        m_cacheAccount = account;
        m_cache = record;
    }
}

// Asks for the switch, not for a key: after _forgetKey the record is enabled but empty, and that
// is the case in which the next password opening should fill it again.
bool CrmVaultController::_deviceKeyWanted(const QString &account) const {
    return m_keyStore && m_autoLockMinutes && m_cacheAccount == account && m_cache && m_cache->enabled;
}

QCoro::Task<> CrmVaultController::_storeKek(QString account, QByteArray kekBase64, QString salt, bool strict) {
    // Without a lock epoch _reopenWork could not tell whether the record is still valid, so
    // nothing is stored. The key text is wiped on this exit as well, since this method owns it
    // from the call on.
    if (!m_keyStore || !m_lockEpoch) {
        wipeBytes(&kekBase64);
        if (strict)
            throw ZidurezException(genericFailureText());
        co_return;
    }
    // Counts as a write for _refreshLastUse, which then does not save the same record again right
    // away.
    m_lastKeyWrite = m_clock->now();
    CrmRememberedKey record;
    record.enabled = true;
    record.kek = QString::fromLatin1(kekBase64);
    wipeBytes(&kekBase64);
    record.salt = salt;
    record.lockEpoch = m_lockEpoch;
    record.autoLockMinutes = m_autoLockMinutes;
    record.lastUseAt = m_clock->now();
    auto saved = _saveRecord(account, record, strict);
    co_await std::move(saved);
}

// Replaces the stored record with one that has just the switch. disableKeepOpen, in contrast,
// removes the record entirely.
QCoro::Task<> CrmVaultController::_forgetKey(QString account) {
    const std::shared_ptr<CrmDeviceKeyStore> store = m_keyStore;
    if (!store)
        co_return;
    QPointer<CrmVaultController> self(this);
    std::optional<CrmRememberedKey> record;
    if (m_cacheAccount == account) {
        record = m_cache;
    } else {
        try {
            auto read = store->read(account);
            const std::optional<Json> json = co_await std::move(read);
            if (json)
                record = CrmRememberedKey::fromJson(*json);
        } catch (...) {
            co_return;
        }
    }
    if (!record || !record->hasKey())
        co_return;
    const CrmRememberedKey kept = record->withoutKey();
    // The cache loses the key before the store is written, so a _refreshLastUse during the write
    // finds no key and does not save it back.
    if (self && m_cacheAccount == account)
        m_cache = kept;
    bool failed = false;
    try {
        auto written = store->write(account, kept.toJson());
        co_await std::move(written);
    } catch (...) {
        failed = true;
    }
    if (!failed)
        co_return;
    // If the record could not be overwritten, deleting it still gets rid of the key, at the price
    // of forgetting the switch.
    try {
        auto removed = store->remove(account);
        co_await std::move(removed);
    } catch (...) {
        // Nothing else can be done about a store that refuses both.
    }
}

// Activity can arrive in quick succession, so writes are at least kLastUseWriteGap apart. The
// stored time can therefore lag behind the real last use, which makes the remembered key run out a
// little early rather than late.
void CrmVaultController::_refreshLastUse() {
    if (!m_keyStore)
        return;
    const std::optional<QString> account = m_accountIdFn();
    if (!account || m_cacheAccount != account || !m_cache || !m_cache->hasKey())
        return;
    const DateTime now = m_clock->now();
    if (m_lastKeyWrite && (now - *m_lastKeyWrite) < kLastUseWriteGap)
        return;
    // Set before the write starts, so further activity during the write does not launch a second
    // one.
    m_lastKeyWrite = now;
    detach(_saveRecord(*account, m_cache->copyWith(std::nullopt, std::nullopt, now)));
}

QCoro::Task<bool> CrmVaultController::_reopenFromDevice(std::optional<CrmVaultStatus> given,
                                                        std::optional<quint64> continuing) {
    auto flight = m_reopen.run([this, given, continuing] { return _reopenWork(given, continuing); });
    co_return co_await std::move(flight);
}

// Tries to reopen after the server has closed the vault and reports whether that worked. Passing
// the current epoch lets _hold treat the result as the same opening, so a waiting call can carry
// on.
QCoro::Task<bool> CrmVaultController::_afterClosed() {
    _sensitiveOff();
    if (!m_keepOpen)
        co_return false;
    auto reopen = _reopenFromDevice(std::nullopt, m_openingEpoch);
    co_return co_await std::move(reopen);
}

// Reopens with the key kept on the device. A reason that makes the key useless (changed lock
// epoch, idle time over, changed salt, failed unwrap, server refusal) leads to forgetting it;
// other errors, such as a lost connection, return false and keep it for a later attempt.
QCoro::Task<bool> CrmVaultController::_reopenWork(std::optional<CrmVaultStatus> given,
                                                  std::optional<quint64> continuing) {
    const std::shared_ptr<CrmRepository> repo = m_repository;
    const std::optional<QString> signedIn = m_accountIdFn();
    if (!m_keyStore || !repo || !signedIn)
        co_return false;
    const QString account = *signedIn;
    QPointer<CrmVaultController> self(this);
    auto read = _readRecord(account);
    const std::optional<CrmRememberedKey> record = co_await std::move(read);
    if (!self || m_disposed || !record || !record->enabled || !record->hasKey())
        co_return false;
    // Handlers and branches only set this flag, because C++ does not allow co_await inside a catch
    // block and _forgetKey has to be awaited.
    bool forget = false;
    bool opened = false;
    try {
        CrmVaultStatus status;
        if (given) {
            status = *given;
        } else {
            auto fetch = repo->vaultStatus();
            status = co_await std::move(fetch);
            if (!self || m_disposed)
                co_return false;
        }
        if (!status.exists || !status.autoLockMinutes)
            co_return false;
        // Already open on the server, so the remembered key is not needed.
        if (status.open) {
            _applyStatus(status);
            _notify();
            co_return true;
        }
        // A record saved at epoch 4 is void once the server reports 5. Next comes idle time: with
        // 30 minutes and a last use at 10:00, 10:29 still works and 10:30 does not. A setting of 0
        // skips that test, and a record without a last use counts as expired.
        if (status.lockEpoch != record->lockEpoch) {
            forget = true;
        } else if (*status.autoLockMinutes != 0 &&
                   (!record->lastUseAt ||
                    !m_clock->now().isBefore(*record->lastUseAt + std::chrono::minutes(*status.autoLockMinutes)))) {
            forget = true;
        }
        if (!forget) {
            auto fetchParams = repo->recoverParams();
            const CrmVaultParams params = co_await std::move(fetchParams);
            if (!self || m_disposed)
                co_return false;
            // The salt belongs to the password wrap, so a different one means that the wrap was
            // replaced and the stored key no longer fits it.
            if (params.wrappedDekPwd.salt != record->salt) {
                forget = true;
            } else {
                QByteArray latin = record->kek->toLatin1();
                QByteArray raw = QByteArray::fromBase64(latin);
                wipeBytes(&latin);
                SecretBytes kek = SecretBytes::takeFrom(raw);
                SecretBytes dek;
                try {
                    dek = CrmCrypto::unwrapWithKek(account, params, kek, m_wipeLog);
                } catch (const CrmCryptoException &) {
                    forget = true;
                }
                _wipeBuffer(kek, "kek");
                if (!forget) {
                    // Checked before sending, so the key is not submitted once another account has
                    // signed in; _open checks again after the reply.
                    if (!_accountIs(account)) {
                        _wipeBuffer(dek, "dek");
                        co_return false;
                    }
                    auto open = _open(repo, account, std::move(dek), params.keyVersion, continuing);
                    co_await std::move(open);
                    if (!self || m_disposed)
                        co_return false;
                    // Restarts the idle period and stores the current epoch, so the record matches
                    // the opening that has just succeeded.
                    m_lastKeyWrite = m_clock->now();
                    auto saved = _saveRecord(account, record->copyWith(m_lockEpoch, std::nullopt, m_clock->now()));
                    co_await std::move(saved);
                    opened = true;
                }
            }
        }
    } catch (const CrmInvalidVaultKey &) {
        forget = true;
    } catch (...) {
        co_return false;
    }
    if (forget && self && !m_disposed) {
        auto forgot = _forgetKey(account);
        co_await std::move(forgot);
        co_return false;
    }
    // The phase is tested as well, because the reply may have said "not open", or a lock may have
    // come while the record was being saved.
    co_return opened && self && m_phase == CrmVaultPhase::open;
}

QCoro::Task<bool> CrmVaultController::enableKeepOpen(QString password) {
    return _runWithPassword(&CrmVaultController::_enableKeepOpenWork, std::move(password));
}

// Turns on remembering without changing whether the vault is open. The password is typed again
// because the key it derives is not held anywhere after opening.
QCoro::Task<> CrmVaultController::_enableKeepOpenWork(std::shared_ptr<CrmRepository> repo, QString account,
                                                      QString password) {
    if (!m_keyStore || !m_autoLockMinutes)
        throw ZidurezException(genericFailureText());
    QPointer<CrmVaultController> self(this);
    auto fetch = repo->recoverParams();
    const CrmVaultParams params = co_await std::move(fetch);
    if (!self)
        co_return;
    auto derive = CrmCrypto::passwordKekFor(params, password, m_wipeLog);
    SecretBytes kek = co_await std::move(derive);
    std::exception_ptr failure;
    try {
        if (!self)
            throw ZidurezException(genericFailureText());
        // Unwrapping is the proof that the password is right: a wrong one throws before anything
        // is stored. The data key itself is not needed and goes at once.
        SecretBytes proof = CrmCrypto::unwrapWithKek(account, params, kek, m_wipeLog);
        _wipeBuffer(proof, "dek");
        // A store that did not take the key must not leave the switch on with nothing behind it.
        auto stored = _storeKek(account, kekText(kek), params.wrappedDekPwd.salt, true);
        co_await std::move(stored);
        if (self)
            m_keepOpen = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        _wipeBuffer(kek, "kek");
    kek.clear();
    if (failure)
        std::rethrow_exception(failure);
}

// Removes the record but leaves the vault open. The cache is emptied before the delete, so
// _refreshLastUse cannot write the record back meanwhile and the next refreshStatus reads the
// store again.
QCoro::Task<> CrmVaultController::disableKeepOpen() {
    if (m_disposed)
        co_return;
    m_keepOpen = false;
    const std::optional<QString> account = m_accountIdFn();
    if (account && m_cacheAccount == account) {
        m_cacheAccount.reset();
        m_cache.reset();
    }
    _notify();
    const std::shared_ptr<CrmDeviceKeyStore> store = m_keyStore;
    if (!account || !store)
        co_return;
    try {
        auto removed = store->remove(*account);
        co_await std::move(removed);
    } catch (...) {
        // A failed delete leaves a record whose switch is read again at the next status.
    }
}

// ---- sensitive access ----------------------------------------------------------------------------

bool CrmVaultController::sensitiveAccessOn() const {
    // Measured against the clock on each call, so access ends on time even before checkExpiry
    // clears the flag. An empty end time means no limit of its own.
    return m_phase == CrmVaultPhase::open && m_sensitiveOn &&
           (!m_sensitiveUntil || m_sensitiveUntil->isAfter(m_clock->now()));
}

void CrmVaultController::_sensitiveOff() {
    m_sensitiveOn = false;
    m_sensitiveUntil.reset();
}

void CrmVaultController::_applySensitive(const CrmSensitiveAccess &access) {
    m_sensitiveMaxMinutes = access.maxMinutes;
    // Both flags are required, so an enabled setting on a closed vault counts as off. The audit
    // data further down keeps its last value when a reply leaves it out.
    if (access.enabled && access.vaultOpen) {
        m_sensitiveOn = true;
        m_sensitiveUntil = access.expiresAt;
    } else {
        _sensitiveOff();
    }
    if (access.audit)
        m_sensitiveAudit = access.audit;
}

QCoro::Task<> CrmVaultController::loadSensitiveAccess(bool notify) {
    const std::shared_ptr<CrmRepository> repo = m_repository;
    const std::optional<QString> account = m_accountIdFn();
    if (!repo || !account || m_disposed)
        co_return;
    QPointer<CrmVaultController> self(this);
    try {
        auto fetch = repo->sensitiveAccess();
        const std::optional<CrmSensitiveAccess> access = co_await std::move(fetch);
        if (!self || m_disposed || !_accountIs(*account))
            co_return;
        // An empty reply means that the server does not offer the feature. Storing false stops
        // _open and refreshStatus from asking again until the account changes or a status mentions
        // it.
        if (!access) {
            m_sensitiveSupported = false;
            m_sensitiveAudit.reset();
            _sensitiveOff();
        } else {
            m_sensitiveSupported = true;
            CrmSensitiveAccess applied = *access;
            // The vault may have closed while the request was under way. The reply is altered so
            // that access stays off, while its limit and audit data are still taken over.
            if (m_phase != CrmVaultPhase::open) {
                applied.enabled = false;
                applied.vaultOpen = false;
                applied.expiresAt.reset();
            }
            _applySensitive(applied);
        }
    } catch (const CrmVaultClosed &) {
        if (!self || m_disposed || !_accountIs(*account))
            co_return;
        _sensitiveOff();
    } catch (...) {
        // Other failures leave the sensitive state as it was; listeners are still notified below
        // if asked for.
        if (!self || m_disposed || !_accountIs(*account))
            co_return;
    }
    if (notify)
        _notify();
}

QCoro::Task<bool> CrmVaultController::enableSensitiveAccess(QString password) {
    return _runWithPassword(&CrmVaultController::_enableSensitiveWork, std::move(password));
}

QCoro::Task<> CrmVaultController::_enableSensitiveWork(std::shared_ptr<CrmRepository> repo, QString account,
                                                       QString password) {
    // Support must be confirmed as true; an unset value is refused here, although _open takes it
    // as a reason to ask.
    if (m_phase != CrmVaultPhase::open || m_sensitiveSupported != std::optional<bool>(true))
        throw ZidurezException(genericFailureText());
    QPointer<CrmVaultController> self(this);
    auto fetch = repo->recoverParams();
    const CrmVaultParams params = co_await std::move(fetch);
    if (!self)
        co_return;
    // The data key is derived from the typed password again instead of being taken from m_dek, so
    // an open vault alone is not enough to switch this on.
    auto unwrap = CrmCrypto::unwrapWithPassword(account, params, password, m_wipeLog);
    SecretBytes dek = co_await std::move(unwrap);
    std::exception_ptr failure;
    try {
        if (!self)
            throw ZidurezException(genericFailureText());
        // std::function needs captures that can be copied, hence the shared pointer. The call
        // receives a raw pointer into it, so the clone is wiped only after the await has finished.
        auto dekShared = std::make_shared<SecretBytes>(dek.clone());
        std::function<QCoro::Task<CrmSensitiveAccess>(std::shared_ptr<CrmRepository>)> send =
            [dekShared](std::shared_ptr<CrmRepository> r) { return r->setSensitiveAccess(true, dekShared.get()); };
        auto sent = _guard<CrmSensitiveAccess>(std::move(send));
        std::exception_ptr sendFailure;
        CrmSensitiveAccess reply;
        try {
            reply = co_await std::move(sent);
        } catch (...) {
            sendFailure = std::current_exception();
        }
        if (self)
            _wipeBuffer(*dekShared, "dek");
        dekShared->clear();
        if (sendFailure)
            std::rethrow_exception(sendFailure);
        if (self && _accountIs(account))
            _applySensitive(reply);
    } catch (const CrmVaultClosed &) {
        // The server closed the vault, so access goes off here, and the error is still rethrown so
        // that _run reports the failure.
        if (self)
            _sensitiveOff();
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        _wipeBuffer(dek, "dek");
    dek.clear();
    if (failure)
        std::rethrow_exception(failure);
    // Fetches the full state in the background after the switch, including audit data that the
    // reply may have omitted.
    if (self)
        detach(loadSensitiveAccess());
}

QCoro::Task<bool> CrmVaultController::disableSensitiveAccess() {
    Work work = [this](std::shared_ptr<CrmRepository>, QString account) {
        return _disableSensitiveWork(std::move(account));
    };
    auto run = _run(std::move(work));
    co_return co_await std::move(run);
}

QCoro::Task<> CrmVaultController::_disableSensitiveWork(QString account) {
    QPointer<CrmVaultController> self(this);
    std::function<QCoro::Task<CrmSensitiveAccess>(std::shared_ptr<CrmRepository>)> send =
        [](std::shared_ptr<CrmRepository> repo) { return repo->setSensitiveAccess(false); };
    auto sent = _guard<CrmSensitiveAccess>(std::move(send));
    // Finding the vault closed counts as success, because the aim was to end sensitive access;
    // other errors pass on to _run.
    try {
        const CrmSensitiveAccess reply = co_await std::move(sent);
        if (self && _accountIs(account))
            _applySensitive(reply);
    } catch (const CrmVaultClosed &) {
        // The guard has locked the vault, which takes sensitive access with it.
        if (self)
            _sensitiveOff();
    }
}

} // namespace zidurez
