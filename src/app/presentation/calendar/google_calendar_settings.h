#pragma once

// The "External calendar" card of the Connections section: the Google Calendar connection as its
// controller holds it (status, calendars to show, messages) and the buttons that act on it.

#include "app/core/date_time.h"
#include "app/l10n/localization.h"
#include "app/presentation/settings/settings_sections.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <optional>

namespace zengine {
enum class AppLifecycleState;
}

namespace zidurez {

class GoogleCalendarController;
class MvButton;
class MvCheckbox;
class MvChip;

// "—" without a time; otherwise the short date with the year and the time of day ("Mar 4, 2025,
// 10:00 AM" / "4 mar 2025 10:00").
QString googleLastSyncLabel(const std::optional<DateTime> &at, Language language);

// Shows a GoogleCalendarController it does not own; without one (demo workspace, task window) it
// says the connection needs a signed-in account.
class GoogleCalendarSettingsCard : public SettingsCard {
    Q_OBJECT
public:
    explicit GoogleCalendarSettingsCard(GoogleCalendarController *controller, QWidget *parent = nullptr);
    ~GoogleCalendarSettingsCard() override;

    GoogleCalendarController *controller() const;
    // Unsubscribes from the old controller, subscribes to the new one and loads it.
    void setController(GoogleCalendarController *controller);
    // The application came back to the foreground.
    void lifecycleChanged(zengine::AppLifecycleState state);
    // Asks for a confirmation, then disconnects.
    QCoro::Task<> confirmDisconnect();

    QString statusText() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void refreshCalendars();
    void watchLifecycle();
    Language language() const;

    QPointer<GoogleCalendarController> m_controller;
    bool m_watchingLifecycle = false;
    SettingsText *m_status;
    SettingsRow *m_connection;
    MvChip *m_chip;
    SettingsRow *m_lastSync;
    SettingsText *m_lastSyncTime;
    SettingsText *m_exportNote;
    QWidget *m_calendarsBlock;
    SettingsText *m_noCalendars;
    QWidget *m_calendarList;
    QHash<QString, QPointer<MvCheckbox>> m_checkboxes;
    QStringList m_calendarKeys;
    SettingsText *m_syncProblem;
    SettingsText *m_conflicts;
    SettingsText *m_error;
    SettingsText *m_notice;
    QWidget *m_buttons;
    MvButton *m_connect;
    MvButton *m_cancel;
    MvButton *m_save;
    MvButton *m_sync;
    MvButton *m_disconnect;
    MvButton *m_refresh;
};

} // namespace zidurez
