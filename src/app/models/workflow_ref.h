#pragma once

#include "app/core/json.h"

#include <QHash>
#include <QString>

namespace zidurez {

// The identity of a Flow entry: the kind of thing and its id.
class WorkflowRef {
public:
    WorkflowRef(QString type, QString itemId) : m_type(std::move(type)), m_itemId(std::move(itemId)) {}

    // Throws FormatError "Identidad de Workflow inválida" unless "type" is one of "task",
    // "document", "group", "sprint" and "itemId" is non-empty text.
    static WorkflowRef fromJson(const Json &map);
    Json toJson() const;

    const QString &type() const { return m_type; }
    const QString &itemId() const { return m_itemId; }

    friend bool operator==(const WorkflowRef &a, const WorkflowRef &b) {
        return a.m_type == b.m_type && a.m_itemId == b.m_itemId;
    }
    friend size_t qHash(const WorkflowRef &ref, size_t seed = 0) { return qHashMulti(seed, ref.m_type, ref.m_itemId); }

private:
    QString m_type, m_itemId;
};

} // namespace zidurez

template <>
struct std::hash<zidurez::WorkflowRef> {
    size_t operator()(const zidurez::WorkflowRef &ref) const noexcept { return qHash(ref); }
};
