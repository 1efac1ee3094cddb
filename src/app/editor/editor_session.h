#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

namespace zidurez {

class NativeEditorShared;

// One editing session of one resource's content (a document's or a task's), bound to the
// controller's session epoch. This part carries the session's text and the private copy brought
// back from the editor quarantine: adopting a recovered copy, and discarding it to go back to the
// content the session started with. Screens observe changed().
class EditorSession : public QObject {
    Q_OBJECT

public:
    // Whether the session may still write: the epoch is still the controller's and the user may
    // still edit the resource.
    using IsCurrent = std::function<bool(qint64 epoch)>;
    // Deletes the private copy if it still has that version; true when it was deleted.
    using DiscardQuarantine = std::function<QCoro::Task<bool>(qint64 version)>;

    EditorSession(QString resourceId, qint64 epoch, qint64 contentRevision, QString initialHtml,
                  IsCurrent isCurrent, DiscardQuarantine discardQuarantine,
                  QObject* parent = nullptr);
    ~EditorSession() override;

    const QString& resourceId() const { return m_resourceId; }
    qint64 epoch() const { return m_epoch; }
    qint64 contentRevision() const { return m_contentRevision; }
    const QString& initialHtml() const { return m_initialHtml; }
    // The text the editor shows now; after a recovery, the quarantined HTML.
    const QString& currentHtml() const { return m_currentHtml; }
    qint64 changeCount() const { return m_changeCount; }
    bool incompatible() const { return m_incompatible; }
    bool quarantineSaved() const { return m_quarantineSaved; }
    std::optional<qint64> quarantineVersion() const { return m_quarantineVersion; }
    bool hostDirty() const { return m_hostDirty; }
    bool disposed() const { return m_disposed; }

    bool hasLocalChanges() const { return m_currentHtml != m_initialHtml; }
    // The host holds edits not yet handed over, or the current draft cannot be held by the stored
    // dialect and is not yet kept as a private copy.
    bool hasUnpersisted() const;

    // Adopts a private copy recovered from quarantine; ignored once disposed or no longer current.
    void restoreQuarantine(QString html, qint64 version);
    // Deletes the recovered copy and goes back to the initial content. True only when the session
    // holds a quarantine version, has nothing unpersisted, is still current and the copy of that
    // version was deleted while nothing changed; false in every other case (a failing deletion
    // included).
    QCoro::Task<bool> discardRecoveredQuarantine();
    void markHostDirty(bool dirty);
    // Stops every notification; later restores and host reports are ignored. When the session ends
    // because its account session did (its epoch is no longer current), the native editor's memory
    // of rich copies is forgotten, so nothing copied under one account pastes rich under the next.
    void dispose();
    // The native editor showing this session's content; its engine's copy memory is the one cleared.
    void attachNativeEditor(const QWidget* editor);

signals:
    void changed();

private:
    bool isCurrent() const;
    void notify();

    QString m_resourceId;
    qint64 m_epoch = 0;
    qint64 m_contentRevision = 0;
    IsCurrent m_isCurrent;
    DiscardQuarantine m_discardQuarantine;
    QString m_initialHtml;
    QString m_currentHtml;
    qint64 m_changeCount = 0;
    bool m_incompatible = false;
    bool m_disposed = false;
    bool m_quarantineSaved = false;
    std::optional<qint64> m_quarantineVersion;
    bool m_hostDirty = false;
    QPointer<NativeEditorShared> m_editorShared;
};

} // namespace zidurez
