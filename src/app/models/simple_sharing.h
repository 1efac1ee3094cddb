#pragma once

#include "app/core/json.h"

#include <QString>
#include <optional>

namespace zidurez {

// What the owner decided for one person when a group goes back to simple sharing.
struct SimpleShareDecision {
    QString key;
    bool keep = false;
    std::optional<QString> role;

    // {"key", "keep"}, and "role" only when the person is kept with a role.
    Json toJson() const {
        Json out = Json::object();
        out["key"] = key;
        out["keep"] = keep;
        if (keep && role) out["role"] = *role;
        return out;
    }
};

// `stale`: the group's members changed meanwhile; the dialog reloads them and asks again.
enum class SimpleSharingOutcome { applied, stale, failed };

} // namespace zidurez
