#pragma once

// Hands a web editor host the page's messages as its relay would, for tests without a web engine:
// each message carries the handshake's session, the content's revision, resource and epoch, and the
// next sequence number.

#include "app/editor/synthetic_editor.h"

#include <QJsonDocument>
#include <QUrl>
#include <QVariantMap>

namespace zidurez::test {

struct WebPageMessages {
    static QString pageUrl() { return QStringLiteral("zidurez-editor://page.invalid/"); }
    static QString pageOrigin() { return QStringLiteral("zidurez-editor://page.invalid"); }

    ZidurezEditorHost *host = nullptr;
    qint64 revision = 0;
    QString resourceId;
    qint64 epoch = 0;
    qint64 sequence = 0;

    // `body` is the message's JSON without the envelope; true when the host accepted it.
    bool send(const QString &body) {
        QVariantMap message = QJsonDocument::fromJson(body.toUtf8()).toVariant().toMap();
        message.insert(QStringLiteral("version"), 1);
        message.insert(QStringLiteral("session"), host->session());
        message.insert(QStringLiteral("revision"), revision);
        message.insert(QStringLiteral("resourceId"), resourceId);
        message.insert(QStringLiteral("epoch"), epoch);
        message.insert(QStringLiteral("sequence"), sequence + 1);
        const bool accepted =
            host->handleEditorCall(true, pageOrigin(), pageUrl(), {message}).value(QStringLiteral("accepted")).toBool();
        if (accepted) ++sequence;
        return accepted;
    }
    // The page loaded, its set-up ran and it said it is ready.
    bool ready(bool editable = true) {
        host->onLoadStopped(QUrl(pageUrl()));
        host->onInitResult(QStringLiteral("{\"ok\":true}"));
        return send(editable ? QStringLiteral(R"({"type":"ready","editable":true,"issues":[]})")
                             : QStringLiteral(R"({"type":"ready","editable":false,"issues":["a","b"]})"));
    }
};

} // namespace zidurez::test
