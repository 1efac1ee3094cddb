#pragma once

#include <QPointer>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

namespace zengine {
class BinaryMessenger;
}

namespace zidurez {

// Opens web links in the desktop's browser through the host's links channel. Only http and https
// links leave the application; the host refuses other schemes too.
class ExternalLinks {
public:
    static constexpr const char *kChannel = "zid.urazavuvuz.ezoduvi/links";

    explicit ExternalLinks(zengine::BinaryMessenger *messenger);

    // The trimmed text is a URI with a host whose scheme, in any case, is http or https.
    static bool isWebUrl(const QString &text);

    // False, without asking the host, for anything but a web link; otherwise the host's answer
    // (no answer, no handler or a platform error: false). Other failures reach the caller.
    QCoro::Task<bool> open(QString url) const;

private:
    QPointer<zengine::BinaryMessenger> m_messenger;
};

// Links into the web version of the application, on the server this build talks to.
class WebAppLinks {
public:
    // `serverBaseUrl`: the build's server address; `fallback`: the web address used when that is
    // not an http(s) address with a host.
    WebAppLinks(QString serverBaseUrl, QString fallback);
    // The build's own configuration.
    static WebAppLinks forBuild();

    // Scheme, host and port only.
    QUrl origin() const;
    // origin/app/canvas?modal=task_<id>
    QUrl task(const QString &id) const;
    // origin/app/documents?modal=doc_<id>
    QUrl document(const QString &id) const;

    static QCoro::Task<bool> open(ExternalLinks links, QUrl uri);

private:
    QString m_serverBaseUrl;
    QString m_fallback;
};

} // namespace zidurez
