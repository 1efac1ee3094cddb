/*
 * Checks that a text is an http or https address with a host and asks the host application over a
 * method channel to open it. It also builds links to tasks and documents: the origin of the
 * configured server, or else of the fallback, gets a path and a "modal" query item.
 * WebAppLinks::open hands such a link to ExternalLinks::open, whose check also stops links built
 * without a usable origin.
 */
#include "app/platform/external_links.h"

#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "zidurez_build_config.h"

#include <QUrlQuery>

namespace zidurez {

using zengine::MethodChannel;
using zengine::MethodResult;
using zengine::Value;

ExternalLinks::ExternalLinks(zengine::BinaryMessenger *messenger) : m_messenger(messenger) {}

bool ExternalLinks::isWebUrl(const QString &text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

QCoro::Task<bool> ExternalLinks::open(QString url) const {
    if (!isWebUrl(url))
        co_return false;
    auto answer = MethodChannel::invoke(m_messenger, QString::fromLatin1(kChannel),
                                        QStringLiteral("openUrl"), Value(url.trimmed()));
    const MethodResult result = co_await std::move(answer);
    if (!result.isSuccess())
        co_return false;
    // Only a boolean true counts as opened; a missing value or another type gives false.
    co_return result.value() && result.value()->isBool() && result.value()->toBool();
}

WebAppLinks::WebAppLinks(QString serverBaseUrl, QString fallback)
    : m_serverBaseUrl(std::move(serverBaseUrl)), m_fallback(std::move(fallback)) {}

WebAppLinks WebAppLinks::forBuild() {
    return WebAppLinks(QString::fromUtf8(build::kServerBaseUrl),
                       QString::fromUtf8(build::kDefaultWebUrl));
}

namespace {
std::optional<QUrl> webOrigin(const QString &text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return std::nullopt;
    QUrl origin;
    origin.setScheme(scheme);
    origin.setHost(url.host());
    // Without a port in the text, port() is -1, which leaves the port unset here too.
    origin.setPort(url.port());
    return origin;
}

QUrl withModal(QUrl origin, const QString &path, const QString &modal) {
    origin.setPath(path);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("modal"), modal);
    origin.setQuery(query);
    return origin;
}
} // namespace

QUrl WebAppLinks::origin() const {
    if (auto origin = webOrigin(m_serverBaseUrl))
        return *origin;
    // With neither address usable this is an empty URL, and task and document then give only a
    // path and a query.
    return webOrigin(m_fallback).value_or(QUrl());
}

QUrl WebAppLinks::task(const QString &id) const {
    return withModal(origin(), QStringLiteral("/app/canvas"), QStringLiteral("task_") + id);
}

QUrl WebAppLinks::document(const QString &id) const {
    return withModal(origin(), QStringLiteral("/app/documents"), QStringLiteral("doc_") + id);
}

QCoro::Task<bool> WebAppLinks::open(ExternalLinks links, QUrl uri) {
    // The fully encoded form lets an id with spaces or non-ASCII letters pass the strict parse in
    // isWebUrl.
    auto opened = links.open(uri.toString(QUrl::FullyEncoded));
    co_return co_await std::move(opened);
}

} // namespace zidurez
