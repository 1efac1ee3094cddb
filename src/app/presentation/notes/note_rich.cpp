/*
 * Wraps the native editor for short rich texts, once as an editable field that grows with its
 * content and once as a read-only view. The field builds a host from its starting text and listens
 * to the host's document ticks; each tick goes through changed(), which reports real changes, and
 * fitHeight(), which sizes the scroll area. Replacing the host means moving that listener, so
 * buildHost() and attach() keep the listened host and the listener's number together. A button
 * that depends on whether there is text follows the field's hasTextChanged signal.
 */
#include "app/presentation/notes/note_rich.h"

#include "app/editor/editor_chrome.h"
#include "app/editor/native/engine/editor_controller.h"
#include "app/editor/native/ui/native_editor_host.h"
#include "app/state/editor_projection_inputs.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_event_target.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace zidurez {

namespace {

// The markup is parsed down to its text first, so HTML with empty paragraphs only is blank as
// well.
bool noteRichTextBlank(const QString &html) { return noteBodyFromDraft(html).text.trimmed().isEmpty(); }

// Wrapping text has no single height, so the height for the real width comes first; the size hint
// serves widgets that do not wrap or a width not known yet.
int noteRichContentHeight(QWidget *widget, int width) {
    if (!widget) return 0;
    if (widget->hasHeightForWidth() && width > 0) return widget->heightForWidth(width);
    return widget->sizeHint().height();
}

// The strip under a note field: the toolbar of whichever editor holds the field's slot.
class NoteToolbar : public QWidget {
public:
    NoteToolbar(EditorToolbarSlot *slot, QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("note-toolbar"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(NoteRichEditor::kToolbarLeft, 0, 0, 0);
        layout->addWidget(new EditorToolbarDock(slot, this, false));
    }
};

} // namespace

EditorToolbarSlot *noteNoSlot(QWidget *context) {
    // One hidden slot is shared by all read-only views of an environment. It is found by name
    // among the owner's direct children, so a second call returns the first slot instead of adding
    // another.
    QObject *owner = MvEnvironment::of(context);
    if (!owner) owner = qApp;
    if (auto *found = owner->findChild<EditorToolbarSlot *>(QStringLiteral("note-no-slot"), Qt::FindDirectChildrenOnly))
        return found;
    auto *slot = new EditorToolbarSlot(owner);
    slot->setObjectName(QStringLiteral("note-no-slot"));
    return slot;
}

// ---- NoteRichEditor ---------------------------------------------------------------------------

NoteRichEditor::NoteRichEditor(Config config, QWidget *parent) : QWidget(parent), m_config(std::move(config)) {
    setObjectName(QStringLiteral("note-rich-editor"));
    setFocusPolicy(Qt::NoFocus);
    m_toolbarSlot = new EditorToolbarSlot(this);
    // Set before the host exists, so that the first tick compares with the starting text and sends
    // no hasTextChanged for a state that was there from the beginning.
    m_hasText = !noteRichTextBlank(m_config.initialText);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("note-rich-scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_area = new QWidget;
    m_area->setAutoFillBackground(false);
    auto *areaLayout = new QVBoxLayout(m_area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    areaLayout->setSpacing(0);
    m_scroll->setWidget(m_area);
    // The field shows the box it sits in: setWidget turned the area's own fill on.
    m_area->setAutoFillBackground(false);

    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_scroll);
    column->addWidget(new NoteToolbar(m_toolbarSlot, inner));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new EditorToolbarScope(m_toolbarSlot, inner, this));
    // Maximum makes the size hint the upper bound of the height, so a layout with spare room does
    // not stretch the field past its content.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);

    buildHost();
    // The keyboard focus sits in a widget deep inside the host, so the keys are watched on the
    // application and sorted out in eventFilter. The destructor has to take the filter off again.
    qApp->installEventFilter(this);
}

NoteRichEditor::~NoteRichEditor() {
    qApp->removeEventFilter(this);
    // The listener goes before the child widgets do: the host is destroyed later, by the base
    // class, and must not tick into a half-destroyed field.
    if (m_listenedHost && m_listened) m_listenedHost->editor().docTick().removeListener(m_listened);
    m_toolbarSlot->dispose();
}

// Replaces the host with one made from the starting text, not from what the old host shows. The
// old listener is removed first, since its number means something only to the host that gave it
// out.
void NoteRichEditor::buildHost() {
    if (m_listenedHost && m_listened) m_listenedHost->editor().docTick().removeListener(m_listened);
    m_listened = 0;
    m_listenedHost = nullptr;
    if (m_host) {
        m_host->hide();
        m_host->deleteLater();
        m_host = nullptr;
    }
    NativeEditorHost::Options options;
    options.html = noteDraftToHtml(m_config.initialText);
    options.editable = m_config.enabled;
    if (m_config.controller && m_config.controller->user())
        options.projection = m_projection.of(editorProjectionInputs(*m_config.controller));
    options.autofocus = m_config.autofocus && m_config.enabled;
    options.flow = true;
    options.compact = true;
    options.compactLeft = kHandleRoom;
    if (!m_config.placeholder.isEmpty()) options.placeholder = m_config.placeholder;
    QPointer<NoteRichEditor> self(this);
    options.onSubmit = [self] {
        if (self) self->submitOnEnter();
    };
    m_host = new NativeEditorHost(std::move(options), m_area);
    m_host->setObjectName(QStringLiteral("note-rich-host"));
    m_area->layout()->addWidget(m_host);
    attach();
    fitHeight();
    // The view is laid out after the first frame; the height follows it then.
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        self->attach();
        self->fitHeight();
    });
}

// Does nothing when the current host is already listened to, which lets buildHost() call it at
// once and again from its timer without a second listener.
void NoteRichEditor::attach() {
    if (!m_host || m_listenedHost == m_host) return;
    if (m_listenedHost && m_listened) m_listenedHost->editor().docTick().removeListener(m_listened);
    m_listenedHost = m_host;
    QPointer<NoteRichEditor> self(this);
    m_listened = m_host->editor().docTick().addListener([self] {
        if (!self) return;
        self->changed();
        self->fitHeight();
    });
}

// A host that reports empty HTML counts as not ready, and the starting text stands in for it.
QString NoteRichEditor::html() const {
    if (m_host) {
        const QString current = m_host->currentHtml();
        if (!current.isEmpty()) return current;
    }
    return m_config.initialText;
}

bool NoteRichEditor::blank() const { return body().text.trimmed().isEmpty(); }

// Runs on every document tick, also on those that change no text. The has-text signal goes out
// first, then onChanged, and that only when the HTML differs from the last one reported.
void NoteRichEditor::changed() {
    const QString now = html();
    const bool hasText = !noteRichTextBlank(now);
    if (hasText != m_hasText) {
        m_hasText = hasText;
        emit hasTextChanged(hasText);
    }
    if (m_lastHtml && *m_lastHtml == now) return;
    // The content as first built is not a change.
    if (!m_lastHtml && now == noteDraftToHtml(m_config.initialText)) {
        m_lastHtml = now;
        return;
    }
    m_lastHtml = now;
    if (m_config.onChanged) m_config.onChanged(now);
}

void NoteRichEditor::submitOnEnter() {
    if (!blank() && m_config.onSubmit) m_config.onSubmit();
}

void NoteRichEditor::setEditingEnabled(bool enabled) {
    if (enabled == m_config.enabled) return;
    m_config.enabled = enabled;
    // Forgetting the last HTML makes the new host's first content count as the starting point
    // again, not as an edit. Text typed so far survives only if it was put into the starting text
    // beforehand, as the notes panel does with setInitialText.
    m_lastHtml.reset();
    buildHost();
}

void NoteRichEditor::fitHeight() {
    if (!m_scroll || !m_host) return;
    const int width = std::max(1, m_scroll->viewport()->width());
    const int content = noteRichContentHeight(m_host, width);
    // With the default limits of 22 and 220, content of 10 gives 22, 90 stays 90 and 300 gives 220
    // and scrolls. The inner max keeps the upper bound from falling below the lower one, which
    // std::clamp does not allow.
    const int wanted = std::clamp(content, m_config.minHeight, std::max(m_config.minHeight, m_config.maxHeight));
    // Setting the height causes a new resize, which calls this method again; the comparison ends
    // that circle.
    if (m_scroll->height() != wanted || m_scroll->minimumHeight() != wanted) {
        m_scroll->setFixedHeight(wanted);
        updateGeometry();
    }
}

void NoteRichEditor::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    fitHeight();
}

bool NoteRichEditor::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress) return false;
    QWidget *widget = widgetOrNull(watched);
    // The filter sees the key presses of the whole application, so those outside this field are
    // passed on untouched.
    if (!widget || (widget != this && !isAncestorOf(widget))) return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // The key is swallowed even when the text is blank, so the editor inside does not treat it as
    // an ordinary Enter.
    if (enter && (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
        if (!blank() && m_config.onSubmit) m_config.onSubmit();
        return true;
    }
    if (key->key() == Qt::Key_Escape && m_config.onCancel) {
        // Copied first, because cancelling may lead to this field and its config being dropped
        // while the function runs.
        const auto cancel = m_config.onCancel;
        cancel();
        return true;
    }
    return false;
}

// ---- NoteRichView -----------------------------------------------------------------------------

NoteRichView::NoteRichView(QString html, ZidurezController *controller, QWidget *parent)
    : QWidget(parent), m_html(std::move(html)), m_controller(controller) {
    setObjectName(QStringLiteral("note-rich-view"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (m_controller) connect(m_controller, &ZidurezController::changed, this, &NoteRichView::refresh);
    refresh();
}

// The same HTML keeps the host that is there. Deleting an old host also schedules its toolbar
// scope for deletion, through the destroyed connection made in refresh().
void NoteRichView::setHtml(const QString &html) {
    if (html == m_html && m_host) return;
    m_html = html;
    delete m_host;
    m_host = nullptr;
    refresh();
}

void NoteRichView::refresh() {
    EditorProjection projection;
    if (m_controller && m_controller->user()) projection = m_projection.of(editorProjectionInputs(*m_controller));
    // A change in the workspace only hands the existing host a new projection; the host is built
    // just once for each HTML.
    if (m_host) {
        m_host->setProjection(std::move(projection));
        return;
    }
    NativeEditorHost::Options options;
    options.html = m_html;
    options.editable = false;
    options.projection = std::move(projection);
    options.flow = true;
    options.compact = true;
    auto *scope = new EditorToolbarScope(noteNoSlot(this), nullptr, this);
    scope->setObjectName(QStringLiteral("note-rich-view-scope"));
    m_host = new NativeEditorHost(std::move(options), scope);
    scope->layout()->addWidget(m_host);
    connect(m_host, &QObject::destroyed, scope, &QObject::deleteLater);
    layout()->addWidget(scope);
}

// ---- EditorTextButton -------------------------------------------------------------------------

EditorTextButton::EditorTextButton(NoteRichEditor *editor, Builder builder, QWidget *parent)
    : QWidget(parent), m_builder(std::move(builder)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setEditor(editor);
}

void EditorTextButton::setEditor(NoteRichEditor *editor) {
    // The old connection is cut first, otherwise a replaced editor that is still alive would go on
    // rebuilding this button. Passing the same editor again is a way to force a rebuild.
    disconnect(m_connection);
    m_editor = editor;
    if (editor) m_connection = connect(editor, &NoteRichEditor::hasTextChanged, this, &EditorTextButton::rebuild);
    rebuild();
}

void EditorTextButton::rebuild() {
    // The old widget may be the one whose press led here, so it is hidden now and deleted from the
    // event loop. The builder returns a widget without a parent, and adding it to the layout gives
    // it one.
    if (m_current) {
        m_current->hide();
        m_current->deleteLater();
    }
    m_current = m_builder(m_editor && m_editor->hasText());
    if (m_current) layout()->addWidget(m_current);
    updateGeometry();
}

} // namespace zidurez
