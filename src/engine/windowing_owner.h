#pragma once

#include <QSize>
#include <QString>

#include <exception>
#include <functional>

class QWidget;

namespace zengine {

class ViewWindow;

// Makes the native windows an engine's further views live in. The engine has a default owner;
// an application that wants other rules for its windows installs its own around it.
class WindowingOwner {
public:
    virtual ~WindowingOwner() = default;
    // A new hidden regular window with a view of its own, or null.
    virtual ViewWindow *createRegularWindow(const QSize &preferredSize, const QString &title) = 0;
    // A new hidden window of a dialog over the window of `opener`, with a view of its own, or
    // null. An owner that does not allow such windows throws; the engine reports that.
    virtual ViewWindow *createDialogWindow(QWidget *opener, const QSize &preferredSize, const QString &title) = 0;
};

// A failure the engine could not hand to anyone who waits for it, and what was being done.
struct ErrorReport {
    std::exception_ptr exception;
    QString context;
};

// Receives the engine's error reports. Without one, a report is written to the console.
using ErrorHandler = std::function<void(const ErrorReport &)>;

// The console presentation of a report: its context and the exception's own text.
void presentErrorReport(const ErrorReport &report);

} // namespace zengine
