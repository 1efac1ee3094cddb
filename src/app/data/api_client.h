#pragma once

#include "app/core/json.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zidurez {

// One authenticated call to the Zidurez server: a method ("GET", "POST", "PUT", "PATCH",
// "DELETE"), a path under "/api/" (with an optional query) and an optional JSON body. Gives the
// decoded "data" of the server's reply (null when the reply has none) or fails with a
// ZidurezException. Implemented by the server repository, the controller's guarded and
// people-only clients, the task-window relay and the demo flashcards client.
class ZidurezApiClient {
public:
    virtual ~ZidurezApiClient() = default;

    virtual QCoro::Task<Json> request(QString method, QString path,
                                      std::optional<Json> body = std::nullopt) = 0;
};

} // namespace zidurez
