/*
 * Overlays values still being written on the controller's shared config, so that a reader sees a
 * change before its write ends. write() records each key with its write's number, and value()
 * looks there first.
 */
#include "app/state/governance/shared_config_drafts.h"

#include "app/state/controller/zidurez_controller.h"

namespace zidurez {

SharedConfigDrafts::SharedConfigDrafts(ZidurezController &controller)
    : QObject(&controller), m_controller(&controller) {
    setObjectName(QStringLiteral("shared-config-drafts"));
}

// The instance is found again as a direct child of the controller, which owns and deletes it.
SharedConfigDrafts &SharedConfigDrafts::of(ZidurezController &controller) {
    if (auto *found = controller.findChild<SharedConfigDrafts *>(QString(), Qt::FindDirectChildrenOnly)) return *found;
    return *new SharedConfigDrafts(controller);
}

Json SharedConfigDrafts::value(const QString &key) const {
    const auto pending = m_pending.constFind(key);
    // Testing for the entry, not its value, lets a pending null hide the stored value.
    if (pending != m_pending.constEnd()) return pending->value;
    if (!m_controller) return Json();
    const Json &config = m_controller->sharedConfig();
    const std::string name = key.toStdString();
    if (!config.is_object() || !config.contains(name)) return Json();
    return config[name];
}

QCoro::Task<bool> SharedConfigDrafts::write(Json changes) {
    if (!m_controller) co_return false;
    const quint64 id = ++m_writes;
    if (changes.is_object()) {
        for (auto it = changes.begin(); it != changes.end(); ++it)
            m_pending.insert(toQString(it.key()), Sent{it.value(), id});
    }
    // This object may be gone when the write ends. The entries are dropped on failure too, after
    // which value() reads the controller's config again.
    const QPointer<SharedConfigDrafts> self(this);
    auto run = m_controller->updateSharedConfig(changes);
    const bool ok = co_await std::move(run);
    if (self) {
        // Only the latest write of a key leaves it; an older one ending does not hide a newer value.
        for (auto it = self->m_pending.begin(); it != self->m_pending.end();) {
            if (it->write == id) it = self->m_pending.erase(it);
            else ++it;
        }
    }
    co_return ok;
}

} // namespace zidurez
