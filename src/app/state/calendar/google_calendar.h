#pragma once

// The user's Google Calendar connection as the settings see it, and the engine's change counter
// that makes every open calendar reload its Google events.

#include "app/core/clock.h"
#include "app/features/google_calendar_repository.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace zidurez {

class PlatformBrowserReturn;

// Raised by one whenever the connection or the chosen calendars changed (a connection, a sync, a
// saved selection, a disconnection, a connection noticed on returning to the application). One per
// engine, on its context: the events loaders of that engine's calendars listen to it.
class GoogleCalendarChanges : public QObject {
    Q_OBJECT
public:
    explicit GoogleCalendarChanges(QObject *parent = nullptr) : QObject(parent) {}

    qint64 value() const { return m_value; }
    void raise() {
        ++m_value;
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();

private:
    qint64 m_value = 0;
};

// The change-notifying holder of the Google Calendar connection the settings card shows: the status
// and calendar list read from the server, the user's working choice of calendars, and the actions
// (connect in the application or on the web, disconnect, sync, save the choice), at most one at a
// time. Every operation reports through `error` and `notice`; none throws.
class GoogleCalendarController : public QObject {
    Q_OBJECT
public:
    using LinkOpener = std::function<QCoro::Task<bool>(QUrl)>;
    static constexpr Duration kConnectTimeout = std::chrono::seconds(300);

    struct Options {
        // The application's return path for browser sign-in; none disables the in-app connection.
        std::shared_ptr<PlatformBrowserReturn> browserReturn;
        // The server's origin; none disables the web connection.
        std::optional<QUrl> workspaceOrigin;
        // The engine's counter, raised when the connection or the chosen calendars changed.
        QPointer<GoogleCalendarChanges> changes;
        // Opens a web page in the system browser; none never opens anything.
        LinkOpener openLink;
        // Times the in-app connection; must outlive the controller.
        Clock *clock = nullptr;
        Duration connectTimeout = kConnectTimeout;
    };

    GoogleCalendarController(std::shared_ptr<GoogleCalendarRepository> repository, Options options,
                             QObject *parent = nullptr);
    ~GoogleCalendarController() override;

    const std::optional<GoogleCalendarStatus> &status() const { return m_status; }
    const QList<GoogleCalendarEntry> &calendars() const { return m_calendars; }
    // The working selection, each id once.
    const QStringList &selection() const { return m_selection; }
    bool selectionEdited() const { return m_selectionEdited; }
    bool loading() const { return m_loading; }
    bool loadFailed() const { return m_loadFailed; }
    // "connect", "disconnect", "sync" or "preferences" while that action runs.
    const std::optional<QString> &busyAction() const { return m_busyAction; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<QString> &notice() const { return m_notice; }
    bool awaitingWebReturn() const { return m_awaitingWebReturn; }
    bool disposed() const { return m_disposed; }
    GoogleCalendarChanges *changesCounter() const { return m_options.changes; }
    // The engine's counter, when it was not known at construction.
    void setChanges(GoogleCalendarChanges *changes) { m_options.changes = changes; }

    // The working selection differs from the status's chosen calendars (as sets).
    bool selectionChanged() const;
    // The server offers the in-app connection and this application can take its return.
    bool connectsInApp() const;

    // Reads the status and, when connected, the calendars. The latest load alone applies.
    QCoro::Task<> load();
    // After the web connection was opened: reads the status again and tells of a new connection.
    QCoro::Task<> onResumed();
    // True when the account was connected here; otherwise the web page is opened (its answer) or
    // the error or notice tells why not.
    QCoro::Task<bool> connect();
    // Closes the running browser session; the running connect then ends as it reports.
    QCoro::Task<> cancelConnect();
    QCoro::Task<bool> disconnect();
    QCoro::Task<bool> sync();
    QCoro::Task<bool> saveCalendars();
    void toggleCalendar(const QString &id, bool chosen);
    // Opens the web application's calendar page; whether the browser opened.
    QCoro::Task<bool> openWeb();
    void dispose();

Q_SIGNALS:
    void changed();

private:
    using StatusRequest = std::function<QCoro::Task<GoogleCalendarStatus>(std::shared_ptr<GoogleCalendarRepository>)>;
    // Runs a server request that answers the new status as the busy action `action`; the status is
    // applied and `notice` shown, or the failure told.
    QCoro::Task<bool> _statusAction(QString action, StatusRequest request, QString notice);
    void _notify();
    bool _begin(const QString &action);
    void _end();
    void _fail(std::exception_ptr error);
    void _setError(std::optional<QString> error);
    void _changed(const GoogleCalendarStatus &status);
    void _raiseChanges();
    static QString _connectFailure(std::exception_ptr error);

    std::shared_ptr<GoogleCalendarRepository> m_repository;
    Options m_options;
    std::optional<GoogleCalendarStatus> m_status;
    QList<GoogleCalendarEntry> m_calendars;
    QStringList m_selection;
    bool m_selectionEdited = false;
    bool m_loading = false;
    bool m_loadFailed = false;
    std::optional<QString> m_busyAction;
    std::optional<QString> m_error;
    // The error is the calendar list's own failure, which a later good list takes away.
    bool m_errorFromList = false;
    std::optional<QString> m_notice;
    bool m_awaitingWebReturn = false;
    bool m_disposed = false;
    qint64 m_generation = 0;
};

} // namespace zidurez
