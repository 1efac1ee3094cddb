// Typing the server refused once it was queued. A 403 or 404 retires the write, as it must: it can
// never be applied. What the user typed in it (a task's or document's content, a title, a
// description, a blocking reason, a note or a reply) is not retired with it: it stays in the journal
// as a "kept" receipt, which the cap on audit receipts never drops, until the user copies or
// discards it. Editors that open the item again take it back from there.

#include "app/data/durable_queue.h"

#include "app/models/json_read.h"

#include <QRegularExpression>

#include <algorithm>

namespace zidurez {

namespace {

// The text looked for in a PUT of a document's fields. Text in a field that is not named here goes
// away with the refused write.
constexpr const char *kDocumentFieldTexts[] = {"title", "blockingReason"};

bool isKeptReceipt(const Json &receipt) { return isKeptDraftReceipt(receipt); }

// The named fields of `patch` that hold text (blank text holds nothing worth keeping).
template <size_t N> Json textFields(const Json &patch, const char *const (&names)[N]) {
    // Starts as an object, so a patch without text gives {}. _keptReceipt reads that emptiness as
    // "nothing to keep".
    Json out = Json::object();
    for (const char *name : names) {
        if (const std::optional<QString> text = jsonread::nonBlankText(patch, name)) out[name] = *text;
    }
    return out;
}

// "note" or "reply" for a note write that carries its text, else empty.
QString noteSubject(const QString &method, const QString &path, const Json &body) {
    // Exactly one segment may follow the prefix: "/api/notes/7" matches, "/api/notes/7/x" and
    // "/api/notes/7?x=1" do not.
    static const QRegularExpression oneNote(QStringLiteral("^/api/notes/[^/?#]+$"));
    if (method == QLatin1String("POST") && path == QLatin1String("/api/notes"))
        return jsonread::textIfText(body, "replyToNoteId") ? QStringLiteral("reply") : QStringLiteral("note");
    // An edit is "note" even when the edited note is itself a reply, since neither the method nor
    // the path tells the two apart.
    if (method == QLatin1String("PATCH") && oneNote.match(path).hasMatch()) return QStringLiteral("note");
    return {};
}

// Only PUT on the document itself counts. A DELETE, or a deeper path such as "/api/documents/5/x",
// carries no typed text as far as typedText is concerned.
bool isDocumentFieldsWrite(const QString &method, const QString &path) {
    static const QRegularExpression oneDocument(QStringLiteral("^/api/documents/[^/?#]+$"));
    return method == QLatin1String("PUT") && oneDocument.match(path).hasMatch();
}

// Meant to run after typedText has found text, as _keptReceipt does. For an action that leaves
// only note writes and document PUTs, which is why the fallback can be "document". The defaults
// for a missing method or path must stay the same as in typedText, or the two would judge one
// operation differently.
QString subjectOf(const PendingOperation &op) {
    if (op.isTask()) return QStringLiteral("task");
    if (op.isDocument()) return QStringLiteral("document");
    const QString method = jsonread::textIfText(op.base(), "method").value_or(QStringLiteral("POST"));
    const QString path = jsonread::textIfText(op.base(), "path").value_or(QString());
    const QString note = noteSubject(method, path, op.patch());
    return note.isEmpty() ? QStringLiteral("document") : note;
}

} // namespace

// Picks the text by kind of operation: task fields, document content, or, for an action, whatever
// its method and path say it writes. Everything else gives {}, and so leaves no kept receipt when
// it is refused.
Json DurableQueue::typedText(const PendingOperation &op) {
    if (op.isTask()) return textFields(op.patch(), kTypedTextFields);
    if (op.isDocument()) {
        constexpr const char *content[] = {"content"};
        return textFields(op.patch(), content);
    }
    // A create stops here whatever its patch holds, before the path is looked at.
    if (isCreateOperation(op)) return Json::object();
    const QString method = jsonread::textIfText(op.base(), "method").value_or(QStringLiteral("POST"));
    const QString path = jsonread::textIfText(op.base(), "path").value_or(QString());
    if (!noteSubject(method, path, op.patch()).isEmpty()) {
        constexpr const char *content[] = {"content"};
        return textFields(op.patch(), content);
    }
    if (isDocumentFieldsWrite(method, path)) return textFields(op.patch(), kDocumentFieldTexts);
    return Json::object();
}

// Gives nullopt when the operation held no text. The caller then retires it without leaving a
// receipt.
std::optional<Json> DurableQueue::_keptReceipt(const PendingOperation &op, int status, const QString &at) const {
    Json fields = typedText(op);
    if (fields.empty()) return std::nullopt;
    KeptDraft kept;
    kept.id = op.id();
    kept.kind = op.kind();
    kept.resourceId = op.resourceId();
    kept.subject = subjectOf(op);
    kept.label = op.label();
    kept.fields = std::move(fields);
    kept.status = status;
    kept.keptAt = at;
    return kept.toJson();
}

// Reads the receipt back through KeptDraft::fromJson, as keptDrafts() does, so the listener gets
// the same draft that a later listing shows. Without a receipt or a listener nothing happens.
void DurableQueue::_announceKept(const std::optional<Json> &receipt) const {
    if (!receipt || !m_onKept) return;
    if (const std::optional<KeptDraft> kept = KeptDraft::fromJson(*receipt)) m_onKept(*kept);
}

std::vector<KeptDraft> DurableQueue::keptDrafts() const {
    std::vector<KeptDraft> out;
    for (const Json &receipt : m_receipts)
        if (std::optional<KeptDraft> kept = KeptDraft::fromJson(receipt)) out.push_back(std::move(*kept));
    return out;
}

bool DurableQueue::hasKeptDrafts() const { return std::any_of(m_receipts.begin(), m_receipts.end(), isKeptReceipt); }

QCoro::Task<void> DurableQueue::discardKeptDraft(QString id) {
    // The step captures a bare `this`, so this strong reference holds the queue alive until the
    // wait below ends. Unlike shared_from_this(), the lock gives null instead of throwing when no
    // shared_ptr owns the queue.
    auto keep = weak_from_this().lock();
    auto step = _serial([this, id]() { return discardKeptStep(id); });
    co_await std::move(step);
}

QCoro::Task<void> DurableQueue::discardKeptStep(QString id) {
    _guard();
    std::vector<Json> receipts;
    receipts.reserve(m_receipts.size());
    const Json opId(id.toStdString());
    // Both tests are needed: a receipt of another sort with the same opId stays in the journal.
    for (const Json &receipt : m_receipts)
        if (!isKeptReceipt(receipt) || fieldValue(receipt, "opId") != opId) receipts.push_back(receipt);
    // Nothing matched, so nothing is written. Discarding the same draft twice is harmless.
    if (receipts.size() == m_receipts.size()) co_return;
    auto commit = _commit(m_operations, CommitParts{.receipts = std::move(receipts)});
    co_await std::move(commit);
}

QCoro::Task<void> DurableQueue::removeAndKeepStep(QString operationId, int status) {
    std::vector<PendingOperation> next;
    std::optional<Json> kept;
    // An unknown id leaves `next` equal to the present operations and `kept` empty; the commit
    // still runs.
    for (const PendingOperation &op : m_operations) {
        if (op.id() == operationId) kept = _keptReceipt(op, status, nowUtcText());
        else next.push_back(op);
    }
    // The operation's removal and the receipt with its text go into one commit. With two, a stop
    // in between could leave the text in neither list.
    std::vector<Json> receipts = m_receipts;
    if (kept) receipts.push_back(*kept);
    auto commit = _commit(std::move(next), CommitParts{.receipts = std::move(receipts)});
    co_await std::move(commit);
    // Comes after the commit, so a commit that throws announces no draft.
    _announceKept(kept);
}

// Later receipts are appended, so the last match wins: with "A" and then "B" kept for one
// document, the result is "B".
std::optional<QString> DurableQueue::keptContent(PendingKind kind, const QString &id) const {
    std::optional<QString> latest;
    const Json resource(id.toStdString());
    const Json kindName(pendingKindName(kind).toStdString());
    for (const Json &receipt : m_receipts) {
        // Kind and id must both match, or a task and a document with equal ids would take each
        // other's text.
        if (!isKeptReceipt(receipt) || fieldValue(receipt, "resourceId") != resource || fieldValue(receipt, "kind") != kindName)
            continue;
        if (const std::optional<QString> content = jsonread::textIfText(fieldValue(receipt, "fields"), "content")) latest = content;
    }
    return latest;
}

// Builds the receipt list without the named contents and writes nothing itself; nullopt means no
// receipt changed. Texts are compared whole, so a kept draft that differs from all of `texts` by
// one character survives.
std::optional<std::vector<Json>> DurableQueue::withoutKeptContent(PendingKind kind, const QString &id,
                                                                  const QStringList &texts) const {
    const Json resource(id.toStdString());
    const Json kindName(pendingKindName(kind).toStdString());
    bool changed = false;
    std::vector<Json> receipts;
    receipts.reserve(m_receipts.size());
    for (const Json &receipt : m_receipts) {
        const Json fields = fieldValue(receipt, "fields");
        const Json content = fieldValue(fields, "content");
        if (!isKeptReceipt(receipt) || fieldValue(receipt, "resourceId") != resource ||
            fieldValue(receipt, "kind") != kindName || !content.is_string() || !texts.contains(jsonString(content))) {
            receipts.push_back(receipt);
            continue;
        }
        changed = true;
        // Only "content" goes. {"title": "A", "content": "B"} with "B" in `texts` becomes
        // {"title": "A"}, while a receipt that held nothing but "B" is dropped altogether.
        Json rest = receipt;
        rest["fields"].erase("content");
        if (!rest["fields"].empty()) receipts.push_back(std::move(rest));
    }
    if (!changed) return std::nullopt;
    return receipts;
}

QCoro::Task<void> DurableQueue::discardKeptContent(PendingKind kind, QString id, QStringList texts) {
    auto keep = weak_from_this().lock();
    auto step = _serial([this, kind, id, texts]() { return discardKeptContentStep(kind, id, texts); });
    co_await std::move(step);
}

QCoro::Task<void> DurableQueue::discardKeptContentStep(PendingKind kind, QString id, QStringList texts) {
    _guard();
    std::optional<std::vector<Json>> receipts = withoutKeptContent(kind, id, texts);
    // No receipt held any of the texts, so the journal is not rewritten.
    if (!receipts) co_return;
    CommitParts parts;
    parts.receipts = std::move(*receipts);
    auto commit = _commit(m_operations, std::move(parts));
    co_await std::move(commit);
}

} // namespace zidurez
