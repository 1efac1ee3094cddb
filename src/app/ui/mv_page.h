#pragma once

#include "app/ui/mv_tokens.h"

#include <QMarginsF>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;

namespace zidurez { class MvTextLabel; }

namespace zidurez {

class MvWrapLayout;

// How much of the window the workspace's own bars cover above and below the pages. It is attached to
// a host widget; descendants read it and are told when it changes.
class MvTopInset : public QObject {
    Q_OBJECT
public:
    // Attaches (or updates) the insets on `host`.
    static MvTopInset* attach(QWidget* host, double top, double bottom);
    // The nearest attached insets above `context`, or null.
    static MvTopInset* find(const QWidget* context);
    static double of(const QWidget* context);
    static double bottomOf(const QWidget* context);
    // The room kept free along the left and right edges: floating buttons stand there, and content
    // placed there would be covered by them.
    static double leftOf(const QWidget* context);
    static double rightOf(const QWidget* context);
    // The padding of `box` (a widget inside the page) with its left and right widened, where they
    // are narrower, to the side room as it reaches into the box: what is placed inside it stays
    // clear of the floating buttons.
    static QMarginsF clearOfSides(const QWidget* box, const QMarginsF& padding);
    // The left and right margins, in `box`, of a column at most `maxWidth` wide: centred while that
    // keeps it at least `side` from each edge and out of the side room, else moved away from the
    // room, else narrowed.
    static QMargins centredSides(const QWidget* box, double maxWidth, double side);

    double top() const { return m_top; }
    double bottom() const { return m_bottom; }
    void setInsets(double top, double bottom);
    void setSides(double left, double right);

signals:
    void changed();

private:
    explicit MvTopInset(QWidget* host) : QObject(host) {}
    // The nearest insets' `value`, 0 without any.
    static double valueOf(const QWidget* context, double MvTopInset::*value);
    double m_top = 0;
    double m_bottom = 0;
    double m_left = 0;
    double m_right = 0;
};

// Keeps the margins of `centre`, the layout of a scroll view's content that centres one column at
// most `maxWidth` wide, clear of the frame's bars and of the floating buttons' side room, as the
// insets arrive and change and as the content is resized. `padding` answers the page's own padding
// at the moment (its left is kept from both edges). Lives as a child of `page`.
void mvFollowPageInsets(QWidget* page, QHBoxLayout* centre, double maxWidth,
                        std::function<QMarginsF(const QWidget* page)> padding);
// The same with `side` from each edge, 24 from the top (28 below the top bar) and `bottom` above
// the bottom inset.
void mvFollowPageInsets(QWidget* page, QHBoxLayout* centre, double maxWidth, int side, int bottom);

// A page the workspace keeps while the user is on another view or tab: put aside (hidden, not
// deleted), so going back shows it as it was left, with its scroll, focus and choices. Its screens
// do no work for the changes made meanwhile and catch up, by key, when the page is shown again.
// The maker of a page marks it when all of its screens defer their work that way.
void mvMarkKeptWhileAway(QWidget* page);
bool mvKeptWhileAway(const QWidget* page);
// The workspace puts a page aside before hiding it and takes it back before showing it again.
void mvSetPageAside(QWidget* page, bool aside);
// True while `widget` lies in a page put aside: `work` then runs once, when the widget is shown
// again (a later call replaces the work not yet done). False otherwise, and the caller works now.
bool mvDeferWhileAside(QWidget* widget, std::function<void()> work);

// The standard page padding and a centred column of limited width.
class MvPageBody : public QWidget {
    Q_OBJECT
public:
    static constexpr double narrowBelow = 640;

    MvPageBody(QWidget* child, double maxWidth, QWidget* parent = nullptr);

    // Edge insets for a page's scroll view, by window width; the insets default to MvTopInset's.
    static QMarginsF padding(const QWidget* context, std::optional<double> topInset = std::nullopt,
                             std::optional<double> bottomInset = std::nullopt);
    static QMarginsF paddingFor(double windowWidth, double topInset, double bottomInset);
    static bool isNarrow(const QWidget* context);

    QWidget* child() const { return m_child; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> m_child;
    double m_maxWidth;
};

// Overline, title, subtitle, actions and an optional bottom widget of a full page.
class MvPageHeader : public QWidget {
    Q_OBJECT
public:
    explicit MvPageHeader(const QString& title, QWidget* parent = nullptr);

    void setIcon(std::optional<MvGlyph> icon);
    void setOverline(std::optional<QString> overline);
    void setSubtitle(std::optional<QString> subtitle);
    void setActions(const QList<QWidget*>& actions);
    void setBottom(QWidget* bottom);

    bool isNarrowLayout() const { return m_narrow; }
    MvTextLabel* titleLabel() const { return m_title; }
    QWidget* actionsBox() const { return m_actions; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void restyle();
    void watchWindow();

    bool m_narrow = false;
    std::optional<MvGlyph> m_icon;
    QLabel* m_overline = nullptr;
    QLabel* m_iconLabel = nullptr;
    MvTextLabel* m_title = nullptr;
    MvTextLabel* m_subtitle = nullptr;
    QWidget* m_textBlock = nullptr;
    QWidget* m_actions = nullptr;
    MvWrapLayout* m_actionsLayout = nullptr;
    QPointer<QWidget> m_bottom;
    QPointer<QWidget> m_watchedWindow;
};

} // namespace zidurez
