#pragma once

#include "app/editor/native/model/doc_model.h"

#include <QList>

#include <functional>
#include <optional>
#include <utility>

namespace zidurez {

class NativeEditorController;

// Base and extent offsets of a field's selection; negative offsets mean no selection yet.
struct TextSelection {
    qint64 base = -1;
    qint64 extent = -1;

    static TextSelection collapsed(qint64 offset) { return {offset, offset}; }
    bool valid() const { return base >= 0 && extent >= 0; }
    bool isCollapsed() const { return base == extent; }
    qint64 start() const { return std::min(base, extent); }
    qint64 end() const { return std::max(base, extent); }
    bool operator==(const TextSelection &o) const { return base == o.base && extent == o.extent; }
    bool operator!=(const TextSelection &o) const { return !(*this == o); }
};

// The part of the text an input method is still composing; negative when there is none.
struct TextRange {
    qint64 start = -1;
    qint64 end = -1;
    bool valid() const { return start >= 0 && end >= start; }
    bool operator==(const TextRange &o) const { return start == o.start && end == o.end; }
};

struct TextFieldValue {
    QString text;
    TextSelection selection;
    TextRange composing;
    bool operator==(const TextFieldValue &o) const {
        return text == o.text && selection == o.selection && composing == o.composing;
    }
    bool operator!=(const TextFieldValue &o) const { return !(*this == o); }
};

// The controller of one text block's field. The field shows the block's inlines as text (a chip as
// U+FFFC, a hard break as a line feed), so field offsets are block offsets. Every change of the
// field's value goes through setValue, which hands edits to the editor; quiet writes from the model
// are not edits.
class BlockTextController {
public:
    BlockTextController(NativeEditorController &editor, BlockPtr block);
    BlockTextController(const BlockTextController &) = delete;
    BlockTextController &operator=(const BlockTextController &) = delete;

    NativeEditorController &editor() const { return *m_editor; }
    const BlockPtr &block() const { return m_block; }
    void setBlock(BlockPtr block) { m_block = std::move(block); }

    const TextFieldValue &value() const { return m_value; }
    // Every change of the field arrives here: a changed text is an edit the editor may take over.
    void setValue(const TextFieldValue &value);

    QString modelText() const { return m_value.text; }
    TextSelection modelSelection() const { return m_value.selection; }
    void setModelSelection(const TextSelection &selection);
    TextFieldValue modelValue() const { return m_value; }
    void setModelValue(const TextFieldValue &value) { setValue(value); }

    // Shows a new version of the block without an edit.
    void syncFromModel(const BlockPtr &block, std::optional<TextSelection> selection = std::nullopt);
    void setSelectionQuietly(const TextSelection &selection);

    // The field's own listeners (repaint, caret).
    int addListener(std::function<void()> listener);
    void removeListener(int id);
    void dispose();

private:
    void store(const TextFieldValue &value, bool notifyEqual = false);

    NativeEditorController *m_editor;
    BlockPtr m_block;
    TextFieldValue m_value;
    bool m_quiet = false;
    bool m_disposed = false;
    QList<std::pair<int, std::function<void()>>> m_listeners;
    int m_nextListener = 0;
};

} // namespace zidurez
