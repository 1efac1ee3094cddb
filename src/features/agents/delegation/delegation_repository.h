#pragma once

#include "app/core/clock.h"
#include "app/core/json.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace zidurez {

// The state of work delegated to AI agents. The controller clears it on sign-out and disposes it
// with itself; the generation tells work started before a reset that it is stale.
class DelegationRepository : public QObject {
    Q_OBJECT

public:
    // The four maps of delegation data; an entry in any of the first three means data is held.
    enum class Map { delegations, agents, runs, pending };

    explicit DelegationRepository(QObject *parent = nullptr);
    ~DelegationRepository() override;

    void put(Map map, const QString &key, Json value);
    const QHash<QString, Json> &entries(Map map) const;
    bool holdsData() const;

    const std::optional<Json> &selection() const { return m_selection; }
    void setSelection(std::optional<Json> value) { m_selection = std::move(value); }
    bool loading() const { return m_loading; }
    bool refreshing() const { return m_refreshing; }
    void setLoading(bool loading) { m_loading = loading; }
    void setRefreshing(bool refreshing) { m_refreshing = refreshing; }
    qint64 generation() const { return m_generation; }
    int count() const { return m_count; }
    void setCount(int count) { m_count = count; }
    // Keeps a scheduled callback; a reset cancels it.
    void setTimer(std::unique_ptr<TimerHandle> timer);
    bool hasTimer() const { return m_timer != nullptr; }
    bool disposed() const { return m_disposed; }

    // Resets and empties the selection; notifies only when data was held and not disposed.
    void clear();
    void dispose();

    void notifyListeners() { emit changed(); }

signals:
    void changed();

private:
    void reset();

    QHash<QString, Json> m_maps[4];
    std::optional<Json> m_selection;
    bool m_loading = false;
    bool m_refreshing = false;
    qint64 m_generation = 0;
    int m_count = 0;
    std::unique_ptr<TimerHandle> m_timer;
    bool m_disposed = false;
};

} // namespace zidurez
