// Demo sharing: shares granted and received, invitations, and the advanced permissions of groups.
#include "app/data/fixture_repository.h"
#include "app/data/fixture_repository_support.h"

#include "app/core/errors.h"
#include "app/models/json_read.h"

#include <QCoreApplication>

namespace zidurez {

using namespace fixture;
namespace jr = jsonread;

namespace {

QString requestFailed() {
    return QCoreApplication::translate("FixtureZidurezRepository", "The request couldn't be completed.");
}

// The key and the two access texts are decoded as UTF-8 because they may hold accents and middle
// dots; kind and role are plain ASCII words, for which Latin-1 is enough.
SimpleShareMember member(const char *key, const char *kind, QString email, std::optional<QString> userId,
                         std::optional<QString> name, const char *role, const char *before, const char *after,
                         bool widens) {
    SimpleShareMember::Fields f;
    f.key = QString::fromUtf8(key);
    f.kind = QString::fromLatin1(kind);
    f.email = std::move(email);
    f.userId = std::move(userId);
    f.name = std::move(name);
    f.currentRole = QString::fromLatin1(role);
    f.before = QString::fromUtf8(before);
    f.after = QString::fromUtf8(after);
    f.widens = widens;
    return SimpleShareMember(std::move(f));
}

// What the group's people would keep or gain when it goes back to simple sharing.
std::vector<SimpleShareMember> simpleMembers() {
    std::vector<SimpleShareMember> out;
    out.push_back(member("member:demo-rocio", "member", rocioEmail(), QStringLiteral("demo-rocio"),
                         QStringLiteral("Rocio (ejemplo)"), "editor",
                         "ve solo sus tareas · puede crear (se asigna) · edita solo las suyas",
                         "ve todas las tareas · puede crear · edita todas", true));
    out.push_back(member("member:demo-mateo", "member", mateoEmail(), QStringLiteral("demo-mateo"),
                         QStringLiteral("Mateo (ejemplo)"), "viewer",
                         "ve todas las tareas · no crea tareas · no edita",
                         "ve todas las tareas · no crea tareas · no edita", false));
    // This key is built from the address at run time, while member() takes its key as a character
    // pointer. The record is therefore made with a blank key, its fields are copied out, and the
    // key is filled in before the final record is built.
    SimpleShareMember::Fields pending =
        member("", "pending", inviteeEmail(), std::nullopt, std::nullopt, "commenter",
               "invitación pendiente · ve solo sus tareas", "invitación pendiente · ve todas las tareas", true)
            .fields();
    pending.key = QStringLiteral("pending:") + inviteeEmail();
    out.emplace_back(std::move(pending));
    return out;
}

// The id is the one applyShare looks for when an invitation is accepted. The group belongs to
// demo-mateo, so advancedState reports the user as not its owner and mutateAdvancedPermissions
// refuses it with a 403.
TaskGroup acceptedGroup() {
    TaskGroup::Fields f;
    f.id = QStringLiteral("group-shared-2");
    f.userId = QStringLiteral("demo-mateo");
    f.title = QStringLiteral("Rediseño del sitio web");
    f.color = QStringLiteral("#3b82f6");
    f.status = QStringLiteral("pending");
    f.completed = false;
    f.archived = false;
    f.columnIndex = 0;
    f.positionInColumn = 1;
    f.sharedWithMe = true;
    f.sharedVia = QStringLiteral("group");
    f.owner = mateoOwner();
    return TaskGroup(std::move(f));
}

} // namespace

// The arguments are taken by value so that the coroutine frame owns them. A refusal thrown by
// applyShare is kept in the task and reaches the caller when the task is awaited.
QCoro::Task<> FixtureZidurezRepository::mutateShare(QString method, QString path, Json body) {
    _check();
    applyShare(method, path, body);
    co_return;
}

// The shape of the path picks the case: a POST to /api/shares grants a share, and a POST with four
// segments ending in "respond" answers a received one. Whatever is left takes the third segment as
// the id of a granted share. For example, /api/shares/share-5/respond splits into api, shares,
// share-5 and respond.
void FixtureZidurezRepository::applyShare(const QString &method, const QString &path, const Json &body) {
    // A body that isn't an object is read as one without keys. The conditional yields a temporary
    // here, and binding it to the reference keeps it alive until the function ends.
    const Json &map = body.is_object() ? body : Json::object();
    const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const bool post = method == u"POST";

    if (post && segments == QStringList{QStringLiteral("api"), QStringLiteral("shares")}) {
        // The number is taken before the body is read, so a malformed request uses one up without
        // adding a share. With the counter at 7, a bad request followed by a good one stores
        // share-8.
        const QString id = QStringLiteral("share-") + QString::number(m_s.nextShare++);
        ShareInvitation::Fields f;
        f.id = id;
        f.ownerId = QString::fromLatin1(kUserId);
        f.granteeEmail = bodyValue([&] { return jr::requiredText(map, "granteeEmail"); }).trimmed().toLower();
        f.resourceType = bodyValue([&] { return jr::requiredText(map, "resourceType"); });
        f.resourceId = bodyValue([&] { return jr::requiredText(map, "resourceId"); });
        f.role = bodyValue([&] { return jr::optionalText(map, "role"); }).value_or(QStringLiteral("viewer"));
        f.viewOwnTasksOnly = jr::trueOnly(map, "viewOwnTasksOnly");
        f.editOwnTasksOnly = jr::trueOnly(map, "editOwnTasksOnly");
        f.status = QStringLiteral("pending");
        m_s.ownedShares.emplace_back(std::move(f));
        return;
    }

    const QString shareId = segments.size() > 2 ? segments[2] : QString();
    if (post && segments.size() == 4 && segments[3] == u"respond") {
        // An unknown id and an invitation that was already answered get the same 409, so a second
        // answer can't change the first.
        ShareInvitation *share = firstWithId(m_s.receivedShares, shareId);
        if (!share || !share->isPending())
            refuse(409, QCoreApplication::translate("FixtureZidurezRepository",
                                                    "The invitation is no longer pending"));
        // Any decision other than "accept" declines the invitation, a missing one included.
        const bool accepted = jr::textIfText(map, "decision") == u"accept";
        const ShareInvitation::Fields &old = share->fields();
        ShareInvitation::Fields f;
        f.id = old.id;
        f.ownerId = old.ownerId;
        f.granteeEmail = old.granteeEmail;
        f.resourceType = old.resourceType;
        f.resourceId = old.resourceId;
        f.resourceTitle = old.resourceTitle;
        f.role = old.role;
        f.owner = old.owner;
        f.status = accepted ? QStringLiteral("active") : QStringLiteral("declined");
        // Accepting ties the invitation to the demo user; declining leaves whatever user id it
        // had.
        f.granteeUserId = accepted ? std::optional<QString>(QString::fromLatin1(kUserId)) : old.granteeUserId;
        // Worked out while old still describes the invitation as it was, because the next
        // statement replaces the stored record.
        const bool joinsGroup = accepted && old.resourceType == u"group" && old.resourceId == u"group-shared-2";
        *share = ShareInvitation(std::move(f));
        // The group is added once: if it is already in the list, accepting changes the invitation
        // alone.
        if (joinsGroup && !firstWithId(m_s.groups, QStringLiteral("group-shared-2")))
            m_s.groups.push_back(acceptedGroup());
        return;
    }

    // From here on the id is looked up among the shares the user granted, not the received ones.
    // DELETE and PUT change the share found; another method leaves it as it is.
    ShareInvitation *share = firstWithId(m_s.ownedShares, shareId);
    if (!share)
        refuse(404, QCoreApplication::translate("FixtureZidurezRepository", "Share not found"));
    if (method == u"DELETE") {
        removeWithId(m_s.ownedShares, shareId);
    } else if (method == u"PUT") {
        const ShareInvitation::Fields &old = share->fields();
        ShareInvitation::Fields f;
        f.id = old.id;
        f.ownerId = old.ownerId;
        f.granteeEmail = old.granteeEmail;
        f.granteeUserId = old.granteeUserId;
        f.resourceType = old.resourceType;
        f.resourceId = old.resourceId;
        f.resourceTitle = old.resourceTitle;
        f.status = old.status;
        // A role or flag the body doesn't give keeps its stored value. A value of the wrong type
        // throws before the new record is assigned, so the share is then left unchanged.
        f.role = bodyValue([&] { return jr::optionalText(map, "role"); }).value_or(old.role);
        f.viewOwnTasksOnly = bodyValue([&] { return jr::optionalBool(map, "viewOwnTasksOnly"); })
                                 .value_or(old.viewOwnTasksOnly);
        f.editOwnTasksOnly = bodyValue([&] { return jr::optionalBool(map, "editOwnTasksOnly"); })
                                 .value_or(old.editOwnTasksOnly);
        *share = ShareInvitation(std::move(f));
    }
}

// The caller gets a copy of the list, so a later answer to an invitation doesn't show in it.
std::vector<ShareInvitation> FixtureZidurezRepository::fixtureReceivedShares() const {
    _check();
    return m_s.receivedShares;
}

std::vector<ShareInvitation> FixtureZidurezRepository::fixtureOwnedShares() const {
    _check();
    return m_s.ownedShares;
}

// Both the read and the replies to a change are built here, so they follow the same rules. An
// unknown group is a 404. For a group of someone else, isOwner is false, which also turns off
// editable, canEnable and the preview.
AdvancedPermissionsState FixtureZidurezRepository::advancedState(const QString &groupId, bool previewSimple) const {
    const TaskGroup *group = firstWithId(m_s.groups, groupId);
    if (!group)
        refuse(404, requestFailed());
    AdvancedPermissionsState::Fields f;
    f.groupId = groupId;
    f.isOwner = group->userId() == u"demo-user";
    f.enabled = m_s.advancedGroups.contains(groupId);
    f.frozen = false;
    f.editable = f.isOwner;
    f.canEnable = f.isOwner && !f.enabled;
    // The preview needs all three: it was asked for, the user owns the group, and advanced
    // permissions are on. mutateAdvancedPermissions passes false, so its replies leave it out.
    if (previewSimple && f.isOwner && f.enabled)
        f.simpleMembers = simpleMembers();
    return AdvancedPermissionsState(std::move(f));
}

Json FixtureZidurezRepository::fixtureAdvancedPermissions(const QString &groupId, bool previewSimple) const {
    _check();
    return advancedState(groupId, previewSimple).toJson();
}

// The state taken first describes the group before the change and decides who may act. After a
// change the reply is built again, since that first state would still show the old setting.
Json FixtureZidurezRepository::mutateAdvancedPermissions(const QString &groupId, const Json &body) {
    _check();
    const AdvancedPermissionsState state = advancedState(groupId, false);
    if (!state.isOwner())
        refuse(403, requestFailed());
    const auto action = jr::textIfText(body, "action");
    // This can't be null: advancedState has already refused an unknown id with a 404.
    TaskGroup *group = firstWithId(m_s.groups, groupId);
    if (action == u"enable") {
        // Enabling twice is not an error; the second call returns the current state and changes
        // nothing.
        if (state.enabled())
            return state.toJson();
        // The set of ids and the group's own record change together, here and when going back to
        // simple sharing; advancedState reads enabled from the set.
        m_s.advancedGroups.insert(groupId);
        *group = group->copyWith(true);
        return advancedState(groupId, false).toJson();
    }
    if (action == u"simple" && jr::trueOnly(body, "confirm")) {
        // Going back to simple sharing needs a decision for every person the preview showed; a
        // different set means the caller looked at a preview that is out of date.
        QSet<QString> keys;
        // The keys go into a set, so their order and repeats don't matter. Without a decisions
        // list the set stays empty and fails the comparison below.
        if (const Json *decisions = jr::find(body, "decisions"); decisions && decisions->is_array())
            for (const Json &decision : *decisions)
                if (const Json *key = jr::find(decision, "key"))
                    keys.insert(key->is_string() ? jsonString(*key) : jsonQText(*key));
        QSet<QString> expected;
        for (const SimpleShareMember &person : simpleMembers())
            expected.insert(person.key());
        // The match must be exact. The preview lists three people, so sending two of their keys,
        // or all three and one more, gives a 409 and leaves advanced permissions on.
        if (keys != expected)
            refuse(409, requestFailed(), QStringLiteral("ADVANCED_SIMPLE_STALE"));
        m_s.advancedGroups.remove(groupId);
        *group = group->copyWith(false);
        return advancedState(groupId, false).toJson();
    }
    // Reached for an unknown action, and for "simple" without a true confirm. refuse doesn't
    // return, so no value is needed here.
    refuse(400, requestFailed());
}

} // namespace zidurez
