/*
 * Shows an available update either as a banner that fades in over the app or, when the update is
 * required, as a screen that covers it. AppUpdateHost holds the app's content, listens to the
 * controller's `changed` signal and decides in refresh() which of the two is due; place() then
 * sets the geometry and removes a banner that has faded out. Both views empty their layout and
 * build it anew from the controller on refresh, so they keep no copy of its state. They share the
 * helpers for labels and for the update button, which gives way to a line of text when the update
 * can't be started from here.
 */
#include "app/presentation/account/app_update_view.h"

#include "app/core/detach.h"
#include "app/presentation/account/account_widgets.h"
#include "app/state/account/app_update_controller.h"
#include "app/ui/mv_bare_scroll.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_motion.h"
#include "app/ui/mv_shadow.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_tokens.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zidurez {

namespace {

constexpr QRgb kUpdateErrorRed = 0xFFD0443A;
constexpr MvGlyph kUpdateIcon{0xE0B2};
constexpr int kBannerMaxWidth = 440;


// A null key leaves the label without an object name.
MvTextLabel *updateLabel(const QString &text, const MvTextStyle &style, const char *key, QWidget *parent,
                         int maxLines = 0) {
    auto *label = new MvTextLabel(text, parent);
    if (key) label->setObjectName(QString::fromLatin1(key));
    label->setStyle(style);
    label->setMaxLines(maxLines);
    return label;
}

// Empties the layout for a rebuild. Widgets are hidden at once but deleted later, because a
// refresh can be set off by a press on one of these very buttons, which has to outlive its own
// handler. Until then they are still children of their parent.
void clearLayout(QLayout *layout) {
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        } else if (QLayout *inner = item->layout()) {
            // Goes into nested rows first, since deleting a layout doesn't delete the widgets it
            // manages.
            clearLayout(inner);
        }
        // For a nested layout the item is the layout itself, so this frees it; for a widget it
        // frees just the wrapper, not the widget.
        delete item;
    }
}

// "Update" (with its icon), or the line that asks for an administrator.
QWidget *updateActionOrAsk(AppUpdateController *controller, MvButtonSize size, bool expand, QWidget *parent) {
    const ZidurezPalette palette = ZidurezPalette::of(parent);
    // A null controller ends up with the line of text as well, as there is nothing a button could
    // start.
    if (controller && appUpdateStartable(*controller)) {
        auto *button = new MvButton(QCoreApplication::translate("AppUpdateView", "Update"), parent);
        button->setObjectName(QStringLiteral("app-update-update"));
        button->setVariant(MvButtonVariant::primary);
        button->setSize(size);
        button->setIcon(kUpdateIcon);
        button->setExpand(expand);
        QPointer<AppUpdateController> c = controller;
        // The handler holds a guarded pointer because the controller isn't owned by these widgets
        // and may go before them.
        button->setOnPressed([c] { if (c) detach(c->update()); });
        return button;
    }
    auto *ask = updateLabel(kAskAdminForUpdate(), MvText::small(palette.textSecondary), "app-update-ask-admin", parent);
    // `expand` also tells the two callers apart: the blocking screen centres the line, the banner
    // sets it to the right, where its button would be.
    ask->setAlignment(expand ? Qt::AlignHCenter : Qt::AlignRight);
    return ask;
}

} // namespace

// Uses the short form unless it would read the same as the running version. With 1.4.0 installed,
// a latest of 1.5.0 gives its semver(); a latest that also compares equal to 1.4.0 gives the full
// toString(). With no version known as installed the short form is used, and without update info
// the result is empty.
QString appUpdateVersionLabel(const AppUpdateController *controller) {
    if (!controller || !controller->updateInfo()) return {};
    const AppVersion &latest = controller->updateInfo()->latest;
    const std::optional<AppVersion> &running = controller->installed();
    if (running && running->compareSemver(latest) == 0) return latest.toString();
    return latest.semver();
}

// Either way of starting is enough: an updater on the host, or a link that came with the update
// info. It takes a reference, so callers check for null first.
bool appUpdateStartable(const AppUpdateController &controller) {
    return controller.hostUpdaterAvailable() || (controller.updateInfo() && controller.updateInfo()->link.has_value());
}

// ---- banner ----------------------------------------------------------------------------------------

AppUpdateBanner::AppUpdateBanner(AppUpdateController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller) {
    setObjectName(QStringLiteral("app-update-banner"));
    setAccessibleName(QStringLiteral("app-update-card"));
    m_column = new QVBoxLayout(this);
    // The card's own padding inside the room its shadow paints into.
    const QMargins room = shadowRoom();
    m_column->setContentsMargins(16 + room.left(), 14 + room.top(), 16 + room.right(), 12 + room.bottom());
    m_column->setSpacing(6);
    refresh();
}

// Rebuilds the whole card. When there is no update info the layout stays empty, and no alert is
// sent.
void AppUpdateBanner::refresh() {
    clearLayout(m_column);
    if (!m_controller || !m_controller->updateInfo()) return;
    const ZidurezPalette palette = ZidurezPalette::of(this);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    titleRow->addWidget(new AccountGlyph(kUpdateIcon, 18, QColor(), this, MvInk::accent), 0, Qt::AlignTop);
    const QString title = QCoreApplication::translate("AppUpdateView", "New version %1 available").arg(appUpdateVersionLabel(m_controller));
    titleRow->addWidget(updateLabel(title, MvText::title(palette.text), "app-update-title", this, 2), 1);
    m_column->addLayout(titleRow);
    // Notes and error sit under the title's start.
    auto *details = new QVBoxLayout;
    // 32 is where the title starts: the glyph's widget is 18 + 4 = 22 wide and the row's spacing
    // adds 10. Change one of these and this has to follow.
    details->setContentsMargins(32, 0, 0, 0);
    details->setSpacing(4);
    const QString notes = m_controller->updateInfo()->releaseNotes.trimmed();
    if (!notes.isEmpty())
        details->addWidget(updateLabel(notes, MvText::small(palette.textSecondary), "app-update-notes", this, 4));
    if (m_controller->message())
        details->addWidget(updateLabel(*m_controller->message(), MvText::small(QColor::fromRgba(kUpdateErrorRed)),
                                       "app-update-error", this));
    // Added only when it holds something, or the column would put its spacing around an empty
    // block. Until it is added it has no parent, so it must be deleted by hand otherwise.
    if (details->count() > 0) m_column->addLayout(details);
    else delete details;
    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    // Pushes both actions to the right edge.
    actions->addStretch(1);
    auto *later = new MvButton(QCoreApplication::translate("AppUpdateView", "Later"), this);
    later->setObjectName(QStringLiteral("app-update-later"));
    later->setVariant(MvButtonVariant::ghost);
    later->setSize(MvButtonSize::sm);
    QPointer<AppUpdateController> c = m_controller;
    later->setOnPressed([c] { if (c) detach(c->snooze()); });
    actions->addWidget(later);
    actions->addWidget(updateActionOrAsk(m_controller, MvButtonSize::sm, false, this), 0, Qt::AlignVCenter);
    m_column->addLayout(actions);
    // Sent last, when the new labels exist, and again after each rebuild, so a new error message
    // is announced too.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::Alert);
        QAccessible::updateAccessibility(&event);
    }
}

QMargins AppUpdateBanner::shadowRoom() { return mvCardShadowRoom(); }

// Returns the size of the visible card without its shadow. The layout's margins include the
// shadow's room, so the height is asked for at the widened width and the room is taken off again.
// With a room of 10 on either side, 1000 available gives a card of 440 measured at 460, and 376
// gives 376 measured at 396. A negative width counts as 0.
QSize AppUpdateBanner::cardSize(int availableWidth) const {
    const QMargins room = shadowRoom();
    const int card = std::max(0, std::min(kBannerMaxWidth, availableWidth));
    const int width = card + room.left() + room.right();
    return QSize(card, m_column->totalHeightForWidth(width) - room.top() - room.bottom());
}

void AppUpdateBanner::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    // Undoes the margins that place() added around the card, so the box lands exactly on the
    // card's place.
    const QRectF box = QRectF(rect().marginsRemoved(shadowRoom()));
    // The shadows go first, so the box covers the part of them that lies beneath it. Both use the
    // corner radius of 12.
    mvPaintShadows(p, box, 12, mvCardShadows(palette));
    mvPaintOutlinedBox(p, box, palette.border, palette.surface, 12);
}

// ---- blocking screen -------------------------------------------------------------------------------

AppUpdateBlockingScreen::AppUpdateBlockingScreen(AppUpdateController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller) {
    setObjectName(QStringLiteral("app-update-blocking"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    mvMakeBareScroll(scroll, QStringLiteral("app-update-blocking-scroll"));
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    // Has no parent yet; the scroll area takes ownership in setWidget() below.
    auto *centre = new QWidget;
    centre->setAutoFillBackground(false);
    auto *centreLayout = new QVBoxLayout(centre);
    centreLayout->setContentsMargins(24, 24, 24, 24);
    // This stretch and the one below the column share the spare height and centre it. When the
    // content is taller than the window they shrink to nothing and the area scrolls.
    centreLayout->addStretch(1);
    m_column = new QWidget(centre);
    m_column->setFixedWidth(420);
    // refresh() casts m_column's layout to QVBoxLayout without a check, so this must stay that
    // type and exist before the first refresh.
    new QVBoxLayout(m_column);
    centreLayout->addWidget(m_column, 0, Qt::AlignHCenter);
    centreLayout->addStretch(1);
    scroll->setWidget(centre);
    refresh();
}

// Only the column's content is rebuilt; the scroll area and the centring around it last as long as
// the screen. Without update info the column is left empty.
void AppUpdateBlockingScreen::refresh() {
    auto *column = static_cast<QVBoxLayout *>(m_column->layout());
    clearLayout(column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (!m_controller || !m_controller->updateInfo()) return;
    const ZidurezPalette palette = ZidurezPalette::of(this);
    column->addWidget(new AccountGlyph(kUpdateIcon, 40, QColor(), m_column, MvInk::accent), 0, Qt::AlignHCenter);
    auto *heading = updateLabel(QCoreApplication::translate("AppUpdateView", "Update Zidurez to continue"), MvText::heading(palette.text),
                                "app-update-blocking-title", m_column);
    heading->setAlignment(Qt::AlignHCenter);
    column->addWidget(heading);
    const QString running = m_controller->installed() ? m_controller->installed()->semver() : QString();
    auto *line = updateLabel(QCoreApplication::translate("AppUpdateView", "This version (%1) is no longer supported. Install version %2 to keep using the "
                                        "app; your data is kept.")
                                 .arg(running, appUpdateVersionLabel(m_controller)),
                             MvText::body(palette.textSecondary), "app-update-blocking-text", m_column);
    line->setAlignment(Qt::AlignHCenter);
    column->addWidget(line);
    const QString notes = m_controller->updateInfo()->releaseNotes.trimmed();
    if (!notes.isEmpty()) {
        // A plain widget that draws nothing itself: paintEvent finds it by its object name and
        // paints the frame behind it.
        auto *box = new QWidget(m_column);
        box->setObjectName(QStringLiteral("app-update-notes-box"));
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(12, 12, 12, 12);
        boxLayout->addWidget(updateLabel(notes, MvText::small(palette.textSecondary), "app-update-notes", box));
        box->installEventFilter(this);
        column->addWidget(box);
    }
    if (m_controller->message()) {
        auto *error = updateLabel(*m_controller->message(), MvText::small(QColor::fromRgba(kUpdateErrorRed)),
                                  "app-update-error", m_column);
        error->setAlignment(Qt::AlignHCenter);
        column->addWidget(error);
    }
    column->addWidget(updateActionOrAsk(m_controller, MvButtonSize::lg, true, m_column));
}

void AppUpdateBlockingScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // At most 420 wide inside 24 of padding; a fixed width lets the texts wrap to their height.
    m_column->setFixedWidth(std::max(0, std::min(420, width() - 48)));
}

void AppUpdateBlockingScreen::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    // Fills the whole area, because the app's content is still there underneath and would show
    // through.
    p.fillRect(rect(), palette.background);
    // The notes' box: surface, line border, corners 12.
    if (auto *box = findChild<QWidget *>(QStringLiteral("app-update-notes-box")); box && box->isVisible()) {
        p.setRenderHint(QPainter::Antialiasing);
        // The box sits inside the scroll area, so its position is mapped to this screen; the
        // result includes the current scroll offset.
        const QRect r(box->mapTo(this, QPoint(0, 0)), box->size());
        mvPaintOutlinedBox(p, QRectF(r), palette.border, palette.surface, 12);
    }
}

// ---- host ------------------------------------------------------------------------------------------

AppUpdateHost::AppUpdateHost(QWidget *content, AppUpdateController *controller, QWidget *parent)
    : QWidget(parent), m_content(content), m_controller(controller) {
    setObjectName(QStringLiteral("app-update-host"));
    // The content becomes a child of the host and is deleted with it.
    if (content) content->setParent(this);
    // Without a controller the host just shows its content: no signals, no banner, and m_fade
    // stays null, which place() allows for.
    if (!controller) return;
    connect(controller, &AppUpdateController::changed, this, &AppUpdateHost::refresh);
    // Coming back to the foreground asks for a check (the controller skips one under 12 hours old).
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // Guarded, because this connection ends with the host and not with the controller.
        QPointer<AppUpdateController> c = controller;
        connect(app, &QGuiApplication::applicationStateChanged, this, [c](Qt::ApplicationState state) {
            if (c && state == Qt::ApplicationActive) c->onResume();
        });
    }
    // Must exist before refresh(), which starts fades without checking for null.
    m_fade = std::make_unique<MvValueAnim>(this, 0);
    // Runs on each step of the fade: place() applies the new opacity and also notices when a
    // fade-out is over.
    m_fade->onStep = [this] { place(); };
    refresh();
}

AppUpdateHost::~AppUpdateHost() = default;

// Tells whether a widget lies under a host that is blocking now. The walk starts at the widget
// itself and goes on past a host that isn't blocking, so an outer one counts too. A null context
// gives false.
bool AppUpdateHost::blocks(const QWidget *context) {
    for (const QWidget *w = context; w; w = w->parentWidget())
        if (auto *host = qobject_cast<const AppUpdateHost *>(w); host && host->m_blocking) return true;
    return false;
}

// Brings the screen in line with the controller; safe to call repeatedly, since the views are
// reused and state changes are acted on once. The blocking part comes first because the banner
// depends on its result.
void AppUpdateHost::refresh() {
    if (!m_controller) return;
    // Being required isn't enough: without update info the blocking screen would be empty, and the
    // app would be locked behind nothing.
    const bool blocking = m_controller->required() && m_controller->updateInfo().has_value();
    if (blocking != m_blocking) {
        m_blocking = blocking;
        // The content stays in place, so nothing of it is lost; it only takes no input meanwhile.
        if (m_content) m_content->setEnabled(!blocking);
    }
    if (m_blocking) {
        if (!m_blockingScreen) {
            m_blockingScreen = new AppUpdateBlockingScreen(m_controller, this);
            m_blockingScreen->show();
        } else {
            m_blockingScreen->refresh();
        }
        // Raised over the content and over a banner that may still be fading out.
        m_blockingScreen->raise();
        // Takes the keyboard focus away from the content, which is disabled by now.
        m_blockingScreen->setFocus(Qt::OtherFocusReason);
    } else if (m_blockingScreen) {
        m_blockingScreen->hide();
        m_blockingScreen->deleteLater();
        // Cleared at once, though the deletion comes later, so that a new block builds a new
        // screen instead of using the dying one.
        m_blockingScreen = nullptr;
    }

    // The blocking screen takes precedence; the two are never wanted together.
    const bool wanted = !m_blocking && m_controller->showBanner();
    // A banner that is still fading out when it is wanted again is kept and refreshed, and its
    // fade turns round. A new one isn't refreshed here, because its constructor has done so.
    if (wanted && !m_banner) {
        m_banner = new AppUpdateBanner(m_controller, this);
        m_fadeEffect = new QGraphicsOpacityEffect(m_banner);
        // Starts invisible, so the card doesn't flash at full strength before the fade sets in.
        m_fadeEffect->setOpacity(0);
        m_banner->setGraphicsEffect(m_fadeEffect);
        m_banner->show();
    } else if (m_banner) {
        m_banner->refresh();
    }
    // Starts a fade only when the wish changes. Otherwise any `changed` signal in the meantime
    // would start it afresh.
    if (wanted != m_bannerWanted) {
        m_bannerWanted = wanted;
        const Duration duration = MvMotion::d(this, std::chrono::milliseconds(220));
        m_fade->animateTo(wanted ? 1 : 0, duration, wanted ? MvCurve::easeOutCubic : MvCurve::easeInCubic);
    }
    // Needed even without a fade: new notes or an error message change the card's height.
    place();
}

void AppUpdateHost::place() {
    if (m_content) m_content->setGeometry(rect());
    if (m_blockingScreen) m_blockingScreen->setGeometry(rect());
    if (!m_banner) return;
    const double v = m_fade ? m_fade->value() : 1;
    // All three conditions are needed. The value is also 0 as a fade-in begins, when the banner is
    // wanted, and a running animation may still have steps to come.
    if (!m_bannerWanted && v <= 0 && !(m_fade && m_fade->isRunning())) {
        m_banner->hide();
        m_banner->deleteLater();
        m_banner = nullptr;
        // The effect belongs to the banner and is deleted with it, so this pointer must go at the
        // same time.
        m_fadeEffect = nullptr;
        return;
    }
    // The card 12 from the sides and 16 from the bottom; the room its shadow paints into lies
    // around it, inside the widget.
    const QSize card = m_banner->cardSize(width() - 24);
    // With a host of 1000 by 700 and a card of 440 by 120, x is 280 and y is 700 - 16 - 120 = 564.
    // A host 400 wide gives a card of 376 at x = 12.
    const QRect box((width() - card.width()) / 2, height() - 16 - card.height(), card.width(), card.height());
    m_banner->setGeometry(box.marginsAdded(AppUpdateBanner::shadowRoom()));
    m_banner->raise();
    if (m_fadeEffect) {
        m_fadeEffect->setOpacity(v);
        // At full opacity the effect is switched off, so the card is painted directly rather than
        // through an offscreen image.
        m_fadeEffect->setEnabled(v < 1);
    }
}

// The host has no layout, so its children move only through place().
void AppUpdateHost::resizeEvent(QResizeEvent *) { place(); }

} // namespace zidurez
