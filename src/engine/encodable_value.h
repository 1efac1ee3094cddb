#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace zengine {

class Value;

// A list of values, in order.
using ValueList = std::vector<Value>;

// A map whose keys may be any value. Entries keep the order in which they were first inserted;
// inserting an existing key replaces its value in place. Equality ignores order.
class ValueMap {
public:
    using Entry = std::pair<Value, Value>;

    ValueMap() = default;
    ValueMap(std::initializer_list<Entry> entries);
    // The map of `entries` in order, as if each were inserted in turn (a repeated key keeps its
    // first position and takes the last value), in n log n rather than the n² of repeated inserts.
    static ValueMap fromEntries(std::vector<Entry> entries);

    bool isEmpty() const;
    std::size_t size() const;
    bool contains(const Value &key) const;
    // The value under `key`, or null when the key is absent (use contains() to tell them apart).
    const Value *find(const Value &key) const;
    Value *find(const Value &key);
    const Value *find(const QString &key) const;
    void insert(Value key, Value value);
    bool remove(const Value &key);

    std::vector<Entry>::const_iterator begin() const;
    std::vector<Entry>::const_iterator end() const;
    const std::vector<Entry> &entries() const { return m_entries; }

    friend bool operator==(const ValueMap &a, const ValueMap &b);

private:
    std::vector<Entry> m_entries;
};

// One value of the standard message codec. Integers keep their width (32 or 64 bits) and stay apart
// from doubles; null is a value of its own, distinct from an absent value (std::optional<Value>).
class Value {
public:
    enum class Type { Null, Bool, Int32, Int64, Double, String, Bytes, List, Map };

    using Storage = std::variant<std::monostate, bool, std::int32_t, std::int64_t, double, QString,
                                 QByteArray, ValueList, ValueMap>;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool v) : m_data(v) {}
    Value(std::int32_t v) : m_data(v) {}
    Value(std::int64_t v) : m_data(v) {}
    Value(long long v) : m_data(static_cast<std::int64_t>(v)) {}
    Value(double v) : m_data(v) {}
    Value(const char *utf8) : m_data(QString::fromUtf8(utf8)) {}
    Value(QString v) : m_data(std::move(v)) {}
    Value(QByteArray v) : m_data(std::move(v)) {}
    Value(ValueList v) : m_data(std::move(v)) {}
    Value(ValueMap v) : m_data(std::move(v)) {}

    Type type() const { return static_cast<Type>(m_data.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isInt() const { return type() == Type::Int32 || type() == Type::Int64; }
    bool isDouble() const { return type() == Type::Double; }
    bool isString() const { return type() == Type::String; }
    bool isBytes() const { return type() == Type::Bytes; }
    bool isList() const { return type() == Type::List; }
    bool isMap() const { return type() == Type::Map; }

    // Typed readers: the value when it has that type, else `fallback` (or an empty container).
    bool toBool(bool fallback = false) const;
    std::int64_t toInt(std::int64_t fallback = 0) const;
    double toDouble(double fallback = 0.0) const;
    QString toString() const;
    QByteArray toBytes() const;
    const ValueList &toList() const;
    const ValueMap &toMap() const;

    template <typename T> const T *get() const { return std::get_if<T>(&m_data); }
    template <typename T> T *get() { return std::get_if<T>(&m_data); }
    const Storage &storage() const { return m_data; }

    // Integers compare by value whatever their width; an integer never equals a double.
    friend bool operator==(const Value &a, const Value &b);

    // A short readable form for diagnostics and test failures.
    QString debugText() const;

private:
    Storage m_data;
};

// These read the entries, which are pairs of values: their bodies need Value complete.
inline bool ValueMap::isEmpty() const { return m_entries.empty(); }
inline std::size_t ValueMap::size() const { return m_entries.size(); }
inline std::vector<ValueMap::Entry>::const_iterator ValueMap::begin() const { return m_entries.begin(); }
inline std::vector<ValueMap::Entry>::const_iterator ValueMap::end() const { return m_entries.end(); }

// A hash that agrees with operator==: integers of either width hash alike, 0.0 and -0.0 alike, and
// a map hashes the same whatever the order of its entries.
std::size_t qHash(const Value &value, std::size_t seed = 0) noexcept;

} // namespace zengine
