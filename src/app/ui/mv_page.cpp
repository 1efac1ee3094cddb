/*
 * Gives pages their margins and header, and lets a screen put work off while its page is aside. An
 * MvTopInset sits as a direct child on a host widget, and widgets below it find the nearest one by
 * walking up their parents. PageInsetsFollower turns those insets into layout margins and renews
 * them when the page or the insets change. MvPageBody centres a child up to a maximum width, and
 * its window width test also decides whether MvPageHeader stacks its actions under the title or
 * sets them beside it.
 */
#include "app/ui/mv_page.h"

#include "app/ui/mv_text_label.h"
#include "app/ui/mv_wrap_layout.h"
#include "app/ui/zidurez_palette.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace zidurez {

namespace {
bool isNarrowLayoutFor(const QWidget* w) { return MvPageBody::isNarrow(w); }

constexpr const char* kKeptWhileAway = "mvKeptWhileAway";
constexpr const char* kPageAside = "mvPageAside";

// The work a screen put off while its page was aside, done when the screen shows again.
class AsideWork : public QObject {
public:
    // The widget owns this object as its QObject parent, so work still waiting is dropped when the
    // widget is destroyed.
    explicit AsideWork(QWidget* widget) : QObject(widget) {
        setObjectName(QStringLiteral("mv-aside-work"));
        widget->installEventFilter(this);
    }
    // One object per widget, found again by its name, so the event filter is installed once
    // however often work is put off.
    static AsideWork* of(QWidget* widget) {
        if (auto* found = widget->findChild<AsideWork*>(QStringLiteral("mv-aside-work"), Qt::FindDirectChildrenOnly))
            return found;
        return new AsideWork(widget);
    }
    std::function<void()> work;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && work) {
            // Taken first: the work may put more off or end the screen.
            std::function<void()> run = std::exchange(work, {});
            run();
        }
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

// ---- pages kept while away ----------------------------------------------------------------------

void mvMarkKeptWhileAway(QWidget* page) {
    if (page) page->setProperty(kKeptWhileAway, true);
}

// A property that was never set reads as an invalid QVariant and so counts as false, as does a
// null page.
bool mvKeptWhileAway(const QWidget* page) { return page && page->property(kKeptWhileAway).toBool(); }

void mvSetPageAside(QWidget* page, bool aside) {
    if (page) page->setProperty(kPageAside, aside);
}

// Answers true when the work was stored, and false when neither the widget nor a parent is aside;
// the caller must then do the work itself. There is one slot per widget: putting off work twice
// before the next show runs just the second. The work waits for the show event of `widget`, not of
// the page that carries the mark.
bool mvDeferWhileAside(QWidget* widget, std::function<void()> work) {
    bool aside = false;
    for (const QWidget* w = widget; w && !aside; w = w->parentWidget()) aside = w->property(kPageAside).toBool();
    if (!aside) return false;
    AsideWork::of(widget)->work = std::move(work);
    return true;
}

// ---- MvTopInset ---------------------------------------------------------------------------------

MvTopInset* MvTopInset::attach(QWidget* host, double top, double bottom) {
    MvTopInset* inset = host->findChild<MvTopInset*>(QString(), Qt::FindDirectChildrenOnly);
    if (!inset) {
        inset = new MvTopInset(host);
        inset->setObjectName(QStringLiteral("mv-top-inset"));
        // Not-a-number differs from every real number, so the first setInsets counts as a change
        // even for 0 and 0.
        inset->m_top = std::nan("");
        inset->m_bottom = std::nan("");
    }
    inset->setInsets(top, bottom);
    return inset;
}

// The search starts at `context` itself and stops at the first inset found. A nearer inset
// therefore replaces an outer one entirely; the two are not added up.
MvTopInset* MvTopInset::find(const QWidget* context) {
    for (const QWidget* w = context; w; w = w->parentWidget())
        if (auto* inset = w->findChild<MvTopInset*>(QString(), Qt::FindDirectChildrenOnly)) return inset;
    return nullptr;
}

// The member pointer lets the four readers share one search, with 0 where no inset is found.
double MvTopInset::valueOf(const QWidget* context, double MvTopInset::*value) {
    const MvTopInset* inset = find(context);
    return inset ? inset->*value : 0;
}

double MvTopInset::of(const QWidget* context) { return valueOf(context, &MvTopInset::m_top); }
double MvTopInset::bottomOf(const QWidget* context) { return valueOf(context, &MvTopInset::m_bottom); }
double MvTopInset::leftOf(const QWidget* context) { return valueOf(context, &MvTopInset::m_left); }
double MvTopInset::rightOf(const QWidget* context) { return valueOf(context, &MvTopInset::m_right); }

namespace {

// How far the side room reaches into `box`, left and right: the room is kept along the edges of the
// widget the insets are attached to, which `box` lies in.
std::pair<double, double> roomIn(const QWidget* box) {
    const MvTopInset* inset = box ? MvTopInset::find(box) : nullptr;
    const auto* host = inset ? qobject_cast<const QWidget*>(inset->parent()) : nullptr;
    if (!host) return {0, 0};
    // mapTo needs the host to be a parent of the box. That holds because find() reached the host
    // by walking up from the box.
    const int left = box == host ? 0 : box->mapTo(host, QPoint(0, 0)).x();
    // The box's own distance from the host's edge already counts as room. With a host 1000 wide,
    // side insets of 80 and 100, and a box at x 30 that is 900 wide, the distances are 30 and 70,
    // which leaves 50 on the left and 30 on the right.
    const int right = host->width() - (left + box->width());
    return {std::max(0.0, MvTopInset::leftOf(box) - left), std::max(0.0, MvTopInset::rightOf(box) - right)};
}

} // namespace

// Takes the larger of padding and room, not their sum: a padding of 24 with 50 of room gives 50,
// and with 10 of room it stays 24.
QMarginsF MvTopInset::clearOfSides(const QWidget* box, const QMarginsF& padding) {
    const auto [left, right] = roomIn(box);
    return QMarginsF(std::max(padding.left(), left), padding.top(), std::max(padding.right(), right), padding.bottom());
}

// Margins that centre a column of at most maxWidth in the box, each at least `side` and at least
// the side room. The column is moved off centre before it is made narrower. A null box gives zero
// margins.
QMargins MvTopInset::centredSides(const QWidget* box, double maxWidth, double side) {
    if (!box) return {};
    const auto [leftRoom, rightRoom] = roomIn(box);
    const double width = box->width();
    const double minLeft = std::max(side, leftRoom);
    const double minRight = std::max(side, rightRoom);
    // When the box is too narrow for both least margins the column becomes 0, and the margins
    // together may then exceed the box's width.
    const double column = std::max(0.0, std::min(maxWidth, width - minLeft - minRight));
    double left = std::max(minLeft, (width - column) / 2);
    double right = width - column - left;
    // Only the left margin was held to its minimum so far. For a width of 1000, a column of 600, a
    // side of 24 and 300 of room on the right, centring gives 200 and 200; the right then becomes
    // 300 and the left 100.
    if (right < minRight) {
        right = minRight;
        left = std::max(minLeft, width - column - right);
    }
    return QMargins(int(std::lround(left)), 0, int(std::lround(right)), 0);
}

void MvTopInset::setSides(double left, double right) {
    // Listeners lay out again on changed(), so equal values must stay silent.
    if (left == m_left && right == m_right) return;
    m_left = left;
    m_right = right;
    emit changed();
}

void MvTopInset::setInsets(double top, double bottom) {
    // Any difference counts, including a change to or from not-a-number.
    const auto same = [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; };
    if (same(top, m_top) && same(bottom, m_bottom)) return;
    m_top = top;
    m_bottom = bottom;
    emit changed();
}

// ---- mvFollowPageInsets --------------------------------------------------------------------------

namespace {

// Keeps the margins of one layout in step with the insets around a page. The page owns it, and
// apply() does all the work: once at the start, then on show, on resize and on each change of the
// inset it found.
class PageInsetsFollower : public QObject {
public:
    PageInsetsFollower(QWidget* page, QHBoxLayout* centre, double maxWidth,
                       std::function<QMarginsF(const QWidget*)> padding)
        : QObject(page), m_page(page), m_centre(centre), m_maxWidth(maxWidth), m_padding(std::move(padding)) {
        page->installEventFilter(this);
    }

    void apply() {
        if (!m_page || !m_centre) return;
        // The page may have no inset above it yet, so the search is repeated on each call until
        // one is found. The flag then keeps the signal from being connected twice.
        if (!m_watched) {
            if (MvTopInset* inset = MvTopInset::find(m_page)) {
                m_watched = true;
                connect(inset, &MvTopInset::changed, this, [this] { apply(); });
            }
        }
        // The left padding serves as the least margin for both sides, since centredSides takes a
        // single value.
        const QMarginsF padding = m_padding(m_page);
        // Measured on the page, not on the content it scrolls: the content's width follows its
        // scroll bar, which comes and goes with the height these margins give it.
        const QMargins sides = MvTopInset::centredSides(m_page, m_maxWidth, padding.left());
        m_centre->setContentsMargins(sides.left(), int(std::lround(padding.top())), sides.right(),
                                     int(std::lround(padding.bottom())));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A new child matters only until an inset is being watched. The delayed call is tied to
        // this object, so it does not run once the follower is gone.
        if (watched == m_page) {
            // The frame's insets arrive as a child object, not yet complete when it is added.
            if (event->type() == QEvent::ChildAdded && !m_watched)
                QTimer::singleShot(0, this, [this] { apply(); });
            else if (event->type() == QEvent::Show || event->type() == QEvent::Resize)
                apply();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_page;
    QPointer<QHBoxLayout> m_centre;
    double m_maxWidth;
    std::function<QMarginsF(const QWidget*)> m_padding;
    bool m_watched = false;
};

} // namespace

// Does nothing without a page, a layout or a padding function. Each call adds another follower, so
// call it once per layout, or two of them will set the same margins in turn.
void mvFollowPageInsets(QWidget* page, QHBoxLayout* centre, double maxWidth,
                        std::function<QMarginsF(const QWidget* page)> padding) {
    if (!page || !centre || !padding) return;
    (new PageInsetsFollower(page, centre, maxWidth, std::move(padding)))->apply();
}

void mvFollowPageInsets(QWidget* page, QHBoxLayout* centre, double maxWidth, int side, int bottom) {
    // The insets are read each time the function runs, so the captured numbers stay valid as
    // insets change. With a top inset of 40 the top margin is 68, and without one it is 24.
    mvFollowPageInsets(page, centre, maxWidth, [side, bottom](const QWidget* page) {
        const double top = MvTopInset::of(page);
        return QMarginsF(side, top > 0 ? 28 + top : 24, side, bottom + MvTopInset::bottomOf(page));
    });
}

// ---- MvPageBody ---------------------------------------------------------------------------------

MvPageBody::MvPageBody(QWidget* child, double maxWidth, QWidget* parent)
    : QWidget(parent), m_child(child), m_maxWidth(maxWidth) {
    setObjectName(QStringLiteral("mv-page-body"));
    if (child) child->setParent(this);
}

bool MvPageBody::isNarrow(const QWidget* context) {
    // window() answers the widget itself when it has no parent window, so a widget not yet placed
    // is judged by its own width. A null context counts as wide.
    const QWidget* window = context ? context->window() : nullptr;
    return window && window->width() < narrowBelow;
}

QMarginsF MvPageBody::paddingFor(double windowWidth, double topInset, double bottomInset) {
    // Comparisons with not-a-number are false, so an unknown width needs its own test to count as
    // wide. A wide page with a top inset of 10 gets 38 at the top, a narrow one 34.
    const bool wide = std::isnan(windowWidth) || windowWidth >= narrowBelow;
    if (wide) return QMarginsF(24, topInset + 28, 24, bottomInset + 32);
    return QMarginsF(16, topInset + 24, 16, bottomInset + 24);
}

QMarginsF MvPageBody::padding(const QWidget* context, std::optional<double> topInset,
                              std::optional<double> bottomInset) {
    const QWidget* window = context ? context->window() : nullptr;
    // An inset that is passed in wins over the one found, even when it is 0.
    return paddingFor(window ? window->width() : std::nan(""), topInset.value_or(MvTopInset::of(context)),
                      bottomInset.value_or(MvTopInset::bottomOf(context)));
}

QSize MvPageBody::sizeHint() const {
    if (!m_child) return {};
    const QSize hint = m_child->sizeHint();
    return QSize(std::min(hint.width(), static_cast<int>(m_maxWidth)), hint.height());
}

int MvPageBody::heightForWidth(int width) const {
    if (!m_child) return 0;
    // Asks the child for the width it will really get in resizeEvent; asking with the full width
    // would give too small a height for wrapped text.
    const int w = std::min(width, static_cast<int>(m_maxWidth));
    return m_child->hasHeightForWidth() ? m_child->heightForWidth(w) : m_child->sizeHint().height();
}

void MvPageBody::resizeEvent(QResizeEvent*) {
    if (!m_child) return;
    const int w = std::min(width(), static_cast<int>(m_maxWidth));
    const int h = m_child->hasHeightForWidth() ? m_child->heightForWidth(w) : m_child->sizeHint().height();
    // Centred across and kept at the top: with a width of 1000 and a maximum of 600 the child
    // starts at x 200. It gets no more than its own height, so space left over stays empty below
    // it.
    m_child->setGeometry((width() - w) / 2, 0, w, std::min(h, height()));
}

// ---- MvPageHeader -------------------------------------------------------------------------------

MvPageHeader::MvPageHeader(const QString& title, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mv-page-header"));
    m_textBlock = new QWidget(this);
    m_overline = new QLabel(m_textBlock);
    m_overline->setObjectName(QStringLiteral("mv-page-header-overline"));
    m_overline->setTextFormat(Qt::PlainText);
    m_overline->hide();
    m_iconLabel = new QLabel(m_textBlock);
    m_iconLabel->setObjectName(QStringLiteral("mv-page-header-icon"));
    m_iconLabel->hide();
    m_title = new MvTextLabel(title, m_textBlock);
    m_title->setObjectName(QStringLiteral("mv-page-header-title"));
    m_title->setMaxLines(1);
    // Ignoring the width hint keeps a long title from forcing the header wider; the stretch in the
    // title row gives it the space that remains.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_subtitle = new MvTextLabel(QString(), m_textBlock);
    m_subtitle->setObjectName(QStringLiteral("mv-page-header-subtitle"));
    m_subtitle->setMaxLines(2);
    m_subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_subtitle->hide();

    auto* text = new QVBoxLayout(m_textBlock);
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(0);
    text->addWidget(m_overline);
    text->addSpacing(0);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(m_iconLabel);
    titleRow->addWidget(m_title, 1);
    text->addLayout(titleRow);
    text->addSpacing(2);
    text->addWidget(m_subtitle);

    m_actions = new QWidget(this);
    m_actions->setObjectName(QStringLiteral("mv-page-header-actions"));
    m_actionsLayout = new MvWrapLayout(m_actions, 8, 8);
    m_actions->hide();
    // Provisional, as the header may not be in its window yet. A change of parent and each show
    // event test it again.
    m_narrow = isNarrowLayoutFor(this);
    restyle();
    rebuild();
}

void MvPageHeader::setIcon(std::optional<MvGlyph> icon) {
    m_icon = icon;
    m_iconLabel->setVisible(icon.has_value());
    m_iconLabel->setText(icon ? icon->text() : QString());
}

void MvPageHeader::setOverline(std::optional<QString> overline) {
    m_overline->setText(overline ? overline->toUpper() : QString());
    // Visibility follows whether a value was given, not its text, so an empty string still leaves
    // the label and its margin in place.
    m_overline->setVisible(overline.has_value());
    m_overline->setContentsMargins(0, 0, 0, 4);
}

void MvPageHeader::setSubtitle(std::optional<QString> subtitle) {
    m_subtitle->setText(subtitle.value_or(QString()));
    m_subtitle->setVisible(subtitle.has_value());
    m_subtitle->setContentsMargins(0, 2, 0, 0);
}

// Replaces the whole list. The old widgets are deleted, so the new list must not contain any of
// them.
void MvPageHeader::setActions(const QList<QWidget*>& actions) {
    while (QLayoutItem* item = m_actionsLayout->takeAt(0)) {
        // Deletion waits for the event loop, which lets an action replace the list from its own
        // handler. The layout item belongs to the caller after takeAt and is deleted at once.
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    for (QWidget* a : actions) m_actionsLayout->addWidget(a);
    m_actions->setVisible(!actions.isEmpty());
    rebuild();
}

// The header takes over the widget and deletes the one before it, so do not pass the current
// widget again. Null just removes it.
void MvPageHeader::setBottom(QWidget* bottom) {
    if (m_bottom) m_bottom->deleteLater();
    m_bottom = bottom;
    if (bottom) bottom->setParent(this);
    rebuild();
}

void MvPageHeader::rebuild() {
    // A widget accepts a new layout only after its old one is gone. Deleting the layout leaves the
    // widgets alive as children of the header, ready to be placed again.
    delete layout();
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // Counted in the layout rather than read from visibility, which is also false while the header
    // itself is hidden.
    const bool hasActions = m_actionsLayout->count() > 0;
    if (!hasActions) {
        root->addWidget(m_textBlock);
    } else if (m_narrow) {
        m_actionsLayout->setRowAlignment(Qt::AlignLeft);
        root->addWidget(m_textBlock);
        root->addSpacing(10);
        root->addWidget(m_actions);
    } else {
        m_actionsLayout->setRowAlignment(Qt::AlignRight);
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        // The stretch gives the text all spare width, and the alignment puts the last line of text
        // level with the bottom of the actions.
        row->addWidget(m_textBlock, 1, Qt::AlignBottom);
        row->addSpacing(16);
        row->addWidget(m_actions, 0, Qt::AlignBottom);
        root->addLayout(row);
    }
    if (m_bottom) {
        root->addSpacing(14);
        root->addWidget(m_bottom);
        // setParent hides a widget, so it has to be shown explicitly after setBottom.
        m_bottom->show();
    }
    // The title's style depends on m_narrow, so a new arrangement also needs new styles.
    restyle();
}

// Colours are copied into each label's own palette and no longer follow the header's, so this must
// run again whenever the palette changes.
void MvPageHeader::restyle() {
    const ZidurezPalette p = ZidurezPalette::of(this);
    QFont base = font();
    base.setFamily(mvTextFontFamily());
    const auto apply = [this](QLabel* label, const MvTextStyle& style, const QFont& base) {
        label->setFont(style.font(this, base));
        QPalette lp = label->palette();
        lp.setColor(QPalette::WindowText, style.color);
        label->setPalette(lp);
    };
    apply(m_overline, MvText::overline(p.textFaint), base);
    m_title->setStyle(m_narrow ? MvText::heading(p.text) : MvText::display(p.text));
    m_subtitle->setStyle(MvText::small(p.textSecondary));
    m_iconLabel->setFont(mvIconFont(this, 18));
    QPalette ip = m_iconLabel->palette();
    ip.setColor(QPalette::WindowText, p.textSecondary);
    m_iconLabel->setPalette(ip);
}

// Moves the event filter to the current window and does nothing when that is unchanged, so it can
// be called freely. A header that is itself the window gets no filter.
void MvPageHeader::watchWindow() {
    QWidget* w = window();
    if (w == m_watchedWindow) return;
    if (m_watchedWindow) m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = w;
    if (w && w != this) w->installEventFilter(this);
}

bool MvPageHeader::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_watchedWindow && event->type() == QEvent::Resize) {
        const bool narrow = isNarrowLayoutFor(this);
        // Rebuilds only when the width crosses the limit, not on every resize step.
        if (narrow != m_narrow) {
            m_narrow = narrow;
            rebuild();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MvPageHeader::showEvent(QShowEvent* event) {
    // Moving a parent of the header to another window sends the header no ParentChange, so the
    // window and its width are checked again here. Without a change of arrangement restyle() is
    // enough, as rebuild() ends with it anyway.
    watchWindow();
    const bool narrow = isNarrowLayoutFor(this);
    if (narrow != m_narrow) {
        m_narrow = narrow;
        rebuild();
    } else {
        restyle();
    }
    QWidget::showEvent(event);
}

void MvPageHeader::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) restyle();
    // The new parent may belong to another window, so the filter moves first and the arrangement
    // is then built for that window's width.
    if (event->type() == QEvent::ParentChange) {
        watchWindow();
        m_narrow = isNarrowLayoutFor(this);
        rebuild();
    }
    QWidget::changeEvent(event);
}

} // namespace zidurez
