#include "app/editor/editor_session.h"

#include "app/editor/native/ui/editor_shared.h"

#include <QPointer>

namespace zidurez {

EditorSession::EditorSession(QString resourceId, qint64 epoch, qint64 contentRevision,
                             QString initialHtml, IsCurrent isCurrent,
                             DiscardQuarantine discardQuarantine, QObject* parent)
    : QObject(parent),
      m_resourceId(std::move(resourceId)),
      m_epoch(epoch),
      m_contentRevision(contentRevision),
      m_isCurrent(std::move(isCurrent)),
      m_discardQuarantine(std::move(discardQuarantine)),
      m_initialHtml(std::move(initialHtml)),
      m_currentHtml(m_initialHtml) {}

EditorSession::~EditorSession() = default;

void EditorSession::attachNativeEditor(const QWidget* editor) {
    m_editorShared = editor ? &NativeEditorShared::of(editor) : nullptr;
}

bool EditorSession::isCurrent() const { return m_isCurrent && m_isCurrent(m_epoch); }

void EditorSession::notify() {
    if (!m_disposed) emit changed();
}

bool EditorSession::hasUnpersisted() const {
    return m_hostDirty || (m_incompatible && !m_quarantineSaved);
}

void EditorSession::restoreQuarantine(QString html, qint64 version) {
    if (m_disposed || !isCurrent()) return;
    m_currentHtml = std::move(html);
    m_incompatible = true;
    m_quarantineSaved = true;
    m_quarantineVersion = version;
    ++m_changeCount;
    notify();
}

QCoro::Task<bool> EditorSession::discardRecoveredQuarantine() {
    const qint64 change = m_changeCount;
    if (!m_quarantineVersion || hasUnpersisted() || !isCurrent() || !m_discardQuarantine)
        co_return false;
    QPointer<EditorSession> self(this);
    DiscardQuarantine discard = m_discardQuarantine;
    bool removed = false;
    try {
        auto deleting = discard(*m_quarantineVersion);
        removed = co_await std::move(deleting);
    } catch (...) {
        // The copy stays; the panel keeps offering it.
        removed = false;
    }
    if (!self || !removed || m_changeCount != change || !isCurrent()) co_return false;
    m_quarantineVersion.reset();
    m_incompatible = false;
    m_quarantineSaved = false;
    m_currentHtml = m_initialHtml;
    notify();
    co_return true;
}

void EditorSession::markHostDirty(bool dirty) {
    if (m_disposed || dirty == m_hostDirty) return;
    m_hostDirty = dirty;
    notify();
}

void EditorSession::dispose() {
    if (!m_disposed && m_editorShared && !isCurrent()) m_editorShared->clearClipboard();
    m_disposed = true;
    disconnect(this, &EditorSession::changed, nullptr, nullptr);
}

} // namespace zidurez
