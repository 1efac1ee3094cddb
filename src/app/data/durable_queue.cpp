/*
 * Keeps the user's unconfirmed writes in an ordered list, stores that list as a JSON journal, and
 * sends task and document writes to the server with the values they expect to replace. An enqueue
 * stages a new list and waits until a journal write holds it; flush then picks a due write, marks
 * it sending, sends it, and either acknowledges it or turns the failure into a retry, a conflict,
 * a parked write or a retirement. A write whose result is unknown becomes uncertain and is
 * compared with the server's row before it is sent again. Changes to the list run as steps on one
 * serial chain, and a new list replaces the one in memory after it has reached the disk. restore()
 * has to finish before anything is enqueued or flushed.
 */
#include "app/data/durable_queue.h"

#include "app/core/clock.h"
#include "app/core/detach.h"
#include "app/core/errors.h"
#include "app/core/secure_random.h"
#include "app/core/serial_chain.h"
#include "app/core/system_clock.h"
#include "app/data/api_client.h"
#include "app/data/repository.h"
#include "app/data/sync_merge.h"
#include "app/data/zidurez_exception.h"
#include "app/models/focus_session.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QUrl>
#include <simdjson.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace zidurez {

namespace {

// The slot restoreStep reads and writeJournal replaces. Both must name the same one, or a restart
// would not find what was committed.
const char *const kJournalSlot = "journal";

QString restoreFirstText() { return QStringLiteral("Restaura la cola primero"); }
QString casText() { return QStringLiteral("Operación CAS inválida"); }

// Thrown with status 409 when the session is no longer active. classify tests active() before it
// looks at the status, so this 409 is not taken for a conflict reported by the server.
QString sessionChangedText() {
    return QCoreApplication::translate("DurableQueue", "Your session changed.");
}

// The fields whose unsent edits enqueueStep may fold into one queued write. Any other field in a
// patch, such as dueDate, makes the edit an operation of its own.
bool isTextField(const std::string &key) {
    return key == "title" || key == "description" || key == "blockingReason" || key == "subtasks";
}

// An empty patch passes too, but enqueueStep has already refused an empty task patch when it asks.
bool allTextFields(const Json &patch) {
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        if (!isTextField(it.key())) return false;
    }
    return true;
}

// A key that is present with null counts as present. valueOrNull cannot tell that case from a
// missing key, and the owner rules depend on the difference.
bool hasKey(const Json &object, const char *key) { return object.is_object() && object.contains(key); }

// A step with nothing to do.
QCoro::Task<void> settled() { co_return; }

// A missing key, a stored null and a value that is not an object all read as null, so callers can
// test the type of the result without looking first.
Json valueOrNull(const Json &object, const std::string &key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? Json(nullptr) : *it;
}

// Lays every field of `over` onto a copy of `onto`.
Json laidOver(const Json &onto, const Json &over) {
    // The merge is shallow: a nested object in `over` replaces the whole value under its key.
    // {"a":1,"b":2} with {"b":3} over it gives {"a":1,"b":3}. An `onto` that is not an object
    // counts as empty.
    Json out = onto.is_object() ? onto : Json::object();
    for (auto it = over.begin(); it != over.end(); ++it) out[it.key()] = it.value();
    return out;
}

// Two values are equal when jsonText writes them alike.
bool jsonEquals(const Json &a, const Json &b) { return jsonText(a) == jsonText(b); }

bool isStringEqual(const Json &value, const QString &text) {
    return value.is_string() && value.get<std::string>() == text.toStdString();
}

// Reads base.meta.tmpId, which ties a queued creation to the temporary id that other operations
// use for the new object.
std::optional<QString> metaTmpId(const PendingOperation &op) {
    const Json meta = valueOrNull(op.base(), "meta");
    if (!meta.is_object()) return std::nullopt;
    const auto it = meta.find("tmpId");
    if (it == meta.end()) return std::nullopt;
    // A tmpId that is not text can never equal a temporary id; keep it apart from "no tmpId".
    return it->is_string() ? toQString(it->get<std::string>()) : QString();
}

// A create key alone is not enough: without a temporary id nothing else in the queue can refer to
// the object, and the temporary-id steps leave such an action alone.
bool isCreation(const PendingOperation &op) {
    return DurableQueue::isCreateOperation(op) && metaTmpId(op).has_value();
}

// Every value equal to `from`, at any depth of objects and lists, becomes `to`; keys stay.
Json replaceValues(const Json &value, const std::string &from, const std::string &to) {
    // The whole string must match. With "tmp_1" becoming "9", {"ids":["tmp_1","b"]} turns into
    // {"ids":["9","b"]}, and a key spelled "tmp_1" would stay.
    if (value.is_string()) return value.get<std::string>() == from ? Json(to) : value;
    if (value.is_array()) {
        Json out = Json::array();
        for (const Json &item : value) out.push_back(replaceValues(item, from, to));
        return out;
    }
    if (value.is_object()) {
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it) out[it.key()] = replaceValues(it.value(), from, to);
        return out;
    }
    return value;
}

// Searches the serialised text, so it finds the needle at any depth, inside longer strings and in
// keys as well.
bool textContains(const Json &value, const QString &needle) {
    return jsonText(value).find(needle.toStdString()) != std::string::npos;
}

// A write that has failed and waits to be tried again, or was set aside for review.
bool failing(const PendingOperation &op) {
    // attempts() tells a fresh write from one that has been tried: a queued write with 0 attempts
    // is not failing, the same write with 1 attempt is. Conflict, denied and sending do not count
    // here.
    return op.phase() == PendingPhase::parked
           || ((op.phase() == PendingPhase::queued || op.phase() == PendingPhase::uncertain) && op.attempts() > 0);
}

// Task writes whose acceptance depends on who owns the task. nextForFlush does not let them
// overtake or be overtaken within their task, and resolveConflictStep checks the owner before it
// settles them.
bool isOwnerSensitive(const PendingOperation &op) {
    return op.isTask()
           && (hasKey(op.base(), "userId") || hasKey(op.patch(), "assigneeUserIds") || hasKey(op.patch(), "tagIds"));
}

// Rethrows the stored exception to find its type. The specific handlers come before
// std::exception, which would otherwise catch the JSON library's errors first. The name becomes
// the failure code, and the park code if the attempts run out.
QString errorTypeName(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const ArgumentError &) {
        return QStringLiteral("ArgumentError");
    } catch (const FormatError &) {
        return QStringLiteral("FormatError");
    } catch (const StateError &) {
        return QStringLiteral("StateError");
    } catch (const ZidurezError &) {
        return QStringLiteral("ZidurezError");
    } catch (const nlohmann::json::exception &) {
        return QStringLiteral("JsonError");
    } catch (const std::exception &) {
        return QStringLiteral("Exception");
    } catch (...) {
        return QStringLiteral("Error");
    }
}

// Records of settled operations that nothing consumes; the oldest are dropped. Receipts that a
// later step consumes, and privately archived writes, stay.
bool isAuditReceipt(const Json &receipt) {
    // A receipt without a textual decision, or with one not listed here, is not an audit record,
    // so boundedReceipts keeps it however many there are. Listing a decision here makes its
    // receipts droppable.
    const Json decision = valueOrNull(receipt, "decision");
    if (!decision.is_string()) return false;
    const std::string d = decision.get<std::string>();
    return d == "retired" || d == "reload" || d == "reviewed" || d == "discarded" || d == "applied" || d == "return-work"
           || d == "cancelled-return-work" || d == "demo-ack";
}

} // namespace

// ---- construction, record and journal ------------------------------------------------------------

DurableQueue::DurableQueue(std::shared_ptr<ZidurezApiClient> client, ActivityTest isActive, WorkspaceScope scope,
                           std::shared_ptr<WorkspaceStore> store, Options options)
    : m_client(std::move(client)), m_isActive(std::move(isActive)), m_scope(std::move(scope)),
      m_store(std::move(store)), m_onAcknowledged(std::move(options.onAcknowledged)),
      m_onDenied(std::move(options.onDenied)), m_labelOf(std::move(options.labelOf)), m_onKept(std::move(options.onKept)),
      m_synthetic(options.synthetic), m_clock(options.clock),
      m_chain(std::make_unique<SerialChain>()) {
    // A clock passed in the options is used through a plain pointer and must outlive the queue.
    // Without one the queue makes a SystemClock and owns it.
    if (!m_clock) {
        m_ownClock = std::make_unique<SystemClock>();
        m_clock = m_ownClock.get();
    }
}

DurableQueue::~DurableQueue() = default;

// A queue built without an activity test counts as inactive, so _guard throws and flushLoop ends
// at once.
bool DurableQueue::active() const { return m_isActive && m_isActive(); }

// Steps call this at their start and again after a wait, because the session can end while a read,
// a write or a request is under way.
void DurableQueue::_guard() const {
    if (!active()) throw ZidurezException(sessionChangedText(), 409);
}

// The unit of nextAttemptAt: the retry methods add their delay to this value and nextForFlush
// compares against it.
qint64 DurableQueue::nowMs() const { return m_clock->now().millisecondsSinceEpoch(); }

QString DurableQueue::nowUtcText() const { return m_clock->nowUtc().toIso8601String(); }

QString DurableQueue::newOperationId() const { return secureRandomHex(16); }

// SHA-256 over the serialised patch, in base64: 32 bytes become 44 characters.
// updateQueuedCreateStep takes it again after it changes a patch.
QString DurableQueue::payloadHashOf(const Json &patch) {
    return QString::fromLatin1(
        QCryptographicHash::hash(jsonBytes(patch), QCryptographicHash::Sha256).toBase64());
}

// Shows the committed list. An operation that is staged but not yet on disk is missing from it
// until its write ends.
std::vector<PendingOperation> DurableQueue::operations() const {
    std::vector<PendingOperation> out;
    out.reserve(m_operations.size());
    // Records are immutable and share nothing a caller can change, so handing out the records
    // themselves is as safe as a deep copy.
    for (const PendingOperation &op : m_operations) out.push_back(op);
    return out;
}

std::vector<Json> DurableQueue::syncLog() const { return m_syncLog; }

// nextForFlush asks this hook about each write it could otherwise consider for sending; true holds
// the write back for this round. With no hook set, nothing is held back on this ground.
void DurableQueue::setBlockedByTemp(std::function<bool(const PendingOperation &)> hook) {
    m_blockedByTemp = std::move(hook);
}

// For an action, resourceId is a key that says what the request does, not the id of a row. This
// test and the next two sort actions by that key, and discardDeniedStep uses all three to tell
// which actions are plain.
bool DurableQueue::isLifecycleOperation(const PendingOperation &op) {
    return op.isAction() && op.resourceId().startsWith(QLatin1String("lifecycle:"));
}

bool DurableQueue::isCreateOperation(const PendingOperation &op) {
    if (!op.isAction()) return false;
    const QString &key = op.resourceId();
    return key == QLatin1String("create-task") || key == QLatin1String("create-group")
           || key == QLatin1String("create-document") || key == QLatin1String("create-sprint");
}

bool DurableQueue::isColumnOperation(const PendingOperation &op) {
    if (!op.isAction()) return false;
    const QString &key = op.resourceId();
    return key == QLatin1String("groups:reorder") || key.startsWith(QLatin1String("column:"))
           || key.startsWith(QLatin1String("group-order:")) || key.startsWith(QLatin1String("sprint-order:"));
}

// The server does not know an id with this prefix. nextForFlush and quarantineStep pass over
// writes that carry one until remapStep has put the server's id in its place.
bool DurableQueue::isTempId(const QString &id) { return id.startsWith(QLatin1String("tmp_")); }

// Runs a step on the chain once the staged enqueues are on disk. Without that wait the step would
// build its list from m_operations and its commit would lose the operations still being written.
// The callers hold a reference to the queue while they wait, which keeps the captured `this`
// valid.
QCoro::Task<void> DurableQueue::_serial(std::function<QCoro::Task<void>()> step) {
    return m_chain->run([this, step = std::move(step)]() { return afterStagedWrites(step); });
}

// The wait happens inside the chain. Enqueue steps run on the same chain, so nothing more can be
// staged while it lasts, and the step starts on a list that is both committed and complete.
QCoro::Task<void> DurableQueue::afterStagedWrites(std::function<QCoro::Task<void>()> step) {
    auto settled = stagedWritesSettled();
    co_await std::move(settled);
    auto task = step();
    co_await std::move(task);
}

QCoro::Task<void> DurableQueue::stagedWritesSettled() {
    // The completion is copied because writeStagedJournals empties m_writerIdle before completing
    // it. The loop looks again after waking, in case another writer has started in the meantime.
    while (m_writerIdle) {
        const SharedCompletion<void> idle = *m_writerIdle;
        auto wait = idle.wait();
        co_await std::move(wait);
    }
}

// Receipts keep their order. If the bound were 3 and the list held five audit records among two
// others, the excess would be 2: the first two audit records met are skipped and five receipts
// remain.
std::vector<Json> DurableQueue::boundedReceipts(std::vector<Json> receipts) const {
    const auto audit = std::count_if(receipts.begin(), receipts.end(), isAuditReceipt);
    if (audit <= kMaxAuditReceipts) return receipts;
    // Drop the oldest audit records only; receipts that are still to be consumed stay.
    auto excess = audit - kMaxAuditReceipts;
    std::vector<Json> out;
    out.reserve(receipts.size() - static_cast<size_t>(excess));
    for (Json &r : receipts) {
        if (excess > 0 && isAuditReceipt(r)) {
            --excess;
            continue;
        }
        out.push_back(std::move(r));
    }
    return out;
}

namespace {

// Serialises a list of JSON values as one array; an empty list gives an empty array. Receipts and
// the sync log are both written through it.
template <typename List>
std::string listText(const List &items) {
    Json array = Json::array();
    for (const auto &item : items) array.push_back(item);
    return jsonText(array);
}

} // namespace

// Must follow every change of the four parts that does not go through _commit, as in restoreStep.
// A text left over from before would be written into the next journal in place of the current
// values.
void DurableQueue::forgetPartTexts() { m_partTexts = {}; }

// Builds the journal from text that already exists wherever it can: each operation supplies its
// own JSON text, and the four parts come from `parts` or from the kept texts. It leaves the
// queue's lists alone, so a commit that fails after this call has changed nothing but the cache.
QByteArray DurableQueue::journalText(const std::vector<PendingOperation> &operations, const CommitParts &parts) {
    // A part given to the commit is written from its value; the queue's own parts from the text
    // kept since they last changed.
    auto current = [](std::optional<std::string> &cached, auto make) -> const std::string & {
        // Filled from the member's present value on first use, then reused until _commit or
        // forgetPartTexts resets it. An enqueue changes no part, so a run of enqueues serialises
        // the receipts and the log once.
        if (!cached) cached = make();
        return *cached;
    };
    const std::string receipts = parts.receipts ? listText(*parts.receipts)
                                                : current(m_partTexts.receipts, [&] { return listText(m_receipts); });
    const std::string confirmed =
        parts.confirmedDocumentRevisions
            ? jsonText(*parts.confirmedDocumentRevisions)
            : current(m_partTexts.confirmed, [&] { return jsonText(m_confirmedDocumentRevisions); });
    const std::string focus = parts.focusSessions
                                  ? jsonText(*parts.focusSessions)
                                  : current(m_partTexts.focusSessions, [&] { return jsonText(m_focusSessions); });
    const std::string log = parts.syncLog ? listText(*parts.syncLog)
                                          : current(m_partTexts.syncLog, [&] { return listText(m_syncLog); });
    // One pass over the records, then one copy of each text into a buffer of the exact size.
    std::vector<const std::string *> texts;
    // Pointers into the records, not copies: `operations` has to stay unchanged until the last put
    // below.
    texts.reserve(operations.size());
    for (const PendingOperation &op : operations) texts.push_back(&op.jsonText());
    // The version and the key names here are the ones readJournal and JournalShape look for. A
    // change on one side needs the same change on the others, or the read-back check refuses the
    // commit.
    static constexpr std::string_view kHead = "{\"version\":1,\"operations\":[";
    static constexpr std::string_view kReceipts = "],\"receipts\":";
    static constexpr std::string_view kConfirmed = ",\"confirmedDocumentRevisions\":";
    static constexpr std::string_view kFocus = ",\"focusSessions\":";
    static constexpr std::string_view kLog = ",\"syncLog\":";
    // The final 1 is the closing brace. The loop below adds a separator per operation, one more
    // than is used: three texts of 10, 20 and 30 bytes count as 63 and take 62 with their two
    // commas.
    size_t size = kHead.size() + kReceipts.size() + receipts.size() + kConfirmed.size() + confirmed.size() +
                  kFocus.size() + focus.size() + kLog.size() + log.size() + 1;
    for (const std::string *text : texts) size += text->size() + 1;
    // The same text as the compact form of the journal object, keys in the journal's order.
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    char *at = out.data();
    // Copies without a bounds check, so the size computed above must cover every piece that is
    // put.
    const auto put = [&at](std::string_view text) {
        std::memcpy(at, text.data(), text.size());
        at += text.size();
    };
    put(kHead);
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i) *at++ = ',';
        put(*texts[i]);
    }
    put(kReceipts);
    put(receipts);
    put(kConfirmed);
    put(confirmed);
    put(kFocus);
    put(focus);
    put(kLog);
    put(log);
    *at++ = '}';
    // Drops the spare separator byte counted when there is at least one operation. Left in, it
    // would be an uninitialised byte after the closing brace.
    out.truncate(qsizetype(at - out.constData()));
    return out;
}

// Writes first and changes memory second. If the write throws, or the session ended while it ran,
// the members stay as they were and the caller gets the error. It does not enter the chain itself,
// so it belongs inside a step that already runs there. Parts left empty keep their present value.
QCoro::Task<void> DurableQueue::_commit(std::vector<PendingOperation> operations, CommitParts parts) {
    _guard();
    // Trimmed before the text is made, so that the receipts on disk and those kept in memory
    // afterwards are the same list.
    if (parts.receipts) parts.receipts = boundedReceipts(std::move(*parts.receipts));
    auto write = writeJournal(journalText(operations, parts));
    co_await std::move(write);
    _guard();
    m_operations = std::move(operations);
    // A replaced part loses its kept text in the same breath. Otherwise the next journal would
    // carry the old part although memory holds the new one.
    if (parts.receipts) {
        m_receipts = std::move(*parts.receipts);
        m_partTexts.receipts.reset();
    }
    if (parts.confirmedDocumentRevisions) {
        m_confirmedDocumentRevisions = std::move(*parts.confirmedDocumentRevisions);
        m_partTexts.confirmed.reset();
    }
    if (parts.focusSessions) {
        m_focusSessions = std::move(*parts.focusSessions);
        m_partTexts.focusSessions.reset();
    }
    if (parts.syncLog) {
        m_syncLog = std::move(*parts.syncLog);
        m_partTexts.syncLog.reset();
    }
}

// ---- group commit ----------------------------------------------------------------------------------
//
// An enqueue only appends or merges an operation, so its step stages the new list and ends; the
// caller then waits for a journal write that holds it. One write runs at a time; whatever was
// staged while it ran goes to disk together in the next one. Every other step starts only once
// the staged writes are done, so it works on the committed state as before. Readers outside the
// chain keep seeing the committed state: the list becomes the queue's only after its write.

const std::vector<PendingOperation> &DurableQueue::stagedOrCommitted() const {
    // An enqueue has to build on the newest staged list. Built on the committed one, it would drop
    // the operations that other enqueues have staged and are still waiting for.
    return m_stagedOperations ? *m_stagedOperations : m_operations;
}

// Returns the completion of the write that will carry this list. If A is staged while no writer
// runs, a writer starts for it; B and C staged during that write share the next completion and
// reach the disk together, so three enqueues cost two writes.
SharedCompletion<void> DurableQueue::stageOperations(std::vector<PendingOperation> operations) {
    m_stagedOperations = std::move(operations);
    if (!m_nextWrite) m_nextWrite = SharedCompletion<void>();
    // Copied before the writer starts: a QCoro task runs at once up to its first wait, and the
    // writer empties m_nextWrite right away.
    const SharedCompletion<void> carrier = *m_nextWrite;
    // Set before the writer is started, because the writer clears it at its end and a later step
    // must be able to see that a write is under way.
    if (!m_writerIdle) {
        m_writerIdle = SharedCompletion<void>();
        detach(writeStagedJournals());
    }
    return carrier;
}

// The single writer of staged lists. Each turn writes the newest staged list and answers everyone
// who waited for it; it ends when nothing has been staged since.
QCoro::Task<void> DurableQueue::writeStagedJournals() {
    // Holds the queue alive until the coroutine ends, since nobody waits on this detached writer.
    // The other coroutines take the same reference for their own waits.
    auto keep = weak_from_this().lock();
    while (m_nextWrite) {
        // Taken out of the member first, so an enqueue staged during the write gets a new
        // completion and is not told that it is on disk before it is.
        SharedCompletion<void> written = *std::exchange(m_nextWrite, std::nullopt);
        // A copy of what this turn writes. m_stagedOperations may be replaced while the write
        // waits, and the list adopted afterwards must be the one that reached the disk.
        std::vector<PendingOperation> operations = *m_stagedOperations;
        std::exception_ptr error;
        try {
            _guard();
            auto write = writeJournal(journalText(operations, {}));
            co_await std::move(write);
            _guard();
        } catch (...) {
            error = std::current_exception();
        }
        if (error) {
            // Whatever was staged since was built on this list: none of it is in the queue.
            m_stagedOperations.reset();
            // Both completions are detached and the staged list is gone before anyone is told, so
            // a caller that enqueues again on hearing the error starts from the committed list.
            // The loop then writes whatever such a caller staged.
            std::optional<SharedCompletion<void>> later = std::exchange(m_nextWrite, std::nullopt);
            written.completeError(error);
            if (later) later->completeError(error);
            continue;
        }
        // The list becomes the queue's before the waiters are told, so an enqueue that has
        // returned finds its operation in operations().
        m_operations = std::move(operations);
        // With another write pending, the staged list already holds later operations and has to
        // stay for the next turn.
        if (!m_nextWrite) m_stagedOperations.reset();
        written.complete();
    }
    // Cleared before it is completed, so that stagedWritesSettled finds no writer when it looks
    // again.
    SharedCompletion<void> idle = *std::exchange(m_writerIdle, std::nullopt);
    idle.complete();
}

// Removes the operation and adds its receipt in one commit, so the journal does not hold one
// change without the other. Receipts set in `parts` by the caller are replaced by this list. Like
// _commit, it is called from within a step.
QCoro::Task<void> DurableQueue::_settle(QString operationId, Json receipt, CommitParts parts) {
    std::vector<PendingOperation> next;
    for (const PendingOperation &op : m_operations) {
        if (op.id() != operationId) next.push_back(op);
    }
    std::vector<Json> receipts = m_receipts;
    receipts.push_back(std::move(receipt));
    parts.receipts = std::move(receipts);
    return _commit(std::move(next), std::move(parts));
}

namespace {

// Reads and normalises a stored journal. Plain code rather than part of the restore coroutine:
// the values built here never live in a coroutine frame.
struct ReadJournal {
    std::vector<PendingOperation> operations;
    std::vector<Json> receipts;
    Json confirmed;
    Json focusSessions;
    std::vector<Json> syncLog;
    // Tells restoreStep that the operations differ from those on disk and have to be written back.
    bool changedByNormalising = false;
};

// Strict where a loss would matter and lenient elsewhere: a bad version, operation, receipt or
// focus session fails the whole read, while a confirmed revision or log entry of the wrong type is
// merely left out. What this refuses, JournalShape must refuse too.
ReadJournal readJournal(const Json &journal) {
    const QString invalid = QStringLiteral("Cola local inválida");
    if (!journal.is_object()) throw FormatError(invalid);
    const Json version = valueOrNull(journal, "version");
    if (!version.is_number_integer() || version.get<qint64>() != 1) throw FormatError(invalid);
    const Json rawOps = valueOrNull(journal, "operations");
    if (!rawOps.is_array()) throw FormatError(invalid);

    ReadJournal out;
    std::vector<Json> &receipts = out.receipts;
    // Missing and null receipts both mean none. Anything else must be a list of objects.
    if (const Json raw = valueOrNull(journal, "receipts"); !raw.is_null()) {
        if (!raw.is_array()) throw FormatError(QStringLiteral("Recibos inválidos"));
        for (const Json &r : raw) {
            if (!r.is_object()) throw FormatError(QStringLiteral("Recibos inválidos"));
            receipts.push_back(r);
        }
    }

    Json &focusSessions = out.focusSessions;
    focusSessions = Json::object();
    // Unlike the receipts, a focusSessions key that is present with null is refused; JournalShape
    // follows the same rule.
    if (journal.contains("focusSessions")) {
        const Json &raw = journal["focusSessions"];
        const QString bad = QStringLiteral("Sesiones inválidas");
        if (!raw.is_object()) throw FormatError(bad);
        for (auto it = raw.begin(); it != raw.end(); ++it) {
            if (!it.value().is_object()) throw FormatError(bad);
            FocusSession::fromJson(it.value()); // a session that does not read fails the restore
            focusSessions[it.key()] = it.value();
        }
    }

    Json &confirmed = out.confirmed;
    confirmed = Json::object();
    // enqueueStep compares these revisions as integers, so other values are dropped here. A
    // dropped one only means that the resource has no known confirmed revision.
    if (const Json raw = valueOrNull(journal, "confirmedDocumentRevisions"); raw.is_object()) {
        for (auto it = raw.begin(); it != raw.end(); ++it) {
            if (it.value().is_number_integer()) confirmed[it.key()] = it.value();
        }
    }

    std::vector<Json> &syncLog = out.syncLog;
    if (const Json raw = valueOrNull(journal, "syncLog"); raw.is_array()) {
        for (const Json &entry : raw) {
            if (entry.is_object()) syncLog.push_back(entry);
        }
    }

    // Both lists are built side by side, one as stored and one as it should stand after a restart,
    // so that they can be compared at the end.
    std::vector<PendingOperation> asRead;
    std::vector<PendingOperation> normalised;
    for (const Json &raw : rawOps) {
        PendingOperation op = PendingOperation::fromJson(raw);
        asRead.push_back(op);
        // No request can still be in flight after a restart.
        const bool content = !op.isAction();
        // A write found as sending may or may not have reached the server, so it becomes uncertain
        // and is checked before it is sent again. Content writes in conflict or denied are checked
        // afresh in the same way, while actions in those phases stay for their own reviews. Parked
        // writes stay parked. Queued and uncertain content writes only have their retry state
        // cleared, so an old back-off does not delay them after a start.
        switch (op.phase()) {
        case PendingPhase::parked:
            normalised.push_back(op);
            break;
        case PendingPhase::sending:
            normalised.push_back(op.copy({.clearRetry = content, .phase = PendingPhase::uncertain}));
            break;
        case PendingPhase::conflict:
        case PendingPhase::denied:
            normalised.push_back(content ? op.copy({.clearRetry = true, .phase = PendingPhase::uncertain}) : op);
            break;
        case PendingPhase::queued:
        case PendingPhase::uncertain:
            normalised.push_back(content ? op.copy({.clearRetry = true}) : op);
            break;
        }
    }

    // Compares the serialised records. If each reads the same before and after, restoreStep takes
    // the journal over without writing it again.
    out.changedByNormalising = !std::equal(asRead.begin(), asRead.end(), normalised.begin(), normalised.end(),
                                           [](const PendingOperation &a, const PendingOperation &b) {
                                               return a.jsonText() == b.jsonText();
                                           });
    out.operations = std::move(normalised);
    return out;
}

// What readJournal refuses, read off the parsed tree without building the document: a check of
// every commit costs a small part of what reading the journal back in full would.
class JournalShape {
public:
    // Depth and numbers are the parser's: it is made with the read's depth limit, and it refuses
    // a number no double holds, as the read does.
    bool reads(simdjson::dom::element root) {
        // simdjson's get returns an error code, so a true result means failure. `if (x.get(y))
        // return false` therefore demands a value, and `if (!x.get(y))` below asks whether an
        // optional key is there.
        simdjson::dom::object journal;
        if (root.get_object().get(journal)) return false;
        simdjson::dom::element version, operations;
        if (journal["version"].get(version) || !isInteger(version, 1)) return false;
        if (journal["operations"].get(operations) || !operations.is_array()) return false;
        const simdjson::dom::array operationList = operations.get_array().value_unsafe();
        for (simdjson::dom::element op : operationList)
            if (!readsAsOperation(op)) return false;
        // Absent and null pass, as they do in readJournal.
        simdjson::dom::element receipts;
        if (!journal["receipts"].get(receipts) && !receipts.is_null()) {
            if (!receipts.is_array()) return false;
            const simdjson::dom::array receiptList = receipts.get_array().value_unsafe();
            for (simdjson::dom::element receipt : receiptList)
                if (!receipt.is_object()) return false;
        }
        // A null passes the first test, because the key exists, and then fails for not being an
        // object.
        simdjson::dom::element sessions;
        if (!journal["focusSessions"].get(sessions)) {
            if (!sessions.is_object()) return false;
            const simdjson::dom::object sessionMap = sessions.get_object().value_unsafe();
            for (const simdjson::dom::key_value_pair session : sessionMap) {
                if (!session.value.is_object()) return false;
                try {
                    // Sessions are the one part turned into full JSON, because
                    // FocusSession::fromJson decides what a valid session is. Whatever it throws
                    // makes the journal unreadable.
                    FocusSession::fromJson(parseJson(QByteArray::fromStdString(simdjson::to_string(session.value))));
                } catch (...) {
                    return false;
                }
            }
        }
        return true;
    }

private:
    // Matches the integer test of readJournal: a version written as 1 passes and one written as
    // 1.0, which parses as a double, does not.
    static bool isInteger(simdjson::dom::element value, std::int64_t wanted) {
        std::int64_t got = 0;
        return (value.is_int64() || value.is_uint64()) && !value.get_int64().get(got) && got == wanted;
    }
    // True when the key holds text equal to one of the names. With a count of 0 any text will do,
    // which is how id and resourceId are checked.
    static bool textIn(simdjson::dom::object object, const char *key, const char *const *names, int count) {
        std::string_view text;
        if (object[key].get_string().get(text)) return false;
        for (int i = 0; i < count; ++i)
            if (text == names[i]) return true;
        return count == 0;
    }
    // As PendingOperation::fromJson reads it.
    static bool readsAsOperation(simdjson::dom::element element) {
        // Has to change together with PendingOperation::fromJson. A looser check would let a
        // commit store a journal that the next start refuses; a stricter one, for instance without
        // a newly added phase name, would make commits of valid operations fail.
        simdjson::dom::object op;
        if (element.get_object().get(op)) return false;
        static const char *const kinds[] = {"task", "document", "action"};
        static const char *const phases[] = {"queued", "sending", "uncertain", "conflict", "denied", "parked"};
        if (!textIn(op, "id", nullptr, 0) || !textIn(op, "resourceId", nullptr, 0) || !textIn(op, "kind", kinds, 3) ||
            !textIn(op, "phase", phases, 6))
            return false;
        simdjson::dom::element value;
        if (op["patch"].get(value) || !value.is_object() || op["base"].get(value) || !value.is_object()) return false;
        // These may be absent, null or text; a number or an object is refused.
        for (const char *optionalText : {"payloadHash", "parkCode"})
            if (!op[optionalText].get(value) && !value.is_null() && !value.is_string()) return false;
        return true;
    }
};

// `padded` must hold the same bytes as `text`, followed by SIMDJSON_PADDING readable bytes. The
// false passed to parse tells simdjson that the padding is there and that it need not make its own
// copy.
bool readsBack(simdjson::dom::parser &parser, const char *padded, QByteArrayView text) {
    simdjson::dom::element root;
    if (!parser.parse(padded, size_t(text.size()), false).get(root)) return JournalShape().reads(root);
    // A text the tree parser does not take is judged by the full read.
    try {
        // Costs a full document, but only for a text simdjson rejects. The journal counts as
        // readable when readJournal gets through it without throwing.
        readJournal(parseJson(text.data(), text.data() + text.size()));
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace

// The parser of the commits' read-back check and its padded input, kept from one commit to the
// next with room to grow: sized afresh for every commit, a journal that grows by one operation
// per enqueue would allocate (and fault in) buffers several times its size at each one.
struct DurableQueue::ReadBackParser {
    std::mutex mutex; // a check runs on the store's worker
    simdjson::dom::parser parser;
    std::unique_ptr<char[]> input;
    size_t capacity = 0;

    bool reads(QByteArrayView text) {
        const std::lock_guard lock(mutex);
        const size_t size = size_t(text.size());
        // The buffers grow by half as much again and start at 64 KiB: a text of 10,000 bytes gets
        // room for 65,536 and one of 100,000 gets room for 150,000, so the following small
        // enqueues fit without another allocation.
        if (size > capacity) {
            // Marked empty before allocating. If an allocation throws, capacity stays 0 and the
            // next check allocates again instead of copying into a buffer that is not there.
            input.reset();
            capacity = 0;
            const size_t room = std::max<size_t>(size + size / 2, 64 * 1024);
            // Nothing deeper than a read allows gets past the parser.
            if (parser.allocate(room, size_t(kJsonMaxDepth)) != simdjson::SUCCESS) throw std::bad_alloc();
            input = std::make_unique<char[]>(room + simdjson::SIMDJSON_PADDING);
            capacity = room;
        }
        std::memcpy(input.get(), text.data(), size);
        // The buffer is reused, so bytes of a longer earlier journal could still follow this text.
        // They are cleared in the padding that simdjson may read.
        std::memset(input.get() + size, 0, simdjson::SIMDJSON_PADDING);
        return readsBack(parser, input.get(), text);
    }
};

// The check that writeJournal applies, run with a parser of its own, so it neither waits for nor
// disturbs a commit's check.
bool DurableQueue::journalReadsBack(QByteArrayView text) { return ReadBackParser().reads(text); }

QCoro::Task<void> DurableQueue::writeJournal(QByteArray text) {
    // Shared with the check handed to the store below, so the parser lives until that check has
    // run even if the queue is destroyed first.
    if (!m_readBack) m_readBack = std::make_shared<ReadBackParser>();
    // The journal is replaced only by one that reads back: whatever went wrong building it (a value
    // nested deeper than a read allows, memory that was not what it seemed), a journal the next
    // start cannot restore must never take the place of one it can.
    return m_store->writeAtomicChecked(m_scope, QString::fromLatin1(kJournalSlot), std::move(text),
                                       [readBack = m_readBack](QByteArrayView written) {
                                           if (!readBack->reads(written))
                                               throw FormatError(QStringLiteral("La cola local no se podría leer de nuevo; no se escribió"));
                                       });
}

// Public operations that change the list mostly come in pairs: an outer method that takes the step
// onto the chain through _serial, and the step that does the work. A step must not call and await
// an outer method, because that one would wait for the chain the step is itself holding up.
QCoro::Task<void> DurableQueue::restore() {
    auto keep = weak_from_this().lock();
    auto step = _serial([this]() { return restoreStep(); });
    co_await std::move(step);
}

// Loads the journal into memory and, if restarting changed any phase or retry state, writes it
// back first. A journal that does not read throws from here and leaves the lists as they were.
QCoro::Task<void> DurableQueue::restoreStep() {
    _guard();
    auto reading = m_store->read(m_scope, QString::fromLatin1(kJournalSlot));
    std::optional<Json> read = co_await std::move(reading);
    _guard();
    // No journal yet is a valid empty queue, not an error. The texts kept from an earlier state go
    // as well.
    if (!read) {
        m_operations.clear();
        m_receipts.clear();
        m_confirmedDocumentRevisions = Json::object();
        m_focusSessions = Json::object();
        m_syncLog.clear();
        forgetPartTexts();
        m_restored = true;
        co_return;
    }
    ReadJournal journal = readJournal(*read);
    read.reset();
    // With nothing changed, the journal on disk already equals what memory will hold, so the lists
    // are taken over without a write.
    if (!journal.changedByNormalising) {
        m_operations = std::move(journal.operations);
        m_receipts = std::move(journal.receipts);
        m_confirmedDocumentRevisions = std::move(journal.confirmed);
        m_focusSessions = std::move(journal.focusSessions);
        m_syncLog = std::move(journal.syncLog);
        forgetPartTexts();
    } else {
        m_receipts.clear();
        m_syncLog.clear();
        forgetPartTexts();
        // All four parts are passed, so the new journal takes none of them from the members. The
        // lists reach memory through _commit, after the write.
        CommitParts parts{std::move(journal.receipts), std::move(journal.confirmed),
                          std::move(journal.focusSessions), std::move(journal.syncLog)};
        auto commit = _commit(std::move(journal.operations), std::move(parts));
        co_await std::move(commit);
    }
    // Set last: when a first restore throws, the flag stays false and both enqueueing and flushing
    // keep refusing.
    m_restored = true;
}

// ---- enqueueing and overlay ------------------------------------------------------------------------

namespace {

// Takes the list as an argument because enqueueStep has to look at staged operations as well,
// while the public query looks at the committed ones.
bool carriesFocusTime(const std::vector<PendingOperation> &operations, const QString &taskId) {
    return std::any_of(operations.begin(), operations.end(), [&](const PendingOperation &op) {
        return op.isAction() && isStringEqual(valueOrNull(op.base(), "focusTaskId"), taskId);
    });
}

} // namespace

bool DurableQueue::hasFocusTimeForTask(const QString &taskId) const { return carriesFocusTime(m_operations, taskId); }

// `base` must hold, for every field of `patch`, the value the edit was made against; enqueueStep
// refuses the call otherwise. The id comes back once the operation is on disk.
QCoro::Task<QString> DurableQueue::enqueueTask(QString taskId, Json patch, Json base, std::optional<Json> formDrafts) {
    auto enqueue = _enqueue(PendingKind::task, std::move(taskId), std::move(patch), std::move(base), std::move(formDrafts));
    co_return co_await std::move(enqueue);
}

// `contentRevision` is the revision the text was edited from. enqueueStep may raise it when the
// server has already confirmed a later one.
QCoro::Task<QString> DurableQueue::enqueueDocument(QString documentId, QString content, qint64 contentRevision) {
    Json patch = Json::object();
    patch["content"] = content;
    Json base = Json::object();
    base["contentRevision"] = contentRevision;
    auto enqueue = _enqueue(PendingKind::document, std::move(documentId), std::move(patch), std::move(base));
    co_return co_await std::move(enqueue);
}

// Carries the id and the completion from the step on the chain to the _enqueue that waits for it.
// It is shared because the step fills it in from a coroutine of its own.
struct DurableQueue::StagedEnqueue {
    QString id;
    SharedCompletion<void> written;
};

QCoro::Task<QString> DurableQueue::_enqueue(PendingKind kind, QString resourceId, Json patch, Json base,
                                            std::optional<Json> formDrafts) {
    auto keep = weak_from_this().lock();
    auto staged = std::make_shared<StagedEnqueue>();
    // Straight on the chain, not through _serial: an enqueue does not wait for earlier staged
    // writes, it joins them.
    auto step = m_chain->run([this, staged, kind, resourceId, patch, base, formDrafts]() {
        return enqueueStep(kind, resourceId, patch, base, formDrafts, staged);
    });
    // There are two waits. The first ends when the operation is checked and staged, and brings the
    // errors of those checks; the second ends when the journal is written, and brings its errors.
    // Since the second is outside the chain, the next enqueue can stage meanwhile and share a
    // write.
    co_await std::move(step);
    auto durable = staged->written.wait();
    co_await std::move(durable);
    co_return QString(staged->id);
}


// Gives a write that carries typed text a name to show if it is refused. The name is chosen in
// order: a label already set, the title expected by the task's first queued title write, the title
// this write itself expects, then the m_labelOf callback. If the server has "A", a queued edit
// makes it "B" and this one turns "B" into "C", the label is "A".
PendingOperation DurableQueue::labelled(PendingOperation operation, const std::vector<PendingOperation> &queued) const {
    if (operation.label() || typedText(operation).empty()) return operation;
    // The workspace shows a task with this device's unsent titles laid over it, and one of them
    // may be the very text the server then refuses: the title the server last had names it, as
    // the first queued write of the title expected it.
    if (operation.isTask()) {
        for (const PendingOperation &op : queued) {
            if (!op.isTask() || op.resourceId() != operation.resourceId() || !hasKey(op.patch(), "title")) continue;
            const Json before = valueOrNull(op.base(), "title");
            if (before.is_string()) return operation.copy({.label = jsonString(before)});
            // Stops at the first queued title write even when its expected title is not text.
            // Later ones expect titles that exist on this device alone.
            break;
        }
        if (hasKey(operation.patch(), "title")) {
            const Json before = valueOrNull(operation.base(), "title");
            if (before.is_string()) return operation.copy({.label = jsonString(before)});
        }
    }
    if (!m_labelOf) return operation;
    const std::optional<QString> label = m_labelOf(operation);
    return label ? operation.copy({.label = label}) : operation;
}

// Checks and stages without waiting on anything, so nothing can change the lists in between.
QCoro::Task<void> DurableQueue::enqueueStep(PendingKind kind, QString resourceId, Json patch, Json base,
                                            std::optional<Json> formDrafts, std::shared_ptr<StagedEnqueue> staged) {
    _guard();
    // An enqueue before the restore would build on an empty list, and its write would replace the
    // stored journal along with the operations in it.
    if (!m_restored) throw StateError(restoreFirstText());
    if (!patch.is_object() || !base.is_object()) throw ArgumentError(casText());
    const std::vector<PendingOperation> &operations = stagedOrCommitted();
    // A timer value is refused while an action that names this task as its focusTaskId is still
    // queued, staged ones included.
    if (kind == PendingKind::task && patch.contains("timerElapsed") && carriesFocusTime(operations, resourceId)) {
        throw StateError(QStringLiteral("Tiempo pendiente de revisión"));
    }
    if (resourceId.isEmpty()) throw ArgumentError(casText());
    // A DELETE action has no body to send, so it alone may come with an empty patch.
    if (patch.empty() && !(kind == PendingKind::action && isStringEqual(valueOrNull(base, "method"), QStringLiteral("DELETE")))) {
        throw ArgumentError(casText());
    }
    // flushLoop sends these base values as the expected ones. A missing key would go out as null,
    // telling the server that the field was expected to be empty.
    if (kind == PendingKind::task) {
        for (auto it = patch.begin(); it != patch.end(); ++it) {
            if (!base.contains(it.key())) throw ArgumentError(casText());
        }
    }
    if (kind == PendingKind::document) {
        const Json revision = valueOrNull(base, "contentRevision");
        if (!revision.is_number_integer() || revision.get<qint64>() < 0) {
            throw ArgumentError(QStringLiteral("Revisión inválida"));
        }
        // Never send an edit against a revision older than one the server already confirmed.
        const Json confirmed = valueOrNull(m_confirmedDocumentRevisions, resourceId.toStdString());
        // With revision 7 confirmed, an edit based on 5 is queued with 7, and one based on 8 keeps
        // its 8.
        if (confirmed.is_number_integer() && revision.get<qint64>() < confirmed.get<qint64>()) {
            base["contentRevision"] = confirmed;
        }
    }

    // Typed text can arrive as many small edits, so an edit of text fields joins the task's last
    // write if that is still queued, untried and made of text fields only. An edit that brings its
    // own form drafts always becomes a separate operation.
    if (kind == PendingKind::task && !formDrafts && allTextFields(patch)) {
        auto last = std::find_if(operations.rbegin(), operations.rend(), [&](const PendingOperation &op) {
            return op.kind() == kind && op.resourceId() == resourceId;
        });
        // Never into a write that has already failed, or that waits behind one: what is typed now
        // must not wait on it.
        const auto heldBehindAFailure = [&] {
            // `last` is a reverse iterator, so std::prev(last.base()) is the same element seen
            // forwards and the range covers everything before it. The condition below calls this
            // after its test against rend(), which the std::prev needs.
            return std::any_of(operations.begin(), std::prev(last.base()), [&](const PendingOperation &op) {
                return op.kind() == kind && op.resourceId() == resourceId && failing(op);
            });
        };
        if (last != operations.rend() && last->phase() == PendingPhase::queued && last->attempts() == 0
            && allTextFields(last->patch()) && !heldBehindAFailure()) {
            // The earlier, unsent edit keeps its expected values: the server still had those.
            const Json mergedPatch = laidOver(last->patch(), patch);
            // If the server has title "A", the unsent edit says "B" and the user now types "C",
            // the merged write expects "A" and sets "C". A field that only the new edit touches
            // brings its expected value from the new base.
            const Json mergedBase = laidOver(base, last->base());
            std::vector<PendingOperation> next = operations;
            // Turns the reverse position into a forward index: among four operations, one at index
            // 2 is 3 steps from rend(), less 1 gives 2.
            const auto index = static_cast<size_t>(std::distance(last, operations.rend()) - 1);
            next[index] = labelled(last->copy({.base = mergedBase, .patch = mergedPatch}), operations);
            // A merged edit reports the id of the operation it joined, so several enqueue calls
            // can return the same id.
            staged->id = last->id();
            staged->written = stageOperations(std::move(next));
            co_return;
        }
    }

    PendingOperation::Fields f;
    f.id = newOperationId();
    f.resourceId = resourceId;
    f.kind = kind;
    f.patch = patch;
    f.base = base;
    if (formDrafts) {
        f.formDrafts = *formDrafts;
    } else if (kind == PendingKind::task) {
        static constexpr std::pair<const char *, const char *> kDraftKeys[] = {
            {"dueDate", "task-date"}, {"recurrence", "task-recurrence"},
            {"tagIds", "task-tags"}, {"assigneeUserIds", "task-assignees"}};
        // When the caller passes no drafts, one is made for each of these fields, so the form can
        // show the unsent choice again. A changed dueDate gives {"task-date": {"fields":
        // {"dueDate": new}, "base": {"dueDate": old}}}. Other fields get no draft.
        Json drafts = Json::object();
        for (const auto &[field, draftKey] : kDraftKeys) {
            if (!patch.contains(field)) continue;
            Json entry = Json::object();
            entry["fields"] = Json::object({{field, patch[field]}});
            entry["base"] = Json::object({{field, base[field]}});
            drafts[draftKey] = std::move(entry);
        }
        f.formDrafts = std::move(drafts);
    }
    // Only actions carry the hash; resolveActionStep copies it into the receipt.
    if (kind == PendingKind::action) f.payloadHash = payloadHashOf(patch);
    f.phase = PendingPhase::queued;
    // New operations go to the end. The order of the list is the order in which writes of one
    // resource are meant to reach the server.
    std::vector<PendingOperation> next = operations;
    next.push_back(labelled(PendingOperation(std::move(f)), operations));
    staged->id = next.back().id();
    staged->written = stageOperations(std::move(next));
}

// Shows a row as it will look once the unsent writes are through. Patches are laid over it in
// queue order, so a later title wins over an earlier one. Parked and conflicting writes still show
// and denied ones do not; staged writes appear once they are committed.
Json DurableQueue::overlay(PendingKind kind, const QString &id, const Json &row) const {
    Json out = row;
    for (const PendingOperation &op : m_operations) {
        if (op.kind() != kind || op.resourceId() != id || op.phase() == PendingPhase::denied) continue;
        if (!out.is_object()) break;
        for (auto it = op.patch().begin(); it != op.patch().end(); ++it) out[it.key()] = it.value();
    }
    return out;
}

// The present record of an operation, since its phase and attempts may have changed while the
// caller waited. If it has left the queue, the caller's copy comes back, and a _replace of that
// copy then does nothing.
PendingOperation DurableQueue::_current(const PendingOperation &operation) const {
    for (const PendingOperation &op : m_operations) {
        if (op.id() == operation.id()) return op;
    }
    return operation;
}

QCoro::Task<void> DurableQueue::_replace(PendingOperation operation) {
    auto keep = weak_from_this().lock();
    auto step = _serial([this, operation]() { return replaceStep(operation); });
    co_await std::move(step);
}

QCoro::Task<void> DurableQueue::replaceStep(PendingOperation operation) {
    std::vector<PendingOperation> next = m_operations;
    auto it = std::find_if(next.begin(), next.end(), [&](const PendingOperation &op) { return op.id() == operation.id(); });
    // The operation was settled or withdrawn while this step waited its turn. It must not come
    // back into the queue through an old copy.
    if (it == next.end()) co_return;
    *it = std::move(operation);
    auto commit = _commit(std::move(next));
    co_await std::move(commit);
}

QCoro::Task<void> DurableQueue::_setPhase(QString operationId, PendingPhase phase) {
    auto keep = weak_from_this().lock();
    auto step = _serial([this, operationId, phase]() { return setPhaseStep(operationId, phase); });
    co_await std::move(step);
}

// An id that is no longer queued changes no record and raises no error, so a caller that depends
// on the phase has to look again, as flushLoop does.
QCoro::Task<void> DurableQueue::setPhaseStep(QString operationId, PendingPhase phase) {
    std::vector<PendingOperation> next;
    next.reserve(m_operations.size());
    for (const PendingOperation &op : m_operations) {
        next.push_back(op.id() == operationId ? op.copy({.phase = phase}) : op);
    }
    auto commit = _commit(std::move(next));
    co_await std::move(commit);
}

// ---- confirmation tests ------------------------------------------------------------------------------

bool DurableQueue::_matches(const Json &remote, const Json &patch) {
    // Each patched field must be confirmed by the row; fields the patch does not mention are
    // ignored, and a field the row lacks is compared as null. An empty patch matches any row.
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        if (!taskFieldConfirmed(it.key(), valueOrNull(remote, it.key()), it.value())) {
            return false;
        }
    }
    return true;
}

// Without a userId key in its base, a title edit passes and an edit of tags or assignees does not.
// With the key, the owner must be text and equal to the row's owner; a null owner fails.
bool DurableQueue::_validTaskOwner(const PendingOperation &op, const Json &remote) const {
    if (!op.isTask()) return true;
    // An explicit null owner is not "no owner": only a base without the key skips the check.
    if (!hasKey(op.base(), "userId")) return !hasKey(op.patch(), "assigneeUserIds") && !hasKey(op.patch(), "tagIds");
    const Json owner = op.base()["userId"];
    if (owner.is_string()) return jsonEquals(valueOrNull(remote, "userId"), owner);
    return false;
}

// From base revision 4, a row at 5 is newer and a row at 4 is not. A row without an integer
// revision proves nothing and counts as not newer; a base without one accepts any revision the row
// has.
bool DurableQueue::_newerDocument(const PendingOperation &op, const Json &remote) {
    const Json remoteRevision = valueOrNull(remote, "contentRevision");
    const Json baseRevision = valueOrNull(op.base(), "contentRevision");
    if (!remoteRevision.is_number_integer()) return false;
    if (!baseRevision.is_number_integer()) return true;
    return remoteRevision.get<qint64>() > baseRevision.get<qint64>();
}

// Task writes that _reconcile may rebase field by field with rebaseTaskPatch when the server's row
// has changed. The four fields listed need a decision instead, so a write that touches one of them
// goes to conflict. Documents are never merged this way.
bool DurableQueue::_autoMergeable(const PendingOperation &op) {
    if (!op.isTask()) return false;
    for (const char *key : {"content", "tagIds", "assigneeUserIds", "timerElapsed"}) {
        if (op.patch().contains(key)) return false;
    }
    return true;
}

// The id is encoded so that a character such as a slash cannot change the path. Actions do not
// come this way, because nextForFlush skips them.
QString DurableQueue::_path(const PendingOperation &op) {
    const QString prefix = op.isDocument() ? QStringLiteral("/api/documents/") : QStringLiteral("/api/tasks/");
    return prefix + encodeUriComponent(op.resourceId());
}

// Gives code outside the unnamed namespace the same reading as valueOrNull, with a missing key as
// null.
Json DurableQueue::fieldValue(const Json &object, std::string_view key) { return valueOrNull(object, std::string(key)); }

// ---- flush -----------------------------------------------------------------------------------------

struct DurableQueue::Outcome {
    // What one failed attempt leads to. stop records nothing; uncertainAndStop marks the write and
    // ends the flush; retire takes it out of the queue; failed and retryLater schedule another
    // attempt; conflict and park leave it in the queue for a decision.
    enum class Action { stop, uncertainAndStop, retire, failed, conflict, park, retryLater };
    Action action = Action::stop;
    int status = 0;
    QString code;
    bool immediate = false;
    // The request did not get as far as the server, so the write can stay queued and be sent again
    // without first asking what the server holds.
    bool notDelivered = false;
    // The request went out and no answer came back (the connection ended under it).
    bool unanswered = false;
};

// The earliest scheduled attempt among queued and uncertain writes, or nothing when none has a
// time set. Parked, conflicting and denied writes have no part in it, and a time already past is
// returned as it is.
std::optional<DateTime> DurableQueue::nextRetryAt() const {
    std::optional<qint64> earliest;
    for (const PendingOperation &op : m_operations) {
        if (op.phase() != PendingPhase::queued && op.phase() != PendingPhase::uncertain) continue;
        if (!op.nextAttemptAt()) continue;
        if (!earliest || *op.nextAttemptAt() < *earliest) earliest = op.nextAttemptAt();
    }
    if (!earliest) return std::nullopt;
    // The journal takes any integer; a time no date can hold (a damaged journal) reads as the
    // nearest one that can, so the retry is still scheduled and the order of times is kept.
    constexpr qint64 kLimitMs = DateTime::kMaxMicroseconds / 1000;
    return DateTime::fromMillisecondsSinceEpoch(std::clamp(*earliest, -kLimitMs, kLimitMs));
}

namespace {

// Two task edits that set a common field depend on each other's order, because the later one
// expects the value the earlier one leaves.
bool sharesAField(const PendingOperation &a, const PendingOperation &b) {
    for (auto it = a.patch().begin(); it != a.patch().end(); ++it)
        if (b.patch().contains(it.key())) return true;
    return false;
}

} // namespace

// Returns the first content write that nothing ahead of it blocks and whose back-off is over, or
// nothing when no write is due. It reads the committed list and changes nothing, so flushLoop
// calls it afresh on every turn.
std::optional<PendingOperation> DurableQueue::nextForFlush(qint64 now) const {
    // Writes of one resource go in order, except a task edit behind one that keeps failing or was
    // set aside (or waits only for such a one): the server checks each field against its own
    // expected value, so an edit of other fields, owner and tags aside, does not depend on it and
    // is not held back by it.
    std::vector<bool> passable(m_operations.size(), false);
    // An earlier write of the same resource blocks a later one unless the earlier is passable, the
    // later is a task edit, neither is owner-sensitive and they share no field. Documents
    // therefore always keep their order.
    const auto blocks = [&](size_t earlier, size_t later) {
        const PendingOperation &e = m_operations[earlier];
        const PendingOperation &l = m_operations[later];
        if (e.kind() != l.kind() || e.resourceId() != l.resourceId()) return false;
        return !passable[earlier] || !l.isTask() || isOwnerSensitive(l) || isOwnerSensitive(e) || sharesAField(l, e);
    };
    // Say a task has a failing title write, then a second title write, then one of dueDate. The
    // first is passable because it fails. The second shares the title, so it waits, but only for a
    // passable one, and becomes passable too. The dueDate write shares no field with either and is
    // sent. Without the second rule, the waiting title would hold it back.
    for (size_t i = 0; i < m_operations.size(); ++i) {
        const PendingOperation &op = m_operations[i];
        bool waits = false;
        bool waitsOnlyForPassable = true;
        for (size_t j = 0; j < i; ++j) {
            if (!blocks(j, i)) continue;
            waits = true;
            waitsOnlyForPassable = waitsOnlyForPassable && passable[j];
        }
        // Recorded before the skips below, because later writes need to know it about this one
        // even when it cannot be sent itself, as when it is parked.
        passable[i] = failing(op) || (waits && waitsOnlyForPassable);
        if (waits) continue;
        // Content writes are all that a flush sends; an action stays in the queue for its own
        // caller.
        if (op.isAction()) continue;
        if (isTempId(op.resourceId())) continue;
        if (m_blockedByTemp && m_blockedByTemp(op)) continue;
        if (op.phase() != PendingPhase::queued && op.phase() != PendingPhase::uncertain) continue;
        // Whatever made it fail, a write waits out its back-off: it is not tried first again at
        // every flush while the writes behind it wait.
        if (op.nextAttemptAt() && *op.nextAttemptAt() > now) continue;
        return op;
    }
    return std::nullopt;
}

// Sends due writes until none is left or the flush has to stop. A call made while another flush
// runs returns at once and does not wait for it.
QCoro::Task<void> DurableQueue::flush() {
    auto keep = weak_from_this().lock();
    if (m_flushing) co_return;
    if (!m_restored) throw StateError(restoreFirstText());
    m_flushing = true;
    m_sessionRefusal = nullptr;
    std::exception_ptr failure;
    try {
        auto looping = flushLoop();
        co_await std::move(looping);
    } catch (...) {
        // Caught so that m_flushing is cleared on failure too. If it stayed set, every later flush
        // would return without doing anything.
        failure = std::current_exception();
    }
    m_flushing = false;
    if (failure) std::rethrow_exception(failure);
}

// Every turn chooses anew from the current list, since the wait for a reply leaves time for writes
// to be added, merged or withdrawn. It ends when nothing is due, the session is over or
// recordOutcome asks it to stop.
QCoro::Task<void> DurableQueue::flushLoop() {
    while (active()) {
        const std::optional<PendingOperation> chosen = nextForFlush(nowMs());
        if (!chosen) co_return;
        std::exception_ptr error;
        try {
            // An uncertain write may already have been applied, so the server's row is read before
            // anything is sent. If the write still has to go, _reconcile makes it queued and a
            // later turn sends it.
            if (chosen->phase() == PendingPhase::uncertain) {
                auto reconcile = _reconcile(*chosen);
                co_await std::move(reconcile);
            } else {
                // The phase is on disk before the request leaves. If the application ends in
                // between, the restore finds the write as sending and has it checked rather than
                // sent blindly again.
                auto setPhase = _setPhase(chosen->id(), PendingPhase::sending);
                co_await std::move(setPhase);
                // The step waited for the steps before it: a write taken out of the queue meanwhile
                // (its content withdrawn) is no longer this flush's to send.
                const auto held = std::find_if(m_operations.begin(), m_operations.end(), [&](const PendingOperation &o) {
                    return o.id() == chosen->id() && o.phase() == PendingPhase::sending;
                });
                if (held == m_operations.end()) continue;
                // A copy, because commits during the request replace m_operations and would leave
                // an iterator dangling.
                const PendingOperation op = *held;
                Json body = op.patch();
                if (op.isTask()) {
                    // The expected values let the server refuse a write made against a state it no
                    // longer has. A title changed from "A" to "B" goes out as {"title": "B",
                    // "expectedFields": {"title": "A"}}.
                    Json expected = Json::object();
                    for (auto it = op.patch().begin(); it != op.patch().end(); ++it) {
                        expected[it.key()] = valueOrNull(op.base(), it.key());
                    }
                    body["expectedFields"] = std::move(expected);
                } else {
                    // A document has one expected value for its whole text, the revision it was
                    // edited from.
                    body["expectedContentRevision"] = valueOrNull(op.base(), "contentRevision");
                }
                auto requesting = m_client->request(QStringLiteral("PUT"), _path(op), body);
                const Json reply = co_await std::move(requesting);
                // The write stays in the sending phase: classify finds the session inactive and
                // records nothing, and the next restore turns it into an uncertain one.
                if (!active()) throw ZidurezException(sessionChangedText(), 409);
                // A reply counts as confirmation when it names the same resource, agrees on the
                // owner and, for a document, shows a revision above the expected one. Anything
                // else counts as a failed attempt with code "ack", which makes the write uncertain
                // and due for a check.
                const bool confirmed = reply.is_object() && isStringEqual(valueOrNull(reply, "id"), op.resourceId())
                                       && _validTaskOwner(op, reply) && (op.isTask() || _newerDocument(op, reply));
                if (confirmed) {
                    auto ack = _ack(op, reply);
                    co_await std::move(ack);
                } else {
                    auto failed = _failed(op, QStringLiteral("ack"));
                    co_await std::move(failed);
                }
            }
        } catch (...) {
            error = std::current_exception();
        }
        if (error) {
            // Handled outside the catch block, where C++ allows no co_await. The current record is
            // used because its phase and attempts may differ from those of the chosen copy.
            auto recording = recordOutcome(_current(*chosen), error);
            const bool goOn = co_await std::move(recording);
            if (!goOn) co_return;
        }
    }
}

// Turns an exception into a decision without changing anything. The order of the tests counts: a
// 409 or 400 whose outcome is unknown must miss the conflict branches and land among the retries.
DurableQueue::Outcome DurableQueue::classify(std::exception_ptr error, const PendingOperation &op) const {
    using A = Outcome::Action;
    Outcome out;
    // Returns the default, stop. With the session gone, the error says nothing reliable about the
    // write.
    if (!active()) return out;
    try {
        std::rethrow_exception(error);
    } catch (const ZidurezException &e) {
        const std::optional<int> status = e.status();
        // No status means no HTTP answer. The two flags tell a request that never got through from
        // one that went out and may have been applied.
        if (!status) {
            out.action = A::retryLater;
            out.notDelivered = e.notDelivered() && !e.outcomeUnknown();
            out.unanswered = e.outcomeUnknown();
            return out;
        }
        const int s = *status;
        out.status = s;
        out.code = QStringLiteral("http-") + QString::number(s);
        const bool tagsOrAssignees = hasKey(op.patch(), "assigneeUserIds") || hasKey(op.patch(), "tagIds");
        // A 401 concerns the session and not this write, so it costs no attempt and ends the
        // flush.
        if (s == 401) {
            out.action = A::uncertainAndStop;
        } else if (s == 403 || s == 404) {
            out.action = A::retire;
        } else if (s == 409 && !e.outcomeUnknown() && _autoMergeable(op)) {
            // The server's fields have changed and can be merged. The write becomes uncertain, and
            // _reconcile rebases it on the new row. With 0 or 1 attempts behind it that happens at
            // once; from the third failure on, the usual back-off applies.
            out.action = A::failed;
            out.immediate = op.attempts() < 2;
        } else if (s == 409 && !e.outcomeUnknown()) {
            out.action = A::conflict;
        } else if (s == 400 && !e.outcomeUnknown() && op.isTask() && tagsOrAssignees) {
            // A 400 on tags or assignees is put to the user as a conflict, while a 400 on a plain
            // title edit falls through to parking.
            out.action = A::conflict;
        } else if (s >= 500 || s == 408 || s == 429 || e.outcomeUnknown()) {
            // Server errors, timeouts, rate limits and unknown outcomes may pass with time, so
            // these are tried again with a growing delay.
            out.action = A::failed;
        } else {
            // Any other refusal, such as a 422, would meet the same write again, so it is set
            // aside for review at once.
            out.action = A::park;
        }
        return out;
    } catch (...) {
        // Errors of other types, such as the FormatError for a reply that is not an object, count
        // as failed attempts and have their type name as code.
        out.action = A::failed;
        out.code = errorTypeName(std::current_exception());
        return out;
    }
}

// Hands back the task that records the decision. It is not a coroutine itself, and the methods it
// calls take their own copies of the operation.
QCoro::Task<void> DurableQueue::settleOutcome(const PendingOperation &op, const Outcome &outcome) {
    using A = Outcome::Action;
    switch (outcome.action) {
    case A::stop:
        break;
    case A::uncertainAndStop:
        return _setPhase(op.id(), PendingPhase::uncertain);
    case A::retire:
        return _retire(op, outcome.status);
    case A::failed:
        return _failed(op, outcome.code, outcome.immediate);
    case A::conflict:
        return _setPhase(op.id(), PendingPhase::conflict);
    case A::park:
        return _park(op, outcome.code);
    case A::retryLater:
        return _retryLater(op, outcome.notDelivered, outcome.unanswered);
    }
    return settled();
}

// Records what a failed attempt means for the write, then tells flushLoop whether to go on with
// the next one.
QCoro::Task<bool> DurableQueue::recordOutcome(PendingOperation op, std::exception_ptr error) {
    using A = Outcome::Action;
    const Outcome outcome = classify(error, op);
    if (outcome.action == A::stop) co_return false;
    // Called before the retirement is recorded, while the operation is still in the queue.
    if (outcome.action == A::retire && m_onDenied) m_onDenied(op, outcome.status);
    auto settling = settleOutcome(op, outcome);
    co_await std::move(settling);
    if (outcome.action == A::uncertainAndStop) {
        // The flush ends without throwing after a 401, so the refusal is kept here. The next flush
        // clears it when it starts.
        m_sessionRefusal = error;
        co_return false;
    }
    // A request that went out and lost its answer says nothing of the writes behind it; one that
    // never got through (or a read that failed) says the server cannot be reached now, and the
    // writes behind it would fail the same way.
    co_return outcome.action != A::retryLater || outcome.unanswered;
}

// Schedules another attempt after a request that brought no HTTP answer. Only an unanswered
// request can end in parking here; when the server could not be reached, the attempts are counted
// but do not park the write.
QCoro::Task<void> DurableQueue::_retryLater(PendingOperation operation, bool notDelivered, bool unanswered) {
    auto keep = weak_from_this().lock();
    const PendingOperation record = _current(operation);
    const int n = record.attempts() + 1;
    // A write whose request keeps going out and coming back without a usable answer (a server
    // error, or the server cutting off a body too large for it) backs off like one the server
    // keeps refusing and is set aside for review in the end, its text kept. A server out of reach
    // says nothing of the write: it waits, however long that lasts, and is tried again soon after.
    if (unanswered && n >= kMaxAttempts) {
        auto park = _park(record, QStringLiteral("transport"));
        co_await std::move(park);
        co_return;
    }
    // Unanswered requests wait 2^n seconds held between 20 and 300: attempt 1 gives 2, raised to
    // 20; attempt 5 gives 32; attempt 9 gives 512, cut to 300. Capping the exponent at 20 keeps
    // the shift in range. An unreachable server means a flat 20 seconds.
    const qint64 delayMs = unanswered ? std::clamp<qint64>(qint64(1) << std::min(n, 20), 20, 300) * 1000 : 20'000;
    // Queued lets the next flush send straight away; uncertain makes it read the server's row
    // first, since the request may have been applied.
    auto step = _replace(record.copy({.attempts = n,
                                      .nextAttemptAt = nowMs() + delayMs,
                                      .phase = notDelivered ? PendingPhase::queued : PendingPhase::uncertain}));
    co_await std::move(step);
}

// Counts a failed attempt and makes the write uncertain, so the next try starts by reading the
// server's row. At kMaxAttempts the write is parked with this code instead.
QCoro::Task<void> DurableQueue::_failed(PendingOperation operation, QString code, bool immediate) {
    auto keep = weak_from_this().lock();
    const PendingOperation record = _current(operation);
    const int n = record.attempts() + 1;
    if (n >= kMaxAttempts) {
        auto park = _park(record, code);
        co_await std::move(park);
        co_return;
    }
    // The delay doubles with each attempt: 2 seconds after the first, 4 after the second, 256
    // after the eighth, and 300 at most from then on. n is below kMaxAttempts here, which bounds
    // the shift. An immediate retry is due at once.
    const qint64 delayMs = immediate ? 0 : std::min<qint64>(qint64(1) << n, 300) * 1000;
    auto step = _replace(record.copy({.attempts = n, .nextAttemptAt = nowMs() + delayMs, .phase = PendingPhase::uncertain}));
    co_await std::move(step);
}

// Takes the write out of flushing but leaves it in the queue with its text and code. overlay still
// shows it, and retryDenied or discardDenied settles it.
QCoro::Task<void> DurableQueue::_park(PendingOperation operation, QString code) {
    auto keep = weak_from_this().lock();
    auto step = _replace(_current(operation).copy({.parkCode = code, .phase = PendingPhase::parked}));
    co_await std::move(step);
}

QCoro::Task<void> DurableQueue::_retire(PendingOperation operation, int status) {
    auto keep = weak_from_this().lock();
    auto step = _serial([this, operation, status]() { return retireStep(operation, status); });
    co_await std::move(step);
}

// Removes a write refused for good and, in one commit, adds a receipt, a line in the sync log and,
// if _keptReceipt makes one, a receipt that keeps what the user typed.
QCoro::Task<void> DurableQueue::retireStep(PendingOperation operation, int status) {
    _guard();
    // A write taken back while its request was out (an editor holds its text now) has nothing left
    // here to retire or to keep.
    const bool held = std::any_of(m_operations.begin(), m_operations.end(),
                                  [&](const PendingOperation &op) { return op.id() == operation.id(); });
    if (!held) co_return;
    const QString at = nowUtcText();
    Json receipt = Json::object();
    receipt["opId"] = operation.id();
    receipt["resourceId"] = operation.resourceId();
    receipt["decision"] = "retired";
    receipt["kind"] = pendingKindName(operation.kind());
    receipt["status"] = status;
    receipt["draft"] = operation.patch();
    receipt["resolvedAt"] = at;

    // The sync log gets the names of the changed fields and not their values; the values are in
    // the receipt's draft.
    Json fields = Json::array();
    for (auto it = operation.patch().begin(); it != operation.patch().end(); ++it) fields.push_back(it.key());
    Json entry = Json::object();
    entry["at"] = at;
    entry["kind"] = pendingKindName(operation.kind());
    entry["resourceId"] = operation.resourceId();
    entry["fields"] = std::move(fields);
    entry["status"] = status;
    std::vector<Json> log = m_syncLog;
    log.push_back(std::move(entry));
    // Keeps the newest kMaxSyncLog entries. The size test must come first, because end() -
    // kMaxSyncLog would lie before the beginning of a shorter log.
    if (log.size() > static_cast<size_t>(kMaxSyncLog)) log.erase(log.begin(), log.end() - kMaxSyncLog);

    // What the user typed is not retired with the write: it stays until they let it go.
    std::optional<Json> kept;
    std::vector<PendingOperation> next;
    for (const PendingOperation &op : m_operations) {
        if (op.id() != operation.id()) next.push_back(op);
        else kept = _keptReceipt(op, status, at);
    }
    // Both receipts go into the commit that removes the operation, so a restart in between cannot
    // find the text in neither place.
    std::vector<Json> receipts = m_receipts;
    receipts.push_back(std::move(receipt));
    if (kept) receipts.push_back(*kept);
    auto step = _commit(std::move(next), CommitParts{.receipts = std::move(receipts), .syncLog = std::move(log)});
    co_await std::move(step);
    // After the commit, so that nothing is announced that the journal does not hold.
    _announceKept(kept);
}

QCoro::Task<void> DurableQueue::_ack(PendingOperation operation, Json row) {
    auto keep = weak_from_this().lock();
    auto step = _serial([this, operation, row]() { return ackStep(operation, row); });
    co_await std::move(step);
}

// Takes a confirmed write out of the queue and passes what the server returned to the next write
// of the same resource. If the operation has already gone, nothing is written and the callback is
// not called.
QCoro::Task<void> DurableQueue::ackStep(PendingOperation operation, Json row) {
    auto found = std::find_if(m_operations.begin(), m_operations.end(),
                              [&](const PendingOperation &op) { return op.id() == operation.id(); });
    if (found == m_operations.end()) co_return;
    const PendingOperation acked = *found;
    // The index of the removed operation is, in the shortened list, the index of the one that
    // followed it. With B confirmed in [A, B, C], `next` is [A, C] and the search starts at 1,
    // which is C.
    const auto ackedAt = std::distance(m_operations.begin(), found);
    std::vector<PendingOperation> next;
    for (const PendingOperation &op : m_operations) {
        if (op.id() != acked.id()) next.push_back(op);
    }
    const Json rowRevision = valueOrNull(row, "contentRevision");
    // The next edit of the resource now expects what the server returned (one queued before it,
    // which it went past, has no part in what it changed).
    for (auto it = next.begin() + ackedAt; it != next.end(); ++it) {
        PendingOperation &op = *it;
        if (op.kind() != acked.kind() || op.resourceId() != acked.resourceId()) continue;
        Json base = op.base();
        if (acked.isTask()) {
            // Only fields the confirmed write set, and which the next write also expects, take the
            // row's value. If the server stored the title as "B", a queued edit to "C" now expects
            // "B"; other expected values stay, so a change made elsewhere is still noticed.
            for (auto it = acked.patch().begin(); it != acked.patch().end(); ++it) {
                if (base.contains(it.key())) base[it.key()] = valueOrNull(row, it.key());
            }
        } else if (acked.isDocument() && rowRevision.is_number_integer()) {
            base["contentRevision"] = rowRevision;
        }
        op = op.copy({.base = base});
        // Just the nearest following write is adjusted. Those after it expect what that one will
        // leave, and its own acknowledgement passes the values on.
        break;
    }
    CommitParts parts;
    // enqueueStep uses this to raise an edit that was still made against an older revision.
    if (acked.isDocument() && rowRevision.is_number_integer()) {
        Json confirmed = m_confirmedDocumentRevisions;
        confirmed[acked.resourceId().toStdString()] = rowRevision;
        parts.confirmedDocumentRevisions = std::move(confirmed);
    }
    // In the same write as the operation's removal: no moment on disk lacks both.
    parts.receipts = withAcknowledged(acked, row).value_or(m_receipts);
    auto commit = _commit(std::move(next), std::move(parts));
    co_await std::move(commit);
    // Called once the commit has succeeded, so the listener does not hear of a confirmation that
    // the journal lacks.
    if (m_onAcknowledged) m_onAcknowledged(acked, row);
}

// Reads the server's row to find out what became of an uncertain write. If the row already shows
// it, the write is acknowledged; if a merge is possible, it is rebased; if the server still has
// the expected values, it is queued again; otherwise it becomes a conflict. Errors go to
// flushLoop, which records them as failed attempts.
QCoro::Task<void> DurableQueue::_reconcile(PendingOperation operation) {
    auto keep = weak_from_this().lock();
    auto requesting = m_client->request(QStringLiteral("GET"), _path(operation));
    const Json reply = co_await std::move(requesting);
    if (!reply.is_object()) throw FormatError(QStringLiteral("Respuesta inválida"));
    _guard();
    // A row for another resource proves nothing about this write. Thrown as a 502, it is
    // classified as a server error and tried again later.
    if (!isStringEqual(valueOrNull(reply, "id"), operation.resourceId())) {
        throw ZidurezException(QCoreApplication::translate("DurableQueue", "Couldn't check the resource."), 502);
    }
    // Read again after the wait for the reply, so the comparisons use the record as it now stands.
    const PendingOperation op = _current(operation);
    if (!_validTaskOwner(op, reply)) {
        auto park = _park(op, QStringLiteral("owner"));
        co_await std::move(park);
        co_return;
    }
    // The write had reached the server although its answer was lost or unusable. For a document,
    // equal text is not enough: the revision must have moved on as well.
    if (_matches(reply, op.patch()) && (op.isTask() || _newerDocument(op, reply))) {
        auto ack = _ack(op, reply);
        co_await std::move(ack);
        co_return;
    }
    if (_autoMergeable(op)) {
        // An empty patch after rebasing means that nothing is left to send, so the write is
        // acknowledged with the row. Otherwise the new base holds the values to expect and the
        // write goes back to queued.
        auto [newBase, newPatch] = rebaseTaskPatch(op.base(), op.patch(), reply, op.resourceId());
        if (newPatch.empty()) {
            auto ack = _ack(op, reply);
            co_await std::move(ack);
        } else {
            auto step = _replace(op.copy({.base = newBase, .patch = newPatch, .phase = PendingPhase::queued}));
            co_await std::move(step);
        }
        co_return;
    }
    // Whether the server still has what the write expects. If so, the write never took effect and
    // can be sent unchanged. For a document based on revision 4, a row at 4 queues it again and a
    // row at 6 with other text makes it a conflict.
    bool stands;
    if (op.isDocument()) {
        stands = jsonEquals(valueOrNull(reply, "contentRevision"), valueOrNull(op.base(), "contentRevision"));
    } else {
        stands = true;
        for (auto it = op.patch().begin(); it != op.patch().end(); ++it) {
            // The same comparison that confirms a patch, here against the expected value, so both
            // questions follow the same rules for each field.
            if (!taskFieldConfirmed(it.key(), valueOrNull(reply, it.key()),
                                    valueOrNull(op.base(), it.key()))) {
                stands = false;
                break;
            }
        }
    }
    auto setPhase = _setPhase(op.id(), stands ? PendingPhase::queued : PendingPhase::conflict);
    co_await std::move(setPhase);
}

// Uses a row obtained elsewhere to confirm an uncertain write without a request of its own. It
// acts on positive proof only: a row that does not match leaves the write as it is, for _reconcile
// to judge. Just the first uncertain write of the resource is looked at.
QCoro::Task<void> DurableQueue::observeRemote(PendingKind kind, QString id, Json row) {
    auto keep = weak_from_this().lock();
    _guard();
    const auto first = std::find_if(m_operations.begin(), m_operations.end(), [&](const PendingOperation &op) {
        return op.kind() == kind && op.resourceId() == id && op.phase() == PendingPhase::uncertain;
    });
    if (first == m_operations.end()) co_return;
    if (!isStringEqual(valueOrNull(row, "id"), id)) co_return;
    const PendingOperation op = *first;
    if (!_validTaskOwner(op, row) || !_matches(row, op.patch())) co_return;
    if (op.isDocument() && !_newerDocument(op, row)) co_return;
    auto ack = _ack(op, row);
    co_await std::move(ack);
}

// ---- conflicts, denials and temporary ids ----------------------------------------------------------

Json DurableQueue::conflictDraft(const QString &operationId) const {
    const PendingOperation *target = nullptr;
    int matches = 0;
    for (const PendingOperation &op : m_operations) {
        if (op.id() == operationId && op.phase() == PendingPhase::conflict && !op.isAction()) {
            target = &op;
            ++matches;
        }
    }
    // Exactly one conflicting content write must carry the id. The pointer stays valid because
    // nothing in this method waits or changes the list.
    if (matches != 1) throw StateError(QStringLiteral("No hay conflicto disponible."));
    Json draft = Json::object();
    bool first = true;
    for (const PendingOperation &op : m_operations) {
        if (op.kind() != target->kind() || op.resourceId() != target->resourceId()) continue;
        const bool unsettled = op.phase() == PendingPhase::sending || op.phase() == PendingPhase::uncertain
                               || op.phase() == PendingPhase::denied || op.phase() == PendingPhase::parked;
        // The conflict must be the resource's first write, and the others may be neither in doubt
        // nor refused. Otherwise the combined draft could contain something the server already has
        // or will not take.
        if ((first && op.id() != target->id()) || unsettled) {
            throw StateError(QStringLiteral("El borrador necesita una revisión adicional."));
        }
        first = false;
        // Lays the later edits over the conflicting one: a conflict {"title": "B"} followed by a
        // queued {"title": "C", "dueDate": d} gives {"title": "C", "dueDate": d}.
        draft = laidOver(draft, op.patch());
    }
    return draft;
}

QCoro::Task<void> DurableQueue::resolveConflict(QString operationId, std::optional<Json> draft, QString decision,
                                                Json remoteRow, std::function<bool()> accessTest) {
    auto keep = weak_from_this().lock();
    auto step = _serial([=, this]() {
        return resolveConflictStep(operationId, draft, decision, remoteRow, accessTest);
    });
    co_await std::move(step);
}

// "reload" gives up the resource's queued writes and keeps their combined draft in a receipt;
// "reapply" replaces them with one new write against the server's row. `remoteRow` must be the row
// the user decided on.
QCoro::Task<void> DurableQueue::resolveConflictStep(QString operationId, std::optional<Json> draft, QString decision,
                                                    Json remoteRow, std::function<bool()> accessTest) {
    _guard();
    // Tested inside the step, because access may have changed while it waited for the chain. A
    // missing test counts as no access.
    if (!accessTest || !accessTest()) throw StateError(QStringLiteral("Acceso cambiado."));
    if (decision != QLatin1String("reload") && decision != QLatin1String("reapply")) {
        throw ArgumentError(QStringLiteral("Resolución inválida"));
    }
    const auto conflictIt = std::find_if(m_operations.begin(), m_operations.end(),
                                         [&](const PendingOperation &op) { return op.id() == operationId; });
    if (conflictIt == m_operations.end()) throw StateError(QStringLiteral("No hay conflicto disponible."));
    const PendingOperation conflict = *conflictIt;
    const auto conflictIndex = static_cast<size_t>(std::distance(m_operations.begin(), conflictIt));
    const Json current = conflictDraft(operationId);
    // A caller that passes the draft it showed is refused when the queue now holds a different
    // one, so the decision cannot apply to text the user has not seen.
    if (draft && jsonText(*draft) != jsonText(current)) throw StateError(QStringLiteral("Borrador cambiado."));

    std::vector<PendingOperation> resource;
    std::vector<PendingOperation> others;
    for (const PendingOperation &op : m_operations) {
        if (op.kind() == conflict.kind() && op.resourceId() == conflict.resourceId()) {
            resource.push_back(op);
        } else {
            others.push_back(op);
        }
    }
    // One owner-sensitive write is enough to require a check of the row: its id must be the
    // resource's, and each such write must name as owner the one the row has.
    const bool ownerSensitive = std::any_of(resource.begin(), resource.end(), isOwnerSensitive);
    if (ownerSensitive) {
        const Json remoteOwner = valueOrNull(remoteRow, "userId");
        bool valid = isStringEqual(valueOrNull(remoteRow, "id"), conflict.resourceId());
        for (const PendingOperation &op : resource) {
            if (!isOwnerSensitive(op)) continue;
            const Json owner = valueOrNull(op.base(), "userId");
            valid = valid && owner.is_string() && jsonEquals(owner, remoteOwner);
        }
        if (!valid) throw StateError(QStringLiteral("Identidad o dueño remoto inválido."));
    }

    // The conflict and the edits queued behind it go together, since those were built on the text
    // being given up. The receipt lists all their ids.
    if (decision == QLatin1String("reload")) {
        Json ids = Json::array();
        for (const PendingOperation &op : resource) ids.push_back(op.id());
        Json receipt = Json::object();
        receipt["decision"] = "reload";
        receipt["resourceId"] = conflict.resourceId();
        receipt["kind"] = pendingKindName(conflict.kind());
        receipt["draft"] = current;
        receipt["operationIds"] = std::move(ids);
        receipt["resolvedAt"] = nowUtcText();
        std::vector<Json> receipts = m_receipts;
        receipts.push_back(std::move(receipt));
        auto step = _commit(std::move(others), CommitParts{.receipts = std::move(receipts)});
        co_await std::move(step);
        co_return;
    }

    // The new write expects what the server has now. For a task that is the row's value of each
    // drafted field, null if the row lacks it, and the owner too when the check above needed it.
    Json base = Json::object();
    if (conflict.isDocument()) {
        const Json revision = valueOrNull(remoteRow, "contentRevision");
        if (!revision.is_number_integer()) throw StateError(QStringLiteral("Revisión remota inválida."));
        base["contentRevision"] = revision;
    } else {
        for (auto it = current.begin(); it != current.end(); ++it) base[it.key()] = valueOrNull(remoteRow, it.key());
        if (ownerSensitive) base["userId"] = valueOrNull(remoteRow, "userId");
    }
    // Drafts of all the replaced writes are merged by key, the later ones winning, so the new
    // write can still fill the form.
    Json drafts = Json::object();
    for (const PendingOperation &op : resource) {
        if (op.formDrafts() && op.formDrafts()->is_object()) drafts = laidOver(drafts, *op.formDrafts());
    }
    PendingOperation::Fields f;
    f.id = newOperationId();
    f.resourceId = conflict.resourceId();
    f.kind = conflict.kind();
    f.patch = current;
    f.base = std::move(base);
    f.formDrafts = std::move(drafts);
    f.phase = PendingPhase::queued;
    // conflictDraft has made sure that the conflict is the first write of its resource, so
    // everything ahead of it is in `others` and its old index still fits. From [X, T1, Y, T2] with
    // T1 at index 1, `others` is [X, Y] and the result is [X, new, Y].
    const auto at = others.begin() + static_cast<long>(std::min(conflictIndex, others.size()));
    others.insert(at, PendingOperation(std::move(f)));
    auto commit = _commit(std::move(others));
    co_await std::move(commit);
}

QCoro::Task<void> DurableQueue::discardDenied(QString operationId) {
    auto keep = weak_from_this().lock();
    auto step = _serial([this, operationId]() { return discardDeniedStep(operationId); });
    co_await std::move(step);
}

namespace {
// The phases in which a write waits for the user to retry or discard it. retryDeniedStep accepts
// nothing else; discardDeniedStep also takes unsent plain actions.
bool isReviewable(const PendingOperation &op) {
    return op.phase() == PendingPhase::denied || op.phase() == PendingPhase::parked;
}

// An action that was queued and never claimed for sending (the application stopped before its caller
// sent it): the server never saw it, so dropping it loses nothing that happened. Creations, canvas,
// lifecycle and focus-time operations have drains and reviews of their own.
bool isUnsentPlainAction(const PendingOperation &op) {
    return op.isAction() && op.phase() == PendingPhase::queued && !DurableQueue::isCreateOperation(op)
           && !DurableQueue::isColumnOperation(op) && !DurableQueue::isLifecycleOperation(op)
           && DurableQueue::fieldValue(op.base(), "focusGroupId").is_null()
           && DurableQueue::fieldValue(op.base(), "focusTaskId").is_null();
}
} // namespace

// Drops the operation without a receipt. An id that is unknown or in a different state throws, so
// the caller learns that the choice no longer applies.
QCoro::Task<void> DurableQueue::discardDeniedStep(QString operationId) {
    _guard();
    const auto it = std::find_if(m_operations.begin(), m_operations.end(), [&](const PendingOperation &op) {
        return op.id() == operationId && (isReviewable(op) || isUnsentPlainAction(op));
    });
    if (it == m_operations.end()) throw StateError(QStringLiteral("Cambio no disponible."));
    std::vector<PendingOperation> next;
    for (const PendingOperation &op : m_operations) {
        if (op.id() != operationId) next.push_back(op);
    }
    auto commit = _commit(std::move(next));
    co_await std::move(commit);
}

QCoro::Task<void> DurableQueue::retryDenied(QString operationId) {
    auto keep = weak_from_this().lock();
    auto step = _serial([this, operationId]() { return retryDeniedStep(operationId); });
    co_await std::move(step);
}

QCoro::Task<void> DurableQueue::retryDeniedStep(QString operationId) {
    _guard();
    const auto it = std::find_if(m_operations.begin(), m_operations.end(), [&](const PendingOperation &op) {
        return op.id() == operationId && isReviewable(op);
    });
    if (it == m_operations.end()) throw StateError(QStringLiteral("Cambio no disponible."));
    // Goes back as uncertain and not as queued, so that the next flush reads the server's row for
    // a content write before sending it. The attempts that led to parking are cleared, otherwise
    // one more failure would park it again.
    std::vector<PendingOperation> next = m_operations;
    next[static_cast<size_t>(std::distance(m_operations.begin(), it))] =
        it->copy({.clearRetry = true, .phase = PendingPhase::uncertain});
    auto commit = _commit(std::move(next));
    co_await std::move(commit);
}

QCoro::Task<void> DurableQueue::discardTemp(QString tempId) {
    auto keep = weak_from_this().lock();
    auto step = _serial([this, tempId]() { return discardTempStep(tempId); });
    co_await std::move(step);
}

// Removes the creation of a temporary object along with the operations that depend on it, since
// without the creation the server will never know the id they name.
QCoro::Task<void> DurableQueue::discardTempStep(QString tempId) {
    std::vector<PendingOperation> next;
    for (const PendingOperation &op : m_operations) {
        // The creation is recognised by its meta, because its own resource key is a general one
        // such as "create-task" and does not contain the id.
        const bool creates = isCreation(op) && metaTmpId(op) == tempId;
        // An action on the object names it in its key or path ("group-order:tmp_...", "/api/groups/tmp_...").
        const bool targets = op.resourceId().contains(tempId) || textContains(valueOrNull(op.base(), "path"), tempId);
        if (creates || targets || textContains(op.patch(), tempId)) continue;
        next.push_back(op);
    }
    // Nothing named the id, so no journal is written.
    if (next.size() == m_operations.size()) co_return;
    auto commit = _commit(std::move(next));
    co_await std::move(commit);
}

// The newest unsent text of a document or task, whatever phase its write is in; text kept from a
// refused or withdrawn write is the fallback. A queued text wins because it is the later one in
// the search.
std::optional<QString> DurableQueue::unsentContent(PendingKind kind, const QString &id) const {
    std::optional<QString> latest;
    for (const PendingOperation &op : m_operations) {
        if (op.kind() != kind || op.resourceId() != id || (kind != PendingKind::document && kind != PendingKind::task)) continue;
        const Json content = valueOrNull(op.patch(), "content");
        if (content.is_string()) latest = jsonString(content);
    }
    return latest ? latest : keptContent(kind, id);
}

QCoro::Task<void> DurableQueue::withdrawContent(PendingKind kind, QString id, int status) {
    auto keep = weak_from_this().lock();
    auto step = _serial([this, kind, id, status]() { return withdrawContentStep(kind, id, status); });
    co_await std::move(step);
}

// Takes unsent content of one document or task out of the queue and keeps the latest of it as a
// receipt, both in one commit. Other fields of a task edit stay queued.
QCoro::Task<void> DurableQueue::withdrawContentStep(PendingKind kind, QString id, int status) {
    _guard();
    if (kind != PendingKind::document && kind != PendingKind::task) co_return;
    std::optional<PendingOperation> latest;
    bool stays = false;
    std::vector<PendingOperation> next;
    next.reserve(m_operations.size());
    for (const PendingOperation &op : m_operations) {
        const bool ofContent = op.kind() == kind && op.resourceId() == id && hasKey(op.patch(), "content");
        // A write being sent stays as it is: its request is already out, and the answer will
        // settle it.
        if (!ofContent || op.phase() == PendingPhase::sending) {
            next.push_back(op);
            continue;
        }
        latest = op;
        // Describes the latest write only, so it starts afresh for each one found.
        stays = false;
        // A document write consists of its content, so it leaves the queue whole.
        if (kind == PendingKind::document) continue;
        Json patch = op.patch();
        Json base = op.base();
        // {"title": "B", "content": "x"} stays queued as {"title": "B"}, with the expected content
        // gone as well; a patch that held nothing but content leaves the queue.
        patch.erase("content");
        if (base.is_object()) base.erase("content");
        if (patch.empty()) continue;
        next.push_back(op.copy({.base = std::move(base), .patch = std::move(patch)}));
        stays = true;
    }
    if (!latest) co_return;
    // Moved out of the queue, never dropped: the latest of it stays sealed on this device as a
    // kept draft, as text the server refused does, until the user lets it go. A kept draft that
    // already holds this text is enough.
    std::vector<Json> receipts = m_receipts;
    const Json content = valueOrNull(latest->patch(), "content");
    const std::optional<QString> kept = keptContent(kind, id);
    // Content that is not text cannot be compared with a kept draft, so it is passed to
    // _keptReceipt in any case.
    if (!content.is_string() || kept != jsonString(content)) {
        PendingOperation::Fields f;
        // A task edit that stays in the queue with its other fields keeps its id for itself.
        f.id = stays ? newOperationId() : latest->id();
        f.resourceId = id;
        f.kind = kind;
        f.patch = Json::object({{"content", content}});
        f.label = latest->label();
        if (std::optional<Json> receipt = _keptReceipt(PendingOperation(std::move(f)), status, nowUtcText()))
            receipts.push_back(std::move(*receipt));
    }
    CommitParts parts;
    parts.receipts = std::move(receipts);
    auto commit = _commit(std::move(next), std::move(parts));
    co_await std::move(commit);
}

QCoro::Task<void> DurableQueue::requeueCreate(QString operationId) {
    auto keep = weak_from_this().lock();
    auto step = _serial([this, operationId]() { return requeueCreateStep(operationId); });
    co_await std::move(step);
}

// Puts a creation back to queued, the phase in which updateQueuedCreate accepts changes. An
// unknown id, an action that is not a creation and one being sent are left alone without an error.
QCoro::Task<void> DurableQueue::requeueCreateStep(QString operationId) {
    const auto it = std::find_if(m_operations.begin(), m_operations.end(),
                                 [&](const PendingOperation &op) { return op.id() == operationId; });
    if (it == m_operations.end() || !isCreation(*it) || it->phase() == PendingPhase::sending) co_return;
    std::vector<PendingOperation> next = m_operations;
    next[static_cast<size_t>(std::distance(m_operations.begin(), it))] = it->copy({.phase = PendingPhase::queued});
    auto commit = _commit(std::move(next));
    co_await std::move(commit);
}

QCoro::Task<void> DurableQueue::remapResourceId(QString tempId, QString serverId) {
    auto keep = weak_from_this().lock();
    auto step = _serial([this, tempId, serverId]() { return remapStep(tempId, serverId); });
    co_await std::move(step);
}

// Replaces a temporary id by the server's throughout the queue. A write addressed to "tmp_a" with
// {"parent": "tmp_a"} becomes one addressed to "42" with {"parent": "42"}, and nextForFlush no
// longer holds it back for its temporary id.
QCoro::Task<void> DurableQueue::remapStep(QString tempId, QString serverId) {
    const std::string from = tempId.toStdString();
    const std::string to = serverId.toStdString();
    bool touched = false;
    std::vector<PendingOperation> next;
    next.reserve(m_operations.size());
    for (const PendingOperation &op : m_operations) {
        // A text search decides whether an operation is rebuilt at all; the ones that do not
        // mention the id are copied unchanged, and if none does, no journal is written.
        const bool touches = op.resourceId() == tempId || textContains(op.patch(), tempId)
                             || textContains(op.base(), tempId)
                             || (op.formDrafts() && textContains(*op.formDrafts(), tempId));
        if (!touches) {
            next.push_back(op);
            continue;
        }
        touched = true;
        PendingOperation::Changes c;
        if (op.resourceId() == tempId) c.resourceId = serverId;
        c.patch = replaceValues(op.patch(), from, to);
        c.base = replaceValues(op.base(), from, to);
        if (op.formDrafts()) c.formDrafts = replaceValues(*op.formDrafts(), from, to);
        next.push_back(op.copy(c));
    }
    if (!touched) co_return;
    auto commit = _commit(std::move(next));
    co_await std::move(commit);
}

// True when the fields went into a creation that is still waiting. On false nothing was changed,
// and the caller has to bring the edit to the server in another way.
QCoro::Task<bool> DurableQueue::updateQueuedCreate(QString tempId, Json fields) {
    auto keep = weak_from_this().lock();
    // Steps on the chain return nothing, so the answer travels in a shared value that both
    // coroutines hold.
    auto result = std::make_shared<bool>(false);
    auto step = _serial([this, result, tempId, fields]() -> QCoro::Task<void> {
        // The inner coroutine gets everything as parameters, which are copied into its frame.
        // Captures would live in the lambda object, which may be gone by the time the coroutine
        // resumes.
        return [](DurableQueue *q, std::shared_ptr<bool> out, QString id, Json f) -> QCoro::Task<void> {
            auto updating = q->updateQueuedCreateStep(std::move(id), std::move(f));
            *out = co_await std::move(updating);
        }(this, result, tempId, fields);
    });
    co_await std::move(step);
    co_return *result;
}

QCoro::Task<bool> DurableQueue::updateQueuedCreateStep(QString tempId, Json fields) {
    _guard();
    if (!fields.is_object()) throw ArgumentError(casText());
    const auto it = std::find_if(m_operations.begin(), m_operations.end(), [&](const PendingOperation &op) {
        return isCreation(op) && metaTmpId(op) == tempId;
    });
    // Once a creation is being sent or its result is in doubt, a change of its patch would no
    // longer match what the server may have received.
    if (it == m_operations.end() || it->phase() != PendingPhase::queued) co_return false;
    // The fields are given in order. The hash is left empty here because the patch changes, and is
    // computed below.
    PendingOperation::Fields f{it->id(),        it->resourceId(), it->kind(),     laidOver(it->patch(), fields),
                               it->base(),      it->formDrafts(), it->phase(),    std::nullopt,
                               it->attempts(),  it->nextAttemptAt(), it->parkCode()};
    // A local copy of the new object in meta.entity gets the same fields, so that it agrees with
    // the patch. isCreation has already required the meta object, so these lookups add no key.
    if (f.base["meta"].is_object() && f.base["meta"].contains("entity") && f.base["meta"]["entity"].is_object()) {
        f.base["meta"]["entity"] = laidOver(f.base["meta"]["entity"], fields);
    }
    f.payloadHash = payloadHashOf(f.patch);
    std::vector<PendingOperation> next = m_operations;
    next[static_cast<size_t>(std::distance(m_operations.begin(), it))] = PendingOperation(std::move(f));
    auto commit = _commit(std::move(next));
    co_await std::move(commit);
    co_return true;
}

QCoro::Task<void> DurableQueue::resolveAction(QString operationId, bool scheduleReviewed) {
    auto keep = weak_from_this().lock();
    auto step = _serial([this, operationId, scheduleReviewed]() {
        return resolveActionStep(operationId, scheduleReviewed, QStringLiteral("reviewed"));
    });
    co_await std::move(step);
}

// Ends an action with the decision "discarded". Schedule actions are refused this way, because it
// passes no schedule review.
QCoro::Task<void> DurableQueue::discardAction(QString operationId) {
    auto keep = weak_from_this().lock();
    auto step = _serial([this, operationId]() { return resolveActionStep(operationId, false, QStringLiteral("discarded")); });
    co_await std::move(step);
}

// Takes a reviewed action out of the queue and leaves a receipt with its hash and the decision. It
// sends nothing.
QCoro::Task<void> DurableQueue::resolveActionStep(QString operationId, bool scheduleReviewed, QString decision) {
    const PendingOperation *target = nullptr;
    int matches = 0;
    for (const PendingOperation &op : m_operations) {
        // An action that is being sent has no result to review yet, and a parked one goes through
        // discardDenied or retryDenied.
        const bool reviewable = op.phase() == PendingPhase::uncertain || op.phase() == PendingPhase::conflict
                                || op.phase() == PendingPhase::denied || op.phase() == PendingPhase::queued;
        if (op.id() == operationId && op.isAction() && reviewable) {
            target = &op;
            ++matches;
        }
    }
    if (matches != 1) throw StateError(QStringLiteral("La acción ya no está pendiente de revisión."));
    // Actions with a focusGroupId record time and are settled by a review of their own, so both
    // decisions are refused here.
    if (!valueOrNull(target->base(), "focusGroupId").is_null()) {
        throw StateError(QStringLiteral("Usa la revisión de tiempo"));
    }
    // The caller has to state that the schedule was reviewed before such an action may be settled.
    if (target->resourceId().startsWith(QLatin1String("schedule:")) && !scheduleReviewed) {
        throw StateError(QStringLiteral("Usa la revisión del horario"));
    }
    Json receipt = Json::object();
    receipt["opId"] = target->id();
    receipt["resourceId"] = target->resourceId();
    receipt["payloadHash"] = target->payloadHash() ? Json(*target->payloadHash()) : Json(nullptr);
    receipt["decision"] = decision;
    receipt["resolvedAt"] = nowUtcText();
    auto step = _settle(operationId, std::move(receipt));
    co_await std::move(step);
}

QCoro::Task<void> DurableQueue::quarantineUnavailable(QSet<QString> visibleTaskIds,
                                                      std::optional<QSet<QString>> visibleDocumentIds) {
    auto keep = weak_from_this().lock();
    auto step = _serial([this, visibleTaskIds, visibleDocumentIds]() {
        return quarantineStep(visibleTaskIds, visibleDocumentIds);
    });
    co_await std::move(step);
}

// Marks waiting content writes whose target is no longer visible as uncertain, so that the next
// flush reads the resource before it sends anything. A 403 or 404 to that read then retires the
// write and keeps what was typed.
QCoro::Task<void> DurableQueue::quarantineStep(QSet<QString> visibleTaskIds,
                                               std::optional<QSet<QString>> visibleDocumentIds) {
    bool changed = false;
    std::vector<PendingOperation> next;
    next.reserve(m_operations.size());
    for (const PendingOperation &op : m_operations) {
        // Writes to temporary ids are left out, because the server's lists cannot contain them
        // yet.
        const bool candidate = !op.isAction() && !isTempId(op.resourceId())
                               && (op.phase() == PendingPhase::queued || op.phase() == PendingPhase::denied);
        bool unavailable = false;
        if (candidate && op.isTask()) unavailable = !visibleTaskIds.contains(op.resourceId());
        // Without a list of visible documents nothing is known about them, so document writes stay
        // as they are. An empty list is different: it makes every candidate document unavailable.
        if (candidate && op.isDocument() && visibleDocumentIds) {
            unavailable = !visibleDocumentIds->contains(op.resourceId());
        }
        if (unavailable) {
            changed = true;
            next.push_back(op.copy({.phase = PendingPhase::uncertain}));
        } else {
            next.push_back(op);
        }
    }
    // Spares the journal write in the common case that everything is still visible.
    if (!changed) co_return;
    auto commit = _commit(std::move(next));
    co_await std::move(commit);
}

} // namespace zidurez
