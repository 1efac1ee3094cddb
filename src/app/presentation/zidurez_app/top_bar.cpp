/*
 * Builds the chrome at the top of the workspace: a bar with brand, view links and actions, and an
 * overlay that puts it and an error banner over a fading gradient. State flows one way: refresh()
 * reads the frame and its controller, pushes the values into the small painted widgets and then
 * lays them out, because their widths depend on what they show. Taps go back to the frame, which
 * switches the view or opens something. Lengths are design units multiplied by the interface
 * scale, and the width breakpoints are compared in the same units. The menus are coroutines that
 * check their widgets again after waiting.
 */
#include "app/presentation/zidurez_app/top_bar.h"

#include "app/core/detach.h"
#include "app/presentation/groups/group_host.h"
#include "app/presentation/groups/invitations.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/presentation/zidurez_app/frame_chrome.h"
#include "app/presentation/zidurez_app/overlay_backdrop.h"
#include "app/presentation/zidurez_app/shared_views.h"
#include "app/presentation/zidurez_app/views.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/state/entity_open.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/guided_tour.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_menu.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_tokens.h"
#include "app/ui/zidurez_palette.h"
#include "app/ui/mv_plain_label.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>

namespace zidurez {

namespace {

constexpr QRgb kTopBarErrorRed = 0xFFD0443A;


// The bar's lengths are the kit's design lengths, zoomed with the interface.
double topScale(const QWidget *w) { return MvTokens::interfaceScale(w); }
// Rounds to whole pixels: at a scale of 1.25, 36 becomes 45 and 15 becomes 19 (from 18.75).
int topPx(const QWidget *w, double logical) { return int(std::lround(logical * topScale(w))); }

// A font of the bar at a design pixel size; the text scale comes on top of the interface's.
QFont topBarFont(const QWidget *w, double size)
{
    QFont f = w->font();
    // Half sizes round up, so 12.5 at a text scale of 1 gives 13 pixels. The floor of 1 is there
    // because Qt rejects a pixel size of zero or less.
    f.setPixelSize(std::max(1, int(std::lround(size * MvTokens::textScale(w)))));
    return f;
}

QFont topBarLabelFont(const QWidget *w, int weight = 500)
{
    QFont f = topBarFont(w, 13);
    f.setWeight(QFont::Weight(weight));
    return f;
}

} // namespace

// Shows a menu of views and switches to the chosen one. The arguments are taken by value so that
// they live in the coroutine for as long as the menu is open.
QCoro::Task<> pickView(QPointer<WorkspaceFrame> frame, QPointer<QWidget> anchor, QList<MvMenuItem> items,
                       MvMenuOptions options)
{
    if (!anchor) co_return;
    auto menu = showMvMenu<int>(anchor.data(), std::move(items), std::move(options));
    const std::optional<int> chosen = co_await std::move(menu);
    // A dismissed menu gives no value and leaves the view as it was. The frame is tested after the
    // wait because it can be destroyed while the menu is open.
    if (chosen && frame) frame->setCurrentView(*chosen);
}

// The right-click menu of a link, with a single entry whose value is true. Its caller,
// offerWindow(), has already tested that the view can open in a window.
static QCoro::Task<> offerViewWindow(QPointer<WorkspaceFrame> frame, QPointer<QWidget> anchor, int view)
{
    if (!anchor) co_return;
    MvMenuItem item = MvMenuItem::of(true, QCoreApplication::translate("TopBar", "Open in new window"), MvGlyph{0xE426});
    item.shortcut = entityClickHint(false, true);
    auto menu = showMvMenu<bool>(anchor.data(), QList<MvMenuItem>{item});
    const std::optional<bool> chosen = co_await std::move(menu);
    // Dismissal gives an empty optional, so both its presence and its value are tested; a frame
    // that still exists but is no longer mounted is left alone too.
    if (chosen && *chosen && frame && frame->isMounted()) frame->tabs().openViewInWindow(view);
}

// ---- TopLink ------------------------------------------------------------------------------------

TopLink::TopLink(QWidget *parent) : MvPressable(parent) { setFixedHeight(topPx(this, 36)); }

// Called on every refresh of the bar. The fields are stored before sizeHint() is read, since the
// width depends on the label and on whether it is shown.
void TopLink::set(const QString &label, int view, std::optional<MvGlyph> icon, bool showLabel, bool active)
{
    m_label = label;
    m_view = view;
    m_icon = icon;
    m_showLabel = showLabel;
    m_active = active;
    setSemanticsLabel(label);
    // The tooltip stands in for a hidden label and would only repeat a visible one.
    setToolTip(showLabel ? QString() : label);
    setFixedSize(sizeHint());
    update();
}

void TopLink::contextMenuEvent(QContextMenuEvent *event)
{
    // Without a secondary handler the base class deals with the event. With one, the event is
    // accepted even if the handler then decides to show nothing.
    if (!m_onSecondary) {
        MvPressable::contextMenuEvent(event);
        return;
    }
    event->accept();
    m_onSecondary();
}

QSize TopLink::sizeHint() const
{
    const double s = topScale(this);
    const double padding = m_showLabel ? 12 : 10;
    // Two paddings and the 15 wide icon. At scale 1 an icon-only link is 2 * 10 + 15 = 35 wide; a
    // labelled one is 2 * 12 + 15 + 6 = 45 plus the text, so a 40 pixel label gives 85. The
    // advance is measured in the font paintSurface() draws with and is not scaled again.
    double w = (2 * padding + 15) * s;
    if (m_showLabel) w += 6 * s + QFontMetricsF(topBarLabelFont(this)).horizontalAdvance(m_label);
    return {int(std::ceil(w)), topPx(this, 36)};
}

void TopLink::paintSurface(QPainter &p, const QRectF &rect, const MvPressState &state)
{
    const ZidurezPalette palette = ZidurezPalette::of(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The active fill wins over hover, so pointing at the current view changes nothing.
    const QColor fill = m_active ? palette.text : state.hovered ? palette.hover : QColor(Qt::transparent);
    p.setBrush(m_fill.resolve(fill, MvMotion::d(this, std::chrono::milliseconds(150)), MvCurve::easeInOut));
    const double s = topScale(this);
    p.drawRoundedRect(rect, 8 * s, 8 * s);
    mvFocusRing(p, rect, 8 * s, state.focusVisible);
    const QColor ink = m_active ? palette.inverseText() : palette.textSecondary;
    const double padding = (m_showLabel ? 12 : 10) * s;
    QRectF iconBox(rect.left() + padding, rect.top(), 15 * s, rect.height());
    if (m_icon) paintGlyph(p, iconBox, *m_icon, 15 * s, ink);
    if (m_showLabel) {
        p.setFont(topBarLabelFont(this));
        p.setPen(ink);
        // The text box runs to the link's edge rather than stopping at the right padding, which
        // leaves slack if the drawn text is a little wider than measured.
        p.drawText(QRectF(iconBox.right() + 6 * s, rect.top(), rect.right() - iconBox.right() - 6 * s, rect.height()),
                   Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, m_label);
    }
}

// ---- SyncIndicator ------------------------------------------------------------------------------

SyncIndicator::SyncIndicator(QWidget *parent) : QWidget(parent), m_ticker(std::make_unique<MvTicker>(this))
{
    setObjectName(QStringLiteral("sync-indicator"));
    setFixedSize(23, 15);
}

SyncIndicator::~SyncIndicator() = default;

// m_state is the state last asked for, m_shown the one being drawn. They differ after a change to
// saved: going from syncing to saved keeps m_shown at syncing while the opacity falls to 0, so the
// spinner fades out instead of vanishing. Repeating a state updates the label, size and ticker but
// does not restart the fade.
void SyncIndicator::setState(int state, const QString &label)
{
    setToolTip(label);
    // Set on every call, as the constructor's size is unscaled and the interface scale can change.
    setFixedSize(topPx(this, 23), topPx(this, 15));
    if (state != m_state) {
        // Each state fades in over the one before; "saved" fades the last one out.
        const bool saved = SyncState(state) == SyncState::saved;
        if (!saved) {
            m_shown = state;
            // A new state starts from invisible, even when it replaces another visible one.
            m_opacity.jumpTo(0);
        }
        m_opacity.animateTo(saved ? 0 : 1, MvMotion::d(this, std::chrono::milliseconds(120)), MvCurve::easeInOut);
        m_state = state;
    }
    // Both ends of the fade are tested: at the start of a fade-in the value is still 0 while the
    // target is 1, and during a fade-out the target is 0 while the value is above it.
    m_ticker->setRunning(SyncState(m_shown) == SyncState::syncing && (m_opacity.value() > 0 || m_opacity.target() > 0));
    update();
}

void SyncIndicator::paintEvent(QPaintEvent *)
{
    const ZidurezPalette palette = ZidurezPalette::of(this);
    const double opacity = m_opacity.value();
    if (opacity <= 0) {
        // The end of the fade-out is noticed here, since no setState() call follows it. The test
        // of m_state keeps the ticker running on the first frame of a fade-in, which also has
        // opacity 0.
        if (SyncState(m_state) == SyncState::saved) m_ticker->setRunning(false);
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity);
    const double s = topScale(this);
    // The mark fills the left 15 units of the 23 wide widget; the other 8 are the gap to the
    // actions panel beside it.
    const QRectF box(0, 0, 15 * s, 15 * s);
    switch (SyncState(m_shown)) {
    case SyncState::saved: return;
    case SyncState::syncing: {
        MvEnvironment *env = MvEnvironment::of(this);
        // Without an environment the time stays at zero and the spinner is drawn standing still.
        mvPaintSpinner(p, box.adjusted(0.75 * s, 0.75 * s, -0.75 * s, -0.75 * s), palette.textFaint, 1.6 * s,
                       env ? env->clock().monotonic() : Duration{0});
        return;
    }
    case SyncState::pending: paintGlyph(p, box, MvGlyph{0xE088}, 15 * s, palette.textFaint); return;
    case SyncState::error: paintGlyph(p, box, MvGlyph{0xE633}, 15 * s, QColor::fromRgba(kTopBarErrorRed)); return;
    case SyncState::offline: paintGlyph(p, box, MvGlyph{0xE08D}, 15 * s, palette.textFaint); return;
    }
}

// ---- AccountAvatar ------------------------------------------------------------------------------

AccountAvatar::AccountAvatar(QWidget *parent) : MvPressable(parent)
{
    setObjectName(QStringLiteral("account-avatar"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The tap area is 32 units and the painted circle 28, which leaves 2 units around it.
QSize AccountAvatar::sizeHint() const { return {topPx(this, 32), topPx(this, 32)}; }

void AccountAvatar::setInitial(const QString &initial)
{
    m_initial = initial;
    update();
}

void AccountAvatar::paintSurface(QPainter &p, const QRectF &rect, const MvPressState &state)
{
    const ZidurezPalette palette = ZidurezPalette::of(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = topScale(this);
    const QRectF circle(rect.center().x() - 14 * s, rect.center().y() - 14 * s, 28 * s, 28 * s);
    p.setBrush(state.hovered ? mvWithOpacity(palette.accent, 0.22) : palette.accentSoft());
    p.setPen(state.focusVisible ? QPen(palette.accent, 1) : Qt::NoPen);
    p.drawEllipse(circle);
    QFont f = topBarFont(this, 12.5);
    f.setWeight(QFont::DemiBold);
    p.setFont(f);
    p.setPen(palette.accent);
    p.drawText(circle, Qt::AlignCenter, m_initial);
}

// ---- SearchField --------------------------------------------------------------------------------

SearchField::SearchField(QWidget *parent) : MvPressable(parent)
{
    setObjectName(QStringLiteral("search-field"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // This control is a button drawn like a text field: it holds no text, and tapping it opens the
    // quick search.
    setSemanticsLabel(QCoreApplication::translate("TopBar", "Search"));
}

QSize SearchField::sizeHint() const { return {topPx(this, 196), topPx(this, 32)}; }

// Only the text shown in the field; the shortcut itself is not bound here.
QString SearchField::keyHint()
{
#ifdef Q_OS_MACOS
    return QStringLiteral("⌘O");
#else
    return QStringLiteral("Ctrl O");
#endif
}

void SearchField::paintSurface(QPainter &p, const QRectF &rect, const MvPressState &state)
{
    const ZidurezPalette palette = ZidurezPalette::of(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(state.hovered ? palette.hover : palette.surfaceAlt);
    p.setPen(QPen(state.focusVisible ? palette.accent : palette.border, 1));
    const double s = topScale(this);
    // The half pixel inset puts the 1 pixel border on whole pixels, so it is drawn sharp and is
    // not cut off at the edge.
    p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 8 * s, 8 * s);
    paintGlyph(p, QRectF(rect.left() + 10 * s, rect.top(), 15 * s, rect.height()), kSearchGlyph, 15 * s, palette.textFaint);
    const QFont caption = topBarFont(this, 11.5);
    const QString hint = keyHint();
    // The key's text plus 5 units on each side, so the box grows with the text scale.
    const double hintWidth = QFontMetricsF(caption).horizontalAdvance(hint) + 10 * s;
    const QRectF hintBox(rect.right() - 10 * s - hintWidth, rect.center().y() - 9 * s, hintWidth, 18 * s);
    const QFont small = topBarFont(this, 12.5);
    p.setFont(small);
    p.setPen(palette.textFaint);
    // The text starts at 33 (10 margin, 15 icon, 8 gap) and ends 8 before the hint box. At scale 1
    // in the 196 wide field, a 50 wide hint box starts at 136, which leaves 136 - 41 = 95 for the
    // text, from 33 to 128.
    const QRectF textBox(rect.left() + 33 * s, rect.top(), hintBox.left() - rect.left() - 41 * s, rect.height());
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(small).elidedText(QCoreApplication::translate("TopBar", "Search"), Qt::ElideRight, int(textBox.width())));
    p.setBrush(palette.surface);
    p.setPen(QPen(palette.border, 1));
    p.drawRoundedRect(hintBox, 4 * s, 4 * s);
    p.setFont(caption);
    p.setPen(palette.textSecondary);
    p.drawText(hintBox, Qt::AlignCenter, hint);
}

// ---- TopBar -------------------------------------------------------------------------------------

TopBar::TopBar(WorkspaceFrame *frame, QWidget *parent) : QWidget(parent), m_frame(frame)
{
    setObjectName(QStringLiteral("top-bar"));
    m_logoPanel = new GlassPanel(12, this);
    m_brand = new Brand(m_logoPanel);

    m_linksPanel = new GlassPanel(12, this);
    m_linksPanel->setObjectName(QStringLiteral("top-links"));
    // The links are created once, one for each entry. refresh() later pairs them with
    // topLinkViews() by index, so that list must keep its length and order while the bar lives.
    const QList<WorkspaceViewEntry> entries = topLinkViews();
    for (const WorkspaceViewEntry &entry : entries) {
        auto *link = new TopLink(m_linksPanel);
        link->setObjectName(QStringLiteral("nav-link-%1").arg(entry.view));
        const int view = entry.view;
        link->setOnTap([this, view] { pressLink(view); });
        // The link is captured rather than its view, so that offerWindow() reads the view at the
        // time of the click. This matters for the More link, whose view changes with refresh().
        link->setOnSecondary([this, link] { offerWindow(link); });
        m_links << link;
    }
    m_more = new TopLink(m_linksPanel);
    m_more->setObjectName(QStringLiteral("nav-more"));
    m_more->setOnTap([this] { pressMore(); });
    m_more->setOnSecondary([this] { offerWindow(m_more); });

    m_sync = new SyncIndicator(this);

    m_actionsPanel = new GlassPanel(12, this);
    // The tour is passed as null when the frame has no context.
    m_tutorials = new TutorialsHubButton(frame && frame->context() ? &frame->context()->guidedTour() : nullptr, m_actionsPanel);
    m_invitations = new InvitationsButton(frameGroupHost(frame), m_actionsPanel);
    m_searchField = new SearchField(m_actionsPanel);
    m_searchField->setOnTap([this] {
        if (m_frame) detach(m_frame->openQuick());
    });
    // The narrow form of the search field with the same action; layoutBar() shows at most one of
    // the two.
    m_searchIcon = new MvIconButton(kSearchGlyph, m_actionsPanel);
    m_searchIcon->setObjectName(QStringLiteral("search-button"));
    m_searchIcon->setIconSize(17);
    m_searchIcon->setTone(MvTone::neutral);
    m_searchIcon->setTooltip(QCoreApplication::translate("TopBar", "Search"));
    m_searchIcon->setOnPressed([this] {
        if (m_frame) detach(m_frame->openQuick());
    });
    m_syncButton = new MvIconButton(kSyncGlyph, m_actionsPanel);
    m_syncButton->setObjectName(QStringLiteral("workspace-sync"));
    m_syncButton->setIconSize(16);
    m_syncButton->setTone(MvTone::neutral);
    m_syncButton->setTooltip(QCoreApplication::translate("TopBar", "Sync data"));
    m_syncButton->setOnPressed([this] {
        if (m_frame) m_frame->syncNow();
    });
    m_avatar = new AccountAvatar(m_actionsPanel);
    m_avatar->setOnTap([this] {
        if (m_frame) detach(m_frame->openAccountMenu());
    });
    // Must come last: it writes to the links, the sync indicator and the action widgets created
    // above, and it does the first layout.
    refresh();
}

double TopBar::barHeight() const { return (m_frame && m_frame->wide() ? 68 : 60) * topScale(this); }

QWidget *TopBar::searchControl() const
{
    // Visibility is asked relative to the panel, so the answer reflects the choice made by
    // layoutBar() even while the window is hidden. Below 640 units neither control is shown and
    // the icon is returned, so callers can get a hidden widget.
    return m_searchField->isVisibleTo(m_actionsPanel) ? static_cast<QWidget *>(m_searchField) : m_searchIcon;
}

void TopBar::pressLink(int view)
{
    if (!m_frame) return;
    // If a window is asked for but the view cannot open in one, the tap falls through to a normal
    // switch instead of doing nothing.
    if (currentEntityOpenTarget() == EntityOpenTarget::window && m_frame->tabs().canOpenViewInWindow(view)) {
        m_frame->tabs().openViewInWindow(view);
        return;
    }
    m_frame->setCurrentView(view);
}

// Offers the separate window for the view a link stands for at this moment, and does nothing when
// that view cannot have one.
void TopBar::offerWindow(TopLink *link)
{
    // The "More" link stands for a secondary view only while that view is current.
    if (!m_frame || !link || !m_frame->tabs().canOpenViewInWindow(link->view())) return;
    detach(offerViewWindow(m_frame, link, link->view()));
}

void TopBar::pressMore()
{
    if (!m_frame) return;
    QList<MvMenuItem> items;
    for (const WorkspaceViewEntry &entry : secondaryViews()) items << MvMenuItem::of(entry.view, entry.label, entry.icon);
    MvMenuOptions options;
    const int current = m_frame->currentView();
    // The selection stays unset while one of the top links is current, so no entry is marked.
    for (const WorkspaceViewEntry &entry : secondaryViews())
        if (entry.view == current) options.selected = entry.view;
    QPointer<WorkspaceFrame> frame = m_frame;
    detach(pickView(frame, m_more, std::move(items), std::move(options)));
}

void TopBar::refresh()
{
    if (!m_frame) return;
    // The bar's breakpoints are in the kit's lengths: a zoomed bar is as full as a wider one.
    const double w = m_frame->width() / topScale(this);
    const int current = m_frame->currentView();
    // A 1000 pixel frame at scale 1.25 counts as 800 and hides the labels, although 1000 at scale
    // 1 would show them.
    const bool labels = w >= 860;
    const QList<WorkspaceViewEntry> entries = topLinkViews();
    for (int i = 0; i < m_links.size(); ++i) {
        const WorkspaceViewEntry &entry = entries.at(i);
        // The current view keeps its label at any width, so a narrow bar still names where the
        // user is.
        m_links[i]->set(entry.label, entry.view, entry.icon, labels || entry.view == current, entry.view == current);
    }
    std::optional<WorkspaceViewEntry> secondary;
    for (const WorkspaceViewEntry &entry : secondaryViews())
        if (entry.view == current) secondary = entry;
    // While a secondary view is current, the More link takes over its label, icon and view and
    // looks active; otherwise it goes back to its own entry. A tap opens the menu in both cases.
    if (secondary) m_more->set(secondary->label, secondary->view, secondary->icon, true, true);
    else m_more->set(QCoreApplication::translate("TopBar", "More"), WorkspaceView::more, kMoreGlyph, labels, false);

    ZidurezController *controller = m_frame->controller();
    const bool signedIn = controller && controller->user();
    // Without a controller the indicator keeps its last state.
    if (controller) m_sync->setState(int(controller->syncState()), controller->syncLabel());
    m_searchField->setActionEnabled(signedIn);
    m_searchIcon->setActionEnabled(signedIn);
    // Disabled while a refresh is running, so that the button cannot ask for a second one; without
    // a controller it stays enabled.
    m_syncButton->setActionEnabled(!(controller && controller->refreshing()));
    QString initial;
    // The first letter of the trimmed name: "  ada" gives "A". A missing user or a name of nothing
    // but spaces falls back to the letter below.
    if (controller && controller->user() && !controller->user()->name().trimmed().isEmpty())
        initial = controller->user()->name().trimmed().left(1).toUpper();
    else initial = QStringLiteral("Z");
    m_avatar->setInitial(initial);
    m_avatar->setSemanticsLabel(controller && controller->user()
                                    ? QCoreApplication::translate("TopBar", "Account of %1").arg(controller->user()->name().isEmpty() ? controller->user()->email()
                                                                                                     : controller->user()->name())
                                    : QCoreApplication::translate("TopBar", "Account"));
    // While the inline form holds input, the mouse ignores the bar and all its children, so a
    // click on a link cannot switch away from the form. The next refresh after the form is done
    // restores it.
    setAttribute(Qt::WA_TransparentForMouseEvents, m_frame->inlineFormBusy());
    // After the setters above, because new labels change the links' widths.
    layoutBar();
}

void TopBar::resizeEvent(QResizeEvent *) { layoutBar(); }

void TopBar::layoutBar()
{
    if (!m_frame) return;
    const double scale = topScale(this);
    const auto px = [this](double logical) { return topPx(this, logical); };
    // Placement uses the frame's width rather than the bar's own, so the bar has to start at the
    // frame's left edge and span it.
    const double w = m_frame->width() / scale;
    const bool large = w >= 1024;
    const int hPad = px(large ? 20 : 12);
    const int panelH = px(44);
    const int top = px(8);
    const QSize brand = large ? QSize(px(112), px(26)) : QSize(px(88), px(22));
    int x = hPad;
    for (GlassPanel *panel : {m_logoPanel, m_linksPanel, m_actionsPanel}) panel->setRadius(12 * scale);
    m_logoPanel->setGeometry(x, top, brand.width() + px(20), panelH);
    m_brand->setGeometry(px(10), (panelH - brand.height()) / 2, brand.width(), brand.height());
    x += m_logoPanel->width();

    // Actions, from the right.
    const int actionPad = px(w >= 1100 ? 4 : 2);
    const int actionGap = px(2);
    const bool onCanvas = m_frame->currentView() == WorkspaceView::canvas;
    // The two buttons depend on the view and on 768 units: off the canvas only the tutorials show,
    // on a narrow canvas both, and on a wide canvas neither.
    m_tutorials->setVisible(!onCanvas || w < 768);
    m_invitations->setVisible(onCanvas && w < 768);
    const bool searchShown = w >= 640;
    const bool wideSearch = w >= 1100;
    // Search has three stages: nothing below 640, the icon from 640, the full field from 1100.
    m_searchField->setVisible(searchShown && wideSearch);
    m_searchIcon->setVisible(searchShown && !wideSearch);
    QList<QWidget *> actions;
    // A tutorials button with no width is left out altogether; otherwise it would still add a gap
    // to the panel.
    if (m_tutorials->isVisibleTo(m_actionsPanel) && m_tutorials->sizeHint().width() > 0) actions << m_tutorials;
    if (m_invitations->isVisibleTo(m_actionsPanel)) actions << m_invitations;
    if (searchShown) actions << (wideSearch ? static_cast<QWidget *>(m_searchField) : m_searchIcon);
    actions << m_syncButton << m_avatar;
    // The panel's width is summed before anything is placed because it is anchored on the right.
    // Every action adds a gap after itself, the last one too, and the placing loop below steps in
    // the same way.
    int actionsW = actionPad;
    for (QWidget *a : actions) actionsW += a->sizeHint().width() + actionGap;
    actionsW += actionPad;
    const int actionsX = m_frame->width() - hPad - actionsW;
    m_actionsPanel->setGeometry(actionsX, top, actionsW, panelH);
    int ax = actionPad;
    for (QWidget *a : actions) {
        const QSize s = a->sizeHint();
        a->setGeometry(ax, (panelH - s.height()) / 2, s.width(), s.height());
        ax += s.width() + actionGap;
    }
    m_sync->setFixedSize(px(23), px(15));
    // The indicator sits outside the panel, directly to its left, so it appears and disappears
    // without moving the actions.
    m_sync->move(actionsX - px(23), top + (panelH - px(15)) / 2);

    // Links in the free width between, centred.
    const bool linksShown = w >= 640;
    m_linksPanel->setVisible(linksShown);
    if (linksShown) {
        const int linkH = px(36);
        // The 4 units of padding at each end; the first link starts at px(4) to match, and 4 + 36
        // + 4 fills the panel's height of 44.
        int linksW = px(8);
        for (TopLink *link : m_links) linksW += link->sizeHint().width();
        linksW += m_more->sizeHint().width();
        const int freeLeft = x + px(12);
        // Reserves the sync indicator's 23 units and a gap of 12, even while the indicator is
        // blank.
        const int freeRight = actionsX - px(23 + 12);
        const int free = std::max(0, freeRight - freeLeft);
        // At scale 1 and 1000 wide the logo panel ends at 120, so the free space starts at 132.
        // With a 200 wide actions panel it ends at 753, which is 621 free, and 500 of links start
        // at 132 + 60 = 192. If the links need more than is free, the panel shrinks while they
        // keep their widths, and the last ones are cut at its edge.
        const int panelW = std::min(linksW, free);
        m_linksPanel->setGeometry(freeLeft + (free - panelW) / 2, top, panelW, panelH);
        int lx = px(4);
        for (TopLink *link : m_links) {
            link->setGeometry(lx, px(4), link->sizeHint().width(), linkH);
            lx += link->sizeHint().width();
        }
        m_more->setGeometry(lx, px(4), m_more->sizeHint().width(), linkH);
    }
}

// ---- TopOverlay ---------------------------------------------------------------------------------

TopOverlay::TopOverlay(WorkspaceFrame *frame, QWidget *parent) : QWidget(parent), m_frame(frame)
{
    setObjectName(QStringLiteral("top-overlay"));
    m_bar = new TopBar(frame, this);
    m_banner = new QWidget(this);
    m_banner->setObjectName(QStringLiteral("workspace-error-banner"));
    auto *row = new QHBoxLayout(m_banner);
    row->setContentsMargins(10, 10, 10, 10);
    m_bannerText = new MvTextLabel(QString(), m_banner);
    m_bannerText->setObjectName(QStringLiteral("workspace-error-text"));
    m_bannerText->setStyle(MvText::small(QColor::fromRgba(kTopBarErrorRed)));
    m_bannerText->setMaxLines(3);
    row->addWidget(m_bannerText, 1);
    m_retry = new MvButton(QCoreApplication::translate("TopBar", "Retry"), m_banner);
    m_retry->setObjectName(QStringLiteral("workspace-error-retry"));
    m_retry->setVariant(MvButtonVariant::ghost);
    m_retry->setSize(MvButtonSize::md);
    m_retry->setOnPressed([this] {
        if (m_frame && m_frame->controller()) detach(m_frame->controller()->refresh());
    });
    row->addWidget(m_retry);
    m_banner->setAutoFillBackground(true);
    // Only the bar's panels and the banner take the pointer; over the rest of the gradient the page
    // below is clicked and scrolled.
    m_backdrop = new OverlayBackdrop(
        this, [this](QPainter &p, const QRect &) { paintGradient(p); },
        [this] {
            // Collected on each call, so the list follows the bar's children. The sync indicator
            // is a direct child as well and is included along with the three panels.
            QList<QWidget *> solid = m_bar->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
            solid << m_banner;
            return solid;
        });
    // Needs the backdrop, which refresh() synchronises, so it cannot move above its creation.
    refresh();
}

int TopOverlay::overlayHeight() const
{
    int h = int(m_bar->barHeight());
    // isHidden() reports the banner's own flag, which is right even before the window is shown;
    // isVisible() would be false then and the height too small.
    if (!m_banner->isHidden()) h += m_banner->sizeHint().height();
    return h;
}

void TopOverlay::setFade(double opacity, bool passive) { m_backdrop->fade(opacity, passive); }

void TopOverlay::refresh()
{
    m_bar->refresh();
    ZidurezController *controller = m_frame ? m_frame->controller() : nullptr;
    const std::optional<QString> error = controller ? controller->errorMessage() : std::nullopt;
    // Hidden or shown before the layout below, which skips a hidden banner.
    m_banner->setHidden(!error);
    if (error) {
        m_bannerText->setText(*error);
        // Loading again cannot make a creation that was refused.
        m_retry->setHidden(controller->errorIsRefusal());
        // The red tint is blended into the background colour beforehand, giving the banner a plain
        // fill instead of a see-through layer over the page. The colour is computed from the
        // palette passed in, so it can follow a theme change.
        mvFollowPalette(m_banner, QPalette::Window, [](const ZidurezPalette &palette) {
            return mvBlendOver(mvWithOpacity(QColor::fromRgba(kTopBarErrorRed), 0.10), palette.background);
        });
    }
    // Called directly because showing or hiding the banner does not resize this widget, so Qt
    // would send no event. The handler does not read its argument, which makes null acceptable.
    resizeEvent(nullptr);
    // Last, once the bar and the banner have their new geometry.
    m_backdrop->sync();
}

void TopOverlay::resizeEvent(QResizeEvent *)
{
    // Cut to whole pixels as in overlayHeight(); the two must agree for the banner to end where
    // the reported height does.
    const int barH = int(m_bar->barHeight());
    m_bar->setGeometry(0, 0, width(), barH);
    if (!m_banner->isHidden()) m_banner->setGeometry(0, barH, width(), m_banner->sizeHint().height());
}

void TopOverlay::paintGradient(QPainter &p) const
{
    // The gradient behind the bar: transparent at the bottom, almost opaque at the top.
    const ZidurezPalette palette = ZidurezPalette::of(this);
    // The gradient reaches 12 units below the bar and ignores the banner. With a bar of 60 that
    // makes 72; stop 0 is at the bottom, so the 0.45 stop lies at y = 72 * 0.55, about 40, and the
    // background is 75% opaque there.
    const double h = m_bar->barHeight() + MvTokens::px(this, 12);
    QLinearGradient g(0, h, 0, 0);
    g.setColorAt(0, mvWithOpacity(palette.background, 0));
    g.setColorAt(0.45, mvWithOpacity(palette.background, 0.75));
    g.setColorAt(1, mvWithOpacity(palette.background, 0.96));
    p.fillRect(QRectF(0, 0, width(), h), g);
}

} // namespace zidurez
