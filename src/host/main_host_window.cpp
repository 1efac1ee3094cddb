/*
 * Keeps the main window's frame across runs and decides what a request to close it leads to. Moves
 * and resizes restart a short timer that writes the frame to the settings; a real close and the
 * destructor write it too. Closing is a chain of questions answered asynchronously: each one
 * refuses the current close event, and a yes sets a flag and closes the window again, so the next
 * pass gets one step further. The frame is written only after setFrameAutosave() has been called.
 */
#include "host/main_host_window.h"

#include "host/view_windows.h"
#include "host/window_life.h"
#include "host/window_placement.h"

#include "engine/engine.h"
#include "engine/engine_view.h"

#include <QCloseEvent>
#include <QSettings>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace zidurez::host {

namespace {

// Without a file, QSettings finds its place by the organization and application names, so these
// must be set before the first call.
std::unique_ptr<QSettings> openSettings(const QString &file)
{
    return file.isEmpty() ? std::make_unique<QSettings>() : std::make_unique<QSettings>(file, QSettings::IniFormat);
}

} // namespace

MainHostWindow::MainHostWindow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ZidurezMainWindow"));
    setWindowTitle(QStringLiteral("Zidurez"));
    setMinimumSize(480, 400);
    resize(1280, 820);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_frameSave.setSingleShot(true);
    m_frameSave.setInterval(kFrameSaveDelayMs);
    connect(&m_frameSave, &QTimer::timeout, this, &MainHostWindow::saveFrame);
}

MainHostWindow::~MainHostWindow()
{
    // A move that ended just before the window went is still kept.
    if (m_frameSave.isActive()) {
        saveFrame();
    }
}

void MainHostWindow::setUpMainWindow(zengine::Engine *engine)
{
    // The first engine stays: a later call, or one with null, changes nothing.
    if (m_engine || !engine) {
        return;
    }
    m_engine = engine;
    // Taken before the view joins the layout, which may change the window's size, and put back
    // afterwards.
    const QSize size = this->size();
    layout()->addWidget(engine->implicitView());
    resize(size);
}

void MainHostWindow::setCloseNegotiation(WindowLife *life, ViewWindows *views)
{
    m_life = life;
    m_views = views;
}

// "100 80 1280 820" gives a frame at 100, 80 of 1280 by 820; "100 80 0 820" gives none, as do
// three numbers or a word among them.
std::optional<QRect> MainHostWindow::parseSavedFrame(const QString &text)
{
    const QStringList parts = text.split(u' ', Qt::SkipEmptyParts);
    if (parts.size() != 4) {
        return std::nullopt;
    }
    int numbers[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = parts.at(i).toInt(&ok);
        // The limit of 16777216 keeps sums such as x plus width far from int overflow. Negative
        // positions pass, since a screen may lie left of or above the main one.
        if (!ok || std::abs(numbers[i]) > (1 << 24)) {
            return std::nullopt;
        }
    }
    if (numbers[2] <= 0 || numbers[3] <= 0) {
        return std::nullopt;
    }
    return QRect(numbers[0], numbers[1], numbers[2], numbers[3]);
}

void MainHostWindow::setFrameAutosave(const QString &settingsFile)
{
    m_settingsFile = settingsFile;
    const std::unique_ptr<QSettings> settings = openSettings(settingsFile);
    const std::optional<QRect> saved = parseSavedFrame(settings->value(QLatin1String(FrameKey)).toString());
    const QList<ScreenArea> screens = currentScreens();
    // A frame that is unreadable or lies off every screen leaves the default place.
    if (saved && (screens.isEmpty() || frameOnSomeScreen(QRectF(*saved), screens))) {
        const QRect frame = toWindowRect(placeViewWindow(QRectF(*saved), screens));
        // A saved 300 by 200 frame comes back as 480 by 400, with its top left corner where
        // placeViewWindow() put it.
        setGeometry(QRect(frame.topLeft(), frame.size().expandedTo(minimumSize())));
    }
    // Set last: until then move and resize events start no timer and saveFrame() writes nothing,
    // so the stored frame can't be overwritten before it is read.
    m_autosave = true;
}

void MainHostWindow::saveFrame()
{
    m_frameSave.stop();
    if (!m_autosave) {
        return;
    }
    // A maximized or full-screen window is stored with its normal frame; otherwise the next start
    // would take the screen-filling size for the ordinary one.
    const QRect frame = (isMaximized() || isFullScreen()) ? normalGeometry() : geometry();
    if (!frame.isValid()) {
        return;
    }
    const std::unique_ptr<QSettings> settings = openSettings(m_settingsFile);
    settings->setValue(QLatin1String(FrameKey), QStringLiteral("%1 %2 %3 %4")
                                                   .arg(frame.x())
                                                   .arg(frame.y())
                                                   .arg(frame.width())
                                                   .arg(frame.height()));
}

void MainHostWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // Each start() begins the 400 ms again, so a steady drag leads to one write, after its last
    // event.
    if (isVisible() && m_autosave) {
        m_frameSave.start();
    }
}

void MainHostWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (isVisible() && m_autosave) {
        m_frameSave.start();
    }
}

void MainHostWindow::askThenClose(bool MainHostWindow::*asking, bool MainHostWindow::*passed,
                                  const std::function<void(std::function<void(bool)>)> &ask)
{
    if (this->*asking) {
        return;
    }
    // Set before asking, because the answer may arrive inside ask() itself.
    this->*asking = true;
    QPointer<MainHostWindow> self = this;
    ask([self, asking, passed](bool answer) {
        if (!self) {
            return;
        }
        self->*asking = false;
        if (!answer) {
            // This close ends here: a later one asks again.
            self->m_guardPassed = false;
            // A no to any question also withdraws the earlier yeses to the quit and guard
            // questions.
            self->m_quitAgreed = false;
            return;
        }
        self->*passed = true;
        // From the event loop: the answer may come while this close is still running.
        QMetaObject::invokeMethod(self, &QWidget::close, Qt::QueuedConnection);
    });
}

// Runs from the top at each close. With no view windows but open task windows, and with every
// answer yes, the first pass asks about quitting, the second asks the guard, the third asks about
// the task windows, and the fourth returns true.
bool MainHostWindow::windowShouldClose()
{
    // A close that ends the program (no view window still shows it) first lets the library say
    // whether that would lose work it could not save; it asks the user itself when it would.
    const bool ends = !m_views || m_views->liveViewWindows().isEmpty();
    if (ends && m_life && !m_quitAgreed && !m_closeAllowed) {
        askThenClose(&MainHostWindow::m_askingQuit, &MainHostWindow::m_quitAgreed,
                     [this](std::function<void(bool)> done) { m_life->askShouldQuit(std::move(done)); });
        return false;
    }
    if (m_views && m_views->supported() && !m_guardPassed) {
        askThenClose(&MainHostWindow::m_askingGuard, &MainHostWindow::m_guardPassed,
                     [this](std::function<void(bool)> done) { m_views->askMainMayClose(std::move(done)); });
        return false;
    }
    if (m_views && !m_views->liveViewWindows().isEmpty()) {
        // Put away, not closed: the view windows still show the application.
        m_guardPassed = false;
        hide();
        return false;
    }
    if (!m_closeAllowed && m_life && m_life->hasTaskWindows()) {
        askThenClose(&MainHostWindow::m_askingClose, &MainHostWindow::m_closeAllowed,
                     [this](std::function<void(bool)> done) { m_life->askCloseSecondaries(std::move(done)); });
        return false;
    }
    m_guardPassed = false;
    // The agreement is used up here, so it is reported once and can't serve a later close.
    if (std::exchange(m_quitAgreed, false) && m_life) {
        m_life->noteQuitAgreed();
    }
    return true;
}

void MainHostWindow::closeEvent(QCloseEvent *event)
{
    if (!windowShouldClose()) {
        event->ignore();
        return;
    }
    // Also stops a waiting timer, so the same frame isn't written again later.
    saveFrame();
    event->accept();
}

} // namespace zidurez::host
