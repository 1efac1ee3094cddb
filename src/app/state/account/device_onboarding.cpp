/*
 * Remembers on disk whether this device has been through first-run onboarding. load() starts a
 * single store read that its callers share, and apply() turns the result into the values in memory
 * and emits changed(). markSeen() goes through the same load before it sets the flag and hands the
 * complete object to the store.
 */
#include "app/state/account/device_onboarding.h"

#include "app/core/detach.h"

namespace zidurez {

FileDeviceOnboardingStore::FileDeviceOnboardingStore(std::shared_ptr<PrefsFolder> folder)
    : m_folder(std::move(folder)) {}

QCoro::Task<std::optional<Json>> FileDeviceOnboardingStore::read() {
    // Only locals after the first wait: the store may be gone by then.
    const std::shared_ptr<PrefsFolder> folder = m_folder;
    const QString name = QString::fromLatin1(fileName);
    QCoro::Task<> writes = folder->writeChain(name).settled();
    co_await std::move(writes);
    try {
        auto reading = readPrefsJson(folder, name);
        std::optional<Json> stored = co_await std::move(reading);
        if (stored) {
            // JSON of another kind counts as not seen, and the older file is not consulted for it.
            if (!stored->is_object())
                co_return std::nullopt;
            co_return stored;
        }
        auto opening = folder->appPrefsFile(QString::fromLatin1(legacyFileName));
        std::shared_ptr<PrefsFile> legacy = co_await std::move(opening);
        auto checking = legacy->exists();
        if (co_await std::move(checking)) {
            // This answer is not saved, so it is worked out again at the next start. apply() takes
            // only "seen" from it, after which markSeen() has nothing to write.
            std::optional<Json> migrated = Json{{"seen", true}, {"migrated", true}};
            co_return migrated;
        }
    } catch (const std::exception &) {
        // An unreadable file reads as not seen.
    }
    co_return std::nullopt;
}

QCoro::Task<> FileDeviceOnboardingStore::write(Json object) {
    return savePrefsJson(m_folder, QString::fromLatin1(fileName),
                         [object]() -> std::optional<Json> { return object; });
}

DeviceOnboarding::DeviceOnboarding(std::shared_ptr<PrefsFolder> folder, Clock &clock, QObject *parent)
    : QObject(parent), m_store(std::move(folder)), m_clock(clock) {}

QCoro::Task<> DeviceOnboarding::load() {
    if (!m_load) {
        // Set before the read starts and never cleared, so later calls join that read or find it
        // finished.
        m_load.emplace();
        detach(read(QPointer<DeviceOnboarding>(this), *m_load));
    }
    return m_load->wait();
}

QCoro::Task<> DeviceOnboarding::read(QPointer<DeviceOnboarding> self, SharedCompletion<void> done) {
    QCoro::Task<std::optional<Json>> reading = self->m_store.read();
    const std::optional<Json> stored = co_await std::move(reading);
    if (self && !self->m_loaded)
        self->apply(stored);
    // Completed even when the object is gone, since waiters holding this completion would
    // otherwise hang.
    done.complete();
}

void DeviceOnboarding::apply(const std::optional<Json> &stored) {
    m_seen = false;
    m_firstTaskTitle.reset();
    if (stored && stored->is_object()) {
        const auto seen = stored->find("seen");
        // Only a JSON true counts; 1 or "true" reads as not seen.
        m_seen = seen != stored->end() && seen->is_boolean() && seen->get<bool>();
        const auto title = stored->find("firstTaskTitle");
        if (title != stored->end() && title->is_string()) {
            const QString trimmed = jsonString(*title).trimmed();
            if (!trimmed.isEmpty())
                m_firstTaskTitle = trimmed;
        }
    }
    m_loaded = true;
    emit changed();
}

Json DeviceOnboarding::toJson(const DateTime &now) const {
    Json out = Json::object();
    out["seen"] = m_seen;
    if (m_firstTaskTitle)
        out["firstTaskTitle"] = *m_firstTaskTitle;
    out["updatedAt"] = now.toUtc().toIso8601String();
    return out;
}

QCoro::Task<> DeviceOnboarding::markSeen() { return markSeenAfterLoad(QPointer<DeviceOnboarding>(this)); }

QCoro::Task<> DeviceOnboarding::markSeenAfterLoad(QPointer<DeviceOnboarding> self) {
    // toJson() writes just what is in memory, so writing before the load would lose the stored
    // firstTaskTitle.
    QCoro::Task<> loading = self->load();
    co_await std::move(loading);
    if (!self || self->m_seen)
        co_return;
    self->m_seen = true;
    // Detached: the caller's task can finish before the file is written.
    detach(self->m_store.write(self->toJson(self->m_clock.now())));
    emit self->changed();
}

} // namespace zidurez
