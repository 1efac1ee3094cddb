#pragma once

// AI signals beside the titles of tasks and subtasks, the dialogs that show them, the actions on
// them and the "AI alerts" section of the focus board.

#include "app/models/task_signal.h"
#include "app/state/signals/task_signals.h"
#include "app/ui/mv_ai_signal.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace zidurez {

class ZidurezController;
class MvTextLabel;

using AiTaskTitleLookup = std::function<std::optional<QString>(const QString &taskId)>;
using AiSubtaskTitleLookup = std::function<std::optional<QString>(const QString &taskId, const QString &subtaskId)>;

// The title of a task `controller` holds (none for any other id), and of one of its subtasks.
AiTaskTitleLookup aiSignalTaskTitles(ZidurezController *controller);
AiSubtaskTitleLookup aiSignalSubtaskTitles(ZidurezController *controller);

// A glyph of the icon font at a fixed size, for the small icons beside signal texts.
class MvAiGlyph : public QWidget {
    Q_OBJECT
public:
    MvAiGlyph(MvGlyph glyph, double size, QColor color, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MvGlyph m_glyph;
    double m_size;
    QColor m_color;
};

// Hands the signals controller and two title lookups to every AI-signal widget below `root`.
class MvAiSignalScope : public QObject {
    Q_OBJECT
public:
    MvAiSignalScope(TaskSignalsController *controller, AiTaskTitleLookup taskTitle, AiSubtaskTitleLookup subtaskTitle,
                    QWidget *root);
    // The scope of the application root over `controller`'s workspace.
    static MvAiSignalScope *install(ZidurezController *controller, QWidget *root);
    // The nearest scope above `widget` (itself included), or null.
    static MvAiSignalScope *maybeOf(const QWidget *widget);

    TaskSignalsController *controller() const { return m_controller; }
    std::optional<QString> taskTitle(const QString &taskId) const;
    std::optional<QString> subtaskTitle(const QString &taskId, const QString &subtaskId) const;
    const AiSubtaskTitleLookup &subtaskLookup() const { return m_subtaskTitle; }

private:
    QPointer<TaskSignalsController> m_controller;
    AiTaskTitleLookup m_taskTitle;
    AiSubtaskTitleLookup m_subtaskTitle;
};

// The text that names a signal's subtask: the lookup's title, else the signal's own, else
// "Subtask"; empty for a task-level signal.
QString mvAiSignalSubtaskTitle(const TaskSignal &signal, const AiSubtaskTitleLookup &lookup = {});
// The name of a signal's subtask as the data knows it (the lookup's title, else the signal's own),
// without the "Subtask" that stands in for it; none when there is none.
std::optional<QString> mvAiSignalSubtaskName(const TaskSignal &signal, const AiSubtaskTitleLookup &lookup = {});

// Starts the dismissal and returns at once; a refusal the controller kept shows one warning toast.
void mvAiSignalDismiss(QWidget *context, TaskSignalsController *controller, const TaskSignal &signal);
void mvAiSignalDismissAll(QWidget *context, TaskSignalsController *controller, const std::vector<TaskSignal> &list);

QCoro::Task<> showMvAiSignalDetail(QWidget *context, TaskSignal signal, TaskSignalsController *controller,
                                   std::optional<QString> subtaskTitle, std::optional<QString> title,
                                   std::function<void()> onOpenTask = {});
QCoro::Task<> showMvAiTaskSignals(QWidget *context, std::vector<TaskSignalKind> kinds, TaskSignalsController *controller,
                                  std::function<QString(const TaskSignal &)> subtaskTitleOf, QString taskId,
                                  std::optional<QString> title);
// Opens a web link in the browser; anything else (or a refusal) is copied, with a toast.
QCoro::Task<> mvAiSignalOpenSource(QWidget *context, QString url);

// The chips of one task, one pill per signal group, fitted into the width at hand.
class MvAiTaskChips : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGap = 4;

    MvAiTaskChips(TaskSignalsController *controller, QString taskId, bool wrap, bool compact, QWidget *parent = nullptr);

    // Builds the chips again from the controller (taking the fresh marks).
    void rebuild();
    void setCompact(bool compact);

    // What a width makes of the chips: whether they are drawn icon-only and how many are shown.
    struct Fit {
        bool iconOnly = false;
        int shown = 0;
        int rows = 0;
    };
    static Fit fit(const std::vector<int> &labelled, const std::vector<int> &iconOnly, std::optional<double> width,
                   bool wrap);
    Fit currentFit() const { return m_fit; }
    QList<MvAiSignalPill *> pills() const;
    QList<MvHitSlop *> chipSlots() const { return m_chips; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_wrap; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place(int width);
    std::vector<int> widths(bool iconOnly) const;
    void open(TaskSignalGroup group, const std::vector<TaskSignal> &list);

    QPointer<TaskSignalsController> m_controller;
    QString m_taskId;
    bool m_wrap;
    bool m_compact;
    std::vector<std::pair<TaskSignalGroup, std::vector<TaskSignal>>> m_groups;
    std::vector<bool> m_errors;
    QList<MvHitSlop *> m_chips;
    Fit m_fit;
};

// A title that carries its signals: a task's chips beside a task title, the one compact pill of a
// subtask beside a subtask title.
class MvAiSignalTitle : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::optional<QString> subtaskId;
        std::optional<QString> subtaskTitle;
        TaskSignalsController *controller = nullptr; // takes precedence over the scope's
        bool showTaskSignals = true;
    };

    MvAiSignalTitle(QString taskId, QWidget *title, QWidget *parent = nullptr);
    MvAiSignalTitle(QString taskId, QWidget *title, Options options, QWidget *parent = nullptr);

    QWidget *title() const { return m_title; }
    // The pill (subtask) or chips (task) now shown beside the title, or null.
    QWidget *pill() const { return m_pill; }
    bool pillShown() const { return m_pill && m_pill->isVisible(); }
    // The room the pill gets at `width`.
    static double pillRoom(std::optional<double> width, double most, double share);
    double room() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    // The pill's width beside a title `width` wide (0: the pill stands aside).
    int pillWidthAt(int width) const;
    void attach();
    void sync();
    void build();
    void place();
    QString signature() const;
    TaskSignalsController *controller() const;

    QString m_taskId;
    QPointer<QWidget> m_title;
    Options m_options;
    QPointer<TaskSignalsController> m_attached;
    QPointer<QWidget> m_pill;
    QString m_signature;
    bool m_hasSignature = false;
};

// A task's chips on their own (wrapping, compact below 150 px), under `topPadding`.
class MvAiSignalTaskPill : public QWidget {
    Q_OBJECT
public:
    MvAiSignalTaskPill(QString taskId, double topPadding, QWidget *parent = nullptr);
    MvAiTaskChips *chips() const { return m_chips; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void sync();
    QString m_taskId;
    double m_top;
    QPointer<TaskSignalsController> m_attached;
    QPointer<MvAiTaskChips> m_chips;
    QString m_signature;
};

// The collapsible "AI alerts" list of the focus board's sidebar.
class MvAiSignalsSection : public QWidget {
    Q_OBJECT
public:
    MvAiSignalsSection(TaskSignalsController *controller, AiTaskTitleLookup taskTitle, AiSubtaskTitleLookup subtaskTitle,
                       std::function<void(const QString &)> onOpenTask, bool initiallyOpen, QWidget *parent = nullptr);
    int itemCount() const { return m_count; }
    bool isOpen() const { return m_open; }
    void toggle();

private:
    void rebuild();

    QPointer<TaskSignalsController> m_controller;
    AiTaskTitleLookup m_taskTitle;
    AiSubtaskTitleLookup m_subtaskTitle;
    std::function<void(const QString &)> m_onOpenTask;
    bool m_open;
    int m_count = 0;
    QPointer<QWidget> m_header;
    // The rows shown, in order, with what each one was last drawn from.
    std::vector<QPointer<QWidget>> m_rows;
    std::vector<QString> m_rowSignatures;
};

} // namespace zidurez
