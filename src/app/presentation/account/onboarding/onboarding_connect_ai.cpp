/*
 * Builds the endpoint address from a usable origin, or else from the host in the build
 * configuration.
 */
#include "app/presentation/account/onboarding/onboarding_connect_ai.h"

#include "zidurez_build_config.h"

namespace zidurez {

QString onbMcpUrlFor(const std::optional<QUrl> &origin) {
    static const QString kPath = QStringLiteral("/api/mcp");
    if (origin && origin->isValid()) {
        const QString scheme = origin->scheme().toLower();
        const QString host = origin->host();
        if ((scheme == QLatin1String("https") || scheme == QLatin1String("http")) && !host.isEmpty()) {
            // Starting from an empty QUrl means that a user name or password in the origin is not
            // carried over either.
            QUrl out;
            out.setScheme(scheme);
            out.setHost(host);
            const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
            const int port = origin->port();
            // QUrl reports -1 when no port is given. With https, 443 is left out and 8443 is kept.
            if (port != -1 && port != defaultPort) out.setPort(port);
            out.setPath(kPath);
            return out.toString();
        }
    }
    return QStringLiteral("https://") + QString::fromUtf8(build::kMcpHost).trimmed() + kPath;
}

} // namespace zidurez
