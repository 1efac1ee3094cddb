#pragma once

#include "app/core/clock.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace zidurez {

class MvWindowInsets;

// Gives an editor shown in place a fixed height, or, while an on-screen keyboard is up, the height
// left above it (at most the surrounding scroll view's, never below 160). The height follows the
// keyboard 140 ms after it stops changing, then the box is brought into view.
class EditorKeyboardBox : public QWidget {
    Q_OBJECT
public:
    static constexpr Duration kSettle = std::chrono::milliseconds(140);
    static constexpr double kMinHeight = 160;

    EditorKeyboardBox(double height, QWidget *child, QWidget *parent = nullptr);
    ~EditorKeyboardBox() override;

    double keyboard() const { return m_keyboard; }
    // The height for a settled keyboard, a window height, its top inset and the surrounding
    // viewport's height (none outside a scroll view).
    static double heightFor(double height, double keyboard, double windowHeight, double topInset,
                            std::optional<double> viewport);
    double currentHeight() const;
    // The height without a keyboard changes with the window the box is shown in.
    void setHeight(double height);
    QWidget *child() const { return m_child; }

    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;

private:
    void insetsChanged();
    void settled(double inset);

    double m_height;
    QPointer<QWidget> m_child;
    QPointer<MvWindowInsets> m_insets;
    std::unique_ptr<TimerHandle> m_settleTimer;
    double m_keyboard = 0;
};

} // namespace zidurez
