/*
 * Holds the alert switch and keeps it in step with its preferences file. A value read from the
 * file and one set by the user both emit changed, but only when the value differs.
 */
#include "app/state/signals/ai_signal_prefs.h"

namespace zidurez {

// m_folder takes its copy first, because m_file then moves the pointer away.
AiSignalPrefs::AiSignalPrefs(std::shared_ptr<PrefsFolder> folder, QObject *parent)
    : QObject(parent), m_folder(folder),
      m_file(this, std::move(folder), QString::fromLatin1(fileName), PrefsHolderFile::Kind::tracksChanges,
             [this](const Json &value) { apply(value); },
             [this] { return Json::object({{"notify", m_notify}}); }) {}

QCoro::Task<> AiSignalPrefs::load() { return m_file.load(); }

void AiSignalPrefs::apply(const Json &value) {
    // Only a real boolean counts: {"notify": "false"} keeps the alerts on.
    if (!value.is_object() || !value.contains("notify") || !value["notify"].is_boolean()) return;
    const bool notify = value["notify"].get<bool>();
    if (notify == m_notify) return;
    m_notify = notify;
    emit changed();
}

void AiSignalPrefs::setNotify(bool value) {
    if (value == m_notify) return;
    m_notify = value;
    // Only a user's switch is noted for saving; apply() leaves this out, so a value just read is
    // not written back.
    m_file.noteChange();
    emit changed();
}

QCoro::Task<> AiSignalPrefs::settled() {
    auto chain = m_folder->writeChain(QString::fromLatin1(fileName)).settled();
    co_await std::move(chain);
}

} // namespace zidurez
