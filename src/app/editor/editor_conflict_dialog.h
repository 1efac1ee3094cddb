#pragma once

#include "app/ui/mv_dialog.h"

#include <QPointer>
#include <QStringList>

namespace zidurez {

class EditorSession;
class MvButton;
class ZidurezController;

// One line of text that only one of two versions of a content has.
struct ContentChange {
    bool added = false; // in the draft only; else in the server's version only
    QString text;
    bool operator==(const ContentChange &) const = default;
};

// The lines of text (paragraphs, headings, list items, cells) that differ between two stored
// contents, in reading order: what the server's version has and the draft has not, and the other
// way round. Markup and formatting are not compared.
QList<ContentChange> contentChanges(const QString &serverHtml, const QString &draftHtml);

// The one question asked wherever the draft saved on this device would give way to the server's
// version; `confirmLabel` names that choice as the asking screen does, in the language of the
// moment. True only when confirmed.
QCoro::Task<bool> confirmServerVersion(QWidget *context, std::function<QString()> confirmLabel);

// The server's version of a content beside the draft this device saved, both read as rich text,
// the lines that differ, and the ways out: "Copy draft", "Use server version" ("reload") and
// "Reapply draft" ("reapply"). Follows the controller in place: while the user may not review the
// resource any more it reads "Resource unavailable", and the choices wait while the session holds
// anything not yet stored.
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

protected:
    void changeEvent(QEvent *event) override;

private:
    void build();
    void follow();
    static QCoro::Task<> askThenReload(QPointer<EditorConflictDialog> self);
    void restyleBody();

    Options m_options;
    std::optional<bool> m_shownAvailable;
    bool m_available = false;
    QWidget *m_review = nullptr;
    MvButton *m_reload = nullptr;
    MvButton *m_reapply = nullptr;
};

} // namespace zidurez
