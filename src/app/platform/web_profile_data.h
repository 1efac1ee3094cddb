#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

namespace zidurez {

// What the in-app web view keeps on this device: its cache, its cookies and its other website
// data. Each operation fails when something that exists cannot be removed.
class WebProfileData {
public:
    virtual ~WebProfileData() = default;
    virtual QCoro::Task<> clearCache() = 0;
    virtual QCoro::Task<> deleteCookies() = 0;
    virtual QCoro::Task<> removeAllWebsiteData() = 0;
};

// The web engine's persistent profiles on disk: "<data>/QtWebEngine/<profile>/" and the cache in
// "<cache>/QtWebEngine/". A build whose web view runs only on a private (memory) profile has none
// of them, and then there is nothing to clear.
class DiskWebProfileData final : public WebProfileData {
public:
    // Empty folders: the platform's application-data and cache locations.
    explicit DiskWebProfileData(QString dataRoot = {}, QString cacheRoot = {});

    QCoro::Task<> clearCache() override;
    QCoro::Task<> deleteCookies() override;
    QCoro::Task<> removeAllWebsiteData() override;

private:
    QString m_profiles;
    QString m_cache;
};

} // namespace zidurez
