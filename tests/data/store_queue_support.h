#pragma once

// Fakes shared by the durable queue tests: an in-memory slot store, a scripted API client, and the
// rig that builds a queue over them.

#include "app/core/errors.h"
#include "app/core/fake_clock.h"
#include "support/task_result.h"
#include "app/core/json.h"
#include "app/core/shared_completion.h"
#include "app/data/api_client.h"
#include "app/data/durable_queue.h"
#include "app/data/workspace_store.h"
#include "app/data/zidurez_exception.h"

#include <QHash>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

namespace zidurez::test {

// Slots in memory. Writes can be made to fail, held until a gate opens, and a hook runs before
// each write lands.
class MemoryStore : public WorkspaceStore {
public:
    QHash<QString, Json> entries;
    int writes = 0;
    bool failWrites = false;
    std::function<void()> beforeWrite;
    std::optional<SharedCompletion<void>> gate; // while set, writes wait for it
    QByteArray lastText;                        // the last text handed over as text

    QCoro::Task<void> writeAtomicText(WorkspaceScope scope, QString slot, QByteArray jsonText) override {
        lastText = jsonText;
        auto write = WorkspaceStore::writeAtomicText(std::move(scope), std::move(slot), std::move(jsonText));
        co_await std::move(write);
    }
    QCoro::Task<void> writeAtomic(WorkspaceScope, QString slot, Json object) override {
        if (gate) {
            auto open = gate->wait();
            co_await std::move(open);
        }
        if (beforeWrite) beforeWrite();
        if (failWrites) throw IoError(QStringLiteral("disk full"));
        entries.insert(slot, object);
        ++writes;
        co_return;
    }
    QCoro::Task<std::optional<Json>> read(WorkspaceScope, QString slot) override {
        if (!entries.contains(slot)) co_return std::nullopt;
        co_return entries.value(slot);
    }
    QCoro::Task<void> purge(WorkspaceScope) override {
        entries.clear();
        co_return;
    }
    Json journal() const { return entries.value(QStringLiteral("journal")); }
};

// Answers each request with the first scripted answer for its method and path; a request nobody
// scripted fails with 401, which leaves the operation uncertain and ends the flush.
class ScriptedClient : public ZidurezApiClient {
public:
    struct Answer {
        QString key; // "PUT /api/tasks/t1"
        std::function<Json(const Json &body)> reply;
        int delayMs = 0;
    };
    std::deque<Answer> script;
    QStringList log;
    std::vector<Json> bodies;

    void answer(const QString &key, Json data) {
        script.push_back({key, [data](const Json &) { return data; }});
    }
    void fail(const QString &key, ZidurezException error) {
        script.push_back({key, [error](const Json &) -> Json { throw error; }});
    }
    void failWith(const QString &key, std::function<Json(const Json &)> thrower) {
        script.push_back({key, std::move(thrower)});
    }

    QCoro::Task<Json> request(QString method, QString path, std::optional<Json> body) override {
        const QString key = method + QLatin1Char(' ') + path;
        log << key;
        bodies.push_back(body.value_or(Json(nullptr)));
        for (auto it = script.begin(); it != script.end(); ++it) {
            if (it->key != key) continue;
            Answer a = *it;
            script.erase(it);
            if (a.delayMs > 0) co_await QCoro::sleepFor(std::chrono::milliseconds(a.delayMs));
            co_return a.reply(body.value_or(Json(nullptr)));
        }
        throw ZidurezException(QStringLiteral("unscripted"), 401);
    }
};

inline Json opJson(const QString &id, const QString &resourceId, const QString &kind, const QString &phase,
                   Json patch, Json base, Json extra = Json::object()) {
    Json op = {{"id", id}, {"resourceId", resourceId}, {"kind", kind}, {"patch", patch}, {"base", base},
               {"phase", phase}};
    for (auto it = extra.begin(); it != extra.end(); ++it) op[it.key()] = it.value();
    return op;
}

inline Json journalOf(Json operations, Json extra = Json::object()) {
    Json j = {{"version", 1}, {"operations", operations}, {"receipts", Json::array()},
              {"confirmedDocumentRevisions", Json::object()}, {"focusSessions", Json::object()},
              {"syncLog", Json::array()}};
    for (auto it = extra.begin(); it != extra.end(); ++it) j[it.key()] = it.value();
    return j;
}

// Opens the queue's protected steps, so a test can put an operation in flight or ask a check directly.
class TestQueue : public DurableQueue {
public:
    using DurableQueue::DurableQueue;
    using DurableQueue::_setPhase;
    using DurableQueue::_validActionReceipt;
    using DurableQueue::_validAppliedFocusReceipt;
    using DurableQueue::_validReorderReply;
};

// The message of what `run` throws, with the HTTP status of a server error; "<no error>" when it throws nothing.
template <typename F>
QString errorOf(F &&run) {
    try {
        run();
    } catch (const ZidurezException &e) {
        return e.message() + (e.status() ? QStringLiteral(" %1").arg(*e.status()) : QString());
    } catch (const ZidurezError &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

inline QString text(const Json &value) { return jsonQText(value); }

// The fakes one queue test runs against, for account u1 at https://z.example. A test class derives
// from it next to QObject, calls resetRig() in init() and builds its queue with makeQueue().
class QueueRig {
protected:
    std::unique_ptr<FakeClock> m_clock;
    std::shared_ptr<MemoryStore> m_store;
    std::shared_ptr<ScriptedClient> m_client;
    std::shared_ptr<TestQueue> m_queue;
    bool m_active = true;

    void resetRig() {
        m_clock = std::make_unique<FakeClock>();
        m_store = std::make_shared<MemoryStore>();
        m_client = std::make_shared<ScriptedClient>();
        m_active = true;
    }
    // A queue on the rig's clock, store and client, current while m_active holds.
    std::shared_ptr<TestQueue> queueWith(DurableQueue::Options options) {
        options.clock = m_clock.get();
        return std::make_shared<TestQueue>(m_client, [this] { return m_active; },
                                           WorkspaceScope{QUrl(QStringLiteral("https://z.example")), QStringLiteral("u1")},
                                           m_store, std::move(options));
    }
};

} // namespace zidurez::test
