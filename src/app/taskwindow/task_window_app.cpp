/*
 * Runs a task window from start to close around a mirror of the main window's state. The start
 * connects the mirror, whose change signals lead to one decision: open the task's page, or finish
 * unseen when the task is gone. Closing has two paths. A page the user closes leads to _finish,
 * while a question from the host or the main window goes through prepareClose, which saves, closes
 * the page and takes leave of the hub. m_closing tells the two apart, and QPointers are tested
 * again after waits because widgets, mirror and engine can go meanwhile.
 */
#include "app/taskwindow/task_window_app.h"

#include "app/core/detach.h"
#include "app/data/bootstrap.h"
#include "app/l10n/localization.h"
#include "app/presentation/account/app_update_view.h"
#include "app/presentation/task_detail/task_detail.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/presentation/zidurez_app/app_root_look.h"
#include "app/presentation/zidurez_app/startup.h"
#include "app/presentation/zidurez_app/zidurez_theme.h"
#include "app/taskwindow/task_window_mirror.h"
#include "app/taskwindow/task_window_protocol.h"
#include "app/ui/mv_autosave.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_keyboard.h"
#include "app/ui/mv_mac_title_strip.h"
#include "app/ui/mv_toast.h"
#include "app/ui/ui_scale.h"
#include "app/editor/native/editor_flag.h"
#include "engine/engine.h"
#include "engine/engine_view.h"
#include "engine/method_channel.h"
#include "engine/multi_window_service.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace zidurez {

namespace {

constexpr int kCloseAttempts = 6;

// Sends one method over the window's lifecycle channel and waits for the answer. Only "closeNow"
// has a fallback when nobody implements it; the other methods then do nothing.
QCoro::Task<> nativeLife(QPointer<zengine::Engine> engine, QString method, std::optional<zengine::Value> argument)
{
    if (!engine) co_return;
    auto call = zengine::MethodChannel::invoke(engine->messenger(), QString::fromLatin1(kWindowLifeChannelName), method,
                                               std::move(argument));
    const zengine::MethodResult result = co_await std::move(call);
    // The engine is tested again because it can be destroyed while the answer is awaited.
    if (result.isNotImplemented() && method == u"closeNow" && engine && engine->multiWindow())
        engine->multiWindow()->hideWindow(engine->windowId());
}

QCoro::Task<> endOfFrame(QPointer<zengine::Engine> engine)
{
    // Without an engine this completes at once, so the close loop then uses up its attempts with
    // no pause between them.
    if (!engine) co_return;
    auto frame = engine->endOfFrame();
    co_await std::move(frame);
}

QCoro::Task<bool> answerCheck(std::function<QCoro::Task<bool>()> check)
{
    // The function lives in this coroutine's frame until its task ends, so what it captured stays
    // alive even when it is a coroutine lambda itself.
    auto run = check();
    co_return co_await std::move(run);
}

QCoro::Task<zengine::MethodResult> answerCloseQuestion(std::function<QCoro::Task<bool>()> check, zengine::MethodCall call)
{
    if (call.method != u"shouldClose") co_return zengine::MethodResult::success();
    auto ask = answerCheck(std::move(check));
    const bool agreed = co_await std::move(ask);
    co_return zengine::MethodResult::success(zengine::Value(agreed));
}

} // namespace

// ---- window lifecycle -------------------------------------------------------------------------------

QCoro::Task<> closeCurrentWindowNow(QPointer<zengine::Engine> engine)
{
    auto call = nativeLife(engine, QStringLiteral("closeNow"), std::nullopt);
    co_await std::move(call);
}

QCoro::Task<> activateCurrentWindow(QPointer<zengine::Engine> engine)
{
    auto call = nativeLife(engine, QStringLiteral("activate"), std::nullopt);
    co_await std::move(call);
}

QCoro::Task<> setCurrentWindowTitle(QPointer<zengine::Engine> engine, QString title)
{
    auto call = nativeLife(engine, QStringLiteral("setTitle"), zengine::Value(title));
    co_await std::move(call);
}

void showCurrentTaskWindow(zengine::Engine *engine)
{
    if (engine && engine->multiWindow()) engine->multiWindow()->showWindow(engine->windowId());
}

std::unique_ptr<zengine::MethodChannel> bindTaskWindowClose(zengine::Engine *engine,
                                                            std::function<QCoro::Task<bool>()> check)
{
    if (!engine) return nullptr;
    auto channel = std::make_unique<zengine::MethodChannel>(engine->messenger(), QString::fromLatin1(kWindowLifeChannelName));
    channel->setMethodCallHandler(
        [check = std::move(check)](zengine::MethodCall call) { return answerCloseQuestion(check, std::move(call)); });
    return channel;
}

// ---- TaskWindowPage ---------------------------------------------------------------------------------

TaskWindowPage::TaskWindowPage(TaskWindowMirror *mirror, QString taskId, QWidget *parent)
    : QWidget(parent), m_mirror(mirror), m_taskId(std::move(taskId))
{
    setObjectName(QStringLiteral("taskWindowPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    TaskItem::Fields fields;
    fields.id = m_taskId;
    // The window's own task: the detail looks it up in the mirror on every change. It has no close
    // callback, so its Close asks this page, which closes the window.
    m_detail = new TaskDetail(TaskItem(fields), m_mirror, {}, this);
    layout->addWidget(m_detail);
    QPointer<TaskWindowPage> self(this);
    QObject::connect(m_detail, &TaskDetail::closeRequested, this, [self] {
        if (self) self->requestClose();
    });
}

// Both refusals come before anything changes, so a refused page stays visible and usable and can
// be asked again.
bool TaskWindowPage::requestClose()
{
    // Closing now would drop the answer of a change still on its way to the main window, or work
    // the detail still holds.
    if (m_mirror && m_mirror->callsInFlight() > 0) return false;
    if (m_detail && !m_detail->canLeave()) return false;
    hide();
    // Emitted while the page still exists, since deleteLater waits for the event loop.
    // TaskWindowApp clears its page pointer in the handler, which is how the close loop learns
    // that the page went.
    emit closed();
    deleteLater();
    return true;
}

// ---- TaskWindowApp ----------------------------------------------------------------------------------

namespace {

// The window's last words to the hub: its relayed writes settled first, then goodbye.
QCoro::Task<> leaveHub(QPointer<TaskWindowMirror> mirror)
{
    if (mirror) {
        auto quiet = mirror->quiesce();
        co_await std::move(quiet);
    }
    // Tested again because the mirror can be destroyed while its writes settle. The goodbye has to
    // come after them: the hub drops the window on it and then answers as to an unknown window.
    if (mirror) {
        auto bye = mirror->sayGoodbye();
        co_await std::move(bye);
    }
}

QCoro::Task<bool> closeFromHost(QPointer<TaskWindowApp> app)
{
    // An application that is already gone has no work to save, so it agrees.
    if (!app) co_return true;
    auto check = app->prepareClose();
    co_return co_await std::move(check);
}

// The main window asks: on agreement the window closes at once, without asking again.
QCoro::Task<bool> closeFromMain(QPointer<TaskWindowApp> app, QPointer<zengine::Engine> engine)
{
    auto check = closeFromHost(app);
    const bool agreed = co_await std::move(check);
    // Detached, so the main window gets its agreement without waiting for the host to answer the
    // close.
    if (agreed) detach(closeCurrentWindowNow(engine));
    co_return agreed;
}

} // namespace

TaskWindowApp::TaskWindowApp(AppContext *context, TaskWindowMirror *mirror, QWidget *parent)
    : QWidget(parent), m_context(context), m_mirror(mirror), m_engine(context ? context->engine() : nullptr)
{
    setObjectName(QStringLiteral("zidurezRoot"));
    setWindowTitle(QStringLiteral("Zidurez"));
    // Made before applyTheme runs, which calls through m_look whenever there is a context.
    if (context) m_look = std::make_unique<AppRootLook>(this, context);
    applyTheme();

    // The empty page under the task's page, in the palette's background colour.
    m_home = new QWidget();
    m_home->setObjectName(QStringLiteral("taskWindowHome"));
    m_home->setAutoFillBackground(true);
    m_home->setBackgroundRole(QPalette::Window);
    new QVBoxLayout(m_home);
    m_home->layout()->setContentsMargins(0, 0, 0, 0);
    // Each wrapper takes the one before as its content, so the nesting from outside in is title
    // strip, interface scale, update block, keyboard reveal and home page. The strip therefore
    // lies outside the scale, and the update block inside it.
    QWidget *content = new MvKeyboardReveal(m_home);
    // A required update blocks the task's window as it blocks the main one.
    content = new AppUpdateHost(content, context ? context->updateChecker() : nullptr);
    if (context) content = new UiScaleScope(content, &context->uiScale());
    content = new MvMacTitleStrip(content);
    content->setParent(this);
    // resizeEvent finds the wrapper by this name, so the two must change together.
    content->setObjectName(QStringLiteral("taskWindowWrapper"));
    content->show();

    if (m_mirror) {
        QObject::connect(m_mirror.data(), &ZidurezController::changed, this, [this] {
            applyTheme();
            _maybeShowDetail();
        });
        QPointer<TaskWindowApp> self(this);
        m_mirror->setOnSessionEnded([self] {
            if (self) detach(self->_finish());
        });
        // The engine is captured apart from the application: if the application is gone,
        // closeFromHost agrees and the window can still be closed.
        QPointer<zengine::Engine> engine = m_engine;
        m_mirror->setOnRequestClose([self, engine] { return closeFromMain(self, engine); });
    }
    QPointer<TaskWindowApp> self(this);
    m_closeChannel = bindTaskWindowClose(m_engine, [self]() { return closeFromHost(self); });
    if (context) connect(&context->localization(), &Localization::changed, this, &TaskWindowApp::_scheduleRetranslate);
    // A mirror that became ready before the connection above sends no signal for it, so the state
    // is looked at once here.
    _maybeShowDetail();
}

TaskWindowApp::~TaskWindowApp()
{
    if (m_mirror) {
        m_mirror->setOnSessionEnded({});
        m_mirror->setOnRequestClose({});
    }
    // Whoever waits in prepareClose would otherwise never wake. The member is emptied before
    // completing, so code woken by the answer finds no running check.
    if (m_runningCheck && !m_runningCheck->isCompleted()) std::exchange(m_runningCheck, std::nullopt)->complete(true);
}

void TaskWindowApp::resizeEvent(QResizeEvent *)
{
    // The wrapper is in no layout, so it follows the window's size only through this call.
    if (QWidget *wrapper = findChild<QWidget *>(QStringLiteral("taskWindowWrapper"), Qt::FindDirectChildrenOnly))
        wrapper->setGeometry(rect());
}

void TaskWindowApp::applyTheme()
{
    if (!m_context) return;
    const ZidurezTheme &theme = m_context->themes().themeFor(m_mirror ? m_mirror->theme() : QString());
    // This runs on each change of the mirror, so an unchanged theme stops here. Both the
    // environment's palette and the widget's own must match, or the theme is set again.
    if (m_context->environment().palette().id == theme.palette.id && palette() == theme.widgetPalette) return;
    m_look->setTheme(theme.widgetPalette, theme.font);
    m_context->environment().setPalette(theme.palette);
}

// Called from the constructor and on each mirror change, but m_decided lets it act once, at the
// first call with a ready mirror. Later changes reach the page through the mirror itself.
void TaskWindowApp::_maybeShowDetail()
{
    if (m_decided || !m_mirror || !m_mirror->ready()) return;
    m_decided = true;
    std::optional<TaskItem> task;
    for (const TaskItem &candidate : static_cast<const std::vector<TaskItem> &>(m_mirror->tasks())) {
        if (candidate.id() == m_mirror->taskId()) task = candidate;
    }
    if (!task) {
        // The task went before the window could show it: it closes without appearing.
        detach(_finish());
        return;
    }
    // The title is the task's title at opening; a later rename leaves it.
    detach(setCurrentWindowTitle(m_engine, task->title()));
    QPointer<TaskWindowApp> self(this);
    auto open = [self] {
        if (self) self->_openPage();
    };
    // The page opens after a frame, or from the event loop without an engine, never inside the
    // signal or constructor that led here. scheduleFrame asks for that frame in case nothing else
    // would draw one.
    if (m_engine) {
        m_engine->addPostFrameCallback(open);
        m_engine->scheduleFrame();
    } else {
        QMetaObject::invokeMethod(this, open, Qt::QueuedConnection);
    }
}

void TaskWindowApp::_openPage()
{
    // A close can begin between the decision and this call. The window then stays hidden, and with
    // no page the close check has nothing that could refuse.
    if (!m_mirror || m_closing) return;
    if (m_context) m_shownLanguage = int(m_context->localization().language());
    showCurrentTaskWindow(m_engine);
    m_page = new TaskWindowPage(m_mirror, m_mirror->taskId(), m_home);
    m_home->layout()->addWidget(m_page);
    m_page->show();
    m_shown = true;
    QObject::connect(m_page.data(), &TaskWindowPage::closed, this, &TaskWindowApp::_pageClosed);
}

// One rebuild runs at a time, and a language change during it needs no second one, because
// _openPage reads the language at the end. Going from A to B and then to C during the flush builds
// the page once, in C.
void TaskWindowApp::_scheduleRetranslate()
{
    if (m_retranslating || !m_page || !m_context || int(m_context->localization().language()) == m_shownLanguage) return;
    m_retranslating = true;
    detach(_retranslate(QPointer<TaskWindowApp>(this)));
}

QCoro::Task<> TaskWindowApp::_retranslate(QPointer<TaskWindowApp> self)
{
    QPointer<AppContext> context = self->m_context;
    if (context) {
        auto flush = context->environment().autosavers().flushAll();
        co_await std::move(flush);
    }
    if (!self) co_return;
    // Cleared before the checks below, so that an early return does not block later language
    // changes. The page may have closed during the flush, and then there is nothing to rebuild.
    self->m_retranslating = false;
    if (!self->m_page || self->m_closing || !self->m_context) co_return;
    // The old page goes quietly: its going is not the user closing the window.
    TaskWindowPage *old = self->m_page;
    QObject::disconnect(old, &TaskWindowPage::closed, self, &TaskWindowApp::_pageClosed);
    self->m_page = nullptr;
    self->m_home->layout()->removeWidget(old);
    old->hide();
    old->deleteLater();
    self->_openPage();
}

void TaskWindowApp::_pageClosed()
{
    m_detailClosed = true;
    m_page = nullptr;
    // With m_closing set, the page went at the request of prepareClose, which does the leaving
    // itself. Otherwise the user closed it, and _finish has to end the window.
    if (!m_closing) detach(_finish());
}

// m_finishing makes this run once. It cannot rely on m_closing, which a running close check sets
// too, while the end of the session must still be able to finish the window.
QCoro::Task<> TaskWindowApp::_finish()
{
    if (m_finishing) co_return;
    m_finishing = true;
    m_closing = true;
    QPointer<TaskWindowApp> self(this);
    // Copied before the first wait, after which this object may be gone and no member is touched.
    QPointer<TaskWindowMirror> mirror = m_mirror;
    QPointer<zengine::Engine> engine = m_engine;
    auto leave = leaveHub(mirror);
    co_await std::move(leave);
    auto close = closeCurrentWindowNow(engine);
    co_await std::move(close);
}

QCoro::Task<bool> TaskWindowApp::prepareClose()
{
    // A second question while the first still runs gets the first one's answer, so a save in
    // progress is never cut short.
    if (m_runningCheck) {
        // Waits on a copy, because the first check empties m_runningCheck before it gives its
        // answer.
        const SharedCompletion<bool> running = *m_runningCheck;
        co_return co_await running;
    }
    // Has to follow the test above. m_closing is also true while a check runs, so in the other
    // order a second question would hear "yes" before the save had ended.
    if (m_closing) co_return true;
    m_closing = true;
    SharedCompletion<bool> check;
    m_runningCheck = check;
    QPointer<TaskWindowApp> self(this);
    bool agreed = true;
    try {
        auto run = _runCloseCheck();
        agreed = co_await std::move(run);
    } catch (...) {
        // A check that throws counts as agreement, so an error does not keep the window open.
        agreed = true;
    }
    // Emptied before the answer goes out, so a question asked by a woken waiter starts a new check
    // instead of joining a finished one.
    if (self && self->m_runningCheck && self->m_runningCheck->sameAs(check)) self->m_runningCheck.reset();
    // The destructor may have completed it already.
    if (!check.isCompleted()) check.complete(agreed);
    co_return agreed;
}

QCoro::Task<bool> TaskWindowApp::_runCloseCheck()
{
    QPointer<TaskWindowApp> self(this);
    QPointer<zengine::Engine> engine = m_engine;
    QPointer<AppContext> context = m_context;
    // A field being edited commits its text when it loses the focus.
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused)) focused->clearFocus();
    auto frame = endOfFrame(engine);
    co_await std::move(frame);
    if (!self) co_return true;
    if (context) {
        auto flush = context->environment().autosavers().flushAll();
        co_await std::move(flush);
        if (!self) co_return true;
    }
    // A refusing page is asked again one frame later, up to kCloseAttempts times. If attempts 0
    // and 1 are refused and attempt 2 closes the page, m_page is null after that frame and the
    // loop ends before attempt 3.
    for (int attempt = 0; attempt < kCloseAttempts && self->m_page; ++attempt) {
        self->m_page->requestClose();
        auto next = endOfFrame(engine);
        co_await std::move(next);
        if (!self) co_return true;
    }
    if (self->m_shown && self->m_page) {
        MvToastOptions options;
        options.tone = MvTone::danger;
        MvToast::show(self.data(), taskwindow::stillSavingText(), options);
        // The window goes on living, so the mark is taken back. Left set, it would make the next
        // question answer "yes" with the change still unsaved.
        self->m_closing = false;
        co_return false;
    }
    // A second flush, for anything given to the savers after the first one, such as while the page
    // was closing.
    if (context) {
        auto flush = context->environment().autosavers().flushAll();
        co_await std::move(flush);
        if (!self) co_return true;
    }
    QPointer<TaskWindowMirror> mirror = self->m_mirror;
    auto leave = leaveHub(mirror);
    co_await std::move(leave);
    co_return true;
}

// ---- start ------------------------------------------------------------------------------------------

QCoro::Task<> runTaskWindowApplication(AppContext *context, TaskWindowArgs args)
{
    // Tested after each wait that is followed by use of `context`. Between the last of these and
    // connect() nothing is awaited, so the plain pointer holds there.
    QPointer<AppContext> alive(context);
    // The editor choice is settled before the first screen shows rich text.
    auto editorChoice = context->editorFlag().load();
    co_await std::move(editorChoice);
    if (!alive) co_return;
    QPointer<zengine::Engine> engine = context->engine();
    // The device's interface scale and language, as the main window reads them, before anything
    // is shown; the main window's language still wins once its first snapshot arrives.
    auto shown = loadScaleAndLanguage(context);
    const bool loaded = co_await std::move(shown);
    if (!loaded || !alive) co_return;
    zengine::BinaryMessenger *channels =
        engine && engine->multiWindow() ? engine->multiWindow()->channelMessenger() : nullptr;
    TaskWindowMirror::Parts parts;
    parts.demo = args.demo;
    parts.link = std::make_shared<PluginTaskWindowLink>(channels, args.windowId);
    parts.taskId = args.taskId;
    parts.windowId = args.windowId;
    parts.clock = &context->clock();
    parts.localePrefs = context->localePrefs();
    auto owned = std::make_unique<TaskWindowMirror>(std::move(parts));
    // Taken before the move, which leaves `owned` empty and gives the mirror to the context.
    QPointer<TaskWindowMirror> mirror = owned.get();
    context->setController(std::move(owned), args.demo);
    if (!args.demo) startUpdateChecker(context, resolveApiBaseUrl());

    auto *app = new TaskWindowApp(context, mirror);
    if (engine) {
        engine->implicitView()->setContent(app);
        MvEnvironment *environment = &context->environment();
        engine->addFlushHandler(context, [environment]() { return environment->autosavers().flushAll(); });
    }
    // Connects only after TaskWindowApp exists, so the application is already listening when the
    // first snapshot makes the mirror report a change.
    auto connect = mirror->connect();
    const bool connected = co_await std::move(connect);
    if (connected || !alive) co_return;
    auto close = closeCurrentWindowNow(engine);
    co_await std::move(close);
}

} // namespace zidurez
