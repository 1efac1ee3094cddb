/*
 * Shows stored rich text in one read-only editor host and keeps the items it can mention up to
 * date. The constructor and each change signal from the controller run refresh(), which builds the
 * host when there is none and otherwise only hands it the current projection. setHtml() drops the
 * host first, so refresh() builds another for the new text. A tapped reference comes back through
 * open(), which looks the item up in the controller's lists at that moment before it calls the
 * opener.
 */
#include "app/editor/native_content_view.h"

#include "app/editor/native/ui/native_editor_host.h"
#include "app/state/editor_projection_inputs.h"

#include <QVBoxLayout>

namespace zidurez {

NativeContentView::NativeContentView(QString html, ZidurezController *controller, Opener onOpen,
                                     NativeContentMode mode, EditAt onEditAt, QWidget *parent)
    : QWidget(parent), m_html(std::move(html)), m_controller(controller), m_onOpen(std::move(onOpen)), m_mode(mode),
      m_onEditAt(std::move(onEditAt)) {
    setObjectName(QStringLiteral("native-content-view"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (m_controller) connect(m_controller, &ZidurezController::changed, this, &NativeContentView::refresh);
    refresh();
}

NativeContentView::~NativeContentView() = default;

EditorProjection NativeContentView::projection() {
    if (!m_controller || !m_controller->user()) return nullptr;
    // The memo hands back the same object while its key matches, so a change signal about
    // something else does not produce a new projection.
    return m_memo.of(editorProjectionInputs(*m_controller));
}

void NativeContentView::setHtml(const QString &html) {
    if (html == m_html && m_host) return;
    m_html = html;
    delete m_host;
    // refresh() reads a set pointer as a living host, so it must be null before the call or the
    // deleted host would be used.
    m_host = nullptr;
    refresh();
}

void NativeContentView::refresh() {
    EditorProjection current = projection();
    if (m_host) {
        m_host->setProjection(std::move(current));
        return;
    }
    NativeEditorHost::Options options;
    options.html = m_html;
    options.editable = false;
    options.projection = std::move(current);
    if (m_onOpen) {
        // The host keeps this callback, so it holds a guarded pointer and does nothing once the
        // view is gone.
        QPointer<NativeContentView> self(this);
        options.onOpenReference = [self](const QString &type, const QString &id) {
            if (self) self->open(type, id);
        };
    }
    // Sliver mode sets both flags: fill gives flow false and sliver false, flow gives true and
    // false, sliver gives true and true.
    options.flow = m_mode != NativeContentMode::fill;
    options.sliver = m_mode == NativeContentMode::sliver;
    options.onEditAt = m_onEditAt;
    m_host = new NativeEditorHost(std::move(options), this);
    layout()->addWidget(m_host);
}

void NativeContentView::open(const QString &type, const QString &id) {
    if (!m_controller || !m_controller->user() || !m_onOpen) return;
    bool found = false;
    if (type == QLatin1String("task")) {
        for (const TaskItem &task : m_controller->tasks())
            if (task.id() == id && task.status() != QLatin1String("trash")) found = true;
    } else if (type == QLatin1String("document")) {
        for (const TaskDocument &document : m_controller->documents())
            if (document.id() == id) found = true;
    } else if (type == QLatin1String("group")) {
        for (const TaskGroup &group : m_controller->groups())
            if (group.id() == id) found = true;
    } else if (type == QLatin1String("sprint")) {
        for (const Sprint &sprint : m_controller->sprints())
            if (sprint.id() == id) found = true;
    }
    // A type that matches no branch leaves `found` false, so the opener is not called for it.
    if (found) m_onOpen(type, id);
}

} // namespace zidurez
