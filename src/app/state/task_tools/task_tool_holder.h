#pragma once

#include "app/models/task_item.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace zidurez {

class ZidurezController;

// The common ground of the per-task state holders of the task tools (schedule, repeat rule, tags,
// assignees). A holder is bound to one controller (the main window's, or a task window's mirror)
// and one task id, and records the controller's session key when it is made. It is current while
// that key still holds, a user is signed in and it has not been disposed; once a session ends it
// stays inert for good and only a new holder works again.
//
// Its coroutines take their arguments by value and, around every co_await, capture a `Guard`
// before the wait and call `holds()` after it: a result that arrives for a disposed, deleted or
// retired holder is dropped without a write, a message or a notification.
class TaskToolHolder : public QObject {
    Q_OBJECT
public:
    TaskToolHolder(ZidurezController *controller, QString taskId, QObject *parent = nullptr);
    ~TaskToolHolder() override;

    ZidurezController *controller() const { return m_controller.data(); }
    const QString &taskId() const { return m_taskId; }
    const QString &sessionKey() const { return m_sessionKey; }
    bool disposed() const { return m_disposed; }

    // Not disposed, the controller still there with the recorded session key, and a user signed in.
    bool current() const;
    // The bound task while current: the first task of the controller's list with this id.
    std::optional<TaskItem> task() const;
    // Whether the controller is a task window's mirror (whose writes are relayed to its main window).
    bool taskWindow() const;

    // What a coroutine takes before a wait and tests after it.
    class Guard {
    public:
        Guard() = default;
        explicit Guard(const TaskToolHolder *holder) : m_holder(const_cast<TaskToolHolder *>(holder)) {}
        // The holder is alive and current.
        bool holds() const { return m_holder && m_holder->current(); }
        // The holder object still exists (it may be retired).
        bool alive() const { return !m_holder.isNull(); }
        TaskToolHolder *holder() const { return m_holder.data(); }

    private:
        QPointer<TaskToolHolder> m_holder;
    };
    Guard guard() const { return Guard(this); }

    // Stops listening to the controller; the holder notifies nobody afterwards.
    virtual void dispose();

signals:
    void changed();

protected:
    // Emits changed() unless disposed.
    void notifyListeners();
    // Runs on every notification of the controller; the default notifies the holder's listeners.
    virtual void controllerChanged() { notifyListeners(); }

private:
    QPointer<ZidurezController> m_controller;
    QString m_taskId;
    QString m_sessionKey;
    bool m_disposed = false;
    QMetaObject::Connection m_listening;
};

} // namespace zidurez
