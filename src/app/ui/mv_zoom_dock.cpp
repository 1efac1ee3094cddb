/*
 * Draws a floating zoom pill with its shadow over a wrapped child, and turns taps and key presses
 * into calls on an MvInterfaceScale. Control runs in a circle: a button or shortcut calls the
 * scale, the scale emits changed(), and the dock refreshes the pill and works out its place again
 * with pillRect. place() hands the target to the animations m_x and m_y, whose steps call
 * movePill, the one function that moves the two widgets. Numbers shared per view through a
 * registry on the MvEnvironment raise the pill, and dependenciesChanged has to run again after a
 * change of parent to follow the right ones.
 */
#include "app/ui/mv_zoom_dock.h"

#include "app/ui/mv_environment.h"
#include "app/ui/mv_event_target.h"
#include "app/ui/mv_keyboard.h"
#include "app/ui/mv_mac_title_strip.h"
#include "app/ui/mv_pressable.h"
#include "app/ui/mv_shadow.h"
#include "app/ui/mv_text_run.h"
#include "app/ui/mv_tokens.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace zidurez {

namespace {

constexpr MvGlyph kZoomOut{0xE1B7};
constexpr MvGlyph kZoomIn{0xE1B6};

// A control of the pill: a pressable that never takes the keyboard focus.
class ZoomButton : public MvPressable {
public:
    using Paint = std::function<void(QPainter&, const QRectF&, const MvPressState&, ZoomButton&)>;
    ZoomButton(const QString& key, Paint paint, QWidget* parent) : MvPressable(parent), m_paint(std::move(paint)), m_fill(this) {
        setObjectName(key);
        setFocusPolicy(Qt::NoFocus);
        setPressedScale(1.0);
    }
    // The colour animation lives in the button because the paint function for a glyph keeps
    // nothing but that glyph and gets the button passed in at each call.
    MvColorAnim& fill() { return m_fill; }

protected:
    // Replaces the base reaction without calling it: enabled or disabled, the button stays at
    // NoFocus, so reaching the end of the zoom range does not alter how focus moves.
    void activeChanged() override { setFocusPolicy(Qt::NoFocus); }
    void paintSurface(QPainter& p, const QRectF& r, const MvPressState& s) override { m_paint(p, r, s, *this); }

private:
    Paint m_paint;
    MvColorAnim m_fill;
};

QList<MvShadow> pillShadow(const ZidurezPalette& p) {
    // fromRgba reads the top byte as alpha: 0x14 is 20 of 255, about 8 %. With fromRgb the light
    // shadow would be opaque.
    return {{p.isDark ? mvWithOpacity(Qt::black, 0.45) : QColor::fromRgba(0x1428230F), {0, 4}, 10, -4}};
}

// The pill's shadow, drawn behind it (a widget cannot paint outside itself).
class PillShadow : public QWidget {
public:
    explicit PillShadow(QWidget* parent) : QWidget(parent) {
        // The shadow widget reaches 20 pixels beyond the pill on each side and lies above the
        // content; without this attribute that margin would swallow clicks meant for what is
        // below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("ui-zoom-pill-shadow"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The offset of 20 belongs to movePill, which puts this widget 20 pixels left of and above
        // the pill and makes it 40 larger both ways. Change the numbers together or the shadow
        // slips away from the pill.
        const QRectF box(20, 20, UiZoomDock::pillWidth, UiZoomDock::pillHeight);
        mvPaintShadows(p, box, UiZoomDock::pillHeight / 2, pillShadow(ZidurezPalette::of(this)));
    }
};

} // namespace

// ---- scale ---------------------------------------------------------------------------------------

QString MvInterfaceScale::label(double scale) { return QString::number(std::lround(scale * 100)) + QStringLiteral(" %"); }

MvSteppedInterfaceScale::MvSteppedInterfaceScale(double initial, QObject* parent) : MvInterfaceScale(parent), m_value(1.0) {
    // Going through the setter gives the initial value the same clamp and rounding as later ones.
    // A changed() emitted here reaches nobody, since nothing can be connected yet.
    setInterface(initial);
}

void MvSteppedInterfaceScale::setInterface(double value) {
    // 1.234 becomes 1.23 and 3.0 becomes 2.0. Rounding to hundredths also gives equal settings the
    // same double, which the exact comparison below relies on to stay silent when nothing changed.
    value = std::round(std::clamp(value, minimum, maximum) * 100) / 100;
    if (value == m_value) return;
    m_value = value;
    emit changed();
}

void MvSteppedInterfaceScale::zoomIn() {
    // The first step (tenths from 0.5) above the current value.
    for (int i = 5; i <= 20; ++i) {
        const double option = i / 10.0;
        // The small margin keeps a value that already is a step from being chosen again: 1.1 goes
        // to 1.2, and 1.25, between two steps, goes to 1.3.
        if (option > m_value + 1e-9) return setInterface(option);
    }
    // Reached at 2.0, where no step lies above; the setter then finds the same value and emits
    // nothing.
    setInterface(maximum);
}

void MvSteppedInterfaceScale::zoomOut() {
    for (int i = 20; i >= 5; --i) {
        const double option = i / 10.0;
        // Walking down from 2.0, the first step below the value is the nearest one: 1.25 goes to
        // 1.2, 1.0 to 0.9.
        if (option < m_value - 1e-9) return setInterface(option);
    }
    setInterface(minimum);
}

// ---- registry ------------------------------------------------------------------------------------

MvNumber* UiZoomDockRegistry::liftOf(qint64 viewId) {
    // operator[] inserts a null entry for a new view, and the reference lets the assignment below
    // fill that same slot. The registry owns the number and keeps it for its lifetime, so docks
    // may compare the pointers to see whether their view changed.
    MvNumber*& n = m_lifts[viewId];
    if (!n) n = new MvNumber(this);
    return n;
}

MvNumber* UiZoomDockRegistry::editorBarOf(qint64 viewId) {
    MvNumber*& n = m_editorBars[viewId];
    if (!n) n = new MvNumber(this);
    return n;
}

UiZoomDockRegistry* UiZoomDock::registry(const QWidget* context) {
    MvEnvironment* env = MvEnvironment::of(context);
    // Callers have to cope with null: a widget without an environment has no registry.
    if (!env) return nullptr;
    const QString name = QStringLiteral("ui-zoom-dock-registry");
    if (auto* found = env->findChild<UiZoomDockRegistry*>(name, Qt::FindDirectChildrenOnly)) return found;
    // As a child of the environment the registry is shared by each context that resolves to it,
    // and is destroyed with it. The object name set below is what the next lookup finds it by.
    auto* created = new UiZoomDockRegistry(env);
    created->setObjectName(name);
    return created;
}

// ---- placement -----------------------------------------------------------------------------------

double UiZoomDock::reserveFor(double contentWidth, double scale) {
    // Both widths have to reach 640, in content units and in window pixels. Content 800 wide at
    // 1.25 covers 1000 pixels and reserves 138 / 1.25 = 110.4 units; content 700 wide at 0.8
    // covers only 560 and reserves nothing.
    if (contentWidth >= 640 && contentWidth * scale >= 640) return 138 / scale;
    return 0;
}

double UiZoomDock::reserve(const QWidget* context) {
    for (const QWidget* w = context; w; w = w->parentWidget()) {
        if (auto* dock = qobject_cast<const UiZoomDock*>(w)) {
            const double scale = dock->m_scale ? dock->m_scale->interfaceScale() : 1.0;
            // Measured from the window, not from the context: a window of 1000 pixels at 1.25
            // counts as 800 units, however narrow the asking widget is.
            return reserveFor(dock->window()->width() / scale, scale);
        }
    }
    return 0;
}

QRectF UiZoomDock::pillRect(QSizeF window, QMarginsF padding, double keyboard, double lift, double editorBar,
                            double scale, bool leftHanded) {
    // The empty rectangle is the signal on which place() hides the pill.
    if (window.width() < 640) return {};
    // The keyboard covers the bottom padding instead of adding to it: padding 34 with a keyboard
    // of 300 gives 300.
    const double inset = std::max(padding.bottom(), keyboard);
    // Lift and editor bar are in content units and are scaled to window pixels; padding and
    // keyboard already are pixels. In a window 800 high with no inset, a lift of 40 at 1.5 gives
    // 12 + 60 = 72, so the top lies at 800 - 72 - 34 = 694. The cap keeps the pill 8 pixels below
    // the window's top, and the inner max stops the distance from going negative in a very low
    // window.
    const double bottom = std::min(inset + 12 + (lift + editorBar) * scale, std::max(window.height() - pillHeight - 8, 0.0));
    const double x = leftHanded ? padding.left() + 12 : window.width() - 12 - padding.right() - pillWidth;
    return QRectF(x, window.height() - bottom - pillHeight, pillWidth, pillHeight);
}

// ---- the pill ------------------------------------------------------------------------------------

class UiZoomDock::Pill : public QWidget {
public:
    explicit Pill(UiZoomDock* dock) : QWidget(dock), m_dock(dock) {
        setObjectName(QStringLiteral("ui-zoom-pill"));
        setFixedSize(static_cast<int>(pillWidth), static_cast<int>(pillHeight));
        const auto iconButton = [](MvGlyph glyph) {
            return [glyph](QPainter& p, const QRectF& r, const MvPressState& s, ZoomButton& self) {
                const ZidurezPalette pal = ZidurezPalette::of(&self);
                const QColor fill = self.fill().resolve(s.hovered || s.pressed ? pal.hover : QColor(Qt::transparent),
                                                        MvMotion::d(&self, std::chrono::milliseconds(150)), MvCurve::easeInOut);
                if (!mvLeavesNoTrace(p, fill)) {
                    p.setPen(Qt::NoPen);
                    p.setBrush(fill);
                    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
                }
                p.setFont(mvIconFont(15));
                p.setPen(self.isActive() ? pal.textSecondary : pal.textFaint);
                mvDrawGlyph(p, r, glyph);
            };
        };
        m_out = new ZoomButton(QStringLiteral("ui-zoom-out"), iconButton(kZoomOut), this);
        m_in = new ZoomButton(QStringLiteral("ui-zoom-in"), iconButton(kZoomIn), this);
        m_reset = new ZoomButton(
            QStringLiteral("ui-zoom-reset"),
            [dock](QPainter& p, const QRectF& r, const MvPressState& s, ZoomButton& self) {
                const ZidurezPalette pal = ZidurezPalette::of(&self);
                QFont f = self.font();
                f.setFamily(mvTextFontFamily());
                p.setFont(MvText::small(pal.text).font(&self, f));
                p.setPen(s.hovered ? pal.text : pal.textSecondary);
                // Read from the dock at each paint, so the label holds no copy that could go
                // stale. If the scale has been destroyed, the QPointer is null and 100 % is shown.
                const double scale = dock->m_scale ? dock->m_scale->interfaceScale() : 1.0;
                p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, MvInterfaceScale::label(scale));
            },
            this);
        m_out->setSemanticsLabel(QCoreApplication::translate("UiZoomDock", "Zoom out"));
        m_reset->setSemanticsLabel(QCoreApplication::translate("UiZoomDock", "Reset zoom to 100%"));
        m_in->setSemanticsLabel(QCoreApplication::translate("UiZoomDock", "Zoom in"));
        // The three buttons fill the pill's width without gaps inside a border of one pixel: zoom
        // out from 1 to 35, reset from 35 to 83, zoom in from 83 to 117.
        m_out->setGeometry(1, 1, 34, 32);
        m_in->setGeometry(static_cast<int>(pillWidth) - 35, 1, 34, 32);
        m_reset->setGeometry(35, 1, static_cast<int>(pillWidth) - 70, 32);
        // The dock does not own the scale, so a tap checks both pointers and does nothing when
        // either object is gone.
        QPointer<UiZoomDock> d = dock;
        m_out->setOnTap([d] { if (d && d->m_scale) d->m_scale->zoomOut(); });
        m_reset->setOnTap([d] { if (d && d->m_scale) d->m_scale->resetZoom(); });
        m_in->setOnTap([d] { if (d && d->m_scale) d->m_scale->zoomIn(); });
        // Reads the dock's m_scale, which therefore has to be set before the dock creates its
        // pill; the initialiser list sees to that.
        refresh();
    }

    void refresh() {
        const double scale = m_dock->m_scale ? m_dock->m_scale->interfaceScale() : 1.0;
        // At 0.5 zoom out is switched off, at 2.0 zoom in. The icons then take the faint colour,
        // as their paint function asks isActive().
        m_out->setActionEnabled(scale > MvInterfaceScale::minimum + 1e-9);
        m_in->setActionEnabled(scale < MvInterfaceScale::maximum - 1e-9);
        update();
        m_reset->update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ZidurezPalette pal = ZidurezPalette::of(this);
        // A pill: the radius is half the height of the inset outline.
        mvPaintOutlinedBox(p, QRectF(rect()), pal.border, pal.surface, (height() - 1) / 2.0);
    }

private:
    UiZoomDock* m_dock;
    ZoomButton* m_out;
    ZoomButton* m_reset;
    ZoomButton* m_in;
};

// ---- UiZoomDock ----------------------------------------------------------------------------------

UiZoomDock::UiZoomDock(QWidget* child, MvInterfaceScale* scale, QWidget* parent)
    : QWidget(parent), m_child(child), m_scale(scale), m_x(this, 0), m_y(this, 0) {
    setObjectName(QStringLiteral("ui-zoom-dock"));
    // The child is parented first, so that the shadow and then the pill, created after it, stack
    // above it.
    if (child) child->setParent(this);
    m_shadow = new PillShadow(this);
    m_pill = new Pill(this);
    m_x.onStep = [this] { movePill(); };
    m_y.onStep = [this] { movePill(); };
    // A new scale alters more than the label: it also multiplies the lift in pillRect, so the pill
    // may have to move.
    if (m_scale) connect(m_scale, &MvInterfaceScale::changed, this, [this] {
        m_pill->refresh();
        place();
    });
    // Filtering the whole application catches the shortcuts wherever the focus is. Each dock
    // therefore sees the key presses of other windows too, which is why handleKey asks
    // isKeyWindow.
    qApp->installEventFilter(this);
    dependenciesChanged();
}

UiZoomDock::~UiZoomDock() {
    if (qApp) qApp->removeEventFilter(this);
}

void UiZoomDock::setLeftHanded(bool leftHanded) {
    m_leftHanded = leftHanded;
    place();
}

bool UiZoomDock::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) dependenciesChanged();
    return QWidget::event(event);
}

void UiZoomDock::dependenciesChanged() {
    m_viewId = MvMacWindow::viewIdOf(this);
    QWidget* win = window();
    m_watchedWindow = win;
    mvFollowWindowInsets(this, m_insets, [this] { place(); });
    if (UiZoomDockRegistry* reg = registry(this)) {
        MvNumber* lift = reg->liftOf(m_viewId);
        MvNumber* bar = reg->editorBarOf(m_viewId);
        // This function runs at construction, at each show and at each change of parent.
        // Connecting only when the number differs prevents duplicate connections, which would call
        // place() several times per change.
        if (lift != m_lift) {
            if (m_lift) disconnect(m_lift, nullptr, this, nullptr);
            m_lift = lift;
            connect(lift, &MvNumber::changed, this, [this] { place(); });
        }
        if (bar != m_editorBar) {
            if (m_editorBar) disconnect(m_editorBar, nullptr, this, nullptr);
            m_editorBar = bar;
            connect(bar, &MvNumber::changed, this, [this] { place(); });
        }
    }
    // Jumps, because the old position may belong to another window's coordinates.
    place(false);
}

void UiZoomDock::place(bool glide) {
    QWidget* win = window();
    const MvWindowInsets* insets = MvWindowInsets::of(this);
    const double scale = m_scale ? m_scale->interfaceScale() : 1.0;
    const QRectF target = pillRect(QSizeF(win->size()), insets ? insets->padding() : QMarginsF(),
                                   insets ? insets->keyboard() : 0, m_lift ? m_lift->value() : 0,
                                   m_editorBar ? m_editorBar->value() : 0, scale, m_leftHanded);
    m_target = target;
    if (target.isEmpty()) {
        m_pill->hide();
        m_shadow->hide();
        // Makes the next showing start directly in the corner instead of gliding in from where the
        // pill was when it was hidden.
        m_placed = false;
        return;
    }
    if (!m_placed || !glide) {
        m_x.jumpTo(target.x());
        m_y.jumpTo(target.y());
        m_placed = true;
    } else {
        const Duration d = MvMotion::d(this);
        m_x.animateTo(target.x(), d, MvCurve::easeInOutCubic);
        m_y.animateTo(target.y(), d, MvCurve::easeInOutCubic);
    }
    // Moves the widgets before they are shown, without waiting for an animation step.
    movePill();
    m_shadow->show();
    m_pill->show();
    // Above everything else in the dock, the shadow under the pill. The dock places the pill at every
    // resize and show: restacking what is already on top would only repaint it.
    const QObjectList& stack = children();
    // children() runs from bottom to top, so the pill has to be last and the shadow just before
    // it. The shadow is raised first; the other order would leave it over the pill.
    if (stack.size() < 2 || stack.at(stack.size() - 1) != m_pill || stack.at(stack.size() - 2) != m_shadow) {
        m_shadow->raise();
        m_pill->raise();
    }
}

QWidget* UiZoomDock::pill() const { return m_pill; }

QRectF UiZoomDock::currentPillRect() const { return QRectF(m_x.value(), m_y.value(), pillWidth, pillHeight); }

void UiZoomDock::movePill() {
    const QPoint inWindow(static_cast<int>(std::round(m_x.value())), static_cast<int>(std::round(m_y.value())));
    // The animated values are window coordinates, while move() wants the dock's own. For a dock
    // that starts 40 pixels down in its window, a y of 694 becomes 654.
    const QPoint local = window() == this ? inWindow : mapFrom(window(), inWindow);
    m_pill->move(local);
    m_shadow->setGeometry(local.x() - 20, local.y() - 20, static_cast<int>(pillWidth) + 40, static_cast<int>(pillHeight) + 40);
}

void UiZoomDock::resizeEvent(QResizeEvent*) {
    if (m_child) m_child->setGeometry(rect());
    // The pill keeps to its corner while the window is resized; it glides only when what lies at the
    // bottom of the window changes.
    place(false);
}

bool UiZoomDock::handleKey(const QKeyEvent* event) {
    if (event->type() != QEvent::KeyPress || !m_scale) return false;
    const UiZoomDockRegistry* reg = registry(this);
    // Without a registry, or with an empty test, the dock counts as the one in the key window.
    if (reg && reg->isKeyWindow && !reg->isKeyWindow(m_viewId)) return false;
    const Qt::KeyboardModifiers mods = event->modifiers();
    // On macOS Qt reports Command as ControlModifier and Control as MetaModifier, so either key
    // works there.
    if (!(mods & (Qt::ControlModifier | Qt::MetaModifier))) return false;
    // On Windows AltGr arrives as Control plus Alt; characters typed with it must not zoom.
    if (mods & Qt::AltModifier) return false;
    const int key = event->key();
    // Tested before Shift is refused, because many layouts produce "+" with Shift and "=".
    if (key == Qt::Key_Equal || key == Qt::Key_Plus) {
        m_scale->zoomIn();
        return true;
    }
    if (mods & Qt::ShiftModifier) return false;
    if (key == Qt::Key_Minus) {
        m_scale->zoomOut();
        return true;
    }
    if (key == Qt::Key_0) {
        m_scale->resetZoom();
        return true;
    }
    return false;
}

bool UiZoomDock::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && widgetOrNull(watched)) {
        // A handled shortcut stops here; an unhandled one is seen again, unhandled, as it propagates.
        if (handleKey(static_cast<QKeyEvent*>(event))) return true;
    }
    // pillRect depends on the window's size, so the pill may have to move even when the dock
    // itself keeps its size and gets no resize event.
    if (watched == m_watchedWindow && event->type() == QEvent::Resize) place(false);
    return QWidget::eventFilter(watched, event);
}

} // namespace zidurez
