#include "app/core/json.h"

#include "app/core/errors.h"

namespace zidurez {

std::string jsonText(const Json &value) {
    return value.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
}

QString jsonQText(const Json &value) { return QString::fromStdString(jsonText(value)); }

QByteArray jsonBytes(const Json &value) { return QByteArray::fromStdString(jsonText(value)); }

Json parseJson(const QByteArray &bytes) {
    Json out = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (out.is_discarded()) {
        throw FormatError(QStringLiteral("The text is not valid JSON."));
    }
    return out;
}

Json parseJson(const QString &text) { return parseJson(text.toUtf8()); }

Json tryParseJson(const QByteArray &bytes) {
    return Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
}

QString jsonString(const Json &value) {
    if (!value.is_string()) return {};
    return QString::fromStdString(value.get_ref<const std::string &>());
}

} // namespace zidurez
