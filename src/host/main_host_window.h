#pragma once

#include "engine/engine.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

namespace zidurez::host {

class ViewWindows;
class WindowLife;

// The main window: shows the main engine's implicit view, keeps its frame in the settings, and
// asks before it closes while task windows are open.
class MainHostWindow : public QWidget {
    Q_OBJECT

public:
    // The settings key of the saved frame.
    static constexpr char FrameKey[] = "ZidurezMainWindow";

    explicit MainHostWindow(QWidget *parent = nullptr);
    ~MainHostWindow() override;

    // Puts the engine's implicit view into the window, keeping the window's size.
    void setUpMainWindow(zengine::Engine *engine);
    zengine::Engine *engine() const { return m_engine; }

    void setCloseNegotiation(WindowLife *life, ViewWindows *views);
    bool closeAllowed() const { return m_closeAllowed; }
    bool askingClose() const { return m_askingClose; }

    // From now on the frame is restored from and saved to the settings file (the user's default
    // settings when empty).
    void setFrameAutosave(const QString &settingsFile);
    // Writes the frame now (and drops a write still waiting for a move to end).
    void saveFrame();
    // How long the frame stays still before a move or resize is written.
    static constexpr int kFrameSaveDelayMs = 400;

    // A saved frame text ("x y w h", whole numbers, positive size), or none.
    static std::optional<QRect> parseSavedFrame(const QString &text);

protected:
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool windowShouldClose();
    // One question of a kind at a time (`asking`): a yes sets `passed` and closes the window
    // again; a no ends this close.
    void askThenClose(bool MainHostWindow::*asking, bool MainHostWindow::*passed,
                      const std::function<void(std::function<void(bool)>)> &ask);

    QPointer<zengine::Engine> m_engine;
    QPointer<WindowLife> m_life;
    QPointer<ViewWindows> m_views;
    bool m_closeAllowed = false;
    bool m_askingClose = false;
    // The library agreed that the main window may close; the close that follows does not ask again.
    bool m_guardPassed = false;
    bool m_askingGuard = false;
    // The library said that ending the program loses nothing; the close that follows goes on.
    bool m_quitAgreed = false;
    bool m_askingQuit = false;
    bool m_autosave = false;
    QString m_settingsFile;
    // A drag sends a move event for every step: the frame is written once it comes to rest.
    QTimer m_frameSave;
};

} // namespace zidurez::host
