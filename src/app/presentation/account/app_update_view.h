#pragma once

// The update notices around the content of every window: a banner at the bottom when a newer
// version is available, and a screen over the whole window when the running version is no longer
// supported. Every action goes to the engine's update checker; without one only the content shows.

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace zidurez {

class AppUpdateController;
class MvValueAnim;

// The available version as the notices name it: major.minor.patch, or with "+build" when the
// running version is the same release; empty without an update.
QString appUpdateVersionLabel(const AppUpdateController *controller);
// Whether the update can be started from the application (the host's updater, or a download link).
bool appUpdateStartable(const AppUpdateController &controller);

class AppUpdateBanner : public QWidget {
    Q_OBJECT
public:
    explicit AppUpdateBanner(AppUpdateController *controller, QWidget *parent = nullptr);
    void refresh();
    // The visible card's size for the room it is given (at most 440 wide); the widget is larger by
    // its shadow's room.
    QSize cardSize(int availableWidth) const;
    // The room around the card that its shadow paints into, inside the widget.
    static QMargins shadowRoom();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<AppUpdateController> m_controller;
    class QVBoxLayout *m_column = nullptr;
};

class AppUpdateBlockingScreen : public QWidget {
    Q_OBJECT
public:
    explicit AppUpdateBlockingScreen(AppUpdateController *controller, QWidget *parent = nullptr);
    void refresh();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<AppUpdateController> m_controller;
    QWidget *m_column = nullptr;
};

class AppUpdateHost : public QWidget {
    Q_OBJECT
public:
    // Takes `content` as its child; `controller` may be null (the demo, extra view windows).
    AppUpdateHost(QWidget *content, AppUpdateController *controller, QWidget *parent = nullptr);
    ~AppUpdateHost() override;

    QWidget *content() const { return m_content; }
    bool blocking() const { return m_blocking; }
    AppUpdateBanner *banner() const { return m_banner; }
    AppUpdateBlockingScreen *blockingScreen() const { return m_blockingScreen; }
    // Whether an update host above `context` blocks it (its keyboard shortcuts then do nothing).
    static bool blocks(const QWidget *context);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void place();

    QPointer<QWidget> m_content;
    QPointer<AppUpdateController> m_controller;
    bool m_blocking = false;
    bool m_bannerWanted = false;
    AppUpdateBanner *m_banner = nullptr;
    AppUpdateBlockingScreen *m_blockingScreen = nullptr;
    std::unique_ptr<MvValueAnim> m_fade;
    class QGraphicsOpacityEffect *m_fadeEffect = nullptr;
};

} // namespace zidurez
