#pragma once

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <optional>

class QPainter;

namespace zidurez {

class MvDialogRoute;

// The window behind a modal page, as a blurred picture: widgets cannot blur what lies below them
// live. The page hands over its resizes and palette changes; the picture is taken again whenever
// the page gets a new size and once a theme change has faded in.
class BlurredBackdrop {
public:
    // `page` covers the window of `route`; `sigma` is the blur's standard deviation.
    BlurredBackdrop(QWidget *page, MvDialogRoute *route, double sigma);

    void resized();
    void paletteChanged();
    // The picture over `rect`, a little darker than the window.
    void paint(QPainter &painter, const QRect &rect) const;

    const QImage &image() const { return m_image; }
    int takes() const { return m_takes; }

private:
    void take();

    QWidget *m_page;
    QPointer<MvDialogRoute> m_route;
    double m_sigma;
    QImage m_image;
    QSize m_size;
    // The theme the picture was taken in.
    QString m_theme;
    int m_takes = 0;
};

// The page of the task tools' modal dialogs inside a dialog route: it covers the window and holds
// one card, centred with a margin of 24 on windows at least 600 wide and at the bottom edge without
// margin on narrower ones. A press outside the card closes the route when the route may be dismissed.
// With `blurBackdrop`, the window behind is shown as a blurred picture, taken again whenever the
// window is resized and once a theme change has faded in (widgets cannot blur what lies below them
// live).
class TaskToolSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr double blurSigma = 6;

    TaskToolSheet(MvDialogRoute &route, QWidget *card, int maxWidth, bool blurBackdrop);

    QWidget *card() const { return m_card; }
    QRect cardRect() const;
    bool bottomSheet() const;
    const QImage &backdrop() const;
    int backdropTakes() const { return m_backdrop ? m_backdrop->takes() : 0; }

    QSize sizeHint() const override;
    // Sizes and places the card again, from its height for the width it gets.
    void place();

    // A Gaussian-like blur (three box passes) of `image` with the given standard deviation.
    static QImage blurred(const QImage &image, double sigma);
    // The window as drawn without the routes above it (`exclude` and everything raised after it).
    static QImage windowPicture(QWidget *window, const QWidget *exclude);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    // A theme change retakes the blurred window behind the card once its fade has ended.
    void changeEvent(QEvent *event) override;

private:
    QPointer<MvDialogRoute> m_route;
    QPointer<QWidget> m_card;
    int m_maxWidth;
    std::optional<BlurredBackdrop> m_backdrop;
};

} // namespace zidurez
