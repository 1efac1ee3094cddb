#pragma once

// The Flow queue's order arithmetic: one change applied to the ordered refs, and the sections that
// follow from it. Pure functions: they read no clock, keep no state and return new containers.

#include "app/models/workflow_ref.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace zidurez {

// The arguments of one Flow write besides its action.
struct WorkflowChange {
    bool after = false;
    std::optional<WorkflowRef> item;
    QList<WorkflowRef> items;
    int position = 0;
    std::optional<WorkflowRef> target;
    std::optional<QString> section;
};

// The new queue after `action` ("clear", "add", "remove", "section", "move"). Throws FormatError
// "Flujo duplicado", "Identidad de Workflow inválida", "Destino inválido" or "Selección inválida"
// when the action cannot apply; never returns a partial result.
QList<WorkflowRef> applyWorkflowAction(const QList<WorkflowRef> &current, const QString &action,
                                       const WorkflowChange &change);

// The section ("focus" or "watch") of every entry of `next` once `action` has applied.
QHash<WorkflowRef, QString> applyWorkflowSections(const QList<WorkflowRef> &next,
                                                  const QHash<WorkflowRef, QString> &previous,
                                                  const QString &action, const WorkflowChange &change);

} // namespace zidurez
