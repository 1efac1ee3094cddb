#pragma once

#include "app/core/json.h"
#include "app/data/pending_operation.h"
#include "app/state/task_tools/task_tool_holder.h"

#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace zidurez {

class ZidurezController;
class ZidurezException;

// Applies the stored schedule confirmations of a task to the local copy, removes the form draft
// each one carried (when it is still the stored one) and consumes them, in queue order, while
// `holds` answers true before and after every step. True when every confirmation was consumed
// (also when there is no queue). Errors pass to the caller. The main window runs it for a task
// whose schedule save a task window relayed, so the confirmation never stays behind holding the
// task's other writes.
QCoro::Task<bool> recoverScheduleReceipts(QPointer<ZidurezController> controller, QString taskId,
                                          std::function<bool()> holds);
// The same for a caller without a holder: holds while the session of now lasts and the task may be
// edited.
QCoro::Task<bool> recoverScheduleReceipts(QPointer<ZidurezController> controller, QString taskId);

// Edits the schedule of one task (due day, time, zone, calendar duration) through a local form draft
// that survives restarts and a guarded write that carries it; an unconfirmed write is reviewed and
// settled here too. Quick date changes go as an ordinary task patch under a "task-date" draft.
class TaskScheduleController : public TaskToolHolder {
    Q_OBJECT
public:
    TaskScheduleController(ZidurezController *controller, QString taskId, QObject *parent = nullptr);

    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    bool loaded() const { return m_loaded; }
    const std::optional<QString> &message() const { return m_message; }
    // The refusal of a save whose fields do not make a schedule.
    static QString invalidFormMessage();
    // Whether the message is that refusal: the fields are to be mended, no version to review.
    bool formRefused() const { return m_message == invalidFormMessage(); }
    const QString &dueDate() const { return m_dueDate; }
    const QString &dueTime() const { return m_dueTime; }
    const QString &dueTimeZone() const { return m_dueTimeZone; }
    const QString &durationText() const { return m_durationText; }
    qint64 calendarDurationMinutes() const { return m_minutes; }
    const std::optional<Json> &base() const { return m_base; }
    const std::optional<Json> &draft() const { return m_draft; }
    const std::optional<Json> &reviewedDraft() const { return m_reviewedDraft; }
    const std::optional<Json> &remote() const { return m_remote; }

    bool canEdit() const;
    // The task's schedule write still in the durable queue, whatever its phase.
    std::optional<PendingOperation> pendingOperation() const;
    bool uncertain() const { return pendingOperation().has_value(); }

    QCoro::Task<bool> load(std::optional<QString> initialDay = std::nullopt);
    QCoro::Task<bool> saveDraft(QString dueDate, qint64 calendarDurationMinutes, QString durationText, QString dueTime,
                                QString dueTimeZone);
    QCoro::Task<bool> saveSchedule();
    QCoro::Task<bool> setDate(QString date);
    QCoro::Task<bool> clearDate();

    // Reading and settling an unconfirmed schedule write.
    QCoro::Task<bool> review();
    QCoro::Task<bool> resolve(QString expectedUpdatedAt, QString choice);
    QCoro::Task<bool> archiveReview();

    // The day part of a stored date or date-time; empty for none.
    static QString day(const std::optional<QString> &value);
    // Whether a schedule map holds a real day, a 24-hour time or none, a zone and 1..1440 minutes.
    static bool valid(const Json &map);
    // The schedule map of a task: "dueDate", "dueTime", "dueTimeZone", "calendarDurationMinutes".
    static Json scheduleOf(const TaskItem &task);
    // The whole number a duration text stands for (surrounding blanks allowed); none otherwise.
    static std::optional<qint64> parseDuration(const QString &text);

    static constexpr qint64 defaultMinutes = 30;
    static QString defaultZone() { return QStringLiteral("America/Bogota"); }

protected:
    void controllerChanged() override;

private:
    Json _fields() const;
    Json _draftFields() const;
    void _resetForm();
    void _takeForm(const Json &values);
    bool _editable(const QString &ownerId) const;
    void _setMessage(const QString &text);
    // A refused or missing task: the controller forgets its access (while current); true for those.
    bool _lostAccess(const Guard &g, const ZidurezException &e);
    // The end of a failed step: the message (while current), the busy flag down, listeners told.
    void _endFailed(bool &busy, const std::optional<QString> &failure);
    QString _path() const;
    QCoro::Task<Json> _readRemote(TaskItem task);
    QCoro::Task<bool> _recoverReceipts();
    QCoro::Task<bool> _quickDate(QString date, bool clear);
    static TaskItem _remoteTask(const Json &remote);

    bool m_loading = false;
    bool m_saving = false;
    bool m_loaded = false;
    std::optional<QString> m_message;
    QString m_dueDate;
    QString m_dueTime;
    QString m_dueTimeZone;
    QString m_durationText;
    qint64 m_minutes = defaultMinutes;
    std::optional<Json> m_base;
    std::optional<Json> m_draft;
    std::optional<Json> m_reviewedDraft;
    std::optional<Json> m_remote;
};

} // namespace zidurez
