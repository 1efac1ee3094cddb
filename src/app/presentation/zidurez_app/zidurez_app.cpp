#include "app/presentation/zidurez_app/zidurez_app.h"

#include "app/core/detach.h"
#include "app/presentation/forms/frame_forms.h"
#include "app/presentation/account/app_update_view.h"
#include "app/presentation/account/web_update_notice.h"
#include "app/l10n/localization.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/presentation/zidurez_app/app_root_look.h"
#include "app/presentation/zidurez_app/frame_chrome.h"
#include "app/presentation/zidurez_app/login_screen.h"
#include "app/presentation/zidurez_app/shared_views.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/presentation/zidurez_app/zidurez_theme.h"
#include "app/presentation/settings/settings_sync.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/handedness.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_keyboard.h"
#include "app/ui/mv_mac_title_strip.h"
#include "app/ui/mv_shadow.h"
#include "app/ui/mv_toast.h"
#include "app/ui/mv_zoom_dock.h"
#include "app/ui/ui_scale.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QProgressBar>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace zidurez {

namespace {


// A centred, indeterminate progress indicator in the palette's colours.
class LoadingPage : public QWidget {
public:
    explicit LoadingPage(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("loading-page"));
        // It fills all of itself: the window need not fill its background under it first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        auto *layout = new QVBoxLayout(this);
        layout->setAlignment(Qt::AlignCenter);
        auto *bar = new QProgressBar(this);
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedSize(160, 4);
        layout->addWidget(bar, 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        mvFillInStrips(p, rect(), ZidurezPalette::of(this).background);
    }
};

class ErrorPage : public QWidget {
public:
    ErrorPage(ZidurezController *controller, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("error-page"));
        QPointer<ZidurezController> c = controller;
        auto *layout = new QVBoxLayout(this);
        layout->setAlignment(Qt::AlignCenter);
        layout->addWidget(new ErrorView(controller ? controller->errorMessage() : std::nullopt,
                                        [c] {
                                            if (c) detach(c->refresh());
                                        },
                                        this));
        auto *back = new MvButton(QCoreApplication::translate("AppRoot", "Back to start"), this);
        back->setObjectName(QStringLiteral("error-page-back"));
        back->setVariant(MvButtonVariant::ghost);
        back->setSize(MvButtonSize::md);
        back->setOnPressed([c] {
            if (c) detach(c->logout());
        });
        layout->addWidget(back, 0, Qt::AlignHCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        mvFillInStrips(p, rect(), ZidurezPalette::of(this).background);
    }
};

} // namespace

QWidget *newLoadingPage(QWidget *parent) { return new LoadingPage(parent); }

RootPage rootPageFor(int phase, bool hasUser)
{
    switch (ZidurezPhase(phase)) {
    case ZidurezPhase::signedOut: return RootPage::signIn;
    case ZidurezPhase::loading: return hasUser ? RootPage::workspace : RootPage::loading;
    case ZidurezPhase::error: return hasUser ? RootPage::workspace : RootPage::error;
    case ZidurezPhase::ready: return RootPage::workspace;
    }
    return RootPage::loading;
}

// ---- AppRoot ------------------------------------------------------------------------------------

AppRoot::AppRoot(AppContext *context, ZidurezController *controller, bool demo, QWidget *parent)
    : QWidget(parent), m_context(context), m_controller(controller), m_demo(demo)
{
    setObjectName(QStringLiteral("app-root"));
    new QStackedLayout(this);
    if (controller) connect(controller, &ZidurezController::changed, this, &AppRoot::refresh);
}

void AppRoot::refresh()
{
    const bool hasUser = m_controller && m_controller->user().has_value();
    const RootPage next = m_controller ? rootPageFor(int(m_controller->phase()), hasUser) : RootPage::loading;
    // The error page shows the controller's text at the time; it is built again when the text changes.
    const bool rebuildError = next == RootPage::error && m_page == RootPage::error;
    if (!m_hasPage || next != m_page || rebuildError) {
        m_hasPage = true;
        m_page = next;
        QWidget *page = nullptr;
        switch (next) {
        case RootPage::signIn: {
            auto *login = new LoginScreen(m_controller, m_demo, this);
            login->setTypedEmail(m_typedEmail);
            page = login;
            break;
        }
        case RootPage::loading: page = new LoadingPage(this); break;
        case RootPage::error: page = new ErrorPage(m_controller, this); break;
        case RootPage::workspace: {
            auto *frame = new WorkspaceFrame(m_context, m_controller, m_demo, this);
            installFrameForms(frame);
            page = frame;
            break;
        }
        }
        if (auto *login = qobject_cast<LoginScreen *>(m_current.data())) m_typedEmail = login->typedEmail();
        if (next == RootPage::workspace) m_typedEmail.clear();
        auto *stack = static_cast<QStackedLayout *>(layout());
        if (m_current) {
            stack->removeWidget(m_current);
            m_current->hide();
            m_current->deleteLater();
        }
        m_current = page;
        stack->addWidget(page);
        stack->setCurrentWidget(page);
    }
    if (m_page == RootPage::workspace) showNotices();
}

void AppRoot::showNotices()
{
    if (!m_controller) return;
    // Typing the server refused is said once the frame is through: an editor still showing that
    // item takes it back meanwhile, and offers it itself.
    if (m_controller->hasKeptDraftNotices() && !m_keptDraftsDue) {
        m_keptDraftsDue = true;
        afterFrame(this, [this] { showKeptDrafts(); });
    }
    const std::optional<QString> notices = m_controller->takeSyncNotice();
    if (!notices) return;
    const QString text = *notices;
    afterFrame(this, [this, text] {
        MvToastOptions options;
        options.tone = MvTone::danger;
        MvToast::show(this, text, options);
    });
}

void AppRoot::showKeptDrafts()
{
    m_keptDraftsDue = false;
    if (!m_controller) return;
    const std::vector<KeptDraft> kept = m_controller->takeKeptDraftNotices();
    if (kept.empty()) return;
    MvToastOptions options;
    options.tone = MvTone::warning;
    options.duration = MvToast::longDuration;
    options.actionLabel = QCoreApplication::translate("AppRoot", "Copy");
    const QString typed = keptDraftsText(kept);
    options.onAction = [typed] {
        if (QClipboard *clipboard = QGuiApplication::clipboard()) clipboard->setText(typed);
    };
    MvToast::show(this, keptDraftNotice(kept), options);
}

// ---- ZidurezApp ---------------------------------------------------------------------------------

ZidurezApp::ZidurezApp(AppContext *context, ZidurezController *controller, bool demo, AppUpdateController *updateChecker,
                       QWidget *parent)
    : QWidget(parent), m_context(context), m_controller(controller)
{
    setObjectName(QStringLiteral("zidurezRoot"));
    setWindowTitle(QStringLiteral("Zidurez"));
    if (context) m_look = std::make_unique<AppRootLook>(this, context);
    applyTheme(false);

    m_root = new AppRoot(context, controller, demo, this);
    // From the outside in: handedness, title strip, zoom dock, interface scale, update notices,
    // keyboard reveal.
    QWidget *content = new MvKeyboardReveal(m_root);
    content = new WebUpdateHost(content);
    content = new AppUpdateHost(content, updateChecker);
    if (context) {
        content = new UiScaleScope(content, &context->uiScale());
        content = new UiZoomDock(content, &context->uiScale());
    }
    content = new MvMacTitleStrip(content);
    if (context) content = new HandednessScope(content, &context->handedness());
    m_wrapper = content;
    m_wrapper->setParent(this);
    // The first page is built inside every wrapper and the window: a reparent would carry it
    // through each of them again, and a workspace shown at once finds the window around it.
    m_root->refresh();
    m_wrapper->show();

    if (controller) connect(controller, &ZidurezController::changed, this, [this] { applyTheme(true); });
    if (context) connect(&context->localization(), &Localization::changed, this, [this] { update(); });
}

ZidurezApp::~ZidurezApp() = default;

void ZidurezApp::resizeEvent(QResizeEvent *) { m_wrapper->setGeometry(rect()); }

const ZidurezTheme &ZidurezApp::currentTheme() const
{
    return m_context->themes().themeFor(m_controller ? m_controller->theme() : QString());
}

void ZidurezApp::applyTheme(bool animate)
{
    if (!m_context) return;
    // The session ending puts the controller back on its default theme: the window keeps the look
    // it had, so the welcome card a user comes back to after leaving the demo or signing out is
    // drawn in the theme they chose, and so is the way back in until the workspace shows with the
    // account's own. A theme the controller takes in between is followed again.
    const bool inWorkspace = m_root && m_root->page() == RootPage::workspace;
    const QString controllerTheme = m_controller ? m_controller->theme() : QString();
    if (m_inWorkspace && !inWorkspace && !m_themeId.isEmpty()) m_themeKeptOver = controllerTheme;
    m_inWorkspace = inWorkspace;
    if (inWorkspace || (m_themeKeptOver && *m_themeKeptOver != controllerTheme)) m_themeKeptOver.reset();
    if (m_themeKeptOver) return;
    const ZidurezTheme &theme = currentTheme();
    if (theme.palette.id == m_themeId) return;
    m_themeId = theme.palette.id;
    // Both reach every widget below that does not set its own: the stock widgets are drawn from
    // this palette, and text takes the family from this font.
    m_look->setTheme(theme.widgetPalette, theme.font);
    MvEnvironment &environment = m_context->environment();
    const ZidurezPalette from = environment.palette();
    const ZidurezPalette to = theme.palette;
    if (!animate || environment.reducedMotion()) {
        environment.setPalette(to);
        return;
    }
    // The palette swap fades over 200 ms.
    m_themeAnimation = std::make_unique<QVariantAnimation>();
    m_themeAnimation->setStartValue(0.0);
    m_themeAnimation->setEndValue(1.0);
    m_themeAnimation->setDuration(200);
    QPointer<AppContext> context = m_context;
    QObject::connect(m_themeAnimation.get(), &QVariantAnimation::valueChanged, this, [context, from, to](const QVariant &v) {
        if (!context) return;
        const double t = v.toDouble();
        context->environment().setPalette(t >= 1 ? to : from.lerp(&to, t));
    });
    QObject::connect(m_themeAnimation.get(), &QVariantAnimation::finished, this, [context, to] {
        if (context) context->environment().setPalette(to);
    });
    m_themeAnimation->start();
}

} // namespace zidurez
