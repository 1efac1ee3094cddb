#pragma once

// A task's subtasks right under its title in the Flow: which subtasks count and in which order,
// the animated list with its status buttons and menu, the count-and-toggle chevron beside the
// title, and the larger tap area the small chevron gets inside its row or card.

#include "app/models/task_item.h"
#include "app/ui/mv_motion.h"
#include "app/ui/mv_pressable.h"
#include "app/ui/mv_tokens.h"

#include <QHash>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace zidurez {

class ZenRowGap;
class ZenTapSlop;

// The subtasks that count, without the trashed ones, by their chosen order and else as stored.
std::vector<Subtask> zenVisibleSubtasks(const TaskItem &task);
// The height of one text line: the font size (14 when none) at the context's text scale, times the
// line-height factor (1 when none).
double zenLineHeight(const QWidget *context, std::optional<double> fontSize = std::nullopt,
                     std::optional<double> lineHeight = std::nullopt);
double zenLineHeight(const QWidget *context, const MvTextStyle &style);

class ZenSubtasks : public QWidget {
    Q_OBJECT
public:
    // Performs the write of a new status and completes when it is done; it must not throw.
    using OnStatus = std::function<QCoro::Task<>(Subtask, QString)>;
    struct Options {
        QString taskId;
        std::vector<Subtask> subtasks; // as zenVisibleSubtasks gives them
        bool open = false;
        // Where, from the body's left edge, the centres of the status buttons line up.
        double indent = 0;
        bool canEdit = false;
        OnStatus onStatus;
    };

    static constexpr Duration openDuration = std::chrono::milliseconds(220);
    static constexpr Duration statusDuration = std::chrono::milliseconds(150);

    explicit ZenSubtasks(Options options, QWidget *parent = nullptr);
    ~ZenSubtasks() override;

    // The owner's new values; a change of `open` runs the animation from where it stands.
    void setOptions(Options options);
    const Options &options() const { return m_options; }

    static QString label(const QString &status);
    static QString actionText(const QString &status);
    static QString next(const QString &status);

    // The status a row shows: the user's choice while its write runs, else the stored one.
    QString _status(const Subtask &subtask) const;
    QCoro::Task<> _set(Subtask subtask, QString status);
    QCoro::Task<> _menu(QPointer<QWidget> anchor, Subtask subtask);

    double openValue() const { return m_open.value(); }
    double curve() const;
    // False while fully closed: the list does not exist then.
    bool listShown() const;
    ZenRowGap *gap() const { return m_gap; }
    const QHash<QString, QString> &pendingStatus() const { return m_pending; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    class Reveal;
    class Row;
    void stepped();
    void syncRows();

    Options m_options;
    MvValueAnim m_open;
    bool m_target = false;
    QHash<QString, QString> m_pending;
    ZenRowGap *m_gap = nullptr;
    Reveal *m_reveal = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QList<QPointer<Row>> m_rowWidgets;
};

// Gives the small controls registered below it (ZenTapSlop) a larger tap area without changing
// the layout: a press in a control's grown area goes to the control and to nothing between.
class ZenTapSlopHost : public QWidget {
    Q_OBJECT
public:
    explicit ZenTapSlopHost(QWidget *child, QWidget *parent = nullptr);
    ~ZenTapSlopHost() override;

    QWidget *child() const { return m_child; }
    // The grown area of a registered control in this host's coordinates, kept inside the host's
    // height; none when it has no area.
    std::optional<QRectF> slopArea(const ZenTapSlop *slop) const;
    int slopCount() const { return static_cast<int>(m_slops.size()); }

    void _register(ZenTapSlop *slop);
    void _unregister(ZenTapSlop *slop);
    void placeCatchers();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    class Catcher;
    QPointer<QWidget> m_child;
    QList<QPointer<ZenTapSlop>> m_slops;
    QHash<ZenTapSlop *, QPointer<Catcher>> m_catchers;
};

// Grows `target`'s tap area by `slop` on each side inside the nearest ZenTapSlopHost.
class ZenTapSlop : public QObject {
    Q_OBJECT
public:
    ZenTapSlop(QWidget *target, QMarginsF slop);
    ~ZenTapSlop() override;

    QWidget *target() const { return m_target; }
    QMarginsF slop() const { return m_slop; }
    // Stores the new insets; they change hit testing alone.
    void setSlop(QMarginsF slop);
    ZenTapSlopHost *host() const { return m_host; }
    // The host is going away.
    void _hostGone();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void attach();
    void detach();

    QPointer<QWidget> m_target;
    QMarginsF m_slop;
    QPointer<ZenTapSlopHost> m_host;
    QList<QPointer<QWidget>> m_watched;
};

// The count-and-toggle control beside a title. Without `onToggle` it is a spacer that keeps titles
// lined up across rows.
class ZenSubtasksChevron : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::optional<QString> taskId;
        int done = 0;
        int total = 0;
        bool open = false;
        std::function<void()> onToggle;
        double lineTop = 0;
        double lineHeight = 0;
    };

    explicit ZenSubtasksChevron(Options options, QWidget *parent = nullptr);
    void setOptions(Options options);

    MvPressable *button() const { return m_button; }
    ZenTapSlop *tapSlop() const { return m_slop; }
    // The insets of the tap area at this density: none when compact.
    static QMarginsF slopFor(const QWidget *context);

protected:
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void build();

    Options m_options;
    MvPressable *m_button = nullptr;
    ZenTapSlop *m_slop = nullptr;
};

} // namespace zidurez
