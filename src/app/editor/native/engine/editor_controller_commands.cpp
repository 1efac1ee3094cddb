/*
 * Turns named commands, typing and menu picks into document edits, and publishes the matching
 * toolbar state. run() dispatches on the command name: with blocks selected it hands over to
 * runOnBlocks(), otherwise it resolves the focused block and its selection and commits an edit or
 * calls a helper. Marks toggled at a bare caret change no text; they wait in m_storedMarks until
 * the selection changes. The trigger menu lives in m_menu: afterTyping() opens and filters it,
 * selectionChanged() closes it once the caret leaves, and pickMenu() removes the typed trigger and
 * may pass a command back to run().
 */
#include "app/editor/native/engine/editor_controller.h"

#include "app/editor/native/engine/inline_ops.h"

#include <algorithm>

namespace zidurez {

namespace {

// A nullopt result sends run() on to its other commands and makes runOnBlocks() refuse. The names
// must stay in step with markCommandNames(), because updateToolbar() dereferences the result for
// each listed name without testing it.
std::optional<MarkType> markCommand(const QString &command) {
    if (command == QLatin1String("bold"))
        return MarkType::bold;
    if (command == QLatin1String("italic"))
        return MarkType::italic;
    if (command == QLatin1String("underline"))
        return MarkType::underline;
    if (command == QLatin1String("strike"))
        return MarkType::strike;
    if (command == QLatin1String("inlineCode"))
        return MarkType::code;
    return std::nullopt;
}

const QStringList &markCommandNames() {
    static const QStringList names{"bold", "italic", "underline", "strike", "inlineCode"};
    return names;
}

bool hasType(const Marks &marks, MarkType type) {
    return std::any_of(marks.begin(), marks.end(), [type](const Mark &m) { return m.type() == type; });
}

Marks without(const Marks &marks, MarkType type) {
    Marks out;
    for (const Mark &m : marks)
        if (m.type() != type)
            out.append(m);
    return out;
}

// Decides whether a toggle over whole blocks removes the mark or adds it: one text block that
// lacks it is enough for false. Containers are searched recursively. Code blocks and empty
// paragraphs or headings are passed over, so a selection made up of nothing else counts as having
// the mark.
bool markPresent(const Blocks &blocks, MarkType type) {
    for (const BlockPtr &b : blocks) {
        if (b->type() == BlockType::paragraph || b->type() == BlockType::heading) {
            if (!b->inlines().isEmpty() && !rangeHasMark(b->inlines(), 0, b->inlineLength(), type))
                return false;
        } else if (b->type() != BlockType::codeBlock && !markPresent(b->children(), type)) {
            return false;
        }
    }
    return true;
}

} // namespace

// Returns false when the command is unknown or cannot apply here. Undo, redo and selectAll are
// tested before the selection and focus checks, so they also work while blocks are selected or no
// text block has focus; the commands below need a focused block.
bool NativeEditorController::run(const QString &command, const QVariantMap &args) {
    if (!m_editable)
        return false;
    if (command == QLatin1String("undo")) {
        undo();
        return true;
    }
    if (command == QLatin1String("redo")) {
        redo();
        return true;
    }
    if (command == QLatin1String("selectAll"))
        return selectAll();
    // With whole blocks selected, the mark commands are the ones that get through; runOnBlocks()
    // answers false for the rest.
    if (m_blockSelection.value())
        return runOnBlocks(command);
    const auto path = focusedPath();
    if (!path)
        return false;
    const BlockPtr block = m_document.nodeAt(*path);
    const TextSelection selection = sel();
    // The structural commands take a single offset, the extent end of the selection, while the
    // mark, link, color and insert helpers receive the whole selection.
    const qint64 offset = selection.extent;

    if (const auto type = markCommand(command))
        return toggleMark(*path, block, selection, *type);
    if (command == QLatin1String("paragraph"))
        return commit(setTextblockType(m_ids, m_document, *path, BlockType::paragraph, 1, offset));
    if (command == QLatin1String("h1") || command == QLatin1String("h2") || command == QLatin1String("h3")) {
        // Dropping the "h" leaves the level, so "h2" gives 2. Repeating the level the block
        // already has turns it back into a paragraph.
        const qint64 level = command.mid(1).toInt();
        if (block->type() == BlockType::heading && block->level() == level)
            return commit(setTextblockType(m_ids, m_document, *path, BlockType::paragraph, 1, offset));
        return commit(setTextblockType(m_ids, m_document, *path, BlockType::heading, level, offset));
    }
    if (command == QLatin1String("heading")) {
        // Cycles through the levels: a non-heading counts as 0 and becomes level 1, then 2, then
        // 3, and the next step gives 4, which exceeds the limit and returns the block to a
        // paragraph.
        const qint64 next = (block->type() == BlockType::heading ? block->level() : 0) + 1;
        if (next > 3)
            return commit(setTextblockType(m_ids, m_document, *path, BlockType::paragraph, 1, offset));
        return commit(setTextblockType(m_ids, m_document, *path, BlockType::heading, next, offset));
    }
    if (command == QLatin1String("ul"))
        return commit(toggleList(m_ids, m_document, *path, BlockType::bulletList, offset));
    if (command == QLatin1String("ol"))
        return commit(toggleList(m_ids, m_document, *path, BlockType::orderedList, offset));
    if (command == QLatin1String("task"))
        return commit(toggleList(m_ids, m_document, *path, BlockType::taskList, offset));
    if (command == QLatin1String("quote"))
        return commit(toggleBlockquote(m_ids, m_document, *path, offset));
    if (command == QLatin1String("code"))
        return commit(setTextblockType(m_ids, m_document, *path,
                                       block->type() == BlockType::codeBlock ? BlockType::paragraph
                                                                             : BlockType::codeBlock,
                                       1, offset));
    if (command == QLatin1String("hr"))
        return commit(insertRule(m_ids, m_document, *path, offset));
    if (command == QLatin1String("table")) {
        // A table is not inserted from inside a table cell; updateToolbar() disables the button on
        // the same cellLocation() test.
        if (cellLocation(m_document, *path))
            return false;
        return commit(insertTable(m_ids, m_document, *path));
    }
    if (command == QLatin1String("indent") || command == QLatin1String("outdent")) {
        const bool outdent = command == QLatin1String("outdent");
        // Inside a table the two commands step between cells instead of changing the nesting
        // depth.
        if (cellLocation(m_document, *path))
            return commit(moveCell(m_ids, m_document, *path, outdent));
        return commit(indentAt(m_ids, m_document, *path, offset, outdent));
    }
    if (command == QLatin1String("hardBreak"))
        return insertInlines(*path, selection, {HardBreakInline::make()});
    if (command == QLatin1String("link"))
        return setLink(*path, selection, args.value(QStringLiteral("href")).toString());
    if (command == QLatin1String("color"))
        return setColor(*path, selection, args.value(QStringLiteral("color")).toString());
    if (command == QLatin1String("slash"))
        return insertTrigger(selection, QStringLiteral("/"));
    if (command == QLatin1String("mention"))
        return insertTrigger(selection, QStringLiteral("@"));
    if (command == QLatin1String("dismiss")) {
        unfocus();
        return true;
    }
    // Table operation names are tried last, so a name handled above does not reach this lookup.
    if (const auto op = tableOpFromName(command))
        return commit(tableOp(m_ids, m_document, *path, *op));
    return false;
}

// Toggles one mark across the selected top-level blocks as a single undo step. The direction is
// chosen once for the whole selection: if one paragraph is bold and another is not, both end up
// bold, and a second run clears both.
bool NativeEditorController::runOnBlocks(const QString &command) {
    const auto type = markCommand(command);
    if (!type)
        return false;
    const BlockRange range = *m_blockSelection.value();
    const Blocks selected = selectedBlocks();
    const bool present = markPresent(selected, *type);
    // A std::function rather than a plain lambda, because the body calls itself by name for nested
    // children.
    std::function<BlockPtr(const BlockPtr &)> transform = [&](const BlockPtr &b) -> BlockPtr {
        if (b->type() == BlockType::codeBlock)
            return b;
        if (b->type() == BlockType::paragraph || b->type() == BlockType::heading) {
            const qint64 len = b->inlineLength();
            return withInlines(b, present ? removeMark(b->inlines(), 0, len, *type)
                                          : addMark(b->inlines(), 0, len, Mark(*type)));
        }
        if (b->children().isEmpty())
            return b;
        Blocks children;
        for (const BlockPtr &c : b->children())
            children.append(transform(c));
        BlockNode::Parts parts;
        // Just the children are put into parts; the container is otherwise rebuilt through
        // copyWith().
        parts.children = children;
        return b->copyWith(m_ids, parts);
    };
    Blocks blocks = m_document.blocks();
    // The range is inclusive at both ends and is clipped to the document here, so an end beyond
    // the last block does not index out of bounds.
    for (int i = std::max(0, range.start); i <= range.end && i < blocks.size(); ++i)
        blocks[i] = transform(blocks[i]);
    pushUndo();
    setDocument(EditorDocument(m_ids, blocks), true);
    return true;
}

// With a range the text itself is changed; with a bare caret only m_storedMarks is. Inline code
// excludes the other marks in both branches, and code blocks take no marks at all.
bool NativeEditorController::toggleMark(const BlockPath &path, const BlockPtr &block, const TextSelection &selection,
                                        MarkType type) {
    if (block->type() == BlockType::codeBlock)
        return false;
    const Inlines &inlines = block->inlines();
    if (!selection.isCollapsed()) {
        const qint64 s = selection.start();
        const qint64 e = selection.end();
        const bool present = rangeHasMark(inlines, s, e, type);
        // Another mark cannot be added to a range that is already inline code; removing one that
        // is present is still allowed.
        if (!present && type != MarkType::code && rangeHasMark(inlines, s, e, MarkType::code))
            return false;
        Inlines next = present ? removeMark(inlines, s, e, type) : addMark(inlines, s, e, Mark(type));
        // Turning on inline code strips the other marks, links and text styles from the same
        // range, which keeps the exclusion described above.
        if (!present && type == MarkType::code)
            for (MarkType other : {MarkType::bold, MarkType::italic, MarkType::underline, MarkType::strike,
                                   MarkType::link, MarkType::textStyle})
                next = removeMark(next, s, e, other);
        replaceInline(path, withInlines(block, next), selection);
        return true;
    }
    // Marks stored by an earlier toggle win over those of the surrounding text, so toggles at one
    // caret add up: in bold text, italic stores bold and italic, and a following bold leaves
    // italic.
    const Marks list = m_storedMarks ? *m_storedMarks : marksAt(inlines, selection.base);
    const bool has = hasType(list, type);
    if (!has && hasType(list, MarkType::code) && type != MarkType::code)
        return false;
    if (has) {
        // The result may be an empty list, which differs from an unset m_storedMarks: empty means
        // no marks, whereas unset falls back to marksAt().
        m_storedMarks = without(list, type);
    } else if (type == MarkType::code) {
        m_storedMarks = Marks{Mark(MarkType::code)};
    } else {
        Marks more = list;
        more.append(Mark(type));
        m_storedMarks = normalizeMarks(more);
    }
    // No document change happens in this branch, so the toolbar has to be refreshed explicitly.
    updateToolbar();
    return true;
}

bool NativeEditorController::insertInlines(const BlockPath &path, const TextSelection &selection,
                                           const Inlines &inlines) {
    const BlockPtr block = m_document.nodeAt(path);
    if (block->type() == BlockType::codeBlock)
        return false;
    const Inlines next = replaceInlines(block->inlines(), selection.start(), selection.end(), inlines);
    // The caret lands behind the inserted content. The start is capped at the block length first:
    // inserting one unit at offset 5 of a 3-unit block puts the caret at 4.
    const qint64 caret = std::min(selection.start(), block->inlineLength()) + inlinesLength(inlines);
    replaceInline(path, withInlines(block, next), TextSelection::collapsed(caret));
    return true;
}

// Finds the full extent of the link touching the offset. Neighbouring inlines with an equal link
// mark form one run, even when they are split by other formatting. With "ab" plain and "cd" and
// "ef" sharing a link, the run is 2 to 6, and both 2 and 6 count as touching it.
std::optional<QPair<qint64, qint64>> NativeEditorController::linkRangeAt(const BlockNode &block,
                                                                          qint64 offset) const {
    auto linkOf = [](const InlinePtr &in) -> std::optional<Mark> {
        for (const Mark &m : in->marks())
            if (m.type() == MarkType::link)
                return m;
        return std::nullopt;
    };
    qint64 o = 0;
    qint64 runStart = 0;
    std::optional<Mark> current;
    for (const InlinePtr &in : block.inlines()) {
        const std::optional<Mark> link = linkOf(in);
        // A change of link, or its start or end, closes the current run. Between two different
        // links that meet at the offset, the earlier one is returned, because it is tested first.
        if (!(link && current && *link == *current)) {
            if (current && runStart <= offset && offset <= o)
                return QPair<qint64, qint64>(runStart, o);
            current = link;
            runStart = o;
        }
        o += in->length();
    }
    // The loop tests a run when the next one begins, so a link reaching the end of the block needs
    // this last check.
    if (current && runStart <= offset && offset <= o)
        return QPair<qint64, qint64>(runStart, o);
    return std::nullopt;
}

std::optional<QString> NativeEditorController::currentLink() const {
    const auto path = focusedPath();
    if (!path)
        return std::nullopt;
    const TextSelection s = sel();
    // Uses the same markInRange() lookup that makes updateToolbar() show "link" as active.
    const auto mark = markInRange(m_document.nodeAt(*path)->inlines(), s.start(), s.end());
    if (!mark)
        return std::nullopt;
    return mark->attr(QStringLiteral("href"));
}

// An empty href removes the link and a non-empty one sets it. A bare caret inside a link widens
// the target to the whole link; outside a link, the href itself is inserted as linked text, and an
// empty href has nothing to act on.
bool NativeEditorController::setLink(const BlockPath &path, const TextSelection &selection, const QString &href) {
    const BlockPtr block = m_document.nodeAt(path);
    qint64 s = selection.start();
    qint64 e = selection.end();
    if (selection.isCollapsed()) {
        const auto range = linkRangeAt(*block, selection.base);
        if (!range) {
            if (href.isEmpty())
                return false;
            // An existing link mark is dropped before the new one is appended, so the inserted
            // text does not carry two.
            Marks marks = without(marksAt(block->inlines(), selection.base), MarkType::link);
            marks.append(Mark::link(href));
            return insertInlines(path, selection, {TextInline::make(href, normalizeMarks(marks))});
        }
        s = range->first;
        e = range->second;
    }
    const Inlines next = href.isEmpty() ? removeMark(block->inlines(), s, e, MarkType::link)
                                        : addMark(block->inlines(), s, e, Mark::link(href));
    replaceInline(path, withInlines(block, next), selection);
    return true;
}

// Needs a real range, since color is not kept in m_storedMarks for later typing. An empty color
// removes the textStyle mark.
bool NativeEditorController::setColor(const BlockPath &path, const TextSelection &selection, const QString &color) {
    if (selection.isCollapsed())
        return false;
    const BlockPtr block = m_document.nodeAt(path);
    const Inlines next = color.isEmpty()
                             ? removeMark(block->inlines(), selection.start(), selection.end(), MarkType::textStyle)
                             : addMark(block->inlines(), selection.start(), selection.end(), Mark::color(color));
    replaceInline(path, withInlines(block, next), selection);
    return true;
}

// Types a trigger character on behalf of a command, replacing the selection. A space is put in
// front when the preceding character is neither a space nor a newline: "/" at the end of "hi"
// gives "hi /" with the caret at 4.
bool NativeEditorController::insertTrigger(const TextSelection &selection, const QString &trigger) {
    BlockTextController *text = focusedText();
    if (!text)
        return false;
    const qint64 blockId = text->block()->id();
    const QString current = text->modelText();
    const qint64 s = std::clamp<qint64>(selection.start(), 0, current.size());
    // The lower bound is s rather than 0, so the replaced range cannot turn negative after
    // clamping.
    const qint64 e = std::clamp<qint64>(selection.end(), s, current.size());
    const bool spaced = s > 0 && current.at(s - 1) != QLatin1Char(' ') && current.at(s - 1) != QLatin1Char('\n');
    const QString inserted = spaced ? QStringLiteral(" ") + trigger : trigger;
    text->setModelValue({current.left(s) + inserted + current.mid(e), TextSelection::collapsed(s + inserted.size()),
                         TextRange{}});
    focusFor(blockId).requestFocus();
    // afterTyping() opens a menu when the inserted text is exactly the trigger, which the padded
    // form is not, so the menu is set here. Its anchor is s + 1, the trigger itself and not the
    // added space.
    if (spaced && m_index.contains(blockId))
        m_menu.setValue(EditorMenuState{trigger == QLatin1String("/") ? QStringLiteral("slash")
                                                                      : QStringLiteral("mention"),
                                        blockId, s + 1, QString(), 0});
    return true;
}

// Widens in two steps: the first call selects the text of the focused block, and a call with that
// text fully selected, or with an empty block, selects the blocks of the document.
bool NativeEditorController::selectAll() {
    BlockTextController *text = focusedText();
    if (text && !m_blockSelection.value()) {
        const qint64 length = text->modelText().size();
        const TextSelection s = text->modelSelection();
        if (length > 0 && !(s.valid() && s.start() == 0 && s.end() == length)) {
            text->setModelSelection({0, length});
            return true;
        }
    }
    // The end index is inclusive, hence the minus one.
    m_blockSelection.setValue(BlockRange{0, int(m_document.blocks().size()) - 1});
    updateToolbar();
    return true;
}

// Builds the state afresh on each call instead of patching the old one, so a flag not set below is
// off. Does nothing once the controller is disposed.
void NativeEditorController::updateToolbar() {
    if (m_disposed)
        return;
    EditorToolbarState st;
    if (!canUndo())
        st.disabled << QStringLiteral("undo");
    if (!canRedo())
        st.disabled << QStringLiteral("redo");
    const auto path = focusedPath();
    if (!path) {
        // Without focus or a block selection there is nothing to act on, so the commands are
        // disabled. With a block selection they stay enabled, though runOnBlocks() accepts just
        // the marks.
        if (!m_blockSelection.value()) {
            for (const char *name : {"heading", "ul", "ol", "task", "quote", "code", "table", "indent", "outdent",
                                     "slash", "mention", "link"})
                st.disabled << QString::fromLatin1(name);
            for (const QString &name : markCommandNames())
                st.disabled << name;
        }
    } else {
        const BlockPtr block = m_document.nodeAt(*path);
        const TextSelection s = sel();
        const Inlines &inlines = block->inlines();
        for (const QString &name : markCommandNames()) {
            const MarkType type = *markCommand(name);
            // Mirrors toggleMark(): at a bare caret stored marks take precedence over the
            // surrounding ones, so a mark toggled before typing already shows as active.
            const bool on = s.isCollapsed()
                                ? hasType(m_storedMarks ? *m_storedMarks : marksAt(inlines, s.base), type)
                                : rangeHasMark(inlines, s.start(), s.end(), type);
            if (on)
                st.active << name;
        }
        if (markInRange(inlines, s.start(), s.end()))
            st.active << QStringLiteral("link");
        st.heading = block->type() == BlockType::heading ? int(block->level()) : 0;
        if (block->type() == BlockType::codeBlock) {
            st.active << QStringLiteral("code");
            // Must follow the loop that fills st.active, because it takes back marks which that
            // loop may have switched on.
            for (const QString &name : markCommandNames()) {
                st.disabled << name;
                st.active.remove(name);
            }
        }
        if (const auto list = ancestorPath(m_document, *path, [](const BlockNode &b) { return isListType(b.type()); })) {
            switch (m_document.nodeAt(*list)->type()) {
            case BlockType::bulletList: st.active << QStringLiteral("ul"); break;
            case BlockType::orderedList: st.active << QStringLiteral("ol"); break;
            default: st.active << QStringLiteral("task"); break;
            }
        }
        if (ancestorPath(m_document, *path, [](const BlockNode &b) { return b.type() == BlockType::blockquote; }))
            st.active << QStringLiteral("quote");
        if (cellLocation(m_document, *path)) {
            st.inTable = true;
            st.disabled << QStringLiteral("table");
        }
    }
    st.focused = hasFocus();
    m_toolbar.setValue(st);
}

// Runs in two stages after text was inserted at start: an open menu for this block is refreshed or
// closed, then a freshly typed trigger may open a new one. The second stage can therefore replace
// a mention menu with a slash menu, as in "@ab /".
void NativeEditorController::afterTyping(const BlockPtr &block, const QString &inserted, qint64 start) {
    const QString text = inlineText(block->inlines());
    if (m_menu.value() && m_menu.value()->blockId == block->id()) {
        EditorMenuState &menu = *m_menu.editableValue();
        const qint64 end = start + inserted.size();
        const QChar trigger = menu.kind == QLatin1String("slash") ? QLatin1Char('/') : QLatin1Char('@');
        // The menu survives while its trigger character still stands at the anchor and the
        // insertion ends behind it.
        if (menu.anchor < end && menu.anchor < text.size() && text.at(menu.anchor) == trigger) {
            // The query runs from behind the trigger to the end of the insertion. In "hi /ta" with
            // anchor 3 and "a" typed at 5, end is 6 and the query is the two characters "ta". The
            // anchor test above guarantees that the lower bound does not exceed the upper.
            const qint64 e = std::clamp<qint64>(end, menu.anchor + 1, text.size());
            const QString query = text.mid(menu.anchor + 1, e - menu.anchor - 1);
            // A newline or an overlong query ends either kind of menu. A space ends just the slash
            // menu, so a mention query may hold several words.
            if (query.contains(QLatin1Char('\n')) ||
                (menu.kind == QLatin1String("slash") && query.contains(QLatin1Char(' '))) ||
                query.size() > kMaxMenuQuery) {
                closeMenu();
            } else {
                // The value is edited in place, so notify() has to announce it. The index returns
                // to 0 because the old position belonged to the previous query.
                menu.query = query;
                menu.index = 0;
                m_menu.notify();
            }
        } else {
            closeMenu();
        }
    }
    if (inserted == QLatin1String("/") || inserted == QLatin1String("@")) {
        // A trigger counts at the block start or after a space, newline or no-break space, so the
        // "/" in "and/or" or the "@" in a mail address opens nothing.
        const bool opens = start == 0 || (start - 1 < text.size() && (text.at(start - 1) == QLatin1Char(' ') ||
                                                                      text.at(start - 1) == QLatin1Char('\n') ||
                                                                      text.at(start - 1) == QChar(0x00A0)));
        if (opens)
            m_menu.setValue(EditorMenuState{inserted == QLatin1String("/") ? QStringLiteral("slash")
                                                                           : QStringLiteral("mention"),
                                            block->id(), start, QString(), 0});
    }
}

void NativeEditorController::closeMenu() { m_menu.setValue(std::nullopt); }

void NativeEditorController::closeMenuIfElsewhere() {
    if (m_menu.value() && m_menu.value()->blockId != m_focusedId)
        closeMenu();
}

// Stored marks belong to the caret position where they were toggled, so a selection change
// discards them.
void NativeEditorController::selectionChanged(BlockTextController &controller) {
    m_storedMarks.reset();
    if (const auto &menu = m_menu.value(); menu && menu->blockId == controller.block()->id()) {
        const qint64 base = controller.modelSelection().base;
        // The caret may stand from directly behind the trigger to the end of the query: with
        // anchor 3 and query "ta", 4 to 6 keeps the menu open.
        if (base <= menu->anchor || base > menu->anchor + menu->query.size() + 1)
            closeMenu();
    }
    updateToolbar();
}

// Replaces the trigger and its query with the mention, or deletes them and then runs the command
// if one was given.
void NativeEditorController::pickMenu(const std::optional<QString> &command, const InlinePtr &mention) {
    if (!m_menu.value())
        return;
    // Copied because closeMenu() empties m_menu, while the anchor and query are still needed
    // below.
    const EditorMenuState menu = *m_menu.value();
    closeMenu();
    const auto path = m_index.pathOf(menu.blockId);
    if (!path || !m_editable)
        return;
    const BlockPtr block = m_document.nodeAt(*path);
    const qint64 length = block->inlineLength();
    const qint64 s = std::clamp<qint64>(menu.anchor, 0, length);
    // The extra 1 covers the trigger character: anchor 3 with query "ta" replaces 3 to 6.
    const qint64 e = std::clamp<qint64>(menu.anchor + menu.query.size() + 1, 0, length);
    if (!mention) {
        const BlockPtr next = withInlines(block, replaceInlines(block->inlines(), s, e, {}));
        pushUndo();
        setDocument(m_document.replaceAt(m_ids, *path, {next}), true);
        focusBlock(block->id(), menu.anchor);
        if (command) {
            const qint64 id = block->id();
            const qint64 anchor = menu.anchor;
            const QString cmd = *command;
            // run() works on the focused block and its selection, so the command waits a frame
            // after focusBlock() and the caret is put back at the anchor first. The values are
            // captured by copy because this call has returned by then.
            afterFrame([this, id, anchor, cmd] {
                if (BlockTextController *text = textById(id))
                    text->setModelSelection(TextSelection::collapsed(anchor));
                run(cmd);
            });
        }
        return;
    }
    const Inlines inserted{mention, TextInline::make(QStringLiteral(" "), marksAt(block->inlines(), menu.anchor))};
    // The caret goes two positions on, one for the mention and one for the space behind it.
    replaceInline(*path, withInlines(block, replaceInlines(block->inlines(), s, e, inserted)),
                  TextSelection::collapsed(s + 2));
}

} // namespace zidurez
