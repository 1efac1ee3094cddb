/*
 * Builds the account popup and reports the chosen action through a coroutine that waits for the
 * popup's result. showAccountMenu picks a bottom sheet or an anchored panel from the window width,
 * then hands the popup route a builder that creates the AccountMenuPanel and a placer that asks
 * that panel for its size. A tapped row calls back into the route, which pops with the action
 * stored as an int, and the waiting coroutine turns the int back into the enum. The sheet-or-panel
 * choice is made once and shared by entrance, panel and placement, so the three agree while the
 * menu is open.
 */
#include "app/presentation/account/account_menu.h"

#include "app/presentation/account/account_widgets.h"
#include "app/presentation/account/build_version_line.h"
#include "app/ui/mv_bare_scroll.h"
#include "app/ui/mv_popup.h"
#include "app/ui/mv_shadow.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_text_run.h"
#include "app/ui/zidurez_palette.h"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zidurez {

namespace {

constexpr double kAccountMenuWidth = 320;
// Both widths are upper limits: panelSize cuts them to the screen width less 16, so a window 360
// wide gets a sheet of 344.
constexpr double kAccountMenuSheetMaxWidth = 520;
constexpr int kAccountRiseStepMs = 40;
constexpr int kAccountRiseMs = 260;

// A one-shot entrance: waits index × 40 ms, then fades in and rises 6 px over 260 ms.
class AccountMenuRise : public QWidget {
public:
    // Takes over the child and starts at once. One linear animation from 0 to 1 covers the wait
    // and the rise together; eased() works out which part of it is running. For index 2 the total
    // is 2 × 40 + 260 = 340 ms.
    AccountMenuRise(int index, QWidget *child, QWidget *parent) : QWidget(parent), m_index(index), m_child(child), m_anim(this, 0) {
        child->setParent(this);
        m_effect = new QGraphicsOpacityEffect(child);
        child->setGraphicsEffect(m_effect);
        m_total = index * kAccountRiseStepMs + kAccountRiseMs;
        const Duration duration = MvMotion::d(parent, std::chrono::milliseconds(m_total));
        m_anim.onStep = [this] { place(); };
        // A duration of zero or less skips the entrance and puts the child in its final state.
        if (duration.count() <= 0) m_anim.jumpTo(1);
        else m_anim.animateTo(1, duration, MvCurve::linear);
        // Applies the starting state now, so the child is not seen opaque at its final position
        // before the first animation step.
        place();
    }
    // The child is positioned by hand and there is no layout, so the size questions are passed on
    // to it; otherwise the surrounding layout would not know its height.
    QSize sizeHint() const override { return m_child->sizeHint(); }
    bool hasHeightForWidth() const override { return m_child->hasHeightForWidth(); }
    int heightForWidth(int w) const override { return m_child->heightForWidth(w); }
    // Turns the linear progress into the eased progress of the rise. With index 2, progress 0.5 is
    // 170 ms; less the wait of 80 ms that leaves 90 of 260, so t is about 0.35. During the wait
    // the quotient is negative and the clamp holds it at 0.
    double eased() const {
        const double v = m_anim.value();
        const double t = std::clamp((v * m_total - m_index * kAccountRiseStepMs) / double(kAccountRiseMs), 0.0, 1.0);
        return mvCurve(MvCurve::easeOutCubic, t);
    }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }

private:
    void place() {
        const double e = eased();
        m_effect->setOpacity(e);
        // Once fully opaque the effect is switched off, so the child is painted directly and not
        // through an offscreen image.
        m_effect->setEnabled(e < 1);
        // The child keeps the full size of this widget and is merely shifted, so up to 6 px of its
        // bottom edge are clipped while it rises.
        m_child->setGeometry(0, int(std::round((1 - e) * 6)), width(), height());
    }
    int m_index;
    QWidget *m_child;
    // Owned by the child, because setGraphicsEffect takes ownership.
    QGraphicsOpacityEffect *m_effect = nullptr;
    int m_total = kAccountRiseMs;
    MvValueAnim m_anim;
};

// A hairline 1 px high in a 9 px strip, which leaves 4 px free above and below it.
class AccountMenuDivider : public QWidget {
public:
    explicit AccountMenuDivider(QWidget *parent) : QWidget(parent) { setFixedHeight(9); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(QRectF(0, 4, width(), 1), ZidurezPalette::of(this).rowLine());
    }
};

// The header of the menu: avatar, name and e-mail. A missing user and a blank name both give "Your
// account", and the e-mail line is left out altogether when there is no address, so the name is
// then centred alone beside the avatar.
QWidget *accountUserBlock(const std::optional<ZidurezUser> &user, QWidget *parent) {
    auto *block = new QWidget(parent);
    block->setObjectName(QStringLiteral("account-menu-user"));
    auto *row = new QHBoxLayout(block);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    auto *avatar = new AccountBadge(accountInitial(user), 36, block);
    avatar->setObjectName(QStringLiteral("account-menu-avatar"));
    row->addWidget(avatar, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    const QString name = user ? user->name().trimmed() : QString();
    const ZidurezPalette palette = ZidurezPalette::of(parent);
    auto *title = new MvTextLabel(name.isEmpty() ? QCoreApplication::translate("AccountMenu", "Your account") : name, block);
    title->setObjectName(QStringLiteral("account-menu-name"));
    title->setStyle(MvText::title(palette.text));
    title->setMaxLines(1);
    texts->addWidget(title);
    if (user && !user->email().isEmpty()) {
        auto *email = new MvTextLabel(user->email(), block);
        email->setObjectName(QStringLiteral("account-menu-email"));
        email->setStyle(MvText::small(palette.textFaint));
        email->setMaxLines(1);
        texts->addWidget(email);
    }
    row->addLayout(texts, 1);
    return block;
}

} // namespace

// Example: an anchor with right 1180 and bottom 48, a panel of 320 × 400 and a screen of 1200 ×
// 800 give x = 860 and y = 56. On a screen 440 high the panel would end at 456, past the limit of
// 432, so y becomes 440 − 400 − 8 = 32 and the panel may cover the anchor.
QRectF accountMenuAnchorRight(const QRectF &anchor, QSizeF panel, QSizeF screen) {
    const double maxW = std::max(0.0, screen.width() - 16);
    const double maxH = std::max(0.0, screen.height() - 16);
    const double w = std::min(panel.width(), maxW);
    const double h = std::min(panel.height(), maxH);
    // The inner max keeps the upper bound from falling below 8 on a screen narrower than 16, since
    // std::clamp is undefined when its bounds are reversed.
    const double x = std::clamp(anchor.right() - w, 8.0, std::max(8.0, screen.width() - w - 8));
    double y = anchor.bottom() + 8;
    if (y + h > screen.height() - 8) y = std::max(8.0, screen.height() - h - 8);
    return QRectF(x, y, w, h);
}

QString accountInitial(const std::optional<ZidurezUser> &user) {
    const QString name = user ? user->name().trimmed() : QString();
    if (name.isEmpty()) return QStringLiteral("Z");
    // A letter outside the basic plane is two code units; keep it whole.
    const int length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(length).toUpper();
}

// ---- rows ------------------------------------------------------------------------------------------

AccountMenuRow::AccountMenuRow(MvGlyph icon, const QString &label, std::function<void()> onTap, QWidget *parent)
    : MvPressable(parent), m_icon(icon), m_label(label) {
    setSemanticsLabel(label);
    setCursorShape(Qt::PointingHandCursor);
    setOnTap(std::move(onTap));
    setPressedScale(1);
    setFixedHeight(int(MvTokens::hRow(parent) - 4));
}

// Uses the same formula as the fixed height set in the constructor; change both together.
QSize AccountMenuRow::sizeHint() const { return QSize(200, int(MvTokens::hRow(this) - 4)); }

// Paints the highlight first, then icon and label over it. In a row 318 wide the icon box ends at
// 32 and the label box starts at 42 with a width of 262, so 14 remain free at the right, matching
// the left margin.
void AccountMenuRow::paintSurface(QPainter &p, const QRectF &rect, const MvPressState &state) {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (state.hovered || state.focusVisible) {
        p.setPen(Qt::NoPen);
        p.setBrush(palette.surfaceAlt);
        p.drawRoundedRect(rect.adjusted(4, 1, -4, -1), 8, 8);
    }
    p.setFont(mvIconFont(MvTokens::px(this, 16)));
    p.setPen(palette.textSecondary);
    const QRectF iconBox(rect.left() + 14, rect.top(), 18, rect.height());
    mvDrawGlyph(p, iconBox, m_icon);
    // The label font has to be set before the text is elided below, because p.fontMetrics()
    // measures with the painter's current font, which until here is the icon font.
    p.setFont(MvText::body(palette.text).font(this, font()));
    p.setPen(palette.text);
    const QRectF textBox(iconBox.right() + 10, rect.top(), rect.right() - iconBox.right() - 24, rect.height());
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, p.fontMetrics().elidedText(m_label, Qt::ElideRight, int(textBox.width())));
}

// ---- panel -----------------------------------------------------------------------------------------

AccountMenuPanel::AccountMenuPanel(std::optional<ZidurezUser> user, bool demo, bool compact, bool macUpdates,
                                   std::function<void(AccountMenuAction)> onSelected, QWidget *parent)
    : QWidget(parent), m_compact(compact) {
    setObjectName(QStringLiteral("account-menu-panel"));
    m_scroll = new QScrollArea(this);
    mvMakeBareScroll(m_scroll, QStringLiteral("account-menu-scroll"));
    // Has no parent until setWidget at the end of the constructor hands it to the scroll area,
    // which then owns it and the rows inside it.
    auto *column = new QWidget;
    column->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(column);
    // The larger top margin of the sheet keeps the content below the handle that paintEvent draws
    // from y = 6 to y = 10.
    layout->setContentsMargins(0, compact ? 16 : 6, 0, 8);
    layout->setSpacing(0);
    layout->addWidget(new AccountMenuRise(0, accountUserBlock(user, column), column));
    layout->addWidget(new AccountMenuDivider(column));
    // Captures by reference, which is fine because it runs only inside this constructor. The tap
    // callback outlives the constructor and therefore copies onSelected and the action.
    auto add = [&](const char *key, MvGlyph icon, const QString &label, AccountMenuAction action) {
        auto *row = new AccountMenuRow(icon, label, [onSelected, action] { if (onSelected) onSelected(action); }, column);
        row->setObjectName(QString::fromLatin1(key));
        m_rows.append(row);
        layout->addWidget(row);
    };
    add("account-menu-settings", MvGlyph{0xE29A}, QCoreApplication::translate("AccountMenu", "Settings"), AccountMenuAction::settings);
    if (macUpdates)
        add("account-menu-updates", MvGlyph{0xE0B2}, QCoreApplication::translate("AccountMenu", "Check for updates…"),
            AccountMenuAction::checkUpdates);
    // Leaving the demo and signing out report the same action; only the label differs.
    add("account-menu-logout", MvGlyph{0xE10E},
        demo ? QCoreApplication::translate("AccountMenu", "Exit demo") : QCoreApplication::translate("AccountMenu", "Sign out"),
        AccountMenuAction::logout);
    auto *versionBox = new QWidget(column);
    auto *versionRow = new QHBoxLayout(versionBox);
    versionRow->setContentsMargins(14, 6, 14, 2);
    auto *version = new BuildVersionLine(std::nullopt, versionBox);
    versionRow->addWidget(version);
    // Hides the box along with an empty line, whose margins would otherwise still take up 8 px.
    // The test is isHidden, not isVisible, because nothing is on screen during construction and
    // isVisible would be false in any case.
    versionBox->setVisible(!version->isHidden());
    layout->addWidget(versionBox);
    m_scroll->setWidget(column);
}

// The height is that of the content, limited to 88 % of the screen and to the screen less 16;
// beyond that the content scrolls. At a height of 800 the limit is 704 from the percentage, while
// at 100 it is 84 from the margins.
QSize AccountMenuPanel::panelSize(QSizeF screen) const {
    const double limitW = std::max(0.0, screen.width() - 16);
    const double limitH = std::max(0.0, screen.height() - 16);
    const double width = m_compact ? std::min(kAccountMenuSheetMaxWidth, limitW) : std::min(kAccountMenuWidth, limitW);
    QWidget *column = m_scroll->widget();
    // The scroll area sits 1 inside the border.
    const int inner = int(width) - 2;
    // Wrapped content can need more height at the real width than its size hint says, so the
    // larger value counts. The 2 added are the border at top and bottom.
    const int natural = std::max(column->sizeHint().height(),
                                 column->layout()->hasHeightForWidth() ? column->layout()->totalHeightForWidth(inner) : 0) + 2;
    const double height = std::min({double(natural), screen.height() * 0.88, limitH});
    return QSize(int(std::floor(width)), int(std::ceil(std::max(0.0, height))));
}

void AccountMenuPanel::resizeEvent(QResizeEvent *) { m_scroll->setGeometry(rect().adjusted(1, 1, -1, -1)); }

void AccountMenuPanel::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    // The radii 16 and 12 are repeated in the route options of showAccountMenu and have to stay
    // equal to them.
    mvPaintOutlinedBox(p, QRectF(rect()), palette.border, palette.surface, m_compact ? 16 : 12);
    if (m_compact) {
        p.setPen(Qt::NoPen);
        p.setBrush(palette.border);
        p.drawRoundedRect(QRectF((width() - 36) / 2.0, 6, 36, 4), 2, 2);
    }
}

// ---- showAccountMenu -------------------------------------------------------------------------------

QCoro::Task<std::optional<AccountMenuAction>> showAccountMenu(QWidget *trigger, std::optional<ZidurezUser> user,
                                                              bool demo, bool macUpdates) {
    if (!trigger) co_return std::nullopt;
    QWidget *window = trigger->window();
    const QRectF anchor = mvAnchorRect(trigger);
    // A width of exactly 600 still gets the anchored panel. The lambdas below copy this value and
    // the anchor, so a later resize does not turn one form into the other.
    const bool compact = window->width() < kAccountMenuCompactBelow;
    const ZidurezPalette palette = ZidurezPalette::of(trigger);

    MvPopupRoute::Options options;
    options.entrance = compact ? MvPopupRoute::Entrance::slide : MvPopupRoute::Entrance::grow;
    options.duration = std::chrono::milliseconds(compact ? 260 : 180);
    options.slideFraction = 0.15;
    options.growFrom = 0.95;
    options.growFromRight = true;
    options.barrierColor = compact ? mvWithOpacity(QColor(0, 0, 0), palette.isDark ? 0.5 : 0.3) : QColor(Qt::transparent);
    options.barrierLabel = QCoreApplication::translate("AccountMenu", "Close account menu");
    options.shadows = mvCardShadows(palette);
    options.radius = compact ? 16 : 12;
    options.focusFirst = false;

    MvPopupRoute::Builder builder = [user, demo, compact, macUpdates](MvPopupRoute &route) -> QWidget * {
        // The panel's callback holds a guarded pointer, so a tap that arrives after the route is
        // gone does nothing.
        QPointer<MvPopupRoute> r = &route;
        return new AccountMenuPanel(user, demo, compact, macUpdates,
                                    [r](AccountMenuAction action) {
                                        if (r) r->pop(QVariant::fromValue(int(action)));
                                    },
                                    &route);
    };
    MvPopupRoute::Placer placer = [compact, anchor](QSize screen, QWidget *page) {
        // The cast relies on the builder above, which creates nothing but an AccountMenuPanel.
        const QSize size = static_cast<AccountMenuPanel *>(page)->panelSize(QSizeF(screen));
        const QRectF r = compact ? mvMenuSheetRect(QSizeF(size), QSizeF(screen))
                                 : accountMenuAnchorRight(anchor, QSizeF(size), QSizeF(screen));
        return QRect(QPoint(int(std::round(r.x())), int(std::round(r.y()))), r.size().toSize());
    };
    QPointer<MvPopupRoute> opened = MvPopupRoute::open(trigger, options, builder, placer);
    if (opened) opened->setObjectName(QStringLiteral("account-menu-route"));
    QCoro::Task<MvPopupRoute::Result> waiting = mvAwaitPopup(opened);
    const MvPopupRoute::Result result = co_await std::move(waiting);
    // A dismissed menu gives no value or an invalid one. Validity is tested and not the number,
    // because logout is 0 and a real choice.
    if (!result || !result->isValid()) co_return std::nullopt;
    co_return AccountMenuAction(result->toInt());
}

} // namespace zidurez
