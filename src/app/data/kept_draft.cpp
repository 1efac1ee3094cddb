/*
 * Turns refused text that the user typed into a journal receipt and back, and joins it into one
 * string for copying. A receipt is recognised by its "decision" value, which toJson writes and
 * fromJson checks before it reads anything else. Reading is strict about what identifies the draft
 * and lenient about the rest, so a partly damaged record can still give the text back.
 */
#include "app/data/kept_draft.h"

#include "app/models/json_read.h"

#include <QStringList>

namespace zidurez {

namespace {

const char *const kKept = "kept";

} // namespace

bool isKeptDraftReceipt(const Json &receipt) {
    const Json *decision = jsonread::find(receipt, "decision");
    // Compared as Json values, so a "decision" that is a number or an object is simply unequal and
    // raises no type error.
    return decision && *decision == Json(kKept);
}

QString KeptDraft::text() const {
    QStringList parts;
    // The order comes from kTypedTextFields, not from the record: title "A" and content "B" give
    // "A", a blank line, then "B". Absent, non-text and empty fields add no separator.
    for (const char *name : kTypedTextFields) {
        const std::optional<QString> value = jsonread::textIfText(fields, name);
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
    // Left out when absent, so that fromJson reads back no label.
    if (label) out["label"] = *label;
    out["fields"] = fields;
    out["status"] = status;
    out["keptAt"] = keptAt;
    return out;
}

std::optional<KeptDraft> KeptDraft::fromJson(const Json &value) {
    if (!isKeptDraftReceipt(value)) return std::nullopt;
    const std::optional<QString> id = jsonread::textIfText(value, "opId");
    const std::optional<QString> resourceId = jsonread::textIfText(value, "resourceId");
    // A missing or non-text kind becomes an empty name, which matches no kind, so the record is
    // rejected by the check below.
    const std::optional<PendingKind> kind = pendingKindFromName(jsonread::textIfText(value, "kind").value_or(QString()));
    const Json *fields = jsonread::objectIfObject(value, "fields");
    if (!id || !resourceId || !kind || !fields) return std::nullopt;
    KeptDraft out;
    out.id = *id;
    out.kind = *kind;
    out.resourceId = *resourceId;
    // Falls back to the kind's name, so a task record without a subject reads as "task".
    out.subject = jsonread::textIfText(value, "subject").value_or(pendingKindName(*kind));
    out.label = jsonread::textIfText(value, "label");
    // Only texts: anything else in a damaged record is not shown, and stays stored as it was.
    for (auto it = fields->begin(); it != fields->end(); ++it)
        if (it.value().is_string()) out.fields[it.key()] = it.value();
    out.status = int(jsonread::integerIfInteger(value, "status").value_or(0));
    out.keptAt = jsonread::textIfText(value, "keptAt").value_or(QString());
    return out;
}

} // namespace zidurez
