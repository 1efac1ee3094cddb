#pragma once

#include "app/core/json.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zidurez {

// The workspace's shared settings, offered by the server and the demo repositories.
class SettingsApi {
public:
    virtual ~SettingsApi() = default;
    // PUT "/api/config" {"config": config}; `config` maps shared keys to their values.
    virtual QCoro::Task<> saveSharedConfig(Json config) = 0;
    // PUT "/api/config" {"theme": theme}; none is sent as null.
    virtual QCoro::Task<> saveTheme(std::optional<QString> theme) = 0;
};

} // namespace zidurez
