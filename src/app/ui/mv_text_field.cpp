/*
 * Builds the text field around one Qt editor, a QLineEdit for a single line or a QPlainTextEdit
 * otherwise, and keeps it in step with an optional text controller. User edits go from the editor
 * through the formatters to the controller and then to the change callback; text set by the
 * program or by the controller goes straight into the editor. The m_syncing flag marks the field's
 * own writes so that the two directions do not feed each other. Fonts, colours and sizes depend on
 * where the field sits, so they are worked out again on show, reparenting and palette changes. The
 * box and the prefix icon store no colours of their own: they ask the field while painting, so a
 * state change has to be followed by an update() on them.
 */
#include "app/ui/mv_local_sheet.h"
#include "app/ui/mv_text_field.h"

#include "app/ui/mv_autofocus.h"

#include "app/ui/mv_environment.h"
#include "app/ui/mv_event_target.h"
#include "app/ui/mv_shadow.h"
#include "app/ui/mv_text_run.h"
#include "app/ui/zidurez_palette.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QVBoxLayout>

#include <cmath>

namespace zidurez {

namespace {
// Shared by the fill, border and glow fades, so the three move together on a focus change.
constexpr auto kTextFieldFixed = std::chrono::milliseconds(120);
// Read as alpha, red, green, blue: the leading FF makes it opaque. The glow thins it with
// mvWithOpacity.
const QColor kRed = QColor::fromRgba(0xFFD0443A);
} // namespace

// The rounded frame around prefix, editor and suffix. Each paint hands the field's current target
// colours to three animations and draws what they answer, so starting a fade takes no more than a
// repaint after the state has changed.
class MvTextField::Box : public QWidget {
public:
    explicit Box(MvTextField* owner) : QWidget(owner), m_owner(owner), m_border(this), m_glow(this), m_fill(this) {
        setObjectName(QStringLiteral("mv-text-field-box"));
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor fill = m_fill.resolve(m_owner->fillColor(), kTextFieldFixed, MvCurve::easeInOut);
        const QColor border = m_border.resolve(m_owner->borderColor(), kTextFieldFixed, MvCurve::easeInOut);
        const QColor glow = m_glow.resolve(m_owner->glowColor(), kTextFieldFixed, MvCurve::easeInOut);
        const QRectF r = QRectF(rect());
        const double radius = MvTokens::px(this, 8);
        const double spread = MvTokens::px(this, 3);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(r, radius, radius);
        // The test is on the animated colour, not on the target: after the focus is lost the
        // target is transparent at once, while the band has to stay visible until the fade ends.
        if (glow.alpha() > 0) {
            // The glow band sits just inside the box (a widget cannot paint outside itself).
            QPainterPath outer, inner;
            outer.addRoundedRect(r, radius, radius);
            // The inner radius shrinks by the band's width to keep both corners concentric: 8
            // outside and 3 wide leaves 5 inside. Subtracting the inner path leaves a ring, so the
            // translucent glow does not tint the area behind the text.
            inner.addRoundedRect(r.adjusted(spread, spread, -spread, -spread), radius - spread, radius - spread);
            p.setBrush(glow);
            p.drawPath(outer.subtracted(inner));
        }
        // Drawn last, because the glow band reaches the box's edge and would otherwise cover the
        // border.
        mvPaintOutlinedBox(p, r, border, Qt::NoBrush, radius);
    }
    // The flag lives on the field because borderColor() reads it. Moving on to the editor inside
    // the box sends no leave event to the box, so the hover look holds over the text as well; the
    // label and the message lie outside it.
    void enterEvent(QEnterEvent*) override {
        m_owner->m_hovered = true;
        update();
    }
    void leaveEvent(QEvent*) override {
        m_owner->m_hovered = false;
        update();
    }

private:
    MvTextField* m_owner;
    MvColorAnim m_border;
    MvColorAnim m_glow;
    MvColorAnim m_fill;
};

// Draws the glyph in the colour prefixColor() gives at that moment, without a fade. setError() and
// focusChangedInEditor() repaint it, as those change the colour.
class MvTextField::PrefixIcon : public QWidget {
public:
    PrefixIcon(MvTextField* owner, MvGlyph glyph) : QWidget(owner), m_owner(owner), m_glyph(glyph) {
        setObjectName(QStringLiteral("mv-text-field-prefix"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        // Rounded to whole pixels, so a zoomed 18.75 becomes 19. The 15 matches the size asked of
        // the icon font below; change both together.
        const int side = int(std::lround(MvTokens::px(this, 15)));
        return {side, side};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(mvIconFont(this, 15));
        p.setPen(m_owner->prefixColor());
        mvDrawGlyph(p, rect(), m_glyph);
    }

private:
    MvTextField* m_owner;
    MvGlyph m_glyph;
};

MvTextField::MvTextField(MvTextFieldOptions options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)) {
    setObjectName(QStringLiteral("mv-text-field"));
    // Must come before the line mode is chosen: the password echo mode exists on QLineEdit only,
    // so an obscured field is single-line whatever limit was asked for.
    if (m_options.obscure) m_options.maxLines = 1;
    // Only a limit of exactly 1 gives a single line; 3 or no limit at all gives the multi-line
    // editor. The choice is final, since build() creates just one of the two editors.
    m_multiLine = !(m_options.maxLines && *m_options.maxLines == 1);
    // Made before build(), which copies the controller's text and connects to it. With neither a
    // controller nor an initial value there is none, and the editor alone holds the text.
    if (!m_options.controller && m_options.initialValue)
        m_ownController = new MvTextController(*m_options.initialValue, this);
    build();
}

// A field can be destroyed while focused, when its application-wide filter is still installed.
MvTextField::~MvTextField() {
    if (m_filterInstalled) qApp->removeEventFilter(this);
}

// The caller's controller comes first. It is held by a QPointer, so it reads as null once the
// caller has deleted it. The result can be null, and users of it have to check.
MvTextController* MvTextField::controllerInUse() const {
    return m_options.controller ? m_options.controller.data() : m_ownController;
}

// Exactly one of the two editors exists once build() has made it; before that this returns null.
QWidget* MvTextField::editor() const {
    return m_line ? static_cast<QWidget*>(m_line) : static_cast<QWidget*>(m_plain);
}

// A keyboard type from the caller replaces the default hints, while the obscure and upper-case
// flags are added on top. Of the capitalizations only `characters` changes the hints.
Qt::InputMethodHints MvTextField::effectiveKeyboard() const {
    Qt::InputMethodHints hints = m_options.keyboardType.value_or(
        m_multiLine ? Qt::ImhMultiLine : Qt::ImhNone);
    if (m_options.obscure) hints |= Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText;
    if (m_options.capitalization == MvCapitalization::characters) hints |= Qt::ImhPreferUppercase;
    return hints;
}

// Runs once, from the constructor. The editor comes first because the focus proxy, the controller
// text and the layouts all need it; the setters at the end then push the options into the finished
// widgets.
void MvTextField::build() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    if (m_multiLine) {
        m_plain = new QPlainTextEdit;
        m_plain->setObjectName(QStringLiteral("mv-text-field-editor"));
        m_plain->setFrameShape(QFrame::NoFrame);
        m_plain->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Tab moves on to the next field instead of typing a tab character.
        m_plain->setTabChangesFocus(true);
        // updateMultiLineHeight() counts text lines only, so the document must not add a margin of
        // its own.
        m_plain->document()->setDocumentMargin(0);
        connect(m_plain, &QPlainTextEdit::textChanged, this, &MvTextField::editorTextChanged);
    } else {
        m_line = new QLineEdit;
        m_line->setObjectName(QStringLiteral("mv-text-field-editor"));
        m_line->setFrame(false);
        if (m_options.obscure) m_line->setEchoMode(QLineEdit::Password);
        connect(m_line, &QLineEdit::textChanged, this, &MvTextField::editorTextChanged);
        // Return submits a single-line field whatever its input action is. The multi-line editor
        // has no such signal; eventFilter() handles its Enter key.
        connect(m_line, &QLineEdit::returnPressed, this, [this] {
            if (m_options.onSubmitted) m_options.onSubmitted(text());
            if (m_options.onEditingComplete) m_options.onEditingComplete();
        });
    }
    editor()->setInputMethodHints(effectiveKeyboard());
    editor()->setProperty("autofillHints", m_options.autofillHints);
    editor()->installEventFilter(this);
    // Giving the field the focus puts it in the editor.
    setFocusProxy(editor());

    // setText() runs under m_syncing, so the starting text passes no formatter and triggers no
    // onChanged.
    if (MvTextController* c = controllerInUse()) {
        setText(c->text());
        connect(c, &MvTextController::changed, this, &MvTextField::controllerChanged);
    }
    // The baseline editorTextChanged() compares with to tell a real change from a repeated one.
    m_lastText = text();

    // A bare field has no label, box, prefix icon or message, so those pointers stay null and the
    // other methods test them before use.
    if (m_options.bare) {
        column->addWidget(editor());
    } else {
        m_label = new QLabel(this);
        m_label->setObjectName(QStringLiteral("mv-text-field-label"));
        m_label->setTextFormat(Qt::PlainText);
        m_label->setContentsMargins(0, 0, 0, 6);
        column->addWidget(m_label);

        m_box = new Box(this);
        auto* row = new QHBoxLayout(m_box);
        // A single line needs no vertical padding, as it is centred in the box's minimum height.
        // These are unzoomed starting values; applyStyle() replaces them.
        const int vpad = m_multiLine ? 10 : 0;
        row->setContentsMargins(12, vpad, 12, vpad);
        row->setSpacing(8);
        const Qt::Alignment align = m_multiLine ? Qt::AlignTop : Qt::AlignVCenter;
        // A prefix widget wins over a prefix icon when both are given.
        if (m_options.prefix) {
            row->addWidget(m_options.prefix, 0, align);
        } else if (m_options.prefixIcon) {
            m_prefixIcon = new PrefixIcon(this, *m_options.prefixIcon);
            row->addWidget(m_prefixIcon, 0, align);
        }
        row->addWidget(editor(), 1);
        if (m_options.suffix) row->addWidget(m_options.suffix, 0, align);
        if (!m_multiLine) m_box->setMinimumHeight(boxHeight());
        column->addWidget(m_box);

        m_message = new QLabel(this);
        m_message->setObjectName(QStringLiteral("mv-text-field-message"));
        m_message->setTextFormat(Qt::PlainText);
        m_message->setWordWrap(true);
        m_message->setContentsMargins(2, 5, 0, 0);
        column->addWidget(m_message);
    }
    setLabel(m_options.label);
    setHint(m_options.hint);
    setFieldEnabled(m_options.enabled);
    refreshMessage();
    applyStyle();
    updateMultiLineHeight();
    if (m_options.autofocus) mvMarkAutofocus(editor());
}

// Safe to repeat is a requirement here: it runs at build time, on each show and on each palette or
// parent change. It styles the children and leaves the field's own palette alone, since setting
// that would raise the PaletteChange that calls it again.
void MvTextField::applyStyle() {
    const ZidurezPalette p = ZidurezPalette::of(this);
    QFont base = font();
    base.setFamily(mvTextFontFamily());
    const MvTextStyle style = m_options.style.value_or(MvTextStyle{p.text, 13.5, 400, 0, 1.4});
    QWidget* e = editor();
    // A colour taken from the palette where the field was built follows the palette in force.
    if (m_options.style && m_textInk == MvInk::none) m_textInk = mvInkOf(this, style.color);
    // The role found above is kept in m_textInk and not looked up again once it is set. A style
    // without a valid colour falls back to the palette's text colour.
    const QColor textColor = style.color.isValid() ? mvInk(this, m_textInk, style.color) : p.text;
    // The style sheet goes first: setting one re-polishes the editor and would drop the palette.
    // No padding: the line is centred in a box of the kit's field height, which padding of its own
    // would make taller.
    if (m_line)
        mvSetLocalStyleSheet(m_line, QStringLiteral("QLineEdit { border: none; background: transparent; padding: 0; "
                                             "color: %1; lineedit-password-character: 8226; }")
                                  .arg(textColor.name(QColor::HexArgb)));
    else
        mvSetLocalStyleSheet(m_plain, QStringLiteral("QPlainTextEdit { border: none; background: transparent; color: %1; }")
                                   .arg(textColor.name(QColor::HexArgb)));
    e->setFont(style.font(this, base));
    // The lines' room is measured in the font just set: zoomed, a line is taller than where the
    // field was built.
    updateMultiLineHeight();
    QPalette ep = e->palette();
    ep.setColor(QPalette::Text, textColor);
    ep.setColor(QPalette::PlaceholderText, p.textFaint);
    ep.setColor(QPalette::Base, Qt::transparent);
    ep.setColor(QPalette::Highlight, p.accentSoft());
    ep.setColor(QPalette::HighlightedText, p.text);
    e->setPalette(ep);
    if (m_label) {
        m_label->setFont(MvTextStyle{p.textSecondary, 12.5, 500, 0, 1.35}.font(this, base));
        QPalette lp = m_label->palette();
        lp.setColor(QPalette::WindowText, p.textSecondary);
        m_label->setPalette(lp);
    }
    if (m_message) m_message->setFont(MvTextStyle{p.textFaint, 11, 400, 0, 1.35}.font(this, base));
    // The kit's field height where the field is shown (the denser one on a desktop window, zoomed
    // with the interface), as selects and buttons beside it have; not the one of where it was built.
    if (m_box && !m_multiLine) m_box->setMinimumHeight(boxHeight());
    // Paddings and gaps zoom with the interface as the heights do.
    const auto px = [this](double v) { return static_cast<int>(std::lround(MvTokens::px(this, v))); };
    // At a zoom of 1.5 the side margins go from 12 to 18 and the gap from 8 to 12. Values are
    // compared first because this runs on every show, and setting them needlessly would invalidate
    // the layout.
    if (m_box && m_box->layout()) {
        const int vpad = m_multiLine ? px(10) : 0;
        const QMargins margins(px(12), vpad, px(12), vpad);
        if (m_box->layout()->contentsMargins() != margins) m_box->layout()->setContentsMargins(margins);
        if (m_box->layout()->spacing() != px(8)) m_box->layout()->setSpacing(px(8));
    }
    if (m_label) m_label->setContentsMargins(0, 0, 0, px(6));
    if (m_message) m_message->setContentsMargins(px(2), px(5), 0, 0);
    // The message's colour comes from the palette too, so it is refreshed along with the rest.
    refreshMessage();
}

int MvTextField::boxHeight() const {
    return static_cast<int>(m_options.boxHeight ? MvTokens::px(this, *m_options.boxHeight) : MvTokens::hMd(this));
}

// Lines are the document's blocks, raised to minLines and then capped by maxLines, so the cap wins
// if the two conflict. With a line height of 18, a minimum of 2 and a maximum of 5, one block
// gives 2 * 18 + 4 = 40 and seven blocks give 5 * 18 + 4 = 94.
void MvTextField::updateMultiLineHeight() {
    if (!m_plain) return;
    const QFontMetrics fm(m_plain->font());
    const int line = static_cast<int>(std::ceil(fm.height() * 1.0));
    const int minLines = m_options.minLines.value_or(1);
    int lines = std::max(1, m_plain->document()->blockCount());
    lines = std::max(lines, minLines);
    if (m_options.maxLines) lines = std::min(lines, *m_options.maxLines);
    m_plain->setFixedHeight(lines * line + 4);
}

QWidget* MvTextField::box() const { return m_box; }

void MvTextField::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::PaletteChange) applyStyle();
    QWidget::changeEvent(event);
}

// Palette and zoom may differ between the place of building and the place of showing, so the style
// is worked out again before the field appears.
void MvTextField::showEvent(QShowEvent* event) {
    applyStyle();
    QWidget::showEvent(event);
}

QString MvTextField::text() const { return m_line ? m_line->text() : m_plain->toPlainText(); }

// For text coming from the program: m_syncing keeps editorTextChanged() from running formatters,
// writing to the controller or calling onChanged. Equal text returns early, which leaves the
// cursor and selection alone.
void MvTextField::setText(const QString& text) {
    if (text == this->text()) return;
    m_syncing = true;
    if (m_line) m_line->setText(text);
    else m_plain->setPlainText(text);
    m_syncing = false;
    m_lastText = text;
}

void MvTextField::setInitialValue(std::optional<QString> value) {
    // The field's own text state is created once; later initial values are ignored.
    if (!m_ownController && !m_options.controller && value) {
        m_ownController = new MvTextController(*value, this);
        // build() had no controller to connect to in this case, so the connection is made here.
        connect(m_ownController, &MvTextController::changed, this, &MvTextField::controllerChanged);
        setText(*value);
    }
    m_options.initialValue = value;
}

// The error also drives the border, glow and prefix colours, hence the two repaints besides the
// message.
void MvTextField::setError(std::optional<QString> error) {
    m_options.error = std::move(error);
    refreshMessage();
    if (m_box) m_box->update();
    if (m_prefixIcon) m_prefixIcon->update();
}

void MvTextField::setHelpText(std::optional<QString> help) {
    m_options.helpText = std::move(help);
    refreshMessage();
}

// The option is stored even for a bare field. Without a value the label is hidden, so it takes no
// room above the box.
void MvTextField::setLabel(std::optional<QString> label) {
    m_options.label = std::move(label);
    if (!m_label) return;
    m_label->setText(m_options.label.value_or(QString()));
    m_label->setVisible(m_options.label.has_value());
}

void MvTextField::setHint(std::optional<QString> hint) {
    m_options.hint = std::move(hint);
    if (m_line) m_line->setPlaceholderText(m_options.hint.value_or(QString()));
    else m_plain->setPlaceholderText(m_options.hint.value_or(QString()));
}

void MvTextField::setFieldEnabled(bool enabled) {
    m_options.enabled = enabled;
    // Read-only instead of disabled, as a disabled editor would take no focus and allow no
    // selecting.
    if (m_line) m_line->setReadOnly(!enabled);
    else m_plain->setReadOnly(!enabled);
    // ClickFocus takes the field out of the Tab order while a click still reaches it.
    editor()->setFocusPolicy(enabled ? Qt::StrongFocus : Qt::ClickFocus);
    if (m_box) m_box->update();
}

// An error hides the help text, which returns once the error is cleared. What counts is whether a
// value is present: an empty error string still turns the field red, and only a missing one ends
// the error state.
void MvTextField::refreshMessage() {
    if (!m_message) return;
    const ZidurezPalette p = ZidurezPalette::of(this);
    const bool error = m_options.error.has_value();
    const std::optional<QString> shown = error ? m_options.error : m_options.helpText;
    m_message->setText(shown.value_or(QString()));
    m_message->setVisible(shown.has_value());
    QPalette mp = m_message->palette();
    mp.setColor(QPalette::WindowText, error ? kRed : p.textFaint);
    m_message->setPalette(mp);
}

bool MvTextField::hasFieldFocus() const { return editor()->hasFocus(); }

// A disabled field keeps the focus a click gives it, to select and copy its text, but shows neither
// hover nor focus: it looks as read-only as it is.
QColor MvTextField::borderColor() const {
    const ZidurezPalette p = ZidurezPalette::of(this);
    // The order is the priority: an error shows even on a disabled field, disabled hides focus and
    // hover, and focus beats hover.
    if (m_options.error) return kRed;
    if (!m_options.enabled) return p.border;
    if (hasFieldFocus()) return p.accent;
    if (m_hovered) return p.borderStrong();
    return p.border;
}

QColor MvTextField::glowColor() const {
    // Alpha 0 is what lets the box skip the band once the fade has ended.
    if (!hasFieldFocus() || !m_options.enabled) return QColor(0, 0, 0, 0);
    if (m_options.error) return mvWithOpacity(kRed, 0.14);
    return ZidurezPalette::of(this).accentSoft();
}

QColor MvTextField::fillColor() const {
    const ZidurezPalette p = ZidurezPalette::of(this);
    if (!m_options.enabled) return mvWithOpacity(p.surfaceAlt, 0.6);
    return p.surface;
}

QColor MvTextField::prefixColor() const {
    const ZidurezPalette p = ZidurezPalette::of(this);
    // Unlike the border, the icon turns red only while the field is focused and enabled.
    if (!hasFieldFocus() || !m_options.enabled) return p.textFaint;
    return m_options.error ? kRed : p.accent;
}

void MvTextField::editorTextChanged() {
    // Ahead of the m_syncing test, so that text set by the program resizes the field too.
    updateMultiLineHeight();
    if (m_syncing) return;
    QString value = text();
    // Each formatter receives the result of the one before. With one that keeps digits and one
    // that cuts to four characters, "12a345" becomes "12345" and then "1234".
    for (const auto& formatter : std::as_const(m_options.inputFormatters)) {
        if (formatter) value = formatter(value);
    }
    if (value != text()) {
        // A formatter refused or reshaped the edit: show its result.
        m_syncing = true;
        if (m_line) {
            // Setting the text moves the cursor to the end, so its place is saved first and
            // limited to the new length: typing "a" after "12" puts it at 3, and a refused edit
            // brings it back to 2.
            const int cursor = std::min(m_line->cursorPosition(), static_cast<int>(value.size()));
            m_line->setText(value);
            m_line->setCursorPosition(cursor);
        } else {
            m_plain->setPlainText(value);
            m_plain->moveCursor(QTextCursor::End);
        }
        m_syncing = false;
    }
    // A refused edit ends here: "12a" formatted back to "12" equals the last text, so neither the
    // controller nor onChanged hears of it.
    if (value == m_lastText) return;
    m_lastText = value;
    if (MvTextController* c = controllerInUse()) {
        // The controller emits changed() during this call, which arrives in controllerChanged();
        // the flag makes the field ignore its own echo.
        m_syncing = true;
        c->setText(value);
        m_syncing = false;
    }
    // Called last, so a callback that reads the field or the controller finds the new text in
    // both.
    if (m_options.onChanged) m_options.onChanged(value);
}

// Text from the controller is shown as it is: no formatter runs and onChanged is not called.
void MvTextField::controllerChanged() {
    if (m_syncing) return;
    if (MvTextController* c = controllerInUse()) setText(c->text());
}

void MvTextField::focusChangedInEditor() {
    if (m_box) m_box->update();
    if (m_prefixIcon) m_prefixIcon->update();
    const bool focused = hasFieldFocus();
    // An application-wide filter sees the events of all widgets, so it is installed only while the
    // field is focused and has an onTapOutside. m_filterInstalled pairs each install with one
    // removal.
    if (focused && m_options.onTapOutside && !m_filterInstalled) {
        qApp->installEventFilter(this);
        m_filterInstalled = true;
    } else if (!focused && m_filterInstalled) {
        qApp->removeEventFilter(this);
        m_filterInstalled = false;
    }
}

// Installed on the editor for good and on the application while focused, so an editor event can
// pass through here twice. focusChangedInEditor() therefore has to bear repeated calls, and a
// submitting Enter returns true, which also stops the second pass.
bool MvTextField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor()) {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) focusChangedInEditor();
        if (event->type() == QEvent::KeyPress && m_plain) {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            const bool submits = m_options.inputAction != MvInputAction::none
                && m_options.inputAction != MvInputAction::newline;
            // With an action such as `send`, plain Enter submits and Shift+Enter goes on to the
            // editor as a line break. With `none` or `newline` Enter stays with the editor.
            if (enter && submits && key->modifiers() == Qt::NoModifier) {
                if (m_options.onSubmitted) m_options.onSubmitted(text());
                if (m_options.onEditingComplete) m_options.onEditingComplete();
                return true;
            }
        }
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) return false;
    }
    if (m_filterInstalled && event->type() == QEvent::MouseButtonPress) {
        // The application filter also sees events of objects that are not widgets, such as the
        // native window; those presses are left alone.
        QWidget* w = widgetOrNull(watched);
        if (!w) return QWidget::eventFilter(watched, event);
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint global = mouse->globalPosition().toPoint();
        // Covers the whole field, so a press on the label or the message counts as inside.
        const QRect mine(mapToGlobal(QPoint(0, 0)), size());
        // A press that a widget does not accept is offered to its parents and comes through here
        // again with the same timestamp; comparing it calls the callback once per press. A
        // timestamp of 0 tells nothing, so it is always taken as new.
        const bool fresh = mouse->timestamp() != m_lastOutsideTimestamp || mouse->timestamp() == 0;
        if (fresh && w->window() == window() && !mine.contains(global) && hasFieldFocus()
            && m_options.onTapOutside) {
            m_lastOutsideTimestamp = mouse->timestamp();
            // Called through a copy, so the function object outlives the stored one should the
            // callback destroy the field's options.
            auto callback = m_options.onTapOutside;
            callback();
        }
    }
    // The outside press is not consumed: it still reaches the widget under the pointer.
    return QWidget::eventFilter(watched, event);
}

} // namespace zidurez
