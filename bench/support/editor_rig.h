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

// A 5,000-block document of headings, paragraphs with marks, lists, quotes and one-row tables.
inline Blocks sampleEditorBlocks(BlockIdCounter &ids) {
    Blocks blocks;
    const Marks bold{Mark(MarkType::bold)};
    int i = 0;
    while (blocks.size() < 5000) {
        const QString n = QString::number(i++);
        blocks << BlockNode::heading(ids, 2, {TextInline::make("Section " + n)});
        blocks << BlockNode::paragraph(ids, {TextInline::make("Some text for paragraph " + n + " with "),
                                             TextInline::make("bold words", bold),
                                             TextInline::make(" and more words so that it wraps across the line at "
                                                              "the usual width of the editor column.")});
        Blocks items;
        for (int k = 0; k < 3; ++k)
            items << BlockNode::make(ids, BlockType::listItem, {}, {BlockNode::paragraph(ids, {TextInline::make("Item " + n)})});
        blocks << BlockNode::make(ids, BlockType::bulletList, {}, items);
        blocks << BlockNode::make(ids, BlockType::blockquote, {},
                                  {BlockNode::paragraph(ids, {TextInline::make("Quoted " + n)})});
        Blocks cells;
        for (int k = 0; k < 3; ++k)
            cells << BlockNode::make(ids, BlockType::tableCell, {}, {BlockNode::paragraph(ids, {TextInline::make("c")})});
        blocks << BlockNode::make(ids, BlockType::table, {}, {BlockNode::make(ids, BlockType::tableRow, {}, cells)});
    }
    return blocks;
}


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
