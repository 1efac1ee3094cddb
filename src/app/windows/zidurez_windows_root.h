#pragma once

// The main engine's content when it runs view windows: one application per window, the main
// window's and one for every open view window, all over the same controller.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

namespace zidurez {

class AppContext;
class AppUpdateController;
class AppWindowManager;
class AppWindowScope;
class ZidurezController;

class ZidurezWindowsRoot : public QObject {
    Q_OBJECT
public:
    // Shows the main application in the engine's implicit view (or, without an engine, as a window
    // of its own) and follows the manager's windows from then on. Every window shows the update
    // notices: a required update must block the view windows as much as the main one.
    ZidurezWindowsRoot(AppContext *context, AppWindowManager *manager, ZidurezController *controller, bool demo,
                       AppUpdateController *updateChecker, QObject *parent = nullptr);
    ~ZidurezWindowsRoot() override;

    AppWindowScope *mainScope() const;
    // The scope shown in the view window of the record `key`, or null.
    AppWindowScope *scopeOf(const QString &key) const;

private:
    void build();

    struct View {
        quint64 serial = 0;
        QPointer<AppWindowScope> scope;
    };

    QPointer<AppContext> m_context;
    QPointer<AppWindowManager> m_manager;
    QPointer<ZidurezController> m_controller;
    bool m_demo = false;
    QPointer<AppUpdateController> m_updateChecker;
    QPointer<AppWindowScope> m_main;
    QHash<QString, View> m_views;
};

} // namespace zidurez
