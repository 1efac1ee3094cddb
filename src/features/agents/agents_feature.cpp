/*
 * Folds a missing account into empty text, so nullopt after an empty account changes nothing.
 */
#include "features/agents/agents_feature.h"

namespace zidurez {

AgentsFeature::AgentsFeature(QObject *parent) : QObject(parent) {}

void AgentsFeature::setAccount(const std::optional<QString> &account) {
    const QString next = account.value_or(QString());
    if (next != m_account)
        m_account = next;
}

} // namespace zidurez
