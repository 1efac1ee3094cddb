#pragma once

// Pieces that the canvas's cards and rows embed and that belong to other parts of the application
// still to be written: the notes bubble of a resource, the crown of a group with advanced
// permissions and the AI-signal title of a task. They keep their final names and signatures; until
// their screens exist they take no room and show nothing (the title shows its child unchanged).

#include <QPointer>
#include <QWidget>

namespace zidurez {

class ZidurezController;

// Where a notes bubble sits: its look follows.
enum class NoteBubbleStyle { badge, header, inlined, tab };

// The inline notes bubble of a resource ("group", "task", "document"), at most `maxWidth` wide.
class NotesBubbleButton : public QWidget {
    Q_OBJECT
public:
    NotesBubbleButton(ZidurezController *controller, QString resourceType, QString resourceId,
                      int maxWidth = 96, QWidget *parent = nullptr);
    // A bubble of a given look; `enabled` false takes its tap away.
    NotesBubbleButton(ZidurezController *controller, QString resourceType, QString resourceId, NoteBubbleStyle style,
                      QString tooltip, bool enabled, QWidget *parent = nullptr);
    const QString &resourceType() const { return m_type; }
    const QString &resourceId() const { return m_id; }
    NoteBubbleStyle style() const { return m_style; }
    bool tapEnabled() const { return m_enabled; }
    QSize sizeHint() const override { return QSize(0, 0); }

private:
    QString m_type;
    QString m_id;
    NoteBubbleStyle m_style = NoteBubbleStyle::inlined;
    bool m_enabled = true;
};

// The crown shown on a group with advanced permissions.
class AdvancedPermissionsCrown : public QWidget {
    Q_OBJECT
public:
    AdvancedPermissionsCrown(ZidurezController *controller, QString groupId, double size = 14,
                             QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(0, 0); }

private:
    QString m_groupId;
};

// Wraps a task title and adds the AI-signal pill when the task has a signal.
class MvAiSignalTitle : public QWidget {
    Q_OBJECT
public:
    MvAiSignalTitle(QString taskId, QWidget *title, QWidget *parent = nullptr);
    QWidget *title() const { return m_title; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_taskId;
    QPointer<QWidget> m_title;
};

} // namespace zidurez
