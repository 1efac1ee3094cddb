#pragma once

// Small pieces the focus board's screens share: the localisation of the engine a widget lives in, a
// tinted text pill, a thin progress bar and the face of the toolbar's filter controls.

#include "app/ui/mv_motion.h"
#include "app/ui/mv_pressable.h"
#include "app/ui/zidurez_palette.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace zidurez {

class AppLocalizations;

// The localisation of the engine that holds `widget` (English without one).
std::shared_ptr<const AppLocalizations> focusL10n(const QWidget *widget);

// A short text on a tinted, rounded fill, with an optional icon; round for a one-letter badge.
class FocusPill : public QWidget {
    Q_OBJECT
public:
    FocusPill(const QString &text, const QColor &foreground, const QColor &background, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    QColor foreground() const { return m_foreground; }
    void setIconName(const QString &icon);
    void setMaxLines(int lines);
    void setRound(bool round);
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return m_maxLines > 1; }
    int heightForWidth(int width) const override;

    // The font it shows its text in.
    QFont pillFont() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_text;
    QColor m_foreground;
    QColor m_background;
    // The palette roles of both, found where the pill is built: a theme change reaches them.
    MvInk m_foregroundInk;
    MvInk m_backgroundInk;
    QString m_icon;
    int m_maxLines = 1;
    bool m_round = false;
};

// A thin bar filled to `ratio` (0 … 1).
class FocusProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit FocusProgressBar(double ratio, QWidget *parent = nullptr);
    double ratio() const { return m_ratio; }
    void setRatio(double ratio);
    QSize sizeHint() const override { return {80, 4}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_ratio;
};

// The face of a toolbar filter: icon, label cut with an ellipsis and, for menus, a chevron. Active
// ones are drawn in the accent; one without an action at half opacity. A cut label shows whole in
// the tooltip, which otherwise is the face's hint.
class FocusFilterButton : public MvPressable {
    Q_OBJECT
public:
    FocusFilterButton(const QString &icon, const QString &label, bool active, bool chevron, QWidget *parent = nullptr);

    QString label() const { return m_label; }
    bool active() const { return m_active; }
    void setLabel(const QString &label);
    void setActive(bool active);
    void setHint(const QString &hint);
    bool labelCut() const;
    QSize sizeHint() const override;

protected:
    void paintSurface(QPainter &painter, const QRectF &rect, const MvPressState &state) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QFont labelFont() const;
    double labelRoom(double width) const;
    void updateTip();

    QString m_hint;
    QString m_icon;
    QString m_label;
    bool m_active;
    bool m_chevron;
    // The look eases between rest, hover and active instead of jumping.
    MvColorAnim m_fill{this};
    MvColorAnim m_border{this};
    MvColorAnim m_content{this};
};

} // namespace zidurez
