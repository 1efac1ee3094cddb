#pragma once

#include "app/editor/native/model/doc_model.h"

#include <QString>

class QWidget;

namespace zidurez {

class NativeEditorController;

// The editor copies and pastes plain text through the system clipboard and remembers beside it the
// blocks a copy stood for: pasting exactly that text again gives the blocks back, any other text is
// read as markdown. `context` is any widget of the editor's engine.
void richClipboardCopy(const QWidget *context, const Blocks &blocks, const QString &text);
// Copies (and with `cut`, removes through an ordinary edit) the selected text of the focused block;
// false when nothing is selected there.
bool copySelection(NativeEditorController &controller, const QWidget *context, bool cut = false);
void pasteFromClipboard(NativeEditorController &controller, const QWidget *context);

// The one notice toast of the engine: shown for 2.8 s, replaced by the next one.
class EditorToast {
public:
    static constexpr int kDurationMs = 2800;
    static void show(QWidget *context, const QString &text);
    static void hide(const QWidget *context);
    // The toast on screen in the engine of `context`, or null.
    static QWidget *current(const QWidget *context);
};

} // namespace zidurez
