#pragma once

// A design-kit environment on a fake clock for widget tests: one root window with the environment
// installed, and helpers that move virtual time and let queued work run.

#include "app/core/fake_clock.h"
#include "app/platform/window_bridge.h"
#include "app/ui/mv_environment.h"

#include <QApplication>
#include <QWidget>

#include <qcoro/qcorotask.h>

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

    // Lets queued continuations and zero-delay timers run.
    void settle() {
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
            clock.runDue();
        }
        QCoreApplication::processEvents();
    }

    void advance(Duration span) {
        settle();
        clock.advance(span);
        settle();
    }
    void advanceMs(int ms) { advance(std::chrono::milliseconds(ms)); }

    FakeClock clock;
    FakeWindowBridge bridge;
    MvEnvironment env;
    std::unique_ptr<QWidget> root;
};

// Runs `task` to its end in the background and stores its result.
template <typename T>
QCoro::Task<> captureInto(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> out) {
    *out = co_await std::move(task);
}

inline QCoro::Task<> captureDone(QCoro::Task<> task, std::shared_ptr<bool> done) {
    co_await std::move(task);
    *done = true;
}

} // namespace zidurez::test
