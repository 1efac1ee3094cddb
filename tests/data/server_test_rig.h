#pragma once

// A server repository wired to the scriptable HTTP server, a fake clock and an in-memory secure
// store, shared by the server tests.

#include "app/core/fake_clock.h"
#include "app/data/http_repository.h"
#include "app/data/session_store.h"
#include "app/data/zidurez_exception.h"
#include "app/l10n/localization.h"
#include "app/platform/secure_secret_store.h"
#include "support/event_spin.h"
#include "support/fake_http_server.h"
#include "support/task_result.h"

#include <QTest>
#include <memory>

namespace zidurez::test {

inline QByteArray okBody(const QByteArray &data = QByteArray()) {
    if (data.isEmpty())
        return R"({"success":true})";
    return R"({"success":true,"data":)" + data + "}";
}

inline const QByteArray kUserJson = R"({"id":"u1","name":"Ana","email":"ana@example.com"})";

struct ServerRig {
    FakeHttpServer server;
    FakeClock clock;
    std::shared_ptr<MemorySecureSecretStore> store = std::make_shared<MemorySecureSecretStore>();
    std::unique_ptr<HttpZidurezRepository> repo;

    explicit ServerRig(bool withStore = true) {
        if (!server.listen())
            throw std::runtime_error("fake server did not listen");
        repo = std::make_unique<HttpZidurezRepository>(
            server.url().toString(), withStore ? store : nullptr, false, nullptr, &clock);
    }

    // Queues the answer to the next request. The HTTP client quietly resends a request whose
    // connection closed before any answer came, so a dropped connection drops every attempt.
    void enqueueAnswer(const FakeResponse &response) {
        if (response.closeWithoutAnswer) {
            server.setDefaultHandler([](const RecordedRequest &) {
                return FakeResponse::dropConnection();
            });
        } else {
            server.setDefaultHandler({});
            server.enqueue(response);
        }
    }

    QString credentialKey() const { return sessionCredentialKey(repo->baseUri()); }

    // Signs in with the token and records the user (login, then me).
    void signIn(const QByteArray &token = "secret-token-1") {
        server.enqueueFor("POST", "/api/auth/login",
                          FakeResponse::json(200, okBody(kUserJson))
                              .withCookie("token=" + token + "; HttpOnly; Path=/"));
        server.enqueueFor("GET", "/api/auth/me", FakeResponse::json(200, okBody(kUserJson)));
        auto login = repo->login(QStringLiteral("ana@example.com"), QStringLiteral("pw-secret"));
        waitResult(login);
        auto me = repo->me();
        waitResult(me);
    }
};

// The ZidurezException a task fails with; fails the test when it succeeds or throws another type.
template <typename T>
std::optional<ZidurezException> failureOf(QCoro::Task<T> &task, int timeoutMs = 5000) {
    try {
        waitResult(task, timeoutMs);
    } catch (const ZidurezException &e) {
        return e;
    } catch (const std::exception &e) {
        qWarning("unexpected exception: %s", e.what());
        return std::nullopt;
    }
    qWarning("the task did not fail");
    return std::nullopt;
}

} // namespace zidurez::test

Q_DECLARE_METATYPE(zidurez::test::FakeResponse)
