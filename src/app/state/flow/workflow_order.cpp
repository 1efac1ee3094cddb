/*
 * Computes the queue that follows from one change, then the section of each entry in it.
 * applyWorkflowAction checks its input before building anything and throws on a bad request.
 * applyWorkflowSections does no checking of its own and takes the resulting queue along with the
 * earlier sections.
 */
#include "app/state/flow/workflow_order.h"

#include "app/core/errors.h"

#include <QSet>

namespace zidurez {

namespace {

bool validRef(const WorkflowRef &ref) {
    const QString &type = ref.type();
    return !ref.itemId().isEmpty() &&
           (type == u"task" || type == u"document" || type == u"group" || type == u"sprint");
}

[[noreturn]] void refuse(const char *message) { throw FormatError(QString::fromUtf8(message)); }

} // namespace

QList<WorkflowRef> applyWorkflowAction(const QList<WorkflowRef> &current, const QString &action,
                                       const WorkflowChange &change) {
    QSet<WorkflowRef> queued;
    queued.reserve(current.size());
    for (const WorkflowRef &ref : current) {
        if (queued.contains(ref)) refuse("Flujo duplicado");
        queued.insert(ref);
    }
    // Every ref passed is checked, including those the action does not use, so a bad target also
    // refuses a "clear".
    bool valid = std::all_of(current.begin(), current.end(), validRef) &&
                 std::all_of(change.items.begin(), change.items.end(), validRef) &&
                 (!change.item || validRef(*change.item)) && (!change.target || validRef(*change.target));
    if (!valid) refuse("Identidad de Workflow inválida");

    if (action == u"clear") return {};
    if (action == u"add") {
        if (!change.item || change.position < 0) refuse("Destino inválido");
        QList<WorkflowRef> next;
        next.reserve(current.size() + 1);
        for (const WorkflowRef &ref : current) {
            if (!(ref == *change.item)) next.push_back(ref);
        }
        // The position counts in the list without the item: adding A at 2 to A, B, C gives B, C,
        // A. A position past the end appends.
        next.insert(std::min<qsizetype>(change.position, next.size()), *change.item);
        return next;
    }

    // The remaining actions work on a selection, which must be non-empty, free of repeats and
    // wholly in the queue.
    QSet<WorkflowRef> selected;
    for (const WorkflowRef &ref : change.items) {
        if (selected.contains(ref) || !queued.contains(ref)) refuse("Selección inválida");
        selected.insert(ref);
    }
    if (selected.isEmpty()) refuse("Selección inválida");

    if (action == u"remove") {
        QList<WorkflowRef> next;
        for (const WorkflowRef &ref : current) {
            if (!selected.contains(ref)) next.push_back(ref);
        }
        return next;
    }
    // The order stays as it is; applyWorkflowSections makes the actual change.
    if (action == u"section") return current;
    if (action == u"move" && change.target && queued.contains(*change.target)) {
        if (selected.contains(*change.target)) return current;
        QList<WorkflowRef> moved, rest;
        // Walking the queue keeps the moved entries in queue order, whatever order they were
        // selected in. Moving D and A after C in A, B, C, D leaves B, C as the rest, so the result
        // is B, C, A, D.
        for (const WorkflowRef &ref : current) (selected.contains(ref) ? moved : rest).push_back(ref);
        // The target is always found, being queued and not selected.
        const qsizetype at = rest.indexOf(*change.target) + (change.after ? 1 : 0);
        QList<WorkflowRef> next = rest.mid(0, at);
        next += moved;
        next += rest.mid(at);
        return next;
    }
    // Reached by an unknown action, or by a move whose target is missing or not queued.
    refuse("Destino inválido");
}

QHash<WorkflowRef, QString> applyWorkflowSections(const QList<WorkflowRef> &next,
                                                  const QHash<WorkflowRef, QString> &previous,
                                                  const QString &action, const WorkflowChange &change) {
    QSet<WorkflowRef> changed;
    if (action == u"add") {
        if (change.item) changed.insert(*change.item);
    } else if (action == u"move" || action == u"section") {
        for (const WorkflowRef &ref : change.items) changed.insert(ref);
    }
    // An added entry always starts in the work order, whatever section the caller named.
    const std::optional<QString> target = action == u"add" ? std::optional<QString>(QStringLiteral("focus"))
                                                           : change.section;
    // Built from the new queue alone, so entries that left it lose their section. An entry without
    // an earlier section gets "focus", and a move that names no section keeps the earlier ones.
    QHash<WorkflowRef, QString> sections;
    sections.reserve(next.size());
    for (const WorkflowRef &ref : next) {
        if (!target || !changed.contains(ref))
            sections.insert(ref, previous.value(ref, QStringLiteral("focus")));
        else
            sections.insert(ref, *target == u"watch" ? QStringLiteral("watch") : QStringLiteral("focus"));
    }
    return sections;
}

} // namespace zidurez
