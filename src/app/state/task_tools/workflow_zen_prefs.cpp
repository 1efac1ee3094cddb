/*
 * Keeps a few view settings in memory and mirrors them to a JSON file through a PrefsHolderFile,
 * which gets one callback to apply a decoded value and one to produce the value to store. A setter
 * that changes something emits the signal, then reports the change to the file if it has been
 * loaded.
 */
#include "app/state/task_tools/workflow_zen_prefs.h"

namespace zidurez {

WorkflowZenPrefs::WorkflowZenPrefs(std::shared_ptr<PrefsFolder> folder, QObject *parent)
    : QObject(parent), m_folder(folder),
      m_file(this, std::move(folder), QString::fromLatin1(fileName), PrefsHolderFile::Kind::plain,
             [this](const Json &value) { apply(value); }, [this] { return stored(); }) {}

QCoro::Task<> WorkflowZenPrefs::load() { return m_file.load(); }

void WorkflowZenPrefs::apply(const Json &value) {
    if (!value.is_object())
        return;
    const auto limit = value.find("limit");
    if (limit != value.end() && limit->is_number_integer()) {
        const qint64 n = limit->get<qint64>();
        // Compared as 64 bits before the cast, so 0 or 3000000000 leaves the current limit instead
        // of wrapping.
        if (n >= 1 && n <= std::numeric_limits<int>::max())
            m_limit = static_cast<int>(n);
    }
    // A missing key or a value that is not a boolean leaves its field alone, so a partial file
    // changes only what it holds.
    const auto flag = [&value](const char *key, bool &field) {
        const auto it = value.find(key);
        if (it != value.end() && it->is_boolean())
            field = it->get<bool>();
    };
    flag("showTimer", m_showTimer);
    flag("showSubtasks", m_showSubtasks);
    flag("listSubtasks", m_listSubtasks);
    flag("cardsSubtasks", m_cardsSubtasks);
    emit changed();
}

Json WorkflowZenPrefs::stored() const {
    Json out = Json::object();
    out["limit"] = m_limit;
    out["showTimer"] = m_showTimer;
    out["showSubtasks"] = m_showSubtasks;
    out["listSubtasks"] = m_listSubtasks;
    out["cardsSubtasks"] = m_cardsSubtasks;
    return out;
}

void WorkflowZenPrefs::changedByUser() {
    emit changed();
    // Before the load has ended the change stays in memory, so defaults cannot overwrite a file
    // not yet read.
    if (m_file.isLoaded())
        m_file.noteChange();
}

void WorkflowZenPrefs::setLimit(int limit) {
    // Clamped before the comparison: setLimit(0) at a limit of 1 changes nothing and sends no
    // signal.
    limit = std::max(limit, 1);
    if (limit == m_limit)
        return;
    m_limit = limit;
    changedByUser();
}

void WorkflowZenPrefs::set(bool &field, bool value) {
    if (field == value)
        return;
    field = value;
    changedByUser();
}

void WorkflowZenPrefs::setShowTimer(bool value) { set(m_showTimer, value); }
void WorkflowZenPrefs::setShowSubtasks(bool value) { set(m_showSubtasks, value); }
void WorkflowZenPrefs::setListSubtasks(bool value) { set(m_listSubtasks, value); }
void WorkflowZenPrefs::setCardsSubtasks(bool value) { set(m_cardsSubtasks, value); }

QCoro::Task<> WorkflowZenPrefs::settled() {
    auto chain = m_folder->writeChain(QString::fromLatin1(fileName)).settled();
    co_await std::move(chain);
}

} // namespace zidurez
