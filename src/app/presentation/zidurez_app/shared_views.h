#pragma once

// Small views several screens share: the load-error view, the empty state, the stale-data notice,
// and the product logo. The tappable list row is the design kit's MvListRow; the page of a tab
// whose entity is gone lives with the tab layer.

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
