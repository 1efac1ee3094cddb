// The chrome around a full editor view, its menu popup and where content is edited.

#include "app/editor/editor_chrome.h"

#include "app/editor/editor_cover_layer.h"

#include "app/core/clock.h"
#include "app/editor/native/editor_flag.h"
#include "app/editor/native/ui/editor_menus.h"
#include "app/editor/native/ui/editor_shared.h"
#include "app/ui/mv_autosave.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_keyboard.h"
#include "app/ui/mv_motion.h"
#include "app/ui/mv_page.h"
#include "app/ui/mv_route.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_shadow.h"
#include "app/ui/mv_text_run.h"
#include "app/ui/zidurez_palette.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace zidurez {

// ---- menu placement ------------------------------------------------------------------------------

QRectF placeEditorMenu(QSizeF area, const QRectF &caret, double height) {
    // The width leaves 8 px free on each side and stops at 240: an area 200 wide gives 184, one
    // 400 wide gives 240. Worked case for the height: with an area of 400 by 600, a caret from y
    // 500 to 520 and a height of 188, 68 px are free below and 488 above, so the menu goes above
    // with its top at 500 - 4 - 188 = 308.
    const double w = std::clamp(area.width() - 16, 0.0, 240.0);
    // A caret lying past the bottom of the area is treated as sitting on its lower edge, so the
    // room above is not overstated.
    const double caretBottom = std::min(caret.bottom(), area.height());
    const double caretTop = std::min(caret.top(), area.height());
    const double spaceBelow = area.height() - caretBottom - 4 - 8;
    const double spaceAbove = caretTop - 4 - 8;
    // Below the caret wins whenever the whole menu fits there. If it fits on neither side, the
    // roomier one is taken, and a tie goes below.
    bool below;
    if (height <= spaceBelow) below = true;
    else if (height <= spaceAbove) below = false;
    else below = spaceBelow >= spaceAbove;
    // On a side with less than 76 px the menu may still take up to 76, even if it then overlaps
    // the caret. A menu that wants less keeps its own height.
    const double usable = std::max(below ? spaceBelow : spaceAbove, 76.0);
    const double h = std::min(height, usable);
    double top = below ? caretBottom + 4 : caretTop - 4 - h;
    // This bites when the 76 px floor pushed the top up too far, or when the caret lies above the
    // area.
    top = std::max(top, 8.0);
    // std::clamp needs an upper bound that is not under the lower one. In an area 10 px wide, w is
    // 0 and the right limit would be 2, so the inner max raises it to 8.
    const double left = std::clamp(caret.left(), 8.0, std::max(8.0, area.width() - w - 8));
    return QRectF(left, top, w, h);
}

// ---- menu popup ----------------------------------------------------------------------------------

namespace {

// Sizing, painting, scrolling and hit tests all count in these two heights, so changing one here
// moves them together.
constexpr double kRow = 36;
constexpr double kTabs = 34;

// The web editor's icon names: the native menus' glyphs, and the two task states its rows show.
char32_t menuGlyph(const QString &name) {
    if (name == QLatin1String("status-completed")) return 0xE07C;
    if (name == QLatin1String("status-in_progress")) return 0xE345;
    return menuIconOf(name);
}

// The completed state keeps one fixed green in every theme, while the in-progress state and the
// ordinary icons take their colours from the palette.
QColor menuGlyphColor(const QString &name, const ZidurezPalette &palette) {
    if (name == QLatin1String("status-completed")) return QColor::fromRgba(0xFF2F8F5B);
    if (name == QLatin1String("status-in_progress")) return palette.accent;
    return palette.textFaint;
}

} // namespace

// The view takes no focus, so a click on a row leaves the keyboard focus where the user is typing.
// The entry value runs from 0.96 to 1, and paintEvent derives both scale and opacity from it.
EditorMenuView::EditorMenuView(EditorChromeController *controller, EditorMenuData menu, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_menu(std::move(menu)),
      m_entry(std::make_unique<MvValueAnim>(this, 0.96)) {
    setObjectName(QStringLiteral("editor-native-menu"));
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    m_entry->animateTo(1, MvMotion::d(this, std::chrono::milliseconds(150)), MvCurve::easeOutCubic);
}

EditorMenuView::~EditorMenuView() = default;

// Ten items without tabs give 5 * 36 + 8 = 188 and the rest is reached by scrolling; three items
// with tabs give 108 + 8 + 34 = 150. An empty list still gets one row, which holds the "No
// results" text.
double EditorMenuView::wantedHeight(const EditorMenuData &menu) {
    const int rows = std::clamp(int(menu.items.size()), 1, 5);
    return rows * kRow + 8 + (menu.tabs.isEmpty() ? 0 : kTabs);
}

void EditorMenuView::setMenu(EditorMenuData menu) {
    const int previous = m_menu.selected;
    m_menu = std::move(menu);
    if (m_menu.selected != previous) {
        // Scrolling waits for the next turn of the event loop because relayout() calls setMenu()
        // before setGeometry(), so the height read here would still be the old one.
        QPointer<EditorMenuView> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self) self->keepSelectedVisible();
        });
    }
    update();
}

double EditorMenuView::listTop() const { return m_menu.tabs.isEmpty() ? 0 : kTabs; }

// Result is in widget coordinates with the scroll offset already taken off. Painting and mouse
// presses share it, so a click lands on the row that is drawn there.
QRectF EditorMenuView::rowRect(int index) const {
    return QRectF(4, listTop() + 4 + index * kRow - m_offset, width() - 8, kRow);
}

QRectF EditorMenuView::tabRect(int index) const {
    // At least one tab is assumed, so the division below cannot be by zero.
    const int n = std::max<int>(1, m_menu.tabs.size());
    const double w = (width() - 8) / double(n);
    return QRectF(4 + index * w, 4, w, kTabs - 4);
}

// Scrolls by the least amount that shows the whole selected row. With a 180 px viewport, no offset
// and row 7 selected, the row ends at 288, so the offset becomes 108 and row 7 is the last one in
// view.
void EditorMenuView::keepSelectedVisible() {
    const double viewport = height() - listTop() - 8;
    const double rowTop = m_menu.selected * kRow;
    if (rowTop < m_offset) m_offset = rowTop;
    else if (rowTop + kRow > m_offset + viewport) m_offset = rowTop + kRow - viewport;
    update();
}

void EditorMenuView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const double viewport = height() - listTop() - 8;
    // A taller view or a shorter list lowers the largest offset, so the old one is pulled back.
    // The inner max gives 0 when every row fits.
    m_offset = std::clamp(m_offset, 0.0, std::max(0.0, m_menu.items.size() * kRow - viewport));
}

void EditorMenuView::wheelEvent(QWheelEvent *event) {
    const double viewport = height() - listTop() - 8;
    const double max = std::max(0.0, m_menu.items.size() * kRow - viewport);
    // One ordinary wheel notch reports 120 units and therefore moves the list by one row.
    m_offset = std::clamp(m_offset - event->angleDelta().y() / 120.0 * kRow, 0.0, max);
    update();
    // Accepting the event, even at either end of the list, keeps it from passing on to a scrolling
    // parent.
    event->accept();
}

void EditorMenuView::mouseMoveEvent(QMouseEvent *event) { event->accept(); }

void EditorMenuView::mousePressEvent(QMouseEvent *event) {
    // Accepted before any test, so a press on the padding between rows does not fall through to
    // the widgets behind the menu.
    event->accept();
    if (!m_controller) return;
    const QPointF at = event->position();
    for (int i = 0; i < m_menu.tabs.size(); ++i)
        if (tabRect(i).contains(at)) {
            // Leave the loop right after the call: if it makes the controller emit changed,
            // relayout() can replace m_menu while it is being indexed here.
            m_controller->filter(m_menu.tabs.at(i).value);
            return;
        }
    // Rows scrolled upwards have rectangles that reach under the tab strip. Without this check a
    // press there could pick a row the user cannot see.
    if (at.y() < listTop() + 4) return;
    for (int i = 0; i < m_menu.items.size(); ++i)
        if (rowRect(i).contains(at)) {
            m_controller->pick(i);
            return;
        }
}

void EditorMenuView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    const double v = m_entry->value();
    // Maps the entry value onto opacity: 0.96 is fully transparent, 0.98 is half, 1 is opaque.
    p.setOpacity(std::clamp((v - 0.96) / 0.04, 0.0, 1.0));
    p.scale(v, v);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    mvPaintShadows(p, card, 8, {MvShadow{QColor::fromRgba(0x24000000), QPointF(0, 4), 16, 0}});
    mvPaintOutlinedBox(p, card, palette.border, palette.surface, 8);
    // The clip lies one pixel inside the card with a radius smaller by one, so row and tab
    // backgrounds do not paint over the border or its rounded corners.
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 7, 7);
    p.setClipPath(clip);
    // Tabs.
    for (int i = 0; i < m_menu.tabs.size(); ++i) {
        const EditorMenuTab &tab = m_menu.tabs.at(i);
        const QRectF r = tabRect(i);
        const bool selected = tab.value == m_menu.activeTab;
        if (selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(palette.hover);
            p.drawRoundedRect(r, 6, 6);
        }
        const QFont labelFont = MvTextStyle{palette.text, 11.5, 400}.font(this, font());
        const QFontMetricsF fm(labelFont);
        const double labelWidth = std::min(fm.horizontalAdvance(tab.label), r.width() - 8);
        const double iconWidth = tab.icon.isEmpty() ? 0 : 13 + 4;
        // Icon and label are centred together as one group. The label's width was capped first, so
        // a long one is elided inside its tab.
        double x = r.center().x() - (labelWidth + iconWidth) / 2;
        if (!tab.icon.isEmpty()) {
            p.setFont(mvIconFont(13));
            p.setPen(selected ? palette.text : palette.textFaint);
            mvDrawGlyph(p, QRectF(x, r.top(), 13, r.height()), MvGlyph{menuGlyph(tab.icon)});
            x += iconWidth;
        }
        p.setFont(labelFont);
        p.setPen(selected ? palette.text : palette.textSecondary);
        p.drawText(QRectF(x, r.top(), labelWidth, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
                   fm.elidedText(tab.label, Qt::ElideRight, labelWidth));
    }
    const double top = listTop();
    // Intersecting keeps the rounded clip set above and also cuts off rows that are scrolled under
    // the tabs.
    p.setClipRect(QRectF(0, top, width(), height() - top), Qt::IntersectClip);
    if (m_menu.items.isEmpty()) {
        const QString text = m_menu.empty.isEmpty() ? tr("No results") : m_menu.empty;
        p.setFont(MvText::small(palette.textFaint).font(this, font()));
        p.setPen(palette.textFaint);
        p.drawText(QRectF(12, top + 12, width() - 24, height() - top - 24), Qt::AlignCenter, text);
        return;
    }
    const QFont body = MvText::body(palette.text).font(this, font());
    const QFont caption = MvText::caption(palette.textFaint).font(this, font());
    for (int i = 0; i < m_menu.items.size(); ++i) {
        const QRectF r = rowRect(i);
        if (r.bottom() < top || r.top() > height()) continue;
        const EditorMenuItem &item = m_menu.items.at(i);
        if (i == m_menu.selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(palette.hover);
            p.drawRoundedRect(r, 6, 6);
        }
        // Each row is filled from both ends: the icon moves x to the right, the meta text and
        // status icon move right to the left, and the title gets what remains. In a view 240 wide
        // with a 40 px meta text and no status icon, the title runs from 36 to 180.
        double x = r.left() + 8;
        double right = r.right() - 8;
        p.setFont(mvIconFont(16));
        p.setPen(menuGlyphColor(item.icon, palette));
        mvDrawGlyph(p, QRectF(x, r.top(), 16, r.height()), MvGlyph{menuGlyph(item.icon)});
        x += 16 + 8;
        if (!item.meta.isEmpty()) {
            p.setFont(caption);
            const double w = QFontMetricsF(caption).horizontalAdvance(item.meta);
            p.setPen(palette.textFaint);
            p.drawText(QRectF(right - w, r.top(), w, r.height()), Qt::AlignVCenter | Qt::AlignRight, item.meta);
            right -= w + (item.statusIcon.isEmpty() ? 8 : 4);
        }
        if (!item.statusIcon.isEmpty()) {
            p.setFont(mvIconFont(13));
            p.setPen(menuGlyphColor(item.statusIcon, palette));
            p.drawText(QRectF(right - 13, r.top(), 13, r.height()), Qt::AlignCenter,
                       MvGlyph{menuGlyph(item.statusIcon)}.text());
            right -= 13 + 8;
        }
        p.setFont(body);
        p.setPen(palette.text);
        // A long meta text can push right past x, and the width must not turn negative.
        const double w = std::max(0.0, right - x);
        p.drawText(QRectF(x, r.top(), w, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetricsF(body).elidedText(item.title, Qt::ElideRight, w));
    }
}

// ---- chrome around a full editor -------------------------------------------------------------

double EditorNativeChrome::lastKeyboardHeight(const QWidget *context) {
    // The height lives as a dynamic property on the shared environment, so an editor opened later
    // can use what an earlier one measured. A property that was not set reads as 0, which callers
    // take as "not known yet".
    const MvEnvironment *env = MvEnvironment::of(context);
    return env ? env->property("editorLastKeyboard").toDouble() : 0;
}

EditorNativeChrome::EditorNativeChrome(EditorChromeController *chrome, QWidget *child, Options options, QWidget *parent)
    : QWidget(parent), m_chrome(chrome), m_child(child), m_options(options) {
    setObjectName(QStringLiteral("editor-native-chrome"));
    // Starting at 1 means the surface is at its target colour, with no ease running.
    m_surfaceStep = std::make_unique<MvValueAnim>(this, 1);
    if (m_child) m_child->setParent(this);
    if (m_options.cover) m_coverLayer = new EditorCoverLayer(m_options.cover, m_options.coverVisible, this);
    if (m_chrome) connect(m_chrome, &EditorChromeController::changed, this, &EditorNativeChrome::relayout);
    // insetsChanged() tests m_insets before use, and so does relayout(), so both also work when
    // there is no source of insets.
    mvFollowWindowInsets(this, m_insets, [this] { insetsChanged(); });
    relayout();
}

EditorNativeChrome::~EditorNativeChrome() = default;

void EditorNativeChrome::setCoverVisible(bool visible) {
    m_options.coverVisible = visible;
    if (m_coverLayer) m_coverLayer->setShown(visible);
}

bool EditorNativeChrome::event(QEvent *event) {
    // A new parent can mean a new window with its own insets, so the source is looked up again
    // here.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        mvFollowWindowInsets(this, m_insets, [this] { insetsChanged(); });
    return QWidget::event(event);
}

void EditorNativeChrome::insetsChanged() {
    if (m_options.avoidKeyboard && !m_options.flow) {
        const double inset = m_insets ? m_insets->keyboard() : 0;
        if (inset != m_lastInset) {
            // The reported keyboard height may grow in steps. Reserving the remembered final
            // height at the first step lets the child take its final size at once: with 300
            // remembered and a first inset of 40, 300 is reserved straight away.
            const bool opening = m_lastInset <= 0 && inset > 0;
            m_lastInset = inset;
            const double remembered = lastKeyboardHeight(this);
            if (opening && remembered > 0) m_reservedKeyboard = remembered;
            QPointer<EditorNativeChrome> self(this);
            // After kSettle the reserve takes the inset that was reported, which corrects a
            // remembered height that no longer fits. A closing keyboard sets the reserve to 0 but
            // leaves the remembered height alone, as 0 is not stored.
            m_settleTimer = NativeEditorShared::of(this).clock().singleShot(kSettle, [self, inset] {
                if (!self) return;
                self->m_reservedKeyboard = inset;
                if (inset > 0)
                    if (MvEnvironment *env = MvEnvironment::of(self)) env->setProperty("editorLastKeyboard", inset);
                self->relayout();
            });
        }
    }
    relayout();
}

// Finds the part of this widget that the nearest enclosing scroll area shows, in this widget's own
// coordinates. For a tall editor scrolled by 500 in a 600 px viewport, that is 500 to 1100.
// Without a scroll area the whole height counts.
QRectF EditorNativeChrome::visibleSlice(double height) const {
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w)) {
            QWidget *viewport = area->viewport();
            const double top = std::clamp(double(mapFrom(viewport, QPoint(0, 0)).y()), 0.0, height);
            const double bottom = std::clamp(top + viewport->height(), 0.0, height);
            return QRectF(0, top, width(), bottom - top);
        }
    }
    return QRectF(0, 0, width(), height);
}

void EditorNativeChrome::relayout() {
    const double W = width();
    const double H = height();
    // K is the keyboard height right now and R the height reserved for it; they differ while the
    // keyboard moves. S is the window's bottom padding, which counts only while the keyboard is
    // away, and T is the toolbar's share.
    const double K = m_options.avoidKeyboard && m_insets ? m_insets->keyboard() : 0;
    const double S = m_options.avoidKeyboard && K == 0 && m_insets ? m_insets->padding().bottom() : 0;
    const bool showToolbar = m_chrome && m_chrome->editable() && m_options.showToolbar && !m_options.flow;
    const double T = showToolbar ? EditorToolbarBar::kHeight : 0;
    const double R = m_options.avoidKeyboard ? m_reservedKeyboard : 0;
    // B is what the child gives up at the bottom. Midway through opening, with K at 120 and R at
    // 300, the child already loses T + 300 while the toolbar sits 120 above the lower edge.
    // Padding and reserve are not added up.
    const double B = T + R + (R == 0 ? S : 0);
    if (m_child) m_child->setGeometry(QRect(0, 0, int(W), int(std::max(0.0, H - B))));
    // The stacking comes from the order of the raise() calls in this method: cover over the child,
    // toolbar over the cover, menu on top. Keep that order when adding a layer.
    if (m_coverLayer) {
        m_coverLayer->setGeometry(rect());
        m_coverLayer->raise();
    }
    if (showToolbar && !m_toolbar) {
        QPointer<EditorChromeController> chrome = m_chrome;
        m_toolbar = new EditorToolbarBar(m_chrome, [chrome] { dismissEditorKeyboard(chrome); }, S, this);
        m_toolbar->setObjectName(QStringLiteral("editor-native-toolbar"));
        m_toolbar->show();
    } else if (!showToolbar && m_toolbar) {
        delete m_toolbar;
        m_toolbar = nullptr;
    }
    if (m_toolbar) {
        const int h = m_toolbar->height();
        // Placed by the live K and not by the reserve, so the toolbar travels with the keyboard's
        // edge.
        m_toolbar->setGeometry(QRect(0, int(H - K - h), int(W), h));
        m_toolbar->raise();
    }
    // Mixing the optional with nullopt makes the conditional yield a temporary, whose life the
    // reference extends. The menu used below is therefore this call's own copy.
    const std::optional<EditorMenuData> &menu = m_chrome ? m_chrome->menu() : std::nullopt;
    if (!menu) {
        delete m_menuView;
        m_menuView = nullptr;
        return;
    }
    const QSizeF menuArea(W, std::max(0.0, H - K - T - S));
    const QSizeF editorArea(W, std::max(0.0, H - B));
    // The caret is given in the coordinates of the menu's viewport and is scaled to the width
    // shown here: a viewport 800 wide in an area 400 wide gives 0.5, so a caret at 100 lands at
    // 50. A viewport without a width leaves it unscaled.
    const double s = menu->viewport.width() > 0 ? editorArea.width() / menu->viewport.width() : 1;
    const QRectF caret(menu->caret.left() * s, menu->caret.top() * s, menu->caret.width() * s, menu->caret.height() * s);
    const double wanted = EditorMenuView::wantedHeight(*menu) + 2;
    QRectF place;
    if (!m_options.flow) {
        place = placeEditorMenu(menuArea, caret, wanted);
    } else {
        // In flow mode the widget can be far taller than what is on screen, so placement happens
        // inside the visible slice and is then moved back. With a slice starting at 500 and 600
        // high, a caret from 900 to 920 becomes 400 to 420; a 150 px menu goes to 424, which is
        // 924 here.
        const QRectF slice = visibleSlice(editorArea.height());
        place = placeEditorMenu(QSizeF(menuArea.width(), std::max(0.0, slice.height())), caret.translated(0, -slice.top()),
                                wanted)
                    .translated(0, slice.top());
    }
    if (!m_menuView) {
        m_menuView = new EditorMenuView(m_chrome, *menu, this);
        m_menuView->show();
    } else {
        m_menuView->setMenu(*menu);
    }
    // Rounded outwards, so a fractional position does not cost the menu part of its edge. A change
    // of size also reaches resizeEvent(), which puts the scroll offset back in range.
    m_menuView->setGeometry(place.toAlignedRect());
    m_menuView->raise();
}

void EditorNativeChrome::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    relayout();
}

QColor EditorNativeChrome::surfaceShown() const {
    return mvLerpColor(m_surfaceFrom, m_surfaceTo, m_surfaceStep->value());
}

void EditorNativeChrome::paintEvent(QPaintEvent *) {
    // The surface eases from the colour shown to the palette's new one. A theme the window fades
    // itself sends a new target at each step, and the ease follows it from where it is.
    const QColor target = ZidurezPalette::of(this).surface;
    // The first paint has no earlier colour to ease from, so it starts at the target.
    if (!m_surfaceTo.isValid()) {
        m_surfaceFrom = m_surfaceTo = target;
    } else if (target != m_surfaceTo) {
        // The colour on screen must be read before m_surfaceTo and the step change, because
        // surfaceShown() mixes from all three. Read later, it would make the surface jump.
        m_surfaceFrom = surfaceShown();
        m_surfaceTo = target;
        m_surfaceStep->jumpTo(0);
        m_surfaceStep->animateTo(1, MvMotion::d(this, std::chrono::milliseconds(200)), MvCurve::easeInOut);
    }
    QPainter p(this);
    p.fillRect(rect(), surfaceShown());
}

// ---- where content is edited -----------------------------------------------------------------

ContentEditMode contentEditMode(bool nativeEditor, bool webEditorAvailable, bool mobilePlatform, QSizeF screen) {
    // The shorter side decides, so turning the device does not change the answer: 800 by 360 is
    // small either way round, 1024 by 768 is not.
    const bool small = std::min(screen.width(), screen.height()) < 600;
    // Tested first, so a device without any editor gets none whatever its size.
    if (!nativeEditor && !webEditorAvailable) return ContentEditMode::none;
    if (mobilePlatform && small) return ContentEditMode::fullscreen;
    return ContentEditMode::inline_;
}

ContentEditMode contentEditMode(const QWidget *context) {
    const bool native = nativeEditorInUse(context);
#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
    const bool mobile = true;
#else
    const bool mobile = false;
#endif
    // Stands in when there is no widget or screen to ask. Its shorter side is 768, so it does not
    // count as small.
    QSizeF screen(1024, 768);
    if (context && context->screen()) screen = context->screen()->size();
    return contentEditMode(native, editorAvailable(), mobile, screen);
}

// ---- full-screen page ------------------------------------------------------------------------

namespace {

// A route whose page fills the window, fading in over 220 ms and out over 150 ms.
class FullscreenRoute : public MvRouteBarrier {
public:
    explicit FullscreenRoute(QWidget *window)
        : MvRouteBarrier(window, QStringLiteral("editor-fullscreen-route"), QString()) {}

    void open(QWidget *page) {
        cover(parentWidget());
        page->setParent(this);
        m_page = page;
        auto *effect = new QGraphicsOpacityEffect(page);
        // Transparent before show(), so the page does not flash at full strength before the fade
        // begins.
        effect->setOpacity(0);
        page->setGraphicsEffect(effect);
        present();
        page->show();
        m_anim.onStep = [this] { stepped(); };
        m_anim.animateTo(1, MvMotion::d(this, std::chrono::milliseconds(220)), MvCurve::easeOutCubic);
        stepped();
    }
    void pop(Result result) override {
        // The first pop wins. A second one, such as another press during the fade-out, must not
        // complete the result again.
        if (m_popped) return;
        m_popped = true;
        // The result is completed and the focus handed back before the fade starts, so neither has
        // to wait for the 150 ms to pass.
        m_result.complete(std::move(result));
        if (m_previousFocus) m_previousFocus->setFocus(Qt::OtherFocusReason);
        m_anim.animateTo(0, MvMotion::d(this, std::chrono::milliseconds(150)), MvCurve::easeOutCubic);
        stepped();
    }

protected:
    void placePage() override {
        if (m_page) m_page->setGeometry(rect());
    }

private:
    void stepped() {
        if (m_page)
            if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_page->graphicsEffect()))
                effect->setOpacity(std::clamp(m_anim.value(), 0.0, 1.0));
        stepClosing();
    }
};

} // namespace

EditorFullscreenPage::EditorFullscreenPage(QString title, Builder builder, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("editor-fullscreen-page"));
    m_status = new AutosaveStatusValue(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const double top = MvTopInset::of(parent);
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("editor-fullscreen-bar"));
    // The bar grows by the top inset and its row is pushed down by the same amount: an inset of 24
    // gives a bar of 68, with 44 left for the title and button.
    bar->setFixedHeight(int(44 + top));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, int(top), 4, 0);
    row->setSpacing(0);
    const ZidurezPalette palette = ZidurezPalette::of(parent);
    // One line: a long title ends in an ellipsis before the indicator and "Done".
    auto *label = new MvTextLabel(title.isEmpty() ? tr("Untitled") : title, bar);
    label->setObjectName(QStringLiteral("editor-fullscreen-title"));
    label->setStyle(MvText::title(palette.text));
    label->setMaxLines(1);
    label->setMinimumWidth(0);
    // Ignored lets the layout squeeze the label below the width of its text; otherwise a long
    // title would demand room and widen the page.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(label, 1);
    row->addWidget(new MvAutosaveIndicator(m_status, bar));
    row->addSpacing(4);
    auto *done = new MvButton(tr("Done"), bar);
    done->setObjectName(QStringLiteral("editor-done"));
    done->setVariant(MvButtonVariant::ghost);
    done->setSize(MvButtonSize::sm);
    // Pressing "Done" does not pull the focus out of the editor first.
    done->setFocusPolicy(Qt::NoFocus);
    QPointer<EditorFullscreenPage> self(this);
    done->setOnPressed([self] {
        if (!self) return;
        // Directly connected listeners run before the route is popped, while the page is still in
        // place.
        emit self->doneRequested();
        if (auto *route = mvEnclosingRoute<MvRouteBarrier>(self)) route->pop(std::nullopt);
    });
    row->addWidget(done);
    layout->addWidget(bar);
    // The editor reports through this callback whether changes are still waiting to be stored. It
    // holds a guarded pointer, as it could be called after the page is gone. Without an editor, a
    // stretch keeps the bar at the top.
    m_editor = builder ? builder(this, [self](bool pending) {
        if (self) self->unpersisted(pending);
    })
                       : nullptr;
    if (m_editor) layout->addWidget(m_editor, 1);
    else layout->addStretch(1);
}

EditorFullscreenPage::~EditorFullscreenPage() = default;

// Turns the pending flag into the indicator's state. A report of "nothing pending" while idle is
// dropped, so a page on which nothing was changed does not claim to have saved; true then false
// goes from saving to saved.
void EditorFullscreenPage::unpersisted(bool pending) {
    const AutosaveStatus next = pending ? AutosaveStatus::saving : AutosaveStatus::saved;
    const AutosaveStatus current = m_status->value();
    if (next != current && (pending || current != AutosaveStatus::idle)) m_status->setValue(next);
}

void EditorFullscreenPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), ZidurezPalette::of(this).surface);
}

QCoro::Task<> EditorFullscreenPage::route(QWidget *context, QString title, Builder builder) {
    if (!context) co_return;
    auto *route = new FullscreenRoute(context->window());
    route->open(new EditorFullscreenPage(std::move(title), std::move(builder), route));
    // The completion is held in a local of its own, so nothing here needs the route once the wait
    // is over.
    const SharedCompletion<MvRouteBarrier::Result> done = route->result();
    co_await done;
}

} // namespace zidurez
