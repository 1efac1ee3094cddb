#pragma once

// The application of one window: language, theme, interface scale, handedness and the title strip
// around the root page, which follows the controller's phase: sign-in, loading, error or workspace.

#include "app/ui/zidurez_palette.h"

#include "app/presentation/zidurez_app/app_context.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace zidurez {

class AppContext;
class AppUpdateController;
class AppRootLook;
struct ZidurezTheme;
class ZidurezController;

// Which page the root shows.
enum class RootPage { signIn, loading, error, workspace };

// The page for a phase and whether a user is known: a refresh never hides the workspace.
RootPage rootPageFor(int phase, bool hasUser);
// The page of RootPage::loading: an indeterminate progress bar on the background.
QWidget *newLoadingPage(QWidget *parent = nullptr);

class AppRoot : public QWidget {
    Q_OBJECT
public:
    // Empty until the first refresh(): the owner shows the first page once the root stands where it
    // stays, so the page is not carried along through every wrapper put around the root.
    AppRoot(AppContext *context, ZidurezController *controller, bool demo, QWidget *parent = nullptr);
    RootPage page() const { return m_page; }
    QWidget *current() const { return m_current; }
    // Shows the page for the controller's phase, building it when it changed.
    void refresh();

private:
    void showNotices();
    void showKeptDrafts();

    QPointer<AppContext> m_context;
    QPointer<ZidurezController> m_controller;
    bool m_demo = false;
    RootPage m_page = RootPage::loading;
    QPointer<QWidget> m_current;
    bool m_hasPage = false;
    bool m_keptDraftsDue = false;
    // The address typed on the sign-in card, kept while an attempt is under way so that a refused
    // sign-in brings the card back with it; forgotten once the workspace opens.
    QString m_typedEmail;
};

class ZidurezApp : public QWidget {
    Q_OBJECT
public:
    ZidurezApp(AppContext *context, ZidurezController *controller, bool demo, AppUpdateController *updateChecker,
               QWidget *parent = nullptr);
    ~ZidurezApp() override;

    AppRoot *root() const { return m_root; }
    // The palette id whose theme is applied.
    QString themeId() const { return m_themeId; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyTheme(bool animate);
    // The theme the controller's setting names (the dark one by default); needs a context.
    const ZidurezTheme &currentTheme() const;

    QPointer<AppContext> m_context;
    QPointer<ZidurezController> m_controller;
    AppRoot *m_root = nullptr;
    QWidget *m_wrapper = nullptr;
    QString m_themeId;
    // Whether the workspace showed at the last look at the controller, and, since it stopped
    // showing, the default theme the controller fell back to while the window keeps its look.
    bool m_inWorkspace = false;
    std::optional<QString> m_themeKeptOver;
    std::unique_ptr<class QVariantAnimation> m_themeAnimation;
    std::unique_ptr<AppRootLook> m_look;
};

} // namespace zidurez
