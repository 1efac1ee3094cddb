/*
 * Builds a collapsible section as a column of two widgets: a header that paints its own hover
 * fill, focus ring and chevron, and a box that holds the body. A tap on the header calls setOpen,
 * which flips m_open, shows or hides the box and starts the chevron's turn. Layout sizes follow
 * the interface scale: applyScale and scaleBody compute them during construction and again on
 * palette or parent changes, while painting reads the scale afresh.
 */
#include "app/ui/mv_expansion.h"

#include "app/ui/mv_environment.h"
#include "app/ui/mv_shadow.h"
#include "app/ui/mv_text_run.h"
#include "app/ui/mv_tokens.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace zidurez {

namespace {
constexpr auto kExpansionFixed = std::chrono::milliseconds(120);
constexpr MvGlyph kExpansionChevronDown{0xE06D};
} // namespace

class MvExpansion::Header : public MvPressable {
public:
    // The chevron's starting turn is read from owner->m_open, so the owner must have set that
    // before it builds its header; an initially open section starts at 0.5 with no animation.
    Header(MvExpansion* owner, QWidget* title, QWidget* subtitle, QWidget* leading)
        : MvPressable(owner), m_fill(this), m_ring(this, 0), m_turn(this, owner->m_open ? 0.5 : 0) {
        setObjectName(QStringLiteral("mv-expansion-header"));
        m_row = new QHBoxLayout(this);
        m_row->setSpacing(0);
        if (leading) {
            // Presses on the supplied widgets fall through to the header, so the whole row is one
            // target.
            leading->setAttribute(Qt::WA_TransparentForMouseEvents);
            m_row->addWidget(leading, 0, Qt::AlignVCenter);
            m_leadingGap = new QSpacerItem(8, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
            m_row->addSpacerItem(m_leadingGap);
        }
        auto* texts = new QVBoxLayout;
        texts->setContentsMargins(0, 0, 0, 0);
        texts->setSpacing(0);
        if (title) {
            title->setAttribute(Qt::WA_TransparentForMouseEvents);
            texts->addWidget(title, 0, Qt::AlignLeft);
        }
        if (subtitle) {
            subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
            texts->addWidget(subtitle, 0, Qt::AlignLeft);
        }
        m_row->addLayout(texts, 1);
        applyScale(owner);
    }

    // Paddings, the leading gap and the minimum height zoom with the interface.
    void applyScale(const QWidget* context) {
        const auto px = [context](double v) { return static_cast<int>(std::lround(MvTokens::px(context, v))); };
        // The wider right side keeps the texts clear of the painted chevron, which is no layout
        // item: 12 inset, 15 glyph and 8 gap make 35 before scaling.
        const QMargins margins(px(12), px(4), px(12 + 15 + 8), px(4));
        if (m_row->contentsMargins() != margins) m_row->setContentsMargins(margins);
        if (m_leadingGap && m_leadingGap->sizeHint().width() != px(8)) {
            m_leadingGap->changeSize(px(8), 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
            // A spacer already in a layout doesn't announce a changeSize, so the layout's cached
            // sizes must be dropped by hand.
            m_row->invalidate();
        }
        setMinimumHeight(static_cast<int>(MvTokens::hRow(context)));
    }

    double turns() const { return m_turn.value(); }
    void setTurnTarget(bool open) { m_turn.animateTo(open ? 0.5 : 0, MvMotion::d(this, kExpansionFixed), MvCurve::easeInOut); }

protected:
    void paintSurface(QPainter& p, const QRectF& rect, const MvPressState& s) override {
        const ZidurezPalette pal = ZidurezPalette::of(this);
        const QColor fill = m_fill.resolve(s.hovered ? mvWithOpacity(pal.hover, pal.hover.alphaF() * 0.5)
                                                     : QColor(Qt::transparent),
                                           kExpansionFixed, MvCurve::easeInOut);
        const double ring = m_ring.resolve(s.focusVisible ? 1 : 0, kExpansionFixed, MvCurve::easeInOut);
        const double radius = MvTokens::px(this, 12);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(rect, radius, radius);
        if (ring > 0) {
            p.save();
            p.setOpacity(ring);
            mvFocusRing(p, rect, radius, true);
            p.restore();
        }
        const double side = MvTokens::px(this, 15);
        // At a scale of 1, a 300 by 48 header puts the chevron's square at x 273 (300 - 12 - 15)
        // and y 16.5.
        const QRectF chevron(rect.right() - MvTokens::px(this, 12) - side, rect.center().y() - side / 2, side, side);
        p.save();
        // With the origin at the chevron's centre the glyph turns in place; the 0.5 of an open
        // section is 180 degrees.
        p.translate(chevron.center());
        p.rotate(360 * m_turn.value());
        p.setFont(mvIconFont(this, 15));
        p.setPen(pal.textSecondary);
        mvDrawGlyph(p, QRectF(-side / 2, -side / 2, side, side), kExpansionChevronDown);
        p.restore();
    }

    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::PaletteChange) applyScale(this);
        MvPressable::changeEvent(event);
    }

private:
    QHBoxLayout* m_row = nullptr;
    QSpacerItem* m_leadingGap = nullptr;
    MvColorAnim m_fill;
    MvValueAnim m_ring;
    MvValueAnim m_turn;
};

MvExpansion::MvExpansion(QWidget* title, QWidget* body, QWidget* subtitle, QWidget* leading, bool initiallyOpen,
                         bool bordered, QWidget* parent)
    : QWidget(parent), m_open(initiallyOpen), m_bordered(bordered), m_body(body) {
    setObjectName(QStringLiteral("mv-expansion"));
    auto* column = new QVBoxLayout(this);
    // One pixel on each side keeps the children off the outline that paintEvent draws.
    column->setContentsMargins(bordered ? 1 : 0, bordered ? 1 : 0, bordered ? 1 : 0, bordered ? 1 : 0);
    column->setSpacing(0);
    m_header = new Header(this, title, subtitle, leading);
    QPointer<MvExpansion> self = this;
    m_header->setOnTap([self] { if (self) self->setOpen(!self->m_open); });
    column->addWidget(m_header);
    m_bodyBox = new QWidget(this);
    m_bodyBox->setObjectName(QStringLiteral("mv-expansion-body"));
    m_bodyLayout = new QVBoxLayout(m_bodyBox);
    auto* bodyLayout = m_bodyLayout;
    scaleBody();
    if (body) bodyLayout->addWidget(body);
    column->addWidget(m_bodyBox);
    // Closing hides the box and keeps the body widget, so its state is still there when the
    // section opens again.
    m_bodyBox->setVisible(m_open);
}

void MvExpansion::setOpen(bool open) {
    if (open == m_open) return;
    m_open = open;
    m_bodyBox->setVisible(open);
    m_header->setTurnTarget(open);
    updateGeometry();
}

MvPressable* MvExpansion::header() const { return m_header; }

double MvExpansion::chevronTurns() const { return m_header->turns(); }

void MvExpansion::paintEvent(QPaintEvent*) {
    if (!m_bordered) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    mvPaintOutlinedBox(p, QRectF(rect()), ZidurezPalette::of(this).border, Qt::NoBrush, MvTokens::px(this, 12));
}

void MvExpansion::scaleBody() {
    const auto px = [this](double v) { return static_cast<int>(std::lround(MvTokens::px(this, v))); };
    const QMargins margins(px(12), 0, px(12), px(12));
    if (m_bodyLayout && m_bodyLayout->contentsMargins() != margins) m_bodyLayout->setContentsMargins(margins);
}

void MvExpansion::changeEvent(QEvent* event) {
    // Placed under another scale, or told of a new one.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) {
        scaleBody();
        // ParentChange reaches just the widget that was moved, so the header has to be rescaled
        // from here. A palette change can also reach the header's own changeEvent, where a repeat
        // finds the sizes already right.
        if (m_header) m_header->applyScale(m_header);
    }
    QWidget::changeEvent(event);
}

} // namespace zidurez
