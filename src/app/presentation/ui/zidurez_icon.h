#pragma once

#include "app/ui/zidurez_palette.h"

#include <QColor>
#include <QImage>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace zidurez {

// Draws one of the application's line icons by name, at a square size, tinted with one colour.
class ZidurezIcon : public QWidget {
    Q_OBJECT
public:
    explicit ZidurezIcon(const QString& name, double size = 16,
                         std::optional<QColor> color = std::nullopt,
                         const QString& semanticsLabel = {}, QWidget* parent = nullptr);

    // The fixed set of icon names.
    static const QStringList& names();
    static bool isKnownName(const QString& name);
    // The asset for a name; the circle for an unknown one (names match exactly).
    static QString assetPath(const QString& name);
    // Renders the icon into an image of `size` device pixels. With a colour, every painted pixel
    // takes it and keeps its own coverage; without, the artwork keeps its own colours.
    static QImage render(const QString& name, QSize size, std::optional<QColor> color);

    QString name() const { return m_name; }
    // The size it was made with, in the kit's design pixels, and the size it shows at: zoomed by the
    // interface scale in force where it stands.
    double iconSize() const { return m_size; }
    double shownSize() const;
    // The given colour, else the colour of the surrounding icon theme ("mvIconColor"), else the
    // text colour of the palette in force: the artwork's own black never reaches the screen.
    QColor effectiveColor() const;
    // Tints the icon with another colour (none: as if it had been made without one).
    void setColor(std::optional<QColor> color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Finds the role of m_color once the icon is inside an environment.
    void findInk();

    QString m_name;
    double m_size;
    std::optional<QColor> m_color;
    // The palette role of m_color, found where the icon is placed: it is painted from the palette in
    // force, so a theme change reaches icons made before it.
    MvInk m_ink = MvInk::none;
    bool m_inkPending = true;
};

} // namespace zidurez
