/*
 * Builds the paper sheet on which a document is shown, either as a bordered dialog or as a full
 * page, plus the rows, sections, buttons and static content cover placed on it. PaperModal's
 * constructor assembles header, rule, body and optional dock once from its options, and
 * placeWidths later recomputes whatever depends on the width. That second pass runs when the sheet
 * or its scroll viewport is resized, so a size set only in the constructor does not follow the
 * window. Dialog and page differ in margins, border, size hint and in what fills the room below
 * the body. The smaller widgets take their gutters and label widths from the same narrow-window
 * test, which keeps them in line with the sheet.
 */
#include "app/presentation/documents/paper_layout.h"

#include "app/presentation/documents/rich_content.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_plain_label.h"
#include "app/ui/mv_pressable.h"
#include "app/ui/zidurez_palette.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace zidurez {

namespace {

// The paper's measures are logical pixels: the page, its margins and its rows grow with the interface.
int lpx(const QWidget *context, double logical) { return int(std::lround(MvTokens::px(context, logical))); }

// A full-width area below a short body that takes taps.
class PaperFiller : public QWidget {
public:
    // An empty callback is allowed: the area still fills the room and taps do nothing.
    PaperFiller(std::function<void()> onTap, QWidget *parent) : QWidget(parent), m_onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("paper-filler"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override {
        // The release must land inside the area, so pressing here and dragging out cancels the
        // tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap) m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// The 1-pixel line under the header, in the row-line colour of the palette shown now.
class PaperRule : public QWidget {
public:
    explicit PaperRule(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), ZidurezPalette::of(this).rowLine()); }
};

// Small faint heading used for the eyebrow and for section titles. The text is forced to plain, so
// a title containing angle brackets shows them instead of being read as markup.
QLabel *overline(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    const MvTextStyle style = MvText::overline(ZidurezPalette::of(parent).textFaint);
    label->setFont(style.font(parent, label->font()));
    mvFollowInk(label, QPalette::WindowText, style.color);
    return label;
}

} // namespace

// Looks at the window holding the context, not at the context's own width, so widgets of different
// widths in one window agree. The width is compared unscaled, and a null context counts as wide.
bool PaperModal::isNarrow(const QWidget *context) {
    const QWidget *window = context ? context->window() : nullptr;
    return window && window->width() < kNarrow;
}

// The 16 or 24 is chosen by the window first and scaled afterwards, so callers must not scale the
// result again.
int PaperModal::gutterOf(const QWidget *context) { return lpx(context, isNarrow(context) ? 16 : 24); }

// Returns unscaled numbers. An open keyboard removes the bottom margin only when there is a dock,
// which then sits directly on the keyboard: narrow, docked and keyboard 300 gives 6, 8, 6, 0,
// while the same without a dock keeps 8 at the bottom.
QMargins PaperModal::dialogMargins(bool narrow, bool dock, double keyboard) {
    const int side = narrow ? 6 : 20;
    const int top = narrow ? 8 : 24;
    const int bottom = dock && keyboard > 0 ? 0 : narrow ? 8 : 24;
    return {side, top, side, bottom};
}

// The widgets handed over in the options are reparented into the sheet, so from here on Qt deletes
// them together with it.
PaperModal::PaperModal(Options options, QWidget *parent) : QWidget(parent), m_options(std::move(options)) {
    setObjectName(QStringLiteral("paper-modal"));
    const ZidurezPalette palette = ZidurezPalette::of(this);
    const bool narrow = isNarrow(parent ? parent : this);
    auto *outer = new QVBoxLayout(this);
    // The dialog leaves one pixel free on each side for the border that paintEvent draws; without
    // it the children would cover the line. A page has no border and needs no room.
    outer->setContentsMargins(m_options.asPage ? 0 : 1, m_options.asPage ? 0 : 1, m_options.asPage ? 0 : 1,
                              m_options.asPage ? 0 : 1);
    outer->setSpacing(0);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("paper-scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The sheet is stretched to at least the viewport's height, which gives the filler or the
    // stretch at the end of the column its room when the body is short.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto *sheet = new QWidget(m_scroll);
    sheet->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header: the eyebrow and the title beside the actions.
    m_header = new QWidget(sheet);
    m_header->setObjectName(QStringLiteral("paper-header"));
    auto *headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(lpx(this, narrow ? 16 : 24), lpx(this, 16), lpx(this, 12), lpx(this, 12));
    headerRow->setSpacing(0);
    auto *titles = new QVBoxLayout();
    titles->setSpacing(4);
    m_eyebrow = overline(QString(), m_header);
    m_eyebrow->setObjectName(QStringLiteral("paper-eyebrow"));
    m_eyebrow->setWordWrap(false);
    // An ignored width keeps the eyebrow's text from widening the header. Its text is cut to the
    // label's width, so a label sized by its text would feed back into itself.
    m_eyebrow->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titles->addWidget(m_eyebrow);
    // With a title widget m_title is not created here, and setTitle then changes only the stored
    // option.
    if (m_options.titleWidget) {
        m_options.titleWidget->setParent(m_header);
        titles->addWidget(m_options.titleWidget);
    } else {
        m_title = mvPlainLabel(m_options.title, 21, palette.text, m_header, 600);
        m_title->setObjectName(QStringLiteral("paper-title"));
        QFont font = m_title->font();
        font.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
        m_title->setFont(font);
        titles->addWidget(m_title);
    }
    headerRow->addLayout(titles, 1);
    headerRow->addSpacing(8);
    for (QWidget *action : std::as_const(m_options.actions)) {
        headerRow->addSpacing(2);
        action->setParent(m_header);
        headerRow->addWidget(action, 0, Qt::AlignTop);
    }
    setEyebrow(m_options.eyebrow, m_options.eyebrowDetail);
    // An aligned item gets its size hint instead of the full width. On a full-bleed page the
    // header and the rule are therefore centred, and placeWidths must give them a minimum width to
    // reach the page's edges; otherwise they fill the row.
    column->addWidget(m_header, 0, m_options.asPage && m_options.fullBleedBody ? Qt::AlignHCenter : Qt::Alignment());

    m_divider = new PaperRule(sheet);
    m_divider->setObjectName(QStringLiteral("paper-divider"));
    column->addWidget(m_divider, 0, m_options.asPage && m_options.fullBleedBody ? Qt::AlignHCenter : Qt::Alignment());

    m_bodyBox = new QWidget(sheet);
    m_bodyBox->setObjectName(QStringLiteral("paper-body"));
    auto *bodyLayout = new QVBoxLayout(m_bodyBox);
    const int gutter = m_options.fullBleedBody ? 0 : gutterOf(parent ? parent : this);
    bodyLayout->setContentsMargins(gutter, lpx(this, 16), gutter, lpx(this, 24));
    if (m_options.body) {
        m_options.body->setParent(m_bodyBox);
        bodyLayout->addWidget(m_options.body);
    }
    column->addWidget(m_bodyBox);
    // Added beside the body box, not inside it, so it runs the full width of the sheet without the
    // gutter or the body's margins.
    if (m_options.bodySliver) {
        m_options.bodySliver->setParent(sheet);
        column->addWidget(m_options.bodySliver);
    }
    if (m_options.asPage) {
        // Takes the height left under the body, so a tap on the empty paper still reaches
        // onTapBelowBody. A dialog gets a plain stretch there and ignores such taps.
        m_filler = new PaperFiller(m_options.onTapBelowBody, sheet);
        column->addWidget(m_filler, 1);
    } else {
        column->addStretch(1);
    }
    m_scroll->setWidget(sheet);
    // The scroll area fills its widget by default; the paper's own surface shows through.
    sheet->setAutoFillBackground(false);

    QWidget *scrollHost = m_scroll;
    // Only a page with a gutter narrows the scroll area itself. A full-bleed page keeps it as wide
    // as the window and limits just the header and the rule.
    if (m_options.asPage && !m_options.fullBleedBody) {
        // The whole column is centred at most 920 wide.
        auto *center = new QWidget(this);
        auto *row = new QHBoxLayout(center);
        row->setContentsMargins(0, 0, 0, 0);
        m_scroll->setParent(center);
        m_scroll->setMaximumWidth(lpx(this, kPageWidth));
        row->addWidget(m_scroll);
        scrollHost = center;
    }
    outer->addWidget(scrollHost, 1);
    // The dock is placed outside the scroll area, so it stays at the bottom while the paper
    // scrolls.
    if (m_options.dock) {
        m_options.dock->setParent(this);
        outer->addWidget(m_options.dock);
    }
    // The viewport can change width while the modal does not, for instance when the vertical
    // scroll bar appears, and resizeEvent alone would miss that.
    m_scroll->viewport()->installEventFilter(this);
    setAttribute(Qt::WA_StyledBackground, false);
}

// The base and the detail are stored apart from the shown text so that placeWidths can cut them
// again for a new width. It passes the members themselves, which makes the two assignments
// harmless self-assignments. An absent or empty detail adds no separator.
void PaperModal::setEyebrow(const QString &eyebrow, const std::optional<QString> &detail) {
    m_eyebrowBase = eyebrow;
    m_eyebrowDetail = detail;
    QString text = eyebrow;
    if (detail && !detail->isEmpty()) text += QStringLiteral("  ·  ") + *detail;
    m_eyebrow->setToolTip(text);
    // The floor of 40 keeps some text when the label has little or no width yet; the next resize
    // cuts it again to the real width.
    m_eyebrow->setText(m_eyebrow->fontMetrics().elidedText(text, Qt::ElideRight, std::max(40, m_eyebrow->width())));
    m_eyebrow->setProperty("fullText", text);
}

// Reads the property because the label's own text may be shortened.
QString PaperModal::eyebrowText() const { return m_eyebrow->property("fullText").toString(); }

void PaperModal::setTitle(const QString &title) {
    m_options.title = title;
    if (m_title) m_title->setText(title);
}

// The height wanted is the sheet plus the dock plus 2 for the border, held between 120 and what
// the window allows. In a wide window 800 high the limit is 752, so a sheet of 1000 gives 752 and
// scrolls.
QSize PaperModal::sizeHint() const {
    if (m_options.asPage) return QWidget::sizeHint();
    const QWidget *window = this->window();
    const bool narrow = isNarrow(this);
    // The 16 and 48 are the top and bottom margins of dialogMargins added up, 8 + 8 and 24 + 24,
    // so the two must change together. With no other window around it the limit is 640.
    const int maxHeight = window && window != this ? window->height() - (narrow ? 16 : 48) : 640;
    const int wanted = m_scroll->widget()->sizeHint().height() + (m_options.dock ? m_options.dock->sizeHint().height() : 0) + 2;
    // The inner maximum keeps the upper bound at 120 or more in a very low window; std::clamp is
    // undefined when its bounds are reversed.
    return {lpx(this, m_options.maxWidth), std::clamp(wanted, 120, std::max(120, maxHeight))};
}

// Repeats the width-dependent settings of the constructor, so a measure changed there must be
// changed here too. It may run again through the viewport's resize that it causes itself; equal
// widths give equal values, which lets the layout settle.
void PaperModal::placeWidths() {
    const bool narrow = isNarrow(this);
    if (auto *row = m_header->layout())
        row->setContentsMargins(lpx(this, narrow ? 16 : 24), lpx(this, 16), lpx(this, 12), lpx(this, 12));
    if (!m_options.fullBleedBody) {
        const int gutter = gutterOf(this);
        m_bodyBox->layout()->setContentsMargins(gutter, lpx(this, 16), gutter, lpx(this, 24));
    }
    if (m_options.asPage) {
        const int page = lpx(this, kPageWidth);
        if (m_options.fullBleedBody) {
            m_header->setMaximumWidth(page);
            m_divider->setMaximumWidth(page);
            // Fills the viewport up to the page width: with a page of 920, a viewport of 1200
            // gives 920 and one of 700 gives 700.
            m_header->setMinimumWidth(std::min(page, m_scroll->viewport()->width()));
            m_divider->setMinimumWidth(std::min(page, m_scroll->viewport()->width()));
        } else {
            m_scroll->setMaximumWidth(page);
        }
    }
    setEyebrow(m_eyebrowBase, m_eyebrowDetail);
}

void PaperModal::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeWidths();
}

bool PaperModal::eventFilter(QObject *watched, QEvent *event) {
    // Only observes: the event goes on to the viewport as usual.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) placeWidths();
    return QWidget::eventFilter(watched, event);
}

void PaperModal::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    if (m_options.asPage) {
        painter.fillRect(rect(), palette.surface);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette.border, 1));
    painter.setBrush(palette.surface);
    const double radius = MvTokens::px(this, 14);
    // The half-pixel inset centres the one-pixel pen on the outermost pixels, so the border is not
    // cut off at the widget's edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

// ---- column, rows, sections -----------------------------------------------------------------------

PaperColumn::PaperColumn(QWidget *child, QWidget *parent) : QWidget(parent), m_child(child) {
    setObjectName(QStringLiteral("paper-column"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    child->setParent(this);
    layout->addWidget(child);
    // Needs the layout and the child in place, since place() uses both.
    place();
}

// The gutter is the outer margin and the child's limit applies inside it, so in a narrow window
// the child shrinks while the gutter stays.
void PaperColumn::place() {
    const int gutter = PaperModal::gutterOf(this);
    layout()->setContentsMargins(gutter, 0, gutter, 0);
    m_child->setMaximumWidth(lpx(this, PaperModal::kColumnWidth));
}

void PaperColumn::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    place();
}

// The label, the value and the trailing slot share the height 34. The value's is only a minimum:
// when it grows taller, the label and the slot stay level with its top. Icon and trailing may be
// null, the value may not.
PaperPropRow::PaperPropRow(const QString &label, QWidget *icon, QWidget *value, QWidget *trailing, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("paper-prop-row"));
    const ZidurezPalette palette = ZidurezPalette::of(parent ? parent : this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_labelCell = new QWidget(this);
    m_labelCell->setObjectName(QStringLiteral("paper-prop-label"));
    m_labelCell->setFixedHeight(lpx(this, 34));
    auto *labelRow = new QHBoxLayout(m_labelCell);
    labelRow->setContentsMargins(0, 0, 0, 0);
    labelRow->setSpacing(8);
    if (icon) {
        icon->setParent(m_labelCell);
        labelRow->addWidget(icon);
    }
    QLabel *text = mvPlainLabel(label, 12, palette.textFaint, m_labelCell);
    QFont font = text->font();
    font.setStretch(QFont::Unstretched);
    text->setFont(font);
    text->setWordWrap(false);
    // A long label is cut at the cell's edge instead of pushing the value aside.
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    labelRow->addWidget(text, 1);
    row->addWidget(m_labelCell, 0, Qt::AlignTop);
    auto *valueBox = new QWidget(this);
    valueBox->setMinimumHeight(lpx(this, 34));
    auto *valueRow = new QHBoxLayout(valueBox);
    valueRow->setContentsMargins(0, 0, 0, 0);
    value->setParent(valueBox);
    valueRow->addWidget(value, 1, Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(valueBox, 1);
    if (trailing) {
        row->addSpacing(4);
        auto *slot = new QWidget(this);
        slot->setFixedHeight(lpx(this, 34));
        auto *slotRow = new QHBoxLayout(slot);
        slotRow->setContentsMargins(0, 0, 0, 0);
        trailing->setParent(slot);
        slotRow->addWidget(trailing, 0, Qt::AlignCenter);
        row->addWidget(slot, 0, Qt::AlignTop);
    }
    m_labelCell->setFixedWidth(labelWidth());
}

// Depends on the window and not on the label's text, so the values of rows in one window start at
// the same place.
int PaperPropRow::labelWidth() const { return lpx(this, PaperModal::isNarrow(this) ? 104 : 140); }

void PaperPropRow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Follows the window when it crosses the narrow limit, switching between 104 and 140.
    if (m_labelCell->width() != labelWidth()) m_labelCell->setFixedWidth(labelWidth());
}

PaperSection::PaperSection(const QString &title, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("paper-section"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->addWidget(overline(title, this));
}

namespace {

MvIconButton *paperActionLook(MvIconButton *button, const QString &tooltip, std::function<void()> onPressed) {
    button->setTone(MvTone::neutral);
    button->setButtonSize(28);
    button->setIconSize(15);
    button->setTooltip(tooltip);
    button->setActive(false);
    // An empty callback shows the button disabled. This must be read before the next line moves
    // the callback away, or the button could end up disabled with a valid one.
    button->setEnabled(bool(onPressed));
    button->setOnPressed(std::move(onPressed));
    return button;
}

} // namespace

MvIconButton *paperAction(MvGlyph icon, const QString &tooltip, std::function<void()> onPressed, QWidget *parent) {
    return paperActionLook(new MvIconButton(icon, parent), tooltip, std::move(onPressed));
}

// Variant for an icon that is a widget: the button starts with an empty glyph and is given the
// widget as its child.
MvIconButton *paperAction(QWidget *icon, const QString &tooltip, std::function<void()> onPressed, QWidget *parent) {
    auto *button = new MvIconButton(MvGlyph{}, parent);
    button->setChild(icon);
    return paperActionLook(button, tooltip, std::move(onPressed));
}

// A plain tappable wrapper around one child, which it takes over. It answers to the mouse and the
// keyboard, and draws its own hover and focus marks.
PaperBare::PaperBare(QWidget *child, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), m_onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("paper-bare"));
    setMinimumHeight(28);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // Reached with Tab only, so a click leaves no focus ring behind.
    setFocusPolicy(Qt::TabFocus);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    child->setParent(this);
    layout->addWidget(child, 1, Qt::AlignLeft | Qt::AlignVCenter);
}

void PaperBare::enterEvent(QEnterEvent *event) {
    QWidget::enterEvent(event);
    m_hovered = true;
    update();
}

void PaperBare::leaveEvent(QEvent *event) {
    QWidget::leaveEvent(event);
    m_hovered = false;
    update();
}

void PaperBare::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap) m_onTap();
}

void PaperBare::keyPressEvent(QKeyEvent *event) {
    const bool press = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    if (!press) {
        // Other keys go to the base class, which leaves them unhandled so that a parent can use
        // them.
        QWidget::keyPressEvent(event);
        return;
    }
    if (m_onTap) m_onTap();
}

void PaperBare::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_hovered) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ZidurezPalette::of(this).hover);
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    // Drawn after the hover fill, so the ring stays visible when both apply.
    mvFocusRing(painter, QRectF(rect()), 6, hasFocus());
}

// ---- content cover --------------------------------------------------------------------------------

EditorContentCover::EditorContentCover(const QString &html, ZidurezController *controller, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("editor-content-cover"));
    ZidurezRichContent::Options options;
    options.selectable = true;
    // Activating a task in the cover deliberately does nothing.
    options.onOpenTask = [](TaskItem) {};
    options.contentWidth = PaperModal::kContentWidth;
    options.gutter = 16;
    m_content = new ZidurezRichContent(html, controller, options, this);
}

// The content's height depends on the width, so 680 is assumed while there is none. Content 400
// high gives 440, with 8 above and 32 below; the 8 must match the offset in resizeEvent.
QSize EditorContentCover::sizeHint() const {
    const int width = this->width() > 0 ? this->width() : 680;
    return {width, 8 + m_content->heightForWidth(width) + 32};
}

// Content taller than the room is cut off: the cover never scrolls.
void EditorContentCover::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The content gets its full height even when the cover is lower. The maximum guards against
    // the negative value heightForWidth returns when a widget has no such height.
    m_content->setGeometry(0, 8, width(), std::max(0, m_content->heightForWidth(width())));
}

} // namespace zidurez
