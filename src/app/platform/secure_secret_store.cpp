/*
 * Keeps named secrets in the system keychain or in memory behind one asynchronous interface, and
 * checks whether a store answers before it is used. Each keychain operation builds one job, lets
 * runJob wait for it, then reads the job's error and text itself. The opening check races a probe
 * read against a timer, and whichever completes the shared answer first decides. The in-memory
 * read, write and remove pass through gate, which delays, counts and may refuse them before they
 * touch the map.
 */
#include "app/platform/secure_secret_store.h"

#include "app/core/detach.h"
#include "app/core/queued_signal.h"
#include "app/core/shared_completion.h"

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>
#include <qt6keychain/keychain.h>

#include <QCoreApplication>
#include <QPointer>

namespace zidurez {

namespace {

// Runs one keychain job to its end. The job is owned here (no auto-delete) so its result can be
// read after the finished signal.
QCoro::Task<> runJob(QKeychain::Job *job) {
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    // Deletion is deferred to the event loop because the callers still read error() and textData()
    // once this coroutine has ended. They must do so before suspending again.
    std::unique_ptr<QKeychain::Job, void (*)(QKeychain::Job *)> owner(
        job, [](QKeychain::Job *j) { j->deleteLater(); });
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, job, [&finished] { finished = true; });
    job->start();
    // A job that finishes inside start() has already emitted its signal, so waiting for it then
    // would never end.
    if (!finished) {
        auto done = qCoro(job, &QKeychain::Job::finished);
        co_await std::move(done);
    }
}

// The backend's text goes in last, so a percent marker inside it is not taken for a placeholder.
QString failureText(const char *operation, const QKeychain::Job &job) {
    return QStringLiteral("Secure store %1 failed (%2): %3")
        .arg(QLatin1String(operation))
        .arg(static_cast<int>(job.error()))
        .arg(job.errorString());
}

} // namespace

PlatformSecureSecretStore::PlatformSecureSecretStore(QString service)
    : m_service(std::move(service)) {}

QCoro::Task<std::optional<QString>> PlatformSecureSecretStore::read(QString name) {
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(name);
    auto run = runJob(job);
    co_await std::move(run);
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throw SecureStoreError(failureText("read", *job));
    co_return job->textData();
}

QCoro::Task<> PlatformSecureSecretStore::write(QString name, QString value) {
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(name);
    job->setTextData(value);
    auto run = runJob(job);
    co_await std::move(run);
    if (job->error() != QKeychain::NoError)
        throw SecureStoreError(failureText("write", *job));
}

QCoro::Task<> PlatformSecureSecretStore::remove(QString name) {
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(name);
    auto run = runJob(job);
    co_await std::move(run);
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw SecureStoreError(failureText("delete", *job));
}

std::shared_ptr<PlatformSecureSecretStore> platformSecureSecretStore() {
    return std::make_shared<PlatformSecureSecretStore>();
}

namespace {

// Completes `answered` with whether a read of `store` went through, unless the time limit ended the
// wait first.
QCoro::Task<> probeRead(std::shared_ptr<SecureSecretStore> store, SharedCompletion<bool> answered) {
    bool ok = false;
    try {
        auto probe = store->read(QStringLiteral("zidurez-probe"));
        co_await std::move(probe);
        // Reached also when the probe entry does not exist, since read then gives none without
        // throwing; only an exception counts as a failed probe.
        ok = true;
    } catch (...) {
        ok = false;
    }
    if (!answered.isCompleted())
        answered.complete(ok);
}

} // namespace

QCoro::Task<std::shared_ptr<SecureSecretStore>> openSecureSecretStore(std::shared_ptr<SecureSecretStore> store,
                                                                     Clock *clock, Duration timeout) {
    SharedCompletion<bool> answered;
    // Completed on a later turn, so the timer is not released from inside its own callback.
    auto timer = clock->singleShot(timeout, [answered] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [answered]() mutable {
                // The probe may have answered between the timer firing and this queued call.
                if (!answered.isCompleted())
                    answered.complete(false);
            },
            Qt::QueuedConnection);
    });
    detach(probeRead(store, answered));
    const bool ok = co_await answered;
    // A probe still running after the time limit holds its own reference to the store and later
    // finds the answer already completed.
    timer.reset();
    if (!ok)
        co_return std::shared_ptr<SecureSecretStore>();
    co_return store;
}

// ---- in-memory store --------------------------------------------------------------------------

MemorySecureSecretStore::MemorySecureSecretStore() = default;
MemorySecureSecretStore::~MemorySecureSecretStore() = default;

// Returning means the operation may go ahead; a throw leaves the map untouched. The store may be
// destroyed during either wait, so members are used afterwards only once the weak pointer has been
// checked. The failure flags are read after the hold ends, so changing them while an operation
// waits still affects it.
QCoro::Task<> MemorySecureSecretStore::gate(Operation op) {
    QPointer<MemorySecureSecretStore> self(this);
    auto nextTurn = QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await std::move(nextTurn);
    // Checked again after each wake-up, because the store may have been held once more before this
    // operation resumed.
    while (self && m_held) {
        ++m_pending;
        QueuedSignal<MemorySecureSecretStore, decltype(&MemorySecureSecretStore::released)> released{
                this, &MemorySecureSecretStore::released};
        co_await released;
        if (!self)
            break;
        --m_pending;
    }
    if (!self)
        throw SecureStoreError(QStringLiteral("Secure store closed"));
    // Counted before the failure check, so a refused operation counts too, while one cut off by
    // the store's destruction does not.
    switch (op) {
    case Operation::read: ++m_reads; break;
    case Operation::write: ++m_writes; break;
    case Operation::remove: ++m_removes; break;
    }
    const bool failing = op == Operation::read    ? m_failRead
                         : op == Operation::write ? m_failWrite
                                                  : m_failRemove;
    if (failing)
        throw SecureStoreError(QStringLiteral("Secure store operation refused"));
}

// Looks the name up after the gate, so a held read sees values stored while it was waiting.
QCoro::Task<std::optional<QString>> MemorySecureSecretStore::read(QString name) {
    auto opened = gate(Operation::read);
    co_await std::move(opened);
    co_return value(name);
}

QCoro::Task<> MemorySecureSecretStore::write(QString name, QString value) {
    auto opened = gate(Operation::write);
    co_await std::move(opened);
    m_values.insert(name, value);
}

QCoro::Task<> MemorySecureSecretStore::remove(QString name) {
    auto opened = gate(Operation::remove);
    co_await std::move(opened);
    m_values.remove(name);
}

std::optional<QString> MemorySecureSecretStore::value(const QString &name) const {
    auto it = m_values.constFind(name);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

void MemorySecureSecretStore::setValue(const QString &name, const QString &value) {
    m_values.insert(name, value);
}

void MemorySecureSecretStore::clear() { m_values.clear(); }

QStringList MemorySecureSecretStore::names() const { return m_values.keys(); }

void MemorySecureSecretStore::setFailing(Operation op, bool failing) {
    switch (op) {
    case Operation::read: m_failRead = failing; break;
    case Operation::write: m_failWrite = failing; break;
    case Operation::remove: m_failRemove = failing; break;
    }
}

void MemorySecureSecretStore::setHeld(bool held) {
    // Set before the signal goes out, so a woken operation finds the store open instead of waiting
    // again.
    m_held = held;
    if (!held)
        Q_EMIT released();
}

int MemorySecureSecretStore::count(Operation op) const {
    switch (op) {
    case Operation::read: return m_reads;
    case Operation::write: return m_writes;
    case Operation::remove: return m_removes;
    }
    return 0;
}

} // namespace zidurez
