#include "app/core/json.h"
#include "app/core/background_release.h"

#include "app/core/errors.h"

#include <QStringDecoder>

#include <simdjson.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>
#include <unordered_map>

static_assert(std::is_same_v<nlohmann::ordered_json::object_t,
                             nlohmann::ordered_map<std::string, nlohmann::ordered_json, std::less<>,
                                                   std::allocator<std::pair<const std::string, nlohmann::ordered_json>>>>,
              "the instantiations below name Json's object map");
template class nlohmann::basic_json<nlohmann::ordered_map>;
template struct nlohmann::ordered_map<std::string, nlohmann::ordered_json, std::less<>,
                                      std::allocator<std::pair<const std::string, nlohmann::ordered_json>>>;
template class std::vector<nlohmann::ordered_json>;
template class nlohmann::detail::serializer<nlohmann::ordered_json>;

namespace zidurez {

namespace {

// Most texts written to JSON are ASCII (ids, statuses, dates): those narrow straight into `out`
// instead of going through a byte array first. False, with `out` unfinished, for any other text.
// Read through constData(): utf16() reallocates a string whose data came from a literal, which
// writes the string object itself, and the snapshot writer's worker reads the same records.
bool narrowAscii(const QString &text, std::string &out) {
    const qsizetype size = text.size();
    const char16_t *units = reinterpret_cast<const char16_t *>(text.constData());
    out.resize(std::size_t(size));
    for (qsizetype i = 0; i < size; ++i) {
        if (units[i] >= 0x80) return false;
        out[std::size_t(i)] = char(units[i]);
    }
    return true;
}

} // namespace

std::string utf8Text(const QString &text) {
    std::string out;
    if (narrowAscii(text, out)) return out;
    return text.toStdString();
}

std::string jsonText(const Json &value) {
    return value.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
}

namespace {

class ByteArrayOutput final : public nlohmann::detail::output_adapter_protocol<char> {
public:
    explicit ByteArrayOutput(QByteArray &out) : m_out(out) {}
    void write_character(char c) override { m_out.append(c); }
    void write_characters(const char *s, std::size_t length) override { m_out.append(s, qsizetype(length)); }

private:
    QByteArray &m_out;
};

} // namespace

JsonTextWriter::JsonTextWriter(QByteArray &out)
    : m_output(std::make_shared<ByteArrayOutput>(out)),
      m_serializer(m_output, ' ', nlohmann::detail::error_handler_t::replace) {}

void JsonTextWriter::text(const QString &text) {
    // The UTF-8 as utf8Text gives it: ASCII narrowed into a buffer kept between texts, anything
    // else converted by Qt, which never yields invalid UTF-8 (so nothing for the serializer to
    // replace).
    if (narrowAscii(text, m_narrow)) {
        escaped(m_narrow.data(), m_narrow.size());
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    escaped(utf8.constData(), std::size_t(utf8.size()));
}

void JsonTextWriter::escaped(const char *bytes, std::size_t size) {
    // The serializer's escapes: the quote, the backslash and the C0 controls, the common ones by
    // letter and the rest as \u00xx; every other byte (DEL and all of UTF-8's) as it is.
    static constexpr char kHex[] = "0123456789abcdef";
    m_output->write_character('"');
    std::size_t run = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        m_output->write_characters(bytes + run, i - run);
        run = i + 1;
        char escape[6] = {'\\', 0, 0, 0, 0, 0};
        std::size_t length = 2;
        switch (c) {
        case '"': escape[1] = '"'; break;
        case '\\': escape[1] = '\\'; break;
        case '\b': escape[1] = 'b'; break;
        case '\f': escape[1] = 'f'; break;
        case '\n': escape[1] = 'n'; break;
        case '\r': escape[1] = 'r'; break;
        case '\t': escape[1] = 't'; break;
        default:
            escape[1] = 'u';
            escape[2] = '0';
            escape[3] = '0';
            escape[4] = kHex[c >> 4];
            escape[5] = kHex[c & 0xF];
            length = 6;
        }
        m_output->write_characters(escape, length);
    }
    m_output->write_characters(bytes + run, size - run);
    m_output->write_character('"');
}

QString jsonQText(const Json &value) { return toQString(jsonText(value)); }

QByteArray jsonBytes(const Json &value) { return QByteArray::fromStdString(jsonText(value)); }

namespace {

enum class ParseOutcome { ok, malformed, tooDeep };

using Member = std::pair<std::string, Json>;

// Up to this many members, a repeated key is looked for among those placed before it.
constexpr std::size_t kScannedMembers = 32;

// False when no key is given twice; true when one may be. Records have a few dozen keys, all
// different: their hashes, sorted, show that without a table of them.
bool keysMayRepeat(std::vector<Member>::iterator first, std::vector<Member>::iterator last) {
    const std::size_t count = std::size_t(last - first);
    if (count <= 8) {
        for (auto a = first; a != last; ++a)
            for (auto b = a + 1; b != last; ++b)
                if (a->first == b->first) return true;
        return false;
    }
    constexpr std::size_t kOnStack = 64;
    std::size_t onStack[kOnStack];
    std::vector<std::size_t> onHeap;
    std::size_t *hashes = onStack;
    if (count > kOnStack) {
        onHeap.resize(count);
        hashes = onHeap.data();
    }
    const std::hash<std::string_view> hash;
    for (std::size_t i = 0; i < count; ++i) hashes[i] = hash(first[std::ptrdiff_t(i)].first);
    std::sort(hashes, hashes + count);
    return std::adjacent_find(hashes, hashes + count) != hashes + count;
}

// Moves an object's members, in their order, into its empty map, made once at the right size.
// Growing the map a member at a time would copy (not move) every member already in it, values
// included, since the map's entries have const keys: a snapshot's top level would copy its whole
// task list several times. A key given twice keeps its first place and takes the last value, as
// the map's own insertion does.
void placeMembers(Json::object_t &map, std::vector<Member>::iterator first, std::vector<Member>::iterator last) {
    const std::size_t count = std::size_t(last - first);
    map.reserve(count);
    if (!keysMayRepeat(first, last)) {
        for (auto it = first; it != last; ++it) map.emplace_back(std::move(it->first), std::move(it->second));
        return;
    }
    if (count <= kScannedMembers) {
        for (auto it = first; it != last; ++it) {
            const auto same = std::find_if(map.begin(), map.end(), [&](const auto &e) { return e.first == it->first; });
            if (same == map.end()) map.emplace_back(std::move(it->first), std::move(it->second));
            else same->second = std::move(it->second);
        }
        return;
    }
    // Each member's place in the map, found before any key is moved into it.
    std::unordered_map<std::string_view, std::size_t> placeOf;
    placeOf.reserve(count);
    std::vector<std::size_t> place(count);
    std::size_t places = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const auto [at, fresh] = placeOf.try_emplace(first[std::ptrdiff_t(i)].first, places);
        place[i] = at->second;
        places += fresh ? 1 : 0;
    }
    for (std::size_t i = 0; i < count; ++i) {
        auto &member = first[std::ptrdiff_t(i)];
        if (place[i] == map.size()) map.emplace_back(std::move(member.first), std::move(member.second));
        else (map.begin() + std::ptrdiff_t(place[i]))->second = std::move(member.second);
    }
}

// Builds the document from the library's parse events, stopped as soon as a container would open
// past the limit: nothing deeper is ever built, so nothing deeper is ever copied or written. An
// object's members are gathered first and placed in its map at its end.
class BoundedDomBuilder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    explicit BoundedDomBuilder(Json &root) : m_root(root) {}

    bool null() { return put(Json(nullptr)); }
    bool boolean(bool v) { return put(Json(v)); }
    bool number_integer(number_integer_t v) { return put(Json(v)); }
    bool number_unsigned(number_unsigned_t v) { return put(Json(v)); }
    bool number_float(number_float_t v, const string_t &) { return put(Json(v)); }
    bool string(string_t &v) { return put(Json(v)); }
    bool binary(binary_t &v) {
        Json value(Json::value_t::binary);
        *value.get_ptr<binary_t *>() = std::move(v);
        return put(std::move(value));
    }
    bool key(string_t &v) {
        m_members.emplace_back(v, Json());
        return true;
    }
    bool start_object(std::size_t) { return open(Json::value_t::object); }
    bool start_array(std::size_t) { return open(Json::value_t::array); }
    bool end_object() {
        Open top = std::move(m_open.back());
        m_open.pop_back();
        const auto first = m_members.begin() + std::ptrdiff_t(top.firstMember);
        placeMembers(*top.value.get_ptr<Json::object_t *>(), first, m_members.end());
        m_members.erase(first, m_members.end());
        return put(std::move(top.value));
    }
    bool end_array() {
        Json value = std::move(m_open.back().value);
        m_open.pop_back();
        return put(std::move(value));
    }
    template <class Exception> bool parse_error(std::size_t, const std::string &, const Exception &) { return false; }

    bool tooDeep() const { return m_tooDeep; }

private:
    struct Open {
        Json value;              // an array gets its elements in place; an object gets its map at the end
        std::size_t firstMember; // an object's first entry in m_members
    };

    bool open(Json::value_t type) {
        if (int(m_open.size()) + 1 > kJsonMaxDepth) {
            m_tooDeep = true;
            return false;
        }
        m_open.push_back(Open{Json(type), m_members.size()});
        return true;
    }

    // A finished value goes to the array or the member it belongs to, or becomes the document.
    bool put(Json &&value) {
        if (m_open.empty()) m_root = std::move(value);
        else if (m_open.back().value.is_array()) m_open.back().value.get_ptr<Json::array_t *>()->push_back(std::move(value));
        else m_members.back().second = std::move(value);
        return true;
    }

    Json &m_root;
    std::vector<Open> m_open;
    // The members of every object still open, outermost first.
    std::vector<Member> m_members;
    bool m_tooDeep = false;
};

// The document from a vectorised parser's tree, which reads text several times faster than the
// JSON library's own reader. The library's reader stays the judge: whatever the tree parser refuses
// (malformed text, a byte-order mark, integers past 64 bits, lone surrogates, too deep for it) is
// read again by the library, which gives the verdict and the reason.
class TreeReader {
public:
    explicit TreeReader(std::string_view text) : m_text(text) {}

    // False when the tree holds what it cannot give as the library would: an infinite number
    // (refused by the library), or a zero where the text may hold "-0" (a signed zero to the
    // library, an unsigned one from the tree).
    bool read(simdjson::dom::element element, Json &out, int depth) {
        switch (element.type()) {
        case simdjson::dom::element_type::ARRAY: {
            if (depth + 1 > kJsonMaxDepth) return tooDeep();
            const simdjson::dom::array array = element.get_array().value_unsafe();
            out = Json(Json::value_t::array);
            auto &items = *out.get_ptr<Json::array_t *>();
            items.reserve(array.size());
            for (simdjson::dom::element item : array) {
                items.emplace_back();
                if (!read(item, items.back(), depth + 1)) return false;
            }
            return true;
        }
        case simdjson::dom::element_type::OBJECT: {
            if (depth + 1 > kJsonMaxDepth) return tooDeep();
            const simdjson::dom::object object = element.get_object().value_unsafe();
            const std::size_t firstMember = m_members.size();
            for (const simdjson::dom::key_value_pair field : object) {
                // A value that is an object gathers its own members after these and takes them
                // away again before this one is added.
                Json value;
                if (!read(field.value, value, depth + 1)) return false;
                m_members.emplace_back(std::string(field.key), std::move(value));
            }
            out = Json(Json::value_t::object);
            const auto first = m_members.begin() + std::ptrdiff_t(firstMember);
            placeMembers(*out.get_ptr<Json::object_t *>(), first, m_members.end());
            m_members.erase(first, m_members.end());
            return true;
        }
        case simdjson::dom::element_type::INT64: {
            // The library keeps integers from zero up as unsigned, negative ones as signed.
            const std::int64_t v = element.get_int64().value_unsafe();
            if (v == 0 && mayHoldNegativeZero()) return false;
            out = v < 0 ? Json(Json::number_integer_t(v)) : Json(Json::number_unsigned_t(v));
            return true;
        }
        case simdjson::dom::element_type::UINT64:
            out = Json(Json::number_unsigned_t(element.get_uint64().value_unsafe()));
            return true;
        case simdjson::dom::element_type::DOUBLE: {
            const double v = element.get_double().value_unsafe();
            if (!std::isfinite(v)) return false;
            out = Json(Json::number_float_t(v));
            return true;
        }
        case simdjson::dom::element_type::STRING:
            out = Json(std::string(element.get_string().value_unsafe()));
            return true;
        case simdjson::dom::element_type::BOOL:
            out = Json(element.get_bool().value_unsafe());
            return true;
        case simdjson::dom::element_type::NULL_VALUE:
            out = Json(nullptr);
            return true;
        }
        return false;
    }

    bool isTooDeep() const { return m_tooDeep; }

private:
    bool tooDeep() {
        m_tooDeep = true;
        return false;
    }

    // Whether the text has a "-0" where a number may stand (at the start, or after "[", "," or
    // ":" and white space) that is not followed by more of a number. Inside a text value the same
    // characters count too ("a,-0"): the library's reader then reads the document. Looked for
    // once, at the first zero.
    bool mayHoldNegativeZero() {
        if (m_negativeZero < 0) {
            m_negativeZero = 0;
            for (std::size_t at = m_text.find('-'); at != std::string_view::npos; at = m_text.find('-', at + 1)) {
                if (at + 1 >= m_text.size() || m_text[at + 1] != '0') continue;
                const char next = at + 2 < m_text.size() ? m_text[at + 2] : ' ';
                if ((next >= '0' && next <= '9') || next == '.' || next == 'e' || next == 'E') continue;
                std::size_t before = at;
                while (before > 0 && isJsonSpace(m_text[before - 1])) --before;
                const char opener = before > 0 ? m_text[before - 1] : '[';
                if (opener == '[' || opener == ',' || opener == ':') {
                    m_negativeZero = 1;
                    break;
                }
            }
        }
        return m_negativeZero == 1;
    }

    static bool isJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    std::string_view m_text;
    std::vector<Member> m_members;
    int m_negativeZero = -1;
    bool m_tooDeep = false;
};

ParseOutcome parseBounded(const char *first, const char *last, Json &out) {
    {
        simdjson::dom::parser parser;
        simdjson::dom::element root;
        if (!parser.parse(first, std::size_t(last - first)).get(root)) {
            TreeReader reader(std::string_view(first, std::size_t(last - first)));
            Json value;
            if (reader.read(root, value, 0)) {
                out = std::move(value);
                return ParseOutcome::ok;
            }
            if (reader.isTooDeep()) {
                out = Json(Json::value_t::discarded);
                return ParseOutcome::tooDeep;
            }
        }
    }
    BoundedDomBuilder builder(out);
    const bool ok = Json::sax_parse(first, last, &builder);
    if (ok)
        return ParseOutcome::ok;
    out = Json(Json::value_t::discarded);
    return builder.tooDeep() ? ParseOutcome::tooDeep : ParseOutcome::malformed;
}

} // namespace

Json parseJson(const char *first, const char *last) {
    Json out;
    switch (parseBounded(first, last, out)) {
    case ParseOutcome::ok:
        return out;
    case ParseOutcome::tooDeep:
        throw FormatError(QStringLiteral("The JSON text nests more than %1 levels deep.")
                              .arg(kJsonMaxDepth));
    case ParseOutcome::malformed:
        break;
    }
    throw FormatError(QStringLiteral("The text is not valid JSON."));
}

Json parseJson(const QByteArray &bytes) { return parseJson(bytes.constBegin(), bytes.constEnd()); }

Json parseJson(const QString &text) { return parseJson(text.toUtf8()); }

Json tryParseJson(const char *first, const char *last) {
    Json out;
    parseBounded(first, last, out);
    return out;
}

Json tryParseJson(const QByteArray &bytes) {
    return tryParseJson(bytes.constBegin(), bytes.constEnd());
}

bool jsonDepthWithin(const Json &value, int limit) {
    // Each entry: a container and how deep it sits; its children are pushed one level deeper.
    std::vector<std::pair<const Json *, int>> pending;
    if (value.is_structured())
        pending.emplace_back(&value, 1);
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (depth > limit)
            return false;
        for (const Json &child : *node)
            if (child.is_structured())
                pending.emplace_back(&child, depth + 1);
    }
    return true;
}

QString textOfUtf8(const char *bytes, qsizetype size) {
    if (size >= 3 && bytes[0] == '\xEF' && bytes[1] == '\xBB' && bytes[2] == '\xBF') {
        QStringDecoder keepingMark(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        return keepingMark(QByteArrayView(bytes, size));
    }
    return QString::fromUtf8(bytes, size);
}

QString jsonString(const Json &value) {
    if (!value.is_string()) return {};
    const std::string &bytes = value.get_ref<const std::string &>();
    return textOfUtf8(bytes.data(), qsizetype(bytes.size()));
}

void releaseInBackground(Json &&value) {
    if (!value.is_structured() || value.empty()) return;
    auto held = std::make_shared<Json>(std::move(value));
    // The pool's copy of the task is its only owner, so the document is freed on the worker.
    releaseInBackground(std::function<void()>([held = std::move(held)]() mutable { held.reset(); }));
}

} // namespace zidurez
