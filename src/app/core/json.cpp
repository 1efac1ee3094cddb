#include "app/core/json.h"

#include "app/core/errors.h"

#include <algorithm>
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

std::string utf8Text(const QString &text) {
    // Most texts written to JSON are ASCII (ids, statuses, dates): those narrow straight into the
    // string instead of going through a byte array first.
    const qsizetype size = text.size();
    const char16_t *units = reinterpret_cast<const char16_t *>(text.utf16());
    std::string out(std::size_t(size), '\0');
    for (qsizetype i = 0; i < size; ++i) {
        if (units[i] >= 0x80) return text.toStdString();
        out[std::size_t(i)] = char(units[i]);
    }
    return out;
}


std::string jsonText(const Json &value) {
    return value.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
}

QString jsonQText(const Json &value) { return QString::fromStdString(jsonText(value)); }

QByteArray jsonBytes(const Json &value) { return QByteArray::fromStdString(jsonText(value)); }

namespace {

enum class ParseOutcome { ok, malformed, tooDeep };

// Builds the document from the library's parse events, stopped as soon as a container would open
// past the limit: nothing deeper is ever built, so nothing deeper is ever copied or written.
//
// An object's members are gathered first and its map is made once at the right size. Growing the
// map a member at a time would copy (not move) every member already in it, values included, since
// the map's entries have const keys: a snapshot's top level would copy its whole task list several
// times. A key given twice keeps its first place and takes the last value, as the map's own
// insertion does.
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
        auto &map = *top.value.get_ptr<Json::object_t *>();
        const auto first = m_members.begin() + std::ptrdiff_t(top.firstMember);
        const std::size_t count = std::size_t(m_members.end() - first);
        map.reserve(count);
        if (count <= kScannedMembers) {
            for (auto it = first; it != m_members.end(); ++it) {
                const auto same = std::find_if(map.begin(), map.end(), [&](const auto &e) { return e.first == it->first; });
                if (same == map.end()) map.emplace_back(std::move(it->first), std::move(it->second));
                else same->second = std::move(it->second);
            }
        } else {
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
    // Up to this many members, a repeated key is looked for among those placed before it.
    static constexpr std::size_t kScannedMembers = 32;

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
    std::vector<std::pair<std::string, Json>> m_members;
    bool m_tooDeep = false;
};

ParseOutcome parseBounded(const char *first, const char *last, Json &out) {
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

QString jsonString(const Json &value) {
    if (!value.is_string()) return {};
    return QString::fromStdString(value.get_ref<const std::string &>());
}

} // namespace zidurez
