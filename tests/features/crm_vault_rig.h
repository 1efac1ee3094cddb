/*
 * Connects a CrmVaultController to a small HTTP server in the same process, so that tests drive
 * its real request path. The rig passes requests from the server to CrmFakeVaultServer::answer,
 * which reads and changes plain public fields; a test sets those fields to stage a situation and
 * reads them to see the effect. make() builds the controller from the rig's shared parts, so two
 * controllers made by one rig see the same stored secrets and the same server state. Requests and
 * replies travel through the event loop, which wait, settle and until keep turning.
 */
#pragma once

// A people vault over real sockets: a scriptable server that keeps one account's vault (its
// parameters, whether it is open, its auto-lock choice and lock generation), the real cryptography,
// an in-memory secret store and a fake clock.

#include "app/core/fake_clock.h"
#include "app/data/http_repository.h"
#include "app/features/crm_only_api_client.h"
#include "app/features/crm_repository.h"
#include "app/platform/crm_device_key_store.h"
#include "app/platform/secure_secret_store.h"
#include "app/state/people/crm_vault_controller.h"
#include "support/fake_http_server.h"
#include "support/task_result.h"

#include <QObject>
#include <QTest>

#include <memory>
#include <optional>

namespace zidurez::test {

// Stands in for the application controller: notifies when the signed-in account may have changed.
class CrmVaultSessionStub : public QObject {
    Q_OBJECT
public:
    std::optional<QString> account = QStringLiteral("u1");
    // The account is replaced before the signal goes out, so a listener that asks for it sees the
    // new one. An empty optional means nobody is signed in.
    void switchTo(std::optional<QString> next) {
        account = std::move(next);
        Q_EMIT changed();
    }
signals:
    void changed();
};

struct CrmFakeVaultServer {
    bool exists = false;
    bool open = false;
    std::optional<qint64> autoLockMinutes;
    // No request changes this; a test raises it by hand to imitate a lock that happened elsewhere.
    qint64 lockEpoch = 1;
    Json params; // {"keyVersion", "wrappedDekPwd", "wrappedDekRecovery", "dekCheck"}
    bool sensitiveSupported = true;
    bool sensitiveEnabled = false;
    std::optional<QString> sensitiveExpiresAt;

    Json status() const {
        Json s = Json::object();
        s["exists"] = exists;
        s["open"] = open;
        s["keyVersion"] = 1;
        // An unset choice is left out of the reply, which differs from 0, one of the offered
        // options.
        if (autoLockMinutes)
            s["autoLockMinutes"] = *autoLockMinutes;
        s["autoLockOptions"] = Json::array({15, 30, 60, 0});
        s["lockEpoch"] = lockEpoch;
        return s;
    }
    Json sensitive() const {
        Json s = Json::object();
        s["enabled"] = sensitiveEnabled;
        s["maxMinutes"] = 20;
        if (sensitiveExpiresAt)
            s["expiresAt"] = sensitiveExpiresAt->toStdString();
        s["audit"] = Json::array({Json{{"id", "a1"}, {"tool", "people.search"}, {"count", 1}}});
        return s;
    }

    // Null data leaves out the "data" key, while an empty array is still sent as data.
    static FakeResponse ok(const Json &data = Json()) {
        Json body = Json::object();
        body["success"] = true;
        if (!data.is_null())
            body["data"] = data;
        return FakeResponse::json(200, QByteArray::fromStdString(body.dump()));
    }
    // Without a code the reply carries only its status and message.
    static FakeResponse fail(int status, const char *message, const char *code = nullptr) {
        Json body = Json::object();
        body["success"] = false;
        body["error"] = message;
        if (code)
            body["code"] = code;
        return FakeResponse::json(status, QByteArray::fromStdString(body.dump()));
    }

    // Vault paths are matched first and answer even while the vault is closed, since a client
    // needs them to open it. Any other path is treated as vault content and passes the open check
    // at the end.
    FakeResponse answer(const RecordedRequest &r) {
        const QByteArray path = r.path();
        const Json body = tryParseJson(r.body);
        if (path == "/api/crm/vault/status")
            return ok(status());
        if (path == "/api/crm/vault/create") {
            exists = true;
            // Keeps the client's body as it came, so recover-params later returns exactly the
            // wrapped keys that were sent, plus the version.
            params = body;
            params["keyVersion"] = 1;
            return ok();
        }
        if (path == "/api/crm/vault/recover-params")
            return exists ? ok(params) : fail(404, "No vault", "vault_not_found");
        if (path == "/api/crm/vault/open") {
            open = true;
            return ok(status());
        }
        if (path == "/api/crm/vault/close") {
            open = false;
            return ok();
        }
        if (path == "/api/crm/vault/rewrap") {
            // Only the password wrapping is replaced; the recovery wrapping and the check value
            // stay as they were at creation.
            params["wrappedDekPwd"] = body["wrappedDekPwd"];
            return ok();
        }
        if (path == "/api/crm/vault/settings") {
            autoLockMinutes = body["autoLockMinutes"].get<qint64>();
            return ok(status());
        }
        if (path == "/api/crm/vault/sensitive-access") {
            if (!sensitiveSupported)
                return fail(404, "Not here");
            // A POST changes the switch first, then both methods return the resulting state.
            if (r.method == "POST")
                sensitiveEnabled = body["enabled"].get<bool>();
            return ok(sensitive());
        }
        if (!open)
            return fail(423, "Vault closed", "vault_closed");
        return ok(Json::array());
    }
};

struct CrmVaultRig {
    FakeHttpServer server;
    FakeClock clock{DateTime::local(2026, 3, 2, 9)};
    CrmFakeVaultServer vault;
    CrmVaultSessionStub session;
    std::shared_ptr<MemorySecureSecretStore> secrets = std::make_shared<MemorySecureSecretStore>();
    // Built on the same store as secrets, so a test can read the raw text that the key store
    // wrote.
    std::shared_ptr<CrmDeviceKeyStore> keys = std::make_shared<SecureCrmDeviceKeyStore>(secrets);
    std::unique_ptr<HttpZidurezRepository> http;
    std::shared_ptr<ZidurezApiClient> client;
    CrmWipeLogPtr wipeLog = std::make_shared<CrmWipeLog>();
    // Read by make(), so a change affects only controllers made afterwards.
    bool withRepository = true;
    bool withStore = true;

    CrmVaultRig() {
        if (!server.listen())
            throw std::runtime_error("fake server did not listen");
        server.setDefaultHandler([this](const RecordedRequest &r) { return vault.answer(r); });
        http = std::make_unique<HttpZidurezRepository>(server.url().toString(), nullptr, false, nullptr, &clock);
        // This shared_ptr has no owner behind it: it points at the repository but never deletes
        // it. http stays the sole owner and is declared earlier, so it is destroyed after client.
        client = std::shared_ptr<ZidurezApiClient>(std::shared_ptr<void>(), http.get());
    }

    // The controller receives pointers to the rig's session and clock and a callback into the rig,
    // so it must not outlive the rig.
    std::unique_ptr<CrmVaultController> make() {
        CrmVaultController::Inputs inputs;
        inputs.accountId = [this] { return session.account; };
        if (withStore)
            inputs.keyStore = keys;
        if (withRepository)
            inputs.repository = std::make_shared<CrmRepository>(std::make_shared<CrmOnlyApiClient>(client));
        inputs.session = &session;
        inputs.clock = &clock;
        inputs.wipeLog = wipeLog;
        return std::make_unique<CrmVaultController>(std::move(inputs));
    }

    // Compares the path only, so GET and POST requests to one address are counted together.
    int count(const QByteArray &path) const {
        int n = 0;
        for (const RecordedRequest &r : server.requests())
            if (r.path() == path)
                ++n;
        return n;
    }

    template <typename T>
    static T wait(QCoro::Task<T> task, int timeoutMs = 30000) {
        return waitResult(task, timeoutMs);
    }
    // Runs events for the whole period, which suits checks that nothing further happens; until()
    // returns as soon as its condition holds.
    static void settle(int ms = 50) {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    static bool until(const std::function<bool()> &condition, int timeoutMs = 30000) {
        QDeadlineTimer deadline(timeoutMs);
        while (!condition() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
        // Checked once more after the loop, so a condition met during the last round before the
        // deadline still counts.
        return condition();
    }

    // Looks up account "u1", the one the session starts with, and gives an empty string when
    // nothing is stored.
    QString storedText() const {
        return secrets->value(SecureCrmDeviceKeyStore::keyFor(QStringLiteral("u1"))).value_or(QString());
    }
};

} // namespace zidurez::test
