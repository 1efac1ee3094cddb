#pragma once

#include "app/core/clock.h"
#include "app/editor/native/engine/block_move.h"
#include "app/editor/native/engine/block_text_controller.h"
#include "app/editor/native/engine/doc_index.h"
#include "app/editor/native/engine/editor_environment.h"
#include "app/editor/native/engine/editor_notifier.h"
#include "app/editor/native/engine/structure_ops.h"

#include <QObject>
#include <QSet>
#include <QVariantMap>

#include <map>
#include <memory>
#include <optional>

namespace zidurez {

// Which commands are on or shown disabled at the caret.
struct EditorToolbarState {
    QSet<QString> active;
    QSet<QString> disabled;
    int heading = 0;
    bool focused = false;
    bool inTable = false;

    bool operator==(const EditorToolbarState &o) const {
        return heading == o.heading && focused == o.focused && inTable == o.inTable && active == o.active &&
               disabled == o.disabled;
    }
    bool operator!=(const EditorToolbarState &o) const { return !(*this == o); }
};

size_t qHash(const EditorToolbarState &state, size_t seed = 0);

// The open slash ("/") or mention ("@") menu; query and index change in place.
struct EditorMenuState {
    QString kind;
    qint64 blockId = 0;
    qint64 anchor = 0;
    QString query;
    int index = 0;

    bool operator==(const EditorMenuState &o) const {
        return kind == o.kind && blockId == o.blockId && anchor == o.anchor && query == o.query && index == o.index;
    }
};

using MenuNotifier = ValueNotifier<std::optional<EditorMenuState>>;

// A rectangle of cells of one table; kind "all", "row" or "col".
struct TableSelection {
    qint64 tableId = 0;
    TableRect rect;
    QString kind;
    bool operator==(const TableSelection &o) const {
        return tableId == o.tableId && rect == o.rect && kind == o.kind;
    }
};

size_t qHash(const TableSelection &selection, size_t seed = 0);

// Whole top-level blocks, both ends inclusive.
struct BlockRange {
    int start = 0;
    int end = 0;
    bool operator==(const BlockRange &o) const { return start == o.start && end == o.end; }
};

struct ActiveCell {
    int col = 0;
    int row = 0;
    qint64 tableId = 0;
    bool operator==(const ActiveCell &o) const { return col == o.col && row == o.row && tableId == o.tableId; }
};

struct EditorNotice {
    QString code;
    int seq = 0;
    bool operator==(const EditorNotice &o) const { return code == o.code && seq == o.seq; }
};

struct PendingFocus {
    std::optional<qint64> extent;
    qint64 id = 0;
    qint64 offset = 0;
};

// The engine of one native rich-text editor: the document, its index, focus and selections,
// undo and redo, the commands, typing and the table, block and paste operations. Every change of
// the document goes through one of its commit paths.
class NativeEditorController : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxUndo = 300;
    static constexpr Duration kTypingJoin = std::chrono::milliseconds(900);
    static constexpr int kMaxMenuQuery = 60;

    // `ids` is the engine's block-id counter; `clock` times the joining of keystrokes.
    NativeEditorController(BlockIdCounter &ids, Clock &clock, EditorEnvironment &environment,
                           EditorDocument document, bool editable, QObject *parent = nullptr);
    ~NativeEditorController() override;

    // ---- reading ----
    const EditorDocument &document() const { return m_document; }
    const DocIndex &index() const { return m_index; }
    bool editable() const { return m_editable; }
    // The engine's block-id counter, for blocks the widgets make (copies, pasted markdown).
    BlockIdCounter &ids() const { return m_ids; }
    ValueNotifier<int> &docTick() { return m_docTick; }
    ValueNotifier<EditorToolbarState> &toolbar() { return m_toolbar; }
    MenuNotifier &menu() { return m_menu; }
    ValueNotifier<std::optional<BlockRange>> &blockSelection() { return m_blockSelection; }
    ValueNotifier<std::optional<TableSelection>> &tableSelection() { return m_tableSelection; }
    ValueNotifier<std::optional<ActiveCell>> &activeCell() { return m_activeCell; }
    ValueNotifier<std::optional<qint64>> &activeUnit() { return m_activeUnit; }
    ValueNotifier<std::optional<EditorNotice>> &notice() { return m_notice; }
    std::optional<qint64> focusedId() const { return m_focusedId; }
    BlockTextController *focusedText() const;
    bool hasFocus() const;
    bool canUndo() const { return !m_undo.isEmpty(); }
    bool canRedo() const { return !m_redo.isEmpty(); }
    Blocks selectedBlocks() const;

    // Set by the host: Enter without Shift in a top-level paragraph submits instead of splitting.
    std::function<bool()> onSubmit;
    // Registered by each text field: puts it into its editing state.
    QHash<qint64, std::function<void()>> activators;
    // Registered by the editor sliver: scrolls a row of the index into view.
    std::function<void(int)> revealRow;
    const std::optional<PendingFocus> &pendingFocus() const { return m_pendingFocus; }

    // ---- text fields ----
    BlockTextController &textFor(const BlockPtr &block);
    BlockTextController *textById(qint64 id) const;
    EditorFocusNode &focusFor(qint64 id);
    QString fieldKey(qint64 id);
    void blockMounted(qint64 id);

    // ---- focus and selection ----
    void focusBlock(qint64 id, qint64 offset, std::optional<qint64> extent = std::nullopt);
    void unfocus();
    void selectBlocks(int a, int b);
    void clearBlockSelection();

    // ---- history ----
    void undo();
    void redo();
    void replaceDocument(const EditorDocument &document);

    // ---- counters and notices ----
    ValueNotifier<int> &tableTick(qint64 tableId);
    QString notify(const QString &code);

    // ---- commands, toolbar and menus ----
    bool run(const QString &command, const QVariantMap &args = {});
    bool selectAll();
    std::optional<QString> currentLink() const;
    std::optional<QPair<qint64, qint64>> linkRangeAt(const BlockNode &block, qint64 offset) const;
    void pickMenu(const std::optional<QString> &command, const InlinePtr &mention = nullptr);
    void closeMenu();
    void selectionChanged(BlockTextController &controller);

    // ---- typing and block edges ----
    std::optional<TextFieldValue> applyUserEdit(BlockTextController &controller, const TextFieldValue &oldValue,
                                                const TextFieldValue &newValue);
    bool enter(bool shift);
    bool backspaceAtStart();
    bool deleteAtEnd();
    bool moveAcross(bool forward);
    bool caretInTopParagraph() const;

    // ---- tables, blocks and paste ----
    BlockPtr tableById(qint64 id) const;
    void selectTable(qint64 tableId, const TableRect &rect, const QString &kind);
    void clearTableSelection();
    bool tableAction(qint64 tableId, TableOp op, const TableRect &rect);
    bool moveTableRow(qint64 tableId, int from, int to);
    bool moveTableColumn(qint64 tableId, int from, int to);
    bool copyTable(qint64 tableId, bool cut = false);
    bool moveUnitTo(qint64 unitId, const DropTarget &target);
    bool stepUnit(qint64 unitId, bool up);
    bool moveActiveUnit(bool up);
    bool duplicateUnitById(qint64 unitId);
    bool deleteUnitById(qint64 unitId);
    void deleteSelectedBlocks();
    void setTaskState(qint64 itemId, const QString &state);
    void advanceTask(qint64 itemId);
    void pasteBlocks(const Blocks &blocks);

    void dispose();

signals:
    // The block tree changed: rows are rebuilt from the index.
    void changed();

private:
    struct Snapshot {
        EditorDocument document;
        std::optional<qint64> focusedId;
        std::optional<TextSelection> selection;
    };

    // commit paths
    bool commit(OptEdit result);
    // Takes the document by value: a document nobody else holds is finished where it is.
    void applyStructural(EditorDocument document, qint64 focusId, qint64 offset);
    struct KeptFocus {
        qint64 id = 0;
        std::optional<qint64> cell;
    };
    std::optional<KeptFocus> focusToKeep(qint64 target) const;
    static std::optional<qint64> cellIdOf(const EditorDocument &doc, const BlockPath &path);
    void commitKeepingFocus(const EditorDocument &document);
    void replaceInline(const BlockPath &path, const BlockPtr &block, const TextSelection &selection);
    void applyText(BlockTextController &controller, const BlockPath &path, const BlockPtr &block, bool typing);
    void pushUndo(std::optional<qint64> block = std::nullopt, bool typing = false);
    void setDocument(const EditorDocument &document, bool rebuild);
    Snapshot snapshot() const;
    void travel(QList<Snapshot> &from, QList<Snapshot> &to);
    void focusChanged(qint64 id, EditorFocusNode &node);
    void updateActive();
    TextSelection sel() const;
    std::optional<BlockPath> focusedPath() const;
    void raiseTableTick(const EditorDocument &document, const BlockPath &path);

    // commands
    bool runOnBlocks(const QString &command);
    bool toggleMark(const BlockPath &path, const BlockPtr &block, const TextSelection &selection, MarkType type);
    bool insertInlines(const BlockPath &path, const TextSelection &selection, const Inlines &inlines);
    bool setLink(const BlockPath &path, const TextSelection &selection, const QString &href);
    bool setColor(const BlockPath &path, const TextSelection &selection, const QString &color);
    bool insertTrigger(const TextSelection &selection, const QString &trigger);
    void updateToolbar();
    void afterTyping(const BlockPtr &block, const QString &inserted, qint64 start);
    void closeMenuIfElsewhere();

    // typing
    bool inputRule(const BlockPtr &block, const BlockPath &path, qint64 offset);

    // tables
    bool moveTableLine(qint64 tableId, int from, int to, bool rows);

    BlockPtr withInlines(const BlockPtr &block, const Inlines &inlines) const;
    void afterFrame(std::function<void()> callback);

    BlockIdCounter &m_ids;
    Clock &m_clock;
    EditorEnvironment &m_env;
    EditorDocument m_document;
    DocIndex m_index;
    bool m_editable;
    bool m_disposed = false;

    ValueNotifier<int> m_docTick{0};
    ValueNotifier<EditorToolbarState> m_toolbar;
    MenuNotifier m_menu;
    ValueNotifier<std::optional<BlockRange>> m_blockSelection;
    ValueNotifier<std::optional<TableSelection>> m_tableSelection;
    ValueNotifier<std::optional<ActiveCell>> m_activeCell;
    ValueNotifier<std::optional<qint64>> m_activeUnit;
    ValueNotifier<std::optional<EditorNotice>> m_notice;
    int m_noticeSeq = 0;

    std::map<qint64, std::unique_ptr<ValueNotifier<int>>> m_tableTicks;
    std::map<qint64, std::unique_ptr<BlockTextController>> m_texts;
    std::map<qint64, std::unique_ptr<EditorFocusNode>> m_focusNodes;
    QHash<qint64, QString> m_fieldKeys;

    std::optional<qint64> m_focusedId;
    std::optional<PendingFocus> m_pendingFocus;

    QList<Snapshot> m_undo;
    QList<Snapshot> m_redo;
    std::optional<Duration> m_lastTypingAt; // none: long past
    std::optional<qint64> m_typingBlock;
    std::optional<Marks> m_storedMarks;
};

} // namespace zidurez
