#pragma once

#include "engine/encodable_value.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>
#include <stdexcept>

namespace zengine {

// Bytes that are not a well-formed encoding. The message says what is wrong and where.
class CodecError : public std::runtime_error {
public:
    explicit CodecError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const noexcept { return m_message; }

private:
    QString m_message;
};

// The binary encoding of values exchanged over channels.
//
// Each value is a type byte followed by its payload: integers and doubles little-endian, strings
// as UTF-8 and byte arrays with a length prefix, lists and maps with a count followed by their
// items (keys and values alternating). Lengths and counts are unsigned LEB128 numbers.
// A message is one encoded value, or no bytes at all for an absent value.
class StandardMessageCodec {
public:
    // Deeper nesting than this is refused when reading, so hostile input cannot exhaust the stack.
    static constexpr int MaxDepth = 256;

    static QByteArray encode(const Value &value);
    static void encodeTo(QByteArray &out, const Value &value);

    // Reads exactly one value; trailing bytes are an error.
    static Value decode(QByteArrayView bytes);

    static QByteArray encodeMessage(const std::optional<Value> &message);
    static std::optional<Value> decodeMessage(QByteArrayView bytes);
};

// Sequential reader over an encoded buffer, shared by the message and method codecs.
class ValueReader {
public:
    explicit ValueReader(QByteArrayView bytes) : m_bytes(bytes) {}

    bool atEnd() const { return m_pos >= m_bytes.size(); }
    qsizetype position() const { return m_pos; }
    Value readValue();
    quint8 readByte();
    // Fails unless every byte has been read.
    void expectEnd() const;

private:
    Value readValue(int depth);
    quint32 readSize();
    QByteArrayView take(qsizetype count);
    [[noreturn]] void fail(const QString &what) const;

    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
    // Bytes promised to items not read yet by the lists and maps being read (at least one per
    // list item, two per map entry): what a nested count may claim is what is left beyond them.
    qsizetype m_promised = 0;
};

} // namespace zengine
