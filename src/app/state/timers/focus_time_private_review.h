#pragma once

// The review of one group's pending focus-time registration from outside the focus board (the
// settings' pending items open it). It works on the registration alone, so one whose task or group
// is gone here can still be settled: refresh and read the server's receipt, then return the time to
// the group's stored session. Only the account's durable queue is used, never the demo's.

#include "app/data/pending_operation.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>
#include <qcoro/qcorotask.h>

namespace zidurez {

class ZidurezController;

class FocusTimePrivateReview : public QObject {
    Q_OBJECT
public:
    FocusTimePrivateReview(ZidurezController &controller, QString groupId, QObject *parent = nullptr);
    ~FocusTimePrivateReview() override;

    // Checks that a private log exists.
    QCoro::Task<> load();
    // True when a result is ready or the registration was closed as applied.
    QCoro::Task<bool> review();
    // True when a decision was stored (the time returned, or found applied).
    QCoro::Task<bool> returnWork();
    void dispose();

    const QString &groupId() const { return m_groupId; }
    bool loading() const { return m_loading; }
    bool busy() const { return m_busy; }
    bool disposed() const { return m_disposed; }
    const std::optional<QString> &message() const { return m_message; }
    const std::optional<QString> &receiptStatus() const { return m_receiptStatus; }
    std::optional<QString> operationId() const;
    std::optional<qint64> durationMs() const;
    bool reviewReady() const;

signals:
    void changed();

private:
    bool _current() const;
    std::optional<PendingOperation> _operation() const;
    void _workspaceChanged();
    void notifyIfCurrent();

    QPointer<ZidurezController> m_controller;
    QString m_groupId;
    QString m_sessionKey;
    bool m_loading = false;
    bool m_busy = false;
    bool m_disposed = false;
    bool m_reviewed = false;
    std::optional<QString> m_message;
    std::optional<QString> m_receiptStatus;
};

} // namespace zidurez
