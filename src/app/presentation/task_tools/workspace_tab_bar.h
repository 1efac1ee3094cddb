#pragma once

// The strip of workspace tabs along the top of a workspace window: a fixed Home tab, then the open
// task, document and group tabs. Select by click, close by the cross, a middle click or the menu,
// reorder by dragging sideways, open in a new window by dragging out of the window. The empty part
// of the bar stands for the window's title bar.

#include <QHash>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace zidurez {

class DragSession;
class MvFlag;
class MvMacWindow;
class MvWindowDragArea;

// What the bar shows for one tab.
enum class TabBarIcon { home, task, document, group };
struct WorkspaceTabBarItem {
    int uid = 0;
    QString title;
    TabBarIcon icon = TabBarIcon::home;
    // False only for the Home tab: only closable tabs have a close button, a menu and drag gestures.
    bool closable = false;
};

// True when the position lies outside a window of that size; a position on an edge is inside.
bool isOutsideWindow(QPointF position, QSizeF size);

// The slots of n tabs in `available` width: the Home tab 92 wide at 0, the others w wide after it;
// every width zoomed by the interface scale.
struct WorkspaceTabSlots {
    static constexpr double homeWidth = 92;
    static constexpr double minWidth = 112;
    static constexpr double maxWidth = 208;

    int count = 0;
    double scale = 1;
    // The width left for the strip minus 32, not below 0.
    double room = 0;
    double tabWidth = maxWidth;

    static WorkspaceTabSlots compute(int count, double available, double scale = 1);
    double home() const { return homeWidth * scale; }
    double x(int index) const { return index == 0 ? 0 : home() + (index - 1) * tabWidth; }
    double width(int index) const { return index == 0 ? home() : tabWidth; }
    double stripWidth() const { return count == 0 ? 0 : home() + (count - 1) * tabWidth; }
    // The furthest right a dragged tab's left edge may go.
    double rightLimit() const { return count <= 1 ? 0 : home() + (count - 2) * tabWidth; }
};

class WorkspaceTabBar : public QWidget {
    Q_OBJECT
public:
    // At 100 %; the bar zooms them with the interface.
    static constexpr int kHeight = 40;
    static constexpr int kStripHeight = 34;
    static constexpr int kTopInset = 6;

    struct Actions {
        std::function<void(int uid)> onSelect;
        std::function<void(int uid)> onClose;
        std::function<void(int from, int to)> onReorder;
        // Absent (empty) while tabs cannot move to new windows.
        std::function<void(int uid)> onDetach;
        std::function<void(int uid)> onOpenInWindow;
    };

    explicit WorkspaceTabBar(QWidget* parent = nullptr);
    ~WorkspaceTabBar() override;

    void setItems(const QList<WorkspaceTabBarItem>& items, int activeUid);
    QList<WorkspaceTabBarItem> items() const { return m_items; }
    int activeUid() const { return m_activeUid; }
    void setActions(Actions actions);
    const Actions& actions() const { return m_actions; }
    // The interface scale: the tabs, their texts and icons zoom with it, while the left inset keeps
    // the window's own buttons (which do not zoom) free at any scale.
    void setInterfaceScale(double scale);
    double interfaceScale() const { return m_scale; }
    // A length of the bar's design, at the bar's scale.
    int px(double logical) const;
    int barHeight() const { return px(kHeight); }
    int stripHeight() const { return px(kStripHeight); }

    // Layout, as the widgets are placed now.
    int leftInset() const;
    WorkspaceTabSlots tabSlots() const;
    // The strip's visible part (in bar coordinates) and how far it is scrolled.
    QRect stripRect() const;
    double scrollOffset() const { return m_scroll; }
    // The widget of a tab ("workspace-tab-<uid>"), or null.
    QWidget* tab(int uid) const;

    // The running tab drag.
    std::optional<int> dragUid() const { return m_dragUid; }
    double dragX() const { return m_dragX; }
    bool outside() const { return m_outside; }

    // The drag steps, as the tabs' pan gestures call them (`global` is the pointer on screen).
    void panStart(int uid);
    void panUpdate(double dx, QPoint global);
    void panEnd();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class WorkspaceTabChip;
    void relayout(bool animate = true);
    void watchFullScreen();
    bool fullScreen() const;
    int indexOf(int uid) const;
    void openMenu(int uid, QWidget* anchor);
    DragSession* startDrag(int uid, QWidget* tab, QPoint press);

    Actions m_actions;
    QList<WorkspaceTabBarItem> m_items;
    int m_activeUid = 0;
    double m_scale = 1.0;
    double m_scroll = 0;
    std::optional<int> m_dragUid;
    double m_dragX = 0;
    bool m_outside = false;
    int m_lastGlobalX = 0;
    MvWindowDragArea* m_dragArea = nullptr;
    QWidget* m_viewport = nullptr;
    QWidget* m_content = nullptr;
    QLabel* m_hint = nullptr;
    QHash<int, QPointer<QWidget>> m_tabs;
    QPointer<MvFlag> m_fullScreen;
    QPointer<MvMacWindow> m_macWindow;
};

} // namespace zidurez
