#pragma once

#include "app/core/json.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>
#include <string_view>

// The reading rules shared by every record parser. A record reads each key with the rule its form
// names; a rule that "fails" throws FormatError (a damaged or foreign map), the others never throw and
// treat a value of another type as absent.
namespace zidurez::jsonread {

// The value under `key`, or null when `map` is not an object or lacks the key.
const Json *find(const Json &map, std::string_view key);
bool has(const Json &map, std::string_view key);

// Throws the type error of a record parser for `key`.
[[noreturn]] void typeError(std::string_view key);

QString toText(const Json &value); // the string content; `value` must be a string

// Required text: the key must hold text.
QString requiredText(const Json &map, std::string_view key);
// Optional text: missing or null gives none; text is kept unchanged; another type fails.
std::optional<QString> optionalText(const Json &map, std::string_view key);
// Optional text with a fallback for none.
QString textOr(const Json &map, std::string_view key, const QString &fallback);
// Non-empty text or none (not trimmed); never fails.
std::optional<QString> nonEmptyText(const Json &map, std::string_view key);
// Non-blank text or none: text whose trimmed form is not empty, returned as it stands; never fails.
std::optional<QString> nonBlankText(const Json &map, std::string_view key);
// Text or none without failing: any other type counts as absent.
std::optional<QString> textIfText(const Json &map, std::string_view key);

// True only when the value is the literal true.
bool trueOnly(const Json &map, std::string_view key);
// Boolean or null, else fails.
std::optional<bool> optionalBool(const Json &map, std::string_view key);
// The value when it is a boolean, none for anything else; never fails.
std::optional<bool> boolIfBool(const Json &map, std::string_view key);

// The integer part (towards zero) of a number. Fails for a number outside the 64-bit range.
qint64 integerPart(const Json &number, std::string_view key);
// Number or null, else fails; a number keeps its integer part.
std::optional<qint64> optionalIntegerPart(const Json &map, std::string_view key);
// A number is required; its integer part.
qint64 requiredIntegerPart(const Json &map, std::string_view key);
// The value when it is an integer (never a fraction such as 30.0), else none; never fails.
std::optional<qint64> integerIfInteger(const Json &map, std::string_view key);
// Number or null, else fails; the number is kept as it was written (integer or fraction).
Json optionalNumber(const Json &map, std::string_view key);

// The text elements of a list, in order; other elements are dropped. Not a list: empty.
QStringList textElements(const Json &value);
// A list or null, else fails; its text elements. Null or missing gives none.
std::optional<QStringList> optionalIdList(const Json &map, std::string_view key);
// When the value is a list, its text elements; otherwise none. Never fails.
std::optional<QStringList> idListIfList(const Json &map, std::string_view key);
// An object or null, else fails. Null or missing gives nullptr.
const Json *optionalObject(const Json &map, std::string_view key);
// The value when it is an object, else nullptr; never fails.
const Json *objectIfObject(const Json &map, std::string_view key);

// Writers: none as null.
Json textOrNull(const std::optional<QString> &value);
Json boolOrNull(const std::optional<bool> &value);
Json intOrNull(const std::optional<qint64> &value);
Json textList(const QStringList &values);
Json textListOrNull(const std::optional<QStringList> &values);
// An empty object with room for `members` keys. An object filled a key at a time copies (not
// moves) every value it already holds each time it grows, its keys being const: a record of some
// thirty keys would copy its texts several times, and a snapshot its whole task list.
Json objectWithRoom(std::size_t members);
// Adds `key` with `value` to `object`, a record being written that does not hold that key yet:
// setting a key through operator[] looks for it among every key set before.
void putNew(Json &object, std::string_view key, Json value);

// Where a record writes its keys, in its order: a map of them (MapFields), or the text of that map
// written straight out (TextFields), the same text jsonText gives of the map. A record written as
// text a key at a time makes no map, nor a string of each text, on the way. Keys are plain ASCII
// names.
class MapFields {
public:
    explicit MapFields(std::size_t members) : m_out(objectWithRoom(members)) {}
    void text(std::string_view key, const QString &value) { putNew(m_out, key, utf8Text(value)); }
    void text(std::string_view key, const std::optional<QString> &value) { putNew(m_out, key, textOrNull(value)); }
    void texts(std::string_view key, const QStringList &values) { putNew(m_out, key, textList(values)); }
    void texts(std::string_view key, const std::optional<QStringList> &values) { putNew(m_out, key, textListOrNull(values)); }
    void flag(std::string_view key, bool value) { putNew(m_out, key, value); }
    void value(std::string_view key, Json value) { putNew(m_out, key, std::move(value)); }
    // A list of records, each the value `write` gives of it.
    template <typename T, typename Write>
    void list(std::string_view key, const std::vector<T> &list, Write write) {
        Json items = Json::array();
        items.get_ref<Json::array_t &>().reserve(list.size());
        for (const T &r : list) items.push_back(write(r));
        putNew(m_out, key, std::move(items));
    }
    // A list of records that write themselves into fields (`writeFields`), each a map of room for
    // its most keys (`T::kMapKeys`).
    template <typename T>
    void records(std::string_view key, const std::vector<T> &list) {
        this->list(key, list, [](const T &r) {
            MapFields fields(T::kMapKeys);
            r.writeFields(fields);
            return fields.take();
        });
    }
    // A list of values as they are.
    void values(std::string_view key, const std::vector<Json> &list) { putNew(m_out, key, Json(list)); }
    // An object of room for `members` keys, written by `write` into the fields it is given.
    template <typename Write>
    void object(std::string_view key, std::size_t members, Write write) {
        MapFields fields(members);
        write(fields);
        putNew(m_out, key, fields.take());
    }
    Json take() { return std::move(m_out); }

private:
    Json m_out;
};

class TextFields {
public:
    explicit TextFields(JsonTextWriter &writer) : m_writer(writer) {}
    void text(std::string_view key, const QString &value) {
        name(key);
        m_writer.text(value);
    }
    void text(std::string_view key, const std::optional<QString> &value) {
        name(key);
        if (value) m_writer.text(*value);
        else m_writer.raw("null");
    }
    void texts(std::string_view key, const QStringList &values) {
        array(key, values, [this](const QString &v) { m_writer.text(v); });
    }
    void texts(std::string_view key, const std::optional<QStringList> &values) {
        if (values) texts(key, *values);
        else value(key, nullptr);
    }
    void flag(std::string_view key, bool value) {
        name(key);
        m_writer.raw(value ? "true" : "false");
    }
    void value(std::string_view key, const Json &value) {
        name(key);
        m_writer.value(value);
    }
    template <typename T, typename Write>
    void list(std::string_view key, const std::vector<T> &list, Write write) {
        array(key, list, [this, &write](const T &r) { m_writer.value(write(r)); });
    }
    template <typename T>
    void records(std::string_view key, const std::vector<T> &list) {
        array(key, list, [this](const T &r) {
            TextFields fields(m_writer);
            r.writeFields(fields);
            fields.close();
        });
    }
    void values(std::string_view key, const std::vector<Json> &list) {
        array(key, list, [this](const Json &v) { m_writer.value(v); });
    }
    template <typename Write>
    void object(std::string_view key, std::size_t, Write write) {
        name(key);
        TextFields fields(m_writer);
        write(fields);
        fields.close();
    }
    // The closing brace; a record with no keys is "{}".
    void close() { m_writer.raw(m_first ? "{}" : "}"); }

private:
    void name(std::string_view key) {
        m_writer.raw(m_first ? "{\"" : ",\"");
        m_writer.raw(key);
        m_writer.raw("\":");
        m_first = false;
    }
    // `key` and the list of `items`, each written by `each`.
    template <typename Items, typename Each>
    void array(std::string_view key, const Items &items, Each each) {
        name(key);
        m_writer.raw("[");
        bool first = true;
        for (const auto &item : items) {
            if (!first) m_writer.raw(",");
            first = false;
            each(item);
        }
        m_writer.raw("]");
    }

    JsonTextWriter &m_writer;
    bool m_first = true;
};

} // namespace zidurez::jsonread
