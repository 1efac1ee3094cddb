/*
 * Implements the queued write as an immutable value over a shared record, together with its stored
 * JSON form. A change copies the fields into a new record, so holders of the old value see no
 * difference and cached text can never go stale. The text is built on first request and shared by
 * all copies of that value. Reading back throws on a bad required field, while several optional
 * ones are dropped when they have the wrong type.
 */
#include "app/data/pending_operation.h"

#include "app/core/errors.h"

namespace zidurez {

namespace {

// Indexed by the enum's numeric value, so the order must match PendingKind, and the loop bound in
// pendingKindFromName must match the length. The names are also the stored form: renaming one
// makes existing records with that kind unreadable.
constexpr const char *kKindNames[] = {"task", "document", "action"};
// The same coupling holds for PendingPhase: uncertain has value 2 and so maps to the third name. A
// new phase needs a name here and a higher bound in pendingPhaseFromName.
constexpr const char *kPhaseNames[] = {"queued", "sending", "uncertain", "conflict", "denied", "parked"};

// Marked noreturn because callers go on to dereference their iterator or optional right after the
// check, relying on this never coming back.
[[noreturn]] void operationInvalid(const char *what) {
    throw FormatError(QStringLiteral("Operación pendiente inválida: %1").arg(QLatin1String(what)));
}

QString operationRequiredText(const Json &value, const char *key) {
    const auto it = value.find(key);
    if (it == value.end() || !it->is_string()) operationInvalid(key);
    return toQString(it->get<std::string>());
}

// A missing key and an explicit null both mean none; a value of another type still fails the whole
// record.
std::optional<QString> operationOptionalText(const Json &value, const char *key) {
    const auto it = value.find(key);
    if (it == value.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) operationInvalid(key);
    return toQString(it->get<std::string>());
}

Json requiredObject(const Json &value, const char *key) {
    const auto it = value.find(key);
    if (it == value.end() || !it->is_object()) operationInvalid(key);
    return *it;
}

} // namespace

QString pendingKindName(PendingKind kind) { return QLatin1String(kKindNames[static_cast<int>(kind)]); }

QString pendingPhaseName(PendingPhase phase) {
    return QLatin1String(kPhaseNames[static_cast<int>(phase)]);
}

std::optional<PendingKind> pendingKindFromName(const QString &name) {
    for (int i = 0; i < 3; ++i) {
        if (name == QLatin1String(kKindNames[i])) return static_cast<PendingKind>(i);
    }
    return std::nullopt;
}

std::optional<PendingPhase> pendingPhaseFromName(const QString &name) {
    for (int i = 0; i < 6; ++i) {
        if (name == QLatin1String(kPhaseNames[i])) return static_cast<PendingPhase>(i);
    }
    return std::nullopt;
}

// The record is filled while it is still mutable and then held only through a pointer to const.
// From there on only its text cache can change.
PendingOperation::PendingOperation(Fields fields) {
    auto record = std::make_shared<Record>();
    record->fields = std::move(fields);
    m = std::move(record);
}

PendingOperation PendingOperation::copy(const Changes &c) const {
    Fields next = m->fields;
    if (c.resourceId) next.resourceId = *c.resourceId;
    if (c.patch) next.patch = *c.patch;
    if (c.base) next.base = *c.base;
    if (c.formDrafts) next.formDrafts = *c.formDrafts;
    if (c.phase) next.phase = *c.phase;
    if (c.label) next.label = *c.label;
    // clearRetry takes precedence: with attempts at 3, a change that sets both clearRetry and
    // attempts = 1 ends at 0.
    if (c.clearRetry) {
        next.attempts = 0;
        next.nextAttemptAt.reset();
        next.parkCode.reset();
    } else {
        if (c.attempts) next.attempts = *c.attempts;
        if (c.nextAttemptAt) next.nextAttemptAt = *c.nextAttemptAt;
        if (c.parkCode) next.parkCode = *c.parkCode;
    }
    return PendingOperation(std::move(next));
}

// Can be called from several threads at once: call_once lets one build the text while the others
// wait. The returned reference is valid as long as some copy of this operation keeps the record
// alive.
const std::string &PendingOperation::jsonText() const {
    if (!m->textMade.load(std::memory_order_acquire)) {
        std::call_once(m->textOnce, [this] {
            // Qualified because the member of the same name hides the free function.
            m->text = zidurez::jsonText(toJson());
            // Set only after the text is complete. The release here pairs with the acquire load
            // above, so a thread that sees true also sees the whole text.
            m->textMade.store(true, std::memory_order_release);
        });
    }
    return m->text;
}

Json PendingOperation::toJson() const {
    const Fields &f = m->fields;
    Json out = Json::object();
    out["id"] = f.id;
    out["resourceId"] = f.resourceId;
    out["kind"] = pendingKindName(f.kind);
    out["patch"] = f.patch;
    out["base"] = f.base;
    out["phase"] = pendingPhaseName(f.phase);
    if (f.payloadHash) out["payloadHash"] = *f.payloadHash;
    if (f.formDrafts) out["formDrafts"] = *f.formDrafts;
    // Zero is left out, and fromJson starts from zero when the key is missing, so the count
    // survives the round trip.
    if (f.attempts != 0) out["attempts"] = f.attempts;
    if (f.nextAttemptAt) out["nextAttemptAt"] = *f.nextAttemptAt;
    if (f.parkCode) out["parkCode"] = *f.parkCode;
    if (f.label) out["label"] = *f.label;
    return out;
}

PendingOperation PendingOperation::fromJson(const Json &value) {
    if (!value.is_object()) operationInvalid("object");
    Fields f;
    f.id = operationRequiredText(value, "id");
    f.resourceId = operationRequiredText(value, "resourceId");
    // A missing kind and an unknown one raise the same error, which names the key "kind".
    const auto kind = pendingKindFromName(operationRequiredText(value, "kind"));
    if (!kind) operationInvalid("kind");
    f.kind = *kind;
    f.patch = requiredObject(value, "patch");
    f.base = requiredObject(value, "base");
    const auto phase = pendingPhaseFromName(operationRequiredText(value, "phase"));
    if (!phase) operationInvalid("phase");
    f.phase = *phase;
    f.payloadHash = operationOptionalText(value, "payloadHash");
    f.parkCode = operationOptionalText(value, "parkCode");
    // Only a name: one that does not read is left out rather than failing the journal.
    if (const auto it = value.find("label"); it != value.end() && it->is_string())
        f.label = toQString(it->get<std::string>());
    if (const auto it = value.find("formDrafts"); it != value.end() && it->is_object()) f.formDrafts = *it;
    // The upper limit is 1048576: a stored 5000000 reads as 1048576 and -5 reads as 0. A value
    // that is not an integer leaves the count at 0.
    if (const auto it = value.find("attempts"); it != value.end() && it->is_number_integer()) {
        // Counts beyond int are a damaged record; clamp rather than wrap.
        f.attempts = static_cast<int>(std::clamp<qint64>(it->get<qint64>(), 0, 1 << 20));
    }
    if (const auto it = value.find("nextAttemptAt"); it != value.end() && it->is_number_integer()) {
        f.nextAttemptAt = it->get<qint64>();
    }
    return PendingOperation(std::move(f));
}

} // namespace zidurez
