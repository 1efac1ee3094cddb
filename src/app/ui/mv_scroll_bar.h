#pragma once

#include <QObject>
#include <QProxyStyle>

#include <memory>

class QScrollBar;

namespace zidurez {

class MvEnvironment;
struct ZidurezPalette;

// The kit's scroll bar: a rounded handle on a clear track, no arrow buttons, shown for as long as
// there is more to scroll. Its colours are read from the palette in force each time it paints, so a
// theme change (and each step of its fade) reaches bars already on screen, whatever palette the
// bar's own widget palette still carries.
class MvScrollBarStyle : public QProxyStyle {
    Q_OBJECT
public:
    // The bar's thickness, the room kept clear around the handle (across it and at both ends), and
    // the shortest the handle gets.
    static constexpr int kExtent = 10;
    static constexpr int kInset = 2;
    static constexpr int kHandleMin = 24;

    // Draws everything but scroll bars like the application's style.
    MvScrollBarStyle();

    // The handle's colour in a palette: at rest, and while the pointer is on it or drags it.
    static QColor handleColor(const ZidurezPalette& palette, bool active);

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override;
    using QProxyStyle::polish;
    void polish(QWidget* widget) override;
};

// Gives every scroll bar inside the roots of one environment the kit's scroll bar: as bars are
// polished, and when a polished subtree moves in. Dialogs, menus and sheets are overlays inside those
// roots, so they are covered too; screens do nothing for it. Made and owned by the environment.
class MvScrollBars : public QObject {
    Q_OBJECT
public:
    explicit MvScrollBars(MvEnvironment* environment);
    ~MvScrollBars() override;

    QStyle* style() const { return m_style.get(); }
    // Dresses the scroll bars already made under `root`.
    void adoptTree(QWidget* root);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void adopt(QScrollBar* bar);

    MvEnvironment* m_environment;
    std::unique_ptr<MvScrollBarStyle> m_style;
};

// Whether `bar` is drawn as the kit's scroll bar.
bool mvIsKitScrollBar(const QScrollBar* bar);

} // namespace zidurez
