#pragma once

// An engine's application context without a host, on a fake clock and a temporary preference
// folder, with the demo controller the start-up builds.

#include "app/core/fake_clock.h"
#include "app/data/fixture_repository.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/presentation/zidurez_app/startup.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_plain_label.h"
#include "app/ui/zidurez_palette.h"
#include "support/task_result.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace zidurez::test {

class ShellRig {
public:
    // `engine`: the engine the context belongs to, as the application's is; none by default.
    explicit ShellRig(QStringList languages = {QStringLiteral("en")}, zengine::Engine *engine = nullptr)
    {
        AppContext::Options options;
        options.prefsRoot = dir.path();
        options.clock = &clock;
        options.systemLanguages = std::move(languages);
        context = std::make_unique<AppContext>(engine, options);
    }
    ~ShellRig() { context.reset(); }

    // The demo controller, made as the start-up makes it (on `repository` when one is given).
    ZidurezController &demo(std::shared_ptr<FixtureZidurezRepository> repository = {})
    {
        StartupOptions options;
        options.demoRepository = std::move(repository);
        context->setController(run(createZidurezController(context.get(), options)), true);
        return *context->controller();
    }

    void settle()
    {
        for (int i = 0; i < 30; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            clock.runDue();
        }
    }

    void advance(Duration span)
    {
        settle();
        while (span > Duration{0}) {
            const std::optional<Duration> next = clock.nextDueIn();
            const Duration step = next ? std::clamp(*next, Duration{1}, span) : span;
            clock.advance(step);
            span -= step;
            settle();
        }
        settle();
    }

    // Runs a task to its end while the fake clock moves on.
    template <typename T>
    T run(QCoro::Task<T> task, int steps = 400)
    {
        for (int i = 0; i < steps && !task.isReady(); ++i) advance(std::chrono::milliseconds(50));
        return takeResult(task);
    }

    QTemporaryDir dir;
    FakeClock clock;
    std::unique_ptr<AppContext> context;
};

// The rows of a gallery test: each palette with each language.
inline void addGalleryRows()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("language");
    QTest::newRow("light-en") << "light" << "en";
    QTest::newRow("dark-es") << "dark" << "es";
    QTest::newRow("dark-en") << "dark" << "en";
    QTest::newRow("light-es") << "light" << "es";
}

// Puts `theme`'s palette on the engine and paints `window` with its background, standing in for the
// frame that paints behind the pages.
inline void paintAsFrame(ShellRig &shell, QWidget *window, const QString &theme)
{
    shell.context->environment().setPalette(zidurezPaletteOrDark(theme));
    // The background of the palette in force, also after a later change of theme.
    mvFollowPalette(window, QPalette::Window, [](const ZidurezPalette &p) { return p.background; });
    if (window->palette().color(QPalette::Window) != zidurezPaletteOrDark(theme).background) {
        // Not inside the environment yet: the theme's background until it is.
        QPalette windowPalette = window->palette();
        windowPalette.setColor(QPalette::Window, zidurezPaletteOrDark(theme).background);
        window->setPalette(windowPalette);
    }
    window->setAutoFillBackground(true);
}

} // namespace zidurez::test
