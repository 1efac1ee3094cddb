#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace zidurez {

// The in-memory queue of an editing session's drafts on their way to the device's storage. Drafts
// are saved one at a time, oldest first, every one of them, in capture order; nothing is merged. A
// failed save keeps its draft at the head and stops the drain until the next capture or a retry.
// Disposing only silences the journal: a drain that runs goes on saving what was captured before.
class EditorDraftJournal : public QObject {
    Q_OBJECT

public:
    // Records one draft; a failure is thrown (its message becomes `error`).
    using Save = std::function<QCoro::Task<>(QString html)>;

    explicit EditorDraftJournal(Save save, QObject* parent = nullptr);
    ~EditorDraftJournal() override;

    const QStringList& pending() const { return m_state->pending; }
    bool hasPending() const { return !m_state->pending.isEmpty(); }
    bool draining() const { return m_state->draining; }
    bool disposed() const { return m_state->disposed; }
    // The message of the last failed save while its draft still waits.
    const std::optional<QString>& error() const { return m_state->error; }

    // Appends a draft and starts a drain.
    void capture(QString html);
    // Saves every waiting draft, the failed head first; does nothing while a drain runs.
    QCoro::Task<> drain();
    // Gives up every waiting draft and the last failure; a save already under way is not waited
    // for and its outcome is ignored.
    void abandon();
    void dispose();

signals:
    void changed();

private:
    struct State {
        Save save;
        QStringList pending;
        bool draining = false;
        bool disposed = false;
        std::optional<QString> error;
        // Raised by abandon(): a drain of an older generation stops where it is.
        quint64 generation = 0;
    };
    static QCoro::Task<> run(std::shared_ptr<State> state, QPointer<EditorDraftJournal> self);
    void notify();

    // Shared with a running drain, which may outlive the journal object.
    std::shared_ptr<State> m_state;
};

} // namespace zidurez
