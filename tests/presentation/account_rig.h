#pragma once

// A server account over the fake HTTP server, in a window that carries the design kit on the rig's
// clock: what the account screens' tests share.

#include "state/controller_rig.h"

#include "app/ui/mv_environment.h"

#include <QWidget>

#include <memory>

namespace zidurez::test {

struct AccountWindowRig {
    ControllerRig rig;
    std::unique_ptr<MvEnvironment> env;
    std::unique_ptr<QWidget> window;

    explicit AccountWindowRig(QSize size) {
        env = std::make_unique<MvEnvironment>(rig.clock);
        window = std::make_unique<QWidget>();
        env->install(window.get());
        window->resize(size);
        window->show();
    }
    ~AccountWindowRig() {
        window.reset();
        rig.controller->dispose();
    }
    // Lets events and `ms` of the clock pass, then deletes what was left for deletion.
    void settle(int ms = 400) {
        for (int i = 0; i < ms / 20; ++i) {
            QCoreApplication::processEvents();
            rig.clock.advance(std::chrono::milliseconds(20));
        }
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    template <typename T>
    T *find(const QString &name) { return window->findChild<T *>(name); }
};

} // namespace zidurez::test
