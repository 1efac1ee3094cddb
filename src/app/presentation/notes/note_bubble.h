#pragma once

// The note bubble (how many notes a resource has and how many are new) in its four looks, the
// anchor that pins a bubble over the corner of a card, and the thread sheet: the notes panel opened
// as a floating panel on wide windows or as a bottom sheet on narrow ones.

#include "app/presentation/canvas/embedded_pieces.h"
#include "app/ui/mv_motion.h"

#include <QRect>
#include <QWidget>

#include <functional>
#include <optional>

namespace zidurez {

class AppContext;
class WorkspaceFrame;

// What a bubble draws for a look, figures and width.
struct NoteBubbleLook {
    bool hidden = false;
    bool dot = false;
    QString label;
    QSize size;
};
NoteBubbleLook noteBubbleLook(NoteBubbleStyle style, int total, int unread, std::optional<int> maxWidth,
                              const QWidget *context);
// The spoken label of a bubble.
QString noteBubbleAccessibleName(int total, int unread, const QString &tooltip);
// The count of the dot badge: the number, or "99+" from 100.
QString noteBubbleBadgeText(int unread);
// A bubble between two looks. A label on its way in: `progress` runs from 0 to 1 over its 220 ms;
// `leaving` is the label it replaces, which fades out over the first 140 ms. `fresh` is how far the
// colours are towards the unread look (below 0: taken from the figures); `badgeScale` is the size of
// the badge's count chip while a new number grows in.
struct NoteBubbleLabelChange {
    QString leaving;
    double progress = 1;
    double fresh = -1;
    double badgeScale = 1;
};

// The motion of a bubble on screen: a new label slides in, the pill's size and colours follow a new
// look over 320 ms (120 ms with reduced motion) and a new badge number grows in over 220 ms. A
// bubble not yet shown takes a look at once.
class NoteBubbleMotion {
public:
    explicit NoteBubbleMotion(QWidget *owner);
    // Takes the new look; `fresh` is whether it shows unread notes.
    void follow(const NoteBubbleLook &look, bool fresh);
    // The size to lay out and draw at this moment.
    QSize size() const;
    NoteBubbleLabelChange frame() const;
    // Called on every step of any of the animations.
    std::function<void()> onStep;

private:
    QWidget *m_owner;
    bool m_known = false;
    NoteBubbleLook m_look;
    bool m_fresh = false;
    QString m_leaving;
    QSize m_fromSize;
    double m_fromFresh = 0;
    MvValueAnim m_label;
    MvValueAnim m_shape;
    MvValueAnim m_badge;
};
void paintNoteBubble(QPainter &painter, const QWidget *context, NoteBubbleStyle style, int total, int unread,
                     const NoteBubbleLook &look, bool hover, const NoteBubbleLabelChange &change = {});

// A bubble drawn from given figures.
class NoteBubbleView : public QWidget {
    Q_OBJECT
public:
    NoteBubbleView(NoteBubbleStyle style, int total, int unread, QString tooltip = {},
                   std::function<void()> onTap = {}, QWidget *parent = nullptr);
    void setCounts(int total, int unread);
    // Bounds the width an inline bubble fits its label to.
    void setMaxWidth(std::optional<int> width);
    const NoteBubbleLook &look() const { return m_look; }
    // How far a new label has come in (1 when none is on its way).
    double labelProgress() const { return m_motion.frame().progress; }
    // Where the bubble is between its look and the one before (see NoteBubbleMotion).
    NoteBubbleLabelChange motion() const { return m_motion.frame(); }
    bool tappable() const { return bool(m_onTap); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void relook();

    NoteBubbleStyle m_style;
    int m_total = 0;
    int m_unread = 0;
    QString m_tooltip;
    std::function<void()> m_onTap;
    std::optional<int> m_maxWidth;
    NoteBubbleLook m_look;
    bool m_hover = false;
    NoteBubbleMotion m_motion;
};

// Pins a bubble over a card: its top 11 above the card's top, its right edge `right` in from the
// card's right edge; it may stand outside the card.
class NoteTabAnchor : public QWidget {
    Q_OBJECT
public:
    NoteTabAnchor(QWidget *child, NotesBubbleButton *bubble, int right = 14, QWidget *parent = nullptr);
    QWidget *child() const { return m_child; }
    NotesBubbleButton *bubble() const { return m_bubble; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    int room() const;

    QWidget *m_child;
    NotesBubbleButton *m_bubble;
    int m_right;
};

// The floating panel's rectangle in a window of `size` with the keyboard `bottomInset` high.
QRect notesPanelRect(QSize size, int bottomInset = 0);

// The bottom sheet's box around the panel: at most 88 % of the window's height.
class NotesSheetFrame : public QWidget {
    Q_OBJECT
public:
    NotesSheetFrame(QWidget *child, QWidget *parent = nullptr);
    static int sheetHeight(QSize window, int keyboardInset = 0, int topInset = 0);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Plugs the thread sheet into the engine of `context`: showNotesThread opens it from then on.
void installNotesThread(AppContext *context);

} // namespace zidurez
