#include "app/data/memory_focus_store.h"

namespace zidurez {

QString MemoryFocusStore::keyOf(const WorkspaceScope &scope) {
    return scope.originText() + QLatin1Char(':') + scope.userId + QStringLiteral(":journal");
}

QCoro::Task<void> MemoryFocusStore::writeAtomic(WorkspaceScope scope, QString, Json object) {
    m_journals.insert(keyOf(scope), std::move(object));
    co_return;
}

QCoro::Task<std::optional<Json>> MemoryFocusStore::read(WorkspaceScope scope, QString) {
    const auto it = m_journals.constFind(keyOf(scope));
    if (it == m_journals.constEnd()) co_return std::nullopt;
    // A copy: the task's promise moves from whatever lvalue it is given, and the entry must stay.
    std::optional<Json> copy(*it);
    co_return copy;
}

QCoro::Task<void> MemoryFocusStore::purge(WorkspaceScope scope) {
    m_journals.remove(keyOf(scope));
    co_return;
}

} // namespace zidurez
