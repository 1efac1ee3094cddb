#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <string_view>

namespace zidurez {
// The UTF-8 of `text`, as QString::toStdString gives it, in one allocation when it is ASCII.
std::string utf8Text(const QString &text);
// The text of the UTF-8 `bytes`, a leading U+FEFF kept: only a whole JSON text or file can start
// with a byte-order mark, and one at the start of a string is a character of that string (which
// QString::fromUtf8 would drop).
QString textOfUtf8(const char *bytes, qsizetype size);
} // namespace zidurez

// QString reads and writes as a JSON string (UTF-8 on the wire, UTF-16 in memory).
namespace nlohmann {
template <>
struct adl_serializer<QString> {
    static void to_json(ordered_json &j, const QString &s) { j = zidurez::utf8Text(s); }
    static void to_json(json &j, const QString &s) { j = zidurez::utf8Text(s); }
    template <typename BasicJson>
    static void from_json(const BasicJson &j, QString &s) {
        const auto &bytes = j.template get_ref<const typename BasicJson::string_t &>();
        s = zidurez::textOfUtf8(bytes.data(), qsizetype(bytes.size()));
    }
};
} // namespace nlohmann

// Json's member functions, its object map, array and serializer are compiled once, in json.cpp;
// every other unit calls those instead of compiling (and sanitizing) a copy of its own.
extern template class nlohmann::basic_json<nlohmann::ordered_map>;
extern template struct nlohmann::ordered_map<std::string, nlohmann::ordered_json, std::less<>,
                                             std::allocator<std::pair<const std::string, nlohmann::ordered_json>>>;
extern template class std::vector<nlohmann::ordered_json>;
extern template class nlohmann::detail::serializer<nlohmann::ordered_json>;

namespace zidurez {

// Key order is kept as written, and 5 stays distinct from 5.0.
using Json = nlohmann::ordered_json;

// The canonical compact text of a value: two values are equal when these texts are equal.
// Invalid UTF-8 in strings is replaced rather than thrown on.
std::string jsonText(const Json &value);
QString jsonQText(const Json &value);
QByteArray jsonBytes(const Json &value);

// The same compact text written a piece at a time into one byte array: values, and between them
// the punctuation and keys the caller places as they stand. A whole made of records needs no JSON
// value of the whole, only one record's at a time.
class JsonTextWriter {
public:
    explicit JsonTextWriter(QByteArray &out);
    JsonTextWriter(const JsonTextWriter &) = delete;
    JsonTextWriter &operator=(const JsonTextWriter &) = delete;

    // Appends `value` as jsonText writes it.
    void value(const Json &value) { m_serializer.dump(value, false, false, 0); }
    // Appends `text` as a JSON string, as value() writes the string of its UTF-8, without making
    // that string first.
    void text(const QString &text);
    // Appends `text` unchanged: JSON punctuation or an already escaped key.
    void raw(std::string_view text) { m_output->write_characters(text.data(), text.size()); }

private:
    void escaped(const char *bytes, std::size_t size);

    nlohmann::detail::output_adapter_t<char> m_output;
    nlohmann::detail::serializer<Json> m_serializer;
    std::string m_narrow;
};

// How deeply arrays and objects may nest in JSON that comes from outside the process (server
// replies, realtime frames, stored files, channel messages). Copying, comparing and writing a JSON
// value recurse once per level, so a deeper value could exhaust the stack; no real record comes
// near this.
inline constexpr int kJsonMaxDepth = 256;

// Parses JSON text; throws FormatError with a short reason when the text is not JSON or nests
// deeper than kJsonMaxDepth. Every parse of outside JSON goes through these two.
Json parseJson(const QByteArray &bytes);
Json parseJson(const QString &text);
Json parseJson(const char *first, const char *last);
// Same, without throwing: a discarded (is_discarded()) value when the text is not JSON or nests
// too deeply.
Json tryParseJson(const QByteArray &bytes);
Json tryParseJson(const char *first, const char *last);

// True when no array or object in `value` nests deeper than `limit` levels (a scalar is depth 0,
// "[]" depth 1). Walks without recursion, so it is safe on any value built in memory.
bool jsonDepthWithin(const Json &value, int limit = kJsonMaxDepth);

// Frees `value` on a worker thread. The parsed document of a whole workspace takes tens of
// milliseconds to free, which the thread that goes on to show the workspace need not wait for.
void releaseInBackground(Json &&value);

inline QString toQString(const std::string &s) { return textOfUtf8(s.data(), qsizetype(s.size())); }
inline std::string toStdString(const QString &s) { return s.toStdString(); }

// The string content of a JSON string value, or an empty QString when it is not a string.
QString jsonString(const Json &value);

} // namespace zidurez
