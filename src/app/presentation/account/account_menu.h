#pragma once

// The account menu of the workspace frame's avatar: who is signed in, "Settings", "Check for
// updates…" where the host has an updater, "Sign out" ("Exit demo" in the demo) and the version
// line. It performs nothing itself: the frame carries out the chosen action.

#include "app/models/zidurez_user.h"
#include "app/ui/mv_pressable.h"
#include "app/ui/mv_tokens.h"

#include <QRectF>
#include <QSizeF>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace zidurez {

enum class AccountMenuAction { logout, checkUpdates, settings };

// Narrower windows than this get the menu as a sheet from the bottom.
inline constexpr double kAccountMenuCompactBelow = 600;

// The panel's place below the avatar, right-aligned with it (the layout of a wide window): at most
// (screen − 16) in each direction; x = anchor right − panel width, kept 8 from both edges; y = 8
// below the anchor, or against the bottom margin when it does not fit (never above 8).
QRectF accountMenuAnchorRight(const QRectF &anchor, QSizeF panel, QSizeF screen);
// The letter of the avatars: the first character of the trimmed name upper-cased, or the product's
// initial for an empty name or no user.
QString accountInitial(const std::optional<ZidurezUser> &user);

// One row of the menu: an icon, a gap of 10 and the label; the second fill while hovered or focused.
class AccountMenuRow : public MvPressable {
    Q_OBJECT
public:
    AccountMenuRow(MvGlyph icon, const QString &label, std::function<void()> onTap, QWidget *parent = nullptr);
    QString label() const { return m_label; }
    QSize sizeHint() const override;

protected:
    void paintSurface(QPainter &painter, const QRectF &rect, const MvPressState &state) override;

private:
    MvGlyph m_icon;
    QString m_label;
};

class AccountMenuPanel : public QWidget {
    Q_OBJECT
public:
    AccountMenuPanel(std::optional<ZidurezUser> user, bool demo, bool compact, bool macUpdates,
                     std::function<void(AccountMenuAction)> onSelected, QWidget *parent = nullptr);

    bool compact() const { return m_compact; }
    // The panel's size in a window of `screen` size.
    QSize panelSize(QSizeF screen) const;
    QList<AccountMenuRow *> rows() const { return m_rows; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool m_compact;
    class QScrollArea *m_scroll = nullptr;
    QList<AccountMenuRow *> m_rows;
};

// Opens the menu from `trigger` (its rectangle is the anchor); none when it was dismissed.
QCoro::Task<std::optional<AccountMenuAction>> showAccountMenu(QWidget *trigger, std::optional<ZidurezUser> user,
                                                              bool demo = false, bool macUpdates = false);

} // namespace zidurez
