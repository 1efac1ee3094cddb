#include "app/core/json.h"

#include "app/core/errors.h"

#include <type_traits>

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

std::string jsonText(const Json &value) {
    return value.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
}

QString jsonQText(const Json &value) { return QString::fromStdString(jsonText(value)); }

QByteArray jsonBytes(const Json &value) { return QByteArray::fromStdString(jsonText(value)); }

namespace {

enum class ParseOutcome { ok, malformed, tooDeep };

// The library's own document builder, stopped as soon as a container would open past the limit:
// nothing deeper is ever built, so nothing deeper is ever copied or written.
class BoundedDomBuilder {
public:
    using Dom = nlohmann::detail::json_sax_dom_parser<Json>;
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    explicit BoundedDomBuilder(Json &root) : m_dom(root, false) {}

    bool null() { return m_dom.null(); }
    bool boolean(bool v) { return m_dom.boolean(v); }
    bool number_integer(number_integer_t v) { return m_dom.number_integer(v); }
    bool number_unsigned(number_unsigned_t v) { return m_dom.number_unsigned(v); }
    bool number_float(number_float_t v, const string_t &s) { return m_dom.number_float(v, s); }
    bool string(string_t &v) { return m_dom.string(v); }
    bool binary(binary_t &v) { return m_dom.binary(v); }
    bool key(string_t &v) { return m_dom.key(v); }
    bool start_object(std::size_t n) { return open() && m_dom.start_object(n); }
    bool start_array(std::size_t n) { return open() && m_dom.start_array(n); }
    bool end_object() { --m_depth; return m_dom.end_object(); }
    bool end_array() { --m_depth; return m_dom.end_array(); }
    template <class Exception>
    bool parse_error(std::size_t position, const std::string &token, const Exception &error) {
        return m_dom.parse_error(position, token, error);
    }

    bool tooDeep() const { return m_tooDeep; }

private:
    bool open() {
        if (++m_depth > kJsonMaxDepth) {
            m_tooDeep = true;
            return false;
        }
        return true;
    }

    Dom m_dom;
    int m_depth = 0;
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
