/*
 * Turns edits made in a block's text field, and the key actions at its edges, into changes of the
 * document. applyUserEdit compares the field's old and new text, applies the difference to the
 * block and returns the value the field should show; it returns nullopt when the edit is refused
 * or when it changed the block structure instead. Typed shortcuts go through inputRule before the
 * text is applied as ordinary typing. Structural edits are built on a separate document value and
 * only then handed to commit or applyStructural.
 */
#include "app/editor/native/engine/editor_controller.h"

#include "app/editor/native/engine/inline_ops.h"

#include <algorithm>

namespace zidurez {

std::optional<TextFieldValue> NativeEditorController::applyUserEdit(BlockTextController &controller,
                                                                    const TextFieldValue &oldValue,
                                                                    const TextFieldValue &newValue) {
    if (!m_editable)
        return std::nullopt;
    const auto path = m_index.pathOf(controller.block()->id());
    if (!path)
        return std::nullopt;
    clearTableSelection();
    const TextDiff d = diffText(oldValue.text, newValue.text);
    const BlockPtr block = m_document.nodeAt(*path);
    const Inlines &inlines = block->inlines();

    if (block->type() == BlockType::codeBlock) {
        // Code holds one plain text inline or none, so the object replacement character, which
        // stands for a chip elsewhere, is dropped here.
        QString clean = newValue.text;
        clean.remove(QChar(kObjectReplacement));
        auto codeInlines = [](const QString &text) { return text.isEmpty() ? Inlines{} : Inlines{TextInline::make(text)}; };
        // With "a\n\n" in the field, Enter at the end gives "a\n\n\n": the three line feeds are
        // chopped, the code keeps "a", and the focus goes to a new empty paragraph after it.
        if (d.inserted == QLatin1String("\n") && d.start == oldValue.text.size() &&
            clean.endsWith(QLatin1String("\n\n\n"))) {
            // Enter on the second blank line at the end leaves the code block.
            const BlockPtr code = withInlines(block, codeInlines(clean.chopped(3)));
            const BlockPtr para = emptyParagraph(m_ids);
            commit(EditResult{m_document.replaceAt(m_ids, *path, {code, para}), para->id(), 0});
            return std::nullopt;
        }
        applyText(controller, *path, withInlines(block, codeInlines(clean)), false);
        // Equal sizes mean nothing was removed, so the field's own value can stand with its
        // composing range. Otherwise the selection is clamped to the shorter text and the
        // composing range is given up.
        if (clean.size() == newValue.text.size())
            return newValue;
        const qint64 n = clean.size();
        return TextFieldValue{clean,
                              {std::clamp<qint64>(newValue.selection.base, 0, n),
                               std::clamp<qint64>(newValue.selection.extent, 0, n)},
                              TextRange{}};
    }

    Marks marks;
    bool decided = false;
    // Replacing text takes the marks of the first replaced character, so overtyping a bold word
    // stays bold. Stored marks override this, and marksAt is asked only when neither case applies.
    if (d.start < d.oldEnd) {
        const Inlines under = sliceInlines(inlines, d.start, d.start + 1);
        if (!under.isEmpty())
            marks = under.first()->marks();
        decided = true;
    }
    if (m_storedMarks) {
        marks = *m_storedMarks;
        decided = true;
    }
    if (!decided)
        marks = marksAt(inlines, d.start);

    if (!d.inserted.contains(QLatin1Char('\n'))) {
        const Inlines typed = inlinesFromTyped(d.inserted, marks);
        // The new block is not in m_document yet; inputRule and applyText both receive it as an
        // argument.
        const BlockPtr block2 = withInlines(block, replaceInlines(inlines, d.start, d.oldEnd, typed));
        // Stored marks count for one edit only, and they are already copied into the typed inlines
        // by now.
        m_storedMarks.reset();
        // Text an input method is still composing is not typed yet: no input rule fires on it.
        if (!newValue.composing.valid() && d.inserted.endsWith(QLatin1Char(' ')) &&
            block->type() == BlockType::paragraph &&
            inputRule(block2, *path, d.start + d.inserted.size()))
            return std::nullopt;
        applyText(controller, *path, block2, true);
        afterTyping(block2, d.inserted, d.start);
        const QString text2 = inlineText(block2->inlines());
        // The texts differ when inlinesFromTyped dropped a character. The field then gets the
        // block's real text, with the caret after what was kept.
        if (text2 == newValue.text)
            return newValue;
        const qint64 caret = std::clamp<qint64>(d.start + inlinesLength(typed), 0, text2.size());
        return TextFieldValue{text2, TextSelection::collapsed(caret), TextRange{}};
    }

    // From here the insertion holds a line feed. A lone "\n" splits into two empty strings and is
    // treated as Enter; "a\nb" gives the two paragraphs "a" and "b".
    const QStringList lines = d.inserted.split(QLatin1Char('\n'));
    // The replaced range is cut out first, on a copy, so that the split or insertion below works
    // at the single offset d.start.
    const EditorDocument doc2 =
        m_document.replaceAt(m_ids, *path, {withInlines(block, replaceInlines(inlines, d.start, d.oldEnd, {}))});
    if (lines.size() == 2 && lines[0].isEmpty() && lines[1].isEmpty()) {
        pushUndo();
        OptEdit r = splitTextblock(m_ids, doc2, *path, d.start);
        applyStructural(std::move(r->document), r->focusId, r->offset);
        return std::nullopt;
    }
    Blocks paragraphs;
    const Marks lineMarks = normalizeMarks(marks);
    for (const QString &line : lines)
        paragraphs.append(BlockNode::paragraph(m_ids, line.isEmpty() ? Inlines{} : Inlines{TextInline::make(line, lineMarks)}));
    commit(insertBlocksAt(m_ids, doc2, *path, d.start, paragraphs));
    return std::nullopt;
}

// Tries to read the text before the caret as a Markdown shortcut. The block must already contain
// the typed space, and offset is the position just after it. On false, applyUserEdit goes on and
// keeps the characters as typed.
bool NativeEditorController::inputRule(const BlockPtr &block, const BlockPath &path, qint64 offset) {
    // The longest shortcuts, such as "### " and "[x] ", have four characters, so a caret further
    // in cannot follow one.
    if (offset > 4)
        return false;
    const QString plain = block->plainText();
    if (plain.size() < offset)
        return false;
    const QString prefix = plain.left(offset);
    const Inlines rest = sliceInlines(block->inlines(), offset);
    const BlockPtr parent = parentNode(m_document, path);
    const bool inList = parent && isItemType(parent->type());
    // Every rule below works on this copy, in which the shortcut's own characters are already
    // gone.
    const EditorDocument doc2 = m_document.replaceAt(m_ids, path, {withInlines(block, rest)});

    OptEdit r;
    if (prefix == QLatin1String("# ") || prefix == QLatin1String("## ") || prefix == QLatin1String("### ")) {
        // The level is the number of hashes: "## " has size 3, which gives level 2.
        r = setTextblockType(m_ids, doc2, path, BlockType::heading, prefix.size() - 1);
    } else if (prefix == QLatin1String("- ") || prefix == QLatin1String("* ") || prefix == QLatin1String("+ ")) {
        // Inside a list item a bullet or number shortcut stays plain text; the task shortcuts are
        // still accepted there.
        if (inList)
            return false;
        r = toggleList(m_ids, doc2, path, BlockType::bulletList, 0);
    } else if (prefix == QLatin1String("1. ")) {
        if (inList)
            return false;
        r = toggleList(m_ids, doc2, path, BlockType::orderedList, 0);
    } else if (prefix == QLatin1String("[] ") || prefix == QLatin1String("[ ] ")) {
        r = toggleList(m_ids, doc2, path, BlockType::taskList, 0);
    } else if (prefix == QLatin1String("[x] ")) {
        r = toggleList(m_ids, doc2, path, BlockType::taskList, 0);
        if (r) {
            // Toggling can move the paragraph to another path, so it is found again by id. Its
            // parent is marked completed only if that really is a task item.
            if (const auto moved = pathOf(r->document, block->id()); moved && moved->size() >= 2) {
                const BlockPath itemPath = parentOf(*moved);
                const BlockPtr item = r->document.nodeAt(itemPath);
                if (item->type() == BlockType::taskItem)
                    r = EditResult{r->document.replaceAt(m_ids, itemPath,
                                                         {item->withAttr(m_ids, QStringLiteral("state"),
                                                                         QStringLiteral("completed"))}),
                                   r->focusId, 0};
            }
        }
    } else if (prefix == QLatin1String("> ")) {
        r = toggleBlockquote(m_ids, doc2, path, 0);
    } else if (prefix == QLatin1String("``` ")) {
        r = setTextblockType(m_ids, doc2, path, BlockType::codeBlock);
    } else if (prefix == QLatin1String("--- ")) {
        if (!rest.isEmpty())
            return false;
        r = insertRule(m_ids, doc2, path, 0);
        // The paragraph that held the dashes is empty now. If it is still in the result, it is
        // removed so that no blank line stays beside the rule.
        if (const auto emptied = pathOf(r->document, block->id()))
            r = EditResult{removeAt(m_ids, r->document, *emptied), r->focusId, 0};
    } else {
        return false;
    }
    return commit(r);
}

bool NativeEditorController::enter(bool shift) {
    if (!m_editable || m_menu.value())
        return false;
    const auto path = focusedPath();
    if (!path)
        return false;
    const BlockPtr block = m_document.nodeAt(*path);
    // Line breaks in code are text, and applyUserEdit has its own branch for them.
    if (block->type() == BlockType::codeBlock)
        return false;
    const TextSelection s = sel();
    if (shift)
        return insertInlines(*path, s, {HardBreakInline::make()});
    // A selection is deleted first, so the split happens at its start, where both ends now meet.
    const EditorDocument doc2 =
        s.isCollapsed() ? m_document
                        : m_document.replaceAt(m_ids, *path,
                                               {withInlines(block, replaceInlines(block->inlines(), s.start(), s.end(), {}))});
    pushUndo();
    OptEdit r = splitTextblock(m_ids, doc2, *path, s.start());
    applyStructural(std::move(r->document), r->focusId, r->offset);
    return true;
}

// Joins with what comes before only when the caret is at offset 0 with nothing selected; otherwise
// false.
bool NativeEditorController::backspaceAtStart() {
    if (!m_editable)
        return false;
    const TextSelection s = sel();
    if (!s.isCollapsed() || s.base != 0)
        return false;
    const auto path = focusedPath();
    if (!path)
        return false;
    return commit(joinBackward(m_ids, m_document, *path));
}

bool NativeEditorController::deleteAtEnd() {
    if (!m_editable)
        return false;
    const auto path = focusedPath();
    if (!path)
        return false;
    // The end is measured in inline length, where a chip or hard break counts as one, just as in
    // the field's offsets.
    const TextSelection s = sel();
    if (!s.isCollapsed() || s.base != m_document.nodeAt(*path)->inlineLength())
        return false;
    return commit(joinForward(m_ids, m_document, *path));
}

bool NativeEditorController::moveAcross(bool forward) {
    if (!m_focusedId)
        return false;
    const auto next = forward ? m_index.textAfter(*m_focusedId) : m_index.textBefore(*m_focusedId);
    if (!next)
        return false;
    const auto path = m_index.pathOf(*next);
    // Moving forward lands at the start of the next text block, moving back at the end of the
    // previous one. Offset 0 also serves when no path is found.
    focusBlock(*next, forward || !path ? 0 : m_document.nodeAt(*path)->inlineLength());
    return true;
}

bool NativeEditorController::caretInTopParagraph() const {
    if (m_menu.value())
        return false;
    const auto path = focusedPath();
    // A path of one index means the block sits directly in the document, not in a list, quote or
    // table.
    return path && path->size() == 1 && m_document.nodeAt(*path)->type() == BlockType::paragraph;
}

} // namespace zidurez
