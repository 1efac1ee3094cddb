// The encrypted store against raw AES-256-GCM on the same bytes, the cost of an enqueue as the
// journal grows (the whole journal is sealed and rewritten on every commit), and a bulk action's
// enqueues issued together.
//
// Figures against their reference in the same run (printed at the end):
// - seal+open on bytes (plaintext bytes -> file bytes -> plaintext bytes) / raw AES-256-GCM
//   encrypt+decrypt of the same bytes (goal: at most 4); the JSON-object path (object -> file ->
//   object) apart, for reading;
// - the process CPU time (every thread, the store's worker included) of one enqueue with 1,000
//   operations queued / with none (goal: at most 3);
// - wall time until 1,000 enqueues issued together are all durable / one enqueue on an empty
//   journal (goal: at most 50, where one after another would be about 1,000).

#include "app/core/json.h"
#include "app/core/secret_bytes.h"
#include "app/core/secure_random.h"
#include "app/data/api_client.h"
#include "app/data/durable_queue.h"
#include "app/data/encrypted_workspace_store.h"
#include "app/platform/secure_secret_store.h"
#include "support/ratio_reporter.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <qcoro/qcorotask.h>

#include <cstdio>

using namespace zidurez;

namespace {

// About 10 MB of task-like rows.
const Json &bigObject() {
    static const Json object = [] {
        Json tasks = Json::array();
        qsizetype size = 0;
        for (int i = 0; size < 10 * 1024 * 1024; ++i) {
            Json row = {{"id", QStringLiteral("task-%1").arg(i)}, {"title", QStringLiteral("Task number %1").arg(i)},
                        {"description", QString(400, QLatin1Char('x'))}, {"status", "in_progress"},
                        {"tagIds", {"a", "b", "c"}}, {"order", i}};
            size += qsizetype(jsonText(row).size());
            tasks.push_back(std::move(row));
        }
        return Json{{"tasks", tasks}};
    }();
    return object;
}

QByteArray rawRoundTrip(const QByteArray &plain, const QByteArray &key, const QByteArray &aad) {
    const QByteArray nonce = secureRandomBytes(12);
    QByteArray cipher(plain.size(), Qt::Uninitialized);
    QByteArray tag(16, '\0');
    int len = 0;
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr);
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, 12, nullptr);
    EVP_EncryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char *>(key.constData()),
                       reinterpret_cast<const unsigned char *>(nonce.constData()));
    EVP_EncryptUpdate(ctx, nullptr, &len, reinterpret_cast<const unsigned char *>(aad.constData()), int(aad.size()));
    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char *>(cipher.data()), &len,
                      reinterpret_cast<const unsigned char *>(plain.constData()), int(plain.size()));
    EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char *>(cipher.data()) + len, &len);
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, tag.data());
    QByteArray back(cipher.size(), Qt::Uninitialized);
    EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr);
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, 12, nullptr);
    EVP_DecryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char *>(key.constData()),
                       reinterpret_cast<const unsigned char *>(nonce.constData()));
    EVP_DecryptUpdate(ctx, nullptr, &len, reinterpret_cast<const unsigned char *>(aad.constData()), int(aad.size()));
    EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char *>(back.data()), &len,
                      reinterpret_cast<const unsigned char *>(cipher.constData()), int(cipher.size()));
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, tag.data());
    EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char *>(back.data()) + len, &len);
    EVP_CIPHER_CTX_free(ctx);
    return back;
}

const QByteArray &bigBytes() {
    static const QByteArray bytes = jsonBytes(bigObject());
    return bytes;
}

// Reference: raw AES-256-GCM over the slot's bytes, encrypt and decrypt.
void BM_RawAesGcm10MB(benchmark::State &state) {
    const QByteArray &plain = bigBytes();
    const QByteArray key = secureRandomBytes(32);
    for (auto _ : state) benchmark::DoNotOptimize(rawRoundTrip(plain, key, "digest:snapshot"));
    state.SetBytesProcessed(state.iterations() * plain.size());
}
BENCHMARK(BM_RawAesGcm10MB)->Unit(benchmark::kMillisecond);

// Sealing and opening the same bytes: AES-GCM, base64 and the slot file's envelope.
void BM_SealOpenBytes10MB(benchmark::State &state) {
    const QByteArray &plain = bigBytes();
    const QByteArray key = secureRandomBytes(32);
    for (auto _ : state) {
        const QByteArray sealed = EncryptedWorkspaceStore::sealBytes(plain, key, QStringLiteral("digest:snapshot"));
        const SecretBytes back = EncryptedWorkspaceStore::openBytes(sealed, key, QStringLiteral("digest:snapshot"));
        if (back.size() != plain.size()) state.SkipWithError("the bytes did not come back");
        benchmark::DoNotOptimize(back.data());
    }
    state.SetBytesProcessed(state.iterations() * plain.size());
}
BENCHMARK(BM_SealOpenBytes10MB)->Unit(benchmark::kMillisecond);

// Sealing and opening the same object: the above plus writing and parsing the object's JSON.
void BM_SealOpen10MB(benchmark::State &state) {
    const Json &object = bigObject();
    const QByteArray key = secureRandomBytes(32);
    for (auto _ : state) {
        const QByteArray sealed = EncryptedWorkspaceStore::sealSnapshot(object, key, QStringLiteral("digest:snapshot"));
        benchmark::DoNotOptimize(EncryptedWorkspaceStore::openSealed(sealed, key, QStringLiteral("digest:snapshot")));
    }
    state.SetBytesProcessed(state.iterations() * qint64(jsonText(object).size()));
}
BENCHMARK(BM_SealOpen10MB)->Unit(benchmark::kMillisecond);

// The whole store path for the "snapshot" slot: background worker, temporary file, fsync, rename.
void BM_StoreWriteRead10MB(benchmark::State &state) {
    QTemporaryDir dir;
    auto store = std::make_shared<EncryptedWorkspaceStore>(dir.path(), std::make_shared<MemorySecureSecretStore>());
    const WorkspaceScope scope{QUrl(QStringLiteral("https://z.example")), QStringLiteral("u1")};
    for (auto _ : state) {
        QCoro::waitFor(store->writeAtomic(scope, QStringLiteral("snapshot"), bigObject()));
        benchmark::DoNotOptimize(QCoro::waitFor(store->read(scope, QStringLiteral("snapshot"))));
    }
}
BENCHMARK(BM_StoreWriteRead10MB)->Unit(benchmark::kMillisecond);

class NoClient : public ZidurezApiClient {
public:
    QCoro::Task<Json> request(QString, QString, std::optional<Json>) override { co_return Json(nullptr); }
};

// One enqueue (a commit of the whole journal through the encrypted store) on a journal that
// already holds `range(0)` operations. Process CPU time: the sealing runs on the store's worker.
void BM_EnqueueAtJournalSize(benchmark::State &state) {
    QTemporaryDir dir;
    auto store = std::make_shared<EncryptedWorkspaceStore>(dir.path(), std::make_shared<MemorySecureSecretStore>());
    const WorkspaceScope scope{QUrl(QStringLiteral("https://z.example")), QStringLiteral("u1")};
    auto queue = std::make_shared<DurableQueue>(std::make_shared<NoClient>(), [] { return true; }, scope, store);
    QCoro::waitFor(queue->restore());
    // The scope's key is made by its first write; not part of what an enqueue costs.
    QCoro::waitFor(store->writeAtomic(scope, QStringLiteral("warmup"), Json::object()));
    int n = 0;
    auto enqueue = [&] {
        const QString id = QStringLiteral("task-%1").arg(n++);
        QCoro::waitFor(queue->enqueueTask(id, Json{{"title", "New title"}, {"status", "done"}},
                                          Json{{"title", "Old title"}, {"status", "todo"}}));
    };
    for (int i = 0; i < state.range(0); ++i) enqueue();
    for (auto _ : state) enqueue();
    state.counters["journalOps"] = double(state.range(0));
}
BENCHMARK(BM_EnqueueAtJournalSize)
    ->Arg(0)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Iterations(100)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// Waits for every call; the last error, if any, is thrown after all have ended.
QCoro::Task<void> waitAll(std::vector<QCoro::Task<QString>> calls) {
    std::exception_ptr failure;
    for (auto &call : calls) {
        try {
            co_await std::move(call);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (failure) std::rethrow_exception(failure);
}

// A bulk action: 1,000 enqueues issued together, from an empty journal, until all are durable.
void BM_Enqueue1000Together(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto store = std::make_shared<EncryptedWorkspaceStore>(dir.path(), std::make_shared<MemorySecureSecretStore>());
        const WorkspaceScope scope{QUrl(QStringLiteral("https://z.example")), QStringLiteral("u1")};
        auto queue = std::make_shared<DurableQueue>(std::make_shared<NoClient>(), [] { return true; }, scope, store);
        QCoro::waitFor(queue->restore());
        state.ResumeTiming();
        std::vector<QCoro::Task<QString>> calls;
        calls.reserve(1000);
        for (int i = 0; i < 1000; ++i) {
            calls.push_back(queue->enqueueTask(QStringLiteral("task-%1").arg(i), Json{{"status", "done"}},
                                               Json{{"status", "todo"}}));
        }
        QCoro::waitFor(waitAll(std::move(calls)));
        if (queue->operations().size() != 1000) state.SkipWithError("not every enqueue was committed");
    }
}
BENCHMARK(BM_Enqueue1000Together)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    zidurez::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    using zidurez::bench::printRatio;
    const auto &wall = reporter.times;
    // Base64 and the slot's envelope on top of the cipher cost about as much again as the cipher.
    printRatio(wall, "time", "BM_SealOpenBytes10MB", "BM_RawAesGcm10MB", 4);
    // The object paths add writing and parsing 10 MB of JSON, which the cipher says nothing about.
    printRatio(wall, "throughput", "BM_RawAesGcm10MB", "BM_SealOpen10MB");
    printRatio(wall, "time", "BM_StoreWriteRead10MB", "BM_RawAesGcm10MB");
    const char *empty = "BM_EnqueueAtJournalSize/0/iterations:100/process_time";
    printRatio(reporter.cpu, "cpu", "BM_EnqueueAtJournalSize/250/iterations:100/process_time", empty);
    printRatio(reporter.cpu, "cpu", "BM_EnqueueAtJournalSize/500/iterations:100/process_time", empty);
    // An enqueue keeps each operation's text and the commit seals the journal whole: 1,000 queued
    // operations add about one commit's worth of sealing, never a pass over their JSON.
    printRatio(reporter.cpu, "cpu", "BM_EnqueueAtJournalSize/1000/iterations:100/process_time", empty, 3);
    // Issued together, 1,000 enqueues share their commits: far fewer than 1,000 single ones.
    printRatio(wall, "together", "BM_Enqueue1000Together/iterations:3/real_time",
               "BM_EnqueueAtJournalSize/0/iterations:100/process_time", 50);
    benchmark::Shutdown();
    return 0;
}
