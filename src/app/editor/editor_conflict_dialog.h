#pragma once

#include "app/ui/mv_dialog.h"

#include <QPointer>
#include <QStringList>

namespace zidurez {

class EditorSession;
class ZidurezController;

// The server's version of a content beside the draft this device saved, with the two ways out:
// "Use server version" ("reload") and "Reapply draft" ("reapply"). Follows the controller: while
// the user may not review the resource any more it reads "Resource unavailable", and the choices
// wait while the session holds anything not yet stored.
class EditorConflictDialog : public MvDialog {
    Q_OBJECT
public:
    struct Options {
        QPointer<ZidurezController> controller;
        QPointer<EditorSession> session;
        QString kind; // "document" or "task"
        QString serverContent;
        QString draftContent;
        // Other fields of the resource that the queued writes hold: taking the server's version
        // drops them too, so the user is told which.
        QStringList otherPendingFields;
    };

    explicit EditorConflictDialog(Options options, QWidget *parent = nullptr);

    bool available() const { return m_available; }
    bool choicesEnabled() const;
    void choose(const QString &choice);

    // The shown name of a task field a queued write holds.
    static QString fieldLabel(const QString &key);

private:
    void rebuild();

    Options m_options;
    bool m_available = false;
    class MvButton *m_reload = nullptr;
    class MvButton *m_reapply = nullptr;
};

} // namespace zidurez
