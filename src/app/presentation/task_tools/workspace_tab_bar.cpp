/*
 * Draws a row of workspace tabs beside the window's buttons and lets them be selected, closed,
 * scrolled, reordered and dragged out. The owner hands over the list and the active uid through
 * setItems; one chip per uid is kept in m_tabs, and relayout turns the slots computed for the
 * present width into positions. User input does not change the list here: clicks, drags and menu
 * choices become calls of the handlers in m_actions, and the bar shows the outcome once the owner
 * passes a new list. A drag lives in m_dragUid, m_dragX and m_outside, which relayout reads, so it
 * must run after they change.
 */
#include "app/presentation/task_tools/workspace_tab_bar.h"

#include "app/core/detach.h"
#include "app/presentation/ui/zidurez_icon.h"
#include "app/state/entity_open.h"
#include "app/ui/drag/drag_kit.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_mac_title_strip.h"
#include "app/ui/mv_menu.h"
#include "app/ui/mv_motion.h"
#include "app/ui/mv_tokens.h"
#include "app/ui/zidurez_palette.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QWheelEvent>

#include <cmath>

namespace zidurez {

namespace {

// Logical pixels, multiplied by the interface scale where they are used; kWindowButtons is the
// exception and is taken as it is. This reserve stays free of tabs at the right end, so part of
// the drag area remains uncovered even when the tabs overflow.
constexpr double kStripReserve = 32;
constexpr double kWindowButtons = 78;
constexpr double kFullScreenInset = 8;
constexpr int kHintRight = 12;
constexpr int kPadX = 10;
constexpr int kIcon = 14;
// Side of the button that takes the press; the cross is drawn 12 wide with 4 around it.
constexpr int kClose = 20;
constexpr Duration kSlide = std::chrono::milliseconds(150);
constexpr const char* kTabDragKind = "workspace-tab";

QString iconName(TabBarIcon icon) {
    switch (icon) {
    case TabBarIcon::home:
        return QStringLiteral("layout-dashboard");
    case TabBarIcon::task:
        return QStringLiteral("check-square");
    case TabBarIcon::document:
        return QStringLiteral("file-text");
    case TabBarIcon::group:
        return QStringLiteral("folder");
    }
    // The switch has no default label, so a compiler can warn about an enumerator without a case;
    // this line serves values that match none.
    return QStringLiteral("circle");
}

void paintIcon(QPainter& painter, const QWidget* on, const QString& name, const QRectF& box, const QColor& color) {
    const qreal ratio = on->devicePixelRatioF();
    // Rendered in device pixels and rounded up, so the picture is not enlarged when drawn: a box
    // 17.5 wide at a ratio of 1.5 needs 26.25 and gets 27.
    const int side = int(std::ceil(box.width() * ratio));
    painter.drawImage(box, ZidurezIcon::render(name, QSize(side, side), color));
}

// The cross of a closable tab: visible while its tab is hovered or active.
class TabCloseButton : public QWidget {
public:
    explicit TabCloseButton(QWidget* tab) : QWidget(tab), m_opacity(this, 0) {
        setFixedSize(kClose, kClose);
        setCursor(Qt::PointingHandCursor);
    }

    std::function<void()> onClick;
    // A factor on top of the fade, lowered by the tab while it is dragged out of the window. It is
    // a plain field, so whoever changes it has to call update().
    double dim = 1.0;
    // The interface scale it is drawn at.
    void setScale(double scale) {
        if (scale == m_scale) return;
        m_scale = scale;
        const int side = int(std::lround(kClose * scale));
        setFixedSize(side, side);
        update();
    }

    // Starts a fade instead of switching at once. The mouse handlers look at the fade's target, so
    // a cross that is fading out stops taking presses as soon as it is told to hide.
    void setShown(bool shown) { m_opacity.resolve(shown ? 1 : 0, MvMotion::d(this, kSlide), MvCurve::easeInOut); }
    double opacity() const { return m_opacity.value(); }

protected:
    void paintEvent(QPaintEvent*) override {
        const double opacity = m_opacity.value() * dim;
        if (opacity <= 0)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(opacity);
        const ZidurezPalette palette = ZidurezPalette::of(this);
        const double s = m_scale;
        if (m_hovered) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), 5 * s, 5 * s);
            painter.fillPath(path, palette.hover);
        }
        paintIcon(painter, this, QStringLiteral("x"), QRectF(4 * s, 4 * s, 12 * s, 12 * s), palette.textSecondary);
    }
    void enterEvent(QEnterEvent*) override {
        m_hovered = true;
        update();
    }
    void leaveEvent(QEvent*) override {
        m_hovered = false;
        update();
    }
    void mousePressEvent(QMouseEvent* event) override {
        // Only a visible cross takes the press; an invisible one lets the tab have it.
        if (event->button() != Qt::LeftButton || m_opacity.target() <= 0) {
            event->ignore();
            return;
        }
        event->accept();
    }
    // Acts on release within the button, so pressing it and moving off before letting go cancels
    // the close. The handler is called last, as it can lead to the tab being removed.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && m_opacity.target() > 0 && rect().contains(event->position().toPoint()) &&
            onClick)
            onClick();
    }

private:
    MvValueAnim m_opacity;
    bool m_hovered = false;
    double m_scale = 1;
};

} // namespace

namespace {

QString closeTip() {
    return QCoreApplication::translate("WorkspaceTabs", "Close tab (%1)").arg(entityShortcut(QStringLiteral("W")));
}

QString dropHint() { return QCoreApplication::translate("WorkspaceTabs", "Drop to open in a new window"); }

} // namespace

// One tab of the bar, kept by uid across rebuilds so that it can slide to a new slot.
class WorkspaceTabChip : public QWidget {
public:
    // The chip starts transparent and fades in. Its position is driven by m_x, whose steps move
    // the widget.
    WorkspaceTabChip(WorkspaceTabBar* bar, QWidget* parent, const WorkspaceTabBarItem& item)
        : QWidget(parent), m_bar(bar), m_item(item), m_x(this, 0), m_fade(this, 0) {
        setObjectName(QStringLiteral("workspace-tab-%1").arg(item.uid));
        setCursor(Qt::PointingHandCursor);
        setMouseTracking(true);
        m_fade.resolve(1, MvMotion::d(this, kSlide), MvCurve::easeInOut);
        m_x.onStep = [this] { move(int(std::lround(m_x.value())), 0); };
        auto* gesture = new DragGesture(this);
        gesture->onClick = [this] {
            if (m_bar->m_actions.onSelect)
                m_bar->m_actions.onSelect(m_item.uid);
        };
        // A tab that cannot be closed yields no session, so it cannot be dragged either. The press
        // is passed on because startDrag measures the first movement from it.
        gesture->start = [this](QPoint press, QPoint) -> DragSession* {
            if (!m_item.closable)
                return nullptr;
            return m_bar->startDrag(m_item.uid, this, press);
        };
        setItem(item);
    }

    const WorkspaceTabBarItem& item() const { return m_item; }

    // Runs at creation and again when a new list still holds the tab. The cross is made or deleted
    // as closable changes. Its handler can capture the uid by value because a chip keeps its uid
    // for life: m_tabs finds it by that key.
    void setItem(const WorkspaceTabBarItem& item) {
        m_item = item;
        if (item.closable && !m_close) {
            m_close = new TabCloseButton(this);
            m_close->setObjectName(QStringLiteral("workspace-tab-close-%1").arg(item.uid));
            m_close->setToolTip(closeTip());
            const int uid = item.uid;
            m_close->onClick = [this, uid] {
                if (m_bar->m_actions.onClose)
                    m_bar->m_actions.onClose(uid);
            };
        } else if (!item.closable && m_close) {
            delete m_close;
            m_close = nullptr;
        }
        refreshClose();
        update();
    }

    void setActive(bool active) {
        if (active == m_active)
            return;
        m_active = active;
        refreshClose();
        update();
    }
    // The cross is a widget of its own and does not share the opacity of the tab's painter, so the
    // dimming is handed to it separately.
    void setDimmed(bool dimmed) {
        if (dimmed == m_dimmed)
            return;
        m_dimmed = dimmed;
        if (m_close) {
            m_close->dim = dimmed ? 0.45 : 1.0;
            m_close->update();
        }
        update();
    }
    // Places the tab at a slot: sliding there, or at once (first placement, the dragged tab).
    void place(double x, int width, bool animate) {
        const int height = m_bar->stripHeight();
        resize(width, height);
        // The cross is scaled before it is moved because the move uses its new height. At scale 1,
        // a tab 200 wide puts it at 200 - 26 = 174, and with its width of 20 it ends 6 short of
        // the tab's edge.
        if (m_close) {
            m_close->setScale(m_bar->interfaceScale());
            m_close->move(width - m_bar->px(kPadX + kClose - 4), (height - m_close->height()) / 2);
        }
        // A new tab jumps to its slot instead of sliding in from 0. The jump also sets m_x, so a
        // later slide starts where the tab is, such as the spot where a dragged tab was let go.
        if (!m_placed || !animate) {
            m_placed = true;
            m_x.jumpTo(x);
            move(int(std::lround(x)), 0);
            return;
        }
        m_x.resolve(x, MvMotion::d(this, kSlide), MvCurve::easeInOutCubic);
        move(int(std::lround(m_x.value())), 0);
    }

protected:
    // The tool tip is text stored when the cross was made, so a change of language has to set it
    // again.
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::LanguageChange && m_close)
            m_close->setToolTip(closeTip());
        QWidget::changeEvent(event);
    }
    void paintEvent(QPaintEvent*) override {
        const ZidurezPalette palette = ZidurezPalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(m_fade.value() * (m_dimmed ? 0.45 : 1.0));
        const QRectF box = QRectF(rect());
        const double s = m_bar->interfaceScale();
        if (m_active) {
            // The raised look: panel, border on top and sides, rounded top corners.
            QPainterPath path;
            const double r = 8 * s;
            // The path stays open along the bottom and runs 1 past it, so the outline gets no
            // bottom line. The half-pixel offsets centre the pen, 1 wide, on a row or column of
            // pixels and keep the line sharp at a device ratio of 1.
            path.moveTo(box.left() + 0.5, box.bottom() + 1);
            path.lineTo(box.left() + 0.5, box.top() + r);
            path.quadTo(box.left() + 0.5, box.top() + 0.5, box.left() + r, box.top() + 0.5);
            path.lineTo(box.right() - r, box.top() + 0.5);
            path.quadTo(box.right() - 0.5, box.top() + 0.5, box.right() - 0.5, box.top() + r);
            path.lineTo(box.right() - 0.5, box.bottom() + 1);
            painter.fillPath(path, palette.surface);
            painter.setPen(QPen(palette.border, 1));
            painter.drawPath(path);
        } else if (m_hovered) {
            QPainterPath path;
            path.addRoundedRect(box.adjusted(2 * s, 3 * s, -2 * s, -3 * s), 7 * s, 7 * s);
            painter.fillPath(path, palette.hover);
        }
        const QColor ink = m_active ? palette.text : palette.textSecondary;
        const double icon = kIcon * s;
        paintIcon(painter, this, iconName(m_item.icon), QRectF(kPadX * s, (height() - icon) / 2.0, icon, icon), ink);
        // The title gets what is left between icon and cross. At scale 1 and a width of 200 it
        // starts at 10 + 14 + 8 = 32 and ends at 174 - 4 = 170, so it is elided beyond 138;
        // without a cross it ends at 190.
        const int textLeft = m_bar->px(kPadX + kIcon + 8);
        const int textRight = m_close ? m_close->x() - m_bar->px(4) : width() - m_bar->px(kPadX);
        const QFont font = MvText::label(ink).font(this, this->font());
        painter.setFont(font);
        painter.setPen(ink);
        const QRect textBox(textLeft, 0, std::max(0, textRight - textLeft), height());
        painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                         QFontMetrics(font).elidedText(m_item.title, Qt::ElideRight, textBox.width()));
    }
    void enterEvent(QEnterEvent*) override {
        m_hovered = true;
        refreshClose();
        update();
    }
    // Moving onto the cross, a child of the tab, does not send the tab a leave event, so the cross
    // stays shown under the pointer.
    void leaveEvent(QEvent*) override {
        m_hovered = false;
        refreshClose();
        update();
    }
    // Tabs that cannot be closed have neither the middle-button shortcut nor the menu. Ignored
    // presses travel on to the parent widget.
    void mousePressEvent(QMouseEvent* event) override {
        if (!m_item.closable) {
            event->ignore();
            return;
        }
        // The middle button alone closes; the secondary button opens the menu.
        if (event->button() == Qt::MiddleButton && event->buttons() == Qt::MiddleButton) {
            event->accept();
            if (m_bar->m_actions.onClose)
                m_bar->m_actions.onClose(m_item.uid);
            return;
        }
        if (event->button() == Qt::RightButton) {
            event->accept();
            m_bar->openMenu(m_item.uid, this);
            return;
        }
        event->ignore();
    }

private:
    void refreshClose() {
        if (m_close)
            m_close->setShown(m_hovered || m_active);
    }

    WorkspaceTabBar* m_bar;
    WorkspaceTabBarItem m_item;
    MvValueAnim m_x;
    MvValueAnim m_fade;
    TabCloseButton* m_close = nullptr;
    bool m_active = false;
    bool m_dimmed = false;
    bool m_hovered = false;
    bool m_placed = false;
};

// ---- geometry --------------------------------------------------------------------------------------

bool isOutsideWindow(QPointF position, QSizeF size) {
    // The edges count as inside: for 800 by 600, (800, 600) is inside, while (801, 10) and (-1,
    // 10) are outside.
    return position.x() < 0 || position.x() > size.width() || position.y() < 0 || position.y() > size.height();
}

// The first tab takes home() and the others share the rest equally. With 922 available at scale 1,
// room is 890 and five tabs get (890 - home()) / 4, held between minWidth and maxWidth. Once the
// minimum applies, the strip can become wider than room, and the bar scrolls.
WorkspaceTabSlots WorkspaceTabSlots::compute(int count, double available, double scale) {
    WorkspaceTabSlots result;
    result.count = std::max(0, count);
    result.scale = scale > 0 ? scale : 1;
    result.room = std::max(0.0, available - kStripReserve * result.scale);
    result.tabWidth = maxWidth * result.scale;
    // With one tab the divisor count - 1 would be 0, so fewer than two tabs keep the maximum
    // width.
    if (result.count >= 2)
        result.tabWidth = std::clamp((result.room - result.home()) / (result.count - 1), minWidth * result.scale, maxWidth * result.scale);
    return result;
}

// ---- bar -------------------------------------------------------------------------------------------

WorkspaceTabBar::WorkspaceTabBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("workspace-tab-bar"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Siblings stack in order of creation: the drag area comes first and so lies under the strip,
    // taking the presses beside it.
    m_dragArea = new MvWindowDragArea(this);
    m_dragArea->setObjectName(QStringLiteral("workspace-tab-bar-drag"));
    m_dragArea->zoomAllowed = [this] { return !fullScreen(); };
    m_viewport = new QWidget(this);
    m_viewport->setObjectName(QStringLiteral("workspace-tab-strip"));
    // Can be wider than the viewport, which clips it; scrolling moves this widget and leaves the
    // tabs' own positions alone.
    m_content = new QWidget(m_viewport);
    m_hint = new QLabel(dropHint(), this);
    m_hint->setObjectName(QStringLiteral("workspace-tab-drop-hint"));
    m_hint->setTextFormat(Qt::PlainText);
    m_hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_hint->hide();
}

WorkspaceTabBar::~WorkspaceTabBar() {
    // Pairs with listen() in watchFullScreen; the pointer is unset when the bar was not shown
    // within an environment.
    if (m_macWindow)
        m_macWindow->unlisten();
}

QSize WorkspaceTabBar::sizeHint() const { return {int(leftInset() + tabSlots().stripWidth()), barHeight()}; }

void WorkspaceTabBar::setActions(Actions actions) { m_actions = std::move(actions); }

// Halves round away from zero: px(10) at a scale of 1.25 is 12.5 and gives 13.
int WorkspaceTabBar::px(double logical) const { return int(std::lround(logical * m_scale)); }

void WorkspaceTabBar::setInterfaceScale(double scale) {
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!(scale > 0) || scale == m_scale)
        return;
    m_scale = scale;
    setFixedHeight(barHeight());
    for (const QPointer<QWidget>& tab : std::as_const(m_tabs))
        if (tab)
            tab->update();
    relayout(false);
}

// Keeps the chips whose uid is still listed, so they slide to their new slots. Uids must be
// unique: two entries with the same one would share a chip, which can sit in just one slot. A drag
// carries on across a new order, as m_dragUid names the tab and not its index.
void WorkspaceTabBar::setItems(const QList<WorkspaceTabBarItem>& items, int activeUid) {
    m_items = items;
    m_activeUid = activeUid;
    QSet<int> listed;
    for (const WorkspaceTabBarItem& item : items) {
        listed.insert(item.uid);
        // operator[] adds an empty entry for a new uid, which the branch below fills.
        QPointer<QWidget>& slot = m_tabs[item.uid];
        if (!slot) {
            slot = new WorkspaceTabChip(this, m_content, item);
            slot->show();
        } else {
            static_cast<WorkspaceTabChip*>(slot.data())->setItem(item);
        }
    }
    for (auto it = m_tabs.begin(); it != m_tabs.end();) {
        if (listed.contains(it.key())) {
            ++it;
            continue;
        }
        if (it.value()) {
            // Hidden at once but deleted later: this can run inside the chip's own mouse handling,
            // when a click on its cross makes the owner pass a shorter list.
            it.value()->hide();
            it.value()->deleteLater();
        }
        it = m_tabs.erase(it);
    }
    relayout();
}

QWidget* WorkspaceTabBar::tab(int uid) const { return m_tabs.value(uid); }

int WorkspaceTabBar::indexOf(int uid) const {
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i].uid == uid)
            return i;
    }
    return -1;
}

bool WorkspaceTabBar::fullScreen() const { return m_fullScreen && m_fullScreen->value(); }

// Called on show. It does nothing more once the flag is found, and without an environment it tries
// again at the next show.
void WorkspaceTabBar::watchFullScreen() {
    if (m_fullScreen)
        return;
    MvEnvironment* env = MvEnvironment::of(this);
    if (!env)
        return;
    // The platform's full-screen notices reach the flag while someone listens.
    m_macWindow = &env->macWindow();
    m_macWindow->listen();
    m_fullScreen = m_macWindow->fullScreenOf(MvMacWindow::viewIdOf(this));
    // Full screen changes the left inset, so the tabs are placed again, without a slide.
    if (m_fullScreen)
        connect(m_fullScreen.data(), &MvFlag::changed, this, [this] { relayout(false); });
}

int WorkspaceTabBar::leftInset() const {
    // The window's buttons are drawn by the window, at their own size: the room they take is the same
    // at every interface scale.
    return fullScreen() ? px(kFullScreenInset) : int(kWindowButtons);
}

// A bar 1000 wide at scale 1 leaves 1000 - 78 = 922 in a normal window and 1000 - 8 = 992 in full
// screen, before compute takes off its reserve.
WorkspaceTabSlots WorkspaceTabBar::tabSlots() const {
    return WorkspaceTabSlots::compute(int(m_items.size()), std::max(0, width() - leftInset()), m_scale);
}

QRect WorkspaceTabBar::stripRect() const { return m_viewport->geometry(); }

void WorkspaceTabBar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    watchFullScreen();
    relayout(false);
}

void WorkspaceTabBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout(false);
}

void WorkspaceTabBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        m_hint->setText(dropHint());
    QWidget::changeEvent(event);
}

// Brings the widgets in line with the items, the scroll offset and the drag state. Resizing and
// scrolling pass false, since sliding tabs would lag behind them.
void WorkspaceTabBar::relayout(bool animate) {
    const WorkspaceTabSlots s = tabSlots();
    const int inset = leftInset();
    const double strip = s.stripWidth();
    m_dragArea->setGeometry(rect());
    m_viewport->setGeometry(inset, px(kTopInset), int(std::lround(std::min(s.room, strip))), stripHeight());
    // Closing tabs or widening the window can leave the offset past the end. A strip of 1000 in a
    // viewport of 600 allows 0 to 400; one that fits allows just 0.
    m_scroll = std::clamp(m_scroll, 0.0, std::max(0.0, strip - m_viewport->width()));
    m_content->setGeometry(int(-std::lround(m_scroll)), 0, int(std::ceil(strip)), stripHeight());
    for (int i = 0; i < m_items.size(); ++i) {
        auto* chip = static_cast<WorkspaceTabChip*>(m_tabs.value(m_items[i].uid).data());
        if (!chip)
            continue;
        const bool dragged = m_dragUid == m_items[i].uid;
        chip->setActive(m_items[i].uid == m_activeUid);
        chip->setDimmed(dragged && m_outside);
        // The dragged tab follows m_dragX without animation while the others slide around it.
        const double x = dragged ? m_dragX : s.x(i);
        chip->place(x, int(std::lround(s.width(i))), animate && !dragged);
        chip->raise();
    }
    // The dragged tab floats above the others.
    if (m_dragUid)
        if (QWidget* dragged = m_tabs.value(*m_dragUid))
            dragged->raise();
    m_hint->setVisible(m_outside);
    if (m_outside) {
        // In the tabs' own type, so it grows with the interface as they do.
        const QFont font = MvText::label(QColor()).font(this, m_hint->font());
        // relayout runs on pointer moves during a drag, so an unchanged font is not set again.
        if (m_hint->font() != font)
            m_hint->setFont(font);
        m_hint->adjustSize();
        m_hint->move(width() - px(kHintRight) - m_hint->width(), (height() - m_hint->height()) / 2);
        m_hint->raise();
    }
    update();
}

void WorkspaceTabBar::wheelEvent(QWheelEvent* event) {
    const double strip = tabSlots().stripWidth();
    const double overflow = strip - m_viewport->width();
    if (overflow <= 0) {
        event->ignore();
        return;
    }
    // Pixel deltas are followed as they are; otherwise a wheel notch of 120 counts as 30 pixels. A
    // horizontal movement wins over a vertical one. One notch down gives -30 and so raises
    // m_scroll by 30.
    const QPoint delta = event->pixelDelta().isNull() ? event->angleDelta() / 4 : event->pixelDelta();
    const int step = delta.x() != 0 ? delta.x() : delta.y();
    m_scroll = std::clamp(m_scroll - step, 0.0, overflow);
    relayout(false);
    event->accept();
}

void WorkspaceTabBar::paintEvent(QPaintEvent*) {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    QPainter painter(this);
    painter.fillRect(rect(), palette.background);
    painter.fillRect(QRect(0, height() - 1, width(), 1), palette.border);
}

// ---- dragging --------------------------------------------------------------------------------------

DragSession* WorkspaceTabBar::startDrag(int uid, QWidget* tab, QPoint press) {
    DragSession* session = DragKit::of(tab).begin(tab, {QString::fromLatin1(kTabDragKind), uid}, press);
    // The session reports absolute positions, so panUpdate is given the distance from the previous
    // one, beginning at the press.
    m_lastGlobalX = press.x();
    panStart(uid);
    connect(session, &DragSession::moved, this, [this](QPoint global) {
        const int dx = global.x() - m_lastGlobalX;
        m_lastGlobalX = global.x();
        panUpdate(dx, global);
    });
    connect(session, &DragSession::finished, this, [this] { panEnd(); });
    return session;
}

void WorkspaceTabBar::panStart(int uid) {
    const int index = indexOf(uid);
    if (index < 0)
        return;
    m_dragUid = uid;
    // Starting from the tab's own slot keeps it from jumping when the drag begins.
    m_dragX = tabSlots().x(index);
    m_outside = false;
    relayout(false);
}

void WorkspaceTabBar::panUpdate(double dx, QPoint global) {
    if (!m_dragUid)
        return;
    const int i = indexOf(*m_dragUid);
    // Index 0 is the first tab, which keeps its place; -1 means the tab has left the list during
    // the drag.
    if (i <= 0)
        return;
    const WorkspaceTabSlots s = tabSlots();
    bool outside = false;
    // Without a detach handler the tab does not count as outside, so no hint or dimming appears
    // and reordering goes on.
    if (m_actions.onDetach) {
        if (QWidget* view = window())
            outside = isOutsideWindow(QPointF(view->mapFromGlobal(global)), QSizeF(view->size()));
    }
    m_outside = outside;
    // The tab stays to the right of the first one. The inner max keeps the upper bound from
    // falling below the lower one, which std::clamp requires.
    m_dragX = std::clamp(m_dragX + dx, s.home(), std::max(s.home(), s.rightLimit()));
    relayout();
    if (m_outside)
        return;
    // Rounds to the nearest slot, counted from 1 after the first tab. With home() at 100 and
    // tabWidth at 200, an m_dragX of 190 gives floor(0.45 + 0.5) + 1 = 1 and 200 gives floor(0.5 +
    // 0.5) + 1 = 2, so tabs change places at half a width.
    const int target = int(std::floor((m_dragX - s.home()) / s.tabWidth + 0.5)) + 1;
    // m_items stays as it is until the owner answers with setItems; until then, further moves can
    // report the same pair again.
    if (target != i && m_actions.onReorder)
        m_actions.onReorder(i, target);
}

void WorkspaceTabBar::panEnd() {
    if (!m_dragUid)
        return;
    const int uid = *m_dragUid;
    // The handler is picked before m_outside is cleared and called last, when the drag has ended
    // for the bar, because it can change the list.
    const std::function<void(int)> detachTab = m_outside ? m_actions.onDetach : nullptr;
    m_dragUid.reset();
    m_outside = false;
    relayout();
    if (detachTab)
        detachTab(uid);
}

// ---- menu ------------------------------------------------------------------------------------------

namespace {
// Parameters are held by value because the coroutine outlives the call that starts it. It carries
// the uid and not the chip, which can go away while the menu is open.
QCoro::Task<> runTabMenu(QPointer<WorkspaceTabBar> bar, QPointer<QWidget> anchor, int uid, QList<MvMenuItem> items) {
    if (!anchor)
        co_return;
    QCoro::Task<std::optional<QString>> menu = showMvMenu<QString>(anchor, std::move(items));
    const std::optional<QString> chosen = co_await std::move(menu);
    // The bar can be gone or hidden by the time the menu closes. The handlers are read after the
    // wait, so the current ones are used.
    if (!bar || !bar->isVisible() || !chosen)
        co_return;
    const WorkspaceTabBar::Actions& actions = bar->actions();
    if (*chosen == QLatin1String("window") && actions.onOpenInWindow)
        actions.onOpenInWindow(uid);
    else if (*chosen == QLatin1String("close") && actions.onClose)
        actions.onClose(uid);
}
} // namespace

// The window entry is offered when a handler for it is set. The detached task lets this return
// while the menu is still open.
void WorkspaceTabBar::openMenu(int uid, QWidget* anchor) {
    QList<MvMenuItem> items;
    if (m_actions.onOpenInWindow)
        items << MvMenuItem::of(QStringLiteral("window"), QCoreApplication::translate("WorkspaceTabs", "Open in new window"));
    MvMenuItem close = MvMenuItem::of(QStringLiteral("close"), QCoreApplication::translate("WorkspaceTabs", "Close tab"));
    close.shortcut = entityShortcut(QStringLiteral("W"));
    items << close;
    detach(runTabMenu(this, anchor, uid, std::move(items)));
}

} // namespace zidurez
