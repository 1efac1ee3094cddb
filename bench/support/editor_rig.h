#pragma once
// The native editor on a document, offscreen, for the editor benchmarks: a window with the design
// environment on a fake clock, the engine, and the editor widget with its own scroll view.

#include "app/core/fake_clock.h"
#include "app/editor/native/engine/editor_controller.h"
#include "app/editor/native/ui/editor_shared.h"
#include "app/editor/native/ui/native_editor.h"
#include "app/ui/mv_environment.h"

#include <QCoreApplication>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <vector>

namespace zidurez::bench {

struct EditorRig {
    FakeClock clock;
    MvEnvironment mv{clock};
    std::unique_ptr<QWidget> root = std::make_unique<QWidget>();
    BlockIdCounter ids;
    std::unique_ptr<WidgetEditorEnvironment> env;
    std::unique_ptr<NativeEditorController> ctrl;
    NativeEditor *editor = nullptr;

    // `blocks` makes the document from the rig's id counter.
    template <typename MakeBlocks>
    EditorRig(QSize size, MakeBlocks blocks) {
        root->resize(size);
        mv.install(root.get());
        env = std::make_unique<WidgetEditorEnvironment>(root.get());
        ctrl = std::make_unique<NativeEditorController>(ids, clock, *env, EditorDocument(ids, blocks(ids)), true);
    }
    ~EditorRig() {
        delete editor;
        ctrl.reset();
    }
    // Makes the editor and shows it (with the window, when that is not shown yet) up to its first
    // painted frame.
    void build() {
        editor = new NativeEditor(*ctrl, {}, {}, 72, root.get());
        editor->setGeometry(root->rect());
        if (root->isVisible()) {
            editor->show();
        } else {
            root->show();
            root->activateWindow();
        }
        settle();
    }
    void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};

inline double percentile(std::vector<double> ms, double at) {
    if (ms.empty())
        return 0;
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, size_t(double(ms.size()) * at))];
}

} // namespace zidurez::bench
