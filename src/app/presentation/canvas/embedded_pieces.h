#pragma once

// Pieces that the canvas's cards and rows embed and that belong to other parts of the application:
// the notes bubble of a resource (its figures from the notes sync, drawn by note_bubble) and the crown
// of a group with advanced permissions. The AI-signal title of a task comes from the signal views.

#include "app/presentation/governance/advanced_permissions_ui.h"
#include "app/presentation/signals/ai_signal_views.h"

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace zidurez {

class NoteBubbleMotion;
class ZidurezController;

// Where a notes bubble sits: its look follows.
enum class NoteBubbleStyle { badge, header, inlined, tab };

// The notes bubble of a resource ("group", "task", "document", "sprint"), read from the notes sync:
// how many notes it has, or how many of them are new, in one of the four looks (an inline bubble at
// most `maxWidth` wide). A tap opens the resource's notes thread.
class NotesBubbleButton : public QWidget {
    Q_OBJECT
public:
    NotesBubbleButton(ZidurezController *controller, QString resourceType, QString resourceId,
                      int maxWidth = 96, QWidget *parent = nullptr);
    // A bubble of a given look; `enabled` false takes its tap away.
    NotesBubbleButton(ZidurezController *controller, QString resourceType, QString resourceId, NoteBubbleStyle style,
                      QString tooltip, bool enabled, QWidget *parent = nullptr);
    ~NotesBubbleButton() override;
    const QString &resourceType() const { return m_type; }
    const QString &resourceId() const { return m_id; }
    NoteBubbleStyle style() const { return m_style; }
    bool tapEnabled() const { return m_enabled; }
    // A tap does something: enabled and drawn.
    bool tappable() const;
    // Replaces the default open action (the thread of the resource).
    void setOnOpen(std::function<void()> onOpen);
    // Space around the bubble, left out while it draws nothing.
    void setPadding(QMargins padding);
    void open();
    int total() const { return m_total; }
    int unread() const { return m_unread; }
    // The text beside the icon: empty with no notes or when only the icon fits.
    QString label() const;
    QSize sizeHint() const override;

signals:
    // The figures, and with them the size, changed.
    void contentChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void follow();
    void refreshLook();

    QPointer<ZidurezController> m_controller;
    QString m_type;
    QString m_id;
    NoteBubbleStyle m_style = NoteBubbleStyle::inlined;
    bool m_enabled = true;
    int m_maxWidth = 96;
    int m_total = 0;
    int m_unread = 0;
    bool m_hover = false;
    // Focus came from the keyboard: the focus ring shows.
    bool m_focusRing = false;
    QMargins m_padding;
    std::function<void()> m_onOpen;
    std::unique_ptr<NoteBubbleMotion> m_motion;
};

} // namespace zidurez
