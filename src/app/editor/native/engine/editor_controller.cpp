/*
 * Keeps one text controller and one focus node per block id on demand, publishes new documents to
 * listeners, and records undo steps. A structural change runs in a fixed order: snapshot for undo,
 * update of the index, sync of the text controllers, then focus on the target block. Edits inside
 * one block skip the index update and sync their own controller instead. Focus for a field that is
 * not attached yet waits in m_pendingFocus until the field is activated or mounted. Work put off
 * to the end of a frame checks that the controller still lives.
 */
#include "app/editor/native/engine/editor_controller.h"

#include "app/editor/native/engine/inline_ops.h"

#include <QPointer>

#include <algorithm>

namespace zidurez {

// Hashes of the set members are added up because equal sets may list their members in different
// orders, and a sum does not depend on order.
size_t qHash(const EditorToolbarState &state, size_t seed) {
    size_t active = 0;
    for (const QString &s : state.active)
        active += ::qHash(s);
    size_t disabled = 0;
    for (const QString &s : state.disabled)
        disabled += ::qHash(s);
    return qHashMulti(seed, state.heading, state.focused, state.inTable, active, disabled);
}

size_t qHash(const TableSelection &selection, size_t seed) {
    return qHashMulti(seed, selection.tableId, qHash(selection.rect), selection.kind);
}

// The index is built from m_document because the parameter has already been moved from. This
// relies on m_document being declared before m_index in the class.
NativeEditorController::NativeEditorController(BlockIdCounter &ids, Clock &clock, EditorEnvironment &environment,
                                               EditorDocument document, bool editable, QObject *parent)
    : QObject(parent), m_ids(ids), m_clock(clock), m_env(environment), m_document(std::move(document)),
      m_index(DocIndex::build(m_document)), m_editable(editable) {}

NativeEditorController::~NativeEditorController() { dispose(); }

void NativeEditorController::dispose() {
    // The destructor calls this too, so an earlier explicit call must make the second one do
    // nothing.
    if (m_disposed)
        return;
    // Set before the teardown, so that focus listeners and frame callbacks that still fire see it
    // and return.
    m_disposed = true;
    for (auto &[id, text] : m_texts)
        text->dispose();
    for (auto &[id, node] : m_focusNodes) {
        node->setFocusListener({});
        node->dispose();
    }
    for (auto &[id, tick] : m_tableTicks)
        tick->dispose();
    m_docTick.dispose();
    m_tableSelection.dispose();
    m_activeCell.dispose();
    m_activeUnit.dispose();
    m_notice.dispose();
    m_toolbar.dispose();
    m_menu.dispose();
    m_blockSelection.dispose();
}

// Runs the callback after the frame unless the controller was disposed or destroyed by then, so
// callbacks passed here may capture this.
void NativeEditorController::afterFrame(std::function<void()> callback) {
    QPointer<NativeEditorController> self(this);
    m_env.addPostFrameCallback([self, callback = std::move(callback)] {
        if (self && !self->m_disposed)
            callback();
    });
}

BlockPtr NativeEditorController::withInlines(const BlockPtr &block, const Inlines &inlines) const {
    BlockNode::Parts parts;
    parts.inlines = inlines;
    return block->copyWith(m_ids, parts);
}

// ---- reading ----------------------------------------------------------------------------------

BlockTextController *NativeEditorController::focusedText() const {
    return m_focusedId ? textById(*m_focusedId) : nullptr;
}

bool NativeEditorController::hasFocus() const {
    if (!m_focusedId)
        return false;
    // m_focusedId alone is not enough: it is set while focus is still pending and stays after the
    // field loses focus.
    const auto it = m_focusNodes.find(*m_focusedId);
    return it != m_focusNodes.end() && it->second->hasFocus();
}

Blocks NativeEditorController::selectedBlocks() const {
    const auto &range = m_blockSelection.value();
    if (!range)
        return {};
    const Blocks &blocks = m_document.blocks();
    Blocks out;
    // The stored range is not clamped when it is set, so it is clamped here. With 4 blocks and a
    // range of 2 to 5, blocks 2 and 3 are returned.
    for (int i = std::max(0, range->start); i <= range->end && i < blocks.size(); ++i)
        out.append(blocks[i]);
    return out;
}

TextSelection NativeEditorController::sel() const {
    const BlockTextController *text = focusedText();
    if (!text || !text->value().selection.valid())
        return TextSelection::collapsed(0);
    return text->value().selection;
}

std::optional<BlockPath> NativeEditorController::focusedPath() const {
    if (!m_focusedId)
        return std::nullopt;
    return m_index.pathOf(*m_focusedId);
}

// ---- text fields ------------------------------------------------------------------------------

BlockTextController &NativeEditorController::textFor(const BlockPtr &block) {
    // An existing controller is returned as it is; the given block only serves to create a new
    // one. The reference stays valid while other entries are added, until setDocument drops the
    // id.
    auto it = m_texts.find(block->id());
    if (it == m_texts.end())
        it = m_texts.emplace(block->id(), std::make_unique<BlockTextController>(*this, block)).first;
    return *it->second;
}

BlockTextController *NativeEditorController::textById(qint64 id) const {
    const auto it = m_texts.find(id);
    return it == m_texts.end() ? nullptr : it->second.get();
}

EditorFocusNode &NativeEditorController::focusFor(qint64 id) {
    auto it = m_focusNodes.find(id);
    if (it == m_focusNodes.end()) {
        auto node = m_env.createFocusNode(QStringLiteral("block-") + QString::number(id));
        EditorFocusNode *raw = node.get();
        QPointer<NativeEditorController> self(this);
        // The raw pointer is owned by m_focusNodes. Code that removes or disposes the node clears
        // this listener first, so it does not run with a dead node.
        raw->setFocusListener([self, id, raw] {
            if (self && !self->m_disposed)
                self->focusChanged(id, *raw);
        });
        it = m_focusNodes.emplace(id, std::move(node)).first;
    }
    return *it->second;
}

QString NativeEditorController::fieldKey(qint64 id) {
    auto it = m_fieldKeys.find(id);
    if (it == m_fieldKeys.end())
        it = m_fieldKeys.insert(id, QStringLiteral("field-") + QString::number(id));
    return *it;
}

// Finishes a focus request that focusBlock had to leave pending for this block.
void NativeEditorController::blockMounted(qint64 id) {
    auto ready = [this, id] {
        const auto it = m_focusNodes.find(id);
        return m_pendingFocus && m_pendingFocus->id == id && it != m_focusNodes.end() && it->second->attached();
    };
    if (!m_pendingFocus || m_pendingFocus->id != id)
        return;
    if (ready()) {
        const PendingFocus p = *m_pendingFocus;
        focusBlock(id, p.offset, p.extent);
        return;
    }
    // The node is not attached yet, so try once more after the frame. The check is repeated
    // because the request may have been met or replaced by one for another block meanwhile.
    afterFrame([this, id, ready] {
        if (ready()) {
            const PendingFocus p = *m_pendingFocus;
            focusBlock(id, p.offset, p.extent);
        }
    });
}

// ---- focus and selection ----------------------------------------------------------------------

void NativeEditorController::focusBlock(qint64 id, qint64 offset, std::optional<qint64> extent) {
    if (BlockTextController *text = textById(id)) {
        // Offsets may come from an older text, as with undo, so they are clamped: in a text of
        // length 5, an offset of 9 becomes 5. This happens even if the field is not ready.
        const qint64 length = text->modelText().size();
        text->setModelSelection({std::clamp<qint64>(offset, 0, length),
                                 std::clamp<qint64>(extent.value_or(offset), 0, length)});
    }
    // Set before focus is requested, so focusChanged finds the same id and leaves the stored marks
    // and the block selection alone. Only focus arriving from elsewhere clears them.
    m_focusedId = id;
    const auto nodeIt = m_focusNodes.find(id);
    const bool ready = textById(id) && nodeIt != m_focusNodes.end() && nodeIt->second->attached();
    if (!ready) {
        // The request stays recorded on both paths below, so that blockMounted can complete it
        // with the right offsets once the node is attached.
        m_pendingFocus = PendingFocus{extent, id, offset};
        if (!activators.contains(id)) {
            // Without an activator the field may not be built yet. A frame is asked for so that
            // the callback runs even if nothing else needs drawing.
            m_env.scheduleFrame();
            afterFrame([this, id] {
                // A later focusBlock may have completed this request or replaced it during the
                // wait.
                if (!m_pendingFocus || m_pendingFocus->id != id)
                    return;
                if (activators.contains(id)) {
                    // value() returns a copy of the function, so the activator may change the hash
                    // while it runs.
                    activators.value(id)();
                    focusFor(id).requestFocus();
                } else if (const auto row = m_index.itemIndexContaining(id); row && revealRow) {
                    // No field has registered for the block, so its row is scrolled into view to
                    // let one mount.
                    revealRow(*row);
                }
            });
            return;
        }
        activators.value(id)();
        focusFor(id).requestFocus();
        updateToolbar();
        return;
    }
    m_pendingFocus.reset();
    if (nodeIt->second->hasPrimaryFocus()) {
        updateToolbar();
        return;
    }
    nodeIt->second->requestFocus();
    updateToolbar();
}

void NativeEditorController::unfocus() {
    if (m_focusedId) {
        const auto it = m_focusNodes.find(*m_focusedId);
        if (it != m_focusNodes.end())
            it->second->unfocus();
    }
    closeMenu();
}

void NativeEditorController::selectBlocks(int a, int b) {
    // The ends may come in either order: 5 and 2 are stored as 2 to 5.
    m_blockSelection.setValue(BlockRange{std::min(a, b), std::max(a, b)});
    updateToolbar();
    updateActive();
}

void NativeEditorController::clearBlockSelection() {
    if (!m_blockSelection.value())
        return;
    m_blockSelection.setValue(std::nullopt);
    updateToolbar();
    updateActive();
}

void NativeEditorController::focusChanged(qint64 id, EditorFocusNode &node) {
    // Only gaining focus changes m_focusedId. On loss it keeps the last block, so commands and
    // snapshots still know where the caret was.
    if (node.hasFocus() && m_focusedId != id) {
        m_focusedId = id;
        m_storedMarks.reset();
        if (m_blockSelection.value())
            m_blockSelection.setValue(std::nullopt);
    }
    closeMenuIfElsewhere();
    updateToolbar();
    updateActive();
}

void NativeEditorController::updateActive() {
    std::optional<qint64> unit;
    std::optional<ActiveCell> cell;
    const auto &range = m_blockSelection.value();
    // A single selected block takes precedence over the caret. A range of several blocks falls
    // through, and the focused block decides the active unit.
    if (range && range->start == range->end && range->start >= 0 && range->start < m_document.blocks().size()) {
        unit = m_document.blocks()[range->start]->id();
    } else if (const auto path = focusedPath()) {
        if (const UnitRefPtr u = m_index.unitOf(*m_focusedId))
            unit = u->id;
        // A path of one step is a top-level block, which cannot lie in a table cell, so the table
        // lookups are skipped.
        if (path->size() >= 2) {
            const auto caret = caretCell(m_document, *path);
            const auto loc = cellLocation(m_document, *path);
            if (caret && loc)
                cell = ActiveCell{caret->col, caret->row, m_document.nodeAt(loc->tablePath)->id()};
        }
    }
    m_activeUnit.setValue(unit);
    m_activeCell.setValue(cell);
    // The table may have been removed by the change that led here; a selection for it must not
    // outlive it.
    if (const auto &ts = m_tableSelection.value(); ts && !m_index.contains(ts->tableId))
        m_tableSelection.setValue(std::nullopt);
}

// ---- publishing and commit paths --------------------------------------------------------------

void NativeEditorController::setDocument(const EditorDocument &document, bool rebuild) {
    // Without rebuild the index keeps its present paths, so that form suits only changes that
    // leave block ids and nesting as they were. The caller must then sync the text controller
    // itself.
    m_document = document;
    if (rebuild) {
        // The index is moved in so that no second copy shares its lists during the update. It must
        // be current before the path lookups below.
        m_index = DocIndex::update(std::move(m_index), m_document);
        QList<qint64> removed;
        QList<qint64> ids;
        for (const auto &entry : m_texts)
            ids.append(entry.first);
        for (qint64 id : ids) {
            const auto path = m_index.pathOf(id);
            if (!path) {
                removed.append(id);
                continue;
            }
            const BlockPtr block = m_document.nodeAt(*path);
            BlockTextController *text = textById(id);
            // Blocks are compared by identity, so controllers of blocks that the new document
            // shares are left untouched.
            if (text && text->block() != block)
                text->syncFromModel(block);
        }
        for (qint64 id : removed) {
            std::shared_ptr<BlockTextController> text;
            if (auto it = m_texts.find(id); it != m_texts.end()) {
                // Ownership passes to a shared pointer so the callback can be copied. That
                // callback goes straight to the environment, since afterFrame would drop it once
                // the controller is gone and leave text and node undisposed.
                text = std::move(it->second);
                m_texts.erase(it);
            }
            std::shared_ptr<EditorFocusNode> node;
            if (auto it = m_focusNodes.find(id); it != m_focusNodes.end()) {
                node = std::move(it->second);
                m_focusNodes.erase(it);
                // Cleared now, so that the node losing focus on its way out does not reach
                // focusChanged for a block that no longer exists.
                node->setFocusListener({});
            }
            m_fieldKeys.remove(id);
            // The old field may still be on screen during this frame.
            m_env.addPostFrameCallback([text, node] {
                if (text)
                    text->dispose();
                if (node)
                    node->dispose();
            });
        }
        // Sent once document, index and text controllers agree, so slots can read all three.
        emit changed();
        updateActive();
    }
    // Raised for text edits as well, unlike changed(), which is sent only on a rebuild.
    m_docTick.setValue(m_docTick.value() + 1);
    updateToolbar();
}

bool NativeEditorController::commit(OptEdit result) {
    // An empty result means there is no edit to apply, so no undo step is recorded.
    if (!result)
        return false;
    // Must come first: the snapshot takes the document, focus and selection as they are before the
    // edit.
    pushUndo();
    applyStructural(std::move(result->document), result->focusId, result->offset);
    return true;
}

void NativeEditorController::applyStructural(EditorDocument document, qint64 focusId, qint64 offset) {
    // Must run before the index is updated, because it looks up the focused block's old path and
    // cell.
    const auto kept = focusToKeep(focusId);
    m_index = DocIndex::update(std::move(m_index), document);
    EditorDocument doc = std::move(document);
    qint64 target = focusId;
    if (kept) {
        const auto targetPath = m_index.pathOf(focusId);
        if (targetPath && isTextblockType(doc.nodeAt(*targetPath)->type()) &&
            cellIdOf(doc, *targetPath) == kept->cell) {
            // Empty when the edit removed the focused block, for example by merging it into the
            // target. If block 7 had focus and the caret goes to 9, the target then carries id 7
            // and the field of 7 lives on.
            const auto focusedNow = m_index.pathOf(kept->id);
            const bool stillThere = focusedNow.has_value();
            // Without repeated ids both ids live in at most two top-level blocks.
            if (m_index.hasDuplicateIds()) {
                doc = swapBlockIds(m_ids, std::move(doc), focusId, kept->id, stillThere);
            } else {
                QList<int> tops{targetPath->first()};
                if (focusedNow)
                    tops.append(focusedNow->first());
                doc = swapBlockIds(m_ids, std::move(doc), focusId, kept->id, stillThere, tops);
            }
            target = kept->id;
        }
    }
    setDocument(doc, true);
    focusBlock(target, offset);
}

std::optional<qint64> NativeEditorController::cellIdOf(const EditorDocument &doc, const BlockPath &path) {
    // Empty outside tables. Two empty results compare equal, which is how applyStructural treats
    // two blocks outside tables as sharing a place.
    const auto cell = ancestorPath(doc, path, [](const BlockNode &b) { return isTableCellType(b.type()); });
    return cell ? std::optional<qint64>(doc.nodeAt(*cell)->id()) : std::nullopt;
}

// The focused field keeps its block when a structural edit moves the caret to another text block of
// the same table cell (or both outside tables): the target block takes the focused block's id.
std::optional<NativeEditorController::KeptFocus> NativeEditorController::focusToKeep(qint64 target) const {
    if (!m_focusedId || *m_focusedId == target)
        return std::nullopt;
    const qint64 focused = *m_focusedId;
    const auto node = m_focusNodes.find(focused);
    if (node == m_focusNodes.end() || !node->second->hasFocus())
        return std::nullopt;
    const auto focusedPathNow = m_index.pathOf(focused);
    if (!focusedPathNow)
        return std::nullopt;
    return KeptFocus{focused, cellIdOf(m_document, *focusedPathNow)};
}

void NativeEditorController::commitKeepingFocus(const EditorDocument &document) {
    const std::optional<qint64> id = m_focusedId;
    const BlockTextController *text = focusedText();
    // Copied before setDocument, which may discard the text controller that the pointer refers to.
    const std::optional<TextSelection> selection =
        text && text->value().selection.valid() ? std::optional<TextSelection>(text->value().selection) : std::nullopt;
    const bool had = hasFocus();
    pushUndo();
    setDocument(document, true);
    // Focus is restored only if the field really had it and its block survived; otherwise the
    // change does not pull focus into the editor.
    if (id && had && m_index.contains(*id)) {
        if (selection)
            focusBlock(*id, selection->base, selection->extent);
        else
            focusBlock(*id, 0);
    }
}

// Edits without a rebuild do not send changed(), so this counter tells listeners of the enclosing
// table that its content changed. Outside a table nothing happens.
void NativeEditorController::raiseTableTick(const EditorDocument &document, const BlockPath &path) {
    const auto table = ancestorPath(document, path, [](const BlockNode &b) { return b.type() == BlockType::table; });
    if (table) {
        ValueNotifier<int> &tick = tableTick(document.nodeAt(*table)->id());
        tick.setValue(tick.value() + 1);
    }
}

void NativeEditorController::replaceInline(const BlockPath &path, const BlockPtr &block,
                                           const TextSelection &selection) {
    pushUndo();
    setDocument(m_document.replaceAt(m_ids, path, {block}), false);
    // setDocument without a rebuild leaves text controllers alone, so the new block and selection
    // are handed over here.
    if (BlockTextController *text = textById(block->id()))
        text->syncFromModel(block, selection);
    raiseTableTick(m_document, path);
    updateToolbar();
}

void NativeEditorController::applyText(BlockTextController &controller, const BlockPath &path,
                                       const BlockPtr &block, bool typing) {
    // Taken before the controller and the document change, so the snapshot still holds the old
    // text and selection.
    pushUndo(block->id(), typing);
    controller.setBlock(block);
    // Within a run of typing no snapshot holds the document's list of blocks, so it changes where it is.
    setDocument(std::move(m_document).replaceAt(m_ids, path, {block}), false);
    if (path.size() >= 2)
        raiseTableTick(m_document, path);
}

NativeEditorController::Snapshot NativeEditorController::snapshot() const {
    const BlockTextController *text = focusedText();
    std::optional<TextSelection> selection;
    if (text && text->value().selection.valid())
        selection = text->value().selection;
    return Snapshot{m_document, m_focusedId, selection};
}

void NativeEditorController::pushUndo(std::optional<qint64> block, bool typing) {
    const Duration now = m_clock.monotonic();
    // The gap is measured from the last keystroke, not from the start of the run. Keys in one
    // block at 0, 500 and 1200 ms form one undo step; one at 2100 ms starts another, since a gap
    // of exactly 900 ms no longer joins.
    if (typing && block == m_typingBlock && m_lastTypingAt && now - *m_lastTypingAt < kTypingJoin &&
        !m_undo.isEmpty()) {
        m_lastTypingAt = now;
        // The redo list needs no clearing here: the push that opened the run did that, and undo or
        // redo ends a run.
        return;
    }
    m_undo.append(snapshot());
    while (m_undo.size() > kMaxUndo)
        m_undo.removeFirst();
    m_redo.clear();
    // Any other change forgets the typing run, so the next keystroke gets its own snapshot.
    m_lastTypingAt = typing ? std::optional<Duration>(now) : std::nullopt;
    m_typingBlock = typing ? block : std::nullopt;
}

void NativeEditorController::travel(QList<Snapshot> &from, QList<Snapshot> &to) {
    if (from.isEmpty() || !m_editable)
        return;
    // The present state goes onto the opposite list before it is replaced, which is what lets undo
    // and redo reverse each other.
    to.append(snapshot());
    const Snapshot entry = from.takeLast();
    // Ends the typing run. Otherwise a key pressed soon after an undo could join the old run and
    // leave no snapshot of the restored state.
    m_typingBlock.reset();
    setDocument(entry.document, true);
    // Checked against the index of the restored document, since the block focused at snapshot time
    // must exist there.
    if (entry.focusedId && m_index.contains(*entry.focusedId)) {
        if (entry.selection)
            focusBlock(*entry.focusedId, entry.selection->base, entry.selection->extent);
        else
            focusBlock(*entry.focusedId, 0);
    }
}

void NativeEditorController::undo() { travel(m_undo, m_redo); }

void NativeEditorController::redo() { travel(m_redo, m_undo); }

void NativeEditorController::replaceDocument(const EditorDocument &document) {
    pushUndo();
    setDocument(document, true);
}

// The counter is created at 0 on first request. It is held by pointer, so the reference stays
// valid as other tables are added.
ValueNotifier<int> &NativeEditorController::tableTick(qint64 tableId) {
    auto it = m_tableTicks.find(tableId);
    if (it == m_tableTicks.end())
        it = m_tableTicks.emplace(tableId, std::make_unique<ValueNotifier<int>>(0)).first;
    return *it->second;
}

QString NativeEditorController::notify(const QString &code) {
    // The growing number makes two notices with the same code unequal, so a repeated message
    // counts as a new value.
    ++m_noticeSeq;
    m_notice.setValue(EditorNotice{code, m_noticeSeq});
    return code;
}

} // namespace zidurez
