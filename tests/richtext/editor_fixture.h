/*
 * Runs a real NativeEditorController against a fake clock, focus system, frame scheduler and
 * clipboard. EditorHarness::open() creates the controller over a Build document, and mountAll()
 * then attaches a focus node for each text block and draws one frame. Its editing helpers change
 * the focused field as a widget would and mount again, because an edit can create text blocks that
 * have no attached node yet. Focus state lives in FakeFocusManager, which the nodes point back to.
 */
#pragma once

#include "app/core/fake_clock.h"
#include "app/editor/native/engine/editor_controller.h"
#include "app/editor/native/engine/inline_ops.h"
#include "edit_fixture.h"

#include <QtTest>

#include <deque>

namespace zidurez::test {

class FakeFocusManager;

// A focus node that takes focus only once its field is "built" (attached).
class FakeFocusNode final : public EditorFocusNode {
public:
    FakeFocusNode(FakeFocusManager &manager, QString label) : m_manager(&manager), label(std::move(label)) {}
    bool hasFocus() const override;
    bool hasPrimaryFocus() const override { return hasFocus(); }
    bool attached() const override { return isAttached && !disposed; }
    void requestFocus() override;
    void unfocus() override;
    void setFocusListener(std::function<void()> l) override { listener = std::move(l); }
    void dispose() override;

    // Not owned. The manager must outlive the node, whose focus methods and dispose() go through
    // it.
    FakeFocusManager *m_manager;
    QString label;
    bool isAttached = false;
    bool disposed = false;
    std::function<void()> listener;
};

class FakeFocusManager {
public:
    FakeFocusNode *focused = nullptr;
    QStringList disposed; // labels of disposed nodes
    void focus(FakeFocusNode *node) {
        // Focusing the node that already has focus does nothing, so its listener is not called
        // again.
        FakeFocusNode *old = focused;
        if (old == node)
            return;
        // Set before the listeners run, so the old node's listener already sees hasFocus() as
        // false. The old node hears of the change before the new one.
        focused = node;
        if (old && old->listener)
            old->listener();
        if (node && node->listener)
            node->listener();
    }
};

inline bool FakeFocusNode::hasFocus() const { return m_manager->focused == this; }
inline void FakeFocusNode::requestFocus() {
    if (attached())
        m_manager->focus(this);
}
inline void FakeFocusNode::unfocus() {
    if (hasFocus())
        m_manager->focus(nullptr);
}
inline void FakeFocusNode::dispose() {
    // From here attached() is false and requestFocus() does nothing. Focus is cleared directly
    // rather than through focus(), so no listener runs during disposal.
    disposed = true;
    m_manager->disposed << label;
    if (hasFocus())
        m_manager->focused = nullptr;
}

class FakeEnvironment final : public EditorEnvironment {
public:
    std::unique_ptr<EditorFocusNode> createFocusNode(const QString &label) override {
        auto node = std::make_unique<FakeFocusNode>(focus, label);
        // The caller owns the node; this list keeps a plain pointer, valid for as long as that
        // owner keeps it.
        nodes.append(node.get());
        return node;
    }
    void scheduleFrame() override { ++framesScheduled; }
    void addPostFrameCallback(std::function<void()> callback) override { postFrame.push_back(std::move(callback)); }
    void copyToClipboard(const Blocks &blocks, const QString &text) override {
        clipboardBlocks = blocks;
        clipboardText = text;
    }
    // Draws a frame: runs the callbacks queued before it.
    void frame() {
        // The queue is moved out first, so a callback that queues another one leaves it for the
        // next frame and does not disturb this loop.
        auto due = std::move(postFrame);
        postFrame.clear();
        for (auto &cb : due)
            cb();
    }

    FakeFocusManager focus;
    QList<FakeFocusNode *> nodes;
    std::deque<std::function<void()>> postFrame;
    int framesScheduled = 0;
    Blocks clipboardBlocks;
    QString clipboardText;
};

// A controller with fake surroundings. `mountAll` plays the editor sliver: it builds a field for
// every text block, the way the rows are built after a change.
struct EditorHarness {
    Build b;
    FakeClock clock;
    FakeEnvironment env;
    // Declared last and so destroyed first, while the counter, clock and environment it was given
    // still exist.
    std::unique_ptr<NativeEditorController> ctrl;

    void open(const Blocks &blocks, bool editable = true) {
        ctrl = std::make_unique<NativeEditorController>(b.ids, clock, env, b.doc(blocks), editable);
        mountAll();
    }

    void mount(qint64 id) {
        const auto path = ctrl->index().pathOf(id);
        if (!path)
            return;
        ctrl->textFor(ctrl->document().nodeAt(*path));
        // The cast relies on the node coming from FakeEnvironment::createFocusNode. Until
        // isAttached is set, requestFocus() has no effect, so this must come before
        // blockMounted().
        static_cast<FakeFocusNode &>(ctrl->focusFor(id)).isAttached = true;
        ctrl->blockMounted(id);
    }

    void mountAll() {
        for (qint64 id : ctrl->index().textIds())
            mount(id);
        env.frame();
    }

    qint64 idAt(const BlockPath &path) const { return ctrl->document().nodeAt(path)->id(); }
    QString textAt(const BlockPath &path) const { return ctrl->document().nodeAt(path)->plainText(); }

    void focus(const BlockPath &path, qint64 offset, std::optional<qint64> extent = std::nullopt) {
        ctrl->focusBlock(idAt(path), offset, extent);
        mountAll();
    }

    // Types like a field does: replaces the selection by `text`, caret after it.
    void type(const QString &text, int gapMs = 100) {
        for (const QChar c : text) {
            // Fetched again for each character, since the edit before may have moved focus to
            // another field.
            BlockTextController *field = ctrl->focusedText();
            QVERIFY(field);
            const TextFieldValue v = field->value();
            // Without a valid selection the character goes in at the start. With "abcd" and 1 to 3
            // selected, typing x gives "axd" with the caret at 2.
            const qint64 s = v.selection.valid() ? v.selection.start() : 0;
            const qint64 e = v.selection.valid() ? v.selection.end() : 0;
            field->setValue({v.text.left(s) + c + v.text.mid(e), TextSelection::collapsed(s + 1), TextRange{}});
            mountAll();
            clock.advance(std::chrono::milliseconds(gapMs));
        }
    }

    // The field deletes the character before the caret.
    void backspace() {
        BlockTextController *field = ctrl->focusedText();
        const TextFieldValue v = field->value();
        const qint64 s = v.selection.start();
        field->setValue({v.text.left(s - 1) + v.text.mid(s), TextSelection::collapsed(s - 1), TextRange{}});
        mountAll();
    }

    QString shape() const {
        QString s = ctrl->document().debugText();
        // Drops the four characters in front and the one behind that debugText() puts around the
        // blocks.
        return s.mid(4, s.size() - 5);
    }

    QString caret() const {
        const BlockTextController *field = ctrl->focusedText();
        if (!field)
            return QStringLiteral("none");
        // The text and the selection's base, such as "abc@2"; the other end of a selection is not
        // shown.
        return field->modelText() + QLatin1Char('@') + QString::number(field->modelSelection().base);
    }
};

} // namespace zidurez::test
