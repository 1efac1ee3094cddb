#pragma once

#include <QObject>

namespace zidurez {

// Tells its listeners with changed() that the value it holds really changed.
class MvObservable : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void changed();
};

// A value held by an MvObservable (starting at T{}); setting an equal value tells no one.
template <typename T>
class MvObservableValue : public MvObservable {
public:
    explicit MvObservableValue(QObject* parent = nullptr) : MvObservable(parent) {}
    T value() const { return m_value; }
    void setValue(T value) {
        if (value == m_value) return;
        m_value = value;
        emit changed();
    }

private:
    T m_value{};
};

} // namespace zidurez
