#pragma once

// Small views several screens share: the load-error view, the empty state, the stale-data notice,
// the tappable list row of the state chooser and the product logo. The page of a tab whose entity
// is gone lives with the tab layer.

#include "app/ui/mv_pressable.h"
#include "app/ui/mv_tokens.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace zidurez {

class MvButton;
class MvTextLabel;

// "We couldn't load the data." in the current language.
QString couldNotLoadText();

class ErrorView : public QWidget {
    Q_OBJECT
public:
    ErrorView(std::optional<QString> message, std::function<void()> retry, QWidget *parent = nullptr);
    QString shownMessage() const;

private:
    MvTextLabel *m_message = nullptr;
};

class EmptyView : public QWidget {
    Q_OBJECT
public:
    EmptyView(MvGlyph icon, const QString &message, QWidget *parent = nullptr);
};

class StaleNotice : public QWidget {
    Q_OBJECT
public:
    StaleNotice(std::optional<QString> message, std::function<void()> retry, QWidget *parent = nullptr);
    QString shownMessage() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MvTextLabel *m_message = nullptr;
};

// A tappable row of a chooser: an icon, 12 of space and the label in 13-point text, at least 48
// high with 16 of room on both sides; a rounded hover fill while the pointer is over it or it has
// the keyboard focus. A tap (or Enter, Space) runs its action.
class TapListRow : public MvPressable {
    Q_OBJECT
public:
    TapListRow(const QString &label, QWidget *icon, std::function<void()> onTap, QWidget *parent = nullptr);

    QString label() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintSurface(QPainter &painter, const QRectF &rect, const MvPressState &state) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int px(double logical) const;
    void arrange();

    QWidget *m_icon = nullptr;
    MvTextLabel *m_label = nullptr;
};

// The horizontal product logo: white artwork on dark palettes, black on light ones, 140 wide,
// scaled down into the box its parent gives.
class Brand : public QWidget {
    Q_OBJECT
public:
    explicit Brand(QWidget *parent = nullptr);
    // The asset for the palette's darkness.
    static QString assetFor(bool dark);
    QString currentAsset() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace zidurez
