/*
 * Paints the translucent panel look and the icon glyphs of the frame's bars, and puts work off
 * until a frame has passed. The panel widget keeps only its radius and hands the painting to the
 * free function, so other code can paint the same look into a box of its own. Both painting
 * helpers save and restore the painter, so the caller's pen, brush and font survive the call.
 */
#include "app/presentation/zidurez_app/frame_chrome.h"

#include "app/ui/mv_text_run.h"
#include "app/ui/zidurez_palette.h"
#include "engine/engine.h"

#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace zidurez {

GlassPanel::GlassPanel(double radius, QWidget *parent) : QWidget(parent), m_radius(radius)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void GlassPanel::setRadius(double radius)
{
    m_radius = radius;
    update();
}

void GlassPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The inset keeps the border and the lowest shadow inside the widget: at a height of 40 the
    // box ends at 37.5, and its shadow moved down by 2 ends at 39.5.
    paintGlass(p, QRectF(rect()).adjusted(1, 0.5, -1, -2.5), m_radius, this);
}

void paintGlass(QPainter &p, const QRectF &box, double radius, const QWidget *context)
{
    const ZidurezPalette palette = ZidurezPalette::of(context);
    const double m_radius = radius;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The shadow, drawn inside the widget just under the panel (a widget paints only itself).
    p.setPen(Qt::NoPen);
    if (palette.isDark) {
        p.setBrush(QColor::fromRgba(0x66000000));
        p.drawRoundedRect(box.translated(0, 1), m_radius, m_radius);
    } else {
        p.setBrush(QColor::fromRgba(0x0D28230F));
        p.drawRoundedRect(box.translated(0, 1), m_radius, m_radius);
        p.setBrush(QColor::fromRgba(0x0A28230F));
        p.drawRoundedRect(box.translated(0, 2), m_radius, m_radius);
    }
    p.setBrush(mvWithOpacity(palette.surface, 0.88));
    p.setPen(QPen(mvWithOpacity(palette.border, 0.8), 1));
    p.drawRoundedRect(box, m_radius, m_radius);
    p.restore();
}

void paintGlyph(QPainter &painter, const QRectF &box, MvGlyph glyph, double size, const QColor &color)
{
    if (!glyph.codePoint) return;
    QFont font(mvIconFontFamily());
    // QFont takes only pixel sizes above 0, so a size that rounds to 0 becomes 1.
    font.setPixelSize(std::max(1, int(std::lround(size))));
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    mvDrawGlyph(painter, box, glyph);
    painter.restore();
}

void afterFrame(QWidget *owner, std::function<void()> work)
{
    QPointer<QWidget> alive(owner);
    auto run = [alive, work = std::move(work)] {
        // Tested when the work runs, not when it is queued.
        if (alive) work();
    };
    if (zengine::Engine *engine = zengine::Engine::of(owner)) {
        engine->addPostFrameCallback(run);
        engine->scheduleFrame();
        return;
    }
    QTimer::singleShot(0, owner, run);
}

} // namespace zidurez
