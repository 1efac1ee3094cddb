#pragma once

// The shared configuration as this device's writes will leave it. A settings control computes its
// next write from the value it last sent for a key while that write still runs: the controller takes
// a value only once the server accepted it, so two quick taps computed from the controller's value
// would both send the same step, and a second whole list would undo the first change.

#include "app/core/json.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <qcoro/qcorotask.h>

namespace zidurez {

class ZidurezController;

class SharedConfigDrafts : public QObject {
    Q_OBJECT
public:
    // The drafts of a controller, made on first use and owned by it.
    static SharedConfigDrafts &of(ZidurezController &controller);

    // The latest value sent for `key` while its write runs, else the controller's (null when absent).
    Json value(const QString &key) const;
    bool hasPending(const QString &key) const { return m_pending.contains(key); }

    // Sends `changes` through the controller's shared configuration write; answers its result.
    QCoro::Task<bool> write(Json changes);

private:
    explicit SharedConfigDrafts(ZidurezController &controller);

    struct Sent {
        Json value;
        quint64 write = 0;
    };
    QPointer<ZidurezController> m_controller;
    QHash<QString, Sent> m_pending;
    quint64 m_writes = 0;
};

} // namespace zidurez
