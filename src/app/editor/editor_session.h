#pragma once

#include "app/core/serial_chain.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace zidurez {

class Clock;
class EditorDraftJournal;
class NativeEditorShared;

// One editing session of one resource's content (a document's or a task's), bound to the
// controller's session epoch and to the content revision it started from. The editor host hands
// it every draft as HTML; drafts the stored dialect can hold go, one at a time and in order,
// through the draft journal into the controller's durable queue; drafts it cannot hold are kept as
// a private encrypted copy on the device (the editor quarantine) and never leave it. Screens and
// close guards observe changed() and read hasUnpersisted() and localError().
class EditorSession : public QObject {
    Q_OBJECT

public:
    // Records a draft in the controller; true when it is stored on this device.
    using Persist = std::function<QCoro::Task<bool>(QString resourceId, QString html, qint64 contentRevision)>;
    // Whether the session may still write: the epoch is still the controller's and the user may
    // still edit the resource.
    using IsCurrent = std::function<bool(qint64 epoch)>;
    // Writes the private copy; its version, or none when it was not stored.
    using SaveQuarantine = std::function<QCoro::Task<std::optional<qint64>>(QString html)>;
    // Deletes the private copy if it still has that version; true when it was deleted.
    using DiscardQuarantine = std::function<QCoro::Task<bool>(qint64 version)>;
    // The host's flush: it hands over at once whatever it holds.
    using HostFlush = std::function<QCoro::Task<>()>;

    struct Callbacks {
        Persist persist;
        IsCurrent isCurrent;
        SaveQuarantine saveQuarantine;
        DiscardQuarantine discardQuarantine;
        // Whether the epoch is still the controller's, whatever the edit right says. A draft
        // captured while only the right is unconfirmed is kept (and recorded once the right comes
        // back); one captured after the account session ended is dropped. None: only disposal
        // drops a capture.
        IsCurrent sameEpoch;
        // Times the flush's limits; none: the system clock.
        Clock* clock = nullptr;
    };

    static constexpr int kFlushLimitMs = 8000;

    EditorSession(QString resourceId, qint64 epoch, qint64 contentRevision, QString initialHtml,
                  Callbacks callbacks, QObject* parent = nullptr);
    ~EditorSession() override;

    const QString& resourceId() const { return m_resourceId; }
    qint64 epoch() const { return m_epoch; }
    qint64 contentRevision() const { return m_contentRevision; }
    const QString& initialHtml() const { return m_initialHtml; }
    // The latest draft; after a recovery, the quarantined HTML.
    const QString& currentHtml() const { return m_currentHtml; }
    qint64 changeCount() const { return m_changeCount; }
    bool incompatible() const { return m_incompatible; }
    bool quarantineSaved() const { return m_quarantineSaved; }
    bool discardingQuarantine() const { return m_discardingQuarantine; }
    int quarantineWrites() const { return m_quarantineWrites; }
    std::optional<qint64> quarantineVersion() const { return m_quarantineVersion; }
    const std::optional<QString>& quarantineError() const { return m_quarantineError; }
    bool hostDirty() const { return m_hostDirty; }
    bool hasHostFlush() const { return bool(m_hostFlush); }
    bool disposed() const { return m_disposed; }
    EditorDraftJournal& journal() const { return *m_journal; }

    bool hasLocalChanges() const { return m_currentHtml != m_initialHtml; }
    // Something is not yet stored on the device: the host holds edits, a draft waits in the
    // journal (a failed one included), a private copy is being written, or the current
    // incompatible draft has no private copy yet.
    bool hasUnpersisted() const;
    // The journal's failure, else the private copy's failure while the draft is incompatible.
    std::optional<QString> localError() const;
    // What is unpersisted stays so until a retry or new typing: a save failed and nothing is
    // being written or handed over. Such a draft is held only in memory.
    bool heldOnlyInMemory() const;

    // ---- what the host calls ----
    // A draft the stored dialect can hold.
    void capture(QString html);
    // A draft with structure the dialect cannot hold: kept as a private copy only.
    void captureIncompatible(QString html);
    void markHostDirty(bool dirty);
    // Registers the host's flush (a later one replaces it; the host clears it with none).
    void attachHostFlush(HostFlush flush);

    // ---- what the editors and panels call ----
    // Adopts a private copy recovered from quarantine; ignored once disposed or no longer current.
    void restoreQuarantine(QString html, qint64 version);
    // Deletes the recovered copy and goes back to the initial content. True only when the session
    // holds a quarantine version, has nothing unpersisted, is still current and the copy of that
    // version was deleted while nothing changed; false in every other case (a failing deletion
    // included).
    QCoro::Task<bool> discardRecoveredQuarantine();
    // Makes the host hand over what it holds (waiting at most 8 s), then waits at most 8 s more for
    // everything to be stored; true when nothing is left unpersisted. A failed save is not waited
    // for: nothing would change until a retry.
    QCoro::Task<bool> flush();
    // Tries again after a failure: the journal's failed head, then a missing private copy.
    QCoro::Task<> retry();
    // Gives the draft up, for a draft that can no longer be stored here (the right to edit the
    // resource is gone, or the resource is): the waiting drafts, a failure and a private copy are
    // dropped and the session goes back to its initial content, so nothing holds the screens open.
    void abandonDraft();
    // Stops every notification; later captures, restores and host reports are ignored. When the
    // session ends because its account session did (its epoch is no longer current), the native
    // editor's memory of rich copies is forgotten, so nothing copied under one account pastes rich
    // under the next.
    void dispose();
    // The native editor showing this session's content; its engine's copy memory is the one cleared.
    void attachNativeEditor(const QWidget* editor);

signals:
    void changed();

private:
    bool isCurrent() const;
    bool keepsCaptures() const;
    void notify();
    void journalChanged();
    void queueQuarantine(QString html, qint64 change);
    void maybeDiscardQuarantine();
    bool journalSettled() const;
    static QCoro::Task<> quarantineStep(QPointer<EditorSession> self, QString html, qint64 change);
    static QCoro::Task<> discardStep(QPointer<EditorSession> self);
    static QCoro::Task<bool> waitForHost(Clock* clock, HostFlush flush);
    static QCoro::Task<> forgetPrivateCopy(DiscardQuarantine discard, qint64 version);

    QString m_resourceId;
    qint64 m_epoch = 0;
    qint64 m_contentRevision = 0;
    Callbacks m_callbacks;
    std::unique_ptr<Clock> m_ownClock;
    Clock* m_clock = nullptr;
    EditorDraftJournal* m_journal = nullptr;
    QString m_initialHtml;
    QString m_currentHtml;
    qint64 m_changeCount = 0;
    bool m_incompatible = false;
    bool m_disposed = false;
    bool m_quarantineSaved = false;
    bool m_discardingQuarantine = false;
    int m_quarantineWrites = 0;
    std::optional<qint64> m_quarantineVersion;
    std::optional<QString> m_quarantineError;
    SerialChain m_quarantineChain;
    bool m_hostDirty = false;
    HostFlush m_hostFlush;
    QPointer<NativeEditorShared> m_editorShared;
};

} // namespace zidurez
