#pragma once

// A person's mouse on a top-level window: presses, moves and releases go to the window's platform
// window at its own coordinates, so Qt finds the widget under the pointer, gives it the implicit grab
// and sends it what a real mouse would. Points are given on a widget and translated.

#include "shell_rig.h"

#include <QTest>
#include <QWidget>
#include <QWindow>

namespace zidurez::test {

class WindowPointer {
public:
    WindowPointer(ShellRig &rig, QWidget &window) : m_rig(rig), m_window(window) {}

    QPoint at(const QWidget *widget, QPoint local) const { return widget->mapTo(&m_window, local); }
    QPoint centre(const QWidget *widget) const { return at(widget, widget->rect().center()); }

    void press(QPoint to, Qt::KeyboardModifiers modifiers = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseMove(handle(), to);
        QTest::mousePress(handle(), button, modifiers, to);
        m_where = to;
        m_rig.settle();
    }
    // From where the pointer is to `to` in `steps` equal moves, time passing between them as it does
    // for a hand (`each` per step).
    void moveTo(QPoint to, int steps = 40, Duration each = std::chrono::milliseconds(16))
    {
        const QPoint from = m_where;
        for (int i = 1; i <= steps; ++i) {
            const QPoint step = from + (to - from) * i / steps;
            QTest::mouseMove(handle(), step);
            m_rig.advance(each);
        }
        m_where = to;
    }
    void release(Qt::KeyboardModifiers modifiers = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseRelease(handle(), button, modifiers, m_where);
        m_rig.settle();
    }
    void click(QPoint to, Qt::KeyboardModifiers modifiers = {})
    {
        press(to, modifiers);
        release(modifiers);
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(handle(), key, modifiers);
        m_rig.settle();
    }
    void type(const QString &text)
    {
        for (const QChar c : text) QTest::keyClick(handle(), c.toLatin1());
        m_rig.settle();
    }

private:
    QWindow *handle() const { return m_window.windowHandle(); }

    ShellRig &m_rig;
    QWidget &m_window;
    QPoint m_where;
};

} // namespace zidurez::test
