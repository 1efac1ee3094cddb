#pragma once

#include "app/core/clock.h"
#include "app/ui/mv_motion.h"

#include <QMarginsF>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace zidurez {

// What a window reports about the space it cannot use: the on-screen keyboard at its bottom and the
// safe-area padding. A desktop without an on-screen keyboard reports zero; a platform that has one (or
// a test) sets it here. One per window, created on first use.
class MvWindowInsets : public QObject {
    Q_OBJECT
public:
    static MvWindowInsets* of(const QWidget* context);

    // The keyboard's height in logical pixels: the value set here, else the input method's keyboard
    // rectangle (empty on desktops).
    double keyboard() const;
    QMarginsF padding() const { return m_padding; }
    void setKeyboard(double height);
    void setPadding(QMarginsF padding);

signals:
    void changed();

private:
    explicit MvWindowInsets(QWidget* window);
    double m_keyboard = -1; // none set
    QMarginsF m_padding;
};

// Keeps `tracked` on the insets of `owner`'s window: when they are other than `tracked`, drops the
// owner's connections to the old ones, holds the new ones and calls `onChanged` on each change. True
// when the insets were other than `tracked`.
bool mvFollowWindowInsets(QWidget* owner, QPointer<MvWindowInsets>& tracked, std::function<void()> onChanged);

// The keyboard inset that applies to `context`: 0 inside an MvKeyboardInset (it already made room).
double mvKeyboardInsetFor(const QWidget* context);

// The height of a bottom sheet above the keyboard: min(0.78 × window height, window height − keyboard
// − top padding − 12), never below 0.
double mvKeyboardSheetHeight(double windowHeight, double keyboard, double topPadding);

// Wraps the application and scrolls the focused text field of a dialog or sheet into view when an
// on-screen keyboard opens or grows, at the next frame and again once it has settled (180 ms).
class MvKeyboardReveal : public QWidget {
    Q_OBJECT
public:
    static constexpr Duration settle = std::chrono::milliseconds(180);

    explicit MvKeyboardReveal(QWidget* child, QMarginsF margin = QMarginsF(0, 12, 0, 20), QWidget* parent = nullptr);
    ~MvKeyboardReveal() override;

    QWidget* child() const { return m_child; }
    double keyboardHeight() const { return m_keyboard; }
    int revealCount() const { return m_reveals; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void attach();
    void metricsChanged();
    void focusChanged();
    void schedule();
    void requestReveal();
    void reveal();

    QPointer<QWidget> m_child;
    QMarginsF m_margin;
    QPointer<MvWindowInsets> m_insets;
    double m_keyboard = 0;
    bool m_revealRequested = false;
    int m_reveals = 0;
    std::unique_ptr<TimerHandle> m_frame;
    std::unique_ptr<TimerHandle> m_timer;
    std::vector<std::unique_ptr<MvValueAnim>> m_scrolls;
    QMetaObject::Connection m_focusConnection;
};

// What the keyboard frames share: one child placed against the keyboard, placed again whenever the
// frame is resized or the window's insets change.
class MvKeyboardFrame : public QWidget {
    Q_OBJECT
public:
    QWidget* child() const { return m_child; }
    // The keyboard inset below this frame: none when an inset above it already made room, else the
    // window's keyboard.
    double bottomPadding() const;

protected:
    MvKeyboardFrame(QWidget* child, QWidget* parent, const QString& objectName);
    // Places the child for the frame's size and the insets.
    virtual void relayout() = 0;
    // The insets changed; the frame asks for a new size and places its child again.
    virtual void insetsChanged();

    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

    QPointer<QWidget> m_child;

private:
    QPointer<MvWindowInsets> m_insets;
};

// Pads its child at the bottom by the keyboard inset, and tells what lies inside that there is no
// inset left.
class MvKeyboardInset : public MvKeyboardFrame {
    Q_OBJECT
public:
    explicit MvKeyboardInset(QWidget* child, QWidget* parent = nullptr);

    QSize sizeHint() const override;

private:
    void relayout() override;
};

// Sizes a bottom sheet above the keyboard: the sheet is mvKeyboardSheetHeight high and sits on the
// keyboard.
class MvKeyboardSheetFrame : public MvKeyboardFrame {
    Q_OBJECT
public:
    explicit MvKeyboardSheetFrame(QWidget* child, QWidget* parent = nullptr);
    double sheetHeight() const;

    QSize sizeHint() const override;

private:
    void relayout() override;
    // The pop-up route holding the sheet places it again as well.
    void insetsChanged() override;
};

} // namespace zidurez
