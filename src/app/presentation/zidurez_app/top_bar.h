#pragma once

// The workspace frame's top chrome: the gradient, the bar with the logo, the view links and the
// "More" menu, the sync state, the search control, the sync button and the account avatar, and the
// error banner with "Retry" below it.

#include "app/ui/mv_menu.h"
#include "app/ui/mv_pressable.h"
#include "app/ui/mv_tokens.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QPainter;

namespace zidurez {

class MvTicker;

class GlassPanel;
class OverlayBackdrop;
class MvButton;
class MvIconButton;
class MvTextLabel;
class WorkspaceFrame;

// Shows a menu of views at `anchor`; the chosen one becomes the frame's view while it still exists.
QCoro::Task<> pickView(QPointer<WorkspaceFrame> frame, QPointer<QWidget> anchor, QList<MvMenuItem> items,
                       MvMenuOptions options);

// One view link of the bar.
class TopLink : public MvPressable {
    Q_OBJECT
public:
    TopLink(QWidget *parent = nullptr);
    void set(const QString &label, int view, std::optional<MvGlyph> icon, bool showLabel, bool active);
    int view() const { return m_view; }
    bool active() const { return m_active; }
    bool labelShown() const { return m_showLabel; }
    QString label() const { return m_label; }
    QSize sizeHint() const override;
    // What a secondary (right) click does; none ignores it.
    void setOnSecondary(std::function<void()> action) { m_onSecondary = std::move(action); }

protected:
    void paintSurface(QPainter &painter, const QRectF &rect, const MvPressState &state) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    std::function<void()> m_onSecondary;
    QString m_label;
    int m_view = 0;
    std::optional<MvGlyph> m_icon;
    bool m_showLabel = true;
    bool m_active = false;
    MvColorAnim m_fill{this};
};

// The sync state in a 15 × 15 box with its label as tool tip.
class SyncIndicator : public QWidget {
    Q_OBJECT
public:
    explicit SyncIndicator(QWidget *parent = nullptr);
    ~SyncIndicator() override;
    void setState(int state, const QString &label);
    int state() const { return m_state; }
    QSize sizeHint() const override { return size(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_state = 0;
    // What is drawn: the state, or while it fades out after "saved", the one before.
    int m_shown = 0;
    MvValueAnim m_opacity{this, 0};
    std::unique_ptr<MvTicker> m_ticker;
};

// The round avatar with the user's initial.
class AccountAvatar : public MvPressable {
    Q_OBJECT
public:
    explicit AccountAvatar(QWidget *parent = nullptr);
    void setInitial(const QString &initial);
    QString initial() const { return m_initial; }
    QSize sizeHint() const override;

protected:
    void paintSurface(QPainter &painter, const QRectF &rect, const MvPressState &state) override;

private:
    QString m_initial;
};

// The wide search field of windows 1100 or more wide.
class SearchField : public MvPressable {
    Q_OBJECT
public:
    explicit SearchField(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    // "⌘O" on macOS, else "Ctrl O".
    static QString keyHint();

protected:
    void paintSurface(QPainter &painter, const QRectF &rect, const MvPressState &state) override;
};

class TopBar : public QWidget {
    Q_OBJECT
public:
    TopBar(WorkspaceFrame *frame, QWidget *parent = nullptr);
    void refresh();

    QList<TopLink *> links() const { return m_links; }
    TopLink *moreLink() const { return m_more; }
    SyncIndicator *syncIndicator() const { return m_sync; }
    MvIconButton *syncButton() const { return m_syncButton; }
    QWidget *searchControl() const;
    AccountAvatar *avatar() const { return m_avatar; }
    // The invitations button, shown on the canvas below 768 wide (wider, the canvas shows its own).
    QWidget *invitationsButton() const { return m_invitations; }
    double barHeight() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutBar();
    void pressLink(int view);
    void pressMore();
    // The menu of a link's secondary click: "Open in new window" for its view.
    void offerWindow(TopLink *link);

    QPointer<WorkspaceFrame> m_frame;
    GlassPanel *m_logoPanel = nullptr;
    QWidget *m_brand = nullptr;
    GlassPanel *m_linksPanel = nullptr;
    QList<TopLink *> m_links;
    TopLink *m_more = nullptr;
    SyncIndicator *m_sync = nullptr;
    GlassPanel *m_actionsPanel = nullptr;
    QWidget *m_tutorials = nullptr;
    QWidget *m_invitations = nullptr;
    SearchField *m_searchField = nullptr;
    MvIconButton *m_searchIcon = nullptr;
    MvIconButton *m_syncButton = nullptr;
    AccountAvatar *m_avatar = nullptr;
};

// The gradient, the bar and the error banner.
class TopOverlay : public QWidget {
    Q_OBJECT
public:
    TopOverlay(WorkspaceFrame *frame, QWidget *parent = nullptr);
    void refresh();
    // Zen mode's fade of the bar and the gradient behind it (see OverlayBackdrop::fade).
    void setFade(double opacity, bool passive);
    TopBar *bar() const { return m_bar; }
    QWidget *errorBanner() const { return m_banner; }
    // The height the overlay takes: the bar, plus the banner when shown.
    int overlayHeight() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void paintGradient(QPainter &painter) const;

    QPointer<WorkspaceFrame> m_frame;
    OverlayBackdrop *m_backdrop = nullptr;
    TopBar *m_bar = nullptr;
    QWidget *m_banner = nullptr;
    MvTextLabel *m_bannerText = nullptr;
    MvButton *m_retry = nullptr;
};

} // namespace zidurez
