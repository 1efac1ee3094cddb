/*
 * Keeps, for each group with a view, the tags carried by its readable documents, drawn from the
 * workspace, a local cache and the server. A load takes a token of user, session, counters and
 * group fingerprint, publishes trusted cached tags, then fetches, rewrites the cache entry and
 * publishes the answer; after its suspensions it checks the token again and ends if anything
 * moved. Invalidations and prunes raise those counters and change the cache in their own
 * transactions; failed ones are kept, and a later load that finds its group blocked runs them
 * again. New workspaces enter through updateProjection, which compares fingerprints from before
 * and after to decide which groups to prune and reload.
 */
#include "app/state/documents/group_document_tags.h"

#include "app/core/date_time.h"
#include "app/core/detach.h"
#include "app/data/group_document_tags_api.h"
#include "app/data/repository.h"
#include "app/data/workspace_store.h"
#include "app/data/zidurez_exception.h"
#include "app/models/workspace.h"
#include "app/state/controller/zidurez_controller.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

namespace zidurez {

namespace {

QString secureCopyText() {
    return QCoreApplication::translate("GroupDocumentTags", "Couldn't update the secure local copy.");
}

// A missing or non-numeric epoch reads as 0, so the first invalidation of a fresh record writes 1.
// A fractional number is cut toward zero: 4.0 reads as 4.
qint64 epochOf(const Json &record) {
    const auto it = record.find("epoch");
    if (it == record.end() || !it->is_number())
        return 0;
    return it->is_number_integer() ? it->get<qint64>() : qint64(it->get<double>());
}

// Returns a copy: a caller that changes it must put it back under "entries" before saving the
// record. Anything but an object reads as no entries.
Json entriesOf(const Json &record) {
    const auto it = record.find("entries");
    return it != record.end() && it->is_object() ? *it : Json::object();
}

// The list order is kept, and fingerprint compares the resulting text, so callers pass the sorted
// refs of refsOf.
Json refsJson(const std::vector<GroupDocumentTagRef> &refs) {
    Json list = Json::array();
    for (const GroupDocumentTagRef &ref : refs)
        list.push_back(ref.toJson());
    return list;
}

Json tagsJson(const std::vector<FocusTag> &tags) {
    Json list = Json::array();
    for (const FocusTag &tag : tags)
        list.push_back(tag.toJson());
    return list;
}

QString utcNowText() { return DateTime::systemNow().toUtc().toIso8601String(); }

// Lets a plain lambda or a conditional hand back a finished task without being a coroutine itself.
QCoro::Task<> completedTask() { co_return; }

// Ends a load early once the view says why (overtaken, blocked, nothing to read with). Deliberately
// not a std::exception: a real failure of the reader or the store must never be mistaken for it.
struct LoadEnded {};

} // namespace

// Cache objects are made anew for each use, so what they share lives in the serials. Without a
// passed set the controller makes its own and shares none with other instances.
GroupDocumentTagsController::GroupDocumentTagsController(GroupDocumentTagsApi *api, std::shared_ptr<WorkspaceStore> store,
                                                         std::optional<QUrl> origin,
                                                         std::shared_ptr<GroupDocumentTagsCacheSerials> serials,
                                                         Callbacks callbacks, QObject *parent)
    : QObject(parent), m_api(api), m_store(std::move(store)), m_origin(std::move(origin)),
      m_serials(serials ? std::move(serials) : std::make_shared<GroupDocumentTagsCacheSerials>()),
      m_callbacks(std::move(callbacks)) {
    // Nothing is being maintained yet. Loads and settled() wait on this completion, so it has to
    // start out completed or the first load would not get past its wait.
    m_maintenance.complete();
}

// The cache listener is registered under this object as its key, so it has to be taken off before
// the object goes.
GroupDocumentTagsController::~GroupDocumentTagsController() { detach(); }

// ---- what the workspace knows -------------------------------------------------------------------

std::optional<TaskGroup> GroupDocumentTagsController::readableGroup(const QString &groupId) const {
    // An unknown group and one the user may not read give the same empty result, and callers treat
    // both as no access.
    for (const TaskGroup &group : m_groups)
        if (group.id() == groupId && m_callbacks.canRead(QStringLiteral("group"), groupId))
            return group;
    return std::nullopt;
}

// The group's documents as far as tags go. A document with unknown links, no tag list or no read
// access is left out, so its tags count as not carried.
std::vector<GroupDocumentTagRef> GroupDocumentTagsController::refsOf(const QString &groupId) const {
    std::vector<GroupDocumentTagRef> refs;
    for (const TaskDocument &document : m_documents) {
        if (document.linkedGroupIdsKnown() && document.linkedGroupIds().contains(groupId) && document.tagIds() &&
            m_callbacks.canRead(QStringLiteral("document"), document.id()))
            refs.push_back(GroupDocumentTagRef::fromDocument(document));
    }
    // Sorting by id makes the fingerprint independent of the order in which the workspace lists
    // its documents; otherwise a mere reordering would set off a prune and a reload.
    std::stable_sort(refs.begin(), refs.end(), [](const auto &a, const auto &b) { return a.id < b.id; });
    return refs;
}

// A tag is identified by owner and id together, since two users may have the same tag id.
// Documents of u1 with t1 and t2 and of u2 with t1 give three keys: (u1,t1), (u1,t2), (u2,t1).
QSet<GroupTagKey> GroupDocumentTagsController::allowedKeys(const std::vector<GroupDocumentTagRef> &refs) const {
    QSet<GroupTagKey> keys;
    for (const GroupDocumentTagRef &ref : refs)
        for (const QString &tag : ref.tags)
            keys.insert({ref.ownerId, tag});
    return keys;
}

// Drops tags that no readable document of the group carries under its own owner. For a repeated
// key the first place is kept but the last value wins: t1 red, t2, t1 blue becomes t1 blue, t2.
// publish relies on this to let later sources override earlier ones.
std::vector<FocusTag> GroupDocumentTagsController::filterTags(const QString &groupId,
                                                              const std::vector<FocusTag> &tags) const {
    const QSet<GroupTagKey> allowed = allowedKeys(refsOf(groupId));
    std::vector<FocusTag> out;
    QHash<GroupTagKey, size_t> at;
    for (const FocusTag &tag : tags) {
        // Without an owner no key can be formed. privateTags fills in the owner for the user's own
        // tags before it calls this.
        if (!tag.userId())
            continue;
        const GroupTagKey key{*tag.userId(), tag.id()};
        if (!allowed.contains(key))
            continue;
        const auto found = at.constFind(key);
        if (found != at.constEnd()) {
            out[*found] = tag;
        } else {
            at.insert(key, out.size());
            out.push_back(tag);
        }
    }
    return out;
}

// The user's own tags from the workspace. One without an owner is taken as the current user's and
// rebuilt with that id, so that filterTags can match it. Signed out, there are none.
std::vector<FocusTag> GroupDocumentTagsController::privateTags(const QString &groupId) const {
    const std::optional<QString> user = m_callbacks.currentUserId();
    if (!user)
        return {};
    std::vector<FocusTag> own;
    for (const FocusTag &tag : m_tags)
        if (!tag.userId() || *tag.userId() == *user)
            own.emplace_back(tag.id(), tag.name(), tag.color(), *user);
    return filterTags(groupId, own);
}

// Puts the user's own tags before the given ones, so where both hold a key the given version is
// shown. An empty `source` leaves the view's source as it was, for calls that only filter again.
void GroupDocumentTagsController::publish(const QString &groupId, const std::vector<FocusTag> &tags,
                                          std::optional<QString> source) {
    std::vector<FocusTag> all = privateTags(groupId);
    all.insert(all.end(), tags.begin(), tags.end());
    GroupDocumentTagsView &shown = view(groupId);
    shown.tags = filterTags(groupId, all);
    QSet<GroupTagKey> keys;
    for (const FocusTag &tag : shown.tags)
        keys.insert({tag.userId().value_or(QString()), tag.id()});
    // The selection may hold only tags that are shown. A leftover key would make matchesSelection
    // go on filtering by a tag the view no longer lists.
    for (auto it = shown.selection.begin(); it != shown.selection.end();) {
        if (!keys.contains(*it))
            it = shown.selection.erase(it);
        else
            ++it;
    }
    if (source)
        shown.source = *source;
}

// Text that changes when the group's owner, its readability or the owners, links or tags of its
// readable documents change. An unreadable group gives null for id and owner, so losing access
// changes the text even when the refs stay the same.
QString GroupDocumentTagsController::fingerprint(const QString &groupId) const {
    const std::optional<TaskGroup> group = readableGroup(groupId);
    Json list = Json::array();
    list.push_back(group ? Json(group->id().toStdString()) : Json(nullptr));
    list.push_back(group ? Json(group->userId().toStdString()) : Json(nullptr));
    list.push_back(refsJson(refsOf(groupId)));
    return toQString(jsonText(list));
}

// ---- views and selection ------------------------------------------------------------------------

GroupDocumentTagsView &GroupDocumentTagsController::view(const QString &groupId) {
    // An id enters m_order and m_views together. updateProjection and the invalidation of all
    // groups walk m_order, so a view missing there would be passed over.
    if (!m_views.contains(groupId)) {
        m_order << groupId;
        m_views.insert(groupId, GroupDocumentTagsView{});
    }
    return m_views[groupId];
}

// Does not check that the tag is shown; the next publish removes a key that is not. Listeners are
// not notified here.
void GroupDocumentTagsController::select(const QString &groupId, const FocusTag &tag, bool on) {
    const GroupTagKey key{tag.userId().value_or(QString()), tag.id()};
    if (on)
        view(groupId).selection.insert(key);
    else
        view(groupId).selection.remove(key);
}

bool GroupDocumentTagsController::selected(const QString &groupId, const FocusTag &tag) const {
    const auto it = m_views.constFind(groupId);
    return it != m_views.constEnd() && it->selection.contains({tag.userId().value_or(QString()), tag.id()});
}

// The tag must belong to the document's owner and be carried by both the document passed in and
// this controller's own copy of it in the group. When the two copies differ, a tag found in just
// one of them does not count.
bool GroupDocumentTagsController::documentHas(const QString &groupId, const TaskDocument &document,
                                              const GroupTagKey &key) const {
    if (key.ownerId != document.userId() || !document.tagIds() || !document.tagIds()->contains(key.tagId))
        return false;
    for (const GroupDocumentTagRef &ref : refsOf(groupId))
        if (ref.id == document.id() && ref.ownerId == document.userId() && ref.tags.contains(key.tagId))
            return true;
    return false;
}

// Selected tags combine with "and": with t1 and t2 selected, a document carrying only t1 is left
// out. A group without a view, or with nothing selected, lets each document through.
bool GroupDocumentTagsController::matchesSelection(const QString &groupId, const TaskDocument &document) const {
    const auto it = m_views.constFind(groupId);
    if (it == m_views.constEnd())
        return true;
    for (const GroupTagKey &key : it->selection)
        if (!documentHas(groupId, document, key))
            return false;
    return true;
}

// The tags come in the order of the group's view; a group without a view yields none.
std::vector<FocusTag> GroupDocumentTagsController::tagsForDocument(const QString &groupId,
                                                                   const TaskDocument &document) const {
    std::vector<FocusTag> carried;
    const auto it = m_views.constFind(groupId);
    if (it == m_views.constEnd())
        return carried;
    for (const FocusTag &tag : it->tags)
        if (documentHas(groupId, document, {tag.userId().value_or(QString()), tag.id()}))
            carried.push_back(tag);
    return carried;
}

// ---- the cache ----------------------------------------------------------------------------------

std::optional<GroupDocumentTagsCache> GroupDocumentTagsController::cacheFor(const QString &userId) const {
    // Empty means that there is no store or no origin to scope it by, and the controller then
    // works without a local copy. Callers that have checked both may dereference the result
    // directly.
    if (!m_store || !m_origin)
        return std::nullopt;
    return GroupDocumentTagsCache(m_store, WorkspaceScope{*m_origin, userId}, m_serials->forStore(m_store));
}

// Keeps one listener, for the current account and origin. Calling it again for the same pair does
// nothing; a change of either moves the listener to the new cache.
void GroupDocumentTagsController::listen(const QString &userId) {
    if (!m_store || !m_origin)
        return;
    const QString origin = WorkspaceScope{*m_origin, userId}.originText();
    if (m_attached && m_attachedUser == userId && m_attachedOrigin == origin)
        return;
    detach();
    m_attached = cacheFor(userId);
    m_attachedUser = userId;
    m_attachedOrigin = origin;
    QPointer<GroupDocumentTagsController> self(this);
    m_attached->listen(this, [self](std::optional<QString> groupId) {
        if (!self)
            return;
        // Another instance of this account changed the cache: what this one shows may be gone.
        ++self->m_accessEpoch;
        // A message without a group concerns the whole cache, so all groups with a view are
        // emptied.
        const QStringList groups = groupId ? QStringList{*groupId} : self->m_order;
        for (const QString &id : groups) {
            // The generation rises even for a group without a view, so that a token already taken
            // for it stops being valid.
            ++self->m_generations[id];
            if (self->m_views.contains(id))
                self->deny(id);
        }
        self->m_callbacks.notify();
    });
}

void GroupDocumentTagsController::detach() {
    if (m_attached)
        m_attached->unlisten(this);
    m_attached.reset();
    m_attachedUser.clear();
    m_attachedOrigin.clear();
}

// Tags and selection are cleared together, which keeps the selection within what is shown. It also
// ends the refresh mark itself, since raising the generation keeps an overtaken load from doing
// so.
void GroupDocumentTagsController::deny(const QString &groupId) {
    GroupDocumentTagsView &shown = view(groupId);
    shown.tags.clear();
    shown.selection.clear();
    shown.refreshing = false;
    shown.source = QStringLiteral("none");
    shown.state = QStringLiteral("denied");
}

// A cached tag is kept only when the documents still vouch for it. If the cache has d1 of u1 with
// t1 and t2, and d1 now carries t1 and t3, only (u1,t1) is trusted: t2 is gone and t3 has no
// cached proof. A document that changed owner vouches for nothing. A malformed entry yields no
// tags.
std::vector<FocusTag> GroupDocumentTagsController::cachedTags(const QString &groupId, const Json &entry) const {
    const auto refs = entry.find("refs");
    const auto tags = entry.find("tags");
    if (refs == entry.end() || !refs->is_array() || tags == entry.end() || !tags->is_array())
        return {};
    QHash<QString, GroupDocumentTagRef> current;
    for (const GroupDocumentTagRef &ref : refsOf(groupId))
        current.insert(ref.id, ref);
    QSet<GroupTagKey> trusted;
    for (const Json &cached : *refs) {
        if (!cached.is_object())
            continue;
        const auto id = cached.find("id");
        const auto owner = cached.find("ownerId");
        const auto linksKnown = cached.find("linksKnown");
        const auto tagsKnown = cached.find("tagsKnown");
        const auto groups = cached.find("groups");
        const auto cachedTagIds = cached.find("tags");
        // The stored JSON may have any shape, so types are checked before get, which throws on a
        // mismatch. The two "known" marks must be the JSON value true; 1 or "true" does not count.
        if (id == cached.end() || !id->is_string() || owner == cached.end() || !owner->is_string() ||
            linksKnown == cached.end() || *linksKnown != true || tagsKnown == cached.end() || *tagsKnown != true ||
            groups == cached.end() || !groups->is_array() || cachedTagIds == cached.end() || !cachedTagIds->is_array())
            continue;
        // The cached ref must itself have placed the document in this group when it was stored;
        // being in the group now is not enough.
        bool inGroup = false;
        for (const Json &g : *groups)
            inGroup = inGroup || (g.is_string() && toQString(g.get<std::string>()) == groupId);
        if (!inGroup)
            continue;
        const auto ref = current.constFind(toQString(id->get<std::string>()));
        const QString ownerId = toQString(owner->get<std::string>());
        if (ref == current.constEnd() || ref->ownerId != ownerId)
            continue;
        for (const Json &tag : *cachedTagIds) {
            if (!tag.is_string())
                continue;
            const QString tagId = toQString(tag.get<std::string>());
            if (ref->tags.contains(tagId))
                trusted.insert({ownerId, tagId});
        }
    }
    std::vector<FocusTag> kept;
    for (const Json &tag : *tags) {
        if (!tag.is_object())
            continue;
        const FocusTag read = FocusTag::fromJson(tag);
        if (read.userId() && trusted.contains({*read.userId(), read.id()}))
            kept.push_back(read);
    }
    return kept;
}

// ---- reading ------------------------------------------------------------------------------------

std::optional<GroupDocumentTagsReadToken> GroupDocumentTagsController::token(const QString &groupId) {
    // Starts a new read, so it changes state: raising the generation makes earlier tokens of the
    // same group invalid, and the newest load wins. Signed out or without read access it returns
    // empty and raises nothing.
    const std::optional<QString> user = m_callbacks.currentUserId();
    if (!user || !readableGroup(groupId))
        return std::nullopt;
    // Listening begins before the counters are read, so a change reported by another instance from
    // then on voids this token.
    listen(*user);
    const qint64 generation = ++m_generations[groupId];
    GroupDocumentTagsReadToken token;
    token.userId = *user;
    token.origin = m_origin ? WorkspaceScope{*m_origin, *user}.originText() : QString();
    token.sessionKey = m_callbacks.sessionKey();
    token.accessEpoch = m_accessEpoch;
    token.generation = generation;
    token.fingerprint = fingerprint(groupId);
    const std::optional<GroupDocumentTagsCache> cache = cacheFor(*user);
    token.cacheGeneration = cache ? cache->generation() : 0;
    return token;
}

// True while everything the token recorded still holds. Any of it can move while a coroutine is
// suspended, so a load asks again before it touches the view or the cache. The fingerprint walks
// the documents and therefore comes last, after the cheap comparisons.
bool GroupDocumentTagsController::valid(const QString &groupId, const GroupDocumentTagsReadToken &token) const {
    const std::optional<QString> user = m_callbacks.currentUserId();
    if (!user || *user != token.userId)
        return false;
    const QString origin = m_origin ? WorkspaceScope{*m_origin, *user}.originText() : QString();
    if (origin != token.origin || m_callbacks.sessionKey() != token.sessionKey || m_accessEpoch != token.accessEpoch ||
        m_generations.value(groupId) != token.generation)
        return false;
    const std::optional<GroupDocumentTagsCache> cache = cacheFor(token.userId);
    if ((cache ? cache->generation() : 0) != token.cacheGeneration)
        return false;
    return fingerprint(groupId) == token.fingerprint && readableGroup(groupId).has_value();
}

void GroupDocumentTagsController::load(const QString &groupId) {
    zidurez::detach(detachedLoad(QPointer<GroupDocumentTagsController>(this), groupId));
}

QCoro::Task<> GroupDocumentTagsController::detachedLoad(QPointer<GroupDocumentTagsController> self, QString groupId) {
    if (!self)
        co_return;
    auto loading = self->loadGroup(std::move(groupId));
    co_await std::move(loading);
}

// Waits for the maintenance that is newest at the time of the call. It waits on a copy, because
// startMaintenance may replace the member meanwhile.
QCoro::Task<> GroupDocumentTagsController::settled() {
    SharedCompletion<void> maintenance = m_maintenance;
    co_await maintenance;
}

// Runs one load from token to final state. After each co_await `self` is tested before use, as the
// controller may be gone, and then the token.
QCoro::Task<> GroupDocumentTagsController::loadGroup(QString groupId) {
    const std::optional<GroupDocumentTagsReadToken> maybe = token(groupId);
    if (!maybe)
        co_return;
    const GroupDocumentTagsReadToken tok = *maybe;
    QPointer<GroupDocumentTagsController> self(this);
    {
        // The reference is confined to this block because the views can change during a
        // suspension; later steps fetch the view again.
        GroupDocumentTagsView &shown = view(groupId);
        shown.refreshing = true;
        shown.state = QStringLiteral("refreshing");
        shown.error.reset();
    }
    m_callbacks.notify();
    // Copied before the first suspension. As long as valid() finds the fingerprint unchanged these
    // still describe the group, so the hash and the cache entry can be built from them later.
    const std::optional<TaskGroup> group = readableGroup(groupId);
    const std::vector<GroupDocumentTagRef> refs = refsOf(groupId);
    std::optional<GroupDocumentTagsCache> cache = cacheFor(tok.userId);
    const QString groupOwner = group ? group->userId() : QString();

    // Uses `self` without testing it, so it may be called only where the test has been made since
    // the last suspension.
    const auto setView = [&](const QString &state, std::optional<QString> error) {
        GroupDocumentTagsView &shown = self->view(groupId);
        shown.state = state;
        shown.error = std::move(error);
    };

    // C++ does not allow co_await inside a catch handler, so a 401 is only noted there and the
    // logout runs after the try block.
    bool signOut = false;
    try {
        {
            // A running invalidation or prune has to finish first, or the load could read the
            // entry that is about to be removed or narrowed.
            SharedCompletion<void> maintenance = m_maintenance;
            co_await maintenance;
        }
        if (!self || !self->valid(groupId, tok))
            throw LoadEnded{};
        if (cache && cache->blocked(groupId)) {
            // Its own failed invalidation is run again first; another's pending one blocks.
            auto retry = self->retryOwnInvalidation(groupId, tok.userId);
            co_await std::move(retry);
            if (!self || !self->valid(groupId, tok))
                throw LoadEnded{};
            // The result of the retry is not used; the cache itself is asked again, since an
            // invalidation of another instance can still block the group. The load then stops
            // before it reads the cache or asks the server.
            if (cache->blocked(groupId)) {
                setView(QStringLiteral("stale"), secureCopyText());
                throw LoadEnded{};
            }
        }
        // The record's epoch as this load read it. writeEntry compares it, so an invalidation
        // saved between the read and the write is noticed.
        auto readEpoch = std::make_shared<std::optional<qint64>>();
        // Without a cache there is nothing to write, which counts as written, so the server's
        // answer is still published as current.
        bool written = !cache;
        if (cache) {
            QPointer<GroupDocumentTagsController> reader = self;
            auto read = cache->transact([reader, groupId, tok, groupOwner, readEpoch](std::shared_ptr<Json> record) {
                // The transaction may begin only after a wait, so the token is checked inside it
                // as well. The record is read here and not saved.
                if (reader && reader->valid(groupId, tok)) {
                    *readEpoch = epochOf(*record);
                    const Json entries = entriesOf(*record);
                    const auto entry = entries.find(groupId.toStdString());
                    bool usable = false;
                    if (entry != entries.end() && entry->is_object()) {
                        const auto owner = entry->find("groupOwner");
                        const auto tags = entry->find("tags");
                        // An entry stored under another group owner is not used, even if its tags
                        // are well formed.
                        usable = owner != entry->end() && owner->is_string() &&
                                 toQString(owner->get<std::string>()) == groupOwner &&
                                 tags != entry->end() && tags->is_array();
                    }
                    if (usable) {
                        const std::vector<FocusTag> trusted = reader->cachedTags(groupId, *entry);
                        if (reader->valid(groupId, tok))
                            reader->publish(groupId, trusted, QStringLiteral("cache"));
                    } else if (reader->valid(groupId, tok)) {
                        // With no usable entry only the user's own tags are shown until the server
                        // answers, and the view's source stays as it was.
                        reader->publish(groupId, {}, std::nullopt);
                    }
                }
                return completedTask();
            });
            co_await std::move(read);
        }
        if (!self || !self->valid(groupId, tok))
            throw LoadEnded{};
        // The tags published from the cache stay on screen. Neither case is a failure, so no error
        // text is set.
        if (self->m_callbacks.isOffline() || !self->m_api) {
            setView(self->m_callbacks.isOffline() ? QStringLiteral("offline") : QStringLiteral("stale"), std::nullopt);
            throw LoadEnded{};
        }
        auto fetching = self->m_api->loadGroupDocumentTags(groupId);
        const std::vector<FocusTag> answer = co_await std::move(fetching);
        if (!self || !self->valid(groupId, tok))
            throw LoadEnded{};
        // Filtered before it is stored or shown: a tag in the answer that no readable document
        // here carries goes neither into the cache nor into the view.
        const std::vector<FocusTag> serverTags = self->filterTags(groupId, answer);
        const QString fetchedAt = utcNowText();
        auto hashing = groupDocumentTagsHash(groupId, groupOwner, refs);
        const QString hash = co_await std::move(hashing);
        if (!self || !self->valid(groupId, tok))
            throw LoadEnded{};
        if (cache) {
            auto wrote = std::make_shared<bool>(false);
            QPointer<GroupDocumentTagsController> writer = self;
            const GroupDocumentTagsCache handle = *cache;
            Json entry = Json::object();
            entry["groupId"] = groupId.toStdString();
            entry["groupOwner"] = group ? Json(groupOwner.toStdString()) : Json(nullptr);
            entry["fetchedAt"] = fetchedAt.toStdString();
            entry["dependencyHash"] = hash.toStdString();
            entry["accessEpoch"] = tok.accessEpoch;
            entry["refs"] = refsJson(refs);
            entry["tags"] = tagsJson(serverTags);
            // The work is handed to a coroutine that takes its arguments by value, so they live in
            // its own frame. Captures of a coroutine lambda belong to the lambda object and could
            // be gone after a suspension.
            auto write = cache->transact([writer, groupId, tok, readEpoch, entry, handle, wrote](std::shared_ptr<Json> record) {
                return writeEntry(writer, groupId, tok, *readEpoch, entry, handle, wrote, record);
            });
            co_await std::move(write);
            written = *wrote;
        }
        if (!self || !self->valid(groupId, tok))
            throw LoadEnded{};
        // The token held but nothing was saved, as when the record was read at epoch 4 and a
        // maintenance has since saved 5. The answer is not published and the user is asked to try
        // again.
        if (!written) {
            setView(QStringLiteral("stale"),
                    QCoreApplication::translate("GroupDocumentTags", "The tags changed. Try again."));
        } else {
            self->publish(groupId, serverTags, QStringLiteral("server"));
            setView(QStringLiteral("current"), std::nullopt);
        }
    } catch (const ZidurezException &error) {
        if (self && self->valid(groupId, tok)) {
            // A 401 concerns the session and signs out. A 403 or 404 means that the group is no
            // longer open to this user, so its view is emptied and its cached entry removed. With
            // any other status the shown tags stay, marked offline or stale.
            const std::optional<int> status = error.status();
            if (status == 401) {
                signOut = true;
            } else if (status == 403 || status == 404) {
                self->invalidate(groupId);
            } else {
                setView(self->m_callbacks.isOffline() ? QStringLiteral("offline") : QStringLiteral("stale"),
                        QCoreApplication::translate("GroupDocumentTags", "Couldn't update the tags."));
            }
        }
    } catch (const LoadEnded &) {
        // The view already says why.
    } catch (...) {
        if (self && self->valid(groupId, tok))
            setView(QStringLiteral("stale"),
                    QCoreApplication::translate("GroupDocumentTags", "Couldn't update the tags or their local copy."));
    }
    if (signOut && self) {
        auto logout = self->m_callbacks.logout();
        co_await std::move(logout);
    }
    if (!self)
        co_return;
    // Only the newest load of the group, in the same session, closes its refresh.
    if (self->m_callbacks.currentUserId() == std::optional<QString>(tok.userId) &&
        self->m_callbacks.sessionKey() == tok.sessionKey && self->m_generations.value(groupId) == tok.generation) {
        GroupDocumentTagsView &shown = self->view(groupId);
        shown.refreshing = false;
        // The token can fail while this is still the group's newest load, for example when an
        // invalidation of another group raised the shared access epoch. The load then ended
        // without setting a state, and "refreshing" would remain for good.
        if (!self->valid(groupId, tok) && shown.state == u"refreshing")
            shown.state = QStringLiteral("stale");
        self->m_callbacks.notify();
    }
}

// Runs inside a cache transaction and replaces just this group's entry. It gives up silently when
// the token or the record's epoch has moved; the caller learns this from `wrote`, which is set
// only after the save has finished.
QCoro::Task<> GroupDocumentTagsController::writeEntry(QPointer<GroupDocumentTagsController> self, QString groupId,
                                                      GroupDocumentTagsReadToken tok, std::optional<qint64> readEpoch,
                                                      Json entry, GroupDocumentTagsCache cache, std::shared_ptr<bool> wrote,
                                                      std::shared_ptr<Json> record) {
    if (!self || !self->valid(groupId, tok) || epochOf(*record) != readEpoch.value_or(0))
        co_return;
    Json entries = entriesOf(*record);
    entries[groupId.toStdString()] = entry;
    (*record)["entries"] = entries;
    if (!self || !self->valid(groupId, tok))
        co_return;
    auto save = cache.save(*record);
    co_await std::move(save);
    *wrote = true;
}

// ---- invalidating -------------------------------------------------------------------------------

void GroupDocumentTagsController::invalidate(const std::optional<QString> &groupId) {
    // Read before notify, whose listeners may change who is signed in; the cache to clear is that
    // of the user at the time of the call.
    const std::optional<QString> user = m_callbacks.currentUserId();
    ++m_accessEpoch;
    const QStringList affected = groupId ? QStringList{*groupId} : m_order;
    for (const QString &id : affected) {
        ++m_generations[id];
        if (m_views.contains(id))
            deny(id);
    }
    m_callbacks.notify();
    if (!m_store || !m_origin || !user)
        return;
    GroupDocumentTagsCache cache = *cacheFor(*user);
    // The serial is taken before the transaction starts and handed back to completeInvalidation
    // once saved. A retry reuses it, so the retry completes this same invalidation.
    FailedInvalidation pending{groupId, cache.invalidateGeneration(groupId, this), false};
    startMaintenance(invalidationTransaction(cache, pending), pending, affected);
}

// Unlike invalidate, it leaves the view on screen and narrows the stored entry instead of removing
// it. Raising the access epoch voids the loads under way, including those of other groups. The
// group's own generation is left to the caller.
void GroupDocumentTagsController::prune(const QString &groupId) {
    const std::optional<QString> user = m_callbacks.currentUserId();
    const std::optional<TaskGroup> group = readableGroup(groupId);
    ++m_accessEpoch;
    if (!m_store || !m_origin || !user || !group)
        return;
    GroupDocumentTagsCache cache = *cacheFor(*user);
    FailedInvalidation pending{groupId, cache.invalidateGeneration(groupId, this), true};
    startMaintenance(invalidationTransaction(cache, pending), pending, {groupId});
}

// The cache transaction of an invalidation (the entries of the group, or all, removed) or of a prune
// (the group's entry narrowed to what its documents now carry); completes the pending invalidation
// once saved. True when saved.
QCoro::Task<bool> GroupDocumentTagsController::invalidationTransaction(GroupDocumentTagsCache cache,
                                                                        FailedInvalidation pending) {
    QPointer<GroupDocumentTagsController> self(this);
    std::optional<QString> hash;
    std::vector<GroupDocumentTagRef> refs;
    QString groupOwner;
    // Only a prune needs refs and hash. They are made ready before the transaction opens, because
    // hashing can suspend.
    if (pending.prune && pending.groupId) {
        refs = refsOf(*pending.groupId);
        if (const std::optional<TaskGroup> group = readableGroup(*pending.groupId))
            groupOwner = group->userId();
        auto hashing = groupDocumentTagsHash(*pending.groupId, groupOwner, refs);
        hash = co_await std::move(hashing);
        if (!self)
            co_return false;
    }
    auto saved = std::make_shared<bool>(false);
    QPointer<GroupDocumentTagsController> owner = self;
    auto transaction = cache.transact([owner, cache, pending, refs, hash, saved](std::shared_ptr<Json> record) {
        return maintenanceBody(owner, cache, pending, refs, hash, saved, record);
    });
    co_await std::move(transaction);
    co_return *saved;
}

// The epoch rises in each case, so a load that read the record at 4 finds 5 and drops its write.
// Removing entries does not use the controller, so an invalidation still goes through after the
// controller is gone; narrowing an entry needs it.
QCoro::Task<> GroupDocumentTagsController::maintenanceBody(QPointer<GroupDocumentTagsController> self,
                                                           GroupDocumentTagsCache cache, FailedInvalidation pending,
                                                           std::vector<GroupDocumentTagRef> refs,
                                                           std::optional<QString> hash, std::shared_ptr<bool> saved,
                                                           std::shared_ptr<Json> record) {
    (*record)["epoch"] = epochOf(*record) + 1;
    Json entries = entriesOf(*record);
    if (!pending.prune) {
        if (pending.groupId)
            entries.erase(pending.groupId->toStdString());
        else
            entries = Json::object();
    } else if (pending.groupId && self) {
        const std::string key = pending.groupId->toStdString();
        const auto it = entries.find(key);
        if (it != entries.end() && it->is_object() && it->contains("tags") && (*it)["tags"].is_array()) {
            Json entry = *it;
            // cachedTags judges by the documents held now, `refs` by those held when the
            // transaction was prepared. A tag must pass both, so the stored tags fit the refs
            // stored beside them.
            const std::vector<FocusTag> trusted = self->cachedTags(*pending.groupId, entry);
            const QSet<GroupTagKey> allowed = self->allowedKeys(refs);
            std::vector<FocusTag> kept;
            for (const FocusTag &tag : trusted)
                if (tag.userId() && allowed.contains({*tag.userId(), tag.id()}))
                    kept.push_back(tag);
            entry["tags"] = tagsJson(kept);
            entry["refs"] = refsJson(refs);
            entry["dependencyHash"] = hash.value_or(QString()).toStdString();
            entries[key] = entry;
        }
    }
    (*record)["entries"] = entries;
    auto save = cache.save(*record);
    co_await std::move(save);
    *saved = true;
    // Reached only after a finished save. If the save throws, `saved` stays false and the
    // invalidation stays pending, to be run again under the same serial.
    cache.completeInvalidation(pending.groupId, pending.serial);
}

// Each maintenance gets a fresh completion. Loads that start from now on wait for this one; those
// already holding an earlier completion keep waiting for that one.
void GroupDocumentTagsController::startMaintenance(QCoro::Task<bool> transaction, FailedInvalidation failed,
                                                   QStringList affected) {
    SharedCompletion<void> done;
    m_maintenance = done;
    zidurez::detach(runMaintenance(QPointer<GroupDocumentTagsController>(this), std::move(transaction), done, failed,
                                   std::move(affected)));
}

// Turns an exception into a failed save, so nothing escapes the detached task and `done` is
// completed on every outcome.
QCoro::Task<> GroupDocumentTagsController::runMaintenance(QPointer<GroupDocumentTagsController> self,
                                                          QCoro::Task<bool> transaction, SharedCompletion<void> done,
                                                          FailedInvalidation failed, QStringList affected) {
    bool saved = false;
    try {
        saved = co_await std::move(transaction);
    } catch (...) {
        saved = false;
    }
    if (self && !saved) {
        self->m_failed.push_back(failed);
        for (const QString &id : affected) {
            // view() would create a missing view, so a group that has none is skipped first.
            if (!self->m_views.contains(id))
                continue;
            GroupDocumentTagsView &shown = self->view(id);
            // An invalidation has already emptied the view through deny. A prune left it on
            // screen, so when its save fails the tags are cleared here.
            if (failed.prune) {
                shown.tags.clear();
                shown.selection.clear();
            }
            shown.error = secureCopyText();
        }
        self->m_callbacks.notify();
    }
    // Completed only after the failure is in m_failed, so that a load waiting for this finds it
    // there and can retry it.
    done.complete();
}

// A passing store failure must not block the group until some other invalidation completes: the
// load runs this instance's own failed transactions for the group again, under their serials.
QCoro::Task<bool> GroupDocumentTagsController::retryOwnInvalidation(QString groupId, QString userId) {
    // True when each covering invalidation was saved, also when there was none to run.
    QPointer<GroupDocumentTagsController> self(this);
    const std::optional<GroupDocumentTagsCache> cache = cacheFor(userId);
    if (!cache)
        co_return false;
    // Works on a copy, as m_failed can grow or shrink during the waits. An entry without a group
    // covers all groups and so this one too.
    std::vector<FailedInvalidation> covering;
    for (const FailedInvalidation &failed : m_failed)
        if (!failed.groupId || *failed.groupId == groupId)
            covering.push_back(failed);
    bool all = true;
    for (const FailedInvalidation &failed : covering) {
        bool saved = false;
        try {
            auto again = self->invalidationTransaction(*cache, failed);
            saved = co_await std::move(again);
        } catch (...) {
            saved = false;
        }
        if (!self)
            co_return false;
        if (saved) {
            // Removed by serial rather than by position, since the list may have changed while the
            // transaction ran.
            auto &list = self->m_failed;
            list.erase(std::remove_if(list.begin(), list.end(),
                                      [&failed](const FailedInvalidation &f) { return f.serial == failed.serial; }),
                       list.end());
        }
        all = all && saved;
    }
    co_return all;
}

// ---- the projection -----------------------------------------------------------------------------

void GroupDocumentTagsController::seedDocuments(std::vector<TaskDocument> documents) {
    m_documents = std::move(documents);
}

// Swaps in a new workspace and brings each open view in line: a group no longer readable is
// invalidated, the others are filtered again, and those whose fingerprint changed are also pruned
// and reloaded.
void GroupDocumentTagsController::updateProjection(const Workspace &workspace) {
    // Taken before the members below are replaced, since fingerprint reads them; afterwards no
    // change could be seen.
    QHash<QString, QString> before;
    for (const QString &id : m_order)
        before.insert(id, fingerprint(id));
    m_groups = workspace.groups();
    m_tags = workspace.tags();
    // When the workspace failed to read its documents the last known ones stay; taking an empty
    // list instead would strip the shown tags from each group.
    if (!workspace.documentsError())
        m_documents = workspace.documents();
    // Iterates over a copy, because the notifications sent inside the loop may lead to m_order
    // being changed.
    const QStringList groups = m_order;
    for (const QString &id : groups) {
        if (!readableGroup(id)) {
            invalidate(id);
            continue;
        }
        // A copy, because publish rewrites this same view's tags. Publishing them again drops
        // those that the new documents no longer carry.
        const std::vector<FocusTag> shown = view(id).tags;
        publish(id, shown, std::nullopt);
        if (fingerprint(id) != before.value(id)) {
            // The order matters: prune raises the access epoch, which would void the token of a
            // load started before it. The load in turn waits for the prune's transaction before it
            // reads the cache.
            ++m_generations[id];
            prune(id);
            load(id);
        }
    }
}

// Voids the loads under way and drops views and listener, but leaves the stored cache alone.
// m_generations is kept on purpose of uniqueness: numbers go on rising, so an old token cannot
// match a later load.
void GroupDocumentTagsController::retire() {
    ++m_accessEpoch;
    for (const QString &id : m_order)
        ++m_generations[id];
    m_views.clear();
    m_order.clear();
    detach();
}

// ---- wiring -------------------------------------------------------------------------------------

std::unique_ptr<DocumentTagsService> makeGroupDocumentTags(ZidurezController &controller,
                                                           std::shared_ptr<GroupDocumentTagsCacheSerials> serials) {
    // The callbacks hold a guarded pointer, so they may run after the controller is gone. They
    // then report no user and nothing readable, which makes token() refuse new loads and valid()
    // fail for old ones.
    QPointer<ZidurezController> owner(&controller);
    GroupDocumentTagsController::Callbacks callbacks;
    callbacks.currentUserId = [owner]() -> std::optional<QString> {
        if (!owner || !owner->user())
            return std::nullopt;
        return owner->user()->id();
    };
    callbacks.sessionKey = [owner] { return owner ? owner->sessionKey() : QString(); };
    callbacks.isOffline = [owner] { return owner && owner->offline(); };
    callbacks.canRead = [owner](const QString &kind, const QString &id) {
        return owner && owner->documentTagsCanRead(kind, id);
    };
    callbacks.notify = [owner] {
        if (owner)
            owner->notifyListeners();
    };
    callbacks.logout = [owner]() -> QCoro::Task<> {
        return owner ? owner->logout() : completedTask();
    };
    auto service = std::make_unique<GroupDocumentTagsController>(
        controller.repository().groupDocumentTagsApi(), controller.workspaceStore(), controller.workspaceOrigin(),
        std::move(serials), std::move(callbacks));
    // Seeding comes first so that a last workspace with a documents error leaves these documents
    // in place. No view exists yet, so updateProjection only fills the members here and starts no
    // load.
    service->seedDocuments(controller.documents().toVector());
    if (const std::optional<Workspace> &workspace = controller.lastWorkspace())
        service->updateProjection(*workspace);
    return service;
}

} // namespace zidurez
