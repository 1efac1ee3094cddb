#pragma once

// A browser session the test scripts: answers at once with `reply` (given the start address), fails
// with `failure`, or waits until cancelled when `hang` is set. Lists the addresses it was started on.

#include "app/platform/web_authenticator.h"

#include <QList>
#include <QObject>
#include <QUrl>
#include <qcoro/qcorosignal.h>

#include <functional>
#include <optional>

namespace zidurez::test {

class ScriptedWebAuthenticator : public QObject, public WebAuthenticator {
    Q_OBJECT
public:
    std::function<std::optional<QUrl>(const QUrl &)> reply;
    std::optional<WebAuthException> failure;
    bool hang = false;
    int cancels = 0;
    QList<QUrl> started;
    QString scheme;

    QCoro::Task<std::optional<QUrl>> authenticate(QUrl url, QString callbackScheme) override {
        started.append(url);
        scheme = callbackScheme;
        if (hang) {
            co_await qCoro(this, &ScriptedWebAuthenticator::cancelled);
            co_return std::nullopt;
        }
        if (failure)
            throw *failure;
        co_return reply ? reply(url) : std::nullopt;
    }
    QCoro::Task<> cancel() override {
        ++cancels;
        Q_EMIT cancelled();
        co_return;
    }
Q_SIGNALS:
    void cancelled();
};

} // namespace zidurez::test
