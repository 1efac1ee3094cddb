/*
 * Holds the left- or right-hand choice, passes it down the widget tree and places a floating
 * button's popover on the matching side. A change in HandednessPrefs reaches HandednessScope by
 * signal, and widgets find their scope by walking up their parents. The popover reads the hand
 * anew on each place(), which turns the anchor, window insets and content height into the card's
 * rectangle, the layer's mask and the child's geometry. It runs again when the window resizes, the
 * insets change or the anchor moves, while the fade runs independently of it.
 */
#include "app/ui/handedness.h"

#include "app/ui/mv_keyboard.h"
#include "app/ui/mv_motion.h"
#include "app/ui/mv_shadow.h"
#include "app/ui/zidurez_palette.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QResizeEvent>

#include <cmath>

namespace zidurez {

// ---- HandednessPrefs ------------------------------------------------------------------------------

HandednessPrefs::HandednessPrefs(std::shared_ptr<PrefsFolder> folder, QObject *parent)
    : QObject(parent),
      m_file(this, std::move(folder), QString::fromLatin1(fileName), PrefsHolderFile::Kind::tracksChanges,
             [this](const Json &value) { apply(value); },
             [this] { return Json{{"leftHanded", m_leftHanded}}; }) {}

QCoro::Task<> HandednessPrefs::load() { return m_file.load(); }

// A value that is not an object, or whose leftHanded is not a boolean (1, say), leaves the current
// choice alone and emits nothing. An accepted value is not noted as a change, unlike one made
// through setLeftHanded().
void HandednessPrefs::apply(const Json &value) {
    if (!value.is_object())
        return;
    const auto left = value.find("leftHanded");
    if (left == value.end() || !left->is_boolean())
        return;
    m_leftHanded = left->get<bool>();
    emit changed();
}

// Setting the same hand again neither signals nor notes a change for the file.
void HandednessPrefs::setLeftHanded(bool leftHanded) {
    if (leftHanded == m_leftHanded)
        return;
    m_leftHanded = leftHanded;
    emit changed();
    m_file.noteChange();
}

// ---- Handedness and its scope ---------------------------------------------------------------------

Handedness Handedness::of(const QWidget *context) {
    const HandednessScope *scope = HandednessScope::of(context);
    return scope ? scope->handedness() : rightHanded();
}

// Starts at the context itself, so a scope finds itself. The answer depends on the current
// parents: a widget not yet placed under a scope gets null, and so counts as right-handed.
HandednessScope *HandednessScope::of(const QWidget *context) {
    for (const QWidget *w = context; w; w = w->parentWidget()) {
        if (auto *scope = qobject_cast<const HandednessScope *>(w))
            return const_cast<HandednessScope *>(scope);
    }
    return nullptr;
}

HandednessScope::HandednessScope(QWidget *child, HandednessPrefs *prefs, QWidget *parent)
    : QWidget(parent), m_child(child), m_prefs(prefs) {
    if (m_child)
        m_child->setParent(this);
    if (m_prefs)
        connect(m_prefs, &HandednessPrefs::changed, this, &HandednessScope::refresh);
    // Picks up a choice the prefs already hold; without this the scope would stay right-handed
    // until the next change.
    refresh();
}

void HandednessScope::refresh() {
    const Handedness next =
        m_prefs && m_prefs->leftHanded() ? Handedness::leftHanded() : Handedness::rightHanded();
    if (next == m_value)
        return;
    // Stored before the signal, so a listener that calls Handedness::of() already reads the new
    // hand.
    m_value = next;
    emit handednessChanged(m_value);
}

void HandednessScope::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (m_child)
        m_child->setGeometry(rect());
}

// ---- popover placement ----------------------------------------------------------------------------

FabPopoverGeometry fabPopoverGeometry(QSizeF window, double topPadding, double keyboard, const QRectF &anchor,
                                      bool leftHanded) {
    // For a 1000 by 800 window, no insets, and a right-handed button spanning x 920 to 976 with
    // its top at 720: sideInset is 24, bottom is 88, maxHeight is 700 and maxWidth is 380.
    FabPopoverGeometry g;
    g.leftHanded = leftHanded;
    g.sideInset = std::max(12.0, leftHanded ? anchor.left() : window.width() - anchor.right());
    // The panel's bottom edge sits 8 above the button and never closer than 12 to the keyboard.
    g.bottom = std::max(keyboard + 12, window.height() - anchor.top() + 8);
    // The floor of 200 wins over the gap at the top: 138 of free height still gives 200.
    g.maxHeight = std::max(200.0, window.height() - g.bottom - topPadding - 12);
    g.maxWidth = std::min(380.0, window.width() - 24);
    return g;
}

QRectF FabPopoverGeometry::panelRect(QSizeF window, double preferredHeight) const {
    // A window narrower than 24 makes maxWidth negative, hence the clamp to 0. The bottom edge
    // stays fixed, so shorter content lowers the top: with the numbers above, a preferred height
    // of 500 gives x 596 and y 212.
    const double width = std::max(0.0, std::min(FabPopoverPlacement::cardWidth, maxWidth));
    const double height = std::max(0.0, std::min(preferredHeight, maxHeight));
    const double x = leftHanded ? sideInset : window.width() - sideInset - width;
    const double y = window.height() - bottom - height;
    return QRectF(x, y, width, height);
}

namespace {

// The card of the popover: it paints the shadow and the outlined box around the content.
class FabPopoverCard : public QWidget {
public:
    explicit FabPopoverCard(QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("fabPopoverCard"));
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ZidurezPalette palette = ZidurezPalette::of(this);
        // The widget is larger than the visible card by this margin on each side, because a shadow
        // painted outside the widget would be cut off.
        const double m = FabPopoverPlacement::shadowMargin;
        const QRectF card = QRectF(rect()).adjusted(m, m, -m, -m);
        mvPaintShadows(p, card, FabPopoverPlacement::radius, mvCardShadows(palette));
        mvPaintOutlinedBox(p, card, palette.border, palette.surface, FabPopoverPlacement::radius);
    }
};

} // namespace

FabPopoverPlacement::FabPopoverPlacement(const QRectF &anchor, QWidget *child, QWidget *window)
    : QWidget(window), m_anchor(anchor), m_child(child), m_window(window), m_card(new FabPopoverCard(this)),
      m_fade(std::make_unique<MvValueAnim>(this, 0)) {
    setObjectName(QStringLiteral("fabPopover"));
    setAttribute(Qt::WA_TranslucentBackground);
    if (m_child)
        m_child->setParent(m_card);
    if (m_window)
        m_window->installEventFilter(this);
    mvFollowWindowInsets(this, m_insets, [this] { place(); });
    place();
    auto *effect = new QGraphicsOpacityEffect(m_card);
    effect->setOpacity(0);
    m_card->setGraphicsEffect(effect);
    m_fade->onStep = [this] { faded(); };
    m_fade->animateTo(1, MvMotion::d(this, fadeDuration), MvCurve::easeInOut);
    // Covers a fade that is already over when animateTo() returns: the effect is then dropped at
    // once instead of waiting for a step.
    faded();
}

FabPopoverPlacement::~FabPopoverPlacement() = default;

double FabPopoverPlacement::opacity() const { return m_fade->value(); }

void FabPopoverPlacement::faded() {
    if (!m_card)
        return;
    const double v = m_fade->value();
    // Both conditions matter: a curve value of 1 while still running keeps the effect. Passing
    // null makes Qt delete it, so later calls find no effect to update.
    if (v >= 1 && !m_fade->isRunning()) {
        // Faded in: drawn directly from now on.
        m_card->setGraphicsEffect(nullptr);
        return;
    }
    if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_card->graphicsEffect()))
        effect->setOpacity(v);
}

void FabPopoverPlacement::setAnchor(const QRectF &anchor) {
    m_anchor = anchor;
    place();
}

// Only watches the resize; the event still goes on to the window.
bool FabPopoverPlacement::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_window && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void FabPopoverPlacement::place() {
    if (!m_window)
        return;
    const QSizeF window = QSizeF(m_window->size());
    setGeometry(QRect(QPoint(0, 0), m_window->size()));
    const double top = m_insets ? m_insets->padding().top() : 0;
    const double keyboard = m_insets ? m_insets->keyboard() : 0;
    const FabPopoverGeometry g =
        fabPopoverGeometry(window, top, keyboard, m_anchor, Handedness::of(this).isLeftHanded());
    // A child that reports no height gets all the height available.
    const double preferred = m_child ? std::max(m_child->sizeHint().height(), m_child->minimumHeight()) : 0;
    m_panel = g.panelRect(window, preferred > 0 ? preferred : g.maxHeight);
    // Rounds outwards to whole pixels: a top of 212.4 and a bottom of 712.4 become 212 and 713, so
    // the card is never smaller than the panel.
    const QRect card = m_panel.toAlignedRect();
    const QRect withShadow = card.adjusted(-shadowMargin, -shadowMargin, shadowMargin, shadowMargin);
    m_card->setGeometry(withShadow);
    // The layer covers the window but only the card (with its shadow) is drawn and takes presses.
    setMask(QRegion(withShadow));
    if (m_child) {
        // In the card widget's coordinates, so the offset is the shadow margin and not the panel's
        // place in the window.
        m_child->setGeometry(QRect(QPoint(shadowMargin, shadowMargin), card.size()));
        QPainterPath shape;
        shape.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(card.size())), radius, radius);
        // Keeps square content from painting over the rounded corners; a mask also takes those
        // corners out of the child's mouse area.
        m_child->setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }
    // Brings the layer back above siblings added to the window since the last placement.
    raise();
    update();
}

} // namespace zidurez
