// The content editors of documents and tasks, their close guard, the read-only notice, the conflict
// review and the tap target that starts editing.

#include "app/editor/resource_editor.h"
#include "app/editor/synthetic_editor.h"

#include "app/core/clock.h"
#include "app/core/detach.h"
#include "app/data/durable_queue.h"
#include "app/data/pending_operation.h"
#include "app/editor/editor_chrome.h"
#include "app/editor/editor_conflict_dialog.h"
#include "app/editor/editor_draft_journal.h"
#include "app/editor/editor_quarantine_panel.h"
#include "app/editor/editor_session.h"
#include "app/editor/native/codec/task_content_gate.h"
#include "app/editor/native/editor_flag.h"
#include "app/editor/native/ui/editor_shared.h"
#include "app/editor/native/ui/native_editor_host.h"
#include "app/editor/native_content_view.h"
#include "app/editor/unreadable_content_notice.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/presentation/documents/rich_content.h"
#include "app/presentation/zidurez_app/frame_chrome.h"
#include "app/state/editor_projection_inputs.h"
#include "app/state/unsaved_work.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/taskwindow/task_window_mirror.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_plain_label.h"
#include "app/ui/mv_tokens.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_observable.h"
#include "app/ui/mv_pop_guard.h"
#include "app/ui/mv_route.h"
#include "app/ui/mv_toast.h"
#include "app/ui/mv_tokens.h"
#include "app/ui/zidurez_palette.h"

#include "engine/engine.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace zidurez {

namespace {

MvButton *editorStatusButton(const QString &key, const QString &text, std::function<void()> run, QWidget *parent,
                             MvButtonSize size = MvButtonSize::md) {
    auto *button = new MvButton(text, parent);
    button->setObjectName(key);
    button->setVariant(MvButtonVariant::ghost);
    button->setSize(size);
    button->setOnPressed(std::move(run));
    return button;
}

void copyToClipboard(const QString &text) {
    if (QClipboard *clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
}

// Whether the signed-in user may edit this content now. Takes no widget: the session's save step
// asks it too, and may outlive the editor that started it.
bool canEditContent(const ZidurezController *c, bool document, const QString &id) {
    if (!c) return false;
    if (document) {
        // A document that left the workspace (deleted) keeps its last capability: the right went
        // with it all the same. One still being created is looked up by its new id elsewhere.
        if (!DurableQueue::isTempId(id) &&
            std::none_of(c->documents().begin(), c->documents().end(), [&](const TaskDocument &d) { return d.id() == id; }))
            return false;
        return c->canEditDocument(id);
    }
    for (const TaskItem &task : c->tasks()) {
        if (task.id() != id) continue;
        if (auto *mirror = qobject_cast<const TaskWindowMirror *>(c))
            return mirror->taskId() == task.id() && mirror->_cap(QStringLiteral("edit"));
        return c->canEditTask(task);
    }
    return false;
}

// A session whose editor is gone: its host's last hand-over has reached it; it stays until what it
// holds is stored (or its flush gives up), then goes.
QCoro::Task<> retireSession(QPointer<EditorSession> session) {
    if (!session) co_return;
    auto flushing = session->flush();
    co_await std::move(flushing);
    if (!session) co_return;
    session->dispose();
    session->deleteLater();
}

PendingKind pendingKindOf(ResourceEditor::Kind kind) {
    return kind == ResourceEditor::Kind::document ? PendingKind::document : PendingKind::task;
}

QCoro::Task<> withdrawUnsentContent(std::shared_ptr<DurableQueue> queue, PendingKind kind, QString id, int status) {
    try {
        auto withdrawing = queue->withdrawContent(kind, id, status);
        co_await std::move(withdrawing);
    } catch (...) {
        // Left queued: the server refuses it, and the session still holds the draft.
    }
}

QCoro::Task<> forgetKeptContent(std::shared_ptr<DurableQueue> queue, PendingKind kind, QString id, QStringList texts) {
    try {
        auto discarding = queue->discardKeptContent(kind, id, texts);
        co_await std::move(discarding);
    } catch (...) {
        // Still kept: Settings -> Sync offers it.
    }
}

// With the right back, the draft taken back is recorded in the queue again; once it is, the copy
// kept on the device meanwhile has done its part.
QCoro::Task<> recordAgainThenForgetKept(QPointer<EditorSession> session, std::shared_ptr<DurableQueue> queue,
                                        PendingKind kind, QString id, QString takenBack) {
    if (!session) co_return;
    auto retrying = session->retry();
    co_await std::move(retrying);
    if (!session || session->hasUnpersisted()) co_return;
    auto forgetting = forgetKeptContent(std::move(queue), kind, std::move(id), {takenBack, session->currentHtml()});
    co_await std::move(forgetting);
}

} // namespace

// ---- read-only notice -----------------------------------------------------------------------------

TaskContentReadOnlyNotice::TaskContentReadOnlyNotice(QString content, QWidget *parent)
    : QWidget(parent), m_content(std::move(content)) {
    setObjectName(QStringLiteral("task-content-readonly-notice"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(mvPlainLabel(
        tr("This content uses formatting the app editor doesn't support yet. Edit it on the web so you don't lose it."),
        MvText::small(QColor()).size, QColor::fromRgba(0xFFC98A1B), this));
    layout->addSpacing(8);
    QPointer<TaskContentReadOnlyNotice> self(this);
    layout->addWidget(editorStatusButton(QStringLiteral("task-content-readonly-copy"), tr("Copy"), [self] {
        if (self) copyToClipboard(self->m_content);
    }, this, MvButtonSize::sm), 0, Qt::AlignLeft);
    layout->addSpacing(4);
    layout->addWidget(mvPlainLabel(tr("The original content stays saved."), MvText::caption(QColor()).size,
                                   ZidurezPalette::of(this).textFaint, this));
}

// ---- close guard ----------------------------------------------------------------------------------

EditorCloseGuard::EditorCloseGuard(QWidget *page) : QObject(page), m_page(page) {}

void EditorCloseGuard::setSession(EditorSession *session) { m_session = session; }

EditorSession *EditorCloseGuard::session() const { return m_session; }

bool EditorCloseGuard::canClose() const {
    // A stranded draft that was copied no longer holds the panel.
    if (const auto *editor = qobject_cast<const ResourceEditor *>(m_page.data())) return !editor->hasUnpersisted();
    return !m_session || !m_session->hasUnpersisted();
}

void EditorCloseGuard::attach() {
    if (m_route || !m_page) return;
    auto *route = mvEnclosingRoute<MvRouteBarrier>(m_page);
    if (!route) return;
    m_route = route;
    QPointer<EditorCloseGuard> self(this);
    QPointer<MvRouteBarrier> held(route);
    MvPopGuard::install(route, route->page(), [self, held] {
        if (!held) return;
        if (!self) {
            held->pop();
            return;
        }
        self->attempt(held);
    });
}

void EditorCloseGuard::warn() {
    if (!m_page) return;
    MvToastOptions options;
    options.tone = MvTone::warning;
    const auto *editor = qobject_cast<const ResourceEditor *>(m_page.data());
    MvToast::show(m_page,
                  editor && editor->strandedDraft() ? tr("This draft can no longer be saved here. Copy it or discard it before closing.")
                                                    : tr("Save the draft on this device before closing."),
                  options);
}

void EditorCloseGuard::attempt(MvRouteBarrier *route) {
    if (!route) return;
    if (canClose()) {
        route->pop();
        return;
    }
    if (m_session && m_session->hostDirty()) {
        detach(flushThenClose(QPointer<EditorCloseGuard>(this), QPointer<MvRouteBarrier>(route)));
        return;
    }
    warn();
}

QCoro::Task<> EditorCloseGuard::flushThenClose(QPointer<EditorCloseGuard> self, QPointer<MvRouteBarrier> route) {
    QPointer<EditorSession> session = self->m_session;
    if (!session) co_return;
    auto flushing = session->flush();
    const bool stored = co_await std::move(flushing);
    if (!self || !route) co_return;
    if (!stored) {
        self->warn();
        co_return;
    }
    afterFrame(self->m_page, [self, route] {
        // The guard asks again: something typed meanwhile keeps the panel open.
        if (self && route) self->attempt(route);
    });
}

void closeContentPanel(QWidget *context) {
    if (auto *route = mvEnclosingRoute<MvRouteBarrier>(context)) route->pop();
}

// ---- the editors ----------------------------------------------------------------------------------

ResourceEditor::ResourceEditor(Options options, QWidget *parent) : ResourceEditor(Kind::document, std::move(options), parent) {}

TaskContentEditor::TaskContentEditor(Options options, QWidget *parent)
    : ResourceEditor(Kind::task, std::move(options), parent) {}

ResourceEditor::ResourceEditor(Kind kind, Options options, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_options(std::move(options)) {
    setObjectName(kind == Kind::document ? QStringLiteral("resource-editor") : QStringLiteral("task-content-editor"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_status = new QVBoxLayout();
    m_status->setSpacing(4);
    layout->addLayout(m_status);
    m_contentLayout = new QVBoxLayout();
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_contentLayout, m_options.shrinkWrap ? 0 : 1);
    m_guard = new EditorCloseGuard(this);
    if (m_options.controller)
        connect(m_options.controller, &ZidurezController::changed, this, &ResourceEditor::refresh);
    joinEngineFlush();
    startSession();
}

void ResourceEditor::joinEngineFlush() {
    if (m_joinedEngineFlush) return;
    zengine::Engine *engine = zengine::Engine::of(parentWidget() ? parentWidget() : this);
    if (!engine) return;
    m_joinedEngineFlush = true;
    QPointer<ResourceEditor> self(this);
    engine->addFlushHandler(this, [self]() -> QCoro::Task<> {
        if (!self) co_return;
        auto flushed = self->flush();
        co_await std::move(flushed);
    });
}

std::optional<QString> ResourceEditor::liveName() const {
    const ZidurezController *c = m_options.controller;
    if (!c) return std::nullopt;
    if (m_kind == Kind::document) {
        for (const TaskDocument &document : c->documents())
            if (document.id() == m_options.documentId) return document.title().trimmed().isEmpty() ? QString() : document.title();
        return std::nullopt;
    }
    for (const TaskItem &task : c->tasks())
        if (task.id() == m_options.documentId) return task.title().trimmed().isEmpty() ? QString() : task.title();
    return std::nullopt;
}

QString ResourceEditor::draftName() const {
    // An item that left the workspace is named as it was last seen here.
    const QString name = liveName().value_or(m_lastName);
    if (!name.isEmpty()) return name;
    return m_kind == Kind::document ? tr("Untitled document") : tr("Untitled task");
}

ResourceEditor::~ResourceEditor() {
    m_tearingDown = true;
    if (AppContext *context = AppContext::of(this)) context->unsavedWork().unregister(this);
    if (m_options.controller) disconnect(m_options.controller, nullptr, this, nullptr);
    if (m_session) disconnect(m_session, nullptr, this, nullptr);
    // The host goes first, while the session still takes drafts: the native editor hands its
    // pending edit over as it goes, the web page its typing a little later.
    QWidget *content = m_content;
    m_content = nullptr;
    delete content;
    if (m_session) {
        // Held by the controller it writes to: gone with it at the latest.
        m_session->setParent(m_options.controller);
        detach(retireSession(m_session));
    }
}

void ResourceEditor::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    joinEngineFlush();
    m_guard->attach();
}

void ResourceEditor::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // The status lines keep their widgets: a new theme or language reaches them here.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::LanguageChange) && m_status && m_guard &&
        !m_refreshing && !m_tearingDown)
        refresh();
}

std::optional<ResourceEditor::Resource> ResourceEditor::resource() const {
    ZidurezController *c = m_options.controller;
    if (!c) return std::nullopt;
    if (m_kind == Kind::document) {
        for (const TaskDocument &document : c->documents())
            if (document.id() == m_options.documentId)
                return Resource{document.id(), document.content(), document.contentRevision(), {}};
        return std::nullopt;
    }
    for (const TaskItem &task : c->tasks())
        if (task.id() == m_options.documentId)
            return Resource{task.id(), task.content().value_or(QString()), 0, task.updatedAt().value_or(QString())};
    return std::nullopt;
}

bool ResourceEditor::canEdit() const {
    return canEditContent(m_options.controller, m_kind == Kind::document, m_options.documentId);
}

bool ResourceEditor::lossConfirmed(bool found) const {
    const ZidurezController *c = m_options.controller;
    return c && m_session && c->user() && m_session->epoch() == c->sessionEpoch() && !c->accessChangePending() &&
           (!found || !canEdit());
}

void ResourceEditor::takeBackUnsent(bool found) {
    ZidurezController *c = m_options.controller;
    // Typing the host has not handed over yet comes first: it is newer than anything queued.
    if (m_tookBack || !m_session || !c || m_session->hostDirty() || !lossConfirmed(found)) return;
    const std::shared_ptr<DurableQueue> &queue = c->queue();
    if (!queue) return;
    const PendingKind kind = pendingKindOf(m_kind);
    const QString id = m_session->resourceId();
    const std::optional<QString> unsent = queue->unsentContent(kind, id);
    if (!unsent) return;
    m_tookBack = true;
    m_takenBack = *unsent;
    // Recorded it cannot be without the right: it waits in the session's journal, failed, as
    // stranded typing does. What the journal already holds is newer and stays.
    if (!m_session->hasUnpersisted()) m_session->capture(*unsent);
    // Here the draft is offered where it was typed: no toast needs to name it too.
    c->dropKeptDraftNotices(kind, id);
    detach(withdrawUnsentContent(queue, kind, id, found ? 403 : 404));
}

void ResourceEditor::holdTyping() {
    m_holdingTyping = true;
    // What the server refused of this item meanwhile is offered here once the user pauses, with
    // everything typed since: no toast names it too (nor says it is kept elsewhere).
    if (ZidurezController *c = m_options.controller; c && m_session)
        c->dropKeptDraftNotices(pendingKindOf(m_kind), m_session->resourceId());
}

bool ResourceEditor::holdsUnsentDraft() const {
    // Once taken back, the session alone holds it: a save still on its way is left to its answer.
    if (hasUnpersisted() || m_tookBack) return hasUnpersisted();
    const ZidurezController *c = m_options.controller;
    if (!m_session || !c || !c->queue()) return false;
    return c->queue()->unsentContent(pendingKindOf(m_kind), m_session->resourceId()).has_value();
}

EditorSession *ResourceEditor::session() const { return m_session; }

NativeEditorHost *ResourceEditor::host() const { return m_host; }

bool ResourceEditor::hasUnpersisted() const {
    return m_session && m_session->hasUnpersisted() && !(m_stranded && m_strandedCopied);
}

QString ResourceEditor::copyDraftText() { return tr("Copy draft"); }

QString ResourceEditor::discardDraftText() { return tr("Discard draft"); }

QString ResourceEditor::strandedDraftText() {
    return tr("This draft can no longer be saved here. Copy it before you discard it.");
}

QCoro::Task<bool> ResourceEditor::confirmDiscardDraft(QWidget *context) {
    MvConfirmOptions options;
    options.destructive = true;
    auto asking = showMvConfirm(context, [] {
        return MvConfirmTexts{discardDraftText(), tr("What you typed here will be lost."), tr("Discard"), tr("Keep")};
    }, options);
    co_return co_await std::move(asking);
}

void ResourceEditor::copyStrandedDraft() {
    if (!m_stranded || !m_session) return;
    copyToClipboard(m_session->currentHtml());
    // The draft stays on the screen (Discard asks before it goes), but with its copy on the
    // clipboard it no longer holds anything open.
    m_strandedCopied = true;
    pendingChanged();
}

QCoro::Task<> ResourceEditor::discardStrandedDraft() {
    if (!m_stranded || !m_session) co_return;
    QPointer<ResourceEditor> self(this);
    QPointer<EditorSession> session = m_session;
    auto asking = confirmDiscardDraft(this);
    const bool confirmed = co_await std::move(asking);
    // Only the draft that was asked about, and only while it still cannot be stored.
    if (!confirmed || !self || !session || self->m_session != session || !self->m_stranded) co_return;
    // The copy the device keeps of what was taken back goes with it, before the workspace's copy
    // is asked to show the server's content (it lays what the device keeps over it).
    const ZidurezController *c = self->m_options.controller;
    if (const std::optional<QString> takenBack = std::exchange(self->m_takenBack, std::nullopt); takenBack && c && c->queue()) {
        auto forgetting = forgetKeptContent(c->queue(), pendingKindOf(self->m_kind), session->resourceId(),
                                            {*takenBack, session->currentHtml()});
        co_await std::move(forgetting);
        if (!self || !session || self->m_session != session) co_return;
    }
    session->abandonDraft();
    // The workspace's copy of an item still there showed the typing while the queue held it: it
    // shows the server's content again.
    if (ZidurezController *c = self->m_options.controller; c && self->resource())
        c->showServerContent(pendingKindOf(self->m_kind), session->resourceId(), session->initialHtml());
}

void ResourceEditor::startSession() {
    if (m_session) {
        disconnect(m_session, nullptr, this, nullptr);
        m_session->dispose();
        m_session->deleteLater();
        m_session = nullptr;
    }
    m_guard->setSession(nullptr);
    m_tookBack = false;
    m_takenBack.reset();
    m_strandedCopied = false;
    const std::optional<Resource> found = resource();
    ZidurezController *c = m_options.controller;
    if (!found || !c) {
        refresh();
        return;
    }
    const qint64 epoch = c->sessionEpoch();
    BlockIdCounter ids;
    m_issues = inspectTaskContent(found->content, nativeEditorInUse(this), ids);
    // A new base for this session; a save step of the old one keeps its own.
    m_base = std::make_shared<QString>(found->content);
    QPointer<ResourceEditor> self(this);
    QPointer<ZidurezController> controller(c);
    const QString id = found->id;
    const bool document = m_kind == Kind::document;
    const QString kindName = document ? QStringLiteral("document") : QStringLiteral("task");
    EditorSession::Callbacks callbacks;
    // The save steps hold no pointer to this widget: a session outlives its editor until what it
    // holds is stored.
    if (document) {
        callbacks.persist = [controller, epoch](QString resourceId, QString html, qint64 revision) -> QCoro::Task<bool> {
            if (!controller || controller->sessionEpoch() != epoch || !controller->canEditDocument(resourceId))
                co_return false;
            // The session's own revision: a foreign save since then must come back as a conflict,
            // never be overwritten (the queue moves the base past this device's own writes).
            auto write = controller->enqueueDocument(resourceId, html, revision);
            co_return co_await std::move(write);
        };
    } else {
        callbacks.persist = [controller, epoch, base = m_base](QString resourceId, QString html, qint64) -> QCoro::Task<bool> {
            if (!controller || controller->sessionEpoch() != epoch) co_return false;
            auto write = controller->enqueueTaskContent(resourceId, html, *base);
            const bool stored = co_await std::move(write);
            if (stored) *base = html;
            co_return stored;
        };
    }
    callbacks.isCurrent = [controller, document, id](qint64 sessionEpoch) {
        return controller && controller->sessionEpoch() == sessionEpoch && canEditContent(controller, document, id);
    };
    callbacks.sameEpoch = [controller](qint64 sessionEpoch) { return controller && controller->sessionEpoch() == sessionEpoch; };
    callbacks.saveQuarantine = [controller, kindName, id](QString html) -> QCoro::Task<std::optional<qint64>> {
        if (!controller) co_return std::nullopt;
        auto saved = controller->saveEditorQuarantine(kindName, id, html);
        co_return co_await std::move(saved);
    };
    callbacks.discardQuarantine = [controller, kindName, id](qint64 version) -> QCoro::Task<bool> {
        if (!controller) co_return false;
        auto discarded = controller->discardEditorQuarantine(kindName, id, version);
        co_return co_await std::move(discarded);
    };
    m_session = new EditorSession(id, epoch, found->revision, found->content, std::move(callbacks), this);
    m_guard->setSession(m_session);
    m_lastUnpersisted = false;
    connect(m_session, &EditorSession::changed, this, &ResourceEditor::pendingChanged);
    detach(loadRecovery(self, m_session));
}

void ResourceEditor::restart() {
    ++m_restarts;
    startSession();
}

QCoro::Task<> ResourceEditor::loadRecovery(QPointer<ResourceEditor> self, QPointer<EditorSession> session) {
    self->m_loadingRecovery = true;
    self->m_recoveryFailed = false;
    self->m_recovered = false;
    self->refresh();
    ZidurezController *c = self->m_options.controller;
    const QString kindName = self->m_kind == Kind::document ? QStringLiteral("document") : QStringLiteral("task");
    const QString id = session ? session->resourceId() : QString();
    if (!c || !session || !c->canAccessEditorQuarantine(kindName, id)) {
        self->m_loadingRecovery = false;
        self->m_recoveryFailed = true;
        self->refresh();
        co_return;
    }
    QPointer<ZidurezController> controller(c);
    std::optional<EditorQuarantine> record;
    bool failed = false;
    try {
        auto read = c->readEditorQuarantineOrThrow(kindName, id);
        record = co_await std::move(read);
    } catch (...) {
        failed = true;
    }
    if (!self || !session || self->m_session != session || !controller || session->epoch() != controller->sessionEpoch())
        co_return;
    if (record) session->restoreQuarantine(record->html, record->version);
    self->m_loadingRecovery = false;
    self->m_recoveryFailed = failed;
    self->m_recovered = !failed && record.has_value();
    self->refresh();
}

void ResourceEditor::pendingChanged() {
    const bool unpersisted = hasUnpersisted();
    if (AppContext *context = AppContext::of(this)) {
        QPointer<ResourceEditor> self(this);
        if (unpersisted)
            context->unsavedWork().registerOwner(this, [self] { return self ? self->draftName() : QString(); }, [self] {
                if (!self || !self->m_stranded) return UnsavedWork::Reason::deviceRefused;
                return self->resource() ? UnsavedWork::Reason::accessLost : UnsavedWork::Reason::itemGone;
            });
        else context->unsavedWork().unregister(this);
    }
    if (unpersisted != m_lastUnpersisted) {
        m_lastUnpersisted = unpersisted;
        if (m_options.onUnpersistedChanged) m_options.onUnpersistedChanged(unpersisted);
    }
    refresh();
}

void ResourceEditor::setReloadGeneration(int generation) {
    if (generation == m_options.reloadGeneration) return;
    m_options.reloadGeneration = generation;
    m_acceptRemote = true;
    refresh();
}

QCoro::Task<bool> ResourceEditor::flush() {
    QPointer<EditorSession> session = m_session;
    if (!session) co_return true;
    // A draft whose save failed is tried once more: the device may take it now.
    if (session->heldOnlyInMemory() && session->journal().hasPending()) {
        auto retried = session->retry();
        co_await std::move(retried);
        if (!session) co_return false;
    }
    auto flushing = session->flush();
    co_return co_await std::move(flushing);
}

void ResourceEditor::followRemote(const QString &stored, bool queued) {
    if (m_followScheduled || queued || m_loadingRecovery || m_recovered || !m_session) return;
    if (m_session->hasLocalChanges() && !m_acceptRemote) return;
    if (m_session->hasUnpersisted() || m_session->incompatible() || stored == m_session->currentHtml()) return;
    m_followScheduled = true;
    QPointer<ResourceEditor> self(this);
    QPointer<EditorSession> session = m_session;
    afterFrame(this, [self, session] {
        if (!self) return;
        self->m_followScheduled = false;
        if (!session || self->m_session != session || session->hasUnpersisted()) return;
        if (session->hasLocalChanges() && !self->m_acceptRemote) return;
        self->m_acceptRemote = false;
        self->restart();
    });
}

void ResourceEditor::setContent(const QString &key, QWidget *widget) {
    if (key == m_contentKey) {
        delete widget;
        return;
    }
    m_contentKey = key;
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = widget;
    m_host = qobject_cast<NativeEditorHost *>(widget);
    m_webHost = qobject_cast<ZidurezEditorHost *>(widget);
    if (widget) m_contentLayout->addWidget(widget);
    if (std::exchange(m_takeFocus, false)) setFocus(Qt::OtherFocusReason);
}

QWidget *ResourceEditor::makeWebHost() {
    ZidurezEditorHost::Options options;
    QPointer<EditorSession> session = m_session;
    QPointer<ResourceEditor> self(this);
    options.html = m_session->currentHtml();
    options.revision = m_session->contentRevision();
    options.resourceId = m_session->resourceId();
    options.epoch = m_session->epoch();
    options.onChanged = [session](const QString &html) {
        if (session) session->capture(html);
    };
    options.onIncompatibleChange = [session](const QString &html) {
        if (session) session->captureIncompatible(html);
    };
    options.onDirty = [session](bool dirty) {
        if (session) session->markHostDirty(dirty);
    };
    options.attachFlush = [session](ZidurezEditorHost::FlushOperation flush) {
        if (session) session->attachHostFlush(std::move(flush));
    };
    options.onReady = [self](bool, const QStringList &) {
        if (self) self->refresh();
    };
    options.onOpenReference = [self](const QString &type, const QString &id) {
        if (self) self->openReference(type, id);
    };
    options.editable = true;
    if (m_options.controller) options.projection = m_memo.of(editorProjectionInputs(*m_options.controller));
    options.autofocus = m_options.autofocus;
    options.focusRequest = m_options.focusRequests;
    options.flow = m_options.shrinkWrap;
    if (m_options.cover) options.cover = m_options.cover(m_session->currentHtml());
    auto *host = new ZidurezEditorHost(std::move(options), this);
    host->setObjectName(QStringLiteral("web-editor-host"));
    return host;
}

QWidget *ResourceEditor::makeHost() {
    NativeEditorHost::Options options;
    QPointer<EditorSession> session = m_session;
    options.html = m_session->currentHtml();
    options.onChanged = [session](const QString &html) {
        if (session) session->capture(html);
    };
    options.onDirty = [session](bool dirty) {
        if (session) session->markHostDirty(dirty);
    };
    options.attachFlush = [session](NativeEditorHost::FlushOperation flush) {
        if (session) session->attachHostFlush(std::move(flush));
    };
    QPointer<ResourceEditor> self(this);
    options.onReady = [self](bool, const QStringList &) {
        if (self) self->refresh();
    };
    options.editable = true;
    if (m_options.controller) options.projection = m_memo.of(editorProjectionInputs(*m_options.controller));
    options.onOpenReference = [self](const QString &type, const QString &id) {
        if (self) self->openReference(type, id);
    };
    options.avoidKeyboard = m_options.fullscreen;
    options.autofocus = m_options.autofocus;
    options.focusRequest = m_options.focusRequests;
    options.flow = m_options.shrinkWrap;
    auto *host = new NativeEditorHost(std::move(options), this);
    host->setObjectName(QStringLiteral("native-editor-host"));
    if (m_session) m_session->attachNativeEditor(host->view());
    return host;
}

QCoro::Task<> ResourceEditor::flushThenReplace(QPointer<ResourceEditor> self, QPointer<EditorSession> session) {
    if (!session) co_return;
    auto flushing = session->flush();
    co_await std::move(flushing);
    if (!self) co_return;
    self->m_replacing = false;
    self->refresh();
}

void ResourceEditor::refresh() {
    if (m_tearingDown) return;
    if (m_refreshing) {
        // A change that arrives while the editor is being laid out (the host handing its typing
        // over as it is set aside) is shown right after.
        if (!m_refreshQueued) {
            m_refreshQueued = true;
            QTimer::singleShot(0, this, [this] {
                m_refreshQueued = false;
                refresh();
            });
        }
        return;
    }
    m_refreshing = true;
    ZidurezController *c = m_options.controller;
    const std::optional<Resource> found = resource();
    const bool document = m_kind == Kind::document;
    if (const std::optional<QString> name = liveName()) m_lastName = *name;
    m_fallback.clear();
    const bool wasStranded = m_stranded;
    const bool wasHeld = m_typingHeld;
    m_stranded = false;
    // Settled only once this refresh is through: a screen asked while it runs (its typing handed
    // over as the editor is set aside) sees the editor as it last was.
    m_holdingTyping = false;
    // The screen around the editor offers the stranded draft where the editor is not shown, and
    // keeps the editor in view while it is being typed into.
    const auto announce = [this, wasStranded, wasHeld] {
        m_typingHeld = m_holdingTyping;
        if (!m_stranded) m_strandedCopied = false;
        if (m_stranded != wasStranded) emit strandedChanged(m_stranded);
        if (m_typingHeld != wasHeld) emit typingHeldChanged(m_typingHeld);
    };
    const QString hostKey = (document ? QString() : QStringLiteral("task:")) + m_options.documentId + u':' +
                            (m_session ? QString::number(m_session->epoch()) : QString()) + u':' + QString::number(m_restarts);
    if (!m_session || !found || !c || !c->user() || m_session->epoch() != c->sessionEpoch()) {
        m_showEditor = false;
        m_blocked = false;
        m_conflictOp.reset();
        // A resource deleted or unshared while typing was held: the draft cannot be stored any
        // more, but it can still be copied or let go.
        if (!found) takeBackUnsent(false);
        m_stranded = !found && lossConfirmed(false) && !m_session->hostDirty() && m_session->localError();
        // Gone while it is being typed into, in this account session: the keys keep going to the
        // draft until the user pauses, as they do when a conflict or a lost right comes.
        if (m_session && c && c->user() && m_session->epoch() == c->sessionEpoch() && holdWhileTyped(hostKey)) {
            holdTyping();
            refreshStatus(false);
            m_refreshing = false;
            announce();
            return;
        }
        m_fallback = document ? tr("Document not available in this session.") : tr("Task not available in this session.");
        auto *label = mvPlainLabel(m_fallback, 13, ZidurezPalette::of(this).textSecondary, nullptr);
        label->setAlignment(Qt::AlignCenter);
        setContent(QStringLiteral("unavailable"), label);
        refreshStatus(found.has_value());
        m_refreshing = false;
        announce();
        return;
    }
    // The queued writes of this content.
    m_blocked = false;
    m_conflictOp.reset();
    bool queued = false;
    if (const std::shared_ptr<DurableQueue> &queue = c->queue()) {
        for (const PendingOperation &op : queue->operations()) {
            if (op.resourceId() != found->id) continue;
            if (document ? op.kind() != PendingKind::document
                         : op.kind() != PendingKind::task || !op.patch().contains("content"))
                continue;
            queued = true;
            const PendingPhase phase = op.phase();
            if (phase == PendingPhase::conflict || phase == PendingPhase::denied || phase == PendingPhase::parked)
                m_blocked = true;
            if (phase == PendingPhase::conflict && !m_conflictOp) m_conflictOp = op.id();
        }
    }
    const bool edit = canEdit();
    if (edit) followRemote(found->content, queued);
    // A draft typed while the right to edit was being confirmed again (an access change reloads
    // it) failed to record; once the right is back it is recorded without the user asking.
    if (edit && !m_lastCanEdit && m_session->localError() && m_session->journal().hasPending()) {
        const std::optional<QString> takenBack = std::exchange(m_takenBack, std::nullopt);
        if (takenBack && c->queue())
            detach(recordAgainThenForgetKept(m_session, c->queue(), pendingKindOf(m_kind), found->id, *takenBack));
        else
            detach(m_session->retry());
    }
    m_lastCanEdit = edit;
    if (edit) m_tookBack = false;
    else takeBackUnsent(true);
    // Only once a save has failed: one still under way may yet be stored.
    m_stranded = lossConfirmed(true) && !m_session->hostDirty() && m_session->localError();
    const bool native = nativeEditorInUse(this);
    const bool available = native || editorAvailable();
    m_showEditor = !m_loadingRecovery && !m_recoveryFailed && !m_recovered && edit && c->queue() && !m_blocked &&
                   available && m_issues.isEmpty();

    if (m_showEditor) {
        m_typingPause.reset();
        m_typingPaused = false;
    }
    // Content can be edited on this device at all: without it the editor says so instead of
    // showing what it cannot change.
    const bool editingHere = available && c->queue();
    if (m_issues.contains(QStringLiteral("parser:unreadable"))) {
        setContent(QStringLiteral("unreadable"), new UnreadableContentNotice(found->content));
    } else if (!m_issues.isEmpty()) {
        setContent(QStringLiteral("notice"), new TaskContentReadOnlyNotice(found->content));
    } else if (m_loadingRecovery) {
        // Until the private drafts are read the content shows as it stands.
        setContent(QStringLiteral("read:") + m_session->currentHtml(), makeReadOnlyView(m_session->currentHtml()));
    } else if (m_showEditor && native) {
        if (m_contentKey != QStringLiteral("host:") + hostKey) setContent(QStringLiteral("host:") + hostKey, makeHost());
        const NativeEditorFlag *flag = NativeEditorFlag::of(this);
        if (!m_webRefusalNotice && !(flag && flag->enabled())) m_webRefusalNotice = claimWebEditorRefusalNotice();
        if (m_host) {
            m_host->setEnabled(true);
            m_host->setProjection(m_memo.of(editorProjectionInputs(*c)));
        }
    } else if (m_showEditor) {
        if (m_contentKey != QStringLiteral("web:") + hostKey) setContent(QStringLiteral("web:") + hostKey, makeWebHost());
        if (m_webHost) {
            m_webHost->setEnabled(true);
            m_webHost->setProjection(m_memo.of(editorProjectionInputs(*c)));
        }
    } else if (holdWhileTyped(hostKey)) {
        // Typed into until now: the keys keep going to the draft (the notice above says why the
        // editor is about to go); it gives way at the user's next pause.
        holdTyping();
    } else if (m_webHost && m_contentKey == QStringLiteral("web:") + hostKey && (m_session->hostDirty() || m_replacing)) {
        // As below: the page keeps its typing until its flush is through.
        m_webHost->setEnabled(false);
        if (!m_replacing) {
            m_replacing = true;
            detach(flushThenReplace(QPointer<ResourceEditor>(this), m_session));
        }
    } else if (m_host && m_contentKey == QStringLiteral("host:") + hostKey && (m_session->hostDirty() || m_replacing)) {
        // The editor may not be shown any more, but it still holds typing it has not handed over:
        // it stays, read-only, until its flush is through, and only then gives way (the session
        // keeps every draft it was handed).
        m_host->setEnabled(false);
        if (!m_replacing) {
            m_replacing = true;
            detach(flushThenReplace(QPointer<ResourceEditor>(this), m_session));
        }
    } else if (editingHere) {
        // Blocked by a conflict, a recovered draft, a lost right: the content reads, it is not
        // edited here for now.
        setContent(QStringLiteral("read:") + m_session->currentHtml(), makeReadOnlyView(m_session->currentHtml()));
    } else {
        m_fallback = document ? tr("The editor is still being validated on this platform.")
                              : tr("Content editing isn't available here.");
        auto *label = mvPlainLabel(m_fallback, 13, ZidurezPalette::of(this).textSecondary, nullptr);
        label->setAlignment(Qt::AlignCenter);
        label->setObjectName(QStringLiteral("editor-fallback"));
        setContent(QStringLiteral("fallback:") + m_fallback, label);
    }
    refreshStatus(true);
    m_refreshing = false;
    announce();
}

bool ResourceEditor::holdWhileTyped(const QString &hostKey) {
    QWidget *host = m_webHost ? static_cast<QWidget *>(m_webHost.data()) : static_cast<QWidget *>(m_host.data());
    const bool current = host && (m_contentKey == QStringLiteral("web:") + hostKey ||
                                  m_contentKey == QStringLiteral("host:") + hostKey);
    QWidget *focused = QApplication::focusWidget();
    if (!current || m_replacing || !focused || !(focused == host || host->isAncestorOf(focused))) {
        m_typingPause.reset();
        m_typingPaused = false;
        return false;
    }
    if (m_session->hostDirty()) {
        // Still typing (the host has not handed the last keys over): the pause is waited for anew.
        m_typingPause.reset();
        m_typingPaused = false;
        return true;
    }
    if (m_typingPaused) {
        m_typingPaused = false;
        // The keyboard stays here, not on the next button of the screen, which a key typed a moment
        // later would press.
        m_takeFocus = true;
        return false;
    }
    if (!m_typingPause) {
        QPointer<ResourceEditor> self(this);
        m_typingPause = NativeEditorShared::of(this).clock().singleShot(std::chrono::milliseconds(kTypingPauseMs), [self] {
            if (!self) return;
            self->m_typingPause.reset();
            self->m_typingPaused = self->m_session && !self->m_session->hostDirty();
            self->refresh();
        });
    }
    return true;
}

QWidget *ResourceEditor::makeReadOnlyView(const QString &html) {
    QPointer<ResourceEditor> self(this);
    const auto opener = [self](const QString &type, const QString &id) {
        if (self) self->openReference(type, id);
    };
    const NativeEditorFlag *flag = NativeEditorFlag::of(this);
    QWidget *view = nullptr;
    if (flag && flag->enabled())
        view = new NativeContentView(html, m_options.controller, opener,
                                     m_options.shrinkWrap ? NativeContentMode::flow : NativeContentMode::fill);
    else if (m_options.cover)
        view = m_options.cover(html);
    else
        view = new ZidurezRichContent(html, m_options.controller, {});
    if (view) view->setObjectName(QStringLiteral("editor-read-only"));
    return view;
}

QStringList ResourceEditor::statusLines() const { return m_statusLines; }

QString ResourceEditor::fallbackText() const { return m_fallback; }

void ResourceEditor::refreshStatus(bool found) {
    // The rows are kept by key and changed in place: a row the user is on keeps its focus, and a
    // confirmation asked from a row (the recovered draft's discard) still finds it afterwards.
    struct Row {
        QString key;
        QString text;
        QColor color;              // a line
        std::function<void()> run; // a button
        bool panel = false;
    };
    std::vector<Row> rows;
    m_statusLines.clear();
    ZidurezController *c = m_options.controller;
    const bool sameSession = m_session && c && c->user() && m_session->epoch() == c->sessionEpoch();
    const ZidurezPalette palette = ZidurezPalette::of(this);
    const QColor warning = QColor::fromRgba(0xFFC98A1B);
    QPointer<ResourceEditor> self(this);
    const auto copyRow = [&rows, self] {
        rows.push_back({QStringLiteral("editor-copy-draft"), copyDraftText(), {}, [self] {
                            if (!self || !self->m_session) return;
                            if (self->m_stranded) self->copyStrandedDraft();
                            else copyToClipboard(self->m_session->currentHtml());
                        }});
    };
    const auto strandedRows = [&] {
        rows.push_back({QStringLiteral("editor-stranded"), strandedDraftText(), warning, {}});
        copyRow();
        rows.push_back({QStringLiteral("editor-discard-draft"), discardDraftText(), {}, [self] {
                            if (self) detach(self->discardStrandedDraft());
                        }});
    };
    if (!found) {
        if (sameSession && m_stranded) strandedRows();
    } else if (sameSession) {
        const bool edit = canEdit();
        if (m_webRefusalNotice)
            rows.push_back({QStringLiteral("editor-web-refused"),
                            tr("The web editor can't run as root with its sandbox on, so the native editor is used."),
                            palette.textFaint, {}});
        // A cover already shows the content while the drafts are read: no line is needed above it.
        if (m_loadingRecovery && m_kind == Kind::document && !m_options.cover)
            rows.push_back({QStringLiteral("editor-checking-drafts"), tr("Checking private drafts…"), palette.textFaint, {}});
        if (m_recoveryFailed)
            rows.push_back({QStringLiteral("editor-retry-recovery"), tr("Retry reading the private draft"), {}, [self] {
                                if (self && self->m_session) detach(loadRecovery(self, self->m_session));
                            }});
        if (m_recovered && edit) rows.push_back({QStringLiteral("editor-quarantine-panel"), {}, {}, {}, true});
        if (!edit)
            rows.push_back({QStringLiteral("editor-no-permission"), tr("Edit permission is no longer available."),
                            palette.textSecondary, {}});
        if (m_blocked)
            rows.push_back({QStringLiteral("editor-blocked"),
                            tr("Your draft is saved. Review the conflict before continuing."), warning, {}});
        if (m_conflictOp && edit && !m_session->hasUnpersisted())
            rows.push_back({QStringLiteral("editor-review-conflict"), tr("Review server version"), {}, [self] {
                                if (self && self->m_conflictOp) detach(self->review(*self->m_conflictOp));
                            }});
        if (m_session->incompatible())
            rows.push_back({QStringLiteral("editor-incompatible"),
                            tr("The current content has a structure that isn't supported yet. Fix it or copy the draft before closing."),
                            warning, {}});
        const std::optional<QString> error = m_session->localError();
        if (m_stranded) {
            strandedRows();
        } else {
            if (error) {
                rows.push_back({QStringLiteral("editor-local-error"),
                                tr("The draft is still in memory. Try saving it on this device again."),
                                QColor::fromRgba(0xFFD0443A), {}});
                rows.push_back({QStringLiteral("editor-retry"), tr("Retry"), {}, [self] {
                                    if (self && self->m_session) detach(self->m_session->retry());
                                }});
            }
            // A draft kept after a local failure can always be copied, even once the right to edit it went.
            if ((edit && (m_blocked || m_session->incompatible())) || error) copyRow();
        }
    }

    QHash<QString, QPointer<QWidget>> kept;
    QList<QWidget *> order;
    for (const Row &row : rows) {
        QWidget *widget = m_statusWidgets.value(row.key);
        if (row.panel) {
            if (!m_panel || widget != m_panel || m_panel->session() != m_session) {
                delete widget;
                m_panel = new EditorQuarantinePanel(m_session, [self] {
                    if (!self) return;
                    self->m_recovered = false;
                    self->refresh();
                }, this);
                m_panel->setObjectName(row.key);
                widget = m_panel;
            }
        } else if (row.run) {
            auto *button = qobject_cast<MvButton *>(widget);
            if (!button) {
                delete widget;
                button = editorStatusButton(row.key, row.text, {}, this);
                widget = button;
            }
            button->setLabel(row.text);
            button->setOnPressed(row.run);
            m_statusLines << row.text;
        } else {
            auto *label = qobject_cast<QLabel *>(widget);
            if (!label) {
                delete widget;
                label = mvPlainLabel(row.text, 12, row.color, this);
                label->setObjectName(row.key);
                widget = label;
            }
            if (label->text() != row.text) label->setText(row.text);
            QPalette colours = label->palette();
            if (colours.color(QPalette::WindowText) != row.color) {
                colours.setColor(QPalette::WindowText, row.color);
                label->setPalette(colours);
            }
            m_statusLines << row.text;
        }
        kept.insert(row.key, widget);
        order << widget;
    }
    for (auto it = m_statusWidgets.cbegin(); it != m_statusWidgets.cend(); ++it) {
        if (it.value() && !kept.contains(it.key())) {
            it.value()->hide();
            it.value()->deleteLater();
        }
    }
    m_statusWidgets = kept;
    // Placed in order; a widget already in its place is not touched.
    for (int i = 0; i < order.size(); ++i) {
        QLayoutItem *item = m_status->itemAt(i);
        if (item && item->widget() == order[i]) continue;
        m_status->removeWidget(order[i]);
        const bool button = qobject_cast<MvButton *>(order[i]) != nullptr;
        m_status->insertWidget(i, order[i], 0, button ? Qt::AlignLeft : Qt::Alignment());
        order[i]->show();
    }
    while (m_status->count() > order.size()) {
        QLayoutItem *item = m_status->takeAt(order.size());
        if (QWidget *w = item->widget()) w->hide();
        delete item;
    }
}

void ResourceEditor::openReference(const QString &type, const QString &id) {
    ZidurezController *c = m_options.controller;
    if (!c || !m_session || m_session->epoch() != c->sessionEpoch() || !c->user() || !m_options.onOpenReference) return;
    bool found = false;
    if (type == QLatin1String("task")) {
        for (const TaskItem &task : c->tasks())
            if (task.id() == id && task.status() != QLatin1String("trash")) found = true;
    } else if (type == QLatin1String("document")) {
        for (const TaskDocument &document : c->documents())
            if (document.id() == id) found = true;
    } else if (type == QLatin1String("group")) {
        for (const TaskGroup &group : c->groups())
            if (group.id() == id) found = true;
    } else if (type == QLatin1String("sprint")) {
        for (const Sprint &sprint : c->sprints())
            if (sprint.id() == id) found = true;
    }
    if (found) m_options.onOpenReference(type, id);
}

QCoro::Task<> ResourceEditor::review(QString operationId) {
    QPointer<ResourceEditor> self(this);
    QPointer<ZidurezController> controller(m_options.controller);
    QPointer<EditorSession> session = m_session;
    const bool document = m_kind == Kind::document;
    bool failed = false;
    try {
        if (!controller || !session) throw std::runtime_error("sin sesión");
        auto viewing = controller->conflictViewFor(operationId);
        const Json view = co_await std::move(viewing);
        if (!self || !controller || !session || session->epoch() != controller->sessionEpoch()) co_return;
        const Json remote = view.is_object() && view.contains("remote") ? view["remote"] : Json::object();
        const Json draft = view.is_object() && view.contains("draft") ? view["draft"] : Json::object();
        const Json version = view.is_object() && view.contains("version") ? view["version"] : Json();
        if (document ? !version.is_number_integer() : !version.is_string())
            throw std::runtime_error(document ? "Revisión no disponible" : "Versión no disponible");
        const auto text = [](const Json &map) {
            if (!map.is_object()) return QString();
            const auto it = map.find("content");
            return it != map.end() && it->is_string() ? toQString(it->get<std::string>()) : QString();
        };
        QStringList otherFields;
        if (draft.is_object())
            for (const auto &[key, value] : draft.items())
                if (key != "content") otherFields << toQString(key);
        EditorConflictDialog::Options options;
        options.controller = controller;
        options.session = session;
        options.kind = document ? QStringLiteral("document") : QStringLiteral("task");
        options.serverContent = text(remote);
        options.draftContent = text(draft);
        options.otherPendingFields = otherFields;
        auto shown = showMvDialog<QString>(self, [options](MvDialogRoute &route) -> QWidget * {
            return new EditorConflictDialog(options, &route);
        });
        const std::optional<QString> choice = co_await std::move(shown);
        if (!choice || !self || !controller || !session || session->epoch() != controller->sessionEpoch() ||
            session->hasUnpersisted())
            co_return;
        auto resolving = controller->resolveConflict(operationId, version, *choice, DurableQueue::fieldValue(view, "draft"));
        const bool resolved = co_await std::move(resolving);
        if (resolved && self) self->restart();
    } catch (...) {
        failed = true;
    }
    if (failed && self) {
        MvToastOptions toast;
        toast.tone = MvTone::danger;
        MvToast::show(self, tr("Couldn't check the server version."), toast);
    }
}

void fillUnavailableCard(MvDialog *card, ResourceEditor *editor, const QString &prefix, const QString &body,
                         const QString &closeLabel, std::function<void()> close) {
    if (!card) return;
    const bool stranded = editor && editor->strandedDraft();
    QList<QWidget *> actions{editorStatusButton(prefix + QStringLiteral("close"), closeLabel, std::move(close), nullptr)};
    if (stranded) {
        // The editor is hidden with its page: the draft it could not store is offered here.
        QPointer<ResourceEditor> held(editor);
        card->setBodyText(ResourceEditor::strandedDraftText());
        actions << editorStatusButton(prefix + QStringLiteral("copy-draft"), ResourceEditor::copyDraftText(), [held] {
            if (held) held->copyStrandedDraft();
        }, nullptr);
        actions << editorStatusButton(prefix + QStringLiteral("discard-draft"), ResourceEditor::discardDraftText(), [held] {
            if (held) detach(held->discardStrandedDraft());
        }, nullptr);
    } else if (body.isEmpty()) {
        card->setBody(nullptr);
    } else {
        card->setBodyText(body);
    }
    card->setActions(actions);
}

// ---- the space under the content ------------------------------------------------------------------

namespace {

class TapsBelowContent : public QObject {
public:
    TapsBelowContent(QWidget *surface, QWidget *contentTop, std::function<void()> onTap)
        : QObject(surface), m_contentTop(contentTop), m_onTap(std::move(onTap)) {
        // The surface and what holds it up to its scroll view: a page shorter than its view leaves
        // the rest of the view below it.
        for (QWidget *w = surface; w; w = w->parentWidget()) {
            m_surfaces << w;
            w->installEventFilter(this);
            if (qobject_cast<QAbstractScrollArea *>(w->parentWidget())) break;
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease) return false;
        auto *surface = qobject_cast<QWidget *>(watched);
        if (!surface || !m_surfaces.contains(surface) || !m_contentTop || !m_onTap) return false;
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton) return false;
        const bool below = m_contentTop->isVisible() &&
                           mouse->position().y() >= m_contentTop->mapTo(surface, QPoint(0, 0)).y();
        if (event->type() == QEvent::MouseButtonPress) {
            m_pressed = below;
            return false;
        }
        if (std::exchange(m_pressed, false) && below) m_onTap();
        return false;
    }

private:
    QList<QPointer<QWidget>> m_surfaces;
    QPointer<QWidget> m_contentTop;
    std::function<void()> m_onTap;
    bool m_pressed = false;
};

} // namespace

void takeTapsBelowContent(QWidget *surface, QWidget *contentTop, std::function<void()> onTap) {
    if (surface) new TapsBelowContent(surface, contentTop, std::move(onTap));
}

// ---- tap to edit ----------------------------------------------------------------------------------

TapToEditContent::TapToEditContent(bool enabled, bool showPlaceholder, std::function<void()> onTap, QWidget *child,
                                   std::optional<double> maxWidth, double gutter, QWidget *parent)
    : QWidget(parent), m_enabled(enabled), m_onTap(std::move(onTap)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!enabled) {
        if (child) layout->addWidget(child);
        return;
    }
    setObjectName(QStringLiteral("content-tap-to-edit"));
    // As tall as a few lines of what will be written, at the interface's scale.
    setMinimumHeight(int(MvTokens::px(this, 96)));
    setCursor(Qt::IBeamCursor);
    layout->setContentsMargins(int(gutter), 0, int(gutter), 0);
    if (showPlaceholder) {
        delete child;
        auto *invite = new MvTextLabel(tr("Tap to write"), this);
        invite->setObjectName(QStringLiteral("content-tap-to-write"));
        // The lines of the text that will be written here.
        MvTextStyle style = MvText::body(ZidurezPalette::of(this).textFaint);
        style.size = 14;
        style.lineHeight = 1.6;
        invite->setStyle(style);
        invite->setMaxLines(0);
        invite->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        if (maxWidth) invite->setMaximumWidth(int(*maxWidth));
        layout->addWidget(invite, 0, maxWidth ? Qt::AlignTop | Qt::AlignHCenter : Qt::AlignTop | Qt::AlignLeft);
    } else if (child) {
        // The child reads, the whole area takes the tap.
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(child);
    }
    layout->addStretch(1);
}

void TapToEditContent::mouseReleaseEvent(QMouseEvent *event) {
    if (m_enabled && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap) {
        m_onTap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace zidurez
