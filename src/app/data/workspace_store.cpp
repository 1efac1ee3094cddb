/*
 * Gives a workspace scope its origin text and validity test, and supplies store operations built
 * on simpler ones. The text-taking writes funnel through writeAtomicText, which parses the JSON
 * and hands the tree to writeAtomic.
 */
#include "app/data/workspace_store.h"

#include "app/core/errors.h"

namespace zidurez {

namespace {

int storeDefaultPort(const QString &scheme) {
    if (scheme == QLatin1String("http") || scheme == QLatin1String("ws")) return 80;
    if (scheme == QLatin1String("https") || scheme == QLatin1String("wss")) return 443;
    return -1;
}

} // namespace

QString WorkspaceScope::originText() const {
    const QString host = origin.host(QUrl::FullyEncoded);
    // Without a host there is no origin, so the result is empty rather than a bare scheme.
    if (host.isEmpty()) return {};
    const QString scheme = origin.scheme();
    // An IPv6 literal keeps its brackets so that the port stays unambiguous.
    const QString shownHost = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    QString out = scheme + QStringLiteral("://") + shownHost;
    const int port = origin.port();
    if (port >= 0 && port != storeDefaultPort(scheme)) out += QLatin1Char(':') + QString::number(port);
    return out;
}

bool WorkspaceScope::isValid() const {
    return !origin.host().isEmpty() && !userId.isEmpty();
}

QCoro::Task<void> WorkspaceStore::writeAtomicText(WorkspaceScope scope, QString slot, QByteArray jsonText) {
    Json object = parseJson(jsonText);
    // Drops this hold on the text before the write, so it is not kept beside the parsed tree.
    jsonText.clear();
    auto write = writeAtomic(std::move(scope), std::move(slot), std::move(object));
    co_await std::move(write);
}

QCoro::Task<void> WorkspaceStore::writeAtomicChecked(WorkspaceScope scope, QString slot, QByteArray jsonText,
                                                     ReadBackCheck check) {
    // The check sees the text before anything is written, and an exception from it stops the
    // write. An empty check is skipped.
    if (check) check(jsonText);
    auto write = writeAtomicText(std::move(scope), std::move(slot), std::move(jsonText));
    co_await std::move(write);
}

QCoro::Task<std::optional<QString>> WorkspaceStore::setAside(WorkspaceScope, QString) {
    // The co_return below makes this a coroutine, so the exception is kept in the task and reaches
    // the caller at co_await, not at the call.
    throw StateError(QStringLiteral("This store keeps no files to set aside."));
    co_return std::nullopt;
}

QCoro::Task<void> WorkspaceStore::writeAtomicFrom(WorkspaceScope scope, QString slot, std::function<QByteArray()> makeText) {
    // If makeText throws, no write is started.
    auto write = writeAtomicText(std::move(scope), std::move(slot), makeText());
    co_await std::move(write);
}

} // namespace zidurez
