#pragma once

// Pieces the workspace frame's bars share: the translucent glass panel, glyph drawing and running
// work after the next frame.

#include "app/ui/mv_tokens.h"

#include <QWidget>

#include <functional>

namespace zidurez {

// The frame's translucent panel: `surface` at 88 %, a 1-point border of `border` at 80 %, rounded
// corners and a soft shadow (one dark shadow on dark palettes, two faint ones on light palettes).
class GlassPanel : public QWidget {
    Q_OBJECT
public:
    explicit GlassPanel(double radius = 12, QWidget *parent = nullptr);
    void setRadius(double radius);
    double radius() const { return m_radius; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_radius;
};

// Paints the glass look into `box` (see GlassPanel).
void paintGlass(QPainter &painter, const QRectF &box, double radius, const QWidget *context);

// Paints one icon-font glyph centred in `box`.
void paintGlyph(QPainter &painter, const QRectF &box, MvGlyph glyph, double size, const QColor &color);

// Runs `work` after the next frame of the widget's engine (after the current event otherwise), only
// while `owner` still exists.
void afterFrame(QWidget *owner, std::function<void()> work);

} // namespace zidurez
