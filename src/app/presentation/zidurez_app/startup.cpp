#include "app/presentation/zidurez_app/startup.h"

#include "app/presentation/zidurez_app/quit_guard.h"

#include "app/state/documents/group_document_tags.h"

#include "app/core/detach.h"
#include "app/core/secure_random.h"
#include "app/data/bootstrap.h"
#include "app/data/fixture_repository.h"
#include "app/data/http_repository.h"
#include "app/data/server_oauth.h"
#include "app/l10n/app_locale_prefs.h"
#include "app/l10n/localization.h"
#include "app/platform/crm_device_key_store.h"
#include "app/presentation/people/crm_vault_entry.h"
#include "app/platform/local_notifications.h"
#include "app/platform/mac_updater.h"
#include "app/platform/secure_secret_store.h"
#include "app/platform/web_authenticator.h"
#include "app/platform/web_profile_data.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/presentation/zidurez_app/view_pages.h"
#include "app/presentation/zidurez_app/zidurez_app.h"
#include "app/state/signals/task_signals.h"
#include "app/state/signals/ai_effects.h"
#include "app/state/account/account_language_sync.h"
#include "app/state/account/app_update_controller.h"
#include "app/state/external_actions.h"
#include "app/state/account/local_account_data_cleaner.h"
#include "app/state/notes/notes_sync.h"
#include "app/state/account/platform_sign_in.h"
#include "app/state/recent_items.h"
#include "app/state/shell_services.h"
#include "app/state/task_tools/workflow_zen_prefs.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/taskwindow/task_window_hub.h"
#include "app/editor/native/editor_flag.h"
#include "app/ui/handedness.h"
#include "app/ui/mv_autosave.h"
#include "app/ui/mv_environment.h"
#include "app/ui/ui_scale.h"
#include "app/windows/app_window_manager.h"
#include "app/windows/zidurez_windows_root.h"
#include "engine/engine.h"
#include "engine/engine_view.h"
#include "features/agents/agents_feature.h"

#include <QCoreApplication>
#include <QPointer>

namespace zidurez {

namespace {

// The engine's controller with the one start-up hook the base class keeps protected: showing in
// the sync state that the device keeps no encrypted copy (and, when no secret service answered, how
// to have one).
class StartupController final : public ZidurezController {
public:
    using ZidurezController::ZidurezController;

    void showMissingStore()
    {
        const QString text = storageUnavailableText();
        const bool ours = !m_sync.syncError || m_sync.syncError == m_missingStoreText;
        m_missingStoreText = text;
        m_sync.localStoreError = text;
        if (ours) m_sync.syncError = text;
        _notify();
    }
    // Puts the text into the current language when the language changes while it still stands.
    void retranslateMissingStore()
    {
        if (m_missingStoreText.isEmpty()) return;
        if (m_sync.localStoreError != m_missingStoreText && m_sync.syncError != m_missingStoreText) return;
        showMissingStore();
    }

private:
    QString m_missingStoreText;
};

// Waits for the session restore and shows the missing store again, since the restore's own ending
// (a sign-out when there is no session) clears the sync state.
QCoro::Task<> restoreThenShowMissingStore(QPointer<StartupController> controller, QCoro::Task<> restore)
{
    try {
        co_await std::move(restore);
    } catch (...) {
        // The controller reports its own restore failures.
    }
    if (controller && !controller->disposed()) controller->showMissingStore();
}

ControllerServices controllerServices(AppContext *context, bool demo)
{
    ControllerServices services;
    services.recentItems = context->sharedRecentItems();
    services.makeNotesSync = makeNotesSync;
    // One table of shared cache states per engine: every controller of the engine sees the others'
    // invalidations of the group document tags.
    auto serials = std::make_shared<GroupDocumentTagsCacheSerials>();
    services.makeDocumentTags = [serials](ZidurezController &controller) {
        return makeGroupDocumentTags(controller, serials);
    };
    // Demo signals stay on the device: the controller finds no server client there.
    services.makeTaskSignals = [](ZidurezController &controller) { return TaskSignalsController::makeFor(controller); };
    // One registry per controller: the merges of agents' changes mark, the screens take.
    services.aiEffects = std::make_shared<AiEffectRegistry>(context->clock());
    if (demo) return services;
    services.makePresence = resourcePresenceFactory(false, context->engine());
    PlatformLocalAccountDataCleaner::Parts parts;
    parts.folder = context->prefsFolder();
    parts.recentItems = &context->recentItems();
    parts.vaultKeys = crmDeviceKeyStore();
    parts.webData = std::make_shared<DiskWebProfileData>();
    parts.notifications = context->notifications();
    services.localDataCleaner = std::make_shared<PlatformLocalAccountDataCleaner>(std::move(parts));
    services.appleAuthorizer = std::make_shared<PlatformAppleAuthorizer>();
    services.makeAccountLanguage = [](AppLocalePrefs &prefs,
                                      std::function<QCoro::Task<Json>(QString, std::optional<Json>)> request,
                                      std::function<bool()> isCurrent) {
        return makeAccountLanguageSync(prefs, std::move(request), std::move(isCurrent));
    };
    return services;
}

} // namespace

QCoro::Task<std::unique_ptr<ZidurezController>> createZidurezController(AppContext *context, StartupOptions options)
{
    const bool demo = options.baseUrl.trimmed().isEmpty();
    ZidurezControllerOptions controllerOptions;
    controllerOptions.clock = &context->clock();
    controllerOptions.agents = &context->agents();
    controllerOptions.services = controllerServices(context, demo);
    if (demo) {
        std::shared_ptr<FixtureZidurezRepository> repository = options.demoRepository;
        if (!repository) repository = std::make_shared<FixtureZidurezRepository>(&context->clock());
        // The main window's demo shows its planning document tagged; a task window's copy does not.
        repository->setDocumentTagsEnabled(true);
        co_return std::make_unique<StartupController>(std::move(repository), std::move(controllerOptions));
    }

    std::shared_ptr<SecureSecretStore> secrets = options.secretStore;
    if (!secrets) secrets = platformSecureSecretStore();
    auto probe = openSecureSecretStore(secrets, &context->clock());
    const std::shared_ptr<SecureSecretStore> answering = co_await std::move(probe);
    const bool secretService = answering != nullptr;
    std::shared_ptr<WorkspaceStore> store;
    if (secretService) {
        store = openEncryptedStore(options.applicationData, secrets);
        // The vault remembers its device key only in a secret service that answered, never in a file.
        setCrmVaultKeyStore(context, std::make_shared<SecureCrmDeviceKeyStore>(secrets));
    } else {
        // Without a secret service the sign-in still works: the session lives in memory for this run,
        // and the device keeps no encrypted copy (its keys would have nowhere safe to go).
        secrets = std::make_shared<MemorySecureSecretStore>();
    }
    const QUrl origin(options.baseUrl);
    controllerOptions.secretServiceMissing = !secretService;

    zengine::Engine *engine = context->engine();
    QPointer<zengine::BinaryMessenger> messenger = engine ? engine->messenger() : nullptr;
    bool nativeApple = false;
    if (messenger) {
        auto ask = PlatformWebAuthenticator::nativeAppleAvailable(messenger);
        nativeApple = co_await std::move(ask);
    }
    std::shared_ptr<ServerOAuth> oauth;
    std::shared_ptr<BrowserReturn> browserReturn;
    if (messenger) {
        auto authenticator = std::make_shared<PlatformWebAuthenticator>(messenger.data());
        oauth = std::make_shared<ServerOAuth>(origin, authenticator, [](qsizetype n) { return secureRandomBytes(n); },
                                              &context->clock(), ServerOAuth::kDefaultTimeout);
        browserReturn = std::make_shared<PlatformBrowserReturn>(std::make_shared<PlatformWebAuthenticator>(messenger.data()));
    }
    auto repository = std::make_shared<HttpZidurezRepository>(options.baseUrl, secrets, nativeApple, oauth,
                                                              &context->clock());
    controllerOptions.workspaceStore = store;
    controllerOptions.workspaceOrigin = origin;
    controllerOptions.accountLanguagePrefs = context->localePrefs();
    controllerOptions.browserReturn = browserReturn;
    auto controller = std::make_unique<StartupController>(std::move(repository), std::move(controllerOptions));
    controller->setLifecycleSource(engine);
    auto restore = controller->restoreSession();
    if (store) detach(std::move(restore));
    else detach(restoreThenShowMissingStore(QPointer<StartupController>(controller.get()), std::move(restore)));
    if (!store) {
        // After the restore has begun (it clears the state first), so the text stays in the sync
        // state. It is put in the language of the moment and again whenever the language changes,
        // so the stored device language (loaded after this) decides, not the one of the start.
        controller->showMissingStore();
        QPointer<StartupController> self = controller.get();
        QObject::connect(&context->localization(), &Localization::changed, controller.get(), [self] {
            if (self) self->retranslateMissingStore();
        });
    }
    co_return controller;
}

QCoro::Task<bool> loadScaleAndLanguage(AppContext *context)
{
    QPointer<AppContext> alive(context);
    // Both files are read at once: each read waits on the disk, not on the other.
    auto scale = context->uiScale().load();
    auto language = context->localePrefs()->load();
    co_await std::move(scale);
    co_await std::move(language);
    co_return bool(alive);
}

void startUpdateChecker(AppContext *context, const QString &baseUrl) {
    if (!context || baseUrl.trimmed().isEmpty()) return;
    AppUpdateController::Parts parts;
    parts.clock = &context->clock();
    parts.installedVersion = [] { return installedAppVersion(); };
    auto checker = AppUpdateController::forCurrentPlatform(baseUrl, std::move(parts));
    if (!checker) return;
    checker->start();
    context->setUpdateChecker(std::move(checker));
}

QCoro::Task<> runMainApplication(AppContext *context, StartupOptions options)
{
    QPointer<AppContext> alive(context);
    const bool demo = options.baseUrl.trimmed().isEmpty();
    auto create = createZidurezController(context, options);
    // Asking the secret service may take seconds: the window shows progress, not an empty frame. A
    // controller made at once (the demo's) goes on to its root, and no progress frame is drawn only
    // to be replaced by the next one.
    if (options.showRoot && context->engine() && !create.isReady())
        context->engine()->implicitView()->setContent(newLoadingPage());
    std::unique_ptr<ZidurezController> controller = co_await std::move(create);
    if (!alive) co_return;
    context->setController(std::move(controller), demo);
    installViewPages(context);
    // Task windows reach the main controller through the hub; the frame made below finds it.
    TaskWindowHub::Options hubOptions;
    hubOptions.clock = &context->clock();
    hubOptions.localePrefs = context->localePrefs();
    // Quitting asks first while an editor holds work its device save could not keep.
    QPointer<QuitGuard> quitGuard = new QuitGuard(context);
    hubOptions.shouldQuit = [quitGuard]() -> QCoro::Task<bool> {
        return quitGuard ? quitGuard->shouldQuit() : QuitGuard::yes();
    };
    installTaskWindowHub(context->engine(), context->controller(), std::move(hubOptions));

    // Device preferences, all in before the first frame, which already uses them. Their files are
    // read side by side: one after another, the start would wait for each in turn.
    auto handedness = context->handedness().load();
    auto editorChoice = context->editorFlag().load();
    auto zen = context->workflowZen().load();
    auto shown = loadScaleAndLanguage(context);
    const bool loaded = co_await std::move(shown);
    co_await std::move(handedness);
    co_await std::move(editorChoice);
    co_await std::move(zen);
    if (!loaded || !alive) co_return;

    zengine::Engine *engine = context->engine();
    startUpdateChecker(context, options.baseUrl);

    // Typing not yet saved is written before the engine shuts down.
    if (engine) {
        MvEnvironment *environment = &context->environment();
        engine->addFlushHandler(context, [environment]() { return environment->autosavers().flushAll(); });
    }

    if (options.showRoot) {
        AppWindowManager *windows = nullptr;
        if (engine) {
            auto install = installAppWindows(context);
            windows = co_await std::move(install);
            if (!alive) co_return;
        }
        if (windows) {
            new ZidurezWindowsRoot(context, windows, context->controller(), demo, context->updateChecker(), context);
        } else {
            auto *app = new ZidurezApp(context, context->controller(), demo, context->updateChecker());
            if (engine) engine->implicitView()->setContent(app);
            else app->show();
        }
    }

    auto attach = context->externalActions().attach();
    detach(std::move(attach));
}

} // namespace zidurez
