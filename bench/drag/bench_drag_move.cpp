// One pointer move of a running drag over a long list of drop targets while the list scrolls by
// itself at its edge (hit test, target change, overlay repaint, one scroll step and the re-hit after
// it), against delivering a plain mouse move to a widget of the same window in the same run. The
// window's stock widgets (the list's scroll bar) are drawn by the application's stock style, as in
// the application's windows.

#include "app/core/fake_clock.h"
#include "app/ui/drag/drag_kit.h"
#include "app/ui/drag/edge_scroll.h"
#include "app/ui/mv_environment.h"
#include "app/presentation/zidurez_app/stock_style.h"

#include "support/offscreen_main.h"
#include "support/ratio_reporter.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace zidurez;

namespace {

struct Scene {
    FakeClock clock;
    MvEnvironment env{clock};
    StockStyle stock;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QScrollArea* area = nullptr;
    QWidget* source = nullptr;
    int targets = 0;

    Scene() {
        window->resize(900, 700);
        env.install(window.get());
        new StockStyleScope(window.get(), &stock);
        auto* layout = new QVBoxLayout(window.get());
        source = new QWidget;
        source->setFixedHeight(30);
        layout->addWidget(source);
        area = new QScrollArea;
        layout->addWidget(area, 1);
        auto* content = new QWidget;
        auto* rows = new QVBoxLayout(content);
        rows->setSpacing(0);
        for (int i = 0; i < 400; ++i) {
            auto* row = new QWidget;
            row->setFixedHeight(32);
            auto* inner = new QWidget(row);
            inner->setGeometry(40, 4, 300, 24);
            for (QWidget* w : {row, inner}) {
                auto* target = new DragTarget(w);
                target->accepts = [](const DragPayload& p, QPoint) { return p.kind == QLatin1String("task"); };
                target->onMove = [this](const DragPayload&, QPoint) { ++targets; };
            }
            rows->addWidget(row);
        }
        area->setWidget(content);
        window->show();
        QCoreApplication::processEvents();
    }
};

void BM_DragMoveWithEdgeScroll(benchmark::State& state) {
    Scene scene;
    DragPreview preview{dragCardPicture(scene.source, QStringLiteral("A task with a fairly long title to wrap"), 240, 2),
                        QPoint(0, 0)};
    const QPoint origin = scene.source->mapToGlobal(QPoint(10, 10));
    DragSession* session = DragKit::of(scene.source).begin(scene.source, {QStringLiteral("task"), 1}, origin, preview);
    EdgeScroller scroller(scene.clock);
    scroller.setPosition(scene.area->verticalScrollBar());
    scroller.setViewport([&scene] {
        QWidget* viewport = scene.area->viewport();
        return QRect(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
    });
    scroller.callback = [session] { session->move(session->pointer()); };
    scene.area->verticalScrollBar()->setValue(scene.area->verticalScrollBar()->maximum() / 2);
    const QPoint top = scene.area->viewport()->mapToGlobal(QPoint(100, 10));
    Duration elapsed{0};
    int step = 0;
    for (auto _ : state) {
        // Near the top edge, sideways a little each time; the list runs back to the middle when it
        // reaches its end.
        const QPoint pointer = top + QPoint(step % 200, 0);
        session->move(pointer);
        scroller.setPointer(pointer);
        elapsed += std::chrono::milliseconds(16);
        scroller.tick(elapsed);
        QCoreApplication::processEvents();
        if (scene.area->verticalScrollBar()->value() == 0)
            scene.area->verticalScrollBar()->setValue(scene.area->verticalScrollBar()->maximum() / 2);
        ++step;
    }
    session->cancel();
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(scene.targets);
}
BENCHMARK(BM_DragMoveWithEdgeScroll)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_PlainMouseMove(benchmark::State& state) {
    Scene scene;
    QWidget* viewport = scene.area->viewport();
    int step = 0;
    for (auto _ : state) {
        const QPointF local(100 + step % 200, 10);
        QMouseEvent move(QEvent::MouseMove, local, viewport->mapToGlobal(local), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        viewport->update();
        QCoreApplication::processEvents();
        ++step;
    }
}
BENCHMARK(BM_PlainMouseMove)->Unit(benchmark::kMicrosecond)->Iterations(2000);

} // namespace

int main(int argc, char** argv) {
    return zidurez::bench::runOffscreenReporting(argc, argv, [](const zidurez::bench::RatioReporter& reporter) {
        const auto& t = reporter.times;
        const char* drag = "BM_DragMoveWithEdgeScroll/iterations:2000";
        const char* plain = "BM_PlainMouseMove/iterations:2000";
        zidurez::bench::printRatio(t, "ratio", drag, plain);
        zidurez::bench::printFigure("drag move with edge scroll", t.count(drag) ? t.at(drag) : -1, "us", 1000);
    });
}
