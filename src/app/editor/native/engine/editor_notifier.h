#pragma once

#include <QList>

#include <functional>
#include <utility>

namespace zidurez {

// A value that tells its listeners when it changes. Listeners run in the order they were added;
// one may remove itself or others while it runs.
template <typename T>
class ValueNotifier {
public:
    explicit ValueNotifier(T value = T{}) : m_value(std::move(value)) {}
    ValueNotifier(const ValueNotifier &) = delete;
    ValueNotifier &operator=(const ValueNotifier &) = delete;

    const T &value() const { return m_value; }
    // Notifies only when the new value differs.
    void setValue(const T &value) {
        if (value == m_value)
            return;
        m_value = value;
        notify();
    }
    // For changes made in place; the caller notifies.
    T &editableValue() { return m_value; }

    int addListener(std::function<void()> listener) {
        m_listeners.append({++m_nextId, std::move(listener)});
        return m_nextId;
    }
    void removeListener(int id) {
        m_listeners.removeIf([id](const auto &entry) { return entry.first == id; });
    }
    void notify() {
        if (m_disposed)
            return;
        const auto listeners = m_listeners;
        for (const auto &[id, listener] : listeners) {
            const bool stillThere = std::any_of(m_listeners.begin(), m_listeners.end(),
                                                [id = id](const auto &entry) { return entry.first == id; });
            if (stillThere)
                listener();
        }
    }
    void dispose() {
        m_disposed = true;
        m_listeners.clear();
    }

private:
    T m_value;
    QList<std::pair<int, std::function<void()>>> m_listeners;
    int m_nextId = 0;
    bool m_disposed = false;
};

} // namespace zidurez
