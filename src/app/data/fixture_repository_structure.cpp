// Demo structure writes: groups, sprints, documents and canvas columns, read from the method, path
// and body the server would get; and the state changes of groups and sprints.
#include "app/data/fixture_repository.h"
#include "app/data/fixture_repository_support.h"

#include "app/core/clock.h"
#include "app/core/errors.h"
#include "app/models/json_read.h"

#include <QCoreApplication>
#include <QUrlQuery>

namespace zidurez {

using namespace fixture;
namespace jr = jsonread;

namespace {

QString groupNotAvailable() {
    return QCoreApplication::translate("FixtureZidurezRepository", "Group not available.");
}

// The whole text must be a decimal number that fits 64 bits: "3" gives 3, while "3a", an empty
// text or an overflow gives nothing.
std::optional<qint64> integerText(const QString &text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Lays the body over the stored group and returns a new record; without a stored group the
// defaults take its place. Nothing is written to the list here, so a value of the wrong type
// throws while the stored group is still whole. A body with a title alone keeps the colour, column
// and dates.
TaskGroup buildGroup(const QString &id, const TaskGroup *existing, const Json &body, const QString &now) {
    // A value the body doesn't give falls back to the stored one, so these helpers can't clear a
    // field by leaving it out.
    const auto pick = [&](const char *key, const std::optional<QString> &old) {
        const auto given = bodyValue([&] { return jr::optionalText(body, key); });
        return given ? given : old;
    };
    const auto pickBool = [&](const char *key, const std::optional<bool> &old) {
        const auto given = bodyValue([&] { return jr::optionalBool(body, key); });
        return given ? given : old;
    };
    const auto pickInt = [&](const char *key, const std::optional<qint64> &old) {
        const auto given = bodyValue([&] { return jr::optionalIntegerPart(body, key); });
        return given ? given : old;
    };
    TaskGroup::Fields old = existing ? existing->fields() : TaskGroup::Fields{};
    TaskGroup::Fields f;
    f.id = id;
    // An edited group keeps its owner, which matters for groups shared with the user; a new one
    // belongs to the demo user.
    f.userId = existing ? old.userId : QString::fromLatin1(kUserId);
    f.updatedAt = now;
    f.title = pick("title", existing ? std::optional<QString>(old.title) : std::nullopt).value_or(QString());
    f.description = pick("description", old.description);
    f.color = pick("color", old.color);
    f.urgency = pick("urgency", old.urgency);
    f.completedAt = pick("completedAt", old.completedAt);
    f.archiveStatus = pick("archiveStatus", old.archiveStatus);
    f.focusSubcategoriesEnabled = pickBool("focusSubcategoriesEnabled", old.focusSubcategoriesEnabled);
    f.columnIndex = pickInt("columnIndex", old.columnIndex);
    f.positionInColumn = pickInt("positionInColumn", old.positionInColumn);
    f.status = pick("status", old.status).value_or(QStringLiteral("pending"));
    f.completed = pickBool("completed", old.completed).value_or(false);
    f.archived = pickBool("archived", old.archived).value_or(false);
    // Leaving the due date out means keeping it, so clearing it needs a signal of its own: an
    // empty text. That case is caught before pick sees it.
    const Json *dueDate = jr::find(body, "dueDate");
    f.dueDate = dueDate && dueDate->is_string() && dueDate->get<std::string>().empty()
                    ? std::nullopt
                    : pick("dueDate", old.dueDate);
    // Custom status, owner, sharing and task order are not the body's to change here.
    f.customStatusId = old.customStatusId;
    f.owner = old.owner;
    f.sharedVia = old.sharedVia;
    f.taskIds = old.taskIds;
    f.sharedWithMe = old.sharedWithMe;
    return TaskGroup(std::move(f));
}

// Merges the body into the stored sprint in the same way as buildGroup. A new sprint must name its
// group, while a change may leave the group out and keep the stored one.
Sprint buildSprint(const QString &id, const Sprint *existing, const Json &body) {
    Sprint::Fields old = existing ? existing->fields() : Sprint::Fields{};
    Sprint::Fields f;
    f.id = id;
    const auto groupId = bodyValue([&] { return jr::optionalText(body, "groupId"); });
    if (!groupId && !existing)
        malformed();
    f.groupId = groupId ? *groupId : old.groupId;
    const auto name = bodyValue([&] { return jr::optionalText(body, "name"); });
    f.name = name ? *name : old.name;
    const auto icon = bodyValue([&] { return jr::optionalText(body, "icon"); });
    f.icon = icon ? icon : old.icon;
    const auto order = bodyValue([&] { return jr::optionalIntegerPart(body, "order"); });
    f.order = order ? order : old.order;
    // Status, custom status, completion time and urgency are carried over whatever the body says;
    // the first three change through applyEntityState. A sprint without a stored status starts as
    // pending.
    f.urgency = old.urgency;
    f.customStatusId = old.customStatusId;
    f.completedAt = old.completedAt;
    f.status = old.status ? old.status : std::optional<QString>(QStringLiteral("pending"));
    f.userId = QString::fromLatin1(kUserId);
    return Sprint(std::move(f));
}

TaskDocument buildDocument(const QString &id, const TaskDocument *existing, const Json &body) {
    TaskDocument::Fields old = existing ? existing->fields() : TaskDocument::Fields{};
    TaskDocument::Fields f;
    f.id = id;
    f.userId = QString::fromLatin1(kUserId);
    const auto text = [&](const char *key, const std::optional<QString> &previous) {
        const auto given = bodyValue([&] { return jr::optionalText(body, key); });
        return given ? given : previous;
    };
    const auto flag = [&](const char *key, const std::optional<bool> &previous) {
        const auto given = bodyValue([&] { return jr::optionalBool(body, key); });
        return given ? given : previous;
    };
    // Unlike text and flag, this ends in a real list: when neither the body nor the stored
    // document has one, the result is empty rather than absent.
    const auto list = [&](const char *key, const std::optional<QStringList> &previous) {
        const auto given = bodyValue([&] { return jr::optionalIdList(body, key); });
        return given ? *given : previous.value_or(QStringList());
    };
    f.title = text("title", existing ? std::optional<QString>(old.title) : std::nullopt).value_or(QString());
    // The content has its own save path; metadata writes never touch it.
    f.content = old.content;
    f.contentRevision = old.contentRevision;
    f.createdAt = old.createdAt;
    f.updatedAt = old.updatedAt;
    f.status = text("status", old.status);
    f.urgency = text("urgency", old.urgency);
    f.isFavorite = flag("isFavorite", old.isFavorite).value_or(false);
    f.skipWorkflowCheck = flag("skipWorkflowCheck", old.skipWorkflowCheck);
    f.isBlocked = flag("isBlocked", old.isBlocked);
    f.blockingReason = text("blockingReason", old.blockingReason);
    // Here the presence of the key decides, not its value. A key whose value reads as nothing
    // clears the custom status, and a missing key keeps it.
    f.customStatusId = jr::has(body, "customStatusId")
                           ? bodyValue([&] { return jr::optionalText(body, "customStatusId"); })
                           : old.customStatusId;
    f.tagIds = list("tagIds", old.tagIds);
    f.linkedTaskIds = list("linkedTaskIds", old.linkedTaskIds);
    // The stored list is a plain list, not an optional one, so it is wrapped to fit the helper.
    f.linkedGroupIds = list("linkedGroupIds", existing ? std::optional<QStringList>(old.linkedGroupIds)
                                                        : std::nullopt);
    // True for new and changed documents alike, because the line above has just settled the list,
    // even if it is empty.
    f.linkedGroupIdsKnown = true;
    return TaskDocument(std::move(f));
}

// The placements of a column reorder, all read before any is applied.
struct Placement {
    QString id;
    qint64 column;
    qint64 position;
};

// One element that isn't an object, or that lacks an id or a number, throws and discards the whole
// list. An id that matches no group is not checked here; applyStructure skips it.
std::vector<Placement> readPlacements(const Json &body) {
    const Json *groups = jr::find(body, "groups");
    if (!groups || !groups->is_array())
        malformed();
    std::vector<Placement> out;
    for (const Json &element : *groups) {
        if (!element.is_object())
            malformed();
        out.push_back(Placement{bodyValue([&] { return jr::requiredText(element, "id"); }),
                                bodyValue([&] { return jr::requiredIntegerPart(element, "columnIndex"); }),
                                bodyValue([&] { return jr::requiredIntegerPart(element, "positionInColumn"); })});
    }
    return out;
}

} // namespace

// There is no co_await between the start and the end of the change, so no other coroutine on the
// same thread can see it half done.
QCoro::Task<> FixtureZidurezRepository::mutateStructure(QString method, QString path, Json body) {
    _check();
    applyStructure(method, path, body);
    co_return;
}

// The order of the routes matters. The column reorder comes first, because its path has the form
// of a group path and would otherwise be taken for a group with the id "reorder-columns". Columns
// and the task order of a group follow, and the general create, change and delete code comes last.
void FixtureZidurezRepository::applyStructure(const QString &method, const QString &path, const Json &body) {
    // The query is cut off before the path is split, so that it doesn't end up in the last
    // segment: /api/columns/3?moveTo=1 gives the route /api/columns/3 and the query moveTo=1.
    const qsizetype queryStart = path.indexOf(QLatin1Char('?'));
    const QString route = queryStart < 0 ? path : path.left(queryStart);
    const QUrlQuery query(queryStart < 0 ? QString() : path.mid(queryStart + 1));
    // Bound to the body itself: a conditional with a temporary on one side would copy the body (a
    // group's whole task order) into a temporary first.
    static const Json kNoFields = Json::object();
    const Json &map = body.is_object() ? body : kNoFields;
    const bool isDelete = method == u"DELETE";

    if (route == u"/api/groups/reorder-columns") {
        // Every placement is read first, so a damaged list moves no group at all.
        for (const Placement &placement : readPlacements(map))
            if (TaskGroup *group = firstWithId(m_s.groups, placement.id))
                *group = group->copyWith(std::nullopt, placement.column, placement.position);
        return;
    }

    const QStringList segments = route.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (segments.size() == 3 && segments[0] == u"api" && segments[1] == u"columns") {
        const std::optional<qint64> index = integerText(segments[2]);
        if (!index)
            malformed();
        // Columns are found by their index, not by their id. The iterator stays valid through the
        // write below because nothing changes the vector before it is used.
        const auto column = std::find_if(m_s.columns.begin(), m_s.columns.end(),
                                         [&](const CanvasColumn &c) { return c.index() == *index; });
        // Any method but DELETE writes the column, and a column that doesn't exist yet is created
        // rather than refused.
        if (!isDelete) {
            const auto title = bodyValue([&] { return jr::optionalText(map, "title"); });
            // A description key in the body replaces the stored text even when its value reads as
            // nothing, so it can be cleared. The title has no such case: without a given one, the
            // stored title stays.
            const std::optional<QString> description =
                jr::has(map, "description") ? bodyValue([&] { return jr::optionalText(map, "description"); })
                : column != m_s.columns.end() ? column->description()
                                              : std::nullopt;
            // An existing column keeps its id. A new one is named after its index, so index 4
            // gives column-4.
            CanvasColumn record(column != m_s.columns.end() ? column->id()
                                                            : QStringLiteral("column-") + QString::number(*index),
                                title ? *title : (column != m_s.columns.end() ? column->title() : QString()),
                                *index, description);
            if (column != m_s.columns.end())
                *column = std::move(record);
            else
                m_s.columns.push_back(std::move(record));
            return;
        }
        if (column == m_s.columns.end())
            refuse(404, QCoreApplication::translate("FixtureZidurezRepository", "Column not available."));
        // Without a moveTo, the groups of the deleted column go to column 0. A moveTo that isn't a
        // number is refused here, before the column is removed.
        qint64 target = 0;
        if (query.hasQueryItem(QStringLiteral("moveTo"))) {
            const auto moveTo = integerText(query.queryItemValue(QStringLiteral("moveTo")));
            if (!moveTo)
                malformed();
            target = *moveTo;
        }
        // Erasing invalidates the iterator found above, so from here on the column is known by its
        // index alone.
        std::erase_if(m_s.columns, [&](const CanvasColumn &c) { return c.index() == *index; });
        // A group without a column index counts as being in column 0. With
        // /api/columns/2?moveTo=1, the groups of column 2 get index 1, and the other columns keep
        // their own indexes.
        for (TaskGroup &group : m_s.groups)
            if (group.columnIndex().value_or(0) == *index)
                group = group.copyWith(std::nullopt, target);
        return;
    }

    // Empty parts are kept this time, so the leading slash yields an empty first piece:
    // /api/groups/g1 becomes "", api, groups, g1. The collection is therefore piece 2 and the id
    // piece 3, one further than in segments.
    const QStringList pieces = route.split(QLatin1Char('/'));
    const QString collection = pieces.size() > 2 ? pieces[2] : QString();
    // The given list replaces the whole stored order; it isn't merged with it. A body without a
    // list is malformed, and the group then keeps its order.
    if (collection == u"groups" && pieces.size() == 5 && pieces[4] == u"reorder") {
        TaskGroup *group = firstWithId(m_s.groups, pieces[3]);
        if (!group)
            refuse(404, groupNotAvailable());
        const Json *taskIds = jr::find(map, "taskIds");
        if (!taskIds || !taskIds->is_array())
            malformed();
        *group = group->copyWith(std::nullopt, std::nullopt, std::nullopt, jr::textElements(*taskIds));
        return;
    }

    // A path without an id creates a record: /api/groups with the counter at 4 gives
    // demo-groups-4. The counter moves before the body is read, so a refused body leaves a gap in
    // the numbers.
    const bool creation = pieces.size() < 4;
    const QString id = creation ? QStringLiteral("demo-") + collection + QLatin1Char('-') +
                                      QString::number(m_s.nextStructure++)
                                : pieces[3];
    // A change names a record that must be there; writing it anyway would bring back, blank, a
    // record that someone else deleted.
    const bool change = !creation && !isDelete && method != u"POST";

    if (collection == u"groups") {
        const TaskGroup *existing = firstWithId(m_s.groups, id);
        // Deleting an id that isn't in the list is not an error; the list simply stays as it was.
        if (isDelete) {
            removeWithId(m_s.groups, id);
            return;
        }
        if (change && !existing)
            refuse(404, groupNotAvailable());
        // The new record is built before the old one is removed. existing points into the list and
        // would dangle after the removal, and a malformed body must throw while the old group is
        // still there.
        TaskGroup group = buildGroup(id, existing, map, nowText());
        removeWithId(m_s.groups, id);
        // A changed group is put back at the end, so a write also moves it to the last place in
        // the list.
        m_s.groups.push_back(std::move(group));
    } else if (collection == u"sprints") {
        // A POST takes the sprint's id from the body, so the caller chooses it and the generated
        // id goes unused. If a sprint with that id exists, the POST updates it, because change is
        // false for a POST.
        const QString sprintId =
            method == u"POST" ? bodyValue([&] { return jr::requiredText(map, "id"); }) : id;
        const Sprint *existing = firstWithId(m_s.sprints, sprintId);
        if (isDelete) {
            removeWithId(m_s.sprints, sprintId);
            return;
        }
        if (change && !existing)
            refuse(404, QCoreApplication::translate("FixtureZidurezRepository", "Sprint not available."));
        Sprint sprint = buildSprint(sprintId, existing, map);
        removeWithId(m_s.sprints, sprintId);
        m_s.sprints.push_back(std::move(sprint));
    } else if (collection == u"documents") {
        const TaskDocument *existing = firstWithId(m_s.documents, id);
        if (isDelete) {
            removeWithId(m_s.documents, id);
            return;
        }
        if (change && !existing)
            refuse(404, QCoreApplication::translate("FixtureZidurezRepository", "Document not available."));
        // buildDocument copies the content and its revision from the stored document, so it too
        // has to run before the removal.
        TaskDocument document = buildDocument(id, existing, map);
        removeWithId(m_s.documents, id);
        m_s.documents.push_back(std::move(document));
    } else {
        // An unknown collection throws an ArgumentError rather than a refusal with a status. A
        // path too short to name a collection ends here as well.
        throw ArgumentError(QCoreApplication::translate("FixtureZidurezRepository", "Entity not supported"));
    }
}

// applyEntityState refuses any type other than group and sprint, so whatever isn't a group at the
// second lookup is a sprint. The record is looked up again after the change, and the reply shows
// it as stored.
QCoro::Task<Json> FixtureZidurezRepository::mutateFixtureEntityState(QString type, QString id, QString status,
                                                                    std::optional<QString> customStatusId) {
    _check();
    applyEntityState(type, id, status, customStatusId);
    if (type == u"group") {
        const TaskGroup *group = firstWithId(m_s.groups, id);
        co_return group ? group->toJson() : Json();
    }
    const Sprint *sprint = firstWithId(m_s.sprints, id);
    co_return sprint ? sprint->toJson() : Json();
}

void FixtureZidurezRepository::applyEntityState(const QString &type, const QString &id, const QString &status,
                                                const std::optional<QString> &customStatusId) {
    // One reading of the time serves both fields, so a newly completed record has equal completion
    // and update times.
    const QString now = nowText();
    const bool completed = status == u"completed";
    if (type == u"group") {
        TaskGroup *group = firstWithId(m_s.groups, id);
        // A missing group and an archived one get the same refusal, so an archived group can't
        // change status here.
        if (!group || group->archived().value_or(false))
            refuse(403, groupNotAvailable());
        TaskGroup::Fields f = group->fields();
        f.status = status;
        f.customStatusId = customStatusId;
        f.completed = completed;
        // Completing a group that is already completed keeps its first completion time; any other
        // status clears it, so completing it again later takes a new time.
        f.completedAt = completed ? std::optional<QString>(f.completedAt.value_or(now)) : std::nullopt;
        f.updatedAt = now;
        *group = TaskGroup(std::move(f));
    } else if (type == u"sprint") {
        Sprint *sprint = firstWithId(m_s.sprints, id);
        if (!sprint)
            refuse(404, QCoreApplication::translate("FixtureZidurezRepository", "Sprint not available."));
        Sprint::Fields f = sprint->fields();
        f.status = status;
        f.customStatusId = customStatusId;
        f.completedAt = completed ? std::optional<QString>(f.completedAt.value_or(now)) : std::nullopt;
        f.updatedAt = now;
        // The sprint's sharing marks are reset on a status change, whereas a group keeps its own
        // through the copied fields.
        f.sharedWithMe = false;
        f.sharedVia.reset();
        *sprint = Sprint(std::move(f));
    } else {
        refuse(400, QCoreApplication::translate("FixtureZidurezRepository", "Invalid type."));
    }
}

} // namespace zidurez
