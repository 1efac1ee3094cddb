/*
 * Draws the notes bubble, eases it between states, pins it to the top of a card and opens the
 * notes thread as a dialog. noteBubbleLook turns style and counts into a label and a target size,
 * NoteBubbleMotion eases from the previous look towards it, and paintNoteBubble draws the moment
 * in between. NoteBubbleView joins the three: new counts go through relook, and the motion's steps
 * then drive its size hint and repaints. installNotesThread registers an opener that builds the
 * dialog route around the panel, and the opener's task finishes once the route delivers its
 * result.
 */
#include "app/presentation/notes/note_bubble.h"

#include "app/core/detach.h"
#include "app/presentation/notes/notes_panel.h"
#include "app/presentation/groups/group_glyphs.h"
#include "app/presentation/task_tools/notes_thread.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_pop_guard.h"
#include "app/ui/mv_shadow.h"
#include "app/ui/mv_text_run.h"
#include "app/ui/zidurez_palette.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace zidurez {

namespace {

int bubbleHeight(NoteBubbleStyle style) {
    switch (style) {
    case NoteBubbleStyle::header:
    case NoteBubbleStyle::badge: return 28;
    case NoteBubbleStyle::tab: return 22;
    case NoteBubbleStyle::inlined: return 20;
    }
    // Reached for a value outside the enumerators; it gives such a style the smallest height.
    return 20;
}

bool bubbleLarge(NoteBubbleStyle style) { return style == NoteBubbleStyle::header || style == NoteBubbleStyle::badge; }

// The bubble is drawn at the kit's design sizes, zoomed by the interface scale where it stands.
double bubbleScale(const QWidget *context) { return context ? MvTokens::interfaceScale(context) : 1.0; }
// Rounds to whole pixels, so sums of several bubblePx calls can differ by a pixel from one call on
// the sum. Keep the grouping used in noteBubbleLook when changing a size.
int bubblePx(const QWidget *context, double logical) { return int(std::lround(logical * bubbleScale(context))); }

// Uses the text scale, unlike bubblePx, which uses the interface scale. The lower bound of 1 is
// there because Qt rejects a pixel size of 0 or less.
QFont bubbleFont(const QWidget *context, double size) {
    QFont font = context ? context->font() : QFont();
    font.setPixelSize(std::max(1, int(std::lround(size * (context ? MvTokens::textScale(context) : 1.0)))));
    return font;
}

// noteBubbleLook measures with this font and paintNoteBubble draws with it. A change made for one
// of them alone would make the label miss the width reserved for it.
QFont bubbleLabelFont(const QWidget *context, NoteBubbleStyle style) {
    QFont font = bubbleFont(context, bubbleLarge(style) ? 12 : 11);
    font.setWeight(QFont::Medium);
    return font;
}

QString bubbleNewLabel(int unread) { return unread == 1 ? QCoreApplication::translate("NoteBubble", "1 new") : QCoreApplication::translate("NoteBubble", "%1 new").arg(unread); }

} // namespace

// ---- the look ---------------------------------------------------------------------------------

QString noteBubbleBadgeText(int unread) { return unread >= 100 ? QStringLiteral("99+") : QString::number(unread); }

// The counts win over the tooltip, which is used just for an empty bubble. With total 5 and unread
// 2 the result is "2 new notes of 5"; with unread 0 it is "5 notes".
QString noteBubbleAccessibleName(int total, int unread, const QString &tooltip) {
    if (total == 0) return tooltip.isEmpty() ? QCoreApplication::translate("NoteBubble", "Notes") : tooltip;
    if (unread > 0)
        return unread == 1 ? QCoreApplication::translate("NoteBubble", "1 new note of %1").arg(total) : QCoreApplication::translate("NoteBubble", "%1 new notes of %2").arg(unread).arg(total);
    return total == 1 ? QCoreApplication::translate("NoteBubble", "1 note") : QCoreApplication::translate("NoteBubble", "%1 notes").arg(total);
}

// Computes the resting look without touching any widget state, so it can also be asked for a
// hypothetical size, as NoteBubbleView::resizeEvent does. A null context means scale 1 and the
// default font.
NoteBubbleLook noteBubbleLook(NoteBubbleStyle style, int total, int unread, std::optional<int> maxWidth,
                              const QWidget *context) {
    NoteBubbleLook look;
    const int height = bubblePx(context, bubbleHeight(style));
    // Without notes these two styles vanish and take no room, whereas header and badge stay as a
    // bare icon.
    if (total == 0 && (style == NoteBubbleStyle::inlined || style == NoteBubbleStyle::tab)) {
        look.hidden = true;
        look.size = QSize(0, 0);
        return look;
    }
    // The dot look is a square with the icon, and its label goes into the small chip in the
    // corner. A badge without unread notes falls through to the pill below.
    if (style == NoteBubbleStyle::badge && unread > 0) {
        look.dot = true;
        look.label = noteBubbleBadgeText(unread);
        look.size = QSize(height, height);
        return look;
    }
    const int icon = bubblePx(context, bubbleLarge(style) ? 15 : 12);
    // Icon, gap, the two paddings and the border around the label.
    const int chrome = icon + bubblePx(context, 4 + 6 + 7) + 2;
    // With total 0 the label stays empty, which selects the icon-only width further down.
    const QFontMetrics metrics(bubbleLabelFont(context, style));
    if (total > 0) look.label = unread > 0 ? bubbleNewLabel(unread) : QString::number(total);
    // The label shrinks in two steps: "12 new" becomes "12", and if that is still too wide it is
    // dropped. Read counts are left alone, as is any style other than inlined.
    if (style == NoteBubbleStyle::inlined && maxWidth && unread > 0) {
        if (metrics.horizontalAdvance(look.label) + chrome > *maxWidth) {
            const QString compact = QString::number(unread);
            look.label = metrics.horizontalAdvance(compact) + chrome <= *maxWidth ? compact : QString();
        }
    }
    // Without a label the gap of 4 goes too. At scale 1 a small bubble is 12 + 13 + 2 = 27 wide
    // when empty, and 12 + 17 + 2 = 31 plus the text otherwise; 27 is the floor even if maxWidth
    // is lower.
    const int width = look.label.isEmpty() ? icon + bubblePx(context, 6 + 7) + 2 : metrics.horizontalAdvance(look.label) + chrome;
    look.size = QSize(width, height);
    return look;
}

// Draws one frame: look gives the target label and the size to draw at, change gives the position
// within the running animations. The caller may pass a look whose size is still easing.
void paintNoteBubble(QPainter &p, const QWidget *context, NoteBubbleStyle style, int total, int unread,
                     const NoteBubbleLook &look, bool hover, const NoteBubbleLabelChange &change) {
    Q_UNUSED(total);
    if (look.hidden) return;
    p.setRenderHint(QPainter::Antialiasing);
    const ZidurezPalette palette = ZidurezPalette::of(context);
    // A negative fresh means that no animation value was supplied, so the unread count alone
    // decides between the fresh and the read colours.
    const double freshness = change.fresh >= 0 ? std::clamp(change.fresh, 0.0, 1.0) : (unread > 0 ? 1.0 : 0.0);
    const bool fresh = freshness > 0;
    const QColor tint = mvBlendOver(mvWithOpacity(palette.accent, 0.12), palette.surface);
    const QColor ring = mvWithOpacity(palette.accent, 0.35 * freshness);
    // The half-pixel inset puts a 1-pixel outline on pixel centres, so it stays sharp under
    // antialiasing.
    const QRectF box(0.5, 0.5, look.size.width() - 1.0, look.size.height() - 1.0);
    const double s = bubbleScale(context);
    if (look.dot) {
        if (hover) {
            p.setPen(Qt::NoPen);
            p.setBrush(palette.hover);
            p.drawRoundedRect(box, 7 * s, 7 * s);
        }
        p.setPen(palette.accent);
        p.setFont(mvIconFont(15 * s));
        mvDrawGlyph(p, box, GroupGlyphs::notes);
        // The count keeps its size whatever the text size: it sits inside the icon's corner.
        QFont font = context ? context->font() : QFont();
        font.setPixelSize(std::max(1, bubblePx(context, 9)));
        font.setWeight(QFont::DemiBold);
        const QFontMetrics metrics(font);
        // At scale 1 a label 5 wide gives 11, raised to the minimum of 14, while one 17 wide gives
        // a chip of 23.
        const double chipWidth = std::max(14 * s, metrics.horizontalAdvance(look.label) + 6 * s);
        const QRectF chip(box.right() - chipWidth + 2 * s, box.top() - 1, chipWidth, 13 * s);
        const double scale = std::clamp(change.badgeScale, 0.0, 1.0);
        if (scale <= 0) return;
        // Moving the origin to the chip's centre and back makes it grow from its middle instead of
        // from the widget's corner.
        p.translate(chip.center());
        p.scale(scale, scale);
        p.translate(-chip.center());
        p.setPen(QPen(ring, 1));
        p.setBrush(tint);
        p.drawRoundedRect(chip, 6.5 * s, 6.5 * s);
        p.setPen(palette.accent);
        p.setFont(font);
        p.drawText(chip, Qt::AlignCenter, look.label);
        return;
    }
    const QColor readFill = style == NoteBubbleStyle::tab ? palette.background : QColor(Qt::transparent);
    // Between read and fresh, a transparent read fill is replaced by the tint at zero opacity.
    // Qt::transparent is black with no alpha, and blending from it would pass through darker
    // shades.
    QColor fill = freshness >= 1 ? tint : !fresh ? readFill : mvLerpColor(readFill.alpha() ? readFill : mvWithOpacity(tint, 0), tint, freshness);
    // The hover colour needs something beneath it, so a fully transparent fill is replaced by the
    // surface colour first.
    if (hover) fill = mvBlendOver(palette.hover, fill.alpha() ? fill : palette.surface);
    if (style == NoteBubbleStyle::tab) {
        p.setPen(QPen(palette.background, 3));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(-1, -1, 1, 1), box.height() / 2 + 1, box.height() / 2 + 1);
    }
    p.setPen(fresh ? QPen(ring, 1) : Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    const QColor ink = mvLerpColor(palette.textFaint, palette.accent, freshness);
    const double icon = (bubbleLarge(style) ? 15 : 12) * s;
    p.setPen(ink);
    p.setFont(mvIconFont(icon));
    const QRectF iconBox(box.left() + 6 * s, box.top(), icon, box.height());
    mvDrawGlyph(p, iconBox, GroupGlyphs::notes);
    p.setFont(bubbleLabelFont(context, style));
    const QRectF labelBox(iconBox.right() + 4 * s, box.top(), box.right() - iconBox.right() - 4 * s, box.height());
    const double t = std::clamp(change.progress, 0.0, 1.0);
    // The old label is drawn before the empty-label return below, so a label that gives way to a
    // bare icon still fades out.
    if (t < 1 && !change.leaving.isEmpty()) {
        // The old label fades out over the first 140 ms of the 220.
        p.save();
        p.setOpacity(1 - mvCurve(MvCurve::easeInCubic, std::min(1.0, t * 220.0 / 140.0)));
        p.drawText(labelBox, Qt::AlignLeft | Qt::AlignVCenter, change.leaving);
        p.restore();
    }
    if (look.label.isEmpty()) return;
    // The new one rises from 45 % of the pill's height below while it fades in.
    const double in = mvCurve(MvCurve::easeOutCubic, t);
    p.save();
    p.setOpacity(in);
    p.drawText(labelBox.translated(0, (1 - in) * 0.45 * labelBox.height()), Qt::AlignLeft | Qt::AlignVCenter, look.label);
    p.restore();
}

// ---- NoteBubbleMotion -------------------------------------------------------------------------

NoteBubbleMotion::NoteBubbleMotion(QWidget *owner) : m_owner(owner), m_label(owner, 1), m_shape(owner, 1), m_badge(owner, 1) {
    // In all three animations 1 means settled and 0 means just started. The lambda keeps this, so
    // the object has to stay at one address for as long as the animations can step.
    for (MvValueAnim *anim : {&m_label, &m_shape, &m_badge})
        anim->onStep = [this] {
            // The owner may not have set its callback yet, and calling an empty std::function
            // would throw.
            if (onStep) onStep();
        };
}

// Takes a new target and decides which parts ease towards it. The size and freshness on screen are
// read before m_look and m_fresh are overwritten, because size() mixes m_fromSize with m_look.
// That lets an interrupted change go on from where it stands: halfway from 40 to 60 wide, a new
// target of 30 starts at 50.
void NoteBubbleMotion::follow(const NoteBubbleLook &look, bool fresh) {
    // The first look, a bubble not visible and a change to or from the hidden look all land at
    // once, since there is nothing on screen to ease from or to.
    const bool shown = m_known && m_owner->isVisible() && !m_look.hidden && !look.hidden;
    const NoteBubbleLook before = m_look;
    const QSize sizeNow = size();
    const double freshNow = m_fromFresh + (double(m_fresh) - m_fromFresh) * m_shape.value();
    m_look = look;
    m_fresh = fresh;
    m_known = true;
    if (!shown || MvMotion::reduced(m_owner)) {
        // Reduced motion still eases the shape, only faster; the label and the badge change at once.
        const bool ease = shown && (sizeNow != look.size || freshNow != double(fresh));
        m_fromSize = sizeNow;
        m_fromFresh = freshNow;
        m_shape.jumpTo(ease ? 0 : 1);
        if (ease) m_shape.animateTo(1, std::chrono::milliseconds(120), MvCurve::easeInOutCubic);
        m_label.jumpTo(1);
        m_badge.jumpTo(1);
        return;
    }
    if (sizeNow != look.size || freshNow != double(fresh)) {
        // The start values are stored before the animation is rewound, as size() and frame() read
        // them together with m_shape.
        m_fromSize = sizeNow;
        m_fromFresh = freshNow;
        m_shape.jumpTo(0);
        m_shape.animateTo(1, std::chrono::milliseconds(320), MvCurve::easeInOutCubic);
    }
    // The cross-fade belongs to pills; a dot shows its count in the chip, which has its own
    // animation below. An unchanged label leaves a running fade undisturbed.
    if (!look.dot && !before.dot && look.label != before.label) {
        m_leaving = before.label;
        m_label.jumpTo(0);
        // Linear on purpose: paintNoteBubble applies its own curves to this progress, a different
        // one for the leaving and the arriving label.
        m_label.animateTo(1, std::chrono::milliseconds(220), MvCurve::linear);
    }
    // Also runs when a pill turns into a dot with another label; the chip then grows from nothing.
    if (look.dot && look.label != before.label) {
        m_badge.jumpTo(0);
        m_badge.animateTo(1, std::chrono::milliseconds(220), MvCurve::easeOutCubic);
    }
}

QSize NoteBubbleMotion::size() const {
    const double t = m_shape.value();
    // m_fromSize can still be a default QSize, which is invalid (-1 by -1) and must not be
    // interpolated.
    if (t >= 1 || !m_fromSize.isValid()) return m_look.size;
    return QSize(qRound(m_fromSize.width() + (m_look.size.width() - m_fromSize.width()) * t),
                 qRound(m_fromSize.height() + (m_look.size.height() - m_fromSize.height()) * t));
}

// The freshness lies between 0 and 1, so paintNoteBubble takes it instead of its fallback on the
// unread count.
NoteBubbleLabelChange NoteBubbleMotion::frame() const {
    NoteBubbleLabelChange out;
    out.leaving = m_label.value() < 1 ? m_leaving : QString();
    out.progress = m_label.value();
    out.fresh = m_fromFresh + (double(m_fresh) - m_fromFresh) * m_shape.value();
    out.badgeScale = m_badge.value();
    return out;
}

// ---- NoteBubbleView ---------------------------------------------------------------------------

NoteBubbleView::NoteBubbleView(NoteBubbleStyle style, int total, int unread, QString tooltip, std::function<void()> onTap,
                               QWidget *parent)
    : QWidget(parent), m_style(style), m_total(total), m_unread(unread), m_tooltip(std::move(tooltip)),
      m_onTap(std::move(onTap)), m_motion(this) {
    setObjectName(QStringLiteral("note-bubble"));
    // Both calls are needed on each step: sizeHint returns the eased size, so the surrounding
    // layout has to ask again as well as the bubble being repainted.
    m_motion.onStep = [this] {
        updateGeometry();
        update();
    };
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (!m_tooltip.isEmpty()) setToolTip(m_tooltip);
    setCursor(m_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    relook();
}

void NoteBubbleView::setCounts(int total, int unread) {
    // Repeated equal counts cost no new look and no layout request.
    if (total == m_total && unread == m_unread) return;
    m_total = total;
    m_unread = unread;
    relook();
}

void NoteBubbleView::setMaxWidth(std::optional<int> width) {
    m_maxWidth = width;
    relook();
}

// Recomputes everything derived from style, counts and cap; any change to those fields has to end
// here. m_look takes the final look at once, while m_motion holds the size currently shown.
void NoteBubbleView::relook() {
    m_look = noteBubbleLook(m_style, m_total, m_unread, m_maxWidth, this);
    m_motion.follow(m_look, m_unread > 0);
    setAccessibleName(noteBubbleAccessibleName(m_total, m_unread, m_tooltip));
    // The child is looked up by name and may not exist.
    if (auto *count = findChild<QWidget *>(QStringLiteral("note-bubble-badge-count"))) count->setVisible(m_look.dot);
    updateGeometry();
    update();
}

QSize NoteBubbleView::sizeHint() const { return m_motion.size(); }

// An inlined bubble that gets less width than its uncapped look needs takes that width as its cap,
// which lets noteBubbleLook shorten the label. The comparison with m_maxWidth keeps a repeated
// resize to the same width from doing the work again.
void NoteBubbleView::resizeEvent(QResizeEvent *) {
    if (m_style == NoteBubbleStyle::inlined && (!m_maxWidth || *m_maxWidth != width()) &&
        width() < noteBubbleLook(m_style, m_total, m_unread, std::nullopt, this).size.width()) {
        m_maxWidth = width();
        m_look = noteBubbleLook(m_style, m_total, m_unread, m_maxWidth, this);
        m_motion.follow(m_look, m_unread > 0);
        update();
    }
}

void NoteBubbleView::changeEvent(QEvent *event) {
    // In its place, or under a new interface scale, the bubble takes the size it shows at there.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::PaletteChange) relook();
    QWidget::changeEvent(event);
}

void NoteBubbleView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // The copy pairs the final label with the eased size, so the pill's outline follows the
    // animation while m_look keeps its target.
    NoteBubbleLook look = m_look;
    look.size = m_motion.size();
    paintNoteBubble(p, this, m_style, m_total, m_unread, look, m_hover && bool(m_onTap), m_motion.frame());
}

void NoteBubbleView::mouseReleaseEvent(QMouseEvent *event) {
    // Releasing outside the bubble cancels the click, and a bubble without a callback passes the
    // event on to the base class.
    if (!m_onTap || m_look.hidden || event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // The copy keeps the callback alive while it runs, even if it deletes this bubble and m_onTap
    // with it. Touch no member after the call.
    const auto tap = m_onTap;
    tap();
}

void NoteBubbleView::enterEvent(QEnterEvent *) {
    m_hover = true;
    update();
}

void NoteBubbleView::leaveEvent(QEvent *) {
    m_hover = false;
    update();
}

// ---- NoteTabAnchor ----------------------------------------------------------------------------

NoteTabAnchor::NoteTabAnchor(QWidget *child, NotesBubbleButton *bubble, int right, QWidget *parent)
    : QWidget(parent), m_child(child), m_bubble(bubble), m_right(right) {
    setObjectName(QStringLiteral("note-tab-anchor"));
    child->setParent(this);
    bubble->setParent(this);
    // No layout manages the child, so its requests for a new size are caught by this filter and
    // passed on in eventFilter.
    child->installEventFilter(this);
    // Placing again at once matters because the anchor may keep its size, and then no resize event
    // would move the bubble.
    connect(bubble, &NotesBubbleButton::contentChanged, this, [this] {
        updateGeometry();
        place();
    });
    setSizePolicy(child->sizePolicy());
    place();
}

// An empty size hint means that no bubble shows, and the card then gets the full height. The size
// hints and place() share this value, so the room asked for matches the room used.
int NoteTabAnchor::room() const { return m_bubble->sizeHint().isEmpty() ? 0 : 11; }
QSize NoteTabAnchor::sizeHint() const { return m_child->sizeHint() + QSize(0, room()); }
QSize NoteTabAnchor::minimumSizeHint() const { return m_child->minimumSizeHint() + QSize(0, room()); }
bool NoteTabAnchor::hasHeightForWidth() const { return m_child->hasHeightForWidth(); }
int NoteTabAnchor::heightForWidth(int width) const { return m_child->heightForWidth(width) + room(); }

void NoteTabAnchor::resizeEvent(QResizeEvent *) { place(); }

bool NoteTabAnchor::eventFilter(QObject *watched, QEvent *event) {
    // The event is observed, not consumed: the child still handles it itself.
    if (watched == m_child && event->type() == QEvent::LayoutRequest) updateGeometry();
    return QWidget::eventFilter(watched, event);
}

void NoteTabAnchor::place() {
    // The bubble stands 11 above the card's top edge: the anchor keeps that room while it shows.
    const int top = room();
    m_child->setGeometry(0, top, width(), std::max(0, height() - top));
    // With width 300, m_right 12 and a bubble 50 wide, the left edge falls at 238. A bubble 22
    // high has half its height over the card.
    const QSize bubble = m_bubble->sizeHint();
    m_bubble->setGeometry(width() - m_right - bubble.width(), 0, bubble.width(), bubble.height());
    // The bubble and the card are overlapping siblings, so the bubble must be on top to be visible
    // and clickable.
    m_bubble->raise();
}

// ---- the thread sheet -------------------------------------------------------------------------

QRect notesPanelRect(QSize size, int bottomInset) {
    const int available = std::max(0, size.height() - bottomInset);
    const int width = std::clamp(size.width() - 32, 0, 548);
    const int height = std::clamp(available - 72, 0, 720);
    const int top = std::max(12, (available - height) / 2);
    const int left = (size.width() - width) / 2;
    return QRect(left, top, width, height);
}

NotesSheetFrame::NotesSheetFrame(QWidget *child, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("notes-sheet-frame"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}

// The sheet takes 88 % of the window unless the insets leave less. A window 800 high gives 704
// without insets, and 800 - 300 - 12 = 488 with a keyboard inset of 300.
int NotesSheetFrame::sheetHeight(QSize window, int keyboardInset, int topInset) {
    return std::max(0, std::min(int(window.height() * 0.88), window.height() - keyboardInset - topInset - 12));
}

void NotesSheetFrame::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    QPainterPath path;
    const QRectF box(rect());
    // The path runs one pixel past the bottom edge, so antialiasing does not soften the side where
    // the sheet meets the window's end.
    path.moveTo(box.left(), box.bottom() + 1);
    path.lineTo(box.left(), box.top() + 16);
    path.quadTo(box.left(), box.top(), box.left() + 16, box.top());
    path.lineTo(box.right() - 16, box.top());
    path.quadTo(box.right(), box.top(), box.right(), box.top() + 16);
    path.lineTo(box.right(), box.bottom() + 1);
    path.closeSubpath();
    p.fillPath(path, palette.surface);
}

namespace {

// The page of the thread route: it covers the window and holds the panel, floating in the
// middle from 600 wide, as a bottom sheet below that.
class NotesThreadPage : public QWidget {
public:
    NotesThreadPage(MvDialogRoute &route, OwnedNotesPanel *owned) : QWidget(&route) {
        setObjectName(QStringLiteral("notes-thread"));
        setAccessibleName(QCoreApplication::translate("NoteBubble", "Close notes"));
        m_card = new QWidget(this);
        m_card->setObjectName(QStringLiteral("notes-thread-card"));
        auto *layout = new QVBoxLayout(m_card);
        // The 1-pixel margin keeps the panel clear of the outline that paintEvent draws around the
        // card.
        layout->setContentsMargins(1, 1, 1, 1);
        m_sheet = new NotesSheetFrame(owned, m_card);
        layout->addWidget(m_sheet);
    }
    QSize sizeHint() const override { return QSize(100000, 100000); }
    // Evaluated from the current width on each use, so resizing the window across 600 switches the
    // arrangement. openNotesThreadRoute tests the same limit for the panel; change both together.
    bool bottomSheet() const { return width() < 600; }
    QWidget *card() const { return m_card; }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }
    // A press beside the panel would reach the barrier, which treats it as a wish to leave: the
    // thread stays open (an open reply or edit would be lost), and only its close button, Escape or
    // "Discard unsaved changes" end it.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    // The shadow is painted by the page because the card has a mask, which would cut off anything
    // drawn outside its own shape.
    void paintEvent(QPaintEvent *) override {
        if (bottomSheet()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ZidurezPalette palette = ZidurezPalette::of(this);
        const QRectF card = m_card->geometry();
        mvPaintShadows(p, card, 14, mvCardShadows(palette));
        mvPaintOutlinedBox(p, card, palette.border, palette.surface, 14);
    }

private:
    void place() {
        if (bottomSheet()) {
            const int height = NotesSheetFrame::sheetHeight(size());
            m_card->layout()->setContentsMargins(0, 0, 0, 0);
            m_card->setGeometry(0, this->height() - height, width(), height);
            // The panel paints its own square surface: the sheet's rounded top corners clip it.
            QPainterPath top;
            // The shape is 16 taller than the card, which puts its lower rounded corners out of
            // sight; the intersection then cuts the mask back to the card, leaving square bottom
            // corners.
            top.addRoundedRect(QRectF(0, 0, width(), height + 16), 16, 16);
            m_card->setMask(QRegion(top.toFillPolygon().toPolygon()).intersected(QRect(0, 0, width(), height)));
        } else {
            m_card->layout()->setContentsMargins(1, 1, 1, 1);
            const QRect box = notesPanelRect(size());
            m_card->setGeometry(box);
            QPainterPath path;
            path.addRoundedRect(QRectF(0, 0, box.width(), box.height()), 14, 14);
            m_card->setMask(QRegion(path.toFillPolygon().toPolygon()));
        }
        // The page draws the shadow and outline around the card's geometry, so moving the card
        // calls for a repaint.
        update();
    }

    QWidget *m_card;
    NotesSheetFrame *m_sheet;
};

// The strings and the focus id are taken by value because a coroutine's frame must own what it
// uses across a suspension. A missing context or controller ends the task at once, without a
// dialog.
QCoro::Task<> openNotesThreadRoute(QWidget *context, ZidurezController *controller, QString resourceType,
                                   QString resourceId, std::optional<QString> focusNoteId, QPointer<AppContext> app) {
    if (!context || !controller) co_return;
    QWidget *window = context->window();
    const bool sheet = window && window->width() < 600;
    // Captures by copy, so the builder does not refer back to this function's locals.
    MvDialogRoute::Builder builder = [=](MvDialogRoute &route) -> QWidget * {
        route.setTransition(MvDialogRoute::Transition{std::chrono::milliseconds(220), std::chrono::milliseconds(120), 0.97});
        route.setAccessibleName(QCoreApplication::translate("NoteBubble", "Close notes"));
        // Made inside the route, so the panel's first texts already read in the window's language.
        auto *owned = new OwnedNotesPanel(controller, resourceType, resourceId, sheet, focusNoteId, &route, app);
        auto *page = new NotesThreadPage(route, owned);
        QPointer<MvDialogRoute> r(&route);
        // The panel's own request closes the route straight away; the guard's callback below first
        // checks blocked() and leaves the route open while that holds.
        QObject::connect(owned, &OwnedNotesPanel::closeRequested, &route, [r] {
            if (r) r->pop();
        });
        QPointer<OwnedNotesPanel> guarded(owned);
        MvPopGuard::install(&route, page->card(), [r, guarded] {
            if (r && guarded && !guarded->blocked()) r->pop();
        });
        return page;
    };
    MvDialogRoute *route = MvDialogRoute::open(context, builder, false);
    // If no route could be opened, the task simply completes.
    if (!route) co_return;
    // The thread dims a light workspace with a warm dark grey rather than black.
    route->setProperty("mvLightBarrier", QColor(43, 38, 33, 71));
    // The completion is held in the coroutine's own frame, and route is not used after the wait,
    // when it may already be destroyed.
    const SharedCompletion<MvDialogRoute::Result> done = route->result();
    co_await done;
}

} // namespace

void installNotesThread(AppContext *context) {
    if (!context) return;
    QPointer<AppContext> app(context);
    // The lambda is no coroutine itself: it returns the task of openNotesThreadRoute and hands app
    // over by value, so the running task does not depend on the lambda's captures. Its context
    // parameter is the widget to open from and hides the outer AppContext.
    setNotesThreadOpener(context->environment(), [app](QWidget *context, ZidurezController *controller, QString type,
                                                       QString id, std::optional<QString> focusNoteId) -> QCoro::Task<> {
        return openNotesThreadRoute(context, controller, std::move(type), std::move(id), std::move(focusNoteId), app);
    });
}

} // namespace zidurez
