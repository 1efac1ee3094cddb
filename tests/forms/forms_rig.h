#pragma once

// The demo workspace behind a signed-in controller and a design-kit window on a fake clock, for the
// forms' widget tests.

#include "state/demo_controller_rig.h"
#include "ui/ui_test_env.h"

#include "app/ui/mv_pressable.h"

#include <stdexcept>

namespace zidurez::test {

struct FormsRig : DemoControllerRig {
    UiTestEnv env{QSize(900, 700)};

    FormsRig() {
        if (!env.showRoot())
            throw std::runtime_error("the test window never showed");
    }

    template <typename W = QWidget> W *find(const QString &name) const {
        return env.root->findChild<W *>(name);
    }
    // Presses the named button; false when there is none or it is disabled.
    bool press(const QString &name) {
        auto *button = find<MvPressable>(name);
        if (!button || !button->isActive())
            return false;
        button->activate();
        env.advanceMs(400);
        return true;
    }
};

} // namespace zidurez::test
