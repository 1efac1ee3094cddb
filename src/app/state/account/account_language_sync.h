#pragma once

#include "app/core/json.h"
#include "app/core/shared_completion.h"
#include "app/l10n/app_locale_prefs.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace zidurez {

class AccountLanguageService;

// Keeps the device's language choice in step with the signed-in account's "preferredLanguage": a
// choice made on this device is uploaded, one made elsewhere is adopted. One per session epoch; a
// sync whose session has passed stops itself and never uploads for a newer session.
class AccountLanguageSync : public QObject {
    Q_OBJECT
public:
    // A request to the account's preferences: method ("GET", "PATCH") and optional JSON body; the
    // answer's JSON, or a ZidurezException.
    using Request = std::function<QCoro::Task<Json>(QString method, std::optional<Json> body)>;

    // `isActive` answers whether the session this sync was started for is still the current one.
    AccountLanguageSync(AppLocalePrefs *prefs, Request request, std::function<bool()> isActive,
                        QObject *parent = nullptr);
    ~AccountLanguageSync() override;

    // Once: waits for the device preference, reads the account's choice and settles the two.
    QCoro::Task<> start();
    void stop();

    bool isStarted() const { return m_started; }
    bool isStopped() const { return m_stopped; }
    // The server does not offer the preference (it answered 404 or 405): nothing more is sent.
    bool isUnsupported() const { return m_unsupported; }
    bool isUploading() const { return m_inFlight.has_value(); }

private:
    static QCoro::Task<> run(QPointer<AccountLanguageSync> self);
    static QCoro::Task<> upload(QPointer<AccountLanguageSync> self);
    void onPrefsChanged();
    bool active() const { return !m_stopped && m_prefs && m_isActive(); }
    void noteFailure(const std::exception_ptr &error);
    void releaseInFlight();

    QPointer<AppLocalePrefs> m_prefs;
    Request m_request;
    std::function<bool()> m_isActive;
    bool m_started = false;
    bool m_stopped = false;
    bool m_unsupported = false;
    std::optional<SharedCompletion<void>> m_inFlight;
    int m_uploadsStarted = 0;
};

// The sync as the controller starts and stops it for each session (ControllerServices::makeAccountLanguage).
std::unique_ptr<AccountLanguageService> makeAccountLanguageSync(AppLocalePrefs &prefs, AccountLanguageSync::Request request,
                                                               std::function<bool()> isCurrent);

} // namespace zidurez
