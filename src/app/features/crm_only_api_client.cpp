#include "app/features/crm_only_api_client.h"

#include "app/data/zidurez_exception.h"

#include <QCoreApplication>
#include <QUrl>

namespace zidurez {

CrmOnlyApiClient::CrmOnlyApiClient(std::shared_ptr<ZidurezApiClient> inner)
    : m_inner(std::move(inner)) {}

bool CrmOnlyApiClient::allowed(const QString &path) {
    if (!path.startsWith(QLatin1String("/api/crm/")) || path.contains(QLatin1String("..")))
        return false;
    // A server that decodes before normalising would see "%2e%2e" as a parent segment.
    const QString decoded = QUrl::fromPercentEncoding(path.toUtf8());
    return !decoded.contains(QLatin1String(".."));
}

QCoro::Task<Json> CrmOnlyApiClient::request(QString method, QString path, std::optional<Json> body) {
    if (!allowed(path))
        throw ZidurezException(QCoreApplication::translate("CrmOnlyApiClient", "Path not allowed."),
                               403);
    auto inner = m_inner;
    co_return co_await inner->request(std::move(method), std::move(path), std::move(body));
}

} // namespace zidurez
