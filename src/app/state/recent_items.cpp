/*
 * Keeps a duplicate-free list of recent (kind, id) pairs in memory and mirrors it in a preferences
 * file. The file holder gets two callbacks: apply() merges stored JSON into the list and toJson()
 * renders the list for writing. The edits build a new list, assign it and then call changed();
 * clear() deletes the file instead.
 */
#include "app/state/recent_items.h"

namespace zidurez {

RecentItems::RecentItems(std::shared_ptr<PrefsFolder> folder, QObject *parent)
    : QObject(parent),
      m_file(this, std::move(folder), QString::fromLatin1(fileName), PrefsHolderFile::Kind::plain,
             [this](const Json &value) { apply(value); }, [this] { return toJson(); }) {}

QCoro::Task<> RecentItems::load() { return m_file.load(); }

void RecentItems::apply(const Json &value) {
    if (!value.is_array())
        return;
    // Starting from the present list keeps items added before the read ahead of the stored ones:
    // memory [A] and file [B, A] give [A, B].
    QList<RecentItem> items = m_items;
    for (const Json &entry : value) {
        if (!entry.is_object())
            continue;
        const auto kind = entry.find("kind");
        const auto id = entry.find("id");
        if (kind == entry.end() || id == entry.end() || !kind->is_string() || !id->is_string())
            continue;
        const RecentItem item{jsonString(*kind), jsonString(*id)};
        if (!items.contains(item))
            items.append(item);
    }
    // Cut only after merging, so the oldest stored entries fall off: three in memory plus eight
    // other stored ones lose the last three.
    m_items = items.mid(0, maxItems);
}

Json RecentItems::toJson() const {
    Json out = Json::array();
    for (const RecentItem &item : m_items)
        out.push_back(Json{{"kind", item.kind}, {"id", item.id}});
    return out;
}

void RecentItems::changed() {
    // Before the read has ended the list lives in memory only; the first change after it writes
    // the whole list, read entries included.
    m_file.noteChange();
}

void RecentItems::add(const QString &kind, const QString &id) {
    const RecentItem item{kind, id};
    QList<RecentItem> items = m_items;
    items.removeAll(item);
    items.prepend(item);
    m_items = items.mid(0, maxItems);
    changed();
}

void RecentItems::replaceId(const QString &kind, const QString &tmpId, const QString &id) {
    const RecentItem temporary{kind, tmpId};
    if (!m_items.contains(temporary))
        return;
    const RecentItem confirmed{kind, id};
    QList<RecentItem> items;
    // The confirmed id may already be listed; that entry is dropped so the id appears once, in the
    // temporary one's place: [7, X, tmp] with tmp confirmed as 7 becomes [X, 7].
    for (const RecentItem &item : m_items) {
        if (item == temporary)
            items.append(confirmed);
        else if (!(item == confirmed))
            items.append(item);
    }
    m_items = items;
    changed();
}

void RecentItems::remove(const QString &kind, const QString &id) {
    QList<RecentItem> items = m_items;
    if (items.removeAll(RecentItem{kind, id}) == 0)
        return;
    m_items = items;
    changed();
}

QCoro::Task<> RecentItems::clear() {
    m_items.clear();
    return m_file.remove();
}

} // namespace zidurez
