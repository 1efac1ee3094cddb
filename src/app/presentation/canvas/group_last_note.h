#pragma once

// The latest note of a group on its card, and the queue that loads the latest notes of the cards one
// at a time, in the order the cards were made.

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace zidurez {

class MvTextLabel;
class ZidurezController;

// One per controller: loads run one after another; a failed load does not stop the others.
class GroupNoteLoads : public QObject {
    Q_OBJECT
public:
    static GroupNoteLoads *of(ZidurezController *controller);
    // Appends a load of the group's latest note, run when the ones before it are done and only while
    // the note is still not loaded.
    void enqueue(const QString &groupId);
    bool running() const { return m_running; }

private:
    explicit GroupNoteLoads(ZidurezController *controller);
    static QCoro::Task<> run(QPointer<GroupNoteLoads> self);

    QPointer<ZidurezController> m_controller;
    QStringList m_pending;
    bool m_running = false;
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

private:
    QPointer<ZidurezController> m_controller;
    QString m_groupId;
    QString m_author;
    QString m_text;
    int m_refreshes = 0;
    MvTextLabel *m_authorLabel = nullptr;
    MvTextLabel *m_textLabel = nullptr;
};

} // namespace zidurez
