#pragma once

#include "app/editor/native/engine/block_text_controller.h"
#include "app/editor/native/ui/editor_theme.h"

#include <QPointer>
#include <QTextLayout>
#include <QWidget>

#include <memory>
#include <optional>

namespace zidurez {

class EditorSelectionArea;
class NativeEditorController;
class TimerHandle;
class WidgetFocusNode;
struct NativeEditorScope;

// The room a text field keeps beside its lines for the caret: its text wraps at its width less this.
constexpr double kTextCaretRoom = 2.6;

// The look of a paragraph, heading or code block's text: `scale` shrinks all but code (table cells),
// header cells are bold, done and cancelled tasks struck through, quoted text secondary.
EditorTextStyle textBlockStyle(const NativeEditorTheme &theme, const BlockNode &block, double scale, bool header,
                               const std::optional<QString> &taskState, bool quoted);

// A block's styled text for a layout: `text` is what a field holds, when there is one; text the model
// does not have (yet) is shown plainly. Line feeds become line separators, so layout offsets stay
// model offsets.
StyledText styledBlockText(const SpanBuilder &spans, const BlockNode &block, const EditorTextStyle &base,
                           const std::optional<QString> &text, TextRange composing);

// One block's text laid out for a width, kept while the width still holds its lines.
struct TextBlockLayout {
    std::unique_ptr<QTextLayout> layout;
    StyledText styled;
    double width = -1;
    double height = 0;
    // Whether every line ends at a break of the text (none wrapped), and the widest line's width.
    bool unwrapped = false;
    double naturalWidth = 0;
    bool dirty = true;

    // Whether the layout serves `width` as it is; a width that still holds every unwrapped line keeps it.
    bool holds(double width);
    void build(double width, StyledText text, const EditorTextStyle &base);
    QRectF caretRect(qint64 offset, double lineHeight) const;
    // The text and its chips at the painter's origin, with `selections` highlighted.
    void paint(QPainter &painter, const NativeEditorScope &scope, const EditorTextStyle &base,
               const QList<QTextLayout::FormatRange> &selections) const;
};

// The light, self-painted text view of one paragraph, heading or code block. It lays out the
// block's text in one QTextLayout (marks as format ranges, chips in slots of their own width, hard
// breaks as line separators, so layout offsets are model offsets), hands every edit to the engine as
// a new value and paints what the engine gives back.
class TextBlockField : public QWidget {
    Q_OBJECT
public:
    TextBlockField(const NativeEditorScope &scope, BlockPtr block, std::optional<QString> taskState, double scale,
                   bool header, QWidget *parent = nullptr);
    ~TextBlockField() override;

    qint64 blockId() const { return m_block->id(); }
    const BlockPtr &block() const { return m_block; }
    // A new version of the row's block (same id or another one) and its surroundings.
    void setBlock(BlockPtr block, std::optional<QString> taskState, bool header);
    // Stops listening to the engine; the field is about to go away.
    void unbind();

    BlockTextController *textController() const { return m_text; }
    EditorTextStyle style() const;
    bool showsPlaceholder() const;
    // True while the field holds the keyboard focus, so the list keeps it built.
    bool wantKeepAlive() const;

    // ---- geometry in the field's coordinates ----
    bool laidOut() const { return m_lines.width >= 0; }
    QRectF caretRect(qint64 offset) const;
    // The start and end offsets of the visual line that holds `offset`.
    std::pair<qint64, qint64> lineRangeAt(qint64 offset) const;
    qint64 offsetAt(QPointF point) const;
    int lineCount() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // How often the field told the input method to start over (the engine rewrote its text).
    int inputMethodResets() const { return m_imeResets; }

    // Re-reads the span builder (new theme or lookups).
    void restyle();

    // Scrolls the enclosing view so the caret keeps room around it (more below, where text grows).
    void revealCaret();

    // Whether the blinking caret is in its visible phase (always while not blinking).
    bool caretShown() const { return m_caretOn; }

signals:
    void heightChanged();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void bind();
    void activate();
    void textChanged();
    void ensureLayout(double width) const;
    void invalidate();
    double layoutHeight(double width) const;
    void edit(const QString &text, TextSelection selection, TextRange composing = {});
    void replaceSelection(const QString &with);
    void moveCaret(qint64 offset, bool extend);
    bool ownEditingKey(QKeyEvent *event);
    TextSelection selection() const;
    QString valueText() const;
    const NativeEditorScope *scope() const;
    NativeEditorController &controller() const;
    std::optional<int> chipAt(QPointF point) const;
    // Shows the caret and starts its blink over; stops it while the field is not focused.
    void restartBlink();
    EditorSelectionArea *selectionArea() const;

    const NativeEditorScope *m_scope;
    BlockPtr m_block;
    std::optional<QString> m_taskState;
    double m_scale;
    bool m_header;

    BlockTextController *m_text = nullptr;
    WidgetFocusNode *m_node = nullptr;
    int m_textListener = 0;
    bool m_bound = false;
    bool m_focusRequested = false;
    QString m_lastText;
    int m_imeResets = 0;

    // Layout cache: rebuilt when the text, the styles or the width change.
    mutable TextBlockLayout m_lines;

    bool m_selecting = false;
    std::optional<double> m_goalX;

    std::unique_ptr<TimerHandle> m_blink;
    bool m_caretOn = true;
};

} // namespace zidurez
