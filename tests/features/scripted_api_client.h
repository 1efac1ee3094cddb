#pragma once

#include "app/core/json.h"
#include "app/data/api_client.h"
#include "support/task_result.h"

#include <QList>
#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <qcoro/qcorotimer.h>

namespace zidurez::testing {

// A ZidurezApiClient that records every request and answers from a script: queued replies in
// order, or a thrown failure. With nothing queued it answers null. `delayed` makes it answer on a
// later turn of the event loop.
class ScriptedApiClient : public ZidurezApiClient {
public:
    struct Call {
        QString method;
        QString path;
        std::optional<Json> body;
    };

    QCoro::Task<Json> request(QString method, QString path,
                              std::optional<Json> body = std::nullopt) override {
        calls.append(Call{method, path, body});
        if (delayed) {
            // Answers on a later turn of the event loop, as the server would.
            auto waiting = QCoro::sleepFor(std::chrono::milliseconds(1));
            co_await std::move(waiting);
        }
        if (replies.isEmpty())
            co_return Json();
        auto next = replies.takeFirst();
        if (next.failure)
            next.failure();
        co_return next.reply;
    }

    void reply(Json value) { replies.append(Scripted{std::move(value), {}}); }
    template <typename E>
    void fail(E error) {
        replies.append(Scripted{Json(), [error]() { throw error; }});
    }
    const Call &last() const { return calls.last(); }
    QString lastBody() const {
        return calls.last().body ? QString::fromStdString(calls.last().body->dump())
                                 : QStringLiteral("<none>");
    }

    struct Scripted {
        Json reply;
        std::function<void()> failure;
    };
    QList<Call> calls;
    QList<Scripted> replies;
    bool delayed = false;
};

// Runs a task to its end on the event loop; Argon2 is slow under the sanitizers, hence the long limit.
template <typename T>
T await(QCoro::Task<T> task) {
    return test::waitResult(std::move(task), 600000);
}

inline Json j(const char *text) { return parseJson(QByteArray(text)); }

} // namespace zidurez::testing
