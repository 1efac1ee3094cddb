// Workspace tags: written straight to the server, applied locally once it answered.

#include "app/core/errors.h"
#include "app/data/api_client.h"
#include "app/data/fixture_repository.h"
#include "app/data/repository.h"
#include "app/data/zidurez_exception.h"
#include "app/state/controller/controller_errors.h"
#include "app/state/controller/zidurez_controller.h"

#include <QCoreApplication>

namespace zidurez {

namespace {

QString tagPath(const QString &id) { return QStringLiteral("/api/tags/") + encodeUriComponent(id); }

// POST of a new tag; a reply that is not a tag fails like a refused write.
QCoro::Task<Json> createTagRequest(ZidurezApiClient *client, Json body) {
    auto request = client->request(QStringLiteral("POST"), QStringLiteral("/api/tags"), body);
    Json reply = co_await std::move(request);
    if (!reply.is_object()) throw FormatError(QStringLiteral("tag"));
    FocusTag::fromJson(reply); // throws on a map that is not a tag
    co_return reply;
}

} // namespace

// Being offline rules out every tag write, even in demo mode, because these writes are not queued
// for later. The user check also protects createWorkspaceTag, whose demo branch dereferences
// m_session.user.
bool ZidurezController::canManageTags() const {
    return m_session.user && !m_sync.offline && (_apiClient() || _demoMode());
}

// A tag with a missing or empty user id counts as the user's own. Only a tag naming somebody else
// is refused, or one naming anybody while no user is signed in.
bool ZidurezController::_ownTag(const FocusTag &tag) const {
    return !tag.userId() || tag.userId()->isEmpty() || (m_session.user && *tag.userId() == m_session.user->id());
}

// An empty name or color ends in a plain false with no error message, unlike a refusal inside
// _tagWrite, which sets one and notifies. The name is trimmed first, so one made of spaces counts
// as empty.
QCoro::Task<bool> ZidurezController::createWorkspaceTag(QString name, QString color) {
    name = name.trimmed();
    if (name.isEmpty() || color.isEmpty()) co_return false;
    const Json body = {{"name", name}, {"color", color}};
    TagRequest server = [body](ZidurezApiClient &client) { return createTagRequest(&client, body); };
    TagLocal local = [this, name, color](const Json &reply) {
        // With a client the reply is already known to be an object, since createTagRequest throws
        // otherwise. Without one _tagWrite passes a null reply, and the tag is built here with an
        // id from the clock, so 1500 microseconds since the epoch would give "tag-demo-1500".
        const FocusTag tag = reply.is_object()
                                 ? FocusTag::fromJson(reply)
                                 : FocusTag(QStringLiteral("tag-demo-%1").arg(m_clock->now().microsecondsSinceEpoch()),
                                            name, color, m_session.user->id());
        const auto &tags = m_data.tags.items();
        // A realtime event may have brought the new tag before the reply did.
        if (std::any_of(tags.begin(), tags.end(), [&](const FocusTag &t) { return t.id() == tag.id(); })) return;
        std::vector<FocusTag> next = m_data.tags.toVector();
        next.push_back(tag);
        m_data.tags = std::move(next);
    };
    // No local mark is passed because the id is unknown until the server replies; the duplicate
    // check above covers an event that arrives first.
    auto write = _tagWrite(std::move(server), std::move(local));
    co_return co_await std::move(write);
}

QCoro::Task<bool> ZidurezController::updateWorkspaceTag(FocusTag tag, QString color, QString name) {
    name = name.trimmed();
    if (name.isEmpty() || color.isEmpty() || !_ownTag(tag)) co_return false;
    const QString id = tag.id();
    const Json body = {{"name", name}, {"color", color}};
    const QString path = tagPath(id);
    TagRequest server = [path, body](ZidurezApiClient &client) {
        return client.request(QStringLiteral("PUT"), path, body);
    };
    // The reply is ignored and the submitted name and color are applied. The owner comes from the
    // entry in the current list, not from the tag passed in, and if the tag has left the list
    // meanwhile nothing is added back.
    TagLocal local = [this, id, name, color](const Json &) {
        std::vector<FocusTag> next;
        for (const FocusTag &t : m_data.tags) next.push_back(t.id() == id ? FocusTag(id, name, color, t.userId()) : t);
        m_data.tags = std::move(next);
    };
    auto write = _tagWrite(std::move(server), std::move(local), id);
    co_return co_await std::move(write);
}

QCoro::Task<bool> ZidurezController::deleteWorkspaceTag(FocusTag tag) {
    if (!_ownTag(tag)) co_return false;
    const QString id = tag.id();
    const QString path = tagPath(id);
    TagRequest server = [path](ZidurezApiClient &client) { return client.request(QStringLiteral("DELETE"), path); };
    TagLocal local = [this, id](const Json &) { _dropTagLocal(id); };
    auto write = _tagWrite(std::move(server), std::move(local), id);
    co_return co_await std::move(write);
}

// Removes the tag from the tag list and from whatever carries it. The task and document lists are
// replaced only if at least one entry has the tag, so deleting an unused tag leaves both
// untouched.
void ZidurezController::_dropTagLocal(const QString &id) {
    std::vector<FocusTag> tags;
    for (const FocusTag &t : m_data.tags) {
        if (t.id() != id) tags.push_back(t);
    }
    m_data.tags = std::move(tags);

    // Tasks and documents lose the tag here too, without a write of their own: the server already
    // dropped it from them.
    const auto &tasks = m_data.tasks.items();
    if (std::any_of(tasks.begin(), tasks.end(), [&](const TaskItem &t) { return t.tagIds().contains(id); })) {
        std::vector<TaskItem> next;
        next.reserve(tasks.size());
        for (const TaskItem &task : tasks) {
            if (!task.tagIds().contains(id)) {
                next.push_back(task);
                continue;
            }
            // A task is rebuilt through its JSON form with only tagIds changed: ["a","b","a"]
            // without "a" becomes ["b"]. The order of the remaining ids is kept.
            Json raw = task.toJson();
            Json kept = Json::array();
            for (const Json &tagId : raw.value("tagIds", Json::array())) {
                if (tagId != Json(id)) kept.push_back(tagId);
            }
            raw["tagIds"] = kept;
            next.push_back(TaskItem::fromJson(raw));
        }
        m_data.tasks = std::move(next);
    }
    const auto &documents = m_data.documents.items();
    if (std::any_of(documents.begin(), documents.end(),
                    [&](const TaskDocument &d) { return d.tagIds() && d.tagIds()->contains(id); })) {
        std::vector<TaskDocument> next;
        next.reserve(documents.size());
        for (const TaskDocument &document : documents) {
            if (!document.tagIds() || !document.tagIds()->contains(id)) {
                next.push_back(document);
                continue;
            }
            TaskDocument::Fields f = document.fields();
            // Dereferencing tagIds is fine because documents without a list were passed through
            // above. A document that loses its last tag keeps an empty list, not an absent one.
            f.tagIds->removeAll(id);
            next.push_back(TaskDocument(std::move(f)));
        }
        m_data.documents = std::move(next);
    }
}

QCoro::Task<bool> ZidurezController::reorderWorkspaceTags(QStringList ids) {
    Json list = Json::array();
    for (const QString &id : ids) list.push_back(id);
    const Json body = {{"tagIds", list}};
    TagRequest server = [body](ZidurezApiClient &client) {
        return client.request(QStringLiteral("PUT"), QStringLiteral("/api/tags/reorder"), body);
    };
    TagLocal local = [this, ids](const Json &) {
        std::vector<FocusTag> next = m_data.tags.toVector();
        const qsizetype missing = ids.size(); // tags the list omits follow every listed one
        auto position = [&](const FocusTag &t) {
            const qsizetype i = ids.indexOf(t.id());
            return i < 0 ? missing : i;
        };
        // The sort must be stable, since all unlisted tags share one position. With tags a, b, c,
        // d and ids [c, a], c gets 0, a gets 1, and b and d both get 2, giving c, a, b, d.
        std::stable_sort(next.begin(), next.end(),
                         [&](const FocusTag &a, const FocusTag &b) { return position(a) < position(b); });
        m_data.tags = std::move(next);
    };
    // The mark is a fixed word because a reorder concerns the whole list and has no single tag id.
    auto write = _tagWrite(std::move(server), std::move(local), QStringLiteral("tags-reorder"));
    co_return co_await std::move(write);
}

// Common path of the four tag writes: check permission, send, then run the local change. If the
// server call throws, local has not run, so there is nothing to roll back.
QCoro::Task<bool> ZidurezController::_tagWrite(TagRequest server, TagLocal local, QString localMark) {
    if (!canManageTags()) {
        m_session.errorMessage = QCoreApplication::translate("ZidurezController", "Permission or data for this action hasn't been confirmed.");
        _notify();
        co_return false;
    }
    // Both are captured before the first suspension, so that code after it can tell whether the
    // controller still exists and the session is still the same.
    const qint64 epoch = m_session.sessionEpoch;
    const QPointer<ZidurezController> self(this);
    std::exception_ptr error;
    try {
        // The realtime echo of this write may arrive before the reply does: it is this client's own
        // change, not a foreign one.
        if (!localMark.isEmpty()) _markLocal(localMark);
        Json reply;
        if (ZidurezApiClient *client = _apiClient()) {
            auto send = server(*client);
            reply = co_await std::move(send);
        }
        // The server may have accepted the write by now, but its result belongs to a session that
        // has ended, so it is neither applied nor reported.
        if (!_alive(self, epoch)) co_return false;
        local(reply);
        // The demo repository answers the next load from its own list: it takes the new one.
        if (_demoMode()) m_repository->fixtureRepository()->replaceFixtureTags(m_data.tags.toVector());
        if (!localMark.isEmpty()) _markLocal(localMark);
        ++m_data.localRevision;
        _notify();
        co_return true;
    } catch (...) {
        error = std::current_exception();
    }
    // Checked again because the exception may surface after a suspension; an error from an earlier
    // session must not show up in the current one.
    if (!_alive(self, epoch)) co_return false;
    m_session.errorMessage = errorText(error, QCoreApplication::translate("ZidurezController", "Couldn't save the tag."));
    _notify();
    co_return false;
}

} // namespace zidurez
