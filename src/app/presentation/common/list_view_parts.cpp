/*
 * Gives list pages their common parts: colours read from text, the page language, a dot, a
 * scrolling frame and a toast. ListPage nests its column in a canvas inside a scroll area, and the
 * page adds its rows to column(). PageToast works in two steps: of() captures the window and
 * palette while the page exists, and show() uses them later.
 */
#include "app/presentation/common/list_view_parts.h"

#include "app/presentation/zidurez_app/app_context.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_page.h"
#include "app/ui/zidurez_palette.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace zidurez {

std::optional<QColor> hexColorOrNone(const std::optional<QString> &text) {
    QString rest = text.value_or(QString());
    const qsizetype hash = rest.indexOf(u'#');
    // One "#" is dropped; a second one fails the digit test below, and so does any space.
    if (hash >= 0) rest.remove(hash, 1);
    bool valid = !rest.isEmpty() && rest.size() <= 16;
    for (const QChar c : rest)
        valid = valid && ((c >= u'0' && c <= u'9') || (c.toLower() >= u'a' && c.toLower() <= u'f'));
    if (!valid) return std::nullopt;
    // Six digits at most are converted, so the number cannot overflow. "80FF0000" gives opaque
    // red, its leading 80 ignored; "F00" is not a shorthand but the number 0x000F00, a dark green.
    return QColor::fromRgba(0xFF000000u | rest.right(6).toUInt(nullptr, 16));
}

QColor hexColor(const std::optional<QString> &text, const QColor &fallback) {
    return hexColorOrNone(text).value_or(fallback);
}

Language pageLanguageOf(const QWidget *context) {
    if (AppContext *app = context ? AppContext::of(context) : nullptr) return app->localization().language();
    // No engine around (a page on its own): the catalogue the process has installed decides.
    return QCoreApplication::translate("WorkspaceViews", "Archive") == QLatin1String("Archivo") ? Language::spanish
                                                                                             : Language::english;
}

ListDot::ListDot(double diameter, std::optional<QColor> color, QWidget *parent)
    : QWidget(parent), m_diameter(diameter), m_color(std::move(color)) {
    // Rounded up so that the circle is not clipped: a diameter of 7.5 gets a widget of 8.
    setFixedSize(int(std::ceil(diameter)), int(std::ceil(diameter)));
    // Clicks on the dot go through to the widget beneath it, such as the row it marks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QColor ListDot::shownColor() const { return m_color.value_or(ZidurezPalette::of(this).textFaint); }

void ListDot::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(shownColor());
    p.drawEllipse(QRectF(0, 0, m_diameter, m_diameter));
}

namespace {

// The scrolled surface of a list page, on the page background read at paint time, so a theme
// change reaches it.
class ListPageCanvas : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), ZidurezPalette::of(this).background);
    }
};

} // namespace

ListPage::ListPage(const QString &name, double maxWidth, QWidget *parent) : QWidget(parent) {
    setObjectName(name);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(name + QStringLiteral("-scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(m_scroll);
    auto *page = new ListPageCanvas;
    m_centre = new QHBoxLayout(page);
    m_centre->setContentsMargins(20, 24, 20, 40);
    m_content = new QWidget;
    m_content->setMaximumWidth(int(maxWidth));
    // Both spacers have no stretch factor, so they grow only once the column has reached its
    // maximum width, and then equally, which centres it.
    m_centre->addStretch(0);
    m_centre->addWidget(m_content, 1);
    m_centre->addStretch(0);
    m_scroll->setWidget(page);
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(12);
    // The frame attaches its insets once the page is in place: the room of the top bar above and of
    // the floating controls below and beside.
    mvFollowPageInsets(this, m_centre, maxWidth, 20, 40);
}

PageToast PageToast::of(QWidget *context) {
    PageToast target{nullptr, ZidurezPalette::of(context)};
    // The overlay stays null for a context outside an MvEnvironment, and show() then does nothing.
    if (context && MvEnvironment::of(context)) target.overlay = context->window();
    return target;
}

void PageToast::show(const QString &message, MvTone tone, MvToastOptions options) const {
    // Also null when the window was destroyed during the wait.
    if (!overlay) return;
    // The captured window and palette and the given tone replace whatever the caller put in these
    // options; the other options pass through.
    options.overlay = overlay;
    options.palette = palette;
    options.tone = tone;
    MvToast::show(overlay, message, std::move(options));
}

} // namespace zidurez
