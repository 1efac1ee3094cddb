#pragma once

#include "engine/binary_messenger.h"
#include "engine/engine.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace zengine {

// Separate windows, each with an engine of its own, and named channels between engines.
//
// A window is created with an argument text; its engine starts with the launch arguments
// ["multi_window", <window id>, <argument text>] and runs the same entry point as every engine.
// The window-created callback (the host's) sees each new engine before its entry point runs.
// The service's channel messenger carries method channels between engines: one engine installs
// the handler under a name and any engine may call it; every value crosses encoded, and every
// delivery goes through the event loop.
class MultiWindowService : public QObject {
    Q_OBJECT

public:
    using WindowCreatedCallback = std::function<void(Engine *engine)>;

    explicit MultiWindowService(EntryPoint entry, QObject *parent = nullptr);
    ~MultiWindowService() override;

    BinaryMessenger *channelMessenger() const { return m_channels; }

    // Creates the window and its engine and returns the window's id. The window is shown at once
    // unless `hiddenAtLaunch`; the engine starts from the event loop.
    QString createWindow(const QString &argumentText, bool hiddenAtLaunch = true);
    // Ids of the windows that exist, in order of creation.
    QStringList windowIds() const;
    bool showWindow(const QString &windowId);
    bool hideWindow(const QString &windowId);

    Engine *engine(const QString &windowId) const;
    QWidget *window(const QString &windowId) const;

    // Replaces any earlier callback.
    void setWindowCreatedCallback(WindowCreatedCallback callback);

    static constexpr char LaunchMarker[] = "multi_window";

signals:
    // The list of windows changed (a window was created or has gone).
    void windowsChanged();

private:
    struct Entry {
        QPointer<QWidget> window;
        QPointer<Engine> engine;
    };

    void start(qint64 id);
    void retire(qint64 id);
    void announceChange();

    EntryPoint m_entry = nullptr;
    BinaryMessenger *m_channels = nullptr;
    QMap<qint64, Entry> m_windows;
    qint64 m_nextId = 1;
    WindowCreatedCallback m_windowCreated;
    bool m_changeQueued = false;
};

} // namespace zengine
