#include "app/presentation/zidurez_app/app_context.h"

#include "app/editor/native/editor_flag.h"

#include "app/core/prefs_file.h"
#include "app/core/system_clock.h"
#include "app/l10n/app_locale_prefs.h"
#include "app/l10n/localization.h"
#include "app/platform/local_notifications.h"
#include "app/platform/window_bridge.h"
#include "app/presentation/zidurez_app/zidurez_theme.h"
#include "app/state/signals/ai_signal_prefs.h"
#include "app/state/account/app_update_controller.h"
#include "app/state/external_actions.h"
#include "app/state/timers/focus_timer.h"
#include "app/state/calendar/google_calendar.h"
#include "app/state/recent_items.h"
#include "app/state/timers/shared_timer_share.h"
#include "app/state/timers/timer_sound_prefs.h"
#include "app/state/unsaved_work.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/guided_tour.h"
#include "app/state/task_tools/workflow_zen_prefs.h"
#include "app/ui/handedness.h"
#include "app/ui/mv_environment.h"
#include "app/ui/ui_scale.h"
#include "engine/engine.h"
#include "engine/engine_view.h"
#include "features/agents/agents_feature.h"

#include <QLocale>

namespace zidurez {

namespace {
constexpr const char *kContextProperty = "zidurezAppContext";
}

AppContext::AppContext(zengine::Engine *engine) : AppContext(engine, Options{}) {}

AppContext::AppContext(zengine::Engine *engine, Options options)
    : QObject(engine), m_engine(engine)
{
    if (options.clock) {
        m_clock = options.clock;
    } else {
        m_ownClock = std::make_unique<SystemClock>();
        m_clock = m_ownClock.get();
    }
    m_prefsFolder = std::make_shared<AppPrefsFolder>(options.prefsRoot);
    m_uiScale = std::make_unique<UiScale>(m_prefsFolder);
    m_localePrefs = std::make_shared<AppLocalePrefs>(m_prefsFolder);
    m_handedness = std::make_unique<HandednessPrefs>(m_prefsFolder);
    m_workflowZen = std::make_unique<WorkflowZenPrefs>(m_prefsFolder);
    m_aiSignalPrefs = std::make_unique<AiSignalPrefs>(m_prefsFolder);
    m_recentItems = std::make_shared<RecentItems>(m_prefsFolder);
    m_localization = std::make_unique<Localization>(
        options.systemLanguages.isEmpty() ? QLocale::system().uiLanguages() : options.systemLanguages);
    followLanguageChoice(*m_localePrefs, *m_localization);
    m_localization->apply();
    zengine::BinaryMessenger *messenger = engine ? engine->messenger() : nullptr;
    m_externalActions = std::make_unique<ExternalActions>(messenger);
    if (messenger) m_windowBridge = std::make_unique<ChannelWindowBridge>(messenger);
    m_environment = std::make_unique<MvEnvironment>(*m_clock, m_windowBridge.get());
    Localization::attach(m_environment.get(), m_localization.get());
    m_editorFlag = new NativeEditorFlag(m_prefsFolder, {}, std::nullopt, m_environment.get());
    m_themes = std::make_unique<ZidurezThemeCache>();
    m_timerSoundPrefs = std::make_unique<TimerSoundPrefs>(m_prefsFolder);
    m_notifications = std::make_shared<FreedesktopNotifications>(m_clock);
    m_timerShares = std::make_unique<SharedTimerShares>(engine);
    m_focusDemoQueues = std::make_unique<FocusDemoQueues>();
    m_unsavedWork = std::make_unique<UnsavedWork>();
    m_agents = std::make_unique<AgentsFeature>();
    m_guidedTour = std::make_unique<GuidedTourController>();
    m_googleCalendarChanges = std::make_unique<GoogleCalendarChanges>();
    if (engine) engine->setProperty(kContextProperty, QVariant::fromValue(static_cast<QObject *>(this)));
}

AppContext::~AppContext()
{
    // What hangs on the context (the windows root, the view-window manager with the workspace of
    // every window still open, the quit guard) uses the controller and the holders below: it goes
    // while they are all still there, in the order it was made, as the object tree would take it.
    QList<QPointer<QObject>> attached;
    for (QObject *child : children()) attached.append(child);
    for (const QPointer<QObject> &child : std::as_const(attached)) delete child.data();
    // Then the controller: its listeners may still reach the holders below.
    if (m_controller) m_controller->dispose();
    m_updateChecker.reset();
    m_controller.reset();
}

AppContext *AppContext::of(const zengine::Engine *engine)
{
    if (!engine) return nullptr;
    return qobject_cast<AppContext *>(engine->property(kContextProperty).value<QObject *>());
}

AppContext *AppContext::of(const QWidget *widget)
{
    if (!widget) return nullptr;
    if (AppContext *context = of(zengine::Engine::of(widget))) return context;
    // Dialogs and panels that cover a whole window sit beside the window's engine view (a child of
    // the window) rather than inside it: they belong to the view of their window. Slots that a
    // window being torn down has already emptied are skipped.
    if (const QWidget *window = widget->window())
        for (const QObject *child : window->children())
            if (auto *view = qobject_cast<const zengine::EngineView *>(child)) return of(view->engine());
    return nullptr;
}

void AppContext::setController(std::unique_ptr<ZidurezController> controller, bool demo)
{
    m_controller = std::move(controller);
    m_demo = demo;
}

void AppContext::setUpdateChecker(std::unique_ptr<AppUpdateController> checker)
{
    m_updateChecker = std::move(checker);
}

} // namespace zidurez
