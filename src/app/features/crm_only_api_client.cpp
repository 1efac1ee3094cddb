#include "app/features/crm_only_api_client.h"

#include "app/data/zidurez_exception.h"

#include <QCoreApplication>
#include <QUrl>

namespace zidurez {

CrmOnlyApiClient::CrmOnlyApiClient(std::shared_ptr<ZidurezApiClient> inner)
    : m_inner(std::move(inner)) {}

bool CrmOnlyApiClient::allowed(const QString &path) {
    if (!path.startsWith(QLatin1String("/api/crm/")))
        return false;
    // Only the part before the query addresses a resource: a search for "wait..." must pass,
    // while a ".." anywhere in the path itself, written out or percent-encoded (a server that
    // decodes before normalising would see "%2e%2e" as a parent segment), is refused.
    const QStringView resource = QStringView(path).left(path.indexOf(QLatin1Char('?')));
    if (resource.contains(QLatin1String("..")))
        return false;
    const QString decoded = QUrl::fromPercentEncoding(resource.toUtf8());
    return !decoded.contains(QLatin1String(".."));
}

QCoro::Task<Json> CrmOnlyApiClient::request(QString method, QString path, std::optional<Json> body) {
    if (!allowed(path))
        throw ZidurezException(QCoreApplication::translate("CrmOnlyApiClient", "Path not allowed."),
                               403);
    auto inner = m_inner;
    auto sent = inner->request(std::move(method), std::move(path), std::move(body));
    Json reply = co_await std::move(sent);
    co_return reply;
}

} // namespace zidurez
