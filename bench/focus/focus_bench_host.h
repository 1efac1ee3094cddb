// The controller and board host the focus-board benchmarks drive: the controller opens its state
// to the benchmark, and the host answers the board with a wide window and no navigation.
#pragma once

#include "app/presentation/focus/focus_board.h"
#include "app/presentation/zidurez_app/tab_navigator.h"
#include "app/state/controller/zidurez_controller.h"

#include <QCoreApplication>
#include <QEvent>

namespace zidurez::bench {

class BenchController : public ZidurezController {
public:
    using ZidurezController::ZidurezController;
    using ZidurezController::m_data;
    using ZidurezController::m_session;
};

struct Host : FocusBoardHost {
    WorkspaceViewState state;
    WorkspaceViewState &focusState() override { return state; }
    double windowWidth() const override { return 1400; }
    QString originLabel() const override { return QStringLiteral("Canvas"); }
    void leaveBoard() override {}
    void retargetFocusTab(const QString &) override {}
    void clickTask(const TaskItem &, std::function<void()>, Qt::KeyboardModifiers) override {}
    void openTask(const TaskItem &) override {}
    void createTask(const FocusTaskPreset &) override {}
    void syncNow() override {}
    void reviewActions() override {}
    QWidget *entityStateControl(const QString &, const QString &, const QString &, bool) override { return nullptr; }
    void showNotesThread(const QString &, const QString &) override {}
};

// Lets the board finish the layout and deletions a change queued, so a timing ends on a settled board.
inline void settleBoard() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace zidurez::bench
