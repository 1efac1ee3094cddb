/*
 * Paints the account screens' small glyph and letter badge, and builds and updates the eye button
 * of password fields. The two widgets look up the palette while painting. The eye holds no state
 * of its own here: the caller keeps the hidden flag and passes it to accountShowPassword after a
 * change.
 */
#include "app/presentation/account/account_widgets.h"

#include "app/ui/mv_button.h"
#include "app/ui/mv_text_run.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPainter>

namespace zidurez {

AccountGlyph::AccountGlyph(MvGlyph glyph, double size, QColor color, QWidget *parent, MvInk ink)
    : QWidget(parent), m_glyph(glyph), m_size(size), m_color(color), m_ink(ink) {
    // Leaves 2 pixels around the glyph: a size of 18 gives a 22 pixel square.
    setFixedSize(int(size + 4), int(size + 4));
}

void AccountGlyph::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setFont(mvIconFont(m_size));
    p.setPen(m_color.isValid() ? m_color : ZidurezPalette::of(this).ink(m_ink));
    mvDrawGlyph(p, rect(), m_glyph);
}

AccountBadge::AccountBadge(QString letters, int diameter, QWidget *parent)
    : QWidget(parent), m_letters(std::move(letters)) {
    setFixedSize(diameter, diameter);
    // The letters are painted, not held by a label, so assistive tools learn them from this name.
    setAccessibleName(m_letters);
}

void AccountBadge::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    p.setPen(Qt::NoPen);
    p.setBrush(palette.accentSoft());
    p.drawEllipse(QRectF(rect()));
    QFont font = MvText::title(palette.accent).font(this, p.font());
    font.setWeight(QFont::DemiBold);
    p.setFont(font);
    p.setPen(palette.accent);
    p.drawText(rect(), Qt::AlignCenter, m_letters);
}

MvIconButton *accountPasswordEye(const QString &objectName, std::function<void()> onToggle) {
    // Starts with the icon for hidden text but no tooltip; accountShowPassword sets both.
    auto *eye = new MvIconButton(MvGlyph{0xE0BA}, nullptr);
    eye->setObjectName(objectName);
    eye->setButtonSize(28);
    eye->setIconSize(16);
    eye->setTone(MvTone::neutral);
    eye->setOnPressed(std::move(onToggle));
    return eye;
}

void accountShowPassword(MvIconButton *eye, QLineEdit *line, bool hidden) {
    // Field and eye are checked separately, so either may be null and the other is still updated.
    if (line) line->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    if (!eye) return;
    eye->setIcon(MvGlyph{hidden ? char32_t(0xE0BA) : char32_t(0xE0BB)});
    eye->setTooltip(hidden ? QCoreApplication::translate("AccountWidgets", "Show password")
                           : QCoreApplication::translate("AccountWidgets", "Hide password"));
}

} // namespace zidurez
