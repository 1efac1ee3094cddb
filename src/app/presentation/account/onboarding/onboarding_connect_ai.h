#pragma once

// The address of the server's MCP endpoint as assistants are told to use it.

#include <QString>
#include <QUrl>

#include <optional>

namespace zidurez {

// "/api/mcp" on the origin's scheme, host and explicit non-default port (its own path, query and
// fragment dropped). Without an origin, or one that is not http(s) or has no host, the product's
// public endpoint on the host the build names.
QString onbMcpUrlFor(const std::optional<QUrl> &origin);

} // namespace zidurez
