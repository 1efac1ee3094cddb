#pragma once

// The look of the few stock widgets the application shows (push buttons, line and text edit frames,
// tool tips), drawn from the widget's own palette, which the root fills from the theme. Scroll bars
// are the design system's own (app/ui/mv_scroll_bar.h), given by the environment. A style, rather than a style sheet on the root, so that building a screen does not restyle
// and re-match every widget of the window: only the stock widgets get this style, and a theme switch
// restyles them through the palette the root hands down.

#include <QObject>
#include <QPointer>
#include <QProxyStyle>

class QWidget;

namespace zidurez {

class StockStyle : public QProxyStyle {
    Q_OBJECT
public:
    static constexpr double kButtonRadius = 8;
    static constexpr double kInputRadius = 8;
    static constexpr int kButtonPaddingX = 14;
    static constexpr int kButtonPaddingY = 6;

    // Draws everything else like the application's style.
    StockStyle();

    // Whether the style draws this kind of widget (the others keep the application's style).
    static bool draws(const QWidget *widget);

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;
    QRect subElementRect(SubElement element, const QStyleOption *option, const QWidget *widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;
    void polish(QWidget *widget) override;
    void unpolish(QWidget *widget) override;
};

// Gives the stock widgets inside `root` the style as they are polished (or moved in once polished),
// and dresses the tool tips of the root's widgets in the root's palette and font. Lives as long as
// the root; the style must outlive both.
class StockStyleScope : public QObject {
    Q_OBJECT
public:
    StockStyleScope(QWidget *root, QStyle *style);
    ~StockStyleScope() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool inside(const QWidget *widget) const;
    void adopt(QWidget *widget);
    void adoptTree(QWidget *widget);
    void dressTip(QWidget *tip);

    QPointer<QWidget> m_root;
    QPointer<QStyle> m_style;
    // The widget whose tool tip is about to open, and the last tip dressed.
    QPointer<QWidget> m_tipOwner;
    QPointer<QWidget> m_tip;
};

} // namespace zidurez
