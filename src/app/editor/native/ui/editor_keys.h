#pragma once

#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QKeyEvent;
class QWidget;

namespace zidurez {

class FieldRegistry;
class NativeEditorController;

// Asks the user for a link target: the new target, the empty text to remove the link, or none
// when cancelled.
using AskLink = std::function<QCoro::Task<std::optional<QString>>(std::optional<QString> current)>;

// The keyboard layer of one editor: the only place the editor's shortcuts are bound. The focused
// field offers each key here first; a key that is not handled goes on to the field's own editing
// keys and then to the application's shortcuts. Ctrl stands for Command and Alt for Option.
class NativeEditorKeys {
public:
    NativeEditorKeys(NativeEditorController &controller, FieldRegistry &fields, QWidget *context, AskLink askLink);

    // True when the key was handled and must go no further.
    bool handle(QKeyEvent *event);
    // True for the key chords the editor binds, so the application's shortcuts do not take them.
    bool binds(const QKeyEvent *event) const;

    void setAskLink(AskLink askLink) { m_askLink = std::move(askLink); }

    // The number of a digit key of the main keyboard block in the editor's digit map (0, 1, 2, 3, 7,
    // 8, 9), read from the physical key so that Shift does not change it.
    static std::optional<int> digitOf(const QKeyEvent *event);
    // The command a Ctrl chord runs, or none.
    static std::optional<QString> commandFor(const QKeyEvent *event);

private:
    bool menuKeys(QKeyEvent *event, bool &goOn);
    bool tableKeys(QKeyEvent *event, bool &goOn);
    bool blockSelectionKeys(QKeyEvent *event, bool &goOn);
    bool commandKeys(QKeyEvent *event);
    bool plainKeys(QKeyEvent *event);
    void editLink();

    NativeEditorController *m_controller;
    FieldRegistry *m_fields;
    QPointer<QWidget> m_context;
    AskLink m_askLink;
};

} // namespace zidurez
