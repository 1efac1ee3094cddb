/*
 * Two jobs share the state object that NativeEditorShared::of finds for a context widget:
 * clipboard transfer and the notice toast. A copy stores its blocks under exactly the text it then
 * puts on the clipboard, and a paste looks them up by whatever text the clipboard holds at that
 * moment. A toast is a child of the context's window, and the shared state holds both the widget
 * and the timer that removes it. Showing a toast first drops the previous one with its timer.
 */
#include "app/editor/native/ui/editor_clipboard.h"

#include "app/editor/native/engine/editor_controller.h"
#include "app/editor/native/engine/inline_ops.h"
#include "app/editor/native/engine/markdown_paste.h"
#include "app/editor/native/ui/editor_shared.h"
#include "app/editor/native/ui/editor_theme.h"

#include <QClipboard>
#include <QEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>

namespace zidurez {

void richClipboardCopy(const QWidget *context, const Blocks &blocks, const QString &text) {
    NativeEditorShared::of(context).remember(blocks, text);
    // The memory holds the copy whatever the clipboard write does.
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

// The selection must be valid and not empty; otherwise nothing is copied and the false result lets
// the caller try something else with the key.
bool copySelection(NativeEditorController &c, const QWidget *context, bool cut) {
    BlockTextController *text = c.focusedText();
    if (!text)
        return false;
    const TextFieldValue v = text->value();
    const TextSelection sel = v.selection;
    if (sel.base < 0 || sel.extent < 0 || sel.isCollapsed())
        return false;
    const BlockPtr block = text->block();
    const qint64 n = block->inlineLength();
    // The slice is clamped to the block's inline length, while the cut below is clamped to the
    // field's text. The two lengths are taken from different objects, so each use gets its own
    // limits.
    const qint64 start = std::clamp<qint64>(sel.start(), 0, n);
    const qint64 end = std::clamp<qint64>(sel.end(), start, n);
    const Inlines slice = sliceInlines(block->inlines(), start, end);
    // A piece of a code block stays code and keeps its language. From a block of another type,
    // such as a heading, the piece becomes a paragraph with its inline formatting.
    BlockPtr copy = block->type() == BlockType::codeBlock
                        ? BlockNode::code(c.ids(), inlineText(slice), block->language())
                        : BlockNode::paragraph(c.ids(), slice);
    // The text written out comes from the copied block itself, so the remembered blocks and the
    // clipboard text agree when a later paste compares them.
    richClipboardCopy(context, {copy}, copy->plainText());
    if (cut && c.editable()) {
        const qint64 a = std::clamp<qint64>(sel.start(), 0, v.text.size());
        const qint64 b = std::clamp<qint64>(sel.end(), a, v.text.size());
        // Cutting 5 to 11 out of "hello world" leaves "hello" with the caret at 5. The empty
        // TextRange leaves no composition behind.
        text->setValue({v.text.left(a) + v.text.mid(b), TextSelection::collapsed(a), TextRange{}});
    }
    // Also true for a cut in a read-only editor: the text was copied, just not removed.
    return true;
}

void pasteFromClipboard(NativeEditorController &c, const QWidget *context) {
    const QClipboard *clipboard = QGuiApplication::clipboard();
    const QString text = clipboard ? clipboard->text() : QString();
    // No clipboard, or one without text, ends here, so the document is left untouched.
    if (text.isEmpty())
        return;
    const std::optional<Blocks> remembered = NativeEditorShared::of(context).match(text);
    c.pasteBlocks(remembered ? *remembered : markdownToBlocks(c.ids(), text));
}

// ---- toast ------------------------------------------------------------------------------------

namespace {

class ToastWidget : public QWidget {
public:
    ToastWidget(QWidget *overlay, QString text) : QWidget(overlay), m_text(std::move(text)) {
        setObjectName(QStringLiteral("native-editor-notice"));
        // Clicks on the toast reach the editor below it, and the next lines keep it from taking
        // activation or keyboard focus.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFocusPolicy(Qt::NoFocus);
        overlay->installEventFilter(this);
        place();
    }
    const QString &text() const { return m_text; }

protected:
    QFont textFont() const {
        QFont f = font();
        f.setPixelSize(13);
        return f;
    }
    // The huge height leaves wrapping to be limited by the width alone. Only the size of the
    // result matters to the caller, not its position.
    QRectF textRect(double maxWidth) const {
        return QFontMetricsF(textFont()).boundingRect(QRectF(0, 0, maxWidth, 1e6), Qt::AlignCenter | Qt::TextWordWrap,
                                                      m_text);
    }
    void place() {
        QWidget *overlay = parentWidget();
        const double boxMax = std::min(420.0, overlay->width() - 32.0);
        // In a very narrow window boxMax - 28 can drop below zero; the floor of 10 keeps a usable
        // wrapping width.
        const QRectF t = textRect(std::max(10.0, boxMax - 28));
        const double w = std::min(boxMax, std::ceil(t.width()) + 28);
        const double lines = std::max(1.0, std::round(t.height() / QFontMetricsF(textFont()).lineSpacing()));
        const double h = std::ceil(lines * 13 * 1.35) + 20;
        setGeometry(QRectF((overlay->width() - w) / 2, overlay->height() - 72 - h, w, h).toAlignedRect());
    }
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            place();
        // The window still has to process its own resize, so the event is never swallowed.
        return false;
    }
    void paintEvent(QPaintEvent *) override {
        const ZidurezPalette pal = ZidurezPalette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The colours run against the theme: a light box with dark text on a dark palette, and the
        // reverse on a light one.
        p.setBrush(pal.isDark ? QColor::fromRgba(0xFFF2F1EE) : QColor::fromRgba(0xFF262522));
        p.drawRoundedRect(QRectF(rect()), 10, 10);
        p.setPen(pal.isDark ? QColor::fromRgba(0xFF1C1B19) : QColor(Qt::white));
        p.setFont(textFont());
        p.drawText(QRectF(rect()).adjusted(14, 10, -14, -10), Qt::AlignCenter | Qt::TextWordWrap, m_text);
    }

private:
    QString m_text;
};

} // namespace

void EditorToast::show(QWidget *context, const QString &text) {
    NativeEditorShared &shared = NativeEditorShared::of(context);
    hide(context);
    auto *toast = new ToastWidget(context->window(), text);
    shared.toast = toast;
    toast->show();
    toast->raise();
    // The engine state or the toast may be gone before the timer fires, so the callback holds both
    // weakly and acts only while this toast is still the current one.
    QPointer<QWidget> entry(toast);
    QPointer<NativeEditorShared> owner(&shared);
    shared.toastTimer = shared.clock().singleShot(std::chrono::milliseconds(kDurationMs), [owner, entry] {
        if (owner && entry && owner->toast == entry) {
            owner->toastTimer.reset();
            delete owner->toast.data();
            owner->toast = nullptr;
        }
    });
}

void EditorToast::hide(const QWidget *context) {
    NativeEditorShared &shared = NativeEditorShared::of(context);
    shared.toastTimer.reset();
    if (shared.toast) {
        // Hidden at once but deleted later from the event loop, so this can be called while the
        // toast is still handling an event. Clearing the pointer makes current() return null
        // immediately.
        shared.toast->hide();
        shared.toast->deleteLater();
    }
    shared.toast = nullptr;
}

QWidget *EditorToast::current(const QWidget *context) { return NativeEditorShared::of(context).toast; }

} // namespace zidurez
