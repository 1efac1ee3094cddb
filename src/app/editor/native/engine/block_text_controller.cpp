/*
 * Holds the text, selection and composing range of one block's field and passes user changes to
 * the editor. A text change is offered to the editor first, which may refuse or replace it; the
 * result is then stored, listeners are told, and a moved selection is reported. Updates from the
 * model go in quietly, so they are not sent back as user edits.
 */
#include "app/editor/native/engine/block_text_controller.h"

#include "app/editor/native/engine/editor_controller.h"
#include "app/editor/native/engine/inline_ops.h"

#include <algorithm>

namespace zidurez {

BlockTextController::BlockTextController(NativeEditorController &editor, BlockPtr block)
    : m_editor(&editor), m_block(std::move(block)) {
    m_value.text = inlineText(m_block->inlines());
}

void BlockTextController::setValue(const TextFieldValue &incoming) {
    if (m_quiet) {
        store(incoming);
        return;
    }
    TextFieldValue next = incoming;
    if (incoming.text != m_value.text) {
        const auto taken = m_editor->applyUserEdit(*this, m_value, incoming);
        // A refused edit leaves the old value in place and notifies nobody.
        if (!taken)
            return;
        next = *taken;
    }
    const TextSelection previous = m_value.selection;
    store(next);
    if (m_value.selection != previous)
        m_editor->selectionChanged(*this);
}

void BlockTextController::setModelSelection(const TextSelection &selection) {
    setValue({m_value.text, selection, m_value.composing});
}

void BlockTextController::syncFromModel(const BlockPtr &block, std::optional<TextSelection> selection) {
    m_block = block;
    const QString text = inlineText(block->inlines());
    TextSelection sel = selection.value_or(m_value.selection);
    // A kept selection is fitted to the new text: offset 10 in a text of length 6 becomes 6. A
    // selection passed in is used as given.
    if (!selection && sel.valid()) {
        sel.base = std::clamp<qint64>(sel.base, 0, text.size());
        sel.extent = std::clamp<qint64>(sel.extent, 0, text.size());
    }
    // Stays set while listeners run, so a listener that calls setValue only stores.
    m_quiet = true;
    store({text, sel, TextRange{}}, true);
    m_quiet = false;
}

void BlockTextController::setSelectionQuietly(const TextSelection &selection) {
    m_quiet = true;
    store({m_value.text, selection, m_value.composing});
    m_quiet = false;
}

void BlockTextController::store(const TextFieldValue &value, bool notifyEqual) {
    const bool changed = value != m_value;
    m_value = value;
    if ((changed || notifyEqual) && !m_disposed) {
        // Iterating over a copy lets listeners add or remove entries during the calls.
        const auto listeners = m_listeners;
        for (const auto &entry : listeners)
            entry.second();
    }
}

int BlockTextController::addListener(std::function<void()> listener) {
    m_listeners.append({++m_nextListener, std::move(listener)});
    return m_nextListener;
}

void BlockTextController::removeListener(int id) {
    m_listeners.removeIf([id](const auto &entry) { return entry.first == id; });
}

void BlockTextController::dispose() {
    // Later values are still stored, but without notification.
    m_disposed = true;
    m_listeners.clear();
}

} // namespace zidurez
