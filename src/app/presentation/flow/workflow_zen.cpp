/*
 * Fades a piece of the page in and out, optionally folding its height away, and builds the
 * floating row of zen controls. ZenChrome keeps two states: the hidden flag, which flips at once,
 * and an animated value that follows it. apply() turns both into the child's position, visibility,
 * opacity and mouse handling, then tells the parent layout that the size may have changed. The
 * size hints read the same value, so layout and painting stay in step. The control row is a
 * snapshot: its number, enabled states and callbacks are fixed when it is built.
 */
#include "app/presentation/flow/workflow_zen.h"

#include "app/presentation/flow/workflow_model.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_shadow.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_tokens.h"
#include "app/ui/zidurez_palette.h"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

namespace zidurez {

namespace {


constexpr MvGlyph kZenMinusGlyph{0xE11C};
constexpr MvGlyph kZenPlusGlyph{0xE13D};
constexpr MvGlyph kZenTimerGlyph{0xE1E0};
constexpr MvGlyph kZenExitGlyph{0xE11B};

int zenHeightOf(const QWidget *widget, int width)
{
    if (!widget) return 0;
    return widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
}

// The rounded surface behind the limit controls.
class ZenLimitPill : public QWidget {
public:
    explicit ZenLimitPill(QWidget *parent) : QWidget(parent) { setFixedHeight(32); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ZidurezPalette palette = ZidurezPalette::of(this);
        // The half pixel inset puts a one pixel outline on pixel centres, so it stays sharp. At
        // the fixed height of 32 the box is 31 high and its end radius 15.5.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // fromRgba keeps the alpha byte of the value, which the plain QColor(QRgb) constructor
        // would ignore and so give an opaque shadow.
        const QColor shadow = palette.isDark ? QColor(0, 0, 0, int(0.45 * 255)) : QColor::fromRgba(0x1428230F);
        mvPaintShadows(p, box, box.height() / 2, {MvShadow{shadow, QPointF(0, 4), 10, -4}});
        mvPaintOutlinedBox(p, box, palette.border, palette.surface, box.height() / 2);
    }
};

MvIconButton *zenControlButton(MvGlyph glyph, double size, double iconSize, const QString &name, const QString &tip,
                        bool enabled, std::function<void()> action, QWidget *parent)
{
    auto *button = new MvIconButton(glyph, parent);
    button->setObjectName(name);
    button->setButtonSize(size);
    button->setIconSize(iconSize);
    button->setTooltip(tip);
    button->setOnPressed(std::move(action));
    button->setActionEnabled(enabled);
    return button;
}

} // namespace

// ---- ZenChrome ------------------------------------------------------------------------------------

ZenChrome::ZenChrome(QWidget *child, bool hidden, bool fold, QPointF slide, QWidget *parent)
    : QWidget(parent), m_child(child), m_hidden(hidden), m_fold(fold), m_slide(slide), m_value(this, hidden ? 0 : 1)
{
    setObjectName(QStringLiteral("zen-chrome"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (child) child->setParent(this);
    // setGraphicsEffect hands the effect to the widget. It must exist before the first apply(),
    // which uses m_opacity without a null check.
    m_opacity = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(m_opacity);
    m_value.onStep = [this] { apply(); };
    // The value already starts at its end state, so this first call places the child without an
    // animation. It also shows a child that setParent has just hidden.
    apply();
}

// Replaces QWidget::setHidden for callers that hold a ZenChrome: the widget itself stays visible
// to Qt and only its content fades. Calling it again with the same state does not restart the
// animation.
void ZenChrome::setHidden(bool hidden)
{
    if (m_hidden == hidden) return;
    m_hidden = hidden;
    m_value.animateTo(hidden ? 0 : 1, MvMotion::d(this, duration), MvCurve::easeInOut);
    // Switches mouse handling right away instead of waiting for the first animation step.
    apply();
}

void ZenChrome::setChild(QWidget *child)
{
    if (m_child == child) return;
    if (m_child) {
        // deleteLater only runs once control is back in the event loop, so the old child is hidden
        // now to keep it from showing beside the new one.
        m_child->hide();
        m_child->deleteLater();
    }
    m_child = child;
    if (child) {
        child->setParent(this);
        child->show();
    }
    // Puts the new child at the current point of the fade. If the chrome is fully hidden, this
    // undoes the show() above.
    apply();
}

int ZenChrome::childHeight(int width) const { return zenHeightOf(m_child, width); }

int ZenChrome::heightForWidth(int width) const
{
    const double v = m_value.value();
    if (v <= 0) return 0;
    const int h = childHeight(width);
    // Folding scales the height with the value: a child 50 high at 0.25 gives 12.5, rounded up to
    // 13. Without folding the full height is held until the value reaches 0, then the space goes
    // in one step. The value is capped at 1 so that the chrome never grows taller than its child.
    return m_fold ? int(std::ceil(h * std::min(1.0, v))) : h;
}

QSize ZenChrome::sizeHint() const
{
    const int w = m_child ? m_child->sizeHint().width() : 0;
    return {m_value.value() <= 0 ? 0 : w, heightForWidth(width() > 0 ? width() : w)};
}

// Lets the parent layout shrink the chrome to nothing, whatever minimum the child has.
QSize ZenChrome::minimumSizeHint() const { return {0, 0}; }

void ZenChrome::resizeEvent(QResizeEvent *) { apply(); }

bool ZenChrome::event(QEvent *event)
{
    // The child's own height changed (the toolbar lost a control going from List to Cards): the
    // chrome takes its new height at once, rather than at the next resize.
    if (event->type() == QEvent::LayoutRequest) apply();
    return QWidget::event(event);
}

void ZenChrome::apply()
{
    const double v = m_value.value();
    // Hidden from the moment it starts hiding: a fading header takes no clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents, m_hidden);
    if (m_child) {
        m_child->setAttribute(Qt::WA_TransparentForMouseEvents, m_hidden);
        // Fully hidden, the child is neither laid out nor hit.
        m_child->setVisible(v > 0);
        if (v > 0) {
            const int h = childHeight(width());
            // The shift shrinks to zero as the value reaches 1. With a slide of (0, -1), a child
            // 40 high and a value of 0.25, the child sits 30 pixels above its place. It keeps its
            // full height while folding, and the shorter chrome clips it.
            const QPointF shift(m_slide.x() * width() * (1 - v), m_slide.y() * h * (1 - v));
            m_child->setGeometry(int(std::lround(shift.x())), int(std::lround(shift.y())), width(), h);
        }
    }
    m_opacity->setOpacity(std::clamp(v, 0.0, 1.0));
    // At full view the effect is switched off, so the child paints directly instead of through an
    // offscreen image.
    m_opacity->setEnabled(v < 1);
    updateGeometry();
    update();
}

// ---- zen controls --------------------------------------------------------------------------------

QWidget *workflowZenControls(const ZenControlsOptions &options, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("zen-controls"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    auto *pill = new ZenLimitPill(row);
    auto *pillLayout = new QHBoxLayout(pill);
    // One pixel of margin around buttons of 30 fills the pill's height of 32 and leaves its
    // outline uncovered.
    pillLayout->setContentsMargins(1, 1, 1, 1);
    pillLayout->setSpacing(0);
    const int shown = options.shownLimit;
    const auto setLimit = options.setLimit;
    pillLayout->addWidget(zenControlButton(kZenMinusGlyph, 30, 14, QStringLiteral("zen-limit-dec"), QCoreApplication::translate("WorkflowPage", "Show fewer tasks"),
                                    shown >= 2, [setLimit, shown] { if (setLimit) setLimit(shown - 1); }, pill));
    auto *value = new MvTextLabel(QString::number(shown), pill);
    value->setObjectName(QStringLiteral("zen-limit-value"));
    value->setStyle(MvText::small(ZidurezPalette::of(row).textSecondary));
    value->setAlignment(Qt::AlignCenter);
    // A fixed width keeps the two buttons in place when the number gains a digit.
    value->setFixedWidth(26);
    // At its own height, centred: a label stretched to the pill's height draws its line at the top.
    pillLayout->addWidget(value, 0, Qt::AlignVCenter);
    pillLayout->addWidget(zenControlButton(kZenPlusGlyph, 30, 14, QStringLiteral("zen-limit-inc"), QCoreApplication::translate("WorkflowPage", "Show more tasks"),
                                    shown < options.focusCount, [setLimit, shown] { if (setLimit) setLimit(shown + 1); },
                                    pill));
    layout->addWidget(pill);
    // Adding the switch to the layout makes the row its parent, so it is destroyed together with
    // the row.
    if (options.subtasksSwitch) layout->addWidget(options.subtasksSwitch);
    layout->addWidget(zenControlButton(kZenTimerGlyph, 32, 15, QStringLiteral("zen-timer-toggle"),
                                options.showTimer ? QCoreApplication::translate("WorkflowPage", "Hide timer") : QCoreApplication::translate("WorkflowPage", "Show timer"), true, options.toggleTimer,
                                row));
    layout->addWidget(zenControlButton(kZenExitGlyph, 32, 15, QStringLiteral("zen-exit"), QCoreApplication::translate("WorkflowPage", "Exit Zen mode (Esc)"), true,
                                options.exit, row));
    return row;
}

} // namespace zidurez
