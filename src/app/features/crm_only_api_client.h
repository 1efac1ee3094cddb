#pragma once

#include "app/data/api_client.h"

#include <memory>

namespace zidurez {

// The client the people repository sends through: it passes only paths under "/api/crm/" and
// refuses everything else, or a path holding ".." before its query (also when percent-encoded),
// with 403 "Path not allowed." without sending anything.
class CrmOnlyApiClient : public ZidurezApiClient {
public:
    explicit CrmOnlyApiClient(std::shared_ptr<ZidurezApiClient> inner);

    QCoro::Task<Json> request(QString method, QString path,
                              std::optional<Json> body = std::nullopt) override;

    static bool allowed(const QString &path);

private:
    std::shared_ptr<ZidurezApiClient> m_inner;
};

} // namespace zidurez
