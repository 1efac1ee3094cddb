/*
 * Replays writes to canvas columns and groups on a local state and returns the changed copy; the
 * given state is never modified. A queued operation is unpacked into method, path and body, and
 * the path then picks the change: reorder groups, reorder a group's tasks, or delete or write a
 * column. Paths it does not know and bodies without the expected list leave the state as it was.
 */
#include "app/state/column_ops.h"

#include "app/data/pending_operation.h"

#include <QHash>
#include <QRegularExpression>
#include <QUrlQuery>
#include <algorithm>
#include <cmath>
#include <limits>

namespace zidurez {

namespace {

// A JSON number cut to its integer part; none for anything else or a value out of range.
std::optional<qint64> integerPart(const Json &value) {
    if (value.is_number_integer()) {
        // Unsigned values count as integers too, and one above the signed maximum would turn
        // negative when read as qint64.
        if (value.is_number_unsigned() && value.get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return value.get<qint64>();
    }
    if (value.is_number_float()) {
        // Cuts towards zero: 2.9 gives 2 and -2.9 gives -2. The limit lies just under 2^63, about
        // 9.22e18, so the conversion below stays in range.
        const double d = std::trunc(value.get<double>());
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return std::nullopt;
        return qint64(d);
    }
    return std::nullopt;
}

// A group without a stored column or position counts as column 0, position 0, in the comparisons
// and sorting below.
qint64 columnOf(const TaskGroup &g) { return g.columnIndex().value_or(0); }
qint64 positionOf(const TaskGroup &g) { return g.positionInColumn().value_or(0); }

ColumnState reorderGroups(const ColumnState &state, const Json &body) {
    struct Placement {
        qint64 column;
        qint64 position;
    };
    QHash<QString, Placement> placements;
    const Json *entries = body.is_object() && body.contains("groups") ? &body["groups"] : nullptr;
    if (!entries || !entries->is_array()) return state;
    for (const Json &entry : *entries) {
        if (!entry.is_object()) continue;
        const Json id = entry.value("id", Json());
        const auto column = integerPart(entry.value("columnIndex", Json()));
        const auto position = integerPart(entry.value("positionInColumn", Json()));
        // A malformed entry is skipped alone; the others still apply, and groups that no entry
        // names keep their place.
        if (!id.is_string() || !column || !position) continue;
        placements.insert(jsonString(id), {*column, *position}); // a later entry wins
    }
    ColumnState next{{}, state.columns};
    next.groups.reserve(state.groups.size());
    for (const TaskGroup &g : state.groups) {
        auto it = placements.constFind(g.id());
        next.groups.push_back(it == placements.cend() ? g : g.copyWith(std::nullopt, it->column, it->position));
    }
    return next;
}

ColumnState reorderTasks(const ColumnState &state, const QString &groupId, const Json &body) {
    // Only a missing or non-array list leaves the state alone. An empty array is a valid order and
    // is passed on as an empty list.
    const Json *ids = body.is_object() && body.contains("taskIds") ? &body["taskIds"] : nullptr;
    if (!ids || !ids->is_array()) return state;
    QStringList taskIds;
    for (const Json &id : *ids) {
        if (id.is_string()) taskIds << jsonString(id);
    }
    ColumnState next{{}, state.columns};
    next.groups.reserve(state.groups.size());
    for (const TaskGroup &g : state.groups)
        next.groups.push_back(g.id() == groupId ? g.copyWith(std::nullopt, std::nullopt, std::nullopt, taskIds) : g);
    return next;
}

// Removes the column and, if the query names a target, appends the owner's groups to that column.
// Groups of other users are not moved.
ColumnState deleteColumn(const ColumnState &state, qint64 index, const QString &query, const QString &ownerId) {
    ColumnState next{state.groups, {}};
    for (const CanvasColumn &c : state.columns) {
        if (c.index() != index) next.columns.push_back(c);
    }
    bool ok = false;
    const qint64 target = QUrlQuery(query).queryItemValue(QStringLiteral("moveTo")).toLongLong(&ok);
    // Without a readable moveTo number only the column goes; the groups keep their column index.
    if (!ok) return next;

    std::vector<size_t> moving;
    // Starts at -1 so that the first group moved into an empty column gets position 0.
    qint64 base = -1;
    for (size_t i = 0; i < state.groups.size(); ++i) {
        const TaskGroup &g = state.groups[i];
        if (columnOf(g) == index && g.userId() == ownerId) moving.push_back(i);
        else if (columnOf(g) == target) base = std::max(base, positionOf(g));
    }
    // The queue never admits a move onto the deleted column itself; should one come, nothing moves.
    if (target == index) return next;
    // The moved groups keep their relative order, and equal positions keep their list order. With
    // a target whose highest position is 1, groups from positions 4 and 2 arrive as 3 and 2.
    std::stable_sort(moving.begin(), moving.end(), [&](size_t a, size_t b) {
        return positionOf(state.groups[a]) < positionOf(state.groups[b]);
    });
    qint64 position = base;
    // The indices were gathered from state.groups and fit next.groups because that is a copy in
    // the same order.
    for (size_t i : moving) next.groups[i] = state.groups[i].copyWith(std::nullopt, target, ++position);
    return next;
}

// Creates the column at this index or replaces the one there. Fields the body leaves out are taken
// from the existing column.
ColumnState writeColumn(const ColumnState &state, qint64 index, const Json &body, const std::optional<Json> &result) {
    const CanvasColumn *found = nullptr;
    for (const CanvasColumn &c : state.columns) {
        if (c.index() == index) {
            found = &c;
            break;
        }
    }
    std::optional<QString> description = found ? found->description() : std::nullopt;
    // A missing description keeps the old one, while an empty text removes it.
    if (body.is_object() && body.contains("description")) {
        const QString text = jsonString(body["description"]);
        description = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    }
    QString id;
    // The id in the server's result comes first, then the existing column's id. A new column
    // without a result gets one made from its index, such as column-3.
    if (result && result->is_object() && result->contains("id") && (*result)["id"].is_string())
        id = jsonString((*result)["id"]);
    else if (found)
        id = found->id();
    else
        id = QStringLiteral("column-%1").arg(index);
    QString title;
    if (body.is_object() && body.contains("title") && body["title"].is_string()) title = jsonString(body["title"]);
    else if (found) title = found->title();

    CanvasColumn column(id, title, index, description);
    ColumnState next{state.groups, {}};
    for (const CanvasColumn &c : state.columns) {
        // The old entry at this index is left out before the new one is appended, so an index is
        // not held twice; the sort then puts the column in its place.
        if (c.index() != index) next.columns.push_back(c);
    }
    next.columns.push_back(std::move(column));
    std::stable_sort(next.columns.begin(), next.columns.end(),
                     [](const CanvasColumn &a, const CanvasColumn &b) { return a.index() < b.index(); });
    return next;
}

} // namespace

ColumnState applyColumnOperation(const ColumnState &state, const PendingOperation &op, const QString &ownerId,
                                 const std::optional<Json> &result) {
    // A base that is not an object gives an empty path, which matches no route, so the state comes
    // back unchanged.
    const Json &base = op.base();
    const QString fullPath = base.is_object() ? jsonString(base.value("path", Json())) : QString();
    const QString method = base.is_object() ? jsonString(base.value("method", Json())) : QString();
    return applyColumnWrite(state, method, fullPath, op.patch(), ownerId, result);
}

ColumnState applyColumnWrite(const ColumnState &state, const QString &method, const QString &fullPath, const Json &body,
                             const QString &ownerId, const std::optional<Json> &result) {
    // Both patterns are anchored at each end, so a longer path that merely contains one of them is
    // not taken for it.
    static const QRegularExpression groupOrder(QStringLiteral("^/api/groups/([A-Za-z0-9_-]+)/reorder$"));
    static const QRegularExpression columnPath(QStringLiteral("^/api/columns/([0-9]+)$"));

    // The query is split off before matching: /api/columns/2?moveTo=0 gives the path
    // /api/columns/2 and the query moveTo=0, which only the deletion reads.
    const qsizetype q = fullPath.indexOf(QLatin1Char('?'));
    const QString path = q < 0 ? fullPath : fullPath.left(q);
    const QString query = q < 0 ? QString() : fullPath.mid(q + 1);

    if (path == QLatin1String("/api/groups/reorder-columns")) return reorderGroups(state, body);
    if (const auto m = groupOrder.match(path); m.hasMatch()) return reorderTasks(state, m.captured(1), body);
    if (const auto m = columnPath.match(path); m.hasMatch()) {
        bool ok = false;
        const qint64 index = m.captured(1).toLongLong(&ok);
        // The pattern admits any number of digits, so an index too large for qint64 is turned away
        // here.
        if (!ok) return state;
        // Every method other than DELETE is treated as a write of the column; the two reorder
        // routes above do not look at the method.
        if (method == QLatin1String("DELETE")) return deleteColumn(state, index, query, ownerId);
        return writeColumn(state, index, body, result);
    }
    return state;
}

} // namespace zidurez
