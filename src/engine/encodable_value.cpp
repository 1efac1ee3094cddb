/*
 * Implements a dynamically typed value and a map that keeps its entries in insertion order. The
 * map is a plain vector searched from the front, with keys compared by value equality, so lookups
 * take linear time and keys need no ordering. Equality and hashing must agree: both treat the two
 * integer widths as one type and ignore the order of map entries. The typed getters never convert
 * between kinds; they return a fallback or an empty result when another type is held.
 */
#include "engine/encodable_value.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <unordered_map>

namespace zengine {

ValueMap::ValueMap(std::initializer_list<Entry> entries)
{
    // Going through insert() lets a repeated key replace the earlier value.
    for (const auto &entry : entries) {
        insert(entry.first, entry.second);
    }
}

// Gives the same result as inserting one by one, but finds duplicates by hash instead of scanning
// all kept entries each time. A repeated key keeps its first position and takes the last value:
// a:1, b:2, a:3 becomes a:3, b:2.
ValueMap ValueMap::fromEntries(std::vector<Entry> entries)
{
    ValueMap map;
    map.m_entries.reserve(entries.size());
    // Kept entries by key hash; keys of one hash are told apart with operator==.
    std::unordered_multimap<std::size_t, std::size_t> byHash;
    byHash.reserve(entries.size());
    const std::size_t seed = QHashSeed::globalSeed();
    for (Entry &entry : entries) {
        const std::size_t hash = qHash(entry.first, seed);
        const auto [first, last] = byHash.equal_range(hash);
        const auto same = std::find_if(first, last, [&](const auto &candidate) {
            return map.m_entries[candidate.second].first == entry.first;
        });
        if (same != last) {
            map.m_entries[same->second].second = std::move(entry.second);
            continue;
        }
        // The index is recorded before the push, when the size is still the new entry's position.
        byHash.emplace(hash, map.m_entries.size());
        map.m_entries.push_back(std::move(entry));
    }
    return map;
}

bool ValueMap::contains(const Value &key) const
{
    return find(key) != nullptr;
}

const Value *ValueMap::find(const Value &key) const
{
    for (const auto &entry : m_entries) {
        if (entry.first == key) {
            return &entry.second;
        }
    }
    return nullptr;
}

Value *ValueMap::find(const Value &key)
{
    for (auto &entry : m_entries) {
        if (entry.first == key) {
            return &entry.second;
        }
    }
    return nullptr;
}

// Compares the text directly, so no Value has to be built for the key; keys of other types are
// skipped.
const Value *ValueMap::find(const QString &key) const
{
    for (const auto &entry : m_entries) {
        const QString *text = entry.first.get<QString>();
        if (text && *text == key) {
            return &entry.second;
        }
    }
    return nullptr;
}

void ValueMap::insert(Value key, Value value)
{
    // The stored key stays as it is: inserting Int64 5 over an Int32 5 key changes the value but
    // keeps the Int32 key.
    if (Value *existing = find(key)) {
        *existing = std::move(value);
        return;
    }
    m_entries.emplace_back(std::move(key), std::move(value));
}

bool ValueMap::remove(const Value &key)
{
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [&key](const Entry &entry) { return entry.first == key; });
    if (it == m_entries.end()) {
        return false;
    }
    m_entries.erase(it);
    return true;
}

bool operator==(const ValueMap &a, const ValueMap &b)
{
    if (a.size() != b.size()) {
        return false;
    }
    // With equal sizes and no repeated keys, finding each entry of one map in the other is enough;
    // the reverse check would add nothing.
    for (const auto &entry : a.m_entries) {
        const Value *other = b.find(entry.first);
        if (!other || !(*other == entry.second)) {
            return false;
        }
    }
    return true;
}

bool Value::toBool(bool fallback) const
{
    const bool *v = get<bool>();
    return v ? *v : fallback;
}

// Accepts both integer widths, widening the smaller; a held double gives the fallback.
std::int64_t Value::toInt(std::int64_t fallback) const
{
    if (const auto *v = get<std::int32_t>()) {
        return *v;
    }
    if (const auto *v = get<std::int64_t>()) {
        return *v;
    }
    return fallback;
}

double Value::toDouble(double fallback) const
{
    const double *v = get<double>();
    return v ? *v : fallback;
}

QString Value::toString() const
{
    const QString *v = get<QString>();
    return v ? *v : QString();
}

QByteArray Value::toBytes() const
{
    const QByteArray *v = get<QByteArray>();
    return v ? *v : QByteArray();
}

const ValueList &Value::toList() const
{
    // The result is a reference, so the empty case needs an object that outlives the call.
    // Otherwise the reference points into this value and lasts no longer than its content.
    static const ValueList empty;
    const ValueList *v = get<ValueList>();
    return v ? *v : empty;
}

const ValueMap &Value::toMap() const
{
    static const ValueMap empty;
    const ValueMap *v = get<ValueMap>();
    return v ? *v : empty;
}

bool operator==(const Value &a, const Value &b)
{
    // Int32 5 and Int64 5 are equal, so a key matches whichever width it was given in.
    if (a.isInt() && b.isInt()) {
        return a.toInt() == b.toInt();
    }
    return a.m_data == b.m_data;
}

namespace {

// The two arguments are not interchangeable, so the result depends on the order in which hashes
// are folded in.
constexpr std::size_t combineHash(std::size_t seed, std::size_t hash)
{
    return seed ^ (hash + 0x9e3779b9 + (seed << 6) + (seed >> 2));
}

} // namespace

std::size_t qHash(const Value &value, std::size_t seed) noexcept
{
    // The type goes into the hash too, except that both integer widths count as one type.
    const auto kind = static_cast<std::size_t>(value.isInt() ? Value::Type::Int64 : value.type());
    std::size_t h = ::qHash(kind, seed);
    switch (value.type()) {
    case Value::Type::Null:
        return h;
    case Value::Type::Bool:
        return h ^ ::qHash(value.toBool(), seed);
    case Value::Type::Int32:
    case Value::Type::Int64:
        return h ^ ::qHash(static_cast<qint64>(value.toInt()), seed);
    case Value::Type::Double: {
        const double d = value.toDouble();
        // 0.0 and -0.0 compare equal, so both are hashed as 0.0.
        return h ^ ::qHash(d == 0.0 ? 0.0 : d, seed);
    }
    case Value::Type::String:
        return h ^ ::qHash(*value.get<QString>(), seed);
    case Value::Type::Bytes:
        return h ^ ::qHash(*value.get<QByteArray>(), seed);
    case Value::Type::List:
        for (const Value &item : value.toList()) {
            // Folding each item into the running hash makes the list's order count, as it does for
            // equality.
            h = combineHash(h, qHash(item, seed));
        }
        return h;
    case Value::Type::Map: {
        // Summed, so that entry order does not matter.
        std::size_t sum = 0;
        for (const auto &entry : value.toMap()) {
            // Key and value are combined before summing, so swapping the values of two keys
            // changes the hash.
            sum += combineHash(qHash(entry.first, seed), qHash(entry.second, seed));
        }
        return h ^ sum;
    }
    }
    return h;
}

// Marks the types apart: Int32 5 prints as 5, Int64 5 as 5L and the double 0.5 as 0.5d.
QString Value::debugText() const
{
    switch (type()) {
    case Type::Null:
        return QStringLiteral("null");
    case Type::Bool:
        return toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Type::Int32:
        return QString::number(toInt());
    case Type::Int64:
        return QString::number(toInt()) + QLatin1Char('L');
    case Type::Double:
        // Seventeen significant digits tell any two different doubles apart; 0.1 prints as
        // 0.10000000000000001d.
        return QString::number(toDouble(), 'g', 17) + QStringLiteral("d");
    case Type::String:
        return QLatin1Char('"') + toString() + QLatin1Char('"');
    case Type::Bytes:
        return QStringLiteral("bytes(") + QString::fromLatin1(toBytes().toHex()) + QLatin1Char(')');
    case Type::List: {
        QStringList parts;
        for (const Value &item : toList()) {
            parts << item.debugText();
        }
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case Type::Map: {
        QStringList parts;
        // Entries print in stored order, so two equal maps can give different text.
        for (const auto &entry : toMap()) {
            parts << entry.first.debugText() + QStringLiteral(": ") + entry.second.debugText();
        }
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    }
    return QString();
}

} // namespace zengine
