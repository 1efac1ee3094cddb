/*
 * Looks up keys in JSON maps, checks their types and converts them, and turns optional values back
 * into JSON. The readers by key go through one lookup and then differ in how they treat a wrong
 * type: some throw, the others report it as absent. Nothing is kept between calls. Readers that
 * return a pointer point into the caller's map, which must outlive the pointer and stay unchanged
 * while it is used.
 */
#include "app/models/json_read.h"

#include "app/core/errors.h"

#include <cmath>

namespace zidurez::jsonread {

const Json *find(const Json &map, std::string_view key) {
    if (!map.is_object()) return nullptr;
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &*it;
}

bool has(const Json &map, std::string_view key) { return find(map, key) != nullptr; }

void typeError(std::string_view key) {
    // The length is passed along because a string_view need not end in a zero byte.
    throw FormatError(QStringLiteral("Tipo inválido en \"%1\"")
                          .arg(QString::fromUtf8(key.data(), qsizetype(key.size()))));
}

QString toText(const Json &value) { return jsonString(value); }

QString requiredText(const Json &map, std::string_view key) {
    const Json *v = find(map, key);
    if (!v || !v->is_string()) typeError(key);
    return toText(*v);
}

std::optional<QString> optionalText(const Json &map, std::string_view key) {
    const Json *v = find(map, key);
    if (!v || v->is_null()) return std::nullopt;
    if (!v->is_string()) typeError(key);
    return toText(*v);
}

QString textOr(const Json &map, std::string_view key, const QString &fallback) {
    // Only a missing or null value gives the fallback. Empty text is returned as "", and a value
    // of another type still throws.
    auto v = optionalText(map, key);
    return v ? *v : fallback;
}

std::optional<QString> nonEmptyText(const Json &map, std::string_view key) {
    const Json *v = find(map, key);
    if (!v || !v->is_string() || v->get_ref<const std::string &>().empty()) return std::nullopt;
    return toText(*v);
}

std::optional<QString> nonBlankText(const Json &map, std::string_view key) {
    const Json *v = find(map, key);
    if (!v || !v->is_string()) return std::nullopt;
    QString text = toText(*v);
    // Trimming serves the test only: "  a " comes back with its blanks, "   " gives none.
    if (text.trimmed().isEmpty()) return std::nullopt;
    return text;
}

std::optional<QString> textIfText(const Json &map, std::string_view key) {
    const Json *v = find(map, key);
    if (!v || !v->is_string()) return std::nullopt;
    return toText(*v);
}

bool trueOnly(const Json &map, std::string_view key) {
    const Json *v = find(map, key);
    // The number 1 and the text "true" both give false.
    return v && v->is_boolean() && v->get<bool>();
}

std::optional<bool> optionalBool(const Json &map, std::string_view key) {
    const Json *v = find(map, key);
    if (!v || v->is_null()) return std::nullopt;
    if (!v->is_boolean()) typeError(key);
    return v->get<bool>();
}

std::optional<bool> boolIfBool(const Json &map, std::string_view key) {
    const Json *v = find(map, key);
    if (!v || !v->is_boolean()) return std::nullopt;
    return v->get<bool>();
}

qint64 integerPart(const Json &number, std::string_view key) {
    // This test has to come first: is_number_integer is also true for unsigned values, and reading
    // one above the signed maximum as int64 would wrap to a negative number.
    if (number.is_number_unsigned()) {
        const auto u = number.get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<qint64>::max())) typeError(key);
        return qint64(u);
    }
    if (number.is_number_integer()) return number.get<std::int64_t>();
    if (!number.is_number_float()) typeError(key);
    // Truncation goes towards zero, so 2.7 gives 2 and -2.7 gives -2.
    const double d = std::trunc(number.get<double>());
    // A fraction beyond the 64-bit range (or not finite) has no integer part we can hold.
    if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0) typeError(key);
    // The cast is defined only within the range checked above. That check excludes 2^63 and admits
    // -2^63: a double holds both exactly, while the largest qint64, 2^63 - 1, has no double of its
    // own.
    return qint64(d);
}

std::optional<qint64> optionalIntegerPart(const Json &map, std::string_view key) {
    const Json *v = find(map, key);
    if (!v || v->is_null()) return std::nullopt;
    if (!v->is_number()) typeError(key);
    return integerPart(*v, key);
}

qint64 requiredIntegerPart(const Json &map, std::string_view key) {
    const Json *v = find(map, key);
    if (!v || !v->is_number()) typeError(key);
    return integerPart(*v, key);
}

std::optional<qint64> integerIfInteger(const Json &map, std::string_view key) {
    const Json *v = find(map, key);
    if (!v || !v->is_number_integer()) return std::nullopt;
    // An integer too large for qint64 counts as absent here, where integerPart would throw.
    if (v->is_number_unsigned() &&
        v->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return v->get<std::int64_t>();
}

Json optionalNumber(const Json &map, std::string_view key) {
    const Json *v = find(map, key);
    // The result is a JSON null, so a caller cannot tell a missing key from a null one.
    if (!v || v->is_null()) return nullptr;
    if (!v->is_number()) typeError(key);
    return *v;
}

QStringList textElements(const Json &value) {
    QStringList out;
    if (!value.is_array()) return out;
    out.reserve(qsizetype(value.size()));
    // The list ["a", 1, null, "b"] gives "a" and "b"; the position of an element can therefore
    // differ from its index in the source.
    for (const auto &e : value)
        if (e.is_string()) out.push_back(toText(e));
    return out;
}

std::optional<QStringList> optionalIdList(const Json &map, std::string_view key) {
    const Json *v = find(map, key);
    if (!v || v->is_null()) return std::nullopt;
    if (!v->is_array()) typeError(key);
    // An empty list gives an empty list, not none, so "no ids" stays distinct from "not given".
    return textElements(*v);
}

std::optional<QStringList> idListIfList(const Json &map, std::string_view key) {
    const Json *v = find(map, key);
    if (!v || !v->is_array()) return std::nullopt;
    return textElements(*v);
}

const Json *optionalObject(const Json &map, std::string_view key) {
    const Json *v = find(map, key);
    if (!v || v->is_null()) return nullptr;
    if (!v->is_object()) typeError(key);
    return v;
}

const Json *objectIfObject(const Json &map, std::string_view key) {
    const Json *v = find(map, key);
    return v && v->is_object() ? v : nullptr;
}

Json textOrNull(const std::optional<QString> &value) {
    return value ? Json(utf8Text(*value)) : Json(nullptr);
}

Json boolOrNull(const std::optional<bool> &value) { return value ? Json(*value) : Json(nullptr); }

Json intOrNull(const std::optional<qint64> &value) { return value ? Json(*value) : Json(nullptr); }

Json textList(const QStringList &values) {
    Json out = Json::array();
    for (const auto &v : values) out.push_back(utf8Text(v));
    return out;
}

Json textListOrNull(const std::optional<QStringList> &values) {
    return values ? textList(*values) : Json(nullptr);
}

Json objectWithRoom(std::size_t members) {
    Json out = Json::object();
    // Reserving sets capacity, not size: the object still has no keys, and it can take more than
    // `members` at the cost of growing again.
    out.get_ptr<Json::object_t *>()->reserve(members);
    return out;
}

void putNew(Json &object, std::string_view key, Json value) {
    Q_ASSERT(object.is_object() && !object.contains(key));
    // The pair is appended without a search, so a key that is already there would be stored twice.
    // The assertion above checks this only in builds that keep Q_ASSERT.
    object.get_ptr<Json::object_t *>()->emplace_back(std::string(key), std::move(value));
}

} // namespace zidurez::jsonread
