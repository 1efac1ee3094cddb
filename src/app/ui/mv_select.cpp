/*
 * Shows the current entry of a list in a field and lets the user pick another from a menu. The
 * select holds the state and draws the caption; its inner field draws the box, icon, text and
 * chevron, reading that state from its owner. Most setters store a value and go through
 * refreshField, which rebuilds whatever depends on it. A tap starts a coroutine that waits for the
 * menu and then reports the choice; the shown value does not change until the owner calls
 * setValue.
 */
#include "app/ui/mv_select.h"

#include "app/core/detach.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_text_run.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace zidurez {

namespace {
constexpr auto kSelectFixed = std::chrono::milliseconds(120);
constexpr MvGlyph kSelectChevronDown{0xE06D};

// Used for measuring as well as painting, so the widths worked out in the size hints hold for the
// drawn text.
QFont selectFont(const QWidget* w, double size, int weight) {
    QFont f = w->font();
    f.setFamily(mvTextFontFamily());
    return MvTextStyle{QColor(), size, weight, 0, 1.35}.font(w, f);
}
} // namespace

// The pressable box itself. It keeps only its animations and reads everything else from the
// owner's private state, so the owner has to call update() on it after a change.
class MvSelect::Field : public MvPressable {
public:
    explicit Field(MvSelect* owner) : MvPressable(owner), m_owner(owner), m_fill(this), m_border(this), m_ring(this, 0) {
        setObjectName(QStringLiteral("mv-select-field"));
    }

    // The space before the text, in the order painting uses: the entry's own widget, then an icon
    // from the entry or the select, then nothing. It has to match how far paintSurface moves x, or
    // the text gets more or less room than was measured.
    double leadingWidth() const {
        if (m_owner->m_leading) return m_owner->m_leading->sizeHint().width() + MvTokens::px(this, 8);
        const MvMenuItem* current = m_owner->currentItem();
        const bool icon = (current && current->icon) || m_owner->m_icon;
        return icon ? MvTokens::px(this, 15 + 8) : 0;
    }
    // The field's measures zoom with the interface, as its height and text do.
    double sideMargin() const { return MvTokens::px(this, m_owner->m_borderless ? 8 : 12); }
    QSize sizeHint() const override {
        const QFontMetricsF fm(selectFont(this, 13.5, 400));
        // At scale 1 a bordered field with an icon and a 60 px text asks for 24 + 23 + 60 + 23 =
        // 130. Painting then puts the text at 35 and the chevron at 103, which leaves 103 - 8 - 35
        // = 60 for the text.
        const double w = 2 * sideMargin() + leadingWidth() + fm.horizontalAdvance(m_owner->shownText()) + MvTokens::px(this, 8 + 15);
        return QSize(static_cast<int>(std::ceil(w)), heightHint());
    }
    int heightHint() const { return static_cast<int>(MvTokens::hMd(this)); }

protected:
    void paintSurface(QPainter& p, const QRectF& rect, const MvPressState& s) override {
        const ZidurezPalette pal = ZidurezPalette::of(this);
        const bool active = m_owner->isActive();
        QColor fill;
        QColor border = Qt::transparent;
        if (m_owner->m_borderless) {
            fill = (s.hovered || s.focusVisible) ? pal.hover : QColor(Qt::transparent);
        } else {
            fill = active ? pal.surface : mvWithOpacity(pal.surfaceAlt, 0.6);
            // Focus and press win over hover, so a focused field keeps its accent line under the
            // pointer.
            border = (s.focusVisible || s.pressed) ? pal.accent : s.hovered ? pal.borderStrong() : pal.border;
        }
        const QColor f = m_fill.resolve(fill, kSelectFixed, MvCurve::easeInOut);
        const QColor b = m_border.resolve(border, kSelectFixed, MvCurve::easeInOut);
        const double ring = m_ring.resolve(!m_owner->m_borderless && s.focusVisible ? 1 : 0, kSelectFixed, MvCurve::easeInOut);
        const QRectF box = rect.adjusted(0.5, 0.5, -0.5, -0.5);
        const double radius = MvTokens::px(this, 8);
        const double inset = MvTokens::px(this, 2);
        if (ring > 0) {
            p.setPen(Qt::NoPen);
            // The ring's progress scales the alpha, so at 0.5 the halo has half its strength.
            p.setBrush(mvWithOpacity(pal.accentSoft(), pal.accentSoft().alphaF() * ring));
            p.drawRoundedRect(rect, radius, radius);
        }
        p.setPen(b.alpha() > 0 ? QPen(b, 1) : Qt::NoPen);
        p.setBrush(f);
        // The box gives way by the full inset as soon as the ring starts to show; only the halo's
        // colour fades.
        p.drawRoundedRect(ring > 0 ? box.adjusted(inset, inset, -inset, -inset) : box, radius, radius);

        double x = rect.left() + sideMargin();
        const MvMenuItem* current = m_owner->currentItem();
        if (m_owner->m_leading) {
            const QSize ls = m_owner->m_leading->sizeHint();
            // Placed during painting, since its position follows from the margin worked out here.
            mvPlaceChild(m_owner->m_leading, QRectF(x, (height() - ls.height()) / 2.0, ls.width(), ls.height()));
            x += ls.width() + MvTokens::px(this, 8);
        } else {
            std::optional<MvGlyph> icon = current && current->icon ? current->icon : m_owner->m_icon;
            if (icon) {
                p.setFont(mvIconFont(this, 15));
                p.setPen(m_owner->leadingIconColor());
                mvDrawGlyph(p, QRectF(x, rect.top(), MvTokens::px(this, 15), rect.height()), *icon);
                x += MvTokens::px(this, 15 + 8);
            }
        }
        const double chevronX = rect.right() - sideMargin() - MvTokens::px(this, 15);
        p.setFont(mvIconFont(this, 15));
        p.setPen(pal.textFaint);
        mvDrawGlyph(p, QRectF(chevronX, rect.top(), MvTokens::px(this, 15), rect.height()), kSelectChevronDown);
        const QFont font = selectFont(this, 13.5, 400);
        const QFontMetricsF fm(font);
        // Never negative, even when the field is narrower than its margins, icon and chevron.
        const double room = std::max(0.0, chevronX - MvTokens::px(this, 8) - x);
        p.setFont(font);
        p.setPen(current ? pal.text : pal.textFaint);
        p.drawText(QRectF(x, rect.top(), room, rect.height()), Qt::AlignVCenter | Qt::AlignLeft,
                   fm.elidedText(m_owner->shownText(), Qt::ElideRight, room));
    }

private:
    MvSelect* m_owner;
    MvColorAnim m_fill;
    MvColorAnim m_border;
    MvValueAnim m_ring;
};

MvSelect::MvSelect(QList<MvMenuItem> items, QWidget* parent) : QWidget(parent), m_items(std::move(items)) {
    setObjectName(QStringLiteral("mv-select"));
    m_field = new Field(this);
    // The tap handler holds a guarded pointer, so a tap arriving after the select is gone does
    // nothing.
    QPointer<MvSelect> self = this;
    m_field->setOnTap([self] { if (self) self->open(); });
    refreshField();
}

void MvSelect::setItems(QList<MvMenuItem> items) {
    // The value stays as it was and is matched against the new entries. Pointers from
    // currentItem() point into the old list and must not be kept across this.
    m_items = std::move(items);
    refreshField();
}

void MvSelect::setValue(const QVariant& value) {
    m_value = value;
    refreshField();
}

void MvSelect::setOnChanged(std::function<void(const QVariant&)> onChanged) {
    m_onChanged = std::move(onChanged);
    // Having a callback is half of isActive(), so setting or clearing it also switches the field
    // on or off.
    refreshField();
}

void MvSelect::setLabel(std::optional<QString> label) {
    m_label = std::move(label);
    relayout();
    updateGeometry();
    update();
}

void MvSelect::setHint(std::optional<QString> hint) {
    m_hint = std::move(hint);
    refreshField();
}

void MvSelect::setIcon(std::optional<MvGlyph> icon) {
    m_icon = icon;
    refreshField();
}

void MvSelect::setEnabledField(bool enabled) {
    m_enabled = enabled;
    refreshField();
}

void MvSelect::setExpand(bool expand) {
    m_expand = expand;
    setSizePolicy(expand ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Fixed);
    relayout();
}

void MvSelect::setBorderless(bool borderless) {
    m_borderless = borderless;
    refreshField();
}

MvPressable* MvSelect::field() const { return m_field; }

const MvMenuItem* MvSelect::currentItem() const {
    // An unset value must not match entries that carry no value themselves.
    if (!m_value.isValid()) return nullptr;
    const MvMenuItem* found = nullptr;
    for (const MvMenuItem& item : m_items)
        if (item.value.isValid() && item.value == m_value) found = &item;
    return found;
}

QString MvSelect::shownText() const {
    if (const MvMenuItem* current = currentItem()) return current->label;
    if (m_hint) return *m_hint;
    return QCoreApplication::translate("MvSelect", "Select");
}

QColor MvSelect::leadingIconColor() const {
    const MvMenuItem* current = currentItem();
    // A fixed red, the same in light and dark palettes.
    if (current && current->tone == MvTone::danger) return QColor::fromRgba(0xFFD0443A);
    return ZidurezPalette::of(this).textSecondary;
}

// Brings the field in line with the select's state: leading widget, enabled state, spoken label,
// geometry. It needs m_field, so the constructor makes the field first.
void MvSelect::refreshField() {
    // Deleting the widget also clears the QPointer, so an entry without a leading widget leaves
    // none behind and leadingWidth() falls back to the icon.
    if (m_leading) delete m_leading.data();
    const MvMenuItem* current = currentItem();
    if (current && current->leading) {
        m_leading = current->leading();
        if (m_leading) {
            m_leading->setParent(m_field);
            // Presses on the leading widget have to reach the field beneath it.
            m_leading->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
    }
    m_field->setActionEnabled(isActive());
    // With the caption Size and the entry Large this reads "Size: Large".
    m_field->setSemanticsLabel(m_label ? *m_label + QStringLiteral(": ") + shownText() : shownText());
    relayout();
    updateGeometry();
    m_field->update();
}

// The label's block above the field, in whole pixels: the size hint and the layout agree on it, so
// the field's bottom edge is never outside the select.
static int selectLabelBlock(const QWidget* select) {
    // A caption 16.9 high plus a gap of 6 makes 22.9, rounded up to 23.
    return static_cast<int>(std::ceil(QFontMetricsF(selectFont(select, 12.5, 500)).height() + MvTokens::px(select, 6)));
}

QSize MvSelect::sizeHint() const { return QSize(m_field->sizeHint().width(), heightHint()); }

int MvSelect::heightHint() const { return m_field->heightHint() + (m_label ? selectLabelBlock(this) : 0); }

// No minimum width: the text is elided in whatever room is left.
QSize MvSelect::minimumSizeHint() const { return QSize(0, heightHint()); }

void MvSelect::relayout() {
    int y = 0;
    if (m_label) y = selectLabelBlock(this);
    // Unless expanded, the field hugs its text but never outgrows the select: a field asking for
    // 130 gets 130 in a select 200 wide, and 90 in one 90 wide.
    const int w = m_expand ? width() : std::min(width(), m_field->sizeHint().width());
    m_field->setGeometry(0, y, w, m_field->heightHint());
    update();
}

void MvSelect::resizeEvent(QResizeEvent*) { relayout(); }

void MvSelect::paintEvent(QPaintEvent*) {
    if (!m_label) return;
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = selectFont(this, 12.5, 500);
    const QFontMetricsF fm(font);
    p.setFont(font);
    p.setPen(ZidurezPalette::of(this).textSecondary);
    p.drawText(QRectF(0, 0, width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(*m_label, Qt::ElideRight, width()));
}

void MvSelect::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) update();
    QWidget::changeEvent(event);
}

void MvSelect::open() {
    if (!isActive()) return;
    // The coroutine gets its own copies of the entries and the value, because the select may be
    // changed or destroyed while the menu is open.
    detach(run(QPointer<MvSelect>(this), m_items, m_value));
}

// Static, with everything passed by value: the parameters live in the coroutine's frame across the
// wait, where a plain this pointer could dangle.
QCoro::Task<> MvSelect::run(QPointer<MvSelect> self, QList<MvMenuItem> items, QVariant selected) {
    if (!self) co_return;
    MvMenuOptions options;
    options.matchAnchorWidth = true;
    options.selected = selected;
    QCoro::Task<std::optional<QVariant>> menu = showMvMenuValue(self->m_field, std::move(items), options);
    const std::optional<QVariant> chosen = co_await std::move(menu);
    // All of this is checked after the wait: the select may be gone, the menu may have given no
    // value, and the callback may have been cleared meanwhile. The pointer has to be tested first,
    // since the last check goes through it.
    if (!self || !chosen || !self->m_onChanged) co_return;
    self->m_onChanged(*chosen);
}

} // namespace zidurez
