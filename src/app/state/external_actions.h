#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <deque>
#include <memory>
#include <optional>

namespace zengine {
class BinaryMessenger;
class MethodChannel;
class ValueMap;
} // namespace zengine

namespace zidurez {

enum class ExternalActionKind { createTask, search };

// One action handed in from outside the application.
struct ExternalAction {
    ExternalActionKind kind = ExternalActionKind::search;
    std::optional<QString> text;
    // Whether the task may be created without the user's confirmation. Nobody can vouch for the
    // sender of a channel message, so an action that came from outside the process is never
    // trusted, whatever it says about itself.
    bool trusted = false;

    friend bool operator==(const ExternalAction &, const ExternalAction &) = default;
};

// The queue of actions handed in by the host on "zid.urazavuvuz.ezoduvi/external" (create a task,
// search), checked, cleaned and freed of repeats, for the workspace frame to carry out one at a
// time. One per engine.
class ExternalActions : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kChannel = "zid.urazavuvuz.ezoduvi/external";
    static constexpr int kRememberedIds = 64;
    static constexpr int kMaxIdLength = 128;
    static constexpr int kMaxTextLength = 500;

    explicit ExternalActions(zengine::BinaryMessenger *messenger, QObject *parent = nullptr);
    ~ExternalActions() override;

    // Installs the channel handler and submits the actions waiting since launch; only the first
    // call acts. A host without the channel is no failure.
    QCoro::Task<> attach();
    bool isAttached() const { return m_attached; }

    // Accepts one action message {"id", "kind", "text"?}; false (and nothing remembered) for a
    // malformed or repeated one.
    bool submit(const zengine::ValueMap &message);

    bool hasPending() const { return !m_queue.empty(); }
    // The oldest waiting action, removed from the queue.
    std::optional<ExternalAction> take();
    // Puts an action back at the front, to be taken next. No notification.
    void requeue(const ExternalAction &action);

    // Control characters become single spaces, the text is trimmed and cut to 500 UTF-16 units
    // without splitting a character; none when nothing is left.
    static std::optional<QString> cleanText(const QString &text);

Q_SIGNALS:
    void changed();

private:
    QPointer<zengine::BinaryMessenger> m_messenger;
    std::unique_ptr<zengine::MethodChannel> m_channel;
    std::deque<ExternalAction> m_queue;
    QStringList m_recentIds;
    bool m_attached = false;
};

} // namespace zidurez
