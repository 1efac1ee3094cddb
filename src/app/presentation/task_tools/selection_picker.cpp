/*
 * Runs the loading, writing and status reporting that pickers share, and draws their rows. A
 * subclass builds its widgets and then calls bindEditor, which starts the first load. From there
 * select drives an edit through the editor, while _changed follows the controller and decides when
 * the choice must be loaded again. Both end in the subclass's _refresh, which reads the flags kept
 * here. Coroutines hold a QPointer to the picker and check it after each wait, since the widget
 * can be destroyed meanwhile.
 */
#include "app/presentation/task_tools/selection_picker.h"

#include "app/core/detach.h"
#include "app/state/task_tools/drafted_selection.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_plain_label.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_toggle.h"
#include "app/ui/zidurez_palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace zidurez {

SelectionPickerRow::SelectionPickerRow(QWidget *leading, const QString &title, const QString &subtitle, bool ticked,
                                       std::function<void()> onTap, QWidget *parent, bool tickBox)
    : QWidget(parent), m_title(title), m_ticked(ticked), m_onTap(std::move(onTap)) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(10);
    if (leading) {
        // The row becomes the parent and so the owner of the leading widget; a caller can pass it
        // without a parent and must not delete it.
        leading->setParent(this);
        layout->addWidget(leading);
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *titleLabel = new QLabel(title, this);
    // Plain text keeps a name that contains markup from being rendered as rich text, which QLabel
    // would otherwise detect by itself.
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setObjectName(QStringLiteral("picker-row-title"));
    texts->addWidget(titleLabel);
    if (!subtitle.isEmpty()) {
        auto *second = new QLabel(subtitle, this);
        second->setTextFormat(Qt::PlainText);
        second->setObjectName(QStringLiteral("picker-row-subtitle"));
        texts->addWidget(second);
    }
    layout->addLayout(texts, 1);
    if (tickBox) {
        // It only shows the state: a press anywhere on the row, the box included, taps the row.
        auto *box = new MvCheckbox(ticked, this);
        box->setObjectName(QStringLiteral("picker-row-box"));
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        box->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(box);
    } else if (ticked) {
        auto *mark = new QLabel(MvGlyphs::check.text(), this);
        mark->setFont(mvIconFont(16));
        mvFollowFontSize(mark, 16, true);
        mark->setObjectName(QStringLiteral("picker-row-mark"));
        layout->addWidget(mark);
    }
}

void SelectionPickerRow::tap() {
    if (m_onTap)
        m_onTap();
}

void SelectionPickerRow::paintEvent(QPaintEvent *) {
    if (!m_ticked && !m_hovered)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    // A ticked row keeps its accent while hovered; the hover colour shows on unticked rows only.
    p.setBrush(m_ticked ? palette.accentSoft() : palette.hover);
    p.drawRoundedRect(QRectF(rect()), 8, 8);
}

void SelectionPickerRow::enterEvent(QEnterEvent *) {
    m_hovered = true;
    update();
}

void SelectionPickerRow::leaveEvent(QEvent *) {
    m_hovered = false;
    update();
}

// Accepting the press keeps it from passing on to the parent and makes this row receive the
// matching release, where the tap happens.
void SelectionPickerRow::mousePressEvent(QMouseEvent *event) { event->accept(); }

void SelectionPickerRow::mouseReleaseEvent(QMouseEvent *event) {
    // Releasing outside the row cancels the tap, as with an ordinary button.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        tap();
}

SelectionPicker::SelectionPicker(ZidurezController *controller, QString taskId, std::function<void(bool)> onBusyChanged,
                                 QWidget *parent)
    : QWidget(parent), m_controller(controller), m_taskId(std::move(taskId)), m_onBusyChanged(std::move(onBusyChanged)) {
    m_search = new MvTextController(QString(), this);
    connect(m_search, &MvTextController::changed, this, [this] { _refresh(); });
    // This connection exists before the subclass has its editor. _changed returns while m_editor
    // is null, so a change arriving that early never reaches the pure virtual methods.
    if (controller)
        m_controllerListener = connect(controller, &ZidurezController::changed, this, &SelectionPicker::_changed);
}

SelectionPicker::~SelectionPicker() {
    // Disconnected first, because the subclass part is already gone here and a controller change
    // would end in its _refresh.
    disconnect(m_controllerListener);
    if (m_editor)
        m_editor->dispose();
}

// The load started here asks _allowed at once and can run up to its first wait before returning.
// The subclass must therefore have set its own editor pointer and built the widgets that _refresh
// touches.
void SelectionPicker::bindEditor(DraftedSelection *editor) {
    m_editor = editor;
    connect(editor, &DraftedSelection::changed, this, [this] { _refresh(); });
    _loadIfAllowed();
}

std::optional<TaskItem> SelectionPicker::task() const {
    if (!m_controller)
        return std::nullopt;
    for (const TaskItem &t : m_controller->tasks()) {
        if (t.id() == m_taskId)
            return t;
    }
    return std::nullopt;
}

std::optional<PendingOperation> SelectionPicker::operation() const {
    if (!m_controller)
        return std::nullopt;
    for (const PendingOperation &op : m_controller->pendingOperations()) {
        if (op.kind() == PendingKind::task && op.resourceId() == m_taskId)
            return op;
    }
    return std::nullopt;
}

bool SelectionPicker::pending() const {
    if (!m_controller)
        return false;
    // refreshing() is not tied to this task: a refresh of the controller holds the picker back
    // even when the task has no write of its own.
    return operation() || m_controller->pendingTaskWrites().contains(m_taskId)
           || m_controller->uncertainTaskWrites().contains(m_taskId) || m_controller->refreshing();
}

std::optional<QString> SelectionPicker::phaseMessage(const QString &conflict) const {
    const std::optional<PendingOperation> op = operation();
    if (!op)
        return std::nullopt;
    switch (op->phase()) {
    case PendingPhase::conflict:
        return conflict;
    case PendingPhase::denied:
        return tr("Editing is no longer available.");
    case PendingPhase::uncertain:
        return tr("Result needs review in Sync.");
    default:
        // Other phases add no line, so the caller is free to show its own message instead.
        return std::nullopt;
    }
}

void SelectionPicker::_tellBusy(bool busy) {
    if (m_onBusyChanged)
        m_onBusyChanged(busy);
}

void SelectionPicker::_loadIfAllowed() {
    if (!m_editor || !_allowed() || m_loadStarted || m_busy || pending())
        return;
    // Stays set after a load that failed, so that controller changes do not repeat it endlessly.
    // Only retry and _changed open it again. It is set before _load runs, as _load may refresh the
    // picker before returning.
    m_loadStarted = true;
    detach(_load());
}

QCoro::Task<> SelectionPicker::_load() {
    QPointer<SelectionPicker> self(this);
    auto load = m_editor->load();
    const bool ok = co_await std::move(load);
    if (!self)
        co_return;
    m_loaded = ok;
    _refresh();
}

// While a write is pending this only notes that a reload is due. Example: a change with a queued
// write sets m_reloadAfterPending; the next change with nothing pending clears it along with
// m_loadStarted, and _loadIfAllowed loads again. If m_busy is still set then, the mark is kept for
// a later change.
void SelectionPicker::_changed() {
    if (!m_editor)
        return;
    if (_allowed()) {
        if (pending()) {
            m_reloadAfterPending = true;
        } else {
            if (m_reloadAfterPending && !m_busy) {
                m_reloadAfterPending = false;
                m_loadStarted = false;
            }
            _loadIfAllowed();
        }
    } else {
        // Losing the right forgets the load and the unsaved choice, so getting it back starts with
        // a fresh load.
        m_loadStarted = false;
        m_loaded = false;
        m_unsaved = false;
        // The host was kept busy by the unresolved change and is released here. While a change
        // still runs, its own finish step does that instead.
        if (m_unresolved && !m_busy) {
            m_unresolved = false;
            _tellBusy(false);
        }
    }
    _refresh();
}

// With a and b shown, toggling b selects a alone, and toggling c selects a, b and c. removeAll
// also drops repeated ids.
void SelectionPicker::toggleIn(QStringList shown, const QString &id) {
    if (shown.contains(id))
        shown.removeAll(id);
    else
        shown << id;
    detach(select(shown));
}

// Two flags tell the outcomes apart. Draft not stored: m_unsaved stays true and m_unresolved
// follows the editor's permission. Draft stored but write failed: only m_unsaved is true, so Retry
// and Discard are offered. Both done: both are false.
QCoro::Task<> SelectionPicker::select(QStringList ids) {
    if (!m_editor || m_busy || pending() || !_editorAllows() || !_mayChange())
        co_return;
    QPointer<SelectionPicker> self(this);
    // Set before the first wait, so a second tap made during the change is turned away by the
    // guard above.
    m_busy = true;
    m_unsaved = true;
    _tellBusy(true);
    _refresh();
    // Captures the bare this, so every caller must first know that the picker still exists. An
    // unresolved change keeps the host busy even though m_busy is cleared.
    const auto finish = [this] {
        m_busy = false;
        _tellBusy(m_unresolved && _editorAllows());
        if (pending())
            m_reloadAfterPending = true;
        _refresh();
    };
    try {
        auto store = m_editor->saveDraft(ids);
        const bool saved = co_await std::move(store);
        if (!self)
            co_return;
        m_unresolved = saved ? false : _editorAllows();
        if (saved) {
            auto save = m_editor->save();
            const bool ok = co_await std::move(save);
            if (!self)
                co_return;
            if (ok)
                m_unsaved = false;
            // With a write still pending the reload is left to _changed, for which finish sets the
            // mark.
            if (ok && !pending() && _editorAllows()) {
                auto reload = _load();
                co_await std::move(reload);
                if (!self)
                    co_return;
            }
        }
    } catch (...) {
        // Without this an exception would leave m_busy set and the picker locked; the exception
        // still goes on to the caller.
        if (self)
            finish();
        throw;
    }
    finish();
}

QCoro::Task<> SelectionPicker::discard() {
    if (!m_editor || m_busy || !_editorAllows())
        co_return;
    QPointer<SelectionPicker> self(this);
    m_busy = true;
    _tellBusy(true);
    _refresh();
    auto drop = m_editor->discardDraft();
    const bool ok = co_await std::move(drop);
    if (!self)
        co_return;
    m_busy = false;
    // When the draft could not be dropped both flags stay, so the recovery actions remain on
    // offer.
    if (ok) {
        m_unresolved = false;
        m_unsaved = false;
    }
    _tellBusy(m_unresolved);
    _refresh();
}

void SelectionPicker::retry() {
    if (!m_editor)
        return;
    // An unsaved choice goes through select again with what the editor holds now. Otherwise the
    // load latch is opened, and the load starts unless a write is pending or the right is missing.
    if (m_unsaved) {
        detach(select(m_editor->selection()));
        return;
    }
    m_loadStarted = false;
    _loadIfAllowed();
}

MvTone SelectionPicker::statusTone() const {
    const std::optional<PendingOperation> op = operation();
    if ((m_editor && m_editor->error()) ||
        (op && (op->phase() == PendingPhase::conflict || op->phase() == PendingPhase::denied)))
        return MvTone::warning;
    return MvTone::neutral;
}

MvRowStatus *SelectionPicker::_makeStatus(QWidget *parent, const QString &objectName, const QString &title) {
    m_status = new MvRowStatus(parent);
    m_status->setObjectName(objectName);
    m_status->setTitle(title);
    m_status->setDelay(std::chrono::milliseconds(300));
    return m_status;
}

void SelectionPicker::_refreshStatus(const QString &loadingLabel, const QString &savingLabel,
                                     std::optional<QString> message, QList<MvRowStatusAction> actions) {
    if (!m_status || !m_editor)
        return;
    const bool loading = m_editor->loading();
    m_status->setBusy(m_busy || loading);
    // Loading wins when both apply, as during the reload at the end of select, where m_busy is
    // still set.
    m_status->setBusyLabel(loading ? loadingLabel : savingLabel);
    m_status->setTone(statusTone());
    m_status->setMessage(std::move(message));
    actions.append(recoveryActions(m_editor->error().has_value()));
    m_status->setActions(actions);
}

} // namespace zidurez

namespace zidurez {

QList<MvRowStatusAction> SelectionPicker::recoveryActions(bool hasError) const {
    QList<MvRowStatusAction> actions;
    if (!_editorAllows() || m_busy || pending())
        return actions;
    // The actions call non-const methods and may be pressed after the picker is gone, hence the
    // cast and the guarded pointer. An error alone offers Retry; an unsaved choice offers Retry
    // and Discard.
    QPointer<SelectionPicker> self(const_cast<SelectionPicker *>(this));
    if (hasError || m_unsaved) {
        actions.append({tr("Retry"), [self] {
                            if (self)
                                self->retry();
                        }});
    }
    if (m_unsaved) {
        actions.append({tr("Discard changes"), [self] {
                            if (self)
                                detach(self->discard());
                        }});
    }
    return actions;
}

} // namespace zidurez
