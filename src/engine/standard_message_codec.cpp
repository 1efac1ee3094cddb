#include "engine/standard_message_codec.h"

#include <QStringDecoder>

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <stdexcept>

namespace zengine {

namespace {

enum Tag : quint8 {
    TagNull = 0,
    TagTrue = 1,
    TagFalse = 2,
    TagInt32 = 3,
    TagInt64 = 4,
    TagDouble = 6,
    TagString = 7,
    TagBytes = 8,
    TagList = 12,
    TagMap = 13,
};

template <typename T> void appendLittleEndian(QByteArray &out, T value)
{
    static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big);
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    if constexpr (std::endian::native == std::endian::big) {
        std::reverse(raw, raw + sizeof(T));
    }
    out.append(raw, sizeof(T));
}

template <typename T> T readLittleEndian(QByteArrayView bytes)
{
    char raw[sizeof(T)];
    std::memcpy(raw, bytes.data(), sizeof(T));
    if constexpr (std::endian::native == std::endian::big) {
        std::reverse(raw, raw + sizeof(T));
    }
    T value;
    std::memcpy(&value, raw, sizeof(T));
    return value;
}

void appendSize(QByteArray &out, std::size_t size)
{
    if (size > 0xFFFFFFFFu) {
        throw CodecError(QStringLiteral("A string, byte array, list or map is too large to encode."));
    }
    auto rest = static_cast<quint32>(size);
    do {
        quint8 byte = rest & 0x7F;
        rest >>= 7;
        if (rest != 0) {
            byte |= 0x80;
        }
        out.append(static_cast<char>(byte));
    } while (rest != 0);
}

} // namespace

void StandardMessageCodec::encodeTo(QByteArray &out, const Value &value)
{
    switch (value.type()) {
    case Value::Type::Null:
        out.append(static_cast<char>(TagNull));
        return;
    case Value::Type::Bool:
        out.append(static_cast<char>(value.toBool() ? TagTrue : TagFalse));
        return;
    case Value::Type::Int32:
        out.append(static_cast<char>(TagInt32));
        appendLittleEndian(out, *value.get<std::int32_t>());
        return;
    case Value::Type::Int64:
        out.append(static_cast<char>(TagInt64));
        appendLittleEndian(out, *value.get<std::int64_t>());
        return;
    case Value::Type::Double:
        out.append(static_cast<char>(TagDouble));
        appendLittleEndian(out, *value.get<double>());
        return;
    case Value::Type::String: {
        const QByteArray utf8 = value.get<QString>()->toUtf8();
        out.append(static_cast<char>(TagString));
        appendSize(out, static_cast<std::size_t>(utf8.size()));
        out.append(utf8);
        return;
    }
    case Value::Type::Bytes: {
        const QByteArray &bytes = *value.get<QByteArray>();
        out.append(static_cast<char>(TagBytes));
        appendSize(out, static_cast<std::size_t>(bytes.size()));
        out.append(bytes);
        return;
    }
    case Value::Type::List: {
        const ValueList &list = *value.get<ValueList>();
        out.append(static_cast<char>(TagList));
        appendSize(out, list.size());
        for (const Value &item : list) {
            encodeTo(out, item);
        }
        return;
    }
    case Value::Type::Map: {
        const ValueMap &map = *value.get<ValueMap>();
        out.append(static_cast<char>(TagMap));
        appendSize(out, map.size());
        for (const auto &entry : map) {
            encodeTo(out, entry.first);
            encodeTo(out, entry.second);
        }
        return;
    }
    }
}

QByteArray StandardMessageCodec::encode(const Value &value)
{
    QByteArray out;
    encodeTo(out, value);
    return out;
}

Value StandardMessageCodec::decode(QByteArrayView bytes)
{
    ValueReader reader(bytes);
    Value value = reader.readValue();
    reader.expectEnd();
    return value;
}

QByteArray StandardMessageCodec::encodeMessage(const std::optional<Value> &message)
{
    return message ? encode(*message) : QByteArray();
}

std::optional<Value> StandardMessageCodec::decodeMessage(QByteArrayView bytes)
{
    if (bytes.isEmpty()) {
        return std::nullopt;
    }
    return decode(bytes);
}

void ValueReader::fail(const QString &what) const
{
    throw CodecError(QStringLiteral("Malformed message at byte %1: %2").arg(m_pos).arg(what));
}

quint8 ValueReader::readByte()
{
    if (atEnd()) {
        fail(QStringLiteral("the message ends too early."));
    }
    return static_cast<quint8>(m_bytes[m_pos++]);
}

QByteArrayView ValueReader::take(qsizetype count)
{
    if (count < 0 || count > m_bytes.size() - m_pos) {
        fail(QStringLiteral("the message ends too early."));
    }
    const QByteArrayView part = m_bytes.sliced(m_pos, count);
    m_pos += count;
    return part;
}

quint32 ValueReader::readSize()
{
    quint64 size = 0;
    for (int shift = 0; shift < 35; shift += 7) {
        const quint8 byte = readByte();
        size |= static_cast<quint64>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) {
            if (size > 0xFFFFFFFFu) {
                fail(QStringLiteral("a length is out of range."));
            }
            return static_cast<quint32>(size);
        }
    }
    fail(QStringLiteral("a length is out of range."));
}

void ValueReader::expectEnd() const
{
    if (!atEnd()) {
        fail(QStringLiteral("unexpected bytes after the value."));
    }
}

Value ValueReader::readValue()
{
    try {
        return readValue(0);
    } catch (const std::bad_alloc &) {
        fail(QStringLiteral("the message is too large to decode."));
    } catch (const std::length_error &) {
        fail(QStringLiteral("the message is too large to decode."));
    }
}

Value ValueReader::readValue(int depth)
{
    if (depth > StandardMessageCodec::MaxDepth) {
        fail(QStringLiteral("values are nested too deeply."));
    }
    const qsizetype start = m_pos;
    const quint8 tag = readByte();
    switch (tag) {
    case TagNull:
        return Value();
    case TagTrue:
        return Value(true);
    case TagFalse:
        return Value(false);
    case TagInt32:
        return Value(readLittleEndian<std::int32_t>(take(4)));
    case TagInt64:
        return Value(readLittleEndian<std::int64_t>(take(8)));
    case TagDouble:
        return Value(readLittleEndian<double>(take(8)));
    case TagString: {
        const QByteArrayView utf8 = take(readSize());
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(utf8);
        if (decoder.hasError()) {
            m_pos = start;
            fail(QStringLiteral("a string is not valid UTF-8."));
        }
        return Value(std::move(text));
    }
    case TagBytes:
        return Value(take(readSize()).toByteArray());
    case TagList: {
        const quint32 count = readSize();
        // Every item takes at least one byte beyond what enclosing lists and maps still owe
        // their own items: a count beyond that is a lie, and what is reserved for the open lists
        // together never exceeds the message.
        if (count > m_bytes.size() - m_pos - m_promised) {
            fail(QStringLiteral("a list claims more items than the message holds."));
        }
        m_promised += count;
        ValueList list;
        list.reserve(count);
        for (quint32 i = 0; i < count; ++i) {
            --m_promised;
            list.push_back(readValue(depth + 1));
        }
        return Value(std::move(list));
    }
    case TagMap: {
        const quint32 count = readSize();
        const qsizetype needed = static_cast<qsizetype>(count) * 2;
        if (needed > m_bytes.size() - m_pos - m_promised) {
            fail(QStringLiteral("a map claims more entries than the message holds."));
        }
        m_promised += needed;
        std::vector<ValueMap::Entry> entries;
        entries.reserve(count);
        for (quint32 i = 0; i < count; ++i) {
            m_promised -= 2;
            Value key = readValue(depth + 1);
            Value value = readValue(depth + 1);
            entries.emplace_back(std::move(key), std::move(value));
        }
        return Value(ValueMap::fromEntries(std::move(entries)));
    }
    default:
        m_pos = start;
        fail(QStringLiteral("unknown value type %1.").arg(tag));
    }
}

} // namespace zengine
