/*
 * Compares task field values in a canonical form and merges local edits with the server's copy,
 * using the base both started from. normalizeField is the foundation: fieldEquals compares the
 * text of two normalised values, and the subtask comparison, the merge and the rebase all decide
 * by that. rebaseTaskPatch drives the rest, calling mergeSubtasks for the "subtasks" key and
 * comparing other keys directly. Absent keys read as null throughout.
 */
#include "app/data/sync_merge.h"

#include "app/core/date_time.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <vector>

namespace zidurez {
namespace {

// These keys are skipped inside objects and subtasks only; a field that is itself named so is
// still compared when passed to fieldEquals.
bool isBookkeeping(std::string_view key) {
    return key == "_id" || key == "__v" || key == "createdAt" || key == "updatedAt" || key == "completedAt" ||
           key == "completion";
}

const Json &nullJson() {
    // One static null outlives every call, which lets mergeAt return a reference even when the key
    // is absent. For a present key the reference points into the map, so the map must outlive it.
    static const Json value = nullptr;
    return value;
}

// The value under `key`, or null when absent (or `map` is not an object).
const Json &mergeAt(const Json &map, std::string_view key) {
    if (!map.is_object()) return nullJson();
    const auto it = map.find(key);
    return it == map.end() ? nullJson() : *it;
}

bool isEmptyText(const Json &v) { return v.is_string() && v.get_ref<const std::string &>().empty(); }

QString mergeTextForm(const Json &v) {
    if (v.is_string()) return toQString(v.get_ref<const std::string &>());
    return toQString(jsonText(v));
}

// Tests the shape, four digits, two digits and two digits joined by "-", not whether the month and
// day exist.
bool isDateOnly(const std::string &s) {
    if (s.size() != 10) return false;
    for (size_t i = 0; i < 10; ++i) {
        const char c = s[i];
        if (i == 4 || i == 7) {
            if (c != '-') return false;
        } else if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

std::string mergeText(const Json &v) { return jsonText(v); }

using Item = Json; // a subtask map with a text "id"

// Needs an item that passed through items(), which guarantees a text "id"; the const lookup has no
// check of its own.
QString itemId(const Item &item) { return toQString(item["id"].get_ref<const std::string &>()); }

std::vector<Item> items(const Json &value) {
    std::vector<Item> out;
    if (!value.is_array()) return out;
    for (const auto &e : value) {
        if (!e.is_object()) continue;
        // Elements without a text id are dropped, since everything later is matched by id.
        const auto it = e.find("id");
        if (it == e.end() || !it->is_string()) continue;
        out.push_back(e);
    }
    return out;
}

std::vector<Item> sortedItems(std::vector<Item> list) {
    struct Keyed {
        double key;
        size_t index;
    };
    std::vector<Keyed> keys;
    keys.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        const Json &order = mergeAt(list[i], "order");
        // An item without a numeric order uses its position in the list: orders 5, none, 0 give
        // keys 5, 1, 0 and so the third, second, first item.
        keys.push_back({order.is_number() ? order.get<double>() : double(i), i});
    }
    std::stable_sort(keys.begin(), keys.end(), [](const Keyed &a, const Keyed &b) {
        if (a.key != b.key) return a.key < b.key;
        return a.index < b.index;
    });
    std::vector<Item> out;
    out.reserve(list.size());
    for (const auto &k : keys) out.push_back(std::move(list[k.index]));
    return out;
}

// The pointers refer into the list, which must stay alive and unchanged while the index is used.
// For a repeated id the last item is kept.
QHash<QString, const Item *> indexById(const std::vector<Item> &list) {
    QHash<QString, const Item *> out;
    for (const auto &item : list) out.insert(itemId(item), &item);
    return out;
}

// Compares the sequence of the ids both lists share, so additions and removals alone do not count.
// Base a, b, c against local a, x, c compares a, c with a, c and gives false; local c, a gives
// true.
bool reordered(const std::vector<Item> &base, const std::vector<Item> &local) {
    const auto baseIndex = indexById(base);
    const auto localIndex = indexById(local);
    QStringList fromBase, fromLocal;
    for (const auto &item : base)
        if (localIndex.contains(itemId(item))) fromBase.push_back(itemId(item));
    for (const auto &item : local)
        if (baseIndex.contains(itemId(item))) fromLocal.push_back(itemId(item));
    return fromBase != fromLocal;
}

constexpr std::string_view kMergedKeys[] = {"id", "title", "description", "status", "urgency", "dueDate",
                                            "parentTaskId", "order"};
constexpr std::string_view kLocalWinsKeys[] = {"title", "description", "status", "urgency", "dueDate",
                                               "parentTaskId"};

} // namespace

Json normalizeField(const Json &value, std::string_view key) {
    // Content is the one field whose null becomes empty text; the empty texts below go the other
    // way, to null.
    if (key == "content") return value.is_null() ? Json("") : value;
    if (key == "dueDate" && isEmptyText(value)) return nullptr;
    if ((key == "description" || key == "blockingReason") && isEmptyText(value)) return nullptr;
    if (value.is_null()) return nullptr;
    if (value.is_number_float()) {
        // The upper bound is exclusive because 2^63 itself does not fit a signed 64-bit integer,
        // and converting it would be undefined.
        const double d = value.get<double>();
        // Whole numbers compare as integers (3.0 equals 3) when they fit one.
        if (std::isfinite(d) && std::trunc(d) == d && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
            return Json(std::int64_t(d));
        return value;
    }
    if (value.is_number()) return value;
    if (key == "dueDate" && value.is_string()) {
        const auto &s = value.get_ref<const std::string &>();
        if (isDateOnly(s)) return value;
        // A due date with a time is cut to its UTC day, so 23:30 on 1 May at two hours behind UTC
        // compares as 2 May. Text that does not parse is compared as it stands.
        if (const auto parsed = DateTime::tryParse(toQString(s)))
            return Json(parsed->toUtc().toIso8601String().left(10).toStdString());
        return value;
    }
    if (value.is_array()) {
        Json out = Json::array();
        for (const auto &e : value) out.push_back(normalizeField(e, key));
        // These lists are treated as sets for order only: ["b","a"] equals ["a","b"], but a
        // repeated id still makes a difference.
        if (key == "tagIds" || key == "assigneeUserIds") {
            std::vector<std::pair<QString, Json>> keyed;
            keyed.reserve(out.size());
            // std::move is only a cast here, and mergeTextForm has finished reading the element
            // before the pair takes it over.
            for (auto &e : out) keyed.emplace_back(mergeTextForm(e), std::move(e));
            std::stable_sort(keyed.begin(), keyed.end(),
                             [](const auto &a, const auto &b) { return QString::compare(a.first, b.first) < 0; });
            out = Json::array();
            for (auto &k : keyed) out.push_back(std::move(k.second));
        }
        return out;
    }
    if (!value.is_object()) return value;
    std::vector<std::pair<QString, const std::string *>> keys;
    for (auto it = value.begin(); it != value.end(); ++it) {
        // Dropping null entries makes an object with a null key equal to one without that key.
        if (it.value().is_null() || isBookkeeping(it.key())) continue;
        keys.emplace_back(toQString(it.key()), &it.key());
    }
    std::sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return QString::compare(a.first, b.first) < 0; });
    Json out = Json::object();
    for (const auto &[_, k] : keys) out[*k] = normalizeField(value.at(*k), *k);
    return out;
}

bool fieldEquals(std::string_view key, const Json &a, const Json &b) {
    return mergeText(normalizeField(a, key)) == mergeText(normalizeField(b, key));
}

bool taskFieldConfirmed(std::string_view key, const Json &serverValue, const Json &value) {
    if (key == "subtasks") return subtasksEquivalent(serverValue, value);
    return fieldEquals(key, serverValue, value);
}

bool subtasksEquivalent(const Json &server, const Json &expected) {
    // When no list is expected, only an absent or null server list matches.
    if (!expected.is_array()) return server.is_null();
    if (!server.is_null() && !server.is_array()) return false;
    const std::vector<Item> serverItems = items(server);
    const auto serverIndex = indexById(serverItems);
    const std::vector<Item> expectedItems = items(expected);
    // The counts rule out extra server subtasks and expected elements without a text id. A null
    // server list counts as empty, so it matches an expected [].
    if (size_t(serverIndex.size()) != expectedItems.size() || expectedItems.size() != expected.size()) return false;
    for (const auto &item : expectedItems) {
        const Item *other = serverIndex.value(itemId(item));
        if (!other) return false;
        for (auto it = item.begin(); it != item.end(); ++it) {
            const std::string &key = it.key();
            // The check runs one way: values the server holds beyond the expected ones are not
            // compared.
            if (key == "parentTaskId" || isBookkeeping(key) || it.value().is_null()) continue;
            if (!fieldEquals(key, mergeAt(*other, key), it.value())) return false;
        }
    }
    return true;
}

Json mergeSubtasks(const Json &base, const Json &local, const Json &server, const QString &taskId) {
    const std::vector<Item> baseItems = sortedItems(items(base));
    const std::vector<Item> localItems = sortedItems(items(local));
    const std::vector<Item> serverItems = sortedItems(items(server));
    const auto baseIndex = indexById(baseItems);
    const auto localIndex = indexById(localItems);
    const auto serverIndex = indexById(serverItems);

    // A removal on either side wins; an addition on either side survives.
    const auto survives = [&](const QString &id) {
        // An id missing from the base is an addition and stays; an id in the base must still be on
        // both sides.
        return !baseIndex.contains(id) || (localIndex.contains(id) && serverIndex.contains(id));
    };

    // The local order leads only if the user's side rearranged shared items; otherwise the
    // server's order does.
    const bool localIsSkeleton = reordered(baseItems, localItems);
    const std::vector<Item> &skeleton = localIsSkeleton ? localItems : serverItems;
    const std::vector<Item> &other = localIsSkeleton ? serverItems : localItems;
    const auto &otherIndex = localIsSkeleton ? serverIndex : localIndex;

    QStringList ids;
    QSet<QString> skeletonIds;
    for (const auto &item : skeleton) {
        const QString id = itemId(item);
        if (!survives(id) || skeletonIds.contains(id)) continue;
        ids.push_back(id);
        skeletonIds.insert(id);
    }
    // An addition from the other side follows its own neighbour, after the skeleton side's own
    // additions that follow that neighbour.
    std::optional<QString> previous;
    for (const auto &item : other) {
        const QString id = itemId(item);
        if (!survives(id)) continue;
        if (ids.contains(id)) {
            previous = id;
            continue;
        }
        // With base a, b, local a, x, b and server a, y, b, the server leads with a, y, b. For x
        // the previous item is a, so pos starts at 1, steps over y, which local lacks, and gives
        // a, y, x, b. Without a previous item the search starts at the front.
        qsizetype pos = 0;
        if (previous) {
            const qsizetype mergeAt = ids.indexOf(*previous);
            if (mergeAt >= 0) pos = mergeAt + 1;
        }
        while (pos < ids.size() && skeletonIds.contains(ids[pos]) && !otherIndex.contains(ids[pos])) ++pos;
        ids.insert(pos, id);
        previous = id;
    }

    Json out = Json::array();
    for (const QString &id : ids) {
        const Item *l = localIndex.value(id);
        const Item *s = serverIndex.value(id);
        const Item *b = baseIndex.value(id);
        Json merged;
        // Each id came from one of the two lists, so l is not null when s is.
        if (!s) {
            merged = *l;
        } else if (!l) {
            merged = *s;
        } else {
            merged = *s;
            for (const auto key : kLocalWinsKeys) {
                const Json &localValue = mergeAt(*l, key);
                // Base title A, local A, server B keeps B; local C gives C. An item both sides
                // added has no base, so each local value wins, and a missing local one erases the
                // server's.
                const bool changed = !b || mergeText(normalizeField(localValue, key)) != mergeText(normalizeField(mergeAt(*b, key), key));
                if (!changed) continue;
                if (localValue.is_null()) merged.erase(std::string(key));
                else merged[std::string(key)] = localValue;
            }
        }
        // Only the listed keys are written, so other keys of either side, and null values, are
        // left out.
        Json written = Json::object();
        for (const auto key : kMergedKeys) {
            const Json &v = mergeAt(merged, key);
            if (!v.is_null()) written[std::string(key)] = v;
        }
        if (!written.contains("parentTaskId")) written["parentTaskId"] = taskId.toStdString();
        out.push_back(std::move(written));
    }

    // Active items need strictly increasing orders; renumber them all when they do not have them.
    bool ordered = true;
    std::optional<double> last;
    for (const auto &item : out) {
        if (mergeAt(item, "status") == Json("trash")) continue;
        const Json &order = mergeAt(item, "order");
        if (!order.is_number() || (last && !(order.get<double>() > *last))) {
            ordered = false;
            break;
        }
        last = order.get<double>();
    }
    // Orders are not merged field by field, so a local swap ends up here: server orders a=0, b=1
    // with local sequence b, a give 1, 0, which is renumbered to 0, 1. Trashed items keep their
    // order and are not counted.
    if (!ordered) {
        std::int64_t next = 0;
        for (auto &item : out) {
            if (mergeAt(item, "status") == Json("trash")) continue;
            item["order"] = next++;
        }
    }
    return out;
}

// Keys the patch does not touch keep their old base value. A touched key enters the new base only
// if it still has to be written.
RebasedPatch rebaseTaskPatch(const Json &base, const Json &patch, const Json &server, const QString &taskId) {
    RebasedPatch out{Json::object(), Json::object()};
    const bool patchIsMap = patch.is_object();
    if (base.is_object()) {
        for (auto it = base.begin(); it != base.end(); ++it)
            if (!patchIsMap || !patch.contains(it.key())) out.base[it.key()] = it.value();
    }
    if (!patchIsMap) return out;
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        const std::string &key = it.key();
        const Json &value = it.value();
        if (key == "subtasks") {
            const Json merged = mergeSubtasks(mergeAt(base, key), value, mergeAt(server, key), taskId);
            // The merged list, not the queued one, is compared, because it may already match the
            // server once removals are applied.
            if (subtasksEquivalent(mergeAt(server, key), merged)) continue;
            out.patch[key] = merged;
            const Json &serverList = mergeAt(server, key);
            out.base[key] = serverList.is_null() ? Json::array() : serverList;
            continue;
        }
        // An edit is dropped if the server already holds it, or, below, if it never differed from
        // the base.
        if (fieldEquals(key, mergeAt(server, key), value)) continue;
        if (base.is_object() && base.contains(key) && fieldEquals(key, mergeAt(base, key), value)) continue;
        out.patch[key] = value;
        // The next write expects the server's current value: base A, patch B, server C gives patch
        // B over base C, with null when the server lacks the key.
        out.base[key] = mergeAt(server, key);
    }
    return out;
}

} // namespace zidurez
