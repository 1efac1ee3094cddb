// Focus time in the durable queue: one private focus session per group, versioned, and each amount
// of work time logged to a task as a registration that is sent at most once and settled only by a
// receipt that names it. Logged time returns to its session at most once, and only to the session
// (version and task) it came from.

#include "app/data/durable_queue.h"

#include "app/core/date_time.h"
#include "app/core/errors.h"
#include "app/data/api_client.h"
#include "app/data/repository.h"
#include "app/data/zidurez_exception.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zidurez {

namespace {

// Each whole number up to this limit has an exact double, so a work time within it keeps its value
// when sum() has to go through fractions.
constexpr qint64 kMaxWorkMs = 9'007'199'254'740'991; // 2^53 - 1

Json focusValueAt(const Json &object, std::string_view key) { return DurableQueue::fieldValue(object, key); }

// A registration is recognised by its shape: an action whose base holds a string focusGroupId.
// Both the older and the current form pass.
bool isRegistration(const PendingOperation &op) { return op.isAction() && focusValueAt(op.base(), "focusGroupId").is_string(); }
// Operations without this marker have to go through upgradeFocusStep before inspectFocusReceipt
// accepts them.
bool isCurrentForm(const PendingOperation &op) { return focusValueAt(op.base(), "focusProtocol") == Json(1); }
bool isWebForm(const PendingOperation &op) { return focusValueAt(op.base(), "focusWeb") == Json(true); }

QString textAt(const Json &object, std::string_view key) {
    const Json v = focusValueAt(object, key);
    return v.is_string() ? toQString(v.get<std::string>()) : QString();
}

bool finiteNumber(const Json &v) { return v.is_number() && std::isfinite(v.get<double>()); }

// Absent for anything that is not stored as an integer: 1500 gives 1500, while 1500.0 is held as a
// fraction and gives nothing.
std::optional<qint64> wholeNumber(const Json &v) {
    if (!v.is_number_integer()) return std::nullopt;
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        // Above this maximum the cast to qint64 would no longer keep the value, so the number
        // counts as absent.
        if (u > std::uint64_t(std::numeric_limits<qint64>::max())) return std::nullopt;
        return qint64(u);
    }
    return v.get<qint64>();
}

// a + b, exact for integers (absent on overflow), as a fraction otherwise.
std::optional<Json> sum(const Json &a, const Json &b) {
    const std::optional<qint64> x = wholeNumber(a);
    const std::optional<qint64> y = wholeNumber(b);
    // The exact path needs both sides to fit qint64. Otherwise both are added as doubles: 1000 +
    // 0.5 gives 1000.5, and an unsigned value too large for qint64 also goes that way, with
    // rounding.
    if (x && y) {
        qint64 out = 0;
        if (__builtin_add_overflow(*x, *y, &out)) return std::nullopt;
        return Json(out);
    }
    if (!a.is_number() || !b.is_number()) return std::nullopt;
    const double out = a.get<double>() + b.get<double>();
    if (!std::isfinite(out)) return std::nullopt;
    return Json(out);
}

// The registered work time: a whole number of milliseconds.
std::optional<qint64> deltaOf(const PendingOperation &op) {
    const std::optional<qint64> ms = wholeNumber(focusValueAt(op.base(), "deltaMs"));
    // Zero is accepted when reading a stored record, although enqueueFocusStep refuses to create a
    // registration of less than 1 ms.
    if (!ms || *ms < 0 || *ms > kMaxWorkMs) return std::nullopt;
    return ms;
}

StateError unavailable() { return StateError(QStringLiteral("Registro no disponible")); }
FormatError invalidReceipt() { return FormatError(QStringLiteral("Recibo inválido")); }

// The one registration with that id that also passes `also`; otherwise "Registro no disponible".
template <typename Test>
PendingOperation onlyRegistration(const std::vector<PendingOperation> &ops, const QString &opId, Test also) {
    // Two matches are refused just like none, so a duplicated id cannot settle an arbitrary one of
    // them. The result is returned by value and stays usable after the queue's list changes.
    const PendingOperation *found = nullptr;
    int matches = 0;
    for (const PendingOperation &op : ops) {
        if (op.id() == opId && isRegistration(op) && also(op)) {
            found = &op;
            ++matches;
        }
    }
    if (matches != 1) throw unavailable();
    return *found;
}

// These are the same four fields that _validFocusIdentity compares, so an answer built locally
// from a task goes through the same check as one sent by the server.
Json identityOf(const PendingOperation &op) {
    Json identity = Json::object();
    identity["operationId"] = op.id();
    identity["taskId"] = focusValueAt(op.base(), "focusTaskId");
    identity["groupId"] = focusValueAt(op.base(), "focusGroupId");
    identity["deltaMs"] = focusValueAt(op.base(), "deltaMs");
    return identity;
}

// The checks of a read-back answer; plain code, out of the coroutine that waits for it.
Json webReceiptFrom(const PendingOperation &op, const Json &task, const QString &appliedAt) {
    // A plain task names no operation, so the outcome is inferred from its total. With
    // observedBase 60000 and deltaMs 1500, a task reading 61500 is answered as applied; 60000, or
    // any other total, is answered as cancelled.
    const Json observed = focusValueAt(op.base(), "observedBase");
    // A missing base counts as 0, as it does in enqueueFocusStep and registrationPatch; the
    // expected total must start from the same number that was used to build the patch.
    const Json base = observed.is_number() ? observed : Json(0);
    const Json delta = focusValueAt(op.base(), "deltaMs");
    const std::optional<Json> expected = delta.is_number_integer() ? sum(base, delta) : std::nullopt;
    const Json owner = focusValueAt(op.base(), "ownerId");
    if (!task.is_object() || focusValueAt(task, "id") != focusValueAt(op.base(), "focusTaskId") || !focusValueAt(task, "id").is_string()
        || !focusValueAt(task, "timerElapsed").is_number() || !expected) {
        throw invalidReceipt();
    }
    // The owner is compared only when the operation recorded one; a record with a null ownerId is
    // judged by task and total alone.
    if (!owner.is_null() && focusValueAt(task, "userId") != owner) throw invalidReceipt();
    Json answer = identityOf(op);
    if (focusValueAt(task, "timerElapsed") != *expected) {
        answer["status"] = "cancelled";
        return answer;
    }
    answer["status"] = "applied";
    // The receipt takes the shape _validAppliedFocusReceipt demands, because cancelFocusTime
    // passes this answer on to acknowledgeFocusReceipt, which validates it again.
    Json receipt = identityOf(op);
    receipt["ownerId"] = owner;
    receipt["baseTimerElapsed"] = base;
    receipt["totalTimerElapsed"] = *expected;
    receipt["appliedAt"] = appliedAt;
    answer["receipt"] = std::move(receipt);
    return answer;
}

// Of the three, "prepared" settles nothing: inspectFocusReceipt hands it back as it is, and
// cancelFocusTime ends in an error on it.
bool isTimeStatus(const Json &status) {
    return status == Json("prepared") || status == Json("applied") || status == Json("cancelled");
}

} // namespace

// Ties an answer to one operation by id, task, group and amount. The null tests on the operation's
// own fields matter because two nulls compare equal: without them, a record lacking a task would
// match an answer lacking one too.
bool DurableQueue::_validFocusIdentity(const PendingOperation &op, const Json &answer) {
    if (!answer.is_object()) return false;
    const Json &base = op.base();
    return focusValueAt(answer, "operationId") == Json(op.id().toStdString())
           && !focusValueAt(base, "focusTaskId").is_null() && focusValueAt(answer, "taskId") == focusValueAt(base, "focusTaskId")
           && !focusValueAt(base, "focusGroupId").is_null() && focusValueAt(answer, "groupId") == focusValueAt(base, "focusGroupId")
           && focusValueAt(base, "deltaMs").is_number() && focusValueAt(answer, "deltaMs") == focusValueAt(base, "deltaMs");
}

// The status and identity sit on the answer, the evidence in its nested receipt, and both must
// name this operation. An answer with a right outer identity and a receipt for another group is
// therefore refused.
bool DurableQueue::_validAppliedFocusReceipt(const PendingOperation &op, const Json &answer) {
    const Json &base = op.base();
    if (focusValueAt(answer, "status") != Json("applied") || !_validFocusIdentity(op, answer)) return false;
    const Json r = focusValueAt(answer, "receipt");
    if (!r.is_object() || !isCurrentForm(op)) return false;
    if (focusValueAt(r, "operationId") != Json(op.id().toStdString())) return false;
    if (focusValueAt(r, "taskId") != focusValueAt(base, "focusTaskId")) return false;
    // A receipt may leave ownerId out, but if the key is present it must equal the recorded owner,
    // even when both are null.
    if (r.contains("ownerId") && r["ownerId"] != focusValueAt(base, "ownerId")) return false;
    if (focusValueAt(r, "groupId") != focusValueAt(base, "focusGroupId")) return false;
    if (!focusValueAt(base, "deltaMs").is_number() || focusValueAt(r, "deltaMs") != focusValueAt(base, "deltaMs")) return false;
    const Json baseElapsed = focusValueAt(r, "baseTimerElapsed");
    if (!finiteNumber(baseElapsed) || baseElapsed.get<double>() < 0) return false;
    const Json total = focusValueAt(r, "totalTimerElapsed");
    // The total is recomputed instead of taken on trust: base 60000 with a delta of 1500 must
    // report 61500. An overflowing sum leaves expected empty and fails the receipt.
    const std::optional<Json> expected = sum(baseElapsed, focusValueAt(base, "deltaMs"));
    if (!finiteNumber(total) || !expected || total != *expected) return false;
    const Json appliedAt = focusValueAt(r, "appliedAt");
    if (!appliedAt.is_string()) return false;
    const QString text = toQString(appliedAt.get<std::string>());
    const std::optional<DateTime> at = DateTime::tryParse(text);
    // The time has to be written with a trailing Z as well as parse as UTC; the same moment
    // written with +00:00 is refused.
    return text.endsWith(QLatin1Char('Z')) && at && at->isUtc();
}

// ---- sessions ------------------------------------------------------------------------------------------

std::optional<FocusSession> DurableQueue::focusSession(const QString &groupId) const {
    // Sessions live in one JSON object keyed by group id. An entry that is not an object reads as
    // no session, which saveFocusStep then treats as version 0.
    const Json stored = focusValueAt(focusSessionMap(), groupId.toStdString());
    if (!stored.is_object()) return std::nullopt;
    return FocusSession::fromJson(stored);
}

std::optional<PendingOperation> DurableQueue::focusTimeForGroup(const QString &groupId) const {
    const Json wanted(groupId.toStdString());
    // Returns the first match in queue order. enqueueFocusStep refuses a group that already has an
    // operation, so it does not add a second one. The caller gets a copy rebuilt through JSON.
    for (const PendingOperation &op : ops()) {
        if (op.isAction() && focusValueAt(op.base(), "focusGroupId") == wanted) return PendingOperation::fromJson(op.toJson());
    }
    return std::nullopt;
}

QCoro::Task<FocusSession> DurableQueue::saveFocusSession(QString groupId, FocusSession session, qint64 expectedVersion) {
    // Holds a shared reference to the queue for as long as this coroutine is suspended, so that
    // the step's use of this stays valid. The other public entry points here do the same.
    auto keep = weak_from_this().lock();
    auto saved = std::make_shared<std::optional<FocusSession>>();
    // The step takes its arguments by value, so its frame owns them once the lambda has returned.
    // It yields no value itself, which is why the result travels through the shared pointer; that
    // pointer is filled after the commit, and the dereference below depends on it.
    auto step = _serial([this, groupId, session, expectedVersion, saved]() {
        return saveFocusStep(groupId, session, expectedVersion, saved);
    });
    co_await std::move(step);
    co_return **saved;
}

QCoro::Task<void> DurableQueue::saveFocusStep(QString groupId, FocusSession session, qint64 expectedVersion,
                                              std::shared_ptr<std::optional<FocusSession>> saved) {
    _guard();
    if (!isRestored() || groupId.isEmpty()) throw StateError(QStringLiteral("Sesión no disponible"));
    // Rebuilding the session through the fromJson that later reads it back makes a session that
    // cannot be read fail here, before anything is committed.
    const FocusSession valid = FocusSession::fromJson(session.toJson());
    const Json group(groupId.toStdString());
    // A save raises the version, and returnFocusStep gives time back only to the version recorded
    // in the registration. Saving while one is pending would leave its time with no session to
    // return to.
    if (std::any_of(ops().begin(), ops().end(),
                    [&](const PendingOperation &op) { return focusValueAt(op.base(), "focusGroupId") == group; })) {
        throw StateError(QStringLiteral("Tiempo pendiente de revisión"));
    }
    const std::optional<FocusSession> stored = focusSession(groupId);
    // A group without a session counts as version 0, so the first save must expect 0 and is stored
    // as version 1. A caller that read version 3 when 4 is stored gets an error instead of
    // overwriting it.
    const qint64 storedVersion = stored ? stored->version() : 0;
    if (storedVersion != expectedVersion) throw StateError(QStringLiteral("La sesión cambió"));
    // The new version comes from the stored one; whatever version the passed session carries is
    // replaced.
    const FocusSession next = valid.copy(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                         std::nullopt, storedVersion + 1);
    Json sessions = focusSessionMap();
    sessions[groupId.toStdString()] = next.toJson();
    auto commit = _commit(ops(), CommitParts{.focusSessions = std::move(sessions)});
    co_await std::move(commit);
    *saved = next;
}

// ---- registering ---------------------------------------------------------------------------------------

QCoro::Task<QString> DurableQueue::enqueueFocusTime(QString groupId, QString taskId, QString ownerId, Json timerElapsed,
                                                    FocusSession session, bool web) {
    auto keep = weak_from_this().lock();
    auto opId = std::make_shared<QString>();
    // The id is created inside the serial step and handed out after the commit, so a caller does
    // not receive the id of a registration that failed to be stored.
    auto step = _serial([this, groupId, taskId, ownerId, timerElapsed, session, web, opId]() {
        return enqueueFocusStep(groupId, taskId, ownerId, timerElapsed, session, web, opId);
    });
    co_await std::move(step);
    co_return *opId;
}

namespace {

// The patch of a registration in the form chosen: the protocol's identity, or the task's new total
// with the total it was based on.
Json registrationPatch(bool web, const QString &opId, const QString &groupId, qint64 deltaMs, const Json &observed,
                       const Json &total) {
    Json patch = Json::object();
    // With 60000 observed and 1500 worked, the web form sends timerElapsed 61500 and expects
    // 60000, while the protocol form sends just the 1500 together with the ids that name the
    // registration.
    if (web) {
        patch["timerElapsed"] = total;
        patch["expectedFields"] = Json::object({{"timerElapsed", observed.is_null() ? Json(0) : observed}});
    } else {
        patch["operationId"] = opId;
        patch["groupId"] = groupId;
        patch["deltaMs"] = deltaMs;
    }
    return patch;
}

QString registrationPath(bool web, const QString &taskId) {
    // Encoding keeps a task id inside one path segment: "a/b" becomes "a%2Fb" and cannot change
    // the route.
    const QString path = QStringLiteral("/api/tasks/") + encodeUriComponent(taskId);
    return web ? path : path + QStringLiteral("/time");
}

} // namespace

QCoro::Task<void> DurableQueue::enqueueFocusStep(QString groupId, QString taskId, QString ownerId, Json timerElapsed,
                                                 FocusSession session, bool web, std::shared_ptr<QString> opId) {
    _guard();
    // A null total is allowed and counts as 0 later on; a negative or non-finite one is refused.
    const bool elapsedOk = timerElapsed.is_null() || (finiteNumber(timerElapsed) && timerElapsed.get<double>() >= 0);
    if (!isRestored() || groupId.isEmpty() || taskId.isEmpty() || ownerId.isEmpty() || session.taskId() != taskId
        || session.workMs() < 1 || session.workMs() > kMaxWorkMs || !elapsedOk) {
        throw StateError(QStringLiteral("Registro inválido"));
    }
    const FocusSession valid = FocusSession::fromJson(session.toJson());
    const std::optional<FocusSession> stored = focusSession(groupId);
    if (!stored || stored->version() != valid.version()) throw StateError(QStringLiteral("La sesión cambió"));
    const Json task(taskId.toStdString());
    const Json group(groupId.toStdString());
    // Three kinds of clash block a registration: another change to the task itself, a registration
    // of the same task from any group, and a registration of the same group for any task. The
    // first two could move the total this one is based on; the last would change the session
    // version it depends on.
    if (std::any_of(ops().begin(), ops().end(), [&](const PendingOperation &op) {
            return op.resourceId() == taskId || focusValueAt(op.base(), "focusTaskId") == task
                   || focusValueAt(op.base(), "focusGroupId") == group;
        })) {
        throw StateError(QStringLiteral("Hay cambios pendientes para esta tarea"));
    }
    // Computed for both forms, so an amount that would overflow the task's total is refused before
    // anything is queued, even when the patch sends only the delta.
    const std::optional<Json> total = sum(timerElapsed.is_null() ? Json(0) : timerElapsed, Json(valid.workMs()));
    if (!total || total->get<double>() < 0) throw StateError(QStringLiteral("Total de tiempo inválido"));

    // The emptied session and the registration share this version. A session at version 4 with
    // 1500 ms becomes version 5 with 0 ms, and the operation records deltaMs 1500 and
    // sessionVersion 5, the pair returnFocusStep looks for.
    const qint64 newVersion = valid.version() + 1;
    const FocusSession after =
        valid.copy(std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, std::nullopt, newVersion, 0);
    const QString id = newOperationId();
    Json base = Json::object();
    base["path"] = registrationPath(web, taskId);
    base["method"] = web ? "PUT" : "POST";
    if (web) base["focusWeb"] = true;
    base["focusProtocol"] = 1;
    // Kept as observed, null included; the null is turned into 0 where the number is used.
    base["observedBase"] = timerElapsed;
    base["focusGroupId"] = groupId;
    base["focusTaskId"] = taskId;
    base["ownerId"] = ownerId;
    base["deltaMs"] = valid.workMs();
    base["sessionVersion"] = newVersion;

    PendingOperation::Fields f;
    f.id = id;
    // This differs from the bare task id, which is why the clash test above also has to compare
    // focusTaskId.
    f.resourceId = QStringLiteral("focus-time:") + groupId + QLatin1Char(':') + taskId;
    f.kind = PendingKind::action;
    f.patch = registrationPatch(web, id, groupId, valid.workMs(), timerElapsed, *total);
    f.base = std::move(base);
    // The hash covers the patch, so it has to be computed after the patch is filled in.
    f.payloadHash = payloadHashOf(f.patch);
    f.phase = PendingPhase::queued;
    std::vector<PendingOperation> next = ops();
    next.emplace_back(std::move(f));
    Json sessions = focusSessionMap();
    sessions[groupId.toStdString()] = after.toJson();
    // The new operation and the emptied session go into the same commit. Split in two, a failure
    // in between could leave the time counted twice or lost.
    auto commit = _commit(std::move(next), CommitParts{.focusSessions = std::move(sessions)});
    co_await std::move(commit);
    *opId = id;
}

QCoro::Task<void> DurableQueue::upgradeQueuedFocusTime(QString opId, bool web) {
    auto keep = weak_from_this().lock();
    auto step = _serial([this, opId, web]() { return upgradeFocusStep(opId, web); });
    co_await std::move(step);
}

QCoro::Task<void> DurableQueue::upgradeFocusStep(QString opId, bool web) {
    _guard();
    const auto it = std::find_if(ops().begin(), ops().end(),
                                 [&](const PendingOperation &op) { return op.id() == opId && isRegistration(op); });
    if (it == ops().end()) throw unavailable();
    // A registration already in the current form is left as it is, so repeating the call changes
    // nothing. The web argument does not switch it between forms either.
    if (isCurrentForm(*it)) co_return;
    const QString older = QStringLiteral("El registro anterior necesita revisión");
    // Past the queued phase the old request may already have reached the server, and rewriting its
    // body would detach the record from what was sent.
    if (it->phase() != PendingPhase::queued) throw StateError(older);
    // In the older form the observed total is read from the patch's expectedFields; it must be
    // taken before the patch is replaced.
    const Json observed = focusValueAt(focusValueAt(it->patch(), "expectedFields"), "timerElapsed");
    const std::optional<qint64> delta = deltaOf(*it);
    const QString taskId = textAt(it->base(), "focusTaskId");
    // A record of an earlier version that cannot be read as a registration stays for review.
    if (!delta || taskId.isEmpty() || (!observed.is_null() && !(finiteNumber(observed) && observed.get<double>() >= 0))) {
        throw StateError(older);
    }
    const std::optional<Json> total = sum(observed.is_null() ? Json(0) : observed, Json(*delta));
    if (!total) throw StateError(older);

    // Starting from the existing base keeps its other keys, including any sessionVersion, so a
    // later return can still be matched to its session.
    Json base = it->base();
    base["path"] = registrationPath(web, taskId);
    base["method"] = web ? "PUT" : "POST";
    // Which proof the reply must give follows the form; a protocol registration is never judged
    // as a task update.
    if (web) {
        base["focusWeb"] = true;
    } else {
        base.erase("focusWeb");
    }
    base["focusProtocol"] = 1;
    base["observedBase"] = observed;

    // The values are positional and must follow the order in which Fields declares them. The patch
    // starts empty and is filled below, followed by its hash.
    PendingOperation::Fields f{it->id(),          it->resourceId(), it->kind(),          Json::object(),
                               std::move(base),   it->formDrafts(), it->phase(),         std::nullopt,
                               0,                 it->nextAttemptAt(), it->parkCode()};
    f.patch = registrationPatch(web, it->id(), textAt(it->base(), "focusGroupId"), *delta, observed, *total);
    f.payloadHash = payloadHashOf(f.patch);
    std::vector<PendingOperation> next = ops();
    // The list is a copy of ops(), so the same index addresses the same operation, and replacing
    // it in place keeps the queue order.
    next[static_cast<size_t>(std::distance(ops().begin(), it))] = PendingOperation(std::move(f));
    auto commit = _commit(std::move(next));
    co_await std::move(commit);
}

// ---- settling ------------------------------------------------------------------------------------------

QCoro::Task<void> DurableQueue::resolveFocusTime(QString opId) {
    auto keep = weak_from_this().lock();
    // No cancellation answer means a withdrawal, which returnFocusStep grants only to a queued
    // registration.
    auto step = _serial([this, opId]() { return returnFocusStep(opId, std::nullopt); });
    co_await std::move(step);
}

QCoro::Task<void> DurableQueue::_restoreCancelledFocusTime(QString opId, Json answer) {
    auto keep = weak_from_this().lock();
    // The answer is expected to have been checked by the caller, as cancelFocusTime does; the step
    // stores it without validating it again.
    auto step = _serial([this, opId, answer]() { return returnFocusStep(opId, answer); });
    co_await std::move(step);
}

// Returns a registration's time to its session: a withdrawal of an unsent registration, or the
// settling of one the server reports cancelled (`cancellation` holds its answer).
QCoro::Task<void> DurableQueue::returnFocusStep(QString opId, std::optional<Json> cancellation) {
    _guard();
    // With a cancellation, any phase except sending will do, since a request under way could still
    // change the outcome. Without one, the filter lets four phases through so that the next check
    // can give a more precise error.
    PendingOperation op = cancellation
                              ? onlyRegistration(ops(), opId, [](const PendingOperation &o) {
                                    return o.phase() != PendingPhase::sending;
                                })
                              : onlyRegistration(ops(), opId, [](const PendingOperation &o) {
                                    const PendingPhase p = o.phase();
                                    return p == PendingPhase::queued || p == PendingPhase::uncertain
                                           || p == PendingPhase::conflict || p == PendingPhase::denied;
                                });
    // Uncertain, conflict and denied registrations arrive here and are told that a cancellation
    // receipt is needed; the phases filtered out above get the general error.
    if (!cancellation && op.phase() != PendingPhase::queued) {
        throw StateError(QStringLiteral("La devolución requiere un recibo de cancelación"));
    }
    const QString groupId = textAt(op.base(), "focusGroupId");
    const std::optional<FocusSession> stored = focusSession(groupId);
    if (!stored) throw StateError(QStringLiteral("Sesión no disponible"));
    const std::optional<qint64> delta = deltaOf(op);
    qint64 workMs = 0;
    // Time goes back only to the version and task it left. With sessionVersion 5 and deltaMs 1500,
    // a session at version 5 with 0 ms becomes version 6 with 1500 ms. The raised version means
    // the same registration no longer matches if it is tried again.
    if (Json(stored->version()) != focusValueAt(op.base(), "sessionVersion") || stored->taskId() != textAt(op.base(), "focusTaskId")
        || !delta || __builtin_add_overflow(stored->workMs(), *delta, &workMs)) {
        throw StateError(QStringLiteral("La sesión cambió; vuelve a revisar"));
    }
    const FocusSession returned = stored->copy(std::nullopt, std::nullopt, std::nullopt, std::nullopt, false,
                                               std::nullopt, stored->version() + 1, workMs);
    Json receipt = Json::object();
    receipt["opId"] = op.id();
    receipt["resourceId"] = op.resourceId();
    if (cancellation) {
        receipt["decision"] = "cancelled-return-work";
        receipt["serverReceipt"] = *cancellation;
    } else {
        receipt["payloadHash"] = op.payloadHash() ? Json(*op.payloadHash()) : Json(nullptr);
        receipt["decision"] = "return-work";
    }
    receipt["resolvedAt"] = nowUtcText();
    Json sessions = focusSessionMap();
    sessions[groupId.toStdString()] = returned.toJson();
    // The receipt and the refilled session are handed over in one call, so the time is not put
    // back apart from settling the operation that held it.
    auto commit = _settle(op.id(), std::move(receipt), CommitParts{.focusSessions = std::move(sessions)});
    co_await std::move(commit);
}

QCoro::Task<void> DurableQueue::acknowledgeFocusReceipt(QString opId, Json answer) {
    auto keep = weak_from_this().lock();
    auto step = _serial([this, opId, answer]() { return acknowledgeFocusStep(opId, answer); });
    co_await std::move(step);
}

QCoro::Task<void> DurableQueue::acknowledgeFocusStep(QString opId, Json answer) {
    _guard();
    // Validation happens inside the serial step, against the operation as it stands now, because
    // cancelFocusTime obtained its answer while waiting outside that order.
    const auto matches = [&](const PendingOperation &op) {
        return op.id() == opId && isRegistration(op) && _validAppliedFocusReceipt(op, answer);
    };
    if (std::count_if(ops().begin(), ops().end(), matches) != 1) {
        throw StateError(QStringLiteral("Recibo de tiempo inválido"));
    }
    // Copied out of the list, since settling the operation may change the list it came from.
    const PendingOperation op = *std::find_if(ops().begin(), ops().end(), matches);
    Json receipt = Json::object();
    receipt["opId"] = op.id();
    receipt["resourceId"] = op.resourceId();
    receipt["decision"] = "applied";
    // Only the inner receipt is kept. The validation above has already established that it is an
    // object.
    receipt["serverReceipt"] = answer["receipt"];
    receipt["resolvedAt"] = nowUtcText();
    // The session is left alone: its time left it when the registration was made.
    auto commit = _settle(op.id(), std::move(receipt));
    co_await std::move(commit);
}

QCoro::Task<void> DurableQueue::confirmDemoFocusTime(QString opId) {
    auto keep = weak_from_this().lock();
    auto step = _serial([this, opId]() { return confirmDemoFocusStep(opId); });
    co_await std::move(step);
}

QCoro::Task<void> DurableQueue::confirmDemoFocusStep(QString opId) {
    _guard();
    // Settles a registration without any server proof, so it is limited to a synthetic queue. The
    // session is not touched, and the time counts as delivered.
    if (!isSynthetic()) throw StateError(QStringLiteral("Confirmación solo disponible en demo"));
    const PendingOperation op =
        onlyRegistration(ops(), opId, [](const PendingOperation &o) { return o.phase() == PendingPhase::queued; });
    Json receipt = Json::object();
    receipt["opId"] = op.id();
    receipt["resourceId"] = op.resourceId();
    receipt["payloadHash"] = op.payloadHash() ? Json(*op.payloadHash()) : Json(nullptr);
    receipt["decision"] = "demo-ack";
    receipt["resolvedAt"] = nowUtcText();
    auto commit = _settle(op.id(), std::move(receipt));
    co_await std::move(commit);
}

// ---- asking the server ---------------------------------------------------------------------------------

QCoro::Task<Json> DurableQueue::_inspectWebFocusReceipt(PendingOperation operation) {
    auto keep = weak_from_this().lock();
    // Reads the whole task and not a time receipt, for web registrations and for those whose
    // cancellation the server answers with 404.
    const QString path = QStringLiteral("/api/tasks/") + encodeUriComponent(textAt(operation.base(), "focusTaskId"));
    auto request = client().request(QStringLiteral("GET"), path);
    const Json task = co_await std::move(request);
    // The queue may have changed while the request was pending, so the guard runs again before the
    // answer is used.
    _guard();
    co_return webReceiptFrom(operation, task, nowUtcText());
}

QCoro::Task<Json> DurableQueue::inspectFocusReceipt(QString opId) {
    auto keep = weak_from_this().lock();
    _guard();
    // An older registration is refused here as unavailable; it has to be upgraded first.
    const PendingOperation op = onlyRegistration(ops(), opId, isCurrentForm);
    if (isWebForm(op)) {
        auto readBack = _inspectWebFocusReceipt(op);
        co_return co_await std::move(readBack);
    }
    auto request = client().request(QStringLiteral("GET"), QStringLiteral("/api/task-time/") + encodeUriComponent(opId));
    const Json answer = co_await std::move(request);
    _guard();
    const Json status = focusValueAt(answer, "status");
    // An applied answer needs the full receipt, while prepared and cancelled need only the
    // matching identity. Nothing is settled here; the caller receives the answer and decides.
    if (!_validFocusIdentity(op, answer) || !isTimeStatus(status)
        || (status == Json("applied") && !_validAppliedFocusReceipt(op, answer))) {
        throw invalidReceipt();
    }
    co_return answer;
}

// True means the time went back to the session, false that the server had already applied it and
// the registration was acknowledged instead. Every other outcome throws.
QCoro::Task<bool> DurableQueue::cancelFocusTime(QString opId) {
    auto keep = weak_from_this().lock();
    _guard();
    const PendingOperation op = onlyRegistration(ops(), opId, [](const PendingOperation &) { return true; });
    if (op.phase() == PendingPhase::queued) {
        // The phase is examined again inside the serial step, so if sending began in the meantime
        // the withdrawal fails instead of returning time that is on its way.
        auto withdraw = resolveFocusTime(opId);
        co_await std::move(withdraw);
        co_return true;
    }
    if (!isCurrentForm(op) || op.phase() == PendingPhase::sending) {
        throw StateError(QStringLiteral("El registro necesita revisión"));
    }

    Json answer;
    if (isWebForm(op)) {
        auto readBack = _inspectWebFocusReceipt(op);
        answer = co_await std::move(readBack);
    } else {
        Json body = Json::object();
        body["taskId"] = focusValueAt(op.base(), "focusTaskId");
        body["groupId"] = focusValueAt(op.base(), "focusGroupId");
        body["deltaMs"] = focusValueAt(op.base(), "deltaMs");
        // C++ does not allow co_await inside a catch handler, so the handler only records the 404
        // and the read-back runs after it.
        bool unknownToServer = false;
        try {
            auto request = client().request(QStringLiteral("POST"),
                                            QStringLiteral("/api/task-time/") + encodeUriComponent(opId) +
                                                QStringLiteral("/cancel"),
                                            std::move(body));
            answer = co_await std::move(request);
        } catch (const ZidurezException &e) {
            if (e.status() != 404) throw;
            unknownToServer = true;
        }
        if (unknownToServer) {
            // A protocol registration also stores observedBase and deltaMs, so it can be judged by
            // the task's total in the same way as a web one.
            auto readBack = _inspectWebFocusReceipt(op);
            answer = co_await std::move(readBack);
        }
        _guard();
    }
    // Checked here for all three ways of getting an answer, since a cancellation reply that names
    // another operation must not return this one's time.
    if (!_validFocusIdentity(op, answer)) throw invalidReceipt();
    const Json status = focusValueAt(answer, "status");
    // The time was counted after all. acknowledgeFocusReceipt demands a complete receipt, so a
    // bare "applied" status does not settle the registration.
    if (status == Json("applied")) {
        auto acknowledge = acknowledgeFocusReceipt(opId, answer);
        co_await std::move(acknowledge);
        co_return false;
    }
    if (status == Json("cancelled")) {
        auto restore = _restoreCancelledFocusTime(opId, answer);
        co_await std::move(restore);
        co_return true;
    }
    // Reached with "prepared" or an unknown status: the registration stays in the queue and its
    // time stays out of the session.
    throw FormatError(QStringLiteral("Cancelación no confirmada"));
}

} // namespace zidurez
