#pragma once

// The latest note of a group on its card, and the queue that loads the latest notes of the cards one
// at a time, in the order the cards were made. A loaded note reaches the box of its group alone
// (the controller's groupLastNoteChanged()), so the answers of a sign-in cost one box each.

#include <QMultiHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace zidurez {

class MvTextLabel;
class ZidurezController;

class GroupLastNote;

// One per controller: loads run one after another; a failed load does not stop the others. It also
// hands each change of a group's latest note to the boxes that show that group.
class GroupNoteLoads : public QObject {
    Q_OBJECT
public:
    static GroupNoteLoads *of(ZidurezController *controller);
    // Appends a load of the group's latest note, run when the ones before it are done and only while
    // the note is still not loaded.
    void enqueue(const QString &groupId);
    bool running() const { return m_running; }
    // The box follows its group's note until it is destroyed.
    void follow(GroupLastNote *box, const QString &groupId);

private:
    explicit GroupNoteLoads(ZidurezController *controller);
    static QCoro::Task<> run(QPointer<GroupNoteLoads> self);
    void noteChanged(const QString &groupId);

    QPointer<ZidurezController> m_controller;
    QStringList m_pending;
    bool m_running = false;
    QMultiHash<QString, GroupLastNote *> m_boxes; // every box alive, by its group
};

// A small tinted box with the author and up to two lines of the note; nothing without a note or for
// a deleted one. Follows the controller.
class GroupLastNote : public QWidget {
    Q_OBJECT
public:
    GroupLastNote(ZidurezController *controller, QString groupId, QWidget *parent = nullptr);

    // The author shown: the name, else the e-mail, else "Notes".
    QString author() const { return m_author; }
    QString text() const { return m_text; }
    void refresh();
    // How often the box read its note again (tests and the benchmark read it).
    int refreshes() const { return m_refreshes; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The room of the icon and the padding, zoomed with the interface.
    void applyScale();

    QPointer<ZidurezController> m_controller;
    QString m_groupId;
    QString m_author;
    QString m_text;
    int m_refreshes = 0;
    MvTextLabel *m_authorLabel = nullptr;
    MvTextLabel *m_textLabel = nullptr;
};

} // namespace zidurez
