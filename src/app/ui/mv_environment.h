#pragma once

#include "app/core/clock.h"
#include "app/ui/zidurez_palette.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace zidurez {

class MvMacWindow;
class TextAutosaverRegistry;
class WindowBridge;

// What the design kit needs of its engine: the palette, the reduced-motion setting, the clock that
// drives every animation and timer, the target platform, and the state the kit keeps once per engine
// (the toast now shown, the live autosavers, the window flags of the title strips). The engine's
// context owns one and installs it on each of its root widgets; widgets find it through their parents.
class MvEnvironment : public QObject {
    Q_OBJECT
public:
    // `bridge` may be null: the kit then behaves as if no host answered the window requests.
    explicit MvEnvironment(Clock& clock, WindowBridge* bridge = nullptr, QObject* parent = nullptr);
    ~MvEnvironment() override;

    // The environment of the nearest ancestor root it was installed on, or null.
    static MvEnvironment* of(const QWidget* context);
    // Where the kit's overlays (toasts, anchors) go for a context: its window when the kit was
    // installed there, else the nearest root it was installed on (an application hosted inside a
    // window of the engine); null outside the kit.
    static QWidget* overlayOf(QWidget* context);

    void install(QWidget* root);
    void uninstall(QWidget* root);

    Clock& clock() const { return m_clock; }

    const ZidurezPalette& palette() const { return m_palette; }
    void setPalette(const ZidurezPalette& palette);

    bool reducedMotion() const { return m_reducedMotion; }
    void setReducedMotion(bool reduced);

    // True when the theme targets a desktop platform (the denser controls are offered there).
    bool desktopPlatform() const { return m_desktop; }
    void setDesktopPlatform(bool desktop);

    // The one toast shown at a time in this engine.
    struct ToastSlot {
        QPointer<QWidget> widget;
        std::unique_ptr<TimerHandle> timer;
        // Toasts another one replaced before their time, the latest last: the latest comes back
        // once the slot is free again.
        QList<QPointer<QWidget>> waiting;
    };
    ToastSlot& toastSlot() { return m_toast; }

    TextAutosaverRegistry& autosavers() { return *m_autosavers; }
    MvMacWindow& macWindow() { return *m_macWindow; }

    // Registers the kit's fonts (text and icon font) with the application once.
    static void loadFonts();

signals:
    void changed();

private:
    // `sizes`: the change can move or resize widgets (not a palette's colours alone).
    void refreshRoots(bool sizes);

    Clock& m_clock;
    ZidurezPalette m_palette;
    bool m_reducedMotion = false;
    bool m_desktop = true;
    ToastSlot m_toast;
    std::unique_ptr<TextAutosaverRegistry> m_autosavers;
    std::unique_ptr<MvMacWindow> m_macWindow;
    QList<QPointer<QWidget>> m_roots;
};

} // namespace zidurez
