#pragma once

#include "app/presentation/zidurez_app/tab_navigator.h"

#include <QList>
#include <QWidget>

#include <functional>

namespace zidurez {

// A plain row of the window's tabs: click to select, the cross or a middle click to close, drag
// sideways to reorder (the home tab stays first), and a context menu with "Close tab" and, where
// view windows exist, "Open in new window".
class WorkspaceTabStrip : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(int uid)> select;
        std::function<void(int uid)> close;
        std::function<void(int from, int to)> reorder;
        std::function<void(int uid)> moveToWindow;
        std::function<bool()> canMoveToWindow;
    };

    static constexpr int kHeight = 36;

    explicit WorkspaceTabStrip(QWidget *parent = nullptr);
    void setActions(Actions actions) { m_actions = std::move(actions); }
    void setItems(const QList<WorkspaceTabBarItem> &items, int activeUid);
    QList<WorkspaceTabBarItem> items() const { return m_items; }
    int activeUid() const { return m_activeUid; }

    // Geometry of a tab and of its close cross, for painting, hit tests and tests.
    QRect tabRect(int index) const;
    QRect closeRect(int index) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int indexAt(const QPoint &point) const;
    int tabWidth() const;

    Actions m_actions;
    QList<WorkspaceTabBarItem> m_items;
    int m_activeUid = 0;
    int m_hover = -1;
    int m_pressed = -1;
    int m_dragFrom = -1;
    QPoint m_pressPoint;
};

} // namespace zidurez
