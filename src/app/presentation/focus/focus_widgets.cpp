#include "app/presentation/focus/focus_widgets.h"

#include "app/l10n/app_localizations.h"
#include "app/presentation/common/list_view_parts.h"
#include "app/presentation/ui/zidurez_icon.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/ui/mv_tokens.h"
#include "app/ui/zidurez_palette.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace zidurez {

std::shared_ptr<const AppLocalizations> focusL10n(const QWidget *widget) {
    if (AppContext *context = widget ? AppContext::of(widget) : nullptr) return appLocalizationsOf(context->localization());
    // Not placed in a window yet (a sidebar or drawer built before it moves in): the catalogue the
    // process has installed tells the language, as it does for the texts translated around it.
    return appLocalizationsFor(pageLanguageOf(widget));
}

// ---- pill ---------------------------------------------------------------------------------------

FocusPill::FocusPill(const QString &text, const QColor &foreground, const QColor &background, QWidget *parent)
    : QWidget(parent), m_text(text), m_foreground(foreground), m_background(background),
      m_foregroundInk(mvInkOf(parent, foreground)), m_backgroundInk(mvInkOf(parent, background)) {
    setFont(MvText::caption(foreground, 500).font(this, font()));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void FocusPill::setIconName(const QString &icon) {
    m_icon = icon;
    updateGeometry();
}

void FocusPill::setMaxLines(int lines) {
    m_maxLines = std::max(1, lines);
    setSizePolicy(m_maxLines > 1 ? QSizePolicy::Preferred : QSizePolicy::Maximum,
                  m_maxLines > 1 ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    updateGeometry();
}

void FocusPill::setRound(bool round) {
    m_round = round;
    updateGeometry();
}

QSize FocusPill::sizeHint() const {
    const QFontMetricsF metrics(font());
    const double height = metrics.height() + 6;
    if (m_round) return QSize(int(height + 2), int(height + 2));
    const double iconWidth = m_icon.isEmpty() ? 0 : 18;
    return QSize(int(std::ceil(metrics.horizontalAdvance(m_text) + 16 + iconWidth)), int(std::ceil(height)));
}

int FocusPill::heightForWidth(int width) const {
    const QFontMetricsF metrics(font());
    const double inner = std::max(10.0, width - 16.0 - (m_icon.isEmpty() ? 0 : 18));
    const int lines = std::clamp(int(std::ceil(metrics.horizontalAdvance(m_text) / inner)), 1, m_maxLines);
    return int(std::ceil(lines * metrics.lineSpacing() + 8));
}

void FocusPill::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    const double radius = m_round ? box.height() / 2 : std::min(8.0, box.height() / 2);
    // A pill built before it was placed found no roles then: they are looked up where it is now.
    const MvInk foregroundInk = m_foregroundInk != MvInk::none ? m_foregroundInk : mvInkOf(this, m_foreground);
    const MvInk backgroundInk = m_backgroundInk != MvInk::none ? m_backgroundInk : mvInkOf(this, m_background);
    const QColor foreground = mvInk(this, foregroundInk, m_foreground);
    p.setPen(Qt::NoPen);
    p.setBrush(mvInk(this, backgroundInk, m_background));
    if (m_round) {
        p.drawEllipse(box);
    } else {
        p.drawRoundedRect(box, radius, radius);
    }
    QRectF text = m_round ? box : box.adjusted(8, 3, -8, -3);
    if (!m_icon.isEmpty()) {
        const QImage icon = ZidurezIcon::render(m_icon, QSize(14, 14) * devicePixelRatioF(), foreground);
        p.drawImage(QRectF(text.left(), text.top() + 1, 14, 14), icon);
        text.setLeft(text.left() + 18);
    }
    p.setPen(foreground);
    p.setFont(font());
    if (m_round || m_maxLines == 1) {
        const QString shown = QFontMetricsF(font()).elidedText(m_text, Qt::ElideRight, text.width());
        p.drawText(text, Qt::AlignCenter | Qt::AlignVCenter, m_round ? m_text : shown);
        return;
    }
    p.drawText(text, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, m_text);
}

// ---- progress bar -------------------------------------------------------------------------------

FocusProgressBar::FocusProgressBar(double ratio, QWidget *parent) : QWidget(parent), m_ratio(std::clamp(ratio, 0.0, 1.0)) {
    setFixedHeight(4);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FocusProgressBar::setRatio(double ratio) {
    m_ratio = std::clamp(ratio, 0.0, 1.0);
    update();
}

void FocusProgressBar::paintEvent(QPaintEvent *) {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(palette.hover);
    p.drawRoundedRect(rect(), 2, 2);
    if (m_ratio <= 0) return;
    p.setBrush(palette.accent);
    p.drawRoundedRect(QRectF(0, 0, width() * m_ratio, height()), 2, 2);
}

// ---- filter button ------------------------------------------------------------------------------

FocusFilterButton::FocusFilterButton(const QString &icon, const QString &label, bool active, bool chevron, QWidget *parent)
    : MvPressable(parent), m_icon(icon), m_label(label), m_active(active), m_chevron(chevron) {
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void FocusFilterButton::setLabel(const QString &label) {
    if (label == m_label) return;
    m_label = label;
    updateGeometry();
    update();
    updateTip();
}

void FocusFilterButton::setHint(const QString &hint) {
    m_hint = hint;
    updateTip();
}

QFont FocusFilterButton::labelFont() const { return MvText::small(QColor(), 500).font(this, font()); }

double FocusFilterButton::labelRoom(double width) const { return width - 1 - 46 - (m_chevron ? 20 : 0); }

bool FocusFilterButton::labelCut() const {
    return QFontMetricsF(labelFont()).horizontalAdvance(m_label) > labelRoom(width()) + 0.01;
}

void FocusFilterButton::updateTip() { setToolTip(width() > 0 && labelCut() ? m_label : m_hint); }

void FocusFilterButton::resizeEvent(QResizeEvent *event) {
    MvPressable::resizeEvent(event);
    updateTip();
}

void FocusFilterButton::setActive(bool active) {
    m_active = active;
    update();
}

QSize FocusFilterButton::sizeHint() const {
    const double text = QFontMetricsF(labelFont()).horizontalAdvance(m_label);
    const double height = window() && window()->width() < 640 ? MvTokens::hSm(this) : MvTokens::hMd(this);
    // The label's room as painted: the border's half pixel on each side comes off too.
    return QSize(int(std::ceil(1 + 12 + 16 + 6 + text + (m_chevron ? 20 : 0) + 12)), int(height));
}

void FocusFilterButton::paintSurface(QPainter &p, const QRectF &rect, const MvPressState &state) {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isActive()) p.setOpacity(0.5);
    const QRectF box = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = std::min(10.0, box.height() / 2);
    const QColor content = m_active ? palette.accent : palette.textSecondary;
    QColor fill = m_active ? palette.accentSoft() : (state.hovered ? palette.hover : palette.surface);
    QColor border = m_active ? mvWithOpacity(palette.accent, 0.35) : palette.border;
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(box, radius, radius);
    const double iconTop = box.center().y() - 8;
    p.drawImage(QRectF(box.left() + 12, iconTop, 16, 16),
                ZidurezIcon::render(m_icon, QSize(16, 16) * devicePixelRatioF(), content));
    QRectF text(box.left() + 34, box.top(), labelRoom(rect.width()), box.height());
    const QFont f = MvText::small(content, 500).font(this, font());
    p.setFont(f);
    p.setPen(content);
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, QFontMetricsF(f).elidedText(m_label, Qt::ElideRight, text.width()));
    if (m_chevron) {
        p.drawImage(QRectF(box.right() - 28, iconTop + 2, 12, 12),
                    ZidurezIcon::render(QStringLiteral("chevron-down"), QSize(12, 12) * devicePixelRatioF(), content));
    }
    mvFocusRing(p, box, radius, state.focusVisible);
}

} // namespace zidurez
