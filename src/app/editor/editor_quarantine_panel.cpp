/*
 * Shows a recovered draft as read-only source on a rounded card, with buttons to copy or discard
 * it. The session owns the text: refreshText() reads it at construction and again at each change
 * the session signals. Discarding runs in a detached coroutine that asks first, then has the
 * session delete the draft and tells the owner through a callback. restyle() applies colours,
 * fonts and scaled lengths, and both it and refreshText() end by fitting the text box to its
 * content.
 */
#include "app/editor/editor_quarantine_panel.h"

#include "app/core/detach.h"
#include "app/editor/editor_session.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_tokens.h"
#include "app/ui/mv_wrap_layout.h"
#include "app/ui/zidurez_palette.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zidurez {

namespace {

// The icon font's "copy" glyph.
constexpr MvGlyph kCopyGlyph{0xE09E};
constexpr double kRadius = 14;

// The recovered source: its box is as tall as the text, up to the panel's cap, so a short draft
// leaves no empty band and a long one scrolls inside.
class QuarantineText final : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

    // Adds up block heights until they pass the cap. With a cap of 200, 8 of chrome and blocks of
    // 16, ten blocks give a box of 168; with twenty, the loop stops after the thirteenth at 216
    // and the box gets 200.
    void fit() {
        const int cap = int(std::lround(MvTokens::px(this, EditorQuarantinePanel::kTextMaxHeight)));
        const QMargins margins = contentsMargins() + viewportMargins();
        const double chrome =
            margins.top() + margins.bottom() + 2 * frameWidth() + 2 * document()->documentMargin();
        double height = chrome;
        // The lines below the cap need no layout: the box stops growing there.
        for (QTextBlock block = document()->begin(); block.isValid() && height <= cap; block = block.next())
            height += document()->documentLayout()->blockBoundingRect(block).height();
        const int wanted = std::min(cap, int(std::ceil(height)));
        // A new height brings another resizeEvent() and so another fit(); at an unchanged width
        // that pass finds the same figure and ends here.
        if (wanted != maximumHeight() || wanted != minimumHeight()) setFixedHeight(wanted);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        // The lines wrap anew at the new width first.
        QPlainTextEdit::resizeEvent(event);
        fit();
    }
};

// A free function with guarded pointers and its own copy of the callback, because the panel or the
// session may be destroyed while the question is open. A confirmed discard goes ahead without the
// panel, but not without the session.
QCoro::Task<> confirmAndDiscard(QPointer<EditorQuarantinePanel> panel,
                                QPointer<EditorSession> session,
                                std::function<void()> onDiscarded) {
    if (!panel) co_return;
    MvConfirmOptions options;
    options.destructive = true;
    auto asking = showMvConfirm(panel.data(), [] {
        // There is no tr() outside the class, so the context is spelled out to keep these texts
        // with the panel's other translations.
        return MvConfirmTexts{QCoreApplication::translate("EditorQuarantinePanel", "Discard private draft"),
                              QCoreApplication::translate("EditorQuarantinePanel", "The recovered copy will be deleted from this device."),
                              QCoreApplication::translate("EditorQuarantinePanel", "Discard"),
                              QCoreApplication::translate("EditorQuarantinePanel", "Keep")};
    }, options);
    const bool confirmed = co_await std::move(asking);
    if (!confirmed || !session) co_return;
    auto discarding = session->discardRecoveredQuarantine();
    const bool discarded = co_await std::move(discarding);
    // The callback runs only if the session reports the draft as discarded and the panel still
    // exists; after a refusal or a failure the panel stays as it is.
    if (discarded && panel && onDiscarded) onDiscarded();
}

} // namespace

// `session` may be null: the text is then empty and nothing is connected. The first refreshText()
// and restyle() come last because they use the labels and the text box made above.
EditorQuarantinePanel::EditorQuarantinePanel(EditorSession* session,
                                             std::function<void()> onDiscarded, QWidget* parent)
    : QWidget(parent), m_session(session), m_onDiscarded(std::move(onDiscarded)) {
    setObjectName(QStringLiteral("editor-quarantine-panel"));
    // paintEvent() fills only the rounded card, so the corners outside it must let the parent show
    // through.
    setAttribute(Qt::WA_TranslucentBackground);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);

    m_title = new MvTextLabel(tr("Private draft recovered"), this);
    m_title->setObjectName(QStringLiteral("editor-quarantine-title"));
    m_title->setMaxLines(0);
    column->addWidget(m_title);

    m_hint = new MvTextLabel(tr("Copy its content, or keep it to review later."), this);
    m_hint->setObjectName(QStringLiteral("editor-quarantine-hint"));
    m_hint->setMaxLines(0);
    column->addWidget(m_hint);

    m_text = new QuarantineText(this);
    m_text->setObjectName(QStringLiteral("editor-quarantine-text"));
    m_text->setReadOnly(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_text->setFrameShape(QFrame::NoFrame);
    column->addWidget(m_text);

    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("editor-quarantine-actions"));
    auto* wrap = new MvWrapLayout(row, 8, 8);
    wrap->setContentsMargins(0, 4, 0, 0);

    m_copy = new MvButton(tr("Copy draft"), row);
    m_copy->setObjectName(QStringLiteral("editor-quarantine-copy"));
    m_copy->setVariant(MvButtonVariant::ghost);
    m_copy->setSize(MvButtonSize::md);
    m_copy->setIcon(kCopyGlyph);
    m_copy->setOnPressed([this] { copyDraft(); });
    wrap->addWidget(m_copy);

    m_discard = new MvButton(tr("Discard draft"), row);
    m_discard->setObjectName(QStringLiteral("editor-quarantine-discard"));
    m_discard->setVariant(MvButtonVariant::dangerSoft);
    m_discard->setSize(MvButtonSize::md);
    m_discard->setOnPressed([this] { discardDraft(); });
    wrap->addWidget(m_discard);
    column->addWidget(row);

    if (m_session) connect(m_session, &EditorSession::changed, this, &EditorQuarantinePanel::refreshText);
    refreshText();
    restyle();
}

EditorQuarantinePanel::~EditorQuarantinePanel() = default;

QSize EditorQuarantinePanel::sizeHint() const {
    // Only the width is the panel's own wish, scaled from 480; the height comes from the layout
    // and so follows the fitted text box.
    return QSize(int(std::lround(MvTokens::px(this, 480))), QWidget::sizeHint().height());
}

void EditorQuarantinePanel::refreshText() {
    const QString text = m_session ? m_session->currentHtml() : QString();
    // Set only when it differs, since setPlainText() drops the selection and the scroll position,
    // and the session may signal changes that leave the text alone.
    if (m_text->toPlainText() != text) m_text->setPlainText(text);
    // The cast holds because the constructor makes m_text a QuarantineText.
    static_cast<QuarantineText*>(m_text)->fit();
}

// Can be run any number of times: each value is worked out from the present palette and scale, not
// from the one set before.
void EditorQuarantinePanel::restyle() {
    const ZidurezPalette p = ZidurezPalette::of(this);
    m_title->setStyle(MvText::title(p.text));
    m_hint->setStyle(MvText::body(p.textSecondary));
    // The design's lengths and the source's size follow the interface and text scale.
    mvScaleLayouts(this);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // QFont takes only pixel sizes above 0, hence the floor of 1. At a text scale of 1.3, 12
    // becomes 15.6 and rounds to 16.
    mono.setPixelSize(std::max(1, int(std::lround(12 * MvTokens::textScale(this)))));
    m_text->setFont(mono);
    QPalette tp = m_text->palette();
    tp.setColor(QPalette::Base, p.surface);
    tp.setColor(QPalette::Text, p.text);
    tp.setColor(QPalette::Window, p.surface);
    // Set on the child alone, so it does not bring the panel a PaletteChange that would run
    // restyle() again.
    m_text->setPalette(tp);
    // Must follow setFont(): the block heights that fit() adds up depend on the font.
    static_cast<QuarantineText*>(m_text)->fit();
    update();
}

void EditorQuarantinePanel::copyDraft() {
    if (!m_session) return;
    // Takes the text from the session, not from the text box, whose toPlainText() turns
    // non-breaking spaces into ordinary ones.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(m_session->currentHtml());
}

void EditorQuarantinePanel::discardDraft() {
    // Returns at once; the question and the deletion go on in the coroutine.
    detach(confirmAndDiscard(QPointer<EditorQuarantinePanel>(this), m_session, m_onDiscarded));
}

void EditorQuarantinePanel::paintEvent(QPaintEvent*) {
    const ZidurezPalette p = ZidurezPalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    const double radius = MvTokens::px(this, kRadius);
    // A pen of width 1 is centred on its path. Moved in by half a pixel, the path of a panel 480
    // wide runs from 0.5 to 479.5 and its border covers whole pixels from 0 to 480; on the bare
    // rect, half of the line would be clipped.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.fillPath(card, p.surfaceAlt);
    painter.setPen(QPen(p.border, 1));
    painter.drawPath(card);
}

void EditorQuarantinePanel::changeEvent(QEvent* event) {
    // The palette and scale are looked up through this widget, so a new parent can change them
    // just as a new palette does.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::PaletteChange) restyle();
    QWidget::changeEvent(event);
}

void EditorQuarantinePanel::showEvent(QShowEvent* event) {
    // Styled before the base handler, so that the panel appears with the colours and lengths that
    // hold now, even if they changed while it was hidden.
    restyle();
    QWidget::showEvent(event);
}

} // namespace zidurez
