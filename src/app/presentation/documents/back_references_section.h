#pragma once

#include "app/state/controller/zidurez_change.h"
#include "app/state/documents/back_references.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace zidurez {

class MvPressable;
class MvValueAnim;
class MvWrapLayout;
class ZidurezController;

// "Referenced from": the tasks and documents whose stored text mentions the item on screen, as a
// collapsible row of chips that open them. The scan runs after a frame, at most once per frame
// however many notifications arrive, and searches only the texts the notifications may have changed
// (BackReferenceScan); the section is rebuilt only when its list changed. With no references it
// takes no space.
class BackReferencesSection : public QWidget {
    Q_OBJECT
public:
    using Opener = std::function<void(const QString &kind, const QString &id)>;

    BackReferencesSection(ZidurezController *controller, QString type, QString id, Opener onOpen,
                          QWidget *parent = nullptr);
    ~BackReferencesSection() override;

    // Another item or controller: the listener moves and a scan follows.
    void setTarget(ZidurezController *controller, QString type, QString id);

    const QList<BackReference> &references() const { return m_refs; }
    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    // How many scans have run (a burst of notifications counts once).
    int scanCount() const { return m_scans; }
    // How many records' texts the scans have searched.
    qint64 recordsSearched() const { return m_scan.recordsSearched(); }

protected:
    void changeEvent(QEvent *event) override;

private:
    void controllerChanged();
    void schedule();
    void scan();
    void rebuild();

    QPointer<ZidurezController> m_controller;
    QString m_type;
    QString m_id;
    Opener m_onOpen;
    QList<BackReference> m_refs;
    BackReferenceScan m_scan;
    // What changed since the last scan.
    ZidurezChange m_pending;
    bool m_expanded = false;
    bool m_scheduled = false;
    int m_scans = 0;
    MvPressable *m_toggle = nullptr;
    // The chevron's half turn (0 closed, 1 open).
    std::unique_ptr<MvValueAnim> m_turn;
    QWidget *m_chips = nullptr;
    MvWrapLayout *m_wrap = nullptr;
    QMetaObject::Connection m_listener;
};

} // namespace zidurez
