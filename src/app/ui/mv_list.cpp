/*
 * Builds the parts of a settings-style list: a bordered surface, pressable rows, a titled section
 * and an empty state. A section stacks its rows with hairlines in a body widget, hands that to a
 * clipped surface and puts a header above it. A row has no layout for its own parts: one routine
 * both measures and places them, driven by size queries, by resizes and by a filter on the window
 * that notices when it turns narrow. Colours and zoomed measures are looked up with the widget as
 * context, so rows, headers and the empty state refresh them on show and on palette or parent
 * changes.
 */
#include "app/ui/mv_list.h"

#include "app/ui/mv_shadow.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_text_run.h"
#include "app/ui/mv_wrap_layout.h"
#include "app/ui/zidurez_palette.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace zidurez {

namespace {

// Compared with the window's width as it is, without zoom: 639 is narrow, 640 is not.
constexpr double kNarrowBelow = 640;

// Judges the window and not the row, so a row in a slim column of a wide window keeps the wide
// arrangement. A null widget counts as not narrow.
bool narrowWindow(const QWidget* w) {
    const QWidget* window = w ? w->window() : nullptr;
    return window && window->width() < kNarrowBelow;
}

class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent = nullptr) : QWidget(parent) {
        // dividerCount() finds the hairlines by this name, so the two must change together.
        setObjectName(QStringLiteral("mv-list-divider"));
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), ZidurezPalette::of(this).rowLine());
    }
};

} // namespace

// ---- MvSurface ----------------------------------------------------------------------------------

// Draws the border above the children, so that a clipped row's fill never covers it.
class MvSurface::Frame : public QWidget {
public:
    explicit Frame(MvSurface* owner) : QWidget(owner) {
        // The frame covers the whole surface; without this attribute it would take the clicks
        // meant for the child below it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        mvPaintOutlinedBox(p, QRectF(rect()), ZidurezPalette::of(this).border, Qt::NoBrush, MvTokens::px(this, 12));
    }
};

MvSurface::MvSurface(QWidget* child, QMargins padding, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mv-surface"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(padding);
    m_layout->setSpacing(0);
    // The frame has to exist before setChild(), which raises it. It stays out of the layout, so
    // resizeEvent() gives it its geometry.
    m_frame = new Frame(this);
    setChild(child);
}

// The layout makes the new child a child of the surface, which then owns it; the old one is
// deleted later, from the event loop. Null leaves the surface without a child.
void MvSurface::setChild(QWidget* child) {
    if (m_child) m_child->deleteLater();
    m_child = child;
    if (child) m_layout->addWidget(child);
    // A newly added child lands on top of its siblings, so the frame has to be raised again to
    // keep the border in view.
    m_frame->raise();
}

void MvSurface::setPadding(QMargins padding) { m_layout->setContentsMargins(padding); }

void MvSurface::setClip(bool clip) {
    m_clip = clip;
    updateMask();
}

void MvSurface::setRaised(bool raised) {
    m_raised = raised;
    update();
}

// Cuts the surface together with its children to the rounded outline; the rounded fill in
// paintEvent() has no effect on what children paint. The mask fits only the size it was built for,
// which is why resizeEvent() builds it again.
void MvSurface::updateMask() {
    if (!m_clip) {
        clearMask();
        return;
    }
    QPainterPath path;
    const double radius = MvTokens::px(this, 12);
    path.addRoundedRect(QRectF(rect()), radius, radius);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void MvSurface::resizeEvent(QResizeEvent*) {
    m_frame->setGeometry(rect());
    m_frame->raise();
    updateMask();
}

void MvSurface::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    const QRectF r = rect();
    // Clipping wins over raising: a surface with both set draws no shadow.
    if (m_raised && !m_clip)
        mvPaintShadows(p, r.adjusted(4, 4, -4, -4), MvTokens::px(this, 12),
                       {{QColor::fromRgba(palette.isDark ? 0x73000000 : 0x1428230F), {0, 4}, 10, -4}});
    p.setPen(Qt::NoPen);
    p.setBrush(palette.surface);
    p.drawRoundedRect(r, MvTokens::px(this, 12), MvTokens::px(this, 12));
}

// ---- MvListRow ----------------------------------------------------------------------------------

MvListRow::MvListRow(const QString& title, QWidget* leading, QWidget* parent)
    : MvPressable(parent), m_leading(leading), m_fill(this) {
    setObjectName(QStringLiteral("mv-list-row"));
    setPressedScale(0.97);
    setSemanticsLabel(title);
    if (leading) leading->setParent(this);
    m_title = new MvTextLabel(title, this);
    m_title->setObjectName(QStringLiteral("mv-list-row-title"));
    m_title->setMaxLines(2);
    // Presses on the text have to reach the row, which is the pressable part. The details and
    // trailing boxes go without this attribute, as it would also keep the mouse from the widgets
    // inside them.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_subtitle = new MvTextLabel(QString(), this);
    m_subtitle->setObjectName(QStringLiteral("mv-list-row-subtitle"));
    m_subtitle->setMaxLines(2);
    m_subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_subtitle->hide();
    m_details = new QWidget(this);
    m_detailsLayout = new MvWrapLayout(m_details, 6, 6);
    m_details->hide();
    m_trailing = new QWidget(this);
    m_trailing->setObjectName(QStringLiteral("mv-list-row-trailing"));
    m_trailingLayout = new MvWrapLayout(m_trailing, 6, 6);
    m_trailing->hide();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_narrow = narrowWindow(this);
    restyle();
}

// No value and an empty string are treated alike: the label is hidden, and arrange() then leaves
// out both its height and the gap above it.
void MvListRow::setSubtitle(std::optional<QString> subtitle) {
    const bool show = subtitle && !subtitle->isEmpty();
    m_subtitle->setText(subtitle.value_or(QString()));
    m_subtitle->setVisible(show);
    updateGeometry();
}

// Takes over the given widgets and drops the earlier ones. takeAt() hands each layout item to the
// caller, so the item is deleted here, while its widget goes through deleteLater(). A widget from
// the current set must not be passed in again, because it is already due for deletion.
void MvListRow::setDetails(const QList<QWidget*>& details) {
    while (QLayoutItem* item = m_detailsLayout->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    for (QWidget* d : details) m_detailsLayout->addWidget(d);
    m_details->setVisible(!details.isEmpty());
    updateGeometry();
}

// Ownership works as in setDetails(). The layout's count later tells arrange() whether to reserve
// a trailing area at all.
void MvListRow::setTrailing(const QList<QWidget*>& trailing) {
    while (QLayoutItem* item = m_trailingLayout->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    for (QWidget* t : trailing) m_trailingLayout->addWidget(t);
    m_trailing->setVisible(!trailing.isEmpty());
    updateGeometry();
}

void MvListRow::setOnTapAction(std::function<void()> onTap) {
    setOnTap(std::move(onTap));
    // Has to come after setOnTap(), because the description depends on isActive().
    describe();
}

void MvListRow::describe() {
    // Announced as a button only when tappable; otherwise a screen reader hears that it does nothing.
    setAccessibleDescription(isActive() ? QString() : QCoreApplication::translate("MvListRow", "static"));
}

void MvListRow::restyle() {
    const ZidurezPalette p = ZidurezPalette::of(this);
    m_title->setStyle(MvText::body(p.text, 500));
    m_subtitle->setStyle(MvText::small(p.textSecondary));
}

// Walks down the row once, adding up heights from the top padding. Measuring and placing share
// this path, so the height given to the parent layout matches where the parts end up; a change to
// one branch must keep both uses in step. The numbers in the examples below are for a zoom of 1.
int MvListRow::arrange(int width, bool apply) {
    // The row's measures zoom with the interface, as its text does.
    const auto px = [this](double v) { return static_cast<int>(std::lround(MvTokens::px(this, v))); };
    const int pad = px(14);
    const int top = px(11);
    // A leading widget that only fixed its size has no hint of its own: the size it keeps counts.
    const QSize leadSize = m_leading ? m_leading->sizeHint().expandedTo(m_leading->minimumSize()).boundedTo(m_leading->maximumSize())
                                          .expandedTo(QSize(0, 0))
                                     : QSize(0, 0);
    const bool hasTrailing = m_trailingLayout->count() > 0;
    // The trailing area gets at most half the row, 180 of 360, so the text keeps some room; wider
    // content wraps into more lines.
    const int trailingW = hasTrailing ? std::min(m_trailingLayout->sizeHint().width(), width / 2) : 0;
    // At width 360 with a 24 wide leading widget, the text starts at 14 + 24 + 12 = 50 and is 360
    // - 50 - 14 = 296 wide. A trailing area of 100 in the wide arrangement leaves 296 - 112 = 184.
    // Without a leading widget the gap of 12 stays, so the text starts at 26.
    int textX = pad + leadSize.width() + px(12);
    int textW = width - textX - pad;
    if (!m_narrow && hasTrailing) textW -= px(12) + trailingW;
    // A very small width would make this zero or negative; the labels are never asked for a height
    // at less than 1.
    textW = std::max(1, textW);

    int y = top;
    const int titleH = m_title->heightForWidth(textW);
    if (apply) m_title->setGeometry(textX, y, textW, titleH);
    y += titleH;
    // isVisibleTo() tells whether the label would show along with the row, so the measure is right
    // even before the row itself is on screen; isVisible() would be false then.
    if (m_subtitle->isVisibleTo(this)) {
        y += px(2);
        const int h = m_subtitle->heightForWidth(textW);
        if (apply) m_subtitle->setGeometry(textX, y, textW, h);
        y += h;
    }
    if (m_detailsLayout->count() > 0) {
        y += px(6);
        const int h = m_detailsLayout->heightForWidth(textW);
        if (apply) m_details->setGeometry(textX, y, textW, h);
        y += h;
    }
    const int textBottom = y;
    // The leading widget sits 1 below the top padding and may reach lower than the text; the
    // taller of the two decides.
    const int mainBottom = std::max(textBottom, top + px(1) + leadSize.height());
    if (apply && m_leading) m_leading->setGeometry(pad, top + px(1), leadSize.width(), leadSize.height());
    int bottom = mainBottom;
    if (hasTrailing) {
        // In a narrow window the trailing area moves below the text and takes the width from 44 to
        // the right padding: 360 - 44 - 14 = 302.
        if (m_narrow) {
            const int x = pad + px(30);
            const int w = std::max(1, width - x - pad);
            const int h = m_trailingLayout->heightForWidth(w);
            if (apply) m_trailing->setGeometry(x, mainBottom + px(10), w, h);
            bottom = mainBottom + px(10) + h;
        } else {
            const int h = m_trailingLayout->heightForWidth(trailingW);
            // Centres the trailing area on the main part, but never above the top padding. With a
            // main part from 11 to 31 and a trailing height of 30, centring gives 6, so it is
            // placed at 11; the row's bottom then moves to 41 and its height is 52.
            const int centred = top + (mainBottom - top - h) / 2;
            if (apply) m_trailing->setGeometry(width - pad - trailingW, std::max(top, centred), trailingW, h);
            bottom = std::max(bottom, top + h);
        }
    }
    return bottom + top;
}

// 360 is only a nominal width for measuring; heightForWidth() answers for the real one. With apply
// false no geometry is set, which is what lets these const methods call arrange().
QSize MvListRow::sizeHint() const {
    const int w = 360;
    return QSize(w, const_cast<MvListRow*>(this)->arrange(w, false));
}

int MvListRow::heightForWidth(int width) const { return const_cast<MvListRow*>(this)->arrange(width, false); }

void MvListRow::resizeEvent(QResizeEvent*) { arrange(width(), true); }

void MvListRow::paintSurface(QPainter& painter, const QRectF& rect, const MvPressState& state) {
    const ZidurezPalette p = ZidurezPalette::of(this);
    // A row that is not active keeps a fully transparent target, so hovering gives no hint that it
    // could be pressed.
    const QColor target = state.hovered && isActive() ? p.hover : QColor(0, 0, 0, 0);
    const QColor fill = m_fill.resolve(target, MvMotion::d(this, std::chrono::milliseconds(150)),
                                       MvCurve::easeInOutCubic);
    painter.fillRect(rect, fill);
    mvFocusRing(painter, rect, 0, state.focusVisible);
}

bool MvListRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_watchedWindow && event->type() == QEvent::Resize) {
        const bool narrow = narrowWindow(this);
        // Only crossing the limit matters; other window resizes cost the row nothing here.
        if (narrow != m_narrow) {
            m_narrow = narrow;
            updateGeometry();
            // Placed directly, because the row's own size may stay the same and then no
            // resizeEvent() would follow.
            arrange(width(), true);
        }
    }
    return MvPressable::eventFilter(watched, event);
}

void MvListRow::showEvent(QShowEvent* event) {
    // A reparented ancestor sends this row no ParentChange, so the window may have changed
    // unnoticed since the last check. The filter moves from the old window to the new one, and a
    // row that is itself the window installs none.
    if (m_watchedWindow != window()) {
        if (m_watchedWindow) m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window();
        if (m_watchedWindow && m_watchedWindow != this) m_watchedWindow->installEventFilter(this);
    }
    m_narrow = narrowWindow(this);
    // The styles are set before arrange() so that the label heights are measured with the current
    // ones.
    restyle();
    arrange(width(), true);
    MvPressable::showEvent(event);
}

void MvListRow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) restyle();
    // An empty description means the row is tappable or was never described, so there is nothing
    // to translate again.
    if (event->type() == QEvent::LanguageChange && !accessibleDescription().isEmpty()) describe();
    if (event->type() == QEvent::ParentChange) {
        if (m_watchedWindow) m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window();
        if (m_watchedWindow && m_watchedWindow != this) m_watchedWindow->installEventFilter(this);
        m_narrow = narrowWindow(this);
        restyle();
        updateGeometry();
    }
    MvPressable::changeEvent(event);
}

// ---- MvListSection ------------------------------------------------------------------------------

class MvListSection::Header : public QWidget {
public:
    Header(const QString& title, const QString& count, QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("mv-list-section-header"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(2, 0, 2, 8);
        row->setSpacing(0);
        m_icon = new QWidget(this);
        m_icon->setFixedSize(15, 15);
        // The icon is a plain widget without a paint routine of its own; eventFilter() below draws
        // the glyph on it.
        m_icon->installEventFilter(this);
        m_icon->hide();
        row->addWidget(m_icon);
        m_iconGap = new QWidget(this);
        m_iconGap->setFixedWidth(8);
        m_iconGap->hide();
        row->addWidget(m_iconGap);
        m_title = new MvTextLabel(title, this);
        m_title->setObjectName(QStringLiteral("mv-list-section-title"));
        m_title->setMaxLines(1);
        // Ignoring the title's preferred width keeps a long title from widening the section; it
        // gets what the icon and the count leave over.
        m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(m_title, 1);
        row->addSpacing(8);
        m_count = new MvTextLabel(count, this);
        m_count->setObjectName(QStringLiteral("mv-list-section-count"));
        row->addWidget(m_count);
    }
    void restyle() {
        const ZidurezPalette p = ZidurezPalette::of(this);
        m_title->setStyle(MvText::title(p.text));
        m_count->setStyle(MvText::caption(p.textFaint));
        // The icon and its gap zoom with the interface.
        const int icon = int(std::lround(MvTokens::px(this, 15)));
        m_icon->setFixedSize(icon, icon);
        m_iconGap->setFixedWidth(int(std::lround(MvTokens::px(this, 8))));
        const auto px = [this](double v) { return int(std::lround(MvTokens::px(this, v))); };
        const QMargins margins(px(2), 0, px(2), px(8));
        if (layout() && layout()->contentsMargins() != margins) layout()->setContentsMargins(margins);
    }
    // The icon and its gap are shown or hidden together, so that without an icon the title starts
    // at the left margin. Without a colour, the secondary text colour is used when painting.
    void setIcon(std::optional<MvGlyph> icon, std::optional<QColor> color) {
        m_glyph = icon;
        m_color = color;
        m_icon->setVisible(icon.has_value());
        m_iconGap->setVisible(icon.has_value());
        m_icon->update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_icon && event->type() == QEvent::Paint && m_glyph) {
            QPainter p(m_icon);
            p.setFont(mvIconFont(this, 15));
            p.setPen(m_color.value_or(ZidurezPalette::of(this).textSecondary));
            mvDrawGlyph(p, m_icon->rect(), *m_glyph);
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    QWidget* m_icon;
    QWidget* m_iconGap;
    MvTextLabel* m_title;
    MvTextLabel* m_count;
    std::optional<MvGlyph> m_glyph;
    std::optional<QColor> m_color;
};

// The rows are reparented into the body and belong to the section from then on. Dividers go only
// between rows: three rows get two, while one row or an empty list gets none.
MvListSection::MvListSection(const QString& title, const QString& count, const QList<QWidget*>& rows,
                             QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("mv-list-section"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 18);
    column->setSpacing(0);
    m_header = new Header(title, count, this);
    column->addWidget(m_header);
    auto* body = new QWidget;
    auto* stack = new QVBoxLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    for (int i = 0; i < rows.size(); ++i) {
        if (i > 0) stack->addWidget(new Divider(body));
        stack->addWidget(rows.at(i));
    }
    m_surface = new MvSurface(body, QMargins(), this);
    // Rows fill their full rectangle when hovered, so the first and last would paint over the
    // rounded corners without the mask.
    m_surface->setClip(true);
    column->addWidget(m_surface);
    m_header->restyle();
}

void MvListSection::setIcon(std::optional<MvGlyph> icon, std::optional<QColor> color) {
    m_header->setIcon(icon, color);
}

void MvListSection::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) {
        m_header->restyle();
        // The space below the section zooms with the interface.
        const QMargins margins(0, 0, 0, int(std::lround(MvTokens::px(this, 18))));
        if (layout() && layout()->contentsMargins() != margins) layout()->setContentsMargins(margins);
    }
    QWidget::changeEvent(event);
}

// Covers a section whose ancestor was moved, which reaches changeEvent() with no ParentChange.
void MvListSection::showEvent(QShowEvent* event) {
    m_header->restyle();
    QWidget::showEvent(event);
}

// The search goes through all descendants, so the dividers of a section nested in a row would
// count as well.
int MvListSection::dividerCount() const {
    return static_cast<int>(findChildren<QWidget*>(QStringLiteral("mv-list-divider")).size());
}

// ---- MvListEmpty --------------------------------------------------------------------------------

class MvListEmpty::IconBox : public QWidget {
public:
    IconBox(MvGlyph glyph, QWidget* parent) : QWidget(parent), m_glyph(glyph) {
        setObjectName(QStringLiteral("mv-list-empty-icon"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        const int side = int(std::lround(MvTokens::px(this, 52)));
        return {side, side};
    }
    // Equal to the size hint, so that a tight layout does not squash the square.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ZidurezPalette palette = ZidurezPalette::of(this);
        mvPaintOutlinedBox(p, QRectF(rect()), palette.border, palette.surfaceAlt, MvTokens::px(this, 12));
        p.setFont(mvIconFont(this, 22));
        p.setPen(palette.textFaint);
        mvDrawGlyph(p, rect(), m_glyph);
    }

private:
    MvGlyph m_glyph;
};

MvListEmpty::MvListEmpty(MvGlyph icon, const QString& title, const QString& message, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("mv-list-empty"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 40, 16, 40);
    column->setSpacing(0);
    column->addWidget(new IconBox(icon, this), 0, Qt::AlignHCenter);
    column->addSpacing(14);
    m_title = new MvTextLabel(title, this);
    m_title->setObjectName(QStringLiteral("mv-list-empty-title"));
    m_title->setMaxLines(0);
    m_title->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_title);
    column->addSpacing(4);
    m_message = new MvTextLabel(message, this);
    m_message->setObjectName(QStringLiteral("mv-list-empty-message"));
    m_message->setMaxLines(0);
    m_message->setAlignment(Qt::AlignHCenter);
    m_message->setMaximumWidth(420);
    column->addWidget(m_message, 0, Qt::AlignHCenter);
    restyle();
}

// Sets again what the constructor laid down with unzoomed numbers, so the margins and the
// message's width limit must be kept the same in both places.
void MvListEmpty::restyle() {
    const ZidurezPalette p = ZidurezPalette::of(this);
    m_title->setStyle(MvText::title(p.text));
    m_message->setStyle(MvText::small(p.textSecondary));
    // The paddings zoom with the interface, as the icon box and the texts do.
    const auto px = [this](double v) { return int(std::lround(MvTokens::px(this, v))); };
    const QMargins margins(px(16), px(40), px(16), px(40));
    if (layout() && layout()->contentsMargins() != margins) layout()->setContentsMargins(margins);
    m_message->setMaximumWidth(px(420));
}

void MvListEmpty::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::PaletteChange) restyle();
    QWidget::changeEvent(event);
}

void MvListEmpty::showEvent(QShowEvent* event) {
    restyle();
    QWidget::showEvent(event);
}

} // namespace zidurez
