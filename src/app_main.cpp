// Entry point of the application library: the engine runs it once, for the main window and for
// every task window.

#include "app/core/json.h"

#include "engine/engine.h"
#include "engine/engine_view.h"
#include "engine/multi_window_service.h"

#include <QCoreApplication>
#include <QPalette>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace zidurez {
namespace {

// What a task window's launch arguments say: ["multi_window", <window id>, {"kind": "task",
// "taskId": <non-empty text>, "demo": <bool>}]. Anything else starts the main application.
struct TaskWindowLaunch {
    QString windowId;
    QString taskId;
    bool demo = false;
};

std::optional<TaskWindowLaunch> readTaskWindowLaunch(const QStringList &arguments)
{
    if (arguments.size() < 3 || arguments.at(0) != QLatin1String("multi_window")) {
        return std::nullopt;
    }
    try {
        const Json description = parseJson(arguments.at(2));
        if (!description.is_object()) {
            return std::nullopt;
        }
        const auto kind = description.find("kind");
        const auto taskId = description.find("taskId");
        if (kind == description.end() || !kind->is_string() || kind->get<std::string>() != "task"
            || taskId == description.end() || !taskId->is_string() || taskId->get<std::string>().empty()) {
            return std::nullopt;
        }
        const auto demo = description.find("demo");
        return TaskWindowLaunch{arguments.at(1), QString::fromStdString(taskId->get<std::string>()),
                                demo != description.end() && demo->is_boolean() && demo->get<bool>()};
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QWidget *makeRoot()
{
    auto *root = new QWidget();
    root->setObjectName(QStringLiteral("zidurezRoot"));
    root->setAutoFillBackground(true);
    root->setBackgroundRole(QPalette::Window);
    return root;
}

} // namespace
} // namespace zidurez

extern "C" Q_DECL_EXPORT void zidurez_app_main(zengine::Engine *engine)
{
    using namespace zidurez;
    QWidget *root = makeRoot();
    const auto launch = readTaskWindowLaunch(engine->arguments());
    if (launch) {
        root->setProperty("taskId", launch->taskId);
    }
    engine->implicitView()->setContent(root);
    // Task windows are created hidden and come on screen once their content is in place.
    if (launch && engine->multiWindow()) {
        engine->multiWindow()->showWindow(launch->windowId);
    }
}
