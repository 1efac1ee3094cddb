#pragma once
// Start-up benchmarks end at the first paint of a window, and measure it against a bare Qt Widgets
// window shown in the same run.

#include "support/ratio_reporter.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QStandardPaths>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <memory>

namespace zidurez::bench {

// Notes the first paint of any widget of `window`, or of any window at all when none is named (a
// start-up that makes its own window). It watches from its construction to its destruction.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(const QWidget *window = nullptr) : m_window(window)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~FirstPaint() override { QCoreApplication::instance()->removeEventFilter(this); }

    bool painted() const { return m_painted; }
    // Runs the event loop until the paint.
    void wait()
    {
        while (!m_painted) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && (!m_window || static_cast<QWidget *>(watched)->window() == m_window)) {
            m_painted = true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<const QWidget> m_window;
    bool m_painted = false;
};

// The reference: a bare 1280 × 820 window from its creation to its first paint. Tearing it down is
// not timed, as the start-ups measured against it are not.
inline void BM_MinimalWindow(benchmark::State &state)
{
    for (auto _ : state) {
        auto window = std::make_unique<QWidget>();
        window->resize(1280, 820);
        FirstPaint watch(window.get());
        window->show();
        watch.wait();
        state.PauseTiming();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

// The entry point of the start-up benchmarks: an offscreen application that stays when a start's
// window closes, with test-mode paths, as a start-up must not touch the user's own folders.
// `prepare` runs once the application exists, `report` once every benchmark has run.
template <typename Prepare, typename Report>
int runStartupBenchmarks(int argc, char **argv, Prepare prepare, Report report)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QStandardPaths::setTestModeEnabled(true);
    prepare();
    return runReporting(argc, argv, report);
}

} // namespace zidurez::bench
