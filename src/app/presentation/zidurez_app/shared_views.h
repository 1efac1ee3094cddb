#pragma once

// Small views several screens share: the load-error view, the empty state, the stale-data notice,
// the placeholder of a tab whose entity is gone, the tappable list row and the product logo.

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

class TabUnavailable : public QWidget {
    Q_OBJECT
public:
    TabUnavailable(const QString &message, std::function<void()> close, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A pressable row at least 48 high: icon, 12 of space, the label.
class MvListRow : public MvPressable {
    Q_OBJECT
public:
    MvListRow(const QString &label, MvGlyph icon, std::function<void()> onTap, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintSurface(QPainter &painter, const QRectF &rect, const MvPressState &state) override;

private:
    QString m_label;
    MvGlyph m_icon;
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
