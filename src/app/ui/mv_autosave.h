#pragma once

#include "app/core/clock.h"
#include "app/core/shared_completion.h"
#include "app/ui/mv_async.h"
#include "app/ui/mv_observable.h"
#include "app/ui/mv_row_status.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace zidurez {

enum class AutosaveStatus { idle, saving, saved, error };

// The application's lifecycle as the autosavers observe it.
enum class MvLifecycleState { resumed, inactive, hidden, paused, detached };

// A change-notifying holder of an AutosaveStatus; it notifies only on a real change.
class AutosaveStatusValue : public MvObservableValue<AutosaveStatus> {
    Q_OBJECT
public:
    using MvObservableValue::MvObservableValue;
};

class TextAutosaver;

// The live autosavers of one engine, in the order they were created, so that a closing window can
// flush every pending text first. It also relays the application's lifecycle to them.
class TextAutosaverRegistry : public QObject {
    Q_OBJECT
public:
    explicit TextAutosaverRegistry(QObject* parent = nullptr);
    ~TextAutosaverRegistry() override;

    // Flushes a copy of the live autosavers one after another; results are ignored.
    QCoro::Task<> flushAll();
    int liveCount() const { return static_cast<int>(m_live.size()); }
    bool contains(const TextAutosaver* saver) const;

    void setLifecycleState(MvLifecycleState state);

private:
    friend class TextAutosaver;
    void add(std::shared_ptr<TextAutosaver> saver);
    void remove(const TextAutosaver* saver);

    std::vector<std::shared_ptr<TextAutosaver>> m_live;
};

// Keeps one editable text in step with wherever it is stored: saves 600 ms after the last edit,
// never runs two saves at once, saves again at once when the text changed meanwhile, and publishes a
// status for indicators.
class TextAutosaver : public std::enable_shared_from_this<TextAutosaver> {
public:
    using SaveFn = std::function<QCoro::Task<bool>(QString)>;
    static constexpr Duration delay = std::chrono::milliseconds(600);

    struct Options {
        std::function<bool(const QString&)> isValid;
        std::function<QString(const QString&)> normalize;
    };

    static std::shared_ptr<TextAutosaver> create(QString initialText, SaveFn save,
                                                 TextAutosaverRegistry& registry, Clock& clock,
                                                 Options options = {});
    ~TextAutosaver();

    TextAutosaver(const TextAutosaver&) = delete;
    TextAutosaver& operator=(const TextAutosaver&) = delete;

    void edit(const QString& text);
    QCoro::Task<bool> flush();
    QCoro::Task<> suspend();
    void resume();
    void revertTo(const QString& text);
    void acceptRemote(const QString& text);
    void close();

    bool dirty() const;
    AutosaveStatusValue& status() { return *m_status; }
    AutosaveStatus statusValue() const { return m_status->value(); }
    QString savedText() const { return m_saved; }
    QString currentText() const { return m_current; }
    bool isClosed() const { return m_closed; }
    bool isSuspended() const { return m_suspended; }
    bool isObservingLifecycle() const { return m_observing; }

    void lifecycleChanged(MvLifecycleState state);

private:
    struct Private {};

public:
    TextAutosaver(Private, QString initialText, SaveFn save, TextAutosaverRegistry& registry,
                  Clock& clock, Options options);

private:
    friend class TextAutosaverRegistry;

    SharedCompletion<void> pump();
    void setStatus(AutosaveStatus status);
    void cancelTimer();
    static QCoro::Task<> drain(std::shared_ptr<TextAutosaver> self, SharedCompletion<void> done);
    static QCoro::Task<bool> flushImpl(std::shared_ptr<TextAutosaver> self);
    static QCoro::Task<> suspendImpl(std::shared_ptr<TextAutosaver> self);
    static QCoro::Task<> closeImpl(std::shared_ptr<TextAutosaver> self, SharedCompletion<void> chain);

    SaveFn m_save;
    std::function<bool(const QString&)> m_isValid;
    std::function<QString(const QString&)> m_normalize;
    TextAutosaverRegistry* m_registry;
    Clock& m_clock;
    std::unique_ptr<AutosaveStatusValue> m_status;
    QString m_saved;
    QString m_current;
    std::unique_ptr<TimerHandle> m_timer;
    std::optional<SharedCompletion<void>> m_chain;
    bool m_closed = false;
    bool m_suspended = false;
    bool m_observing = true;
};

// Shows an autosaver's status beside its field through a row status slot.
class MvAutosaveIndicator : public QWidget {
    Q_OBJECT
public:
    explicit MvAutosaveIndicator(AutosaveStatusValue* status, QWidget* parent = nullptr);

    void setErrorMessage(std::optional<QString> message);
    void setMessage(std::optional<QString> message);
    void setActions(QList<MvRowStatusAction> actions);

    MvRowStatus* rowStatus() const { return m_row; }

private:
    void rebuild();

    QPointer<AutosaveStatusValue> m_status;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_message;
    QList<MvRowStatusAction> m_actions;
    MvRowStatus* m_row;
};

} // namespace zidurez
