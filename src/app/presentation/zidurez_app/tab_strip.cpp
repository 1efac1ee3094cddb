/*
 * Lays out and paints one row of tabs and turns mouse input into calls of the installed actions.
 * Painting, hit tests and dragging take their geometry from tabWidth() and tabRect(), so a tab is
 * clicked exactly where it is drawn. The strip changes neither the tab list nor the active tab
 * itself: a press or a drag reports a uid or two indexes, and the owner answers with setItems().
 * Hover, press and drag state are indexes into the current list, while the select, close and move
 * actions get uids.
 */
#include "app/presentation/zidurez_app/tab_strip.h"

#include "app/ui/zidurez_palette.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace zidurez {

namespace {
constexpr int kMaxTabWidth = 200;
constexpr int kMinTabWidth = 72;
constexpr int kGap = 4;
constexpr int kPad = 10;
constexpr int kCross = 16;

// A short mark before the label; the full icon set arrives with the complete tab bar.
QString iconMark(TabBarIcon icon) {
    switch (icon) {
    case TabBarIcon::home:
        return QStringLiteral("⌂");
    case TabBarIcon::task:
        return QStringLiteral("☐");
    case TabBarIcon::document:
        return QStringLiteral("▤");
    case TabBarIcon::group:
        return QStringLiteral("▦");
    }
    // Reached when the value is none of the enumerators; without a default case a compiler can
    // still warn about a new icon that has no mark.
    return {};
}
} // namespace

WorkspaceTabStrip::WorkspaceTabStrip(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("workspace-tab-strip"));
    // Without tracking, Qt sends move events only while a button is held, and the hover fill and
    // cross would not follow the pointer.
    setMouseTracking(true);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void WorkspaceTabStrip::setItems(const QList<WorkspaceTabBarItem> &items, int activeUid) {
    m_items = items;
    m_activeUid = activeUid;
    // A shorter list can leave the hover index past the end; an index still in range stays and
    // marks whichever tab is there now until the pointer moves.
    if (m_hover >= m_items.size())
        m_hover = -1;
    updateGeometry();
    update();
}

QSize WorkspaceTabStrip::sizeHint() const { return {int(m_items.size()) * (kMaxTabWidth + kGap), kHeight}; }

int WorkspaceTabStrip::tabWidth() const {
    const int n = std::max<int>(1, int(m_items.size()));
    // n tabs have n + 1 gaps around them. At 800 wide, 5 tabs get (800 - 24) / 5 = 155 each; at
    // 300 wide they would get 55, are raised to 72, and the last ones run past the right edge. An
    // empty strip counts as one tab, which avoids dividing by zero.
    const int fit = (width() - kGap * (n + 1)) / n;
    return std::clamp(fit, kMinTabWidth, kMaxTabWidth);
}

QRect WorkspaceTabStrip::tabRect(int index) const {
    const int w = tabWidth();
    return {kGap + index * (w + kGap), 4, w, kHeight - 8};
}

QRect WorkspaceTabStrip::closeRect(int index) const {
    // The empty rectangle contains no point, so callers may pass a tab without a cross and simply
    // miss.
    if (index < 0 || index >= m_items.size() || !m_items[index].closable)
        return {};
    const QRect tab = tabRect(index);
    return {tab.right() - kPad - kCross + 4, tab.center().y() - kCross / 2, kCross, kCross};
}

int WorkspaceTabStrip::indexAt(const QPoint &point) const {
    // The gaps between tabs belong to no tab: a point there gives -1, as does the free space after
    // the last one.
    for (int i = 0; i < m_items.size(); ++i) {
        if (tabRect(i).contains(point))
            return i;
    }
    return -1;
}

void WorkspaceTabStrip::paintEvent(QPaintEvent *) {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), palette.background);
    for (int i = 0; i < m_items.size(); ++i) {
        const WorkspaceTabBarItem &item = m_items[i];
        const QRect box = tabRect(i);
        const bool active = item.uid == m_activeUid;
        QPainterPath path;
        path.addRoundedRect(QRectF(box), 8, 8);
        if (active)
            painter.fillPath(path, palette.surface);
        else if (i == m_hover)
            painter.fillPath(path, palette.hover);
        if (active) {
            painter.setPen(QPen(palette.border, 1));
            painter.drawPath(path);
        }
        QRect text = box.adjusted(kPad, 0, -kPad, 0);
        // The room for the cross is kept even while it is not drawn, so the label does not shift
        // or elide differently on hover.
        if (item.closable)
            text.setRight(closeRect(i).left() - 4);
        painter.setPen(active ? palette.text : palette.textSecondary);
        const QString label = iconMark(item.icon) + QLatin1Char(' ') + item.label;
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                         fontMetrics().elidedText(label, Qt::ElideRight, text.width()));
        if (item.closable && (active || i == m_hover)) {
            const QRectF cross = QRectF(closeRect(i)).adjusted(4, 4, -4, -4);
            painter.setPen(QPen(palette.textSecondary, 1.4));
            painter.drawLine(cross.topLeft(), cross.bottomRight());
            painter.drawLine(cross.topRight(), cross.bottomLeft());
        }
    }
}

void WorkspaceTabStrip::mousePressEvent(QMouseEvent *event) {
    m_pressed = indexAt(event->position().toPoint());
    m_pressPoint = event->position().toPoint();
    m_dragFrom = -1;
    if (m_pressed < 0)
        return;
    if (event->button() == Qt::MiddleButton) {
        if (m_items[m_pressed].closable && m_actions.close)
            m_actions.close(m_items[m_pressed].uid);
        // The press is forgotten after a close, so moving on with the button down cannot drag
        // whichever tab has taken this index.
        m_pressed = -1;
        return;
    }
    if (event->button() != Qt::LeftButton) {
        m_pressed = -1;
        return;
    }
    if (closeRect(m_pressed).contains(m_pressPoint)) {
        if (m_actions.close)
            m_actions.close(m_items[m_pressed].uid);
        m_pressed = -1;
        return;
    }
    // Selection happens on the press, not the release. m_pressed stays set, and the same press can
    // go on as a drag.
    if (m_actions.select)
        m_actions.select(m_items[m_pressed].uid);
}

void WorkspaceTabStrip::mouseMoveEvent(QMouseEvent *event) {
    const QPoint point = event->position().toPoint();
    const int hover = indexAt(point);
    if (hover != m_hover) {
        m_hover = hover;
        update();
    }
    // Dragging a tab over a neighbour's middle swaps them; the home tab neither moves nor is passed.
    if (m_pressed <= 0 || !(event->buttons() & Qt::LeftButton))
        return;
    // The 6 pixel threshold holds only until the drag starts; after that m_dragFrom is set and
    // small moves count too.
    if (m_dragFrom < 0 && (point - m_pressPoint).manhattanLength() < 6)
        return;
    m_dragFrom = m_pressed;
    const int w = tabWidth() + kGap;
    // The slot under the pointer, from whole steps of tab plus gap: with 155 wide tabs, x = 330
    // gives 326 / 159 = 2. The lower bound of 1 keeps slot 0 for the home tab.
    const int target = std::clamp((point.x() - kGap) / std::max(1, w), 1, int(m_items.size()) - 1);
    if (target != m_pressed && m_actions.reorder) {
        const int from = m_pressed;
        // The pressed index follows the tab before the callback runs, so later moves compare with
        // its new place and do not report the same swap again.
        m_pressed = target;
        m_actions.reorder(from, target);
    }
}

void WorkspaceTabStrip::mouseReleaseEvent(QMouseEvent *) {
    m_pressed = -1;
    m_dragFrom = -1;
}

void WorkspaceTabStrip::leaveEvent(QEvent *) {
    m_hover = -1;
    update();
}

void WorkspaceTabStrip::contextMenuEvent(QContextMenuEvent *event) {
    const int index = indexAt(event->pos());
    if (index < 0 || !m_items[index].closable)
        return;
    // The uid and the actions are copied because exec() runs its own event loop, in which the
    // items or the actions may be replaced while the menu is open.
    const int uid = m_items[index].uid;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("workspace-tab-menu"));
    if (m_actions.canMoveToWindow && m_actions.canMoveToWindow() && m_actions.moveToWindow) {
        const auto move = m_actions.moveToWindow;
        menu.addAction(QCoreApplication::translate("WorkspaceTabs", "Open in new window"), this, [move, uid] { move(uid); });
    }
    if (m_actions.close) {
        const auto close = m_actions.close;
        menu.addAction(QCoreApplication::translate("WorkspaceTabs", "Close tab"), this, [close, uid] { close(uid); });
    }
    menu.exec(event->globalPos());
}

} // namespace zidurez
