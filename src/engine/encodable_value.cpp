#include "engine/encodable_value.h"

#include <QStringList>

#include <algorithm>

namespace zengine {

ValueMap::ValueMap(std::initializer_list<Entry> entries)
{
    for (const auto &entry : entries) {
        insert(entry.first, entry.second);
    }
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
    if (a.isInt() && b.isInt()) {
        return a.toInt() == b.toInt();
    }
    return a.m_data == b.m_data;
}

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
        for (const auto &entry : toMap()) {
            parts << entry.first.debugText() + QStringLiteral(": ") + entry.second.debugText();
        }
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    }
    return QString();
}

} // namespace zengine
