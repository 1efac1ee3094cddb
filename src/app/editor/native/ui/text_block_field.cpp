/*
 * Draws and edits the text of one editor block in a widget. bind() attaches the field to the
 * block's text and focus objects in the controller and unbind() detaches it, so setBlock() can
 * move a live widget to another block. Keys and input method events read the current value,
 * compute a new one and send it through edit() or moveCaret(); the listener on the text then runs
 * textChanged(), which lays out and repaints. Measuring, hit testing and painting share one
 * TextBlockLayout, which ensureLayout() rebuilds when it is dirty or no longer fits the width.
 * With a selection area in the scope, pointer selection and copying go to that area instead.
 */
#include "app/editor/native/ui/text_block_field.h"

#include "app/editor/native/engine/editor_controller.h"
#include "app/editor/native/ui/editor_clipboard.h"
#include "app/editor/native/ui/editor_keys.h"
#include "app/editor/native/ui/editor_menus.h"
#include "app/editor/native/ui/editor_selection.h"
#include "app/editor/native/ui/editor_shared.h"
#include "app/editor/native/ui/mention_card.h"
#include "app/editor/native/ui/native_editor.h"
#include "app/editor/native/ui/native_editor_scope.h"
#include "app/editor/native/ui/table_block.h"

#include <QAbstractScrollArea>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBoundaryFinder>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace zidurez {

namespace {

QString layoutText(QString text) {
    // Line feeds (hard breaks and code lines) become line separators: one unit each, so layout
    // offsets stay model offsets.
    text.replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));
    return text;
}

// Tells typed text from the control characters that keys such as Tab or Backspace carry. U+200D,
// the zero width joiner, is a format character that isPrint() rejects, so it is let through by
// name.
bool printable(const QString &text) {
    if (text.isEmpty())
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint() || c == QChar(0x200D); });
}

} // namespace

// Starts from the theme style of the block type and layers changes on it, so the order matters: a
// finished task's faint colour replaces the header colour, and an in-progress header ends at
// weight 500, not 600.
EditorTextStyle textBlockStyle(const NativeEditorTheme &theme, const BlockNode &block, double scale, bool header,
                               const std::optional<QString> &taskState, bool quoted) {
    EditorTextStyle s = block.type() == BlockType::heading     ? theme.heading(block.level())
                        : block.type() == BlockType::codeBlock ? theme.code()
                                                               : theme.body();
    // Code keeps its size at any scale. A theme size of zero or less counts as 14, so a scale of
    // 1.5 then gives 21.
    if (scale != 1 && block.type() != BlockType::codeBlock)
        s.size = (s.size > 0 ? s.size : 14) * scale;
    if (header) {
        s.weight = 600;
        s.color = theme.palette().text;
    }
    if (taskState == QLatin1String("completed") || taskState == QLatin1String("cancelled")) {
        s.color = theme.palette().textFaint;
        s.strike = true;
        s.decorationColor = theme.palette().textFaint;
    } else if (taskState == QLatin1String("in_progress")) {
        s.weight = 500;
    }
    // The quote colour gives way to task and header colours, so it applies only when neither is
    // present.
    if (quoted && !taskState && !header)
        s.color = theme.palette().textSecondary;
    return s;
}

// Builds the formatted text of a block, with text as the authority on the characters. The result
// has one unit per model unit, which lets callers use model offsets on it directly.
StyledText styledBlockText(const SpanBuilder &spans, const BlockNode &block, const EditorTextStyle &base,
                           const std::optional<QString> &text, TextRange composing) {
    StyledText styled = spans.build(block, base, composing);
    // The node and the field's text can be out of step. If the node builds 5 units while the text
    // has 6, its formats and chip offsets would point at the wrong characters, so the text is
    // shown in the plain base style without chips.
    if (text && styled.text.size() != text->size()) {
        styled.text = *text;
        styled.formats = {{0, static_cast<int>(text->size()), base.charFormat()}};
        styled.chips.clear();
    }
    styled.text = layoutText(styled.text);
    return styled;
}

// Tells whether the present layout can serve width w. It may record w as the new width, so that
// the next call with the same width passes the first test.
bool TextBlockLayout::holds(double w) {
    if (!dirty && layout && w == width)
        return true;
    // Lines that only end at breaks of the text stay the same at any width that still holds the
    // widest of them, so a pixel more or less (a table cell after its neighbours moved) keeps the layout.
    if (!dirty && layout && unwrapped && w - kTextCaretRoom >= naturalWidth) {
        width = w;
        return true;
    }
    return false;
}

// Lays the text out from scratch for width w and clears dirty. Lines sit on a fixed grid of the
// style's line height, whatever fonts they contain; caretRect() and TextBlockField::offsetAt()
// rely on that grid to turn line numbers into y positions and back.
void TextBlockLayout::build(double w, StyledText text, const EditorTextStyle &base) {
    styled = std::move(text);
    layout = std::make_unique<QTextLayout>(styled.text, base.font());
    QTextOption option;
    // Breaks at word boundaries where possible and inside a word that is wider than the line, so
    // long words don't run out of the field.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->setFormats(styled.formats);
    layout->setCacheEnabled(true);
    const double lh = base.lineHeightPx();
    double y = 0;
    int lines = 0;
    naturalWidth = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        // The caret room is kept free at the right edge, so a caret after the last character of a
        // full line still falls inside the widget.
        line.setLineWidth(w - kTextCaretRoom);
        line.setPosition(QPointF(0, y + (lh - line.height()) / 2));
        naturalWidth = std::max(naturalWidth, line.naturalTextWidth());
        ++lines;
        y += lh;
    }
    layout->endLayout();
    // Without wrapping there is one line more than there are separators. Text with one separator
    // gives 2 lines; a third line means that the width forced a break, so holds() may not reuse
    // the layout at another width.
    unwrapped = lines == styled.text.count(QChar(QChar::LineSeparator)) + 1;
    // Even empty text takes one row, which leaves room for the caret and the placeholder.
    height = std::max(lh, y);
    width = w;
    dirty = false;
}

QRectF TextBlockLayout::caretRect(qint64 offset, double lh) const {
    offset = std::clamp<qint64>(offset, 0, styled.text.size());
    QTextLine line = layout->lineForTextPosition(static_cast<int>(offset));
    if (!line.isValid())
        line = layout->lineAt(layout->lineCount() - 1);
    if (!line.isValid())
        return {0, 0, 1.6, lh};
    const double x = line.cursorToX(static_cast<int>(offset));
    return {x, line.lineNumber() * lh, 1.6, lh};
}

// Draws the text with its selections, then the chips over the space reserved for them in the text.
// The chip rectangle is computed the same way in TextBlockField::chipAt(), and the two must stay
// equal or clicks will miss the chips.
void TextBlockLayout::paint(QPainter &p, const NativeEditorScope &scope, const EditorTextStyle &base,
                            const QList<QTextLayout::FormatRange> &selections) const {
    const NativeEditorTheme &theme = scope.theme;
    const double lh = base.lineHeightPx();
    layout->draw(&p, QPointF(0, 0), selections);
    for (const ChipSlot &chip : styled.chips) {
        const QRectF caret = caretRect(chip.offset, lh);
        const QRectF r(caret.left(), caret.top() + (lh - chip.height) / 2, chip.width, chip.height);
        if (chip.inlineNode->kind() == InlineKind::mention) {
            MentionCard::paint(p, r, scope.spans->mentionView(static_cast<const MentionInline &>(*chip.inlineNode)),
                               base.font(), theme.palette());
        } else {
            // Inline nodes other than mentions get a neutral rounded box with a diamond glyph in
            // the middle.
            p.save();
            p.setPen(QPen(theme.line(), 1));
            p.setBrush(theme.palette().surfaceAlt);
            p.drawRoundedRect(r.adjusted(1.5, 0.5, -1.5, -0.5), 5, 5);
            QFont glyph = base.font();
            // setPixelSize() needs a value above zero, so a very small base size is held at 1.
            glyph.setPixelSize(std::max(1, static_cast<int>(std::lround(base.size * 0.8))));
            p.setFont(glyph);
            p.setPen(theme.palette().textFaint);
            p.drawText(r, Qt::AlignCenter, QString(QChar(0x25C7)));
            p.restore();
        }
    }
}

// Keeps a pointer to the scope, not a copy, so the scope must outlive the field. The height
// depends on the width through wrapping, which is why the size policy asks for heightForWidth().
// bind() comes last because it uses the block and scope set before it.
TextBlockField::TextBlockField(const NativeEditorScope &scope, BlockPtr block, std::optional<QString> taskState,
                               double scale, bool header, QWidget *parent)
    : QWidget(parent), m_scope(&scope), m_block(std::move(block)), m_taskState(std::move(taskState)),
      m_scale(scale), m_header(header) {
    setObjectName(scope.controller->fieldKey(m_block->id()));
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::IBeamCursor);
    setAttribute(Qt::WA_InputMethodEnabled, scope.controller->editable());
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    bind();
}

// Detaches from the controller and the field registry, which would otherwise keep entries for a
// widget that is gone.
TextBlockField::~TextBlockField() { unbind(); }

const NativeEditorScope *TextBlockField::scope() const { return m_scope; }
EditorSelectionArea *TextBlockField::selectionArea() const { return m_scope->selection; }
NativeEditorController &TextBlockField::controller() const { return *m_scope->controller; }

// Connects the field to the controller's objects for the current block and registers it under the
// block's id. It expects an unbound field: setBlock() calls unbind() first when the id changes.
void TextBlockField::bind() {
    NativeEditorController &c = controller();
    const qint64 id = m_block->id();
    m_text = &c.textFor(m_block);
    // The cast gives null for another kind of focus node, so each use of m_node is guarded.
    m_node = dynamic_cast<WidgetFocusNode *>(&c.focusFor(id));
    if (m_node)
        m_node->bind(this);
    // The callbacks below are stored outside the widget. The guarded pointer turns them into
    // no-ops once the widget is destroyed, and m_bound does the same while it is detached.
    QPointer<TextBlockField> self(this);
    m_textListener = m_text->addListener([self] {
        if (self && self->m_bound)
            self->textChanged();
    });
    m_bound = true;
    m_lastText = m_text->value().text;
    m_scope->fields->add(id, this);
    // The id is checked as well, because by the time this runs the same widget may have been bound
    // to another block.
    c.activators.insert(id, [self, id] {
        if (self && self->m_bound && self->blockId() == id)
            self->activate();
    });
    invalidate();
    // A focus request can be waiting for this block before its widget exists. The field takes over
    // the requested selection, clamped to the text, and asks for focus. Pending offset 9 in a text
    // of 4 units puts the caret at 4, and a missing extent gives a collapsed selection.
    if (const auto &pending = c.pendingFocus(); pending && pending->id == id) {
        const qint64 n = m_text->modelText().size();
        const qint64 base = std::clamp<qint64>(pending->offset, 0, n);
        const qint64 extent = std::clamp<qint64>(pending->extent.value_or(pending->offset), 0, n);
        m_text->setSelectionQuietly({base, extent});
        m_focusRequested = true;
        if (m_node)
            m_node->requestFocus();
        // Here blockMounted() is put off to the next turn of the event loop, while the other
        // branch calls it at once.
        activate();
    } else {
        c.blockMounted(id);
    }
}

// Undoes bind(). It can be called repeatedly, as the first call clears m_bound. It reads the id
// from m_block, so it has to run before m_block is replaced.
void TextBlockField::unbind() {
    if (!m_bound)
        return;
    m_bound = false;
    const qint64 id = m_block->id();
    NativeEditorController &c = controller();
    if (m_text)
        m_text->removeListener(m_textListener);
    if (m_node)
        m_node->unbind(this);
    // Another field may have registered for the same block in the meantime. The entries are
    // removed only if they still belong to this field, or the newer one would lose its
    // registration.
    if (m_scope->fields->fieldOf(id) == this) {
        m_scope->fields->remove(id, this);
        c.activators.remove(id);
    }
    m_text = nullptr;
    m_node = nullptr;
}

// Reports the block as mounted from the event loop rather than from inside the caller. The field
// may be gone or bound to another block by then, hence the checks.
void TextBlockField::activate() {
    QPointer<TextBlockField> self(this);
    const qint64 id = m_block->id();
    QTimer::singleShot(0, this, [self, id] {
        if (self && self->m_bound && self->blockId() == id)
            self->controller().blockMounted(id);
    });
}

// Gives the widget a new state of its block or a different block. A new id means a full unbind and
// bind. With the same id the layout is redone only when the style inputs changed or the node is
// not the one the text holds, so a plain update passes through without cost.
void TextBlockField::setBlock(BlockPtr block, std::optional<QString> taskState, bool header) {
    const bool sameId = block->id() == m_block->id();
    const bool restyled = taskState != m_taskState || header != m_header;
    // Must come before m_block is assigned, since unbind() looks up its registrations by the old
    // id.
    if (!sameId)
        unbind();
    m_block = std::move(block);
    m_taskState = std::move(taskState);
    m_header = header;
    if (!sameId) {
        setObjectName(controller().fieldKey(m_block->id()));
        bind();
    } else if (restyled || m_block != m_text->block()) {
        invalidate();
    }
}

void TextBlockField::restyle() { invalidate(); }

// The quoted flag is a dynamic property of the widget. Setting it does not lay out again by
// itself; restyle() has to follow.
EditorTextStyle TextBlockField::style() const {
    return textBlockStyle(m_scope->theme, *m_block, m_scale, m_header, m_taskState, property("quoted").toBool());
}

// After unbind() the last known text is used, so a detached widget still measures and paints what
// it showed.
QString TextBlockField::valueText() const { return m_text ? m_text->value().text : m_lastText; }

TextSelection TextBlockField::selection() const {
    return m_text ? m_text->value().selection : TextSelection{};
}

// The placeholder belongs to an empty document: the field must hold an empty paragraph that is the
// document's only top-level block.
bool TextBlockField::showsPlaceholder() const {
    if (!m_scope->placeholder || !valueText().isEmpty() || m_block->type() != BlockType::paragraph)
        return false;
    const Blocks &blocks = controller().document().blocks();
    return blocks.size() == 1 && blocks.first()->id() == m_block->id();
}

// True while the field has focus, since destroying it then would also end typing and any
// composition in progress.
bool TextBlockField::wantKeepAlive() const { return m_bound && hasFocus(); }

// ---- layout -----------------------------------------------------------------------------------

void TextBlockField::invalidate() {
    m_lines.dirty = true;
    const double before = m_lines.height;
    // A field never laid out has no height to compare yet: its first real width lays it out (a new
    // field's default width would only cost a layout thrown away).
    if (width() > 0 && m_lines.width >= 0) {
        ensureLayout(width());
        if (std::abs(m_lines.height - before) > 0.01)
            emit heightChanged();
    }
    updateGeometry();
    update();
}

// Makes m_lines valid for the given width; code that reads m_lines.layout calls this first. It is
// const and fills a cache, so asking for the height at another width can replace the layout, and
// paintEvent() therefore asks again for the real width.
void TextBlockField::ensureLayout(double width) const {
    width = std::max(1.0, width);
    if (m_lines.holds(width))
        return;
    const EditorTextStyle base = style();
    const TextRange composing = m_text ? m_text->value().composing : TextRange{};
    // While bound, the node comes from the text object, which can be ahead of m_block until
    // setBlock() passes the new node in.
    const BlockPtr &current = m_text ? m_text->block() : m_block;
    m_lines.build(width, styledBlockText(*m_scope->spans, *current, base, valueText(), composing), base);
}

double TextBlockField::layoutHeight(double width) const {
    ensureLayout(width);
    return m_lines.height;
}

// Rounds up, so a height of 47.2 becomes 48 and the last row is not cut.
int TextBlockField::heightForWidth(int width) const { return static_cast<int>(std::ceil(layoutHeight(width))); }

QSize TextBlockField::sizeHint() const {
    const int w = width() > 0 ? width() : 600;
    return {w, heightForWidth(w)};
}

int TextBlockField::lineCount() const {
    ensureLayout(width() > 0 ? width() : 600);
    return m_lines.layout->lineCount();
}

QRectF TextBlockField::caretRect(qint64 offset) const {
    ensureLayout(width() > 0 ? width() : 600);
    return m_lines.caretRect(offset, style().lineHeightPx());
}

// Returns the start and end offsets of the visual line that holds offset. On a line closed by a
// separator the end lies after that separator: in "ab", separator, "cd" the first line is 0 to 3.
// The End key steps back over it.
std::pair<qint64, qint64> TextBlockField::lineRangeAt(qint64 offset) const {
    ensureLayout(width() > 0 ? width() : 600);
    offset = std::clamp<qint64>(offset, 0, m_lines.styled.text.size());
    QTextLine line = m_lines.layout->lineForTextPosition(static_cast<int>(offset));
    if (!line.isValid())
        return {0, m_lines.styled.text.size()};
    return {line.textStart(), line.textStart() + line.textLength()};
}

qint64 TextBlockField::offsetAt(QPointF point) const {
    ensureLayout(width() > 0 ? width() : 600);
    const double lh = style().lineHeightPx();
    const int n = m_lines.layout->lineCount();
    if (n == 0)
        return 0;
    const int i = std::clamp(static_cast<int>(std::floor(point.y() / lh)), 0, n - 1);
    const QTextLine line = m_lines.layout->lineAt(i);
    return std::clamp<qint64>(line.xToCursor(point.x()), 0, valueText().size());
}

// Returns the index into m_lines.styled.chips of the chip under the point. The index is good only
// until the next layout.
std::optional<int> TextBlockField::chipAt(QPointF point) const {
    ensureLayout(width() > 0 ? width() : 600);
    const double lh = style().lineHeightPx();
    for (int i = 0; i < m_lines.styled.chips.size(); ++i) {
        const ChipSlot &chip = m_lines.styled.chips[i];
        const QRectF caret = caretRect(chip.offset);
        const QRectF r(caret.left(), caret.top() + (lh - chip.height) / 2, chip.width, chip.height);
        if (r.contains(point))
            return i;
    }
    return std::nullopt;
}

// A new width can change the wrapping and so the height; the signal is held back when the row
// count stays the same.
void TextBlockField::resizeEvent(QResizeEvent *) {
    const double before = m_lines.height;
    ensureLayout(width());
    if (std::abs(m_lines.height - before) > 0.01)
        emit heightChanged();
}

// ---- painting ---------------------------------------------------------------------------------

void TextBlockField::paintEvent(QPaintEvent *) {
    ensureLayout(width());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const NativeEditorTheme &theme = m_scope->theme;
    const EditorTextStyle base = style();
    const double lh = base.lineHeightPx();
    // The placeholder is painted, not put into the text, so offsets and the caret are unaffected
    // by it.
    if (showsPlaceholder()) {
        p.setFont(base.font());
        p.setPen(theme.palette().textFaint);
        p.drawText(QRectF(0, 0, width(), lh), Qt::AlignLeft | Qt::AlignVCenter, *m_scope->placeholder);
    }
    QList<QTextLayout::FormatRange> selections;
    const TextSelection sel = selection();
    QTextCharFormat selected;
    selected.setBackground(theme.selection());
    // With a selection area the highlight is this block's share of the area's range, and the
    // field's own selection is not drawn. Without one, an editable field shows its selection only
    // while focused, and a read-only field shows it regardless of focus.
    if (EditorSelectionArea *area = selectionArea()) {
        if (const auto range = area->rangeIn(blockId()))
            selections.append({static_cast<int>(range->first), static_cast<int>(range->second - range->first), selected});
    } else if (sel.valid() && !sel.isCollapsed() && (hasFocus() || !controller().editable())) {
        selections.append({static_cast<int>(sel.start()), static_cast<int>(sel.end() - sel.start()), selected});
    }
    m_lines.paint(p, *m_scope, base, selections);
    // The caret is painted over the text in the blink's on phase. It is inset by 2 at top and
    // bottom, so a row of 24 gets a caret 20 high.
    if (m_caretOn && hasFocus() && controller().editable() && sel.valid() && m_bound) {
        const QRectF caret = caretRect(sel.extent);
        p.setPen(Qt::NoPen);
        p.setBrush(theme.palette().accent);
        p.drawRoundedRect(QRectF(caret.left(), caret.top() + 2, 1.6, caret.height() - 4), 1, 1);
    }
}

// ---- engine round trip ------------------------------------------------------------------------

void TextBlockField::edit(const QString &text, TextSelection sel, TextRange composing) {
    if (!m_bound || !m_text)
        return;
    // Set before setValue(), because the listener compares against it. If the field sends "ab" and
    // the value is still "ab", textChanged() sees its own edit and leaves the input method alone;
    // if the engine turned it into something else, the input method is reset.
    m_lastText = text;
    m_text->setValue({text, sel, composing});
}

// Runs when the text object notifies its listeners, for edits made here as well as changes from
// elsewhere.
void TextBlockField::textChanged() {
    const TextFieldValue &v = m_text->value();
    // The engine rewrote what the input method is composing: the input method starts over.
    if (v.text != m_lastText && hasFocus() && testAttribute(Qt::WA_InputMethodEnabled)) {
        ++m_imeResets;
        QGuiApplication::inputMethod()->reset();
    }
    m_lastText = v.text;
    // The remembered column for Up and Down is stale after a change, so the next vertical move
    // starts from the caret's own position.
    m_goalX.reset();
    invalidate();
    if (hasFocus()) {
        QGuiApplication::inputMethod()->update(Qt::ImQueryAll);
        restartBlink();
        revealCaret();
    }
}

// Shows the caret at once and starts a new blink phase, so it stays visible while typing or
// moving. Without focus or in a read-only editor no timer is started.
void TextBlockField::restartBlink() {
    m_caretOn = true;
    m_blink.reset();
    if (!m_bound || !hasFocus() || !controller().editable())
        return;
    // The platform's flash time is a whole on-off cycle; zero means a steady caret.
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (flash <= 0)
        return;
    QPointer<TextBlockField> self(this);
    // One flip takes half the cycle: a flash time of 1000 gives a flip every 500 ms. The lower
    // bound of 1 keeps the period from becoming zero when the flash time is 1.
    m_blink = NativeEditorShared::of(this).clock().periodic(std::chrono::milliseconds(std::max(1, flash / 2)), [self] {
        if (!self)
            return;
        self->m_caretOn = !self->m_caretOn;
        const TextSelection sel = self->selection();
        // Repaints just the strip around the caret, widened by 2 on both sides to cover its
        // smoothed edges.
        if (sel.valid())
            self->update(self->caretRect(sel.extent).adjusted(-2, 0, 2, 0).toAlignedRect());
    });
}

void TextBlockField::revealCaret() {
    const TextSelection sel = selection();
    if (!hasFocus() || !sel.valid() || !isVisible())
        return;
    const QRectF caret = caretRect(sel.extent);
    // Tables that scroll sideways bring the caret's cell in first (the innermost table first), then
    // the editor's view follows.
    QAbstractScrollArea *area = nullptr;
    // Walks up to the nearest scroll area. The caret's global position is taken anew for each
    // table, since revealing it in an inner table may have moved the field.
    for (QWidget *w = parentWidget(); w && !area; w = w->parentWidget()) {
        if (auto *table = qobject_cast<TableBlock *>(w))
            table->revealRect(QRectF(mapToGlobal(caret.topLeft()), caret.size()));
        area = qobject_cast<QAbstractScrollArea *>(w);
    }
    if (!area)
        return;
    QWidget *viewport = area->viewport();
    // Mapped after the loop, so it includes any scrolling that the tables did.
    const QRectF r(mapTo(viewport, caret.topLeft()), caret.size());
    // Room of 20 on the left, top and right, and 96 below so the next lines show while typing.
    const auto follow = [](QScrollBar *bar, double before, double after) {
        if (!bar)
            return;
        // before is negative when the caret is too far up or left, after is positive when it is
        // too far down or right. In a view 600 high, a caret from 560 to 584 gives after 80 and
        // scrolls by 80. The cap by before keeps the leading margin in a small view: at height 100
        // and caret 50 to 74, after is 70 but only 30 is scrolled, which leaves the caret 20 from
        // the top.
        if (before < 0)
            bar->setValue(bar->value() + static_cast<int>(std::floor(before)));
        else if (after > 0)
            bar->setValue(bar->value() + static_cast<int>(std::ceil(std::min(after, before))));
    };
    follow(area->verticalScrollBar(), r.top() - 20, r.bottom() + 96 - viewport->height());
    follow(area->horizontalScrollBar(), r.left() - 20, r.right() + 20 - viewport->width());
}

// Replaces the selected text and puts the caret after the insertion: "hello" with 1 to 3 selected
// and "X" gives "hXlo" with the caret at 2. Without a valid selection the text goes to the end.
// The field must be bound.
void TextBlockField::replaceSelection(const QString &with) {
    const TextFieldValue v = m_text->value();
    const qint64 n = v.text.size();
    const qint64 s = v.selection.valid() ? std::clamp<qint64>(v.selection.start(), 0, n) : n;
    const qint64 e = v.selection.valid() ? std::clamp<qint64>(v.selection.end(), 0, n) : n;
    edit(v.text.left(s) + with + v.text.mid(e), TextSelection::collapsed(s + with.size()));
}

// Moves the extent of the selection and, when extending, keeps its base. With base 5, extending to
// 2 gives {5, 2}, so the extent can lie before the base; start() and end() give the ordered pair.
// The field must be bound.
void TextBlockField::moveCaret(qint64 offset, bool extend) {
    const TextFieldValue v = m_text->value();
    offset = std::clamp<qint64>(offset, 0, v.text.size());
    const qint64 base = extend && v.selection.valid() ? v.selection.base : offset;
    m_text->setModelSelection({base, offset});
    restartBlink();
    update();
}

// ---- keys -------------------------------------------------------------------------------------

bool TextBlockField::event(QEvent *e) {
    // Accepting the override tells Qt to deliver the key here as a key press instead of triggering
    // a shortcut elsewhere in the window. It covers the keys the editor binds and plain typing and
    // editing keys without Ctrl or Meta.
    if (e->type() == QEvent::ShortcutOverride) {
        auto *k = static_cast<QKeyEvent *>(e);
        const bool bound = (m_scope->keys && m_scope->keys->binds(k)) ||
                           (selectionArea() && (k->matches(QKeySequence::Copy) || k->matches(QKeySequence::SelectAll)));
        const bool plain = !(k->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) &&
                           (printable(k->text()) || k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete ||
                            k->key() == Qt::Key_Home || k->key() == Qt::Key_End);
        if (bound || plain) {
            e->accept();
            return true;
        }
    }
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            // Tab indents in the editor instead of moving the focus.
            keyPressEvent(k);
            return true;
        }
    }
    return QWidget::event(e);
}

// Offers the key to the selection area, then to the editor's key bindings, then to the field's own
// editing. A key that none of them takes is ignored, so it goes on to the parent widget.
void TextBlockField::keyPressEvent(QKeyEvent *event) {
    if (EditorSelectionArea *area = selectionArea()) {
        if (event->matches(QKeySequence::Copy)) {
            area->copy();
            event->accept();
            return;
        }
        if (event->matches(QKeySequence::SelectAll)) {
            area->selectAll();
            event->accept();
            return;
        }
    }
    // A bound command may change the document and destroy this field, so the pointer is checked
    // before the field is used again.
    QPointer<TextBlockField> self(this);
    if (m_scope->keys && m_scope->keys->handle(event)) {
        event->accept();
        return;
    }
    if (self && ownEditingKey(event)) {
        event->accept();
        return;
    }
    event->ignore();
}

// Handles caret movement, deletion and typing within this block. Returning true means the key is
// used up, even if nothing changed, such as Backspace at offset 0.
bool TextBlockField::ownEditingKey(QKeyEvent *event) {
    if (!m_bound || !m_text)
        return false;
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const TextFieldValue v = m_text->value();
    const qint64 n = v.text.size();
    // Without a valid selection the caret counts as being at the end of the text.
    const TextSelection sel = v.selection.valid() ? v.selection : TextSelection::collapsed(n);
    ensureLayout(width());
    // Horizontal moves forget the column kept for Up and Down; Shift extends the selection instead
    // of collapsing it.
    const auto move = [&](qint64 to) {
        m_goalX.reset();
        moveCaret(to, shift);
    };
    switch (event->key()) {
    case Qt::Key_Left:
        // Without Shift, an arrow key on a selection just collapses it to the edge on that side.
        // Otherwise the layout finds the next stop, which keeps a combined character or surrogate
        // pair whole.
        if (!shift && !sel.isCollapsed())
            move(sel.start());
        else
            move(m_lines.layout->previousCursorPosition(static_cast<int>(sel.extent),
                                                  ctrl ? QTextLayout::SkipWords : QTextLayout::SkipCharacters));
        return true;
    case Qt::Key_Right:
        if (!shift && !sel.isCollapsed())
            move(sel.end());
        else
            move(m_lines.layout->nextCursorPosition(static_cast<int>(sel.extent),
                                              ctrl ? QTextLayout::SkipWords : QTextLayout::SkipCharacters));
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const QRectF caret = caretRect(sel.extent);
        // Keeps the column of the first vertical move. From x 120 through a line that ends at 40,
        // the caret goes back to 120 on the next long line.
        const double x = m_goalX.value_or(caret.left());
        const int lineNo = static_cast<int>(caret.top() / style().lineHeightPx());
        const int target = lineNo + (event->key() == Qt::Key_Up ? -1 : 1);
        // Up on the first line goes to the start of the text and Down on the last line to its end.
        qint64 to = event->key() == Qt::Key_Up ? 0 : n;
        if (target >= 0 && target < m_lines.layout->lineCount())
            to = m_lines.layout->lineAt(target).xToCursor(x);
        moveCaret(to, shift);
        // Stored after moveCaret(), since a textChanged() caused by the move would clear it.
        m_goalX = x;
        return true;
    }
    case Qt::Key_Home:
        move(ctrl ? 0 : lineRangeAt(sel.extent).first);
        return true;
    case Qt::Key_End: {
        if (ctrl) {
            move(n);
            return true;
        }
        const auto [a, b] = lineRangeAt(sel.extent);
        // Stop before the separator that ends a broken line.
        qint64 end = b;
        if (end > a && end <= m_lines.styled.text.size() && m_lines.styled.text.at(end - 1) == QChar(QChar::LineSeparator))
            --end;
        move(end);
        return true;
    }
    case Qt::Key_Backspace: {
        if (!sel.isCollapsed()) {
            replaceSelection(QString());
        } else if (sel.extent > 0) {
            const qint64 from = m_lines.layout->previousCursorPosition(static_cast<int>(sel.extent),
                                                                 ctrl ? QTextLayout::SkipWords : QTextLayout::SkipCharacters);
            // In "one two" with the caret at 7, Ctrl+Backspace finds 4 and leaves "one " with the
            // caret at 4.
            edit(v.text.left(from) + v.text.mid(sel.extent), TextSelection::collapsed(from));
        }
        return true;
    }
    case Qt::Key_Delete: {
        if (!sel.isCollapsed()) {
            replaceSelection(QString());
        } else if (sel.extent < n) {
            const qint64 to = m_lines.layout->nextCursorPosition(static_cast<int>(sel.extent),
                                                           ctrl ? QTextLayout::SkipWords : QTextLayout::SkipCharacters);
            edit(v.text.left(sel.extent) + v.text.mid(to), sel);
        }
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A line feed is typed only in code blocks. In other blocks, and with Alt, the key is left
        // unhandled here and goes on to the parent.
        if (m_block->type() == BlockType::codeBlock && !(mods & Qt::AltModifier)) {
            replaceSelection(QStringLiteral("\n"));
            return true;
        }
        return false;
    default:
        break;
    }
    if (!(mods & (Qt::ControlModifier | Qt::MetaModifier)) && printable(event->text())) {
        replaceSelection(event->text());
        return true;
    }
    return false;
}

// ---- input methods ----------------------------------------------------------------------------

QVariant TextBlockField::inputMethodQuery(Qt::InputMethodQuery query) const {
    const TextFieldValue v = m_text ? m_text->value() : TextFieldValue{m_lastText, {}, {}};
    QString surrounding = v.text;
    qint64 cursor = v.selection.valid() ? v.selection.extent : v.text.size();
    qint64 anchor = v.selection.valid() ? v.selection.base : cursor;
    // The value contains the text being composed, but Qt expects the surrounding text without it.
    // For "abXYc" composing 2 to 4, this reports "abc" with cursor and anchor at 2.
    if (v.composing.valid()) {
        surrounding.remove(v.composing.start, v.composing.end - v.composing.start);
        cursor = anchor = v.composing.start;
    }
    switch (query) {
    case Qt::ImEnabled:
        return m_bound && controller().editable();
    case Qt::ImCursorRectangle:
        return caretRect(v.selection.valid() ? v.selection.extent : 0).toRect();
    case Qt::ImFont:
        return style().font();
    case Qt::ImCursorPosition:
        return static_cast<int>(cursor);
    case Qt::ImAnchorPosition:
        return static_cast<int>(anchor);
    case Qt::ImSurroundingText:
        return surrounding;
    case Qt::ImCurrentSelection:
        return v.selection.valid() && !v.composing.valid()
                   ? v.text.mid(v.selection.start(), v.selection.end() - v.selection.start())
                   : QString();
    case Qt::ImHints: {
        Qt::InputMethodHints hints = Qt::ImhMultiLine;
        if (m_block->type() == BlockType::codeBlock)
            hints |= Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText;
        return static_cast<int>(hints);
    }
    default:
        return QWidget::inputMethodQuery(query);
    }
}

// Turns an input method event into one edit. The composed text lives in the value itself, so each
// event first replaces what the previous one put there, or the selection if nothing is being
// composed.
void TextBlockField::inputMethodEvent(QInputMethodEvent *event) {
    if (!m_bound || !m_text || !controller().editable()) {
        event->ignore();
        return;
    }
    const TextFieldValue v = m_text->value();
    const qint64 n = v.text.size();
    qint64 start = 0;
    qint64 end = 0;
    if (v.composing.valid()) {
        start = std::clamp<qint64>(v.composing.start, 0, n);
        end = std::clamp<qint64>(v.composing.end, start, n);
    } else {
        const TextSelection sel = v.selection.valid() ? v.selection : TextSelection::collapsed(n);
        start = std::clamp<qint64>(sel.start(), 0, n);
        end = std::clamp<qint64>(sel.end(), start, n);
    }
    // The input method may ask to replace text around the caret, with a start relative to it. For
    // "teh" with the caret at 3, start -3 and length 3 give the range 0 to 3, so committing "the"
    // replaces the word. The range is only ever widened, so the old composition is still removed.
    if (event->replacementLength() > 0 || event->replacementStart() != 0) {
        const qint64 a = std::clamp<qint64>(start + event->replacementStart(), 0, n);
        const qint64 b = std::clamp<qint64>(a + event->replacementLength(), a, n);
        start = std::min(start, a);
        end = std::max(end, b);
    }
    const QString commit = event->commitString();
    const QString preedit = event->preeditString();
    // Committed text comes first and the new composition follows it. With "ab", no commit and "ka"
    // being composed, the text is "abka", the composing range 2 to 4 and the caret 4, unless a
    // cursor attribute places it inside the composition.
    QString text = v.text.left(start) + commit + preedit + v.text.mid(end);
    const qint64 afterCommit = start + commit.size();
    TextRange composing;
    qint64 caret = afterCommit;
    if (!preedit.isEmpty()) {
        composing = {afterCommit, afterCommit + preedit.size()};
        caret = composing.end;
        for (const QInputMethodEvent::Attribute &a : event->attributes())
            if (a.type == QInputMethodEvent::Cursor)
                caret = afterCommit + std::clamp<qint64>(a.start, 0, preedit.size());
    }
    // An event that changes nothing is accepted without an edit, so the engine and the listener
    // are not run for it.
    if (text == v.text && composing == v.composing && TextSelection::collapsed(caret) == v.selection) {
        event->accept();
        return;
    }
    edit(text, TextSelection::collapsed(caret), composing);
    event->accept();
}

// ---- focus ------------------------------------------------------------------------------------

void TextBlockField::focusInEvent(QFocusEvent *event) {
    QWidget::focusInEvent(event);
    if (m_node)
        m_node->focusChanged();
    if (m_scope->sliver)
        m_scope->sliver->fieldFocusChanged(this);
    restartBlink();
    revealCaret();
    update();
}

// Stops the blink and ends a running composition before telling the focus node and the sliver, so
// they see a value without a composing range.
void TextBlockField::focusOutEvent(QFocusEvent *event) {
    QWidget::focusOutEvent(event);
    m_blink.reset();
    m_caretOn = true;
    if (m_bound && m_text && m_text->value().composing.valid()) {
        // Leaving the field keeps what was being composed as typed text.
        const TextFieldValue v = m_text->value();
        QGuiApplication::inputMethod()->reset();
        m_text->setValue({v.text, v.selection, TextRange{}});
    }
    if (m_node)
        m_node->focusChanged();
    if (m_scope->sliver)
        m_scope->sliver->fieldFocusChanged(this);
    if (m_focusRequested) {
        QPointer<TextBlockField> self(this);
        // The focus can return within the same turn of the event loop, so the request is dropped
        // only if the field is still without focus afterwards.
        QTimer::singleShot(0, this, [self] {
            if (self && !self->hasFocus()) {
                self->m_focusRequested = false;
                self->update();
            }
        });
    }
    update();
}

// ---- pointer ----------------------------------------------------------------------------------

void TextBlockField::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !m_bound) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (const auto chip = chipAt(event->position())) {
        // The node is copied out of the chip list, because the callback may lead to a new layout
        // that replaces the list.
        const InlinePtr node = m_lines.styled.chips[*chip].inlineNode;
        if (node->kind() == InlineKind::mention && m_scope->spans->onOpenMention()) {
            const auto &m = static_cast<const MentionInline &>(*node);
            m_scope->spans->onOpenMention()(m.mentionType(), m.id());
            event->accept();
            return;
        }
    }
    // The press is accepted so that the release comes to this widget, where mouseReleaseEvent()
    // reports the tap.
    if (!controller().editable() && m_scope->onTapText) {
        event->accept();
        return;
    }
    if (EditorSelectionArea *area = selectionArea()) {
        if (!hasFocus())
            setFocus(Qt::MouseFocusReason);
        area->press(*this, event->position(), event->modifiers() & Qt::ShiftModifier);
        m_selecting = true;
        event->accept();
        return;
    }
    // Taken before setFocus(), because gaining focus scrolls the old caret into view and would put
    // the event's position over other text.
    const qint64 offset = offsetAt(event->position());
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    // Focus handlers run inside setFocus() and may detach the field, so the state is checked
    // again.
    if (!m_bound)
        return;
    moveCaret(offset, event->modifiers() & Qt::ShiftModifier);
    m_selecting = true;
    event->accept();
}

// The area gets a global position, since its drag can leave this block. Without an area the
// selection is extended within the field, from the base set by the press.
void TextBlockField::mouseMoveEvent(QMouseEvent *event) {
    if (!m_selecting || !m_bound || !(event->buttons() & Qt::LeftButton))
        return;
    if (EditorSelectionArea *area = selectionArea())
        area->dragTo(event->globalPosition());
    else
        moveCaret(offsetAt(event->position()), true);
}

void TextBlockField::mouseReleaseEvent(QMouseEvent *event) {
    m_selecting = false;
    if (event->button() == Qt::LeftButton && m_bound && !controller().editable() && m_scope->onTapText) {
        // Taps are reported as a block path and a text offset; a block that the index no longer
        // knows is passed over.
        if (const auto path = controller().index().pathOf(blockId()))
            m_scope->onTapText(*path, offsetAt(event->position()));
    }
}

// Selects the word under the pointer. In "one two" a double click at offset 5 finds 4 and 7.
void TextBlockField::mouseDoubleClickEvent(QMouseEvent *event) {
    if (!m_bound || event->button() != Qt::LeftButton)
        return;
    if (EditorSelectionArea *area = selectionArea()) {
        area->selectWord(*this, event->position());
        return;
    }
    const qint64 at = offsetAt(event->position());
    const QString text = valueText();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    finder.setPosition(static_cast<int>(at));
    // An offset that is already the start of a word is kept. Stepping back from 4 in "one two"
    // would otherwise reach 3 and take in the space.
    qint64 start = finder.isAtBoundary() && (finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem)
                       ? at
                       : std::max<qint64>(0, finder.toPreviousBoundary());
    // Finding the start may have moved the finder, so it is put back before looking for the end.
    finder.setPosition(static_cast<int>(at));
    qint64 end = finder.toNextBoundary();
    if (end < 0)
        end = text.size();
    m_text->setModelSelection({start, end});
    update();
}

// Opens the menu at the pointer. The actions run later, when the field may be gone or detached, so
// they hold guarded pointers and check them first.
void TextBlockField::contextMenuEvent(QContextMenuEvent *event) {
    if (!m_bound)
        return;
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    NativeEditorController &c = controller();
    const bool english = editorEnglish(this);
    if (EditorSelectionArea *area = selectionArea()) {
        // Read-only text selected across blocks: only copying and selecting make sense.
        QPointer<EditorSelectionArea> guard(area);
        PopItem copy{QStringLiteral("copy"), 0xE09E, editorText(english, "Copy", "Copiar")};
        // Copy gets an action only when there is something selected.
        if (area->hasSelection())
            copy.action = [guard] {
                if (guard)
                    guard->copy();
            };
        PopItem all{QStringLiteral("select-all"), 0xE0A0, editorText(english, "Select all", "Seleccionar todo")};
        all.action = [guard] {
            if (guard)
                guard->selectAll();
        };
        PopMenu::show(this, QRectF(event->globalPos(), QSizeF(1, 1)), {copy, all});
        event->accept();
        return;
    }
    const TextSelection sel = selection();
    // Cut needs a selection and an editable document, copy just a selection, and paste an editable
    // document. An item whose condition fails is still listed, but without an action.
    const bool selected = sel.valid() && !sel.isCollapsed();
    QPointer<TextBlockField> self(this);
    QList<PopItem> items;
    PopItem cut{QStringLiteral("cut"), 0xE0A4, editorText(english, "Cut", "Cortar")};
    if (selected && c.editable())
        cut.action = [self] {
            if (self && self->m_bound)
                copySelection(self->controller(), self, true);
        };
    PopItem copy{QStringLiteral("copy"), 0xE09E, editorText(english, "Copy", "Copiar")};
    if (selected)
        copy.action = [self] {
            if (self && self->m_bound)
                copySelection(self->controller(), self, false);
        };
    PopItem paste{QStringLiteral("paste"), 0xE3A8, editorText(english, "Paste", "Pegar")};
    if (c.editable())
        paste.action = [self] {
            if (self && self->m_bound)
                pasteFromClipboard(self->controller(), self);
        };
    PopItem all{QStringLiteral("select-all"), 0xE0A0, editorText(english, "Select all", "Seleccionar todo")};
    // The length is read when the item is chosen, so a text that changed while the menu was open
    // is still selected in full.
    all.action = [self] {
        if (self && self->m_bound)
            self->m_text->setModelSelection({0, self->m_text->modelText().size()});
    };
    items << cut << copy << paste << all;
    PopMenu::show(this, QRectF(event->globalPos(), QSizeF(1, 1)), items);
    event->accept();
}

} // namespace zidurez
