#pragma once

// A design-kit environment on a fake clock for widget tests: one root window with the environment
// installed, and helpers that move virtual time and let queued work run.

#include "app/core/fake_clock.h"
#include "app/platform/window_bridge.h"
#include "app/ui/mv_environment.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace zidurez::test {

class UiTestEnv {
public:
    explicit UiTestEnv(QSize size = {800, 600}, const QString& palette = QStringLiteral("light"))
        : env(clock, &bridge) {
        root = std::make_unique<QWidget>();
        root->resize(size);
        env.install(root.get());
        env.setPalette(zidurezPaletteOrDark(palette));
    }

    // Shows the root window; false when it never became visible on screen.
    bool showRoot() {
        root->show();
        return QTest::qWaitForWindowExposed(root.get());
    }

    // Lets queued continuations and zero-delay timers run.
    void settle() {
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            clock.runDue();
        }
        QCoreApplication::processEvents();
    }

    // Moves from one due timer to the next, letting queued work run in between, as the event loop
    // would.
    void advance(Duration span) {
        settle();
        while (span > Duration{0}) {
            const std::optional<Duration> next = clock.nextDueIn();
            const Duration step = next ? std::clamp(*next, Duration{0}, span) : span;
            clock.advance(step);
            span -= step;
            settle();
            if (step == Duration{0} && next && *next <= Duration{0}) continue;
        }
        settle();
    }
    void advanceMs(int ms) { advance(std::chrono::milliseconds(ms)); }

    FakeClock clock;
    FakeWindowBridge bridge;
    MvEnvironment env;
    std::unique_ptr<QWidget> root;
};

// Runs `task` to its end in the background and stores its result.
template <typename T, typename U>
QCoro::Task<> captureInto(QCoro::Task<T> task, std::shared_ptr<U> out) {
    *out = co_await std::move(task);
}

inline QCoro::Task<> captureDone(QCoro::Task<> task, std::shared_ptr<bool> done) {
    co_await std::move(task);
    *done = true;
}

} // namespace zidurez::test
