#pragma once

// Everything the application keeps once per engine: the clock, the preference holders, the
// localisation, the design kit's environment, the theme cache, the external actions, the
// shared-timer shares, the demo focus-time queues, the unsaved-work registry and the engine's
// controller. No statics: an engine owns one context, so two engines in one process never share state.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace zengine {
class Engine;
}

namespace zidurez {

class AgentsFeature;
class AiSignalPrefs;
class AppLocalePrefs;
class AppUpdateController;
class Clock;
class ExternalActions;
class FocusDemoQueues;
class GoogleCalendarChanges;
class GuidedTourController;
class HandednessPrefs;
class LocalNotifications;
class WorkflowZenPrefs;
class Localization;
class MvEnvironment;
class NativeEditorFlag;
class PrefsFolder;
class RecentItems;
class SharedTimerShares;
class TimerSoundPrefs;
class UiScale;
class UnsavedWork;
class WindowBridge;
class ZidurezController;
class ZidurezThemeCache;

class AppContext : public QObject {
    Q_OBJECT
public:
    struct Options {
        // The application-support folder of the preference files; empty: the platform's.
        QString prefsRoot;
        // Null: a system clock owned by the context.
        Clock *clock = nullptr;
        // The system's preferred languages; empty: the operating system's.
        QStringList systemLanguages;
    };

    // `engine` may be null (tests): there is then no host to talk to.
    explicit AppContext(zengine::Engine *engine);
    AppContext(zengine::Engine *engine, Options options);
    ~AppContext() override;

    // The context of the engine (made by the entry point), or null.
    static AppContext *of(const zengine::Engine *engine);
    static AppContext *of(const QWidget *widget);

    zengine::Engine *engine() const { return m_engine; }
    Clock &clock() const { return *m_clock; }
    const std::shared_ptr<PrefsFolder> &prefsFolder() const { return m_prefsFolder; }
    UiScale &uiScale() const { return *m_uiScale; }
    const std::shared_ptr<AppLocalePrefs> &localePrefs() const { return m_localePrefs; }
    HandednessPrefs &handedness() const { return *m_handedness; }
    // The Flow view's zen-mode preferences of this engine.
    WorkflowZenPrefs &workflowZen() const { return *m_workflowZen; }
    // Whether new AI signals that need the user raise a device notification.
    AiSignalPrefs &aiSignalPrefs() const { return *m_aiSignalPrefs; }
    RecentItems &recentItems() const { return *m_recentItems; }
    const std::shared_ptr<RecentItems> &sharedRecentItems() const { return m_recentItems; }
    Localization &localization() const { return *m_localization; }
    ExternalActions &externalActions() const { return *m_externalActions; }
    MvEnvironment &environment() const { return *m_environment; }
    ZidurezThemeCache &themes() const { return *m_themes; }
    SharedTimerShares &timerShares() const { return *m_timerShares; }
    // The demo workspace's focus-time queues, one per controller, dropped with their controller.
    FocusDemoQueues &focusDemoQueues() const { return *m_focusDemoQueues; }
    // The shared timer's sound switch, volume and ticking on this device.
    TimerSoundPrefs &timerSoundPrefs() const { return *m_timerSoundPrefs; }
    // The engine's one desktop notification service: the timer's phase ends, the AI alerts and the
    // local data cleaner schedule and cancel through the same ids.
    const std::shared_ptr<LocalNotifications> &notifications() const { return m_notifications; }
    UnsavedWork &unsavedWork() const { return *m_unsavedWork; }
    AgentsFeature &agents() const { return *m_agents; }
    GuidedTourController &guidedTour() const { return *m_guidedTour; }
    // Raised when the Google Calendar connection or its chosen calendars changed: every calendar of
    // this engine reloads its Google events.
    GoogleCalendarChanges &googleCalendarChanges() const { return *m_googleCalendarChanges; }
    // The device's choice of rich-text editor for this engine (it hangs on the design environment).
    NativeEditorFlag &editorFlag() const { return *m_editorFlag; }

    // The engine's controller and whether it runs the demo workspace (set by the start-up).
    ZidurezController *controller() const { return m_controller.get(); }
    void setController(std::unique_ptr<ZidurezController> controller, bool demo);
    bool demo() const { return m_demo; }
    AppUpdateController *updateChecker() const { return m_updateChecker.get(); }
    void setUpdateChecker(std::unique_ptr<AppUpdateController> checker);

private:
    zengine::Engine *m_engine = nullptr; // owns the context
    std::unique_ptr<Clock> m_ownClock;
    Clock *m_clock = nullptr;
    std::shared_ptr<PrefsFolder> m_prefsFolder;
    std::unique_ptr<UiScale> m_uiScale;
    std::shared_ptr<AppLocalePrefs> m_localePrefs;
    std::unique_ptr<HandednessPrefs> m_handedness;
    std::unique_ptr<WorkflowZenPrefs> m_workflowZen;
    std::unique_ptr<AiSignalPrefs> m_aiSignalPrefs;
    std::shared_ptr<RecentItems> m_recentItems;
    std::unique_ptr<Localization> m_localization;
    std::unique_ptr<ExternalActions> m_externalActions;
    std::unique_ptr<WindowBridge> m_windowBridge;
    std::unique_ptr<MvEnvironment> m_environment;
    std::unique_ptr<ZidurezThemeCache> m_themes;
    std::unique_ptr<TimerSoundPrefs> m_timerSoundPrefs;
    std::shared_ptr<LocalNotifications> m_notifications;
    std::unique_ptr<SharedTimerShares> m_timerShares;
    std::unique_ptr<FocusDemoQueues> m_focusDemoQueues;
    std::unique_ptr<UnsavedWork> m_unsavedWork;
    std::unique_ptr<AgentsFeature> m_agents;
    std::unique_ptr<GuidedTourController> m_guidedTour;
    std::unique_ptr<GoogleCalendarChanges> m_googleCalendarChanges;
    NativeEditorFlag *m_editorFlag = nullptr; // owned by m_environment
    std::unique_ptr<AppUpdateController> m_updateChecker;
    std::unique_ptr<ZidurezController> m_controller;
    bool m_demo = false;
};

} // namespace zidurez
