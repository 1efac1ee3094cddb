#pragma once

#include "app/editor/native/model/doc_model.h"

#include <functional>
#include <memory>

namespace zidurez {

// What the editor controller needs of the widget toolkit for one block's text field: keyboard
// focus that can be asked for and observed.
class EditorFocusNode {
public:
    virtual ~EditorFocusNode() = default;
    virtual bool hasFocus() const = 0;
    virtual bool hasPrimaryFocus() const = 0;
    // False until the field that owns the node is built.
    virtual bool attached() const = 0;
    virtual void requestFocus() = 0;
    virtual void unfocus() = 0;
    // Called on every focus change of this node.
    virtual void setFocusListener(std::function<void()> listener) = 0;
    virtual void dispose() = 0;
};

// The services of the editor's surroundings: focus nodes, frames and the rich clipboard.
class EditorEnvironment {
public:
    virtual ~EditorEnvironment() = default;
    virtual std::unique_ptr<EditorFocusNode> createFocusNode(const QString &debugLabel) = 0;
    virtual void scheduleFrame() = 0;
    // Runs the callback once, after the next frame has been drawn.
    virtual void addPostFrameCallback(std::function<void()> callback) = 0;
    // Puts `text` on the system clipboard and remembers `blocks` beside it.
    virtual void copyToClipboard(const Blocks &blocks, const QString &text) = 0;
};

} // namespace zidurez
