#pragma once

#include "engine/engine.h"

#include <QPointer>
#include <QWidget>

namespace zidurez::host {

// The main window: shows the main engine's implicit view.
class MainHostWindow : public QWidget {
    Q_OBJECT

public:
    explicit MainHostWindow(QWidget *parent = nullptr);
    ~MainHostWindow() override;

    // Puts the engine's implicit view into the window, keeping the window's size.
    void setUpMainWindow(zengine::Engine *engine);
    zengine::Engine *engine() const { return m_engine; }

private:
    QPointer<zengine::Engine> m_engine;
};

} // namespace zidurez::host
