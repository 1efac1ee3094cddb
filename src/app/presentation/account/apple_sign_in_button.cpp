/*
 * Paints a sign-in button whose colours follow the palette and whose enabled state comes from two
 * flags, one for a stored action and one for busy. setAction and setBusy each update their own
 * flag and recompute the same condition, so they can be called in any order. Painting then reads
 * the resulting active state, the hover state and label(), and derives logo and text sizes from
 * the height it is given.
 */
#include "app/presentation/account/apple_sign_in_button.h"

#include "app/ui/mv_tokens.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>

namespace zidurez {

namespace {

// A plain apple drawn on a 24 × 24 grid: the body of two lobes with a bite, and a leaf.
QPainterPath appleSignInLogo() {
    QPainterPath body;
    body.moveTo(12, 7.2);
    body.cubicTo(14.2, 5.6, 18.8, 5.8, 19.9, 9.6);
    // Both control points (x 17.4 and 17.3) lie left of the curve's ends (x 19.9 and 20.4), which
    // bends the right edge inwards and makes the bite.
    body.cubicTo(17.4, 10.9, 17.3, 14.9, 20.4, 16.1);
    body.cubicTo(19.5, 18.9, 17.6, 22.0, 15.6, 22.0);
    body.cubicTo(14.3, 22.0, 13.6, 21.2, 12.0, 21.2);
    body.cubicTo(10.4, 21.2, 9.7, 22.0, 8.4, 22.0);
    body.cubicTo(6.0, 22.0, 3.2, 17.4, 3.2, 13.2);
    body.cubicTo(3.2, 8.6, 6.2, 6.2, 8.6, 6.4);
    body.cubicTo(10.0, 6.5, 11.0, 7.2, 12.0, 7.2);
    body.closeSubpath();
    QPainterPath leaf;
    leaf.moveTo(12.2, 5.8);
    leaf.cubicTo(12.0, 3.8, 13.6, 2.0, 15.6, 1.8);
    leaf.cubicTo(15.8, 3.8, 14.2, 5.7, 12.2, 5.8);
    leaf.closeSubpath();
    return body.united(leaf);
}

} // namespace

AppleSignInButton::AppleSignInButton(QWidget *parent) : MvPressable(parent), m_opacity(this, 1) {
    setObjectName(QStringLiteral("login-apple"));
    setCursorShape(Qt::PointingHandCursor);
    setPressedScale(0.98);
    setSemanticsLabel(QCoreApplication::translate("SocialSignIn", "Continue with Apple"));
    setActionEnabled(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void AppleSignInButton::setAction(std::function<void()> action) {
    // The flag is taken before the move, because a moved-from std::function has no specified
    // content to test.
    m_hasAction = static_cast<bool>(action);
    setOnTap(std::move(action));
    setActionEnabled(m_hasAction && !m_busy);
    update();
}

// The action stays stored while busy, so ending busy enables the button again without another
// setAction call.
void AppleSignInButton::setBusy(bool busy) {
    m_busy = busy;
    setActionEnabled(m_hasAction && !m_busy);
    update();
}

QString AppleSignInButton::label() const {
    return m_busy ? QCoreApplication::translate("SocialSignIn", "Opening Apple…")
                  : QCoreApplication::translate("SocialSignIn", "Continue with Apple");
}

QSize AppleSignInButton::sizeHint() const { return QSize(240, int(MvTokens::hLg(this))); }

void AppleSignInButton::paintSurface(QPainter &p, const QRectF &rect, const MvPressState &state) {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    const bool enabled = isActive();
    // Disabled wins over hover, so a hovered button without an action still fades to 0.55.
    const double target = !enabled ? 0.55 : state.hovered ? 0.88 : 1.0;
    const double opacity = m_opacity.resolve(target, std::chrono::milliseconds(120), MvCurve::easeOutCubic);
    const QColor fill = palette.isDark ? QColor(Qt::white) : QColor(Qt::black);
    const QColor ink = palette.isDark ? QColor(Qt::black) : QColor(Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity);
    mvFocusRing(p, rect, 8, state.focusVisible);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    const QRectF box = rect.adjusted(1, 1, -1, -1);
    p.drawRoundedRect(box, 8, 8);

    const double h = box.height();
    const double logo = h * 0.40;
    QFont font = p.font();
    font.setPixelSize(std::max(1, int(std::round(h * 0.37))));
    font.setWeight(QFont::Medium);
    const QFontMetricsF fm(font);
    // Leaves 16 at each side, the logo and a gap of 6. A box 238 wide and 40 high has a logo of
    // 16, so 238 - 32 - 16 - 6 = 184 remains for the text before it is elided.
    const double room = std::max(0.0, box.width() - 32 - logo - 6);
    const QString text = fm.elidedText(label(), Qt::ElideRight, room);
    const double total = logo + 6 + fm.horizontalAdvance(text);
    // Centres logo and text as one group, but never starts nearer than 16 to the left edge.
    const double left = box.left() + std::max(16.0, (box.width() - total) / 2);
    p.save();
    p.translate(left, box.center().y() - logo / 2);
    // Maps the 24-unit grid to the logo size; the save and restore around it keep this scale away
    // from the text drawn next.
    p.scale(logo / 24, logo / 24);
    p.setBrush(ink);
    p.drawPath(appleSignInLogo());
    p.restore();
    p.setFont(font);
    p.setPen(ink);
    p.drawText(QRectF(left + logo + 6, box.top(), room, h), Qt::AlignVCenter | Qt::AlignLeft, text);
}

} // namespace zidurez
