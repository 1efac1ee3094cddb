#include "app/platform/secure_secret_store.h"

#include "app/core/detach.h"
#include "app/core/queued_signal.h"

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
    std::unique_ptr<QKeychain::Job, void (*)(QKeychain::Job *)> owner(
        job, [](QKeychain::Job *j) { j->deleteLater(); });
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, job, [&finished] { finished = true; });
    job->start();
    if (!finished) {
        auto done = qCoro(job, &QKeychain::Job::finished);
        co_await std::move(done);
    }
}

QString failureText(const char *operation, const QKeychain::Job &job) {
    return QStringLiteral("Secure store %1 failed (%2): %3")
        .arg(QLatin1String(operation))
        .arg(static_cast<int>(job.error()))
        .arg(job.errorString());
}

// The state shared between a probe and the timer that may end it first.
struct ProbeState {
    bool done = false;
    bool answered = false;
};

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

QCoro::Task<> probeRead(std::shared_ptr<PlatformSecureSecretStore> store,
                        std::shared_ptr<ProbeState> state, QPointer<QObject> signal) {
    bool ok = false;
    try {
        auto probe = store->read(QStringLiteral("zidurez-probe"));
        co_await std::move(probe);
        ok = true;
    } catch (const SecureStoreError &) {
        ok = false;
    }
    if (state->done)
        co_return;
    state->done = true;
    state->answered = ok;
    if (signal)
        QMetaObject::invokeMethod(signal.data(), "deleteLater");
}

} // namespace

QCoro::Task<std::shared_ptr<SecureSecretStore>> openPlatformSecureSecretStore(Clock *clock,
                                                                             Duration timeout) {
    auto store = platformSecureSecretStore();
    auto state = std::make_shared<ProbeState>();
    // Ends the wait: destroyed either by the probe's answer or by the time limit.
    auto *waiter = new QObject();
    QPointer<QObject> guard(waiter);
    auto timer = clock->singleShot(timeout, [state, guard] {
        if (state->done)
            return;
        state->done = true;
        if (guard)
            guard->deleteLater();
    });
    detach(probeRead(store, state, guard));
    if (!state->done) {
        auto ended = qCoro(waiter, &QObject::destroyed);
        co_await std::move(ended);
    }
    timer.reset();
    if (!state->answered)
        co_return std::shared_ptr<SecureSecretStore>();
    co_return std::shared_ptr<SecureSecretStore>(store);
}

// ---- in-memory store --------------------------------------------------------------------------

MemorySecureSecretStore::MemorySecureSecretStore() = default;
MemorySecureSecretStore::~MemorySecureSecretStore() = default;

QCoro::Task<> MemorySecureSecretStore::gate(Operation op) {
    QPointer<MemorySecureSecretStore> self(this);
    auto nextTurn = QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await std::move(nextTurn);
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
