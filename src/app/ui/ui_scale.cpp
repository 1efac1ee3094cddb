/*
 * Holds the interface and text factors, stores them through a preferences file and spreads them
 * over a widget tree. UiScale normalises what it is given and emits changed(); UiScaleScope then
 * copies both factors, sets a scaled font on its child and emits factorsChanged(), on which
 * UiScaleNeutral takes the interface factor out again for its own child. Widgets find their
 * factors by walking up their parents to the nearest scope. Children of the window itself lie
 * outside that walk, so a ScaleLink on the window marks them as they are added, and overlayScopeOf
 * leads from such a mark back to the scope.
 */
#include "app/ui/ui_scale.h"

#include "app/core/detach.h"
#include "app/ui/mv_keyboard.h"
#include "app/ui/mv_tokens.h"

#include <QEvent>
#include <QVariant>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace zidurez {

namespace {

QFont scaledFont(QFont font, double factor) {
    // pixelSize() is -1 for a font set in points, so exactly one kind of size is scaled. Pixels
    // are whole and at least 1, as Qt refuses 0: 13 pixels at 1.25 give 16.25 and so 16. Point
    // sizes keep their fraction.
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, int(std::lround(font.pixelSize() * factor))));
    else if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    return font;
}

template <typename W>
W *nearest(const QWidget *context) {
    for (const QWidget *w = context; w; w = w->parentWidget()) {
        if (auto *found = qobject_cast<W *>(const_cast<QWidget *>(w)))
            return found;
    }
    return nullptr;
}

QMarginsF divided(const QMarginsF &m, double f) { return QMarginsF(m.left() / f, m.top() / f, m.right() / f, m.bottom() / f); }

constexpr const char *kScaleLinkName = "zidurez-ui-scale-link";
// Marks a child of the window placed over the content once the scope was there.
constexpr const char *kScaleOverlay = "zidurezScaleOverlay";

// Ties a window to the scale scope inside it: dialogs, menus and sheets are children of the window
// itself, beside the scope rather than below it, and are zoomed with the content all the same.
class ScaleLink : public QObject {
public:
    // The window owns the link, which goes away with it. The scope may go earlier, hence the
    // QPointer.
    ScaleLink(UiScaleScope *scope, QWidget *window) : QObject(window), m_scope(scope) {
        setObjectName(QString::fromLatin1(kScaleLinkName));
        window->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override {
        UiScaleScope *to = scope();
        // Qt sends ChildAdded while the child may still be under construction, so only its QWidget
        // part is used here, not its final type.
        if (event->type() == QEvent::ChildAdded && watched == parent() && to) {
            QObject *child = static_cast<QChildEvent *>(event)->child();
            if (child && child->isWidgetType()) to->adoptOverlay(static_cast<QWidget *>(child));
        }
        // The link only watches; the window still handles the event itself.
        return false;
    }
    // The scope while it is whole: one being taken down (its window going) is a plain widget by then.
    UiScaleScope *scope() const { return qobject_cast<UiScaleScope *>(m_scope.data()); }
    void setScope(UiScaleScope *scope) { m_scope = scope; }

private:
    QPointer<QWidget> m_scope;
};

ScaleLink *scaleLinkOf(const QWidget *window) {
    if (!window) return nullptr;
    // ScaleLink has no Q_OBJECT macro, so findChild could not tell it from another QObject by
    // type. The name finds it and dynamic_cast confirms it.
    return dynamic_cast<ScaleLink *>(window->findChild<QObject *>(QString::fromLatin1(kScaleLinkName), Qt::FindDirectChildrenOnly));
}

// Whether `branch` (a direct child of the window) is the part that holds `scope`: the chrome
// around the content, which keeps its natural size.
bool holdsScope(const QWidget *branch, const UiScaleScope *scope) { return branch == scope || branch->isAncestorOf(scope); }

} // namespace

// ---- UiScale --------------------------------------------------------------------------------------

UiScale::UiScale(std::shared_ptr<PrefsFolder> folder, QObject *parent)
    : MvInterfaceScale(parent),
      m_file(this, std::move(folder), QString::fromLatin1(fileName), PrefsHolderFile::Kind::plain,
             [this](const Json &value) { apply(value); }, [this] { return toJson(); }) {}

QList<double> UiScale::options() {
    QList<double> out;
    // Dividing whole numbers avoids the error that adding 0.1 repeatedly would build up. 11 / 10.0
    // is also the same double as the 110 / 100 from normInterface, so steps and stored values can
    // be compared exactly.
    for (int i = 5; i <= 20; ++i)
        out.append(i / 10.0);
    return out;
}

double UiScale::normInterface(double x) {
    return std::round(std::clamp(x, MvInterfaceScale::minimum, MvInterfaceScale::maximum) * 100) / 100;
}

double UiScale::snapText(double x) {
    // Each comparison with NaN is false, so without this test the loop would end with the first
    // size, 0.85, instead of 1.3.
    if (std::isnan(x))
        return textSizes.back();
    double best = textSizes.front();
    for (double size : textSizes) {
        // The sizes ascend and the comparison is strict, so a tie keeps the smaller one. 1.04
        // gives 1.0, and 5 gives 1.3.
        if (std::abs(size - x) < std::abs(best - x))
            best = size;
    }
    return best;
}

QCoro::Task<> UiScale::load() { return m_file.load(); }

void UiScale::apply(const Json &value) {
    // Anything but an object leaves both factors untouched and emits nothing.
    if (!value.is_object())
        return;
    // Each key is taken on its own: a key of the wrong type leaves only that value at its default.
    const auto interface = value.find("interface");
    if (interface != value.end() && interface->is_number())
        m_interface = normInterface(interface->get<double>());
    const auto text = value.find("text");
    if (text != value.end() && text->is_number())
        m_text = snapText(text->get<double>());
    // Sent once, after both values are in place. The members are written directly and not through
    // set(), so a read from the file is not reported back to m_file as a change to save.
    emit changed();
}

Json UiScale::toJson() const {
    Json out = Json::object();
    out["interface"] = m_interface;
    out["text"] = m_text;
    return out;
}

QList<double> UiScale::interfaceChoices() const {
    QList<double> out = options();
    // With 1.2 the sixteen steps are returned as they are; with 1.25 it is added and sorted in
    // between 1.2 and 1.3.
    if (out.contains(m_interface))
        return out;
    out.append(m_interface);
    std::sort(out.begin(), out.end());
    return out;
}

void UiScale::set(std::optional<double> interface, std::optional<double> text) {
    const double nextInterface = interface.value_or(m_interface);
    const double nextText = text.value_or(m_text);
    // An empty optional stands for the current value, so setting what is already there ends here:
    // no signal and nothing noted for saving.
    if (nextInterface == m_interface && nextText == m_text)
        return;
    // Both members are stored before changed() goes out, so a listener that reads them gets the
    // new pair.
    m_interface = nextInterface;
    m_text = nextText;
    emit changed();
    m_file.noteChange();
}

void UiScale::setInterface(double x) {
    // std::clamp passes NaN through, and as NaN differs from everything, set() would store it.
    if (std::isnan(x))
        return;
    set(normInterface(x), std::nullopt);
}

void UiScale::setText(double x) { set(std::nullopt, snapText(x)); }

void UiScale::zoomIn() {
    for (double option : options()) {
        // No tolerance is needed, since steps and normalised values are the same doubles: 1.2 goes
        // to 1.3, and so does 1.25. At 2.0 the loop finds nothing and the call after it changes
        // nothing.
        if (option > m_interface)
            return setInterface(option);
    }
    setInterface(MvInterfaceScale::maximum);
}

void UiScale::zoomOut() {
    const QList<double> steps = options();
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        // Searched from the largest step down, so 1.25 goes to 1.2 and not to 0.5.
        if (*it < m_interface)
            return setInterface(*it);
    }
    setInterface(MvInterfaceScale::minimum);
}

// ---- UiScaleScope ---------------------------------------------------------------------------------

UiScaleScope::UiScaleScope(QWidget *child, UiScale *scale, QWidget *parent)
    : QWidget(parent), m_child(child), m_scale(scale) {
    if (m_child)
        m_child->setParent(this);
    if (m_scale)
        connect(m_scale, &MvInterfaceScale::changed, this, &UiScaleScope::refresh);
    // With both factors at 1.0 this still sets the child's font, because refresh() calls applyFont
    // before it asks whether anything changed.
    refresh();
}

UiScaleScope *UiScaleScope::overlayScopeOf(const QWidget *context) {
    if (!context) return nullptr;
    const QWidget *window = context->window();
    ScaleLink *link = scaleLinkOf(window);
    UiScaleScope *scope = link ? link->scope() : nullptr;
    // A link can outlast its scope's stay in the window; a scope that has moved to another window
    // no longer counts here.
    if (!scope || scope->window() != window) return nullptr;
    // Climbs to the direct child of the window that contains the context. Starting from the window
    // itself, the climb ends at null and no scope is returned.
    const QWidget *branch = context;
    while (branch && branch->parentWidget() != window) branch = branch->parentWidget();
    if (!branch || !branch->property(kScaleOverlay).toBool() || holdsScope(branch, scope)) return nullptr;
    return scope;
}

double UiScaleScope::interfaceOf(const QWidget *context) {
    const UiScaleScope *scope = nearest<UiScaleScope>(context);
    // Only asked when no scope lies above, so a scope inside an overlay takes precedence over the
    // window's.
    if (!scope) scope = overlayScopeOf(context);
    return scope ? scope->m_interface : 1.0;
}

double UiScaleScope::textOf(const QWidget *context) {
    const UiScaleScope *scope = nearest<UiScaleScope>(context);
    if (!scope) scope = overlayScopeOf(context);
    return scope ? scope->m_text : 1.0;
}

double UiScaleScope::effectiveInterfaceOf(const QWidget *context) {
    for (const QWidget *w = context; w; w = w->parentWidget()) {
        // Whichever comes first on the way up decides: a scope placed inside a neutral subtree
        // zooms its content again.
        if (const auto *scope = qobject_cast<const UiScaleScope *>(w))
            return scope->m_interface;
        // A neutral subtree is drawn at its natural size; the widget itself still is zoomed.
        if (w != context)
            if (const auto *neutral = qobject_cast<const UiScaleNeutral *>(w); neutral && neutral->enabled())
                return 1.0;
    }
    const UiScaleScope *overlay = overlayScopeOf(context);
    return overlay ? overlay->m_interface : 1.0;
}

UiScaleMetrics UiScaleScope::scaledMetrics(const UiScaleMetrics &outer, double interface, double text) {
    UiScaleMetrics out = outer;
    out.textScale = text;
    const bool bounded = std::isfinite(outer.size.width()) && std::isfinite(outer.size.height());
    // Written as !(interface > 0) so that NaN is caught along with zero and negative factors. The
    // text scale has been replaced by then and is kept in this case too.
    if (interface == 1.0 || !bounded || !(interface > 0))
        return out;
    out.size = outer.size / interface;
    out.padding = divided(outer.padding, interface);
    out.viewPadding = divided(outer.viewPadding, interface);
    out.viewInsets = divided(outer.viewInsets, interface);
    out.gestureInsets = divided(outer.gestureInsets, interface);
    return out;
}

UiScaleMetrics UiScaleScope::metricsOf(const QWidget *context) {
    UiScaleMetrics outer;
    if (!context)
        return outer;
    const QWidget *window = context->window();
    outer.size = QSizeF(window->size());
    // Padding and view padding come from the same source here, and the gesture insets stay zero.
    // Without insets only the size is filled in.
    if (MvWindowInsets *insets = MvWindowInsets::of(window)) {
        outer.padding = insets->padding();
        outer.viewPadding = insets->padding();
        outer.viewInsets = QMarginsF(0, 0, 0, insets->keyboard());
    }
    return scaledMetrics(outer, interfaceOf(context), textOf(context));
}

bool UiScaleScope::factorChanged(double before, double after) {
    return std::isnan(before) || std::isnan(after) || before != after;
}

void UiScaleScope::refresh() {
    const double interface = m_scale ? m_scale->interfaceScale() : 1.0;
    const double text = m_scale ? m_scale->textScale() : 1.0;
    // Has to be compared before the members are overwritten below.
    const bool changed = factorChanged(m_interface, interface) || factorChanged(m_text, text);
    m_interface = interface;
    m_text = text;
    applyFont();
    if (!changed)
        return;
    // Sent for a change of either factor, and before the restyle, so that neutral subtrees have
    // corrected their child's font by the time the widgets are measured again.
    emit factorsChanged();
    // Tokens and text styles are read when widgets lay out, paint or restyle: ask for all three.
    mvRestyleTree(m_child);
    // Overlays are siblings of the scope's branch, so restyling m_child does not reach them. The
    // window's chrome carries no mark and is skipped.
    if (QWidget *w = window(); w != this && scaleLinkOf(w)) {
        for (QWidget *overlay : w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!overlay->property(kScaleOverlay).toBool() || holdsScope(overlay, this)) continue;
            adoptOverlay(overlay);
            mvRestyleTree(overlay);
        }
    }
}

void UiScaleScope::applyFont() {
    if (m_child)
        m_child->setFont(scaledFont(font(), m_interface * m_text));
}

void UiScaleScope::adoptOverlay(QWidget *overlay) {
    QWidget *w = window();
    if (!overlay || w == this || overlay->parentWidget() != w || holdsScope(overlay, this)) return;
    // Set only by way of the link or on widgets already marked, so what stood in the window before
    // the link existed stays unmarked and keeps its natural size.
    overlay->setProperty(kScaleOverlay, true);
    // Based on the window's font for the same reason: 16 pixels at 1.25 give 20 each time, while
    // starting from the overlay's font would give 25 at the second call.
    overlay->setFont(scaledFont(w->font(), m_interface * m_text));
}

void UiScaleScope::linkWindow() {
    QWidget *w = window();
    if (w == this) return;
    ScaleLink *link = scaleLinkOf(w);
    // One link serves the window; a later scope takes over the existing one instead of adding a
    // second filter.
    if (!link) link = new ScaleLink(this, w);
    link->setScope(this);
}

bool UiScaleScope::event(QEvent *event) {
    // ParentChange reaches only the widget that is reparented. When an ancestor carries the scope
    // into another window, it is Show that brings the link up to date.
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) linkWindow();
    return QWidget::event(event);
}

void UiScaleScope::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (m_child)
        m_child->setGeometry(rect());
}

void UiScaleScope::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // applyFont sets the child's font, not the scope's, so this does not call itself again.
    if (event->type() == QEvent::FontChange)
        applyFont();
}

// ---- UiScaleNeutral -------------------------------------------------------------------------------

UiScaleNeutral::UiScaleNeutral(QWidget *child, bool enabled, QWidget *parent)
    : QWidget(parent), m_child(child), m_enabled(enabled) {
    if (m_child)
        m_child->setParent(this);
    refresh();
}

double UiScaleNeutral::factor() const { return m_enabled ? UiScaleScope::interfaceOf(this) : 1.0; }

QSizeF UiScaleNeutral::neutralSize(QSizeF available, double factor) {
    // 800 × 600 at 1.25 gives 1000 × 750, the reverse of the division in scaledMetrics.
    if (factor == 1.0 || !std::isfinite(available.width()) || !std::isfinite(available.height()))
        return available;
    return available * factor;
}

void UiScaleNeutral::refresh() {
    // Follow the scope this widget now sits under.
    UiScaleScope *scope = nearest<UiScaleScope>(parentWidget());
    if (scope != m_scope) {
        if (m_scope)
            disconnect(m_scope, nullptr, this, nullptr);
        m_scope = scope;
        if (m_scope)
            connect(m_scope, &UiScaleScope::factorsChanged, this, &UiScaleNeutral::refresh);
    }
    // Only the interface factor is undone; the text factor stays in the font. 10 pixels enlarged
    // by 1.25 × 1.2 arrive as 15, and 15 / 1.25 leaves 12, which is 10 × 1.2.
    const double f = factor();
    setObjectName(f == 1.0 ? QString() : QStringLiteral("ui-scale-neutral"));
    if (!m_child)
        return;
    // The scope enlarged the font by the interface factor; the child gets it back at its natural size.
    m_child->setFont(f == 1.0 ? font() : scaledFont(font(), 1.0 / f));
    // The font is set at each call, but the costly restyle of the subtree runs only when the
    // factor itself has changed.
    if (f != m_factor) {
        m_factor = f;
        mvRestyleTree(m_child);
    }
}

void UiScaleNeutral::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (m_child)
        m_child->setGeometry(rect());
}

void UiScaleNeutral::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // A new font set by the scope is inherited down to this widget and arrives here; without the
    // refresh the child would keep a size derived from the old one.
    if (event->type() == QEvent::FontChange)
        refresh();
}

bool UiScaleNeutral::event(QEvent *event) {
    // A move may put the widget under another scope or none, so both the connection and the factor
    // are worked out again.
    if (event->type() == QEvent::ParentChange)
        refresh();
    return QWidget::event(event);
}

} // namespace zidurez
