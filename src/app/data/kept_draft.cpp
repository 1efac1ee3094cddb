#include "app/data/kept_draft.h"

#include <QStringList>

namespace zidurez {

namespace {

const char *const kKept = "kept";

const Json &valueAt(const Json &object, const char *key) {
    static const Json kNull;
    if (!object.is_object()) return kNull;
    const auto it = object.find(key);
    return it == object.end() ? kNull : *it;
}

std::optional<QString> textAt(const Json &object, const char *key) {
    const Json &value = valueAt(object, key);
    if (!value.is_string()) return std::nullopt;
    return QString::fromStdString(value.get<std::string>());
}

} // namespace

bool isKeptDraftReceipt(const Json &receipt) { return valueAt(receipt, "decision") == Json(kKept); }

QString KeptDraft::text() const {
    QStringList parts;
    for (const char *name : kTypedTextFields) {
        const std::optional<QString> value = textAt(fields, name);
        if (value && !value->isEmpty()) parts << *value;
    }
    return parts.join(QStringLiteral("\n\n"));
}

Json KeptDraft::toJson() const {
    Json out = Json::object();
    out["opId"] = id;
    out["resourceId"] = resourceId;
    out["decision"] = kKept;
    out["kind"] = pendingKindName(kind);
    out["subject"] = subject;
    if (label) out["label"] = *label;
    out["fields"] = fields;
    out["status"] = status;
    out["keptAt"] = keptAt;
    return out;
}

std::optional<KeptDraft> KeptDraft::fromJson(const Json &value) {
    if (!isKeptDraftReceipt(value)) return std::nullopt;
    const std::optional<QString> id = textAt(value, "opId");
    const std::optional<QString> resourceId = textAt(value, "resourceId");
    const std::optional<PendingKind> kind = pendingKindFromName(textAt(value, "kind").value_or(QString()));
    const Json &fields = valueAt(value, "fields");
    if (!id || !resourceId || !kind || !fields.is_object()) return std::nullopt;
    KeptDraft out;
    out.id = *id;
    out.kind = *kind;
    out.resourceId = *resourceId;
    out.subject = textAt(value, "subject").value_or(pendingKindName(*kind));
    out.label = textAt(value, "label");
    // Only texts: anything else in a damaged record is not shown, and stays stored as it was.
    for (auto it = fields.begin(); it != fields.end(); ++it)
        if (it.value().is_string()) out.fields[it.key()] = it.value();
    const Json &status = valueAt(value, "status");
    out.status = status.is_number_integer() ? int(status.get<qint64>()) : 0;
    out.keptAt = textAt(value, "keptAt").value_or(QString());
    return out;
}

} // namespace zidurez
