/*
 * Plays the marks an agent leaves on an element, and lets the widgets inside that element follow
 * along. A host takes a pending kind from its source, drives one linear value t from 0 to 1, and
 * copies it into a scope object that it shares with its descendants. The glow painter reads t from
 * the host, while text and draw-in widgets find the scope through their parent chain and turn t
 * into a phase of their own. The scope's fields are set before its signals go out, so a follower
 * that reads it in a slot sees the new state. Curves are applied where something is drawn, not in
 * the animation itself.
 */
#include "app/ui/mv_ai_effects.h"

#include "app/ui/zidurez_palette.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zidurez {

// ---- kinds ---------------------------------------------------------------------------------------

QString aiEffectKindName(AiEffectKind kind) {
    switch (kind) {
    case AiEffectKind::appear: return QStringLiteral("appear");
    case AiEffectKind::move: return QStringLiteral("move");
    case AiEffectKind::note: return QStringLiteral("note");
    case AiEffectKind::subtaskProgress: return QStringLiteral("subtaskProgress");
    }
    // Reached for a value outside the four enumerators; the result is then a null string.
    return {};
}

std::optional<AiEffectKind> aiEffectKindNamed(QStringView name) {
    // Compares against aiEffectKindName, so the spelling lives in one place. A new kind has to be
    // added to this list as well, or its name will not be found. The match is exact, including
    // case.
    for (AiEffectKind kind :
         {AiEffectKind::appear, AiEffectKind::move, AiEffectKind::note, AiEffectKind::subtaskProgress}) {
        if (name == aiEffectKindName(kind)) return kind;
    }
    return std::nullopt;
}

Duration MvAiEffectLook::length(AiEffectKind kind) {
    // Picked by the numeric value of the kind, so the entries must stay in the order of the enum.
    // Reordering the enum would swap durations without a compile error, and a fifth kind needs a
    // fifth entry.
    static constexpr Duration lengths[] = {std::chrono::milliseconds(3000), std::chrono::milliseconds(900),
                                           std::chrono::milliseconds(2400), std::chrono::milliseconds(950)};
    return lengths[static_cast<int>(kind)];
}

double MvAiEffectLook::sweepEnd(AiEffectKind kind) {
    switch (kind) {
    case AiEffectKind::appear: return 0.37;
    case AiEffectKind::move: return 0;
    case AiEffectKind::note: return 0.34;
    case AiEffectKind::subtaskProgress: return 1.0;
    }
    return 0;
}

double MvAiEffectLook::sparkleBase(AiEffectKind kind) { return kind == AiEffectKind::note ? 4 : 5; }

// For example t = 0.86 in the segment 0.72 to 1 gives 0.5. The bounds must differ, since equal
// ones divide by zero. A move, whose end is 0, does not get here with that end: the glow takes
// another branch and a phase ending at 0 does not become active.
double mvAiSeg(double t, double a, double b) { return std::clamp((t - a) / (b - a), 0.0, 1.0); }

namespace {

// The plain ease-out (0, 0, 0.58, 1), which the kit's curves leave out.
double aiEffectEaseOut(double t) {
    t = std::clamp(t, 0.0, 1.0);
    // One coordinate of a cubic Bézier from 0 to 1 with control values a and b, at curve parameter
    // m.
    const auto coord = [](double a, double b, double m) {
        return 3 * a * (1 - m) * (1 - m) * m + 3 * b * (1 - m) * m * m + m * m * m;
    };
    // The curve gives x and y by parameter, so the parameter whose x equals t is searched by
    // halving. Thirty halvings narrow it to about a billionth, and x rises steadily with the
    // parameter, so there is one answer. At t = 0.5 the parameter is about 0.626 and the result
    // about 0.68.
    double lo = 0, hi = 1;
    for (int i = 0; i < 30; ++i) {
        const double mid = (lo + hi) / 2;
        (coord(0, 0.58, mid) < t ? lo : hi) = mid;
    }
    return coord(0, 1, (lo + hi) / 2);
}

// A four-armed star with short diagonal notches, turned slightly by `rotation`.
void aiEffectPaintSparkle(QPainter& p, QPointF centre, const QColor& color, double radius, double rotation) {
    QPainterPath path;
    for (int k = 0; k < 8; ++k) {
        // Steps of 45 degrees, starting straight up. Even points are the tips, odd ones the
        // notches between them. The glow passes t as the rotation, so the star turns by at most
        // 0.6 radians, about 34 degrees, during an effect.
        const double angle = k * std::numbers::pi / 4 - std::numbers::pi / 2 + 0.6 * rotation;
        const double r = k % 2 == 0 ? radius : 0.32 * radius;
        const QPointF point(centre.x() + r * std::cos(angle), centre.y() + r * std::sin(angle));
        if (k == 0) path.moveTo(point);
        else path.lineTo(point);
    }
    path.closeSubpath();
    p.fillPath(path, color);
}

} // namespace

// ---- scope and host ------------------------------------------------------------------------------

MvAiEffectScope* MvAiEffectScope::maybeOf(const QWidget* context) {
    // The search starts at the widget itself and the nearest host wins when hosts are nested.
    // Asking a host for its scope creates it if needed, so a follower can connect before any
    // effect has played.
    for (const QWidget* w = context; w; w = w->parentWidget()) {
        if (const auto* host = qobject_cast<const MvAiEffectHost*>(w)) return host->scope();
    }
    return nullptr;
}

// Drawn over the element while an effect plays; never takes the pointer.
class MvAiEffectHost::Glow : public QWidget {
public:
    explicit Glow(MvAiEffectHost* host) : QWidget(host), m_host(host) {
        // The glow lies on top of the element, so without this it would swallow the clicks meant
        // for the widgets below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const std::optional<AiEffectKind> kind = m_host->kind();
        // Once finish() has cleared the kind there is nothing left to draw, even if a paint still
        // arrives.
        if (!kind) return;
        const ZidurezPalette palette = ZidurezPalette::of(this);
        const QColor c = palette.accent;
        const bool dark = palette.isDark;
        const double t = m_host->t();
        const double W = width(), H = height(), R = m_host->radius();
        const auto at = [&](double opacity) { return mvWithOpacity(c, std::clamp(opacity, 0.0, 1.0)); };
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(0, 0, W, H), R, R);
        const bool sweep = *kind != AiEffectKind::move;
        const double end = MvAiEffectLook::sweepEnd(*kind);
        p.save();
        p.setClipPath(clip);
        if (sweep) {
            const double e = mvAiSeg(t, 0, end);
            if (e < 1) {
                p.fillRect(QRectF(0, 0, W, H), at((dark ? 0.10 : 0.05) * (1 - e)));
                // Keeps the gradient from collapsing to a single point when the widget has no
                // width.
                const double w = std::max(W, 1.0);
                // The centre of the band runs from -0.3 w to 1.3 w and the band reaches 0.25 w to
                // each side, so it starts and ends wholly outside the element. At a width of 200
                // the centre goes from -60 to 260 with a band 100 wide.
                const double x = -0.3 * w + 1.6 * w * mvCurve(MvCurve::easeInOutCubic, e);
                const double peak = *kind == AiEffectKind::appear ? (dark ? 0.38 : 0.16) : (dark ? 0.34 : 0.12);
                QLinearGradient band(x - 0.25 * w, 0, x + 0.25 * w, 0);
                band.setColorAt(0, at(0));
                // The square root keeps the band bright for longer than the flat tint: at e = 0.75
                // the band still has half its peak while the tint is down to a quarter.
                band.setColorAt(0.5, at(peak * std::sqrt(1 - e)));
                band.setColorAt(1, at(0));
                p.fillRect(QRectF(x - 0.25 * w, 0, 0.5 * w, H), band);
            }
        } else {
            // A move has no travelling band. A wash over the left 60 percent and a bar 2 pixels
            // wide at the left edge fade together, quickly at first because of the ease-out.
            const double r = mvCurve(MvCurve::easeOutCubic, t);
            QLinearGradient wash(0, 0, W * 0.6, 0);
            wash.setColorAt(0, at((dark ? 0.30 : 0.20) * (1 - r)));
            wash.setColorAt(1, at(0));
            p.fillRect(QRectF(0, 0, W, H), wash);
            p.fillRect(QRectF(0, 0, 2, H), at(0.85 * (1 - r)));
        }
        // Ends the rounded clip, so the outline and the sparkle below are drawn without it.
        p.restore();

        // The outline fades in step with the sweep, or over the whole effect for a move.
        const double d = sweep ? 1 - mvAiSeg(t, 0, end) : 1 - t;
        if (d > 0) {
            const double strength = sweep ? (dark ? 0.8 : 0.5) : (dark ? 0.55 : 0.35);
            p.setPen(QPen(at(d * strength), 1));
            p.setBrush(Qt::NoBrush);
            // The pen is 1 pixel wide and centred on its path, so the path is inset by half a
            // pixel to keep the line inside the widget. The corner radius shrinks by the same half
            // pixel to stay parallel to the edge.
            const double r = std::max(0.0, R - 0.5);
            p.drawRoundedRect(QRectF(0.5, 0.5, W - 1, H - 1), r, r);
        }

        double s, a;
        if (sweep) {
            // The sparkle pops in during the first 8 percent, overshooting its full size a little
            // because of easeOutBack, then stays until 0.72 and fades out by the end.
            s = mvCurve(MvCurve::easeOutBack, mvAiSeg(t, 0, 0.08));
            a = 1 - mvCurve(MvCurve::easeInCubic, mvAiSeg(t, 0.72, 1));
        } else {
            // For a move, size and opacity share one half wave that peaks at t = 0.275 and is back
            // to nothing at 0.55.
            s = a = std::sin(std::numbers::pi * mvAiSeg(t, 0, 0.55));
        }
        if (s <= 0 || a <= 0) return;
        const double rho = MvAiEffectLook::sparkleBase(*kind) * (dark ? 1.25 : 1) * s;
        // Keeps the tips 4 pixels away from the edges whatever the current size. With a 200 by 40
        // element, a radius of 5 and alignment (1, -1), m is 9 and the centre lands at (191, 9).
        const double m = 4 + rho;
        const QPointF align = m_host->sparkleAlignment();
        const QPointF centre((W - 2 * m) * (align.x() + 1) / 2 + m, m + (H - 2 * m) * (align.y() + 1) / 2);
        aiEffectPaintSparkle(p, centre, at(a), rho, t);
    }

private:
    MvAiEffectHost* m_host;
};

MvAiEffectHost::MvAiEffectHost(MvAiEffectSource* source, QString effectKey, QWidget* child, QWidget* parent)
    : QWidget(parent), m_source(source), m_key(std::move(effectKey)), m_child(child), m_anim(this, 0) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The layout makes the child a child widget of this host, which then owns it.
    if (child) layout->addWidget(child);
}

MvAiEffectHost::~MvAiEffectHost() = default;

MvAiEffectScope* MvAiEffectHost::scope() const {
    // Made on demand from a const getter, hence the mutable field and the cast. The host is the
    // parent of the scope, so the scope goes away with it.
    if (!m_scope) m_scope = new MvAiEffectScope(const_cast<MvAiEffectHost*>(this));
    return m_scope;
}

void MvAiEffectHost::setRadius(double radius) {
    m_radius = radius;
    if (m_glow) m_glow->update();
}

void MvAiEffectHost::setSparkleAlignment(QPointF alignment) {
    m_alignment = alignment;
    if (m_glow) m_glow->update();
}

void MvAiEffectHost::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The first show polls once. Hiding and showing again does not, so later marks are picked up
    // through refresh().
    if (m_polled) return;
    m_polled = true;
    poll();
}

void MvAiEffectHost::refresh() { poll(); }

void MvAiEffectHost::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The glow is not part of the layout, so its size has to be kept in step by hand.
    if (m_glow) m_glow->setGeometry(rect());
}

void MvAiEffectHost::poll() {
    if (!m_source || m_source->isEmpty()) return;
    const std::optional<AiEffectKind> kind = m_source->take(m_key);
    if (!kind) return;
    // Under reduced motion the mark is used up without playing.
    if (MvMotion::reduced(this)) return;
    MvAiEffectScope* running = scope();
    // A new number marks a new run even when the kind is the same. Callbacks still carrying the
    // old number are dropped in stepped(), and followers use it to notice the restart.
    const quint64 animation = ++running->m_animation;
    running->m_kind = kind;
    running->m_t = 0;
    // The handler is detached before the jump back to 0, so a step raised by the jump cannot be
    // taken for progress of the previous run.
    m_anim.onStep = nullptr;
    m_anim.jumpTo(0);
    if (!m_glow) m_glow = new Glow(this);
    m_glow->setGeometry(rect());
    m_glow->show();
    // Raised at every start, because widgets added to the host since the last run would otherwise
    // cover the glow.
    m_glow->raise();
    // Sent with the kind set and t at 0, before the animation starts, so followers are already
    // active when the first tick comes.
    emit running->changed();
    m_anim.onStep = [this, animation] { stepped(animation); };
    // Linear, so that t is a plain share of time and fractions such as sweepEnd can be read as
    // durations.
    m_anim.animateTo(1, MvAiEffectLook::length(*kind), MvCurve::linear);
}

void MvAiEffectHost::stepped(quint64 animation) {
    if (animation != m_scope->m_animation) return;
    m_scope->m_t = m_anim.value();
    // No null tests are needed here: poll() creates both the scope and the glow before it installs
    // the handler.
    m_glow->update();
    emit m_scope->ticked();
    // Both conditions are required, so an animation that stops short of 1 does not count as
    // finished.
    if (!m_anim.isRunning() && m_scope->m_t >= 1) finish();
}

void MvAiEffectHost::finish() {
    m_anim.onStep = nullptr;
    m_scope->m_kind.reset();
    m_scope->m_t = 1;
    if (m_glow) m_glow->hide();
    // The number stays the same but the kind is now empty, and that difference is how followers
    // recognise the end.
    emit m_scope->changed();
}

// ---- phase of the widgets inside -----------------------------------------------------------------

MvAiPhase::MvAiPhase(QWidget* owner, std::function<double(AiEffectKind)> end, double start)
    : m_owner(owner), m_end(std::move(end)), m_start(start) {}

void MvAiPhase::attach() {
    MvAiEffectScope* scope = MvAiEffectScope::maybeOf(m_owner);
    // Old connections are dropped before new ones are made, otherwise a widget moved to another
    // host would go on following the first. The owner is the context of both connections, so they
    // end with it.
    if (scope != m_scope) {
        QObject::disconnect(m_changed);
        QObject::disconnect(m_ticked);
        m_scope = scope;
        if (scope) {
            m_changed = QObject::connect(scope, &MvAiEffectScope::changed, m_owner, [this] { changed(); });
            m_ticked = QObject::connect(scope, &MvAiEffectScope::ticked, m_owner, [this] { tick(); });
        }
    }
    // Runs even when the scope is the same, so a widget that joins in the middle of an effect
    // picks up its current state.
    changed();
}

void MvAiPhase::changed() {
    const quint64 animation = m_scope ? m_scope->animation() : 0;
    const std::optional<AiEffectKind> kind = m_scope ? m_scope->kind() : std::nullopt;
    if (animation == m_animation && kind == m_kind) return;
    m_animation = animation;
    m_kind = kind;
    const bool was = m_active;
    // An end of 0 means the widget ignores that kind, since t is not below 0. A widget joining
    // after its end also stays inactive: text shown at t = 0.5 of an appear effect, whose reveal
    // ends at 0.285, is drawn plain at once.
    m_active = kind && m_scope->t() < m_end(*kind);
    // The owner hears about a start, a restart or an end, but not about effects it takes no part
    // in.
    if (was || m_active) {
        if (onChange) onChange();
    }
}

void MvAiPhase::tick() {
    if (!m_active) return;
    // The tick that passes the end still calls onChange, once, so the owner can return to its
    // plain look. Later ticks stop at the first test.
    if (!m_kind || !m_scope || m_scope->t() >= m_end(*m_kind)) m_active = false;
    if (onChange) onChange();
}

double MvAiPhase::phase() const {
    if (!m_active || !m_kind || !m_scope) return 1;
    return mvAiSeg(m_scope->t(), m_start, m_end(*m_kind));
}

// ---- text ----------------------------------------------------------------------------------------

namespace {

// Shares of the whole effect: 0.285 of 3000 ms is 855 ms, and 0.29 of 2400 ms is 696 ms. The other
// kinds leave the text alone.
double aiEffectTextRevealEnd(AiEffectKind kind) {
    if (kind == AiEffectKind::appear) return 0.285;
    if (kind == AiEffectKind::note) return 0.29;
    return 0;
}

double aiEffectDrawInEnd(AiEffectKind kind) { return kind == AiEffectKind::appear ? 0.2 : 0; }

} // namespace

MvAiText::MvAiText(const QString& text, QWidget* parent) : MvTextLabel(text, parent), m_phase(this, aiEffectTextRevealEnd, 0) {
    m_phase.onChange = [this] {
        if (!m_phase.active()) {
            clearGlyphs();
            // Frames count from 0, so -1 makes sure that the next run repaints at its very first
            // frame.
            m_lastFrame = -1;
            update();
            return;
        }
        // Ticks may come far more often than the glyphs change. Repainting once per frame number
        // means every 50 ms in an appear effect and every 40 ms in a note.
        if (frame() != m_lastFrame) update();
    };
}

MvAiText::~MvAiText() { clearGlyphs(); }

void MvAiText::setMaxLines(int lines) {
    m_maxLines = lines;
    MvTextLabel::setMaxLines(lines);
}

bool MvAiText::event(QEvent* event) {
    const bool handled = MvTextLabel::event(event);
    // The host may become an ancestor only after construction, so the scope is looked up again
    // whenever the widget is shown or gets a new parent.
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) m_phase.attach();
    return handled;
}

int MvAiText::frame() const { return static_cast<int>(std::floor(60 * m_phase.t())); }

QList<QPair<int, QString>> MvAiText::characters(const QString& text) {
    QList<QPair<int, QString>> out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int start = 0;
    while (start < text.size()) {
        // Cuts at grapheme boundaries, so a letter with a combining accent or a surrogate pair
        // stays one character. An "e" followed by a combining acute and an "x" gives the starts 0
        // and 2.
        finder.setPosition(start);
        qsizetype next = finder.toNextBoundary();
        // Without a further boundary the rest becomes one character, which also guarantees that
        // the loop moves on.
        if (next <= start) next = text.size();
        out.append(QPair<int, QString>(start, text.mid(start, next - start)));
        start = static_cast<int>(next);
    }
    return out;
}

int MvAiText::revealed() const {
    const int n = static_cast<int>(characters(text()).size());
    if (!m_phase.active()) return n;
    // Rounded down, so a character counts once its share is fully reached: with 10 characters at
    // phase 0.5 the eased value is about 0.68 and 6 are shown.
    return std::clamp(static_cast<int>(std::floor(n * aiEffectEaseOut(m_phase.phase()))), 0, n);
}

QList<MvAiGlyphSlot> MvAiText::glyphs() const {
    QList<MvAiGlyphSlot> out;
    if (!m_phase.active()) return out;
    const QList<QPair<int, QString>> chars = characters(text());
    const int shown = revealed();
    const int f = frame();
    for (int i = shown; i < chars.size(); ++i) {
        const QString& character = chars.at(i).second;
        // Spaces get no glyph, so the gaps between words stay visible while the text settles.
        if (character.trimmed().isEmpty()) continue;
        const int start = chars.at(i).first;
        out.append(MvAiGlyphSlot{start, start + static_cast<int>(character.size()), _scramble(character, i, f)});
    }
    return out;
}

QString MvAiText::_scramble(const QString& character, int index, int frame) {
    if (character.trimmed().isEmpty()) return character;
    static const QString lower = QStringLiteral("abcdefghkmnoprstuvxyz");
    static const QString upper = QStringLiteral("ABCDEFGHKLMNPRSTUVXYZ");
    static const QString other = QStringLiteral("0123456789#%&*+<>/=");
    // Keeps the case of the hidden character. Digits, symbols and letters of scripts without case
    // draw from the third set.
    const QString& alphabet = character.toUpper() != character   ? lower
                              : character.toLower() != character ? upper
                                                                 : other;
    // Depends on slot and frame alone, so repainting within a frame shows the same glyphs. Slot 0
    // at frame 0 gives 7919, which modulo the 21 lower-case letters is 2, a "c"; at frame 1 it
    // becomes an "e".
    const quint64 mixed = (static_cast<quint64>(index + 1) * 7919 + static_cast<quint64>(frame) * 104729) & 0x7FFFFFFF;
    return alphabet.at(static_cast<qsizetype>(mixed % static_cast<quint64>(alphabet.size())));
}

MvAiGlyphPlacement MvAiText::placeGlyph(const QRectF& box, const QSizeF& glyph) {
    // Squeezes a glyph that is too wide but does not stretch a narrow one. A 12 wide glyph in a 6
    // wide box gets scale 0.5; a 4 wide one in a 10 wide box keeps its size and is centred 3 in
    // from the left.
    const double scale = glyph.width() > box.width() && glyph.width() > 0 ? box.width() / glyph.width() : 1;
    return {box.left() + (box.width() - glyph.width() * scale) / 2, box.top() + (box.height() - glyph.height()) / 2,
            scale};
}

void MvAiText::clearGlyphs() { m_glyphCache.clear(); }

void MvAiText::paintEvent(QPaintEvent* event) {
    if (!m_phase.active()) {
        MvTextLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    paintActive(painter);
}

void MvAiText::paintActive(QPainter& p) {
    m_lastFrame = frame();
    const ZidurezPalette palette = ZidurezPalette::of(this);
    QFont base = font();
    base.setFamily(mvTextFontFamily());
    const MvTextStyle shownStyle = style();
    const QFont textFont = shownStyle.font(this, base);
    const QColor glyphColor = mvWithOpacity(palette.accent, palette.isDark ? 1.0 : 0.8);
    // The cache is keyed by the glyph's text alone, so entries prepared with another font have to
    // go.
    if (textFont != m_cachedFont || glyphColor != m_cachedColor) {
        clearGlyphs();
        m_cachedFont = textFont;
        m_cachedColor = glyphColor;
    }
    const QString shown = text();
    const QList<QPair<int, QString>> chars = characters(shown);
    const int revealedCount = revealed();
    // Turns a count of characters into the UTF-16 offset that the layout's format ranges need.
    const int hiddenFrom = revealedCount < chars.size() ? chars.at(revealedCount).first : static_cast<int>(shown.size());
    const double lineHeight = shownStyle.at(this).lineHeightPx();

    QTextCharFormat visible;
    visible.setForeground(mvInk(this, mvInkOf(this, shownStyle.color), shownStyle.color));
    QTextCharFormat hidden;
    hidden.setForeground(Qt::transparent);
    QList<QTextLayout::FormatRange> formats;
    QTextLayout::FormatRange shownRange;
    shownRange.start = 0;
    shownRange.length = hiddenFrom;
    shownRange.format = visible;
    formats.append(shownRange);
    if (hiddenFrom < shown.size()) {
        QTextLayout::FormatRange hiddenRange;
        hiddenRange.start = hiddenFrom;
        hiddenRange.length = static_cast<int>(shown.size()) - hiddenFrom;
        hiddenRange.format = hidden;
        formats.append(hiddenRange);
    }
    QTextLayout layout(shown, textFont);
    // The hidden part keeps its place in the lines but is drawn in no colour.
    layout.setFormats(formats);
    QTextOption option;
    option.setWrapMode(maxLines() == 1 ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    // A limit of zero or less means as many lines as the text takes.
    while (maxLines() <= 0 || lines < maxLines()) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(std::max(1.0, static_cast<double>(width())));
        line.setPosition(QPointF(0, lines * lineHeight + (lineHeight - line.height()) / 2));
        ++lines;
    }
    layout.endLayout();

    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::Antialiasing);
    // Fades in text and glyphs alike over the first 12 percent of the phase, as the opacity stays
    // set for the glyph loop.
    p.setOpacity(std::clamp(m_phase.phase() / 0.12, 0.0, 1.0));
    p.setClipRect(rect());
    layout.draw(&p, QPointF(0, 0));

    QFont glyphFont = textFont;
    for (const MvAiGlyphSlot& glyph : glyphs()) {
        const QTextLine line = layout.lineForTextPosition(glyph.start);
        // Characters beyond the last line laid out have no place and get no glyph.
        if (!line.isValid() || line.lineNumber() >= lines) continue;
        double left = line.cursorToX(glyph.start);
        double right = line.cursorToX(glyph.end);
        // In right-to-left text the end of a character lies to the left of its start.
        if (right < left) std::swap(left, right);
        const QRectF box(left, line.y(), right - left, line.ascent() + line.descent());
        if (box.width() <= 0 || box.height() <= 0) continue;
        auto it = m_glyphCache.find(glyph.glyph);
        if (it == m_glyphCache.end()) {
            QStaticText staticText(glyph.glyph);
            staticText.setTextFormat(Qt::PlainText);
            staticText.prepare(QTransform(), glyphFont);
            it = m_glyphCache.insert(glyph.glyph, staticText);
        }
        const MvAiGlyphPlacement place = placeGlyph(box, it->size());
        p.save();
        p.setFont(glyphFont);
        p.setPen(glyphColor);
        // Moved first and scaled second, so the squeeze works from the glyph's left edge and
        // leaves its position alone.
        p.translate(place.x, place.y);
        p.scale(place.scale, 1);
        p.drawStaticText(QPointF(0, 0), *it);
        p.restore();
    }
}

// ---- draw-in -------------------------------------------------------------------------------------

MvAiDrawIn::MvAiDrawIn(QWidget* child, QWidget* parent)
    : QWidget(parent), m_child(child), m_phase(this, aiEffectDrawInEnd, 0.03) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (child) layout->addWidget(child);
    m_phase.onChange = [this] { apply(); };
}

bool MvAiDrawIn::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) m_phase.attach();
    return handled;
}

void MvAiDrawIn::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The mask is centred on the child's rectangle, so a new size needs a new mask.
    apply();
}

double MvAiDrawIn::reveal() const {
    if (!m_phase.active()) return 1;
    return mvCurve(MvCurve::easeInOutCubic, m_phase.phase());
}

void MvAiDrawIn::apply() {
    if (!m_child) return;
    if (!m_phase.active()) {
        // Removing the effect deletes it and lets the child paint directly again.
        if (m_child->graphicsEffect()) m_child->setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_child->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(m_child);
        // Qt's default opacity for this effect is 0.7, which would dim the part already revealed.
        effect->setOpacity(1);
        m_child->setGraphicsEffect(effect);
    }
    // Qt's conical gradient turns counter-clockwise from its start: the clockwise share r from 12
    // o'clock is the last r of the counter-clockwise turn.
    const double r = reveal();
    QConicalGradient sweep(QRectF(m_child->rect()).center(), 90);
    // With r = 0.25 the first 0.75 of the counter-clockwise turn is transparent, leaving the
    // quarter from 12 to 3 o'clock visible.
    const double from = std::clamp(1 - r, 0.0, 1.0);
    sweep.setColorAt(0, Qt::transparent);
    sweep.setColorAt(from, Qt::transparent);
    // A second stop just after the first gives a hard edge instead of a blend across the rest of
    // the turn.
    sweep.setColorAt(std::min(1.0, from + 1e-4), Qt::white);
    // At r = 0 the stops above meet at 1, and the last colour set there wins. It must be
    // transparent, or a visible sliver would remain.
    sweep.setColorAt(1, r > 0 ? Qt::white : Qt::transparent);
    effect->setOpacityMask(QBrush(sweep));
}

} // namespace zidurez
