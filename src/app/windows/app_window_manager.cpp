/*
 * Keeps an account's view windows in step with a stored layout of window records. A controller
 * change selects the account and, once it is ready, restore() reads the layout and spawn() makes
 * native windows from its records; after a frame, place() asks the platform to position them.
 * Changes to m_state start a delayed save, while native callbacks and platform messages lead into
 * the closing coroutines. Work that waits can outlast the manager or the account, which is what
 * the QPointer and m_generation checks are for. installAppWindows() checks platform support and
 * wires the parts together.
 */
#include "app/windows/app_window_manager.h"

#include "app/core/detach.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/state/workspace_tab_store.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_autosave.h"
#include "app/ui/mv_environment.h"
#include "app/windows/view_windows.h"
#include "app/windows/window_platform.h"
#include "engine/engine.h"

#include <QDebug>
#include <QTimer>

namespace zidurez {

namespace {

using zengine::Value;
using zengine::ValueMap;

const QString kTitleSuffix = QStringLiteral(" · Zidurez");

std::optional<qint64> viewIdIn(const ValueMap &arguments)
{
    const Value *viewId = arguments.find(QStringLiteral("viewId"));
    if (viewId && viewId->isInt()) return viewId->toInt();
    return std::nullopt;
}

// The callable is taken by value so that it lives in the coroutine frame for as long as the task
// it returned is awaited. An empty one finishes at once.
QCoro::Task<> runFlush(std::function<QCoro::Task<>()> flush)
{
    if (!flush) co_return;
    try {
        QCoro::Task<> running = flush();
        co_await std::move(running);
    } catch (...) {
        // Closing goes on: what could not be written stays marked as unsaved where it was typed.
    }
}

QCoro::Task<> bringToFront(std::shared_ptr<WindowPlatform> platform, qint64 viewId)
{
    if (!platform) co_return;
    QCoro::Task<> front = platform->activate(viewId);
    co_await std::move(front);
}

} // namespace

AppWindowManager::AppWindowManager(Parts parts, QObject *parent)
    : QObject(parent), m_parts(std::move(parts)), m_mainSlot(std::make_shared<AppWindowSlot>())
{
    m_controllerAlive = m_parts.controller;
    connect(&m_state, &AppWindowsState::changed, this, &AppWindowManager::scheduleSave);
    if (m_parts.controller) connect(m_parts.controller, &ZidurezController::changed, this, &AppWindowManager::onController);
    if (m_parts.platform) {
        // The platform is shared and may outlive the manager; a late message then reaches
        // answerPlatform with a null self and gets an empty Value.
        QPointer<AppWindowManager> self = this;
        m_parts.platform->setHandler(
            [self](QString method, ValueMap arguments) { return answerPlatform(self, std::move(method), std::move(arguments)); });
    }
    // A controller that is already signed in may not emit again soon, so its present state is
    // handled here, after the signal has been connected.
    onController();
}

AppWindowManager::~AppWindowManager() { dispose(); }

void AppWindowManager::dispose()
{
    // The destructor calls this again after an explicit call, so the second pass has to do
    // nothing.
    if (m_disposed) return;
    m_disposed = true;
    // A pending save is dropped: quitting flushes it first ("willQuit").
    m_saveTimer.reset();
    disconnect(&m_state, nullptr, this, nullptr);
    if (ZidurezController *controller = this->controller()) disconnect(controller, nullptr, this, nullptr);
    if (m_parts.platform) m_parts.platform->setHandler({});
}

// ---- account --------------------------------------------------------------------------------------

void AppWindowManager::onController()
{
    if (m_disposed) return;
    ZidurezController *controller = this->controller();
    const std::optional<QString> user =
        controller && controller->user() ? std::optional<QString>(controller->user()->id()) : std::nullopt;
    if (user != m_userId) {
        // The last change of the old account's layout is written before its windows go.
        if (savePending() && m_userId) {
            m_saveTimer.reset();
            // Has to run while m_userId still names the old account, because save() writes nothing
            // for another id, and before m_state is emptied below.
            detach(save(*m_userId));
        }
        // Work suspended for the old account compares its copy of this number on resuming and
        // stops.
        ++m_generation;
        closeAllLive();
        m_saveTimer.reset();
        m_userId = user;
        m_restored = false;
        // Mutes scheduleSave, so that emptying the layout is not taken for an edit to be stored.
        m_loading = true;
        m_state.load(std::nullopt);
        m_loading = false;
    }
    if (m_userId && !m_restored && controller && controller->phase() == ZidurezPhase::ready) {
        // Set before the read starts: the controller can report further changes while it runs, and
        // a second restore would open the windows twice.
        m_restored = true;
        detach(restore(this, *m_userId));
    }
}

QCoro::Task<> AppWindowManager::restore(QPointer<AppWindowManager> self, QString userId)
{
    const int generation = self->m_generation;
    std::shared_ptr<AppWindowsStore> store = self->m_parts.store;
    // Stays set across the read, so canOpen() refuses new windows and scheduleSave cannot lead to
    // the stored layout being overwritten before it has been loaded.
    self->m_loading = true;
    std::optional<QString> text;
    try {
        if (store) {
            QCoro::Task<std::optional<QString>> read = store->read(userId);
            text = co_await std::move(read);
        }
    } catch (...) {
        if (self && self->m_generation == generation) self->m_loading = false;
        throw;
    }
    if (!self) co_return;
    // After a switch of account the flag may belong to a newer restore, so an outdated one leaves
    // it alone.
    if (self->m_generation == generation) self->m_loading = false;
    if (self->m_disposed || self->m_generation != generation || self->m_userId != userId) co_return;
    self->m_loading = true;
    self->m_state.load(text);
    self->m_loading = false;
    // A copy, because spawn() emits changed() and a listener may edit the layout or even delete
    // the manager; hence also the check before each spawn.
    const std::vector<WindowRecord> records = self->m_state.windows();
    for (const WindowRecord &record : records) {
        if (!self || self->m_generation != generation) co_return;
        self->spawn(record, false, false);
    }
}

// ---- saving ---------------------------------------------------------------------------------------

void AppWindowManager::scheduleSave()
{
    if (m_loading || !m_userId || m_disposed || !m_parts.clock) return;
    QPointer<AppWindowManager> self = this;
    const QString userId = *m_userId;
    // Replacing the timer restarts the delay, so a burst of changes, such as a window being
    // dragged, ends in one write.
    m_saveTimer = m_parts.clock->singleShot(m_parts.saveDelay, [self, userId] {
        if (self) detach(self->save(userId));
    });
}

QCoro::Task<> AppWindowManager::save(QString userId)
{
    if (m_userId != userId || !m_parts.store) co_return;
    // Encoded now: the write belongs to this account's layout as it stands.
    QCoro::Task<> write = m_parts.store->write(userId, m_state.encode());
    co_await std::move(write);
}

QCoro::Task<> AppWindowManager::flushSave()
{
    if (!savePending() || !m_userId) co_return;
    m_saveTimer.reset();
    QCoro::Task<> saving = save(*m_userId);
    co_await std::move(saving);
}

// ---- opening --------------------------------------------------------------------------------------

bool AppWindowManager::canOpen() const
{
    return !m_disposed && controller() && controller()->user() &&
           !atWindowLimit() && !m_loading;
}

bool AppWindowManager::atWindowLimit() const { return int(m_state.windows().size()) >= AppWindowsState::kMaxWindows; }

QCoro::Task<bool> AppWindowManager::open(WindowSeed seed, bool atMouse)
{
    if (!canOpen()) co_return false;
    // The record comes first because spawn() needs its key, and the callbacks set up there look
    // the record up by that key.
    const WindowRecord record = m_state.add(seed);
    if (!spawn(record, true, atMouse)) {
        // No window could be made: nothing to reopen later either.
        m_state.remove(record.key);
        co_return false;
    }
    co_return true;
}

bool AppWindowManager::spawn(const WindowRecord &record, bool activate, bool atMouse)
{
    if (!m_parts.windowFactory) return false;
    const QSize size = record.frame ? QSize(qRound(record.frame->w), qRound(record.frame->h))
                                    : QSize(kDefaultWidth, kDefaultHeight);
    QPointer<AppWindowManager> self = this;
    const QString key = record.key;
    // A key can be live again with a new window, so the serial tells the two apart in callbacks
    // that arrive late.
    const quint64 serial = ++m_serial;
    std::shared_ptr<AppNativeWindow> window = m_parts.windowFactory->create(
        [self, key] {
            if (self) detach(self->requestClose(key));
        },
        [self, key, serial] {
            if (self) self->onDestroyed(key, serial);
        },
        size, QStringLiteral("Zidurez"));
    if (!window) return false;

    auto slot = std::make_shared<AppWindowSlot>();
    slot->key = key;
    slot->seed = record.seed;
    // Both callbacks look the record up at the time of the call instead of keeping it, so they see
    // the latest seed. Once the record is gone, reads give nothing and writes are dropped.
    slot->tabsStore = std::make_shared<WindowTabsStore>(
        [self, key]() -> std::optional<QString> {
            const WindowRecord *current = self ? self->m_state.byKey(key) : nullptr;
            if (!current) return std::nullopt;
            return current->seed.tabsJson();
        },
        [self, key](const QString &text) {
            const WindowRecord *current = self ? self->m_state.byKey(key) : nullptr;
            if (current) self->m_state.update(key, std::nullopt, current->seed.withTabsJson(text));
        });
    slot->onPage = [self, key](std::optional<int> page) {
        const WindowRecord *current = self ? self->m_state.byKey(key) : nullptr;
        if (current && current->seed.page != page) self->m_state.update(key, std::nullopt, current->seed.copyWith(page));
    };
    // Weak, so a slot still held elsewhere does not keep the native window alive.
    std::weak_ptr<AppNativeWindow> weakWindow = window;
    slot->onTitle = [weakWindow](const QString &title) {
        if (std::shared_ptr<AppNativeWindow> native = weakWindow.lock())
            native->setTitle(title.isEmpty() ? QStringLiteral("Zidurez") : title + kTitleSuffix);
    };

    m_live.push_back(LiveAppWindow{key, window, slot, serial});
    emit changed();

    const std::optional<WindowFrame> frame = record.frame;
    const int generation = m_generation;
    // By the time the action runs the window may be gone, replaced under the same key or left from
    // another account, which is what the generation, key and serial checks exclude.
    afterFrame([self, key, serial, activate, atMouse, frame, generation] {
        if (!self || self->m_generation != generation) return;
        const LiveAppWindow *live = self->liveByKey(key);
        if (!live || live->serial != serial) return;
        detach(place(self, key, serial, activate, atMouse, frame, generation));
    });
    return true;
}

QCoro::Task<> AppWindowManager::place(QPointer<AppWindowManager> self, QString key, quint64 serial, bool activate,
                                      bool atMouse, std::optional<WindowFrame> frame, int generation)
{
    const LiveAppWindow *live = self ? self->liveByKey(key) : nullptr;
    if (!live || !self->m_parts.platform) co_return;
    std::shared_ptr<WindowPlatform> platform = self->m_parts.platform;
    const qint64 viewId = live->window->viewId();
    try {
        QCoro::Task<std::optional<WindowFrame>> setup = platform->setup(viewId, activate, atMouse, frame);
        const std::optional<WindowFrame> placed = co_await std::move(setup);
        if (!self || !placed || self->m_generation != generation) co_return;
        // Looked up again, because changes to m_live during the wait can invalidate the earlier
        // pointer. The frame the platform answered with then replaces the one in the record.
        live = self->liveByKey(key);
        if (live && live->serial == serial) self->m_state.update(key, placed);
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Ventanas: no se pudo colocar la ventana (%1)").arg(QString::fromUtf8(error.what()));
    }
}

// ---- closing --------------------------------------------------------------------------------------

QCoro::Task<bool> AppWindowManager::requestClose(QString key) { return closeWindow(this, std::move(key)); }

QCoro::Task<bool> AppWindowManager::closeShortcut(std::optional<qint64> viewId)
{
    return closeByShortcut(this, viewId);
}

QCoro::Task<> AppWindowManager::flushEdits() { return runFlush(m_parts.flushEdits); }

// The order matters: edits are flushed while the record still exists, then the record is removed,
// the layout is written, and the native window goes last. The answer is false when the window is
// unknown, already closing, held open by its slot or overtaken by an account change.
QCoro::Task<bool> AppWindowManager::closeWindow(QPointer<AppWindowManager> self, QString key)
{
    const LiveAppWindow *live = self ? self->liveByKey(key) : nullptr;
    if (!live || self->m_closing.contains(key)) co_return false;
    const std::shared_ptr<AppWindowSlot> slot = live->slot;
    const qint64 viewId = live->window->viewId();
    if (slot->canClose && !slot->canClose()) {
        QCoro::Task<> front = bringToFront(self->m_parts.platform, viewId);
        co_await std::move(front);
        co_return false;
    }
    const int generation = self->m_generation;
    // Turns away a second close request during the waits and keeps frameChanged from updating the
    // record. The key is released again in retire() or onDestroyed().
    self->m_closing.insert(key);
    QCoro::Task<> flush = self->flushEdits();
    co_await std::move(flush);
    // Another account's layout may hold the same key by now; it is not this window's.
    if (!self || self->m_generation != generation) co_return false;
    self->m_state.remove(key);
    QCoro::Task<> saved = self->flushSave();
    co_await std::move(saved);
    if (self) self->retire(key);
    co_return true;
}

QCoro::Task<bool> AppWindowManager::closeByShortcut(QPointer<AppWindowManager> self, std::optional<qint64> viewId)
{
    if (!self) co_return false;
    const LiveAppWindow *live = self->liveByViewId(viewId);
    // No id, or one that matches no live window, means the main window.
    const std::shared_ptr<AppWindowSlot> slot = live ? live->slot : self->m_mainSlot;
    // A tab goes before its window: the shortcut stops here if the slot reports that it closed
    // one.
    if (slot->closeActiveTab && slot->closeActiveTab()) co_return true;
    if (live) {
        QCoro::Task<bool> close = self->requestClose(live->key);
        const bool closed = co_await std::move(close);
        co_return closed;
    }
    // Taken before the wait, because the manager may be gone when the guard answers.
    std::shared_ptr<WindowPlatform> platform = self->m_parts.platform;
    QCoro::Task<bool> guard = mainMayClose(self);
    if (!co_await std::move(guard)) co_return false;
    if (platform) {
        QCoro::Task<> close = platform->closeMain();
        co_await std::move(close);
    }
    co_return true;
}

QCoro::Task<bool> AppWindowManager::mainMayClose(QPointer<AppWindowManager> self)
{
    // Without a manager there is nothing left to guard, so the main window may go.
    if (!self) co_return true;
    // The main window is guarded like a view window: work in progress keeps it open and typing is
    // written before it goes.
    const std::shared_ptr<AppWindowSlot> slot = self->m_mainSlot;
    if (slot->canClose && !slot->canClose()) {
        QCoro::Task<> front = bringToFront(self->m_parts.platform, 0);
        co_await std::move(front);
        co_return false;
    }
    QCoro::Task<> flush = self->flushEdits();
    co_await std::move(flush);
    co_return true;
}

QCoro::Task<Value> AppWindowManager::answerPlatform(QPointer<AppWindowManager> self, QString method, ValueMap arguments)
{
    if (!self || self->disposed()) co_return Value();
    const std::optional<qint64> viewId = viewIdIn(arguments);
    if (method == QLatin1String("keyWindow")) {
        if (viewId) self->setKeyView(*viewId);
        co_return Value();
    }
    if (method == QLatin1String("frameChanged")) {
        const LiveAppWindow *live = self->liveByViewId(viewId);
        const Value *frameValue = std::as_const(arguments).find(QStringLiteral("frame"));
        const std::optional<WindowFrame> frame = frameValue ? WindowFrame::fromValue(*frameValue) : std::nullopt;
        // A frame reported during closing is ignored, as the record is about to be removed.
        if (live && frame && !self->m_closing.contains(live->key)) self->m_state.update(live->key, frame);
        co_return Value();
    }
    if (method == QLatin1String("mainShouldClose")) {
        QCoro::Task<bool> guard = mainMayClose(self);
        const bool may = co_await std::move(guard);
        co_return Value(may);
    }
    if (method == QLatin1String("willQuit")) {
        // Writes a layout change whose delay has not run out yet; the reply comes after the write
        // has finished.
        QCoro::Task<> flush = self->flushSave();
        co_await std::move(flush);
        co_return Value(true);
    }
    if (method == QLatin1String("menu")) {
        const Value *action = std::as_const(arguments).find(QStringLiteral("action"));
        const QString name = action && action->isString() ? action->toString() : QString();
        if (name == QLatin1String("newWindow")) {
            QCoro::Task<bool> open = self->open(WindowSeed());
            const bool opened = co_await std::move(open);
            co_return Value(opened);
        }
        if (name == QLatin1String("closeWindow")) {
            QCoro::Task<bool> close = self->closeShortcut(viewId);
            const bool closed = co_await std::move(close);
            co_return Value(closed);
        }
        co_return Value(false);
    }
    co_return Value();
}

void AppWindowManager::retire(const QString &key)
{
    const LiveAppWindow *live = liveByKey(key);
    if (!live) return;
    std::shared_ptr<AppNativeWindow> window = live->window;
    // Removed from m_live first and destroyed after a frame, so that listeners of changed() can
    // let go of the window before it is destroyed. The lambda below shares ownership in the
    // meantime, even if the manager is deleted.
    removeLive(key);
    emit changed();
    QPointer<AppWindowManager> self = this;
    afterFrame([self, window, key] {
        window->destroy();
        if (self) self->m_closing.remove(key);
    });
}

void AppWindowManager::onDestroyed(const QString &key, quint64 serial)
{
    const LiveAppWindow *live = liveByKey(key);
    // A late notice from an older window with this key must not remove its successor. After
    // retire() there is no live entry, and just the closing mark is cleared. The record in m_state
    // is left alone.
    if (live && live->serial != serial) return;
    m_closing.remove(key);
    if (!live) return;
    removeLive(key);
    emit changed();
}

void AppWindowManager::closeAllLive()
{
    // Keys are copied first, because retire() erases from m_live and would invalidate both the
    // iteration and a reference to the key.
    std::vector<QString> keys;
    for (const LiveAppWindow &live : m_live) keys.push_back(live.key);
    for (const QString &key : keys) retire(key);
}

void AppWindowManager::removeLive(const QString &key)
{
    m_live.erase(std::remove_if(m_live.begin(), m_live.end(), [&](const LiveAppWindow &w) { return w.key == key; }),
                 m_live.end());
}

// ---- queries --------------------------------------------------------------------------------------

bool AppWindowManager::isKey(qint64 viewId) const
{
    // With no key view reported, or one whose window has closed, the main window counts as key. If
    // view 7 was key and is gone, isKey(0) is true and isKey(7) false.
    if (!m_keyView || (*m_keyView != 0 && !liveByViewId(*m_keyView))) return viewId == 0;
    return viewId == *m_keyView;
}

const LiveAppWindow *AppWindowManager::liveByViewId(std::optional<qint64> viewId) const
{
    if (!viewId) return nullptr;
    for (const LiveAppWindow &live : m_live)
        if (live.window->viewId() == *viewId) return &live;
    return nullptr;
}

const LiveAppWindow *AppWindowManager::liveByKey(const QString &key) const
{
    for (const LiveAppWindow &live : m_live)
        if (live.key == key) return &live;
    return nullptr;
}

std::vector<LiveAppWindow> AppWindowManager::liveWindows() const
{
    // Follows the order of the layout, not of m_live. A window whose record has been removed but
    // which is not yet retired is left out.
    std::vector<LiveAppWindow> ordered;
    for (const WindowRecord &record : m_state.windows())
        if (const LiveAppWindow *live = liveByKey(record.key)) ordered.push_back(*live);
    return ordered;
}

void AppWindowManager::setKeyView(qint64 viewId)
{
    if (m_keyView == viewId) return;
    m_keyView = viewId;
    emit keyViewChanged();
}

void AppWindowManager::afterFrame(std::function<void()> action)
{
    // Without a frame hook the action waits for a later turn of the event loop, so it does not run
    // inside the caller.
    if (m_parts.afterFrame) m_parts.afterFrame(std::move(action));
    else QTimer::singleShot(0, std::move(action));
}

// ---- start-up -------------------------------------------------------------------------------------

namespace {

// Drops the refusals of dialog windows and passes every other report on.
struct InWindowDialogErrorFilter {
    zengine::ErrorHandler previous;

    void operator()(const zengine::ErrorReport &report) const
    {
        try {
            // Rethrowing is how the type behind an exception_ptr can be tested. Reports that hold
            // no exception or another type go on to the code after the try, so an exception thrown
            // by the next handler is not swallowed.
            if (report.exception) std::rethrow_exception(report.exception);
        } catch (const InWindowDialogsOnly &) {
            return;
        } catch (...) {
        }
        if (previous) previous(report);
        else zengine::presentErrorReport(report);
    }
};

} // namespace

void installInWindowDialogErrorFilter(zengine::Engine *engine)
{
    // The target check keeps a second call from wrapping the filter in itself.
    if (!engine || engine->errorHandler().target<InWindowDialogErrorFilter>()) return;
    engine->setErrorHandler(InWindowDialogErrorFilter{engine->errorHandler()});
}

bool enableViewWindowing(zengine::Engine *engine)
{
    QString failure;
    if (!engine) failure = QStringLiteral("no engine");
    else if (engine->isShutDown()) failure = QStringLiteral("engine shut down");
    if (failure.isEmpty()) {
        engine->setMultiViewEnabled(true);
        try {
            // Dialogs, menus and sheets are overlays inside the window that opens them; a request for
            // a dialog of its own is refused, quietly.
            const std::shared_ptr<zengine::WindowingOwner> current = engine->windowingOwner();
            // Wraps the current owner once; a repeated call finds the wrapper in place already.
            if (!dynamic_cast<InWindowDialogsOwner *>(current.get()))
                engine->setWindowingOwner(std::make_shared<InWindowDialogsOwner>(current));
            installInWindowDialogErrorFilter(engine);
            // Read back, because the engine may not have accepted the setting; it is then switched
            // off below, as after an exception.
            if (engine->isMultiViewEnabled()) return true;
            failure = QStringLiteral("multi-view refused");
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
        engine->setMultiViewEnabled(false);
    }
    qDebug().noquote() << QStringLiteral("Ventanas: API no disponible (%1)").arg(failure);
    return false;
}

QCoro::Task<AppWindowManager *> installAppWindows(AppContext *context)
{
    QPointer<AppContext> alive = context;
    zengine::Engine *engine = context ? context->engine() : nullptr;
    if (!engine || !context->controller()) co_return nullptr;
    auto platform = std::make_shared<ChannelWindowPlatform>(engine->messenger());
    QCoro::Task<bool> ask = platform->multiViewSupported();
    const bool supported = co_await std::move(ask);
    // Checked and fetched again after the wait: the context may have been deleted or have lost its
    // controller, and the earlier engine pointer may be stale.
    if (!alive || !supported || !alive->controller()) co_return nullptr;
    engine = alive->engine();
    if (!enableViewWindowing(engine)) co_return nullptr;

    AppWindowManager::Parts parts;
    parts.controller = alive->controller();
    parts.platform = platform;
    parts.windowFactory = std::make_shared<EngineWindowFactory>(engine);
    parts.store = std::make_shared<FileAppWindowsStore>(alive->prefsFolder());
    parts.clock = &alive->clock();
    // The lambda is no coroutine itself: it passes on the task of flushAll, or one that ends at
    // once when the context is gone.
    parts.flushEdits = [alive]() -> QCoro::Task<> {
        if (alive) return alive->environment().autosavers().flushAll();
        return runFlush({});
    };
    QPointer<zengine::Engine> weakEngine = engine;
    parts.afterFrame = [weakEngine](std::function<void()> action) {
        // With the engine gone the action still runs from a timer, which retire() needs to destroy
        // its window.
        if (weakEngine) weakEngine->addPostFrameCallback(std::move(action));
        else QTimer::singleShot(0, std::move(action));
    };
    // The context becomes the parent and so owns the manager; the returned pointer is not for the
    // caller to delete.
    co_return new AppWindowManager(std::move(parts), alive);
}

} // namespace zidurez
