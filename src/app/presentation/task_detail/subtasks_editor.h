#pragma once

// The subtasks section of the task detail: the task's checklist in its order with a done counter;
// adding, renaming and describing subtasks inline (one shared editor), reordering them by dragging
// or with Alt+Up/Down, changing their status, and deleting them with undo. Every change but a
// status change writes the task's whole new list.

#include "app/core/json.h"
#include "app/models/task_item.h"

#include <QHash>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class QColor;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

namespace zidurez {

class MvIconButton;
class MvTextField;

// Text drawn in `colour` by a label or an editor of the task detail.
void setDetailTextColour(QWidget *widget, const QColor &colour);
class ZidurezController;
class SubtaskRow;

class SubtasksEditor : public QWidget {
    Q_OBJECT

public:
    SubtasksEditor(TaskItem task, ZidurezController *controller, QWidget *parent = nullptr);
    ~SubtasksEditor() override;

    // The detail hands over the task as it now stands on every notification.
    void setTask(TaskItem task);
    const TaskItem &task() const { return m_task; }

    // The task's subtasks without trashed ones, by `order` (else list position), ties in list order.
    static std::vector<Subtask> visible(const TaskItem &task);
    // The whole list a write sends: the given subtasks renumbered from 0 (with `changed` laid over
    // the one it names, null values dropped), then the trashed ones unchanged.
    static Json writeBody(const TaskItem &task, const std::vector<Subtask> &list,
                          const std::optional<Json> &changed = std::nullopt);
    static QString nextStatus(const QString &status);
    // 8 lower-case hexadecimal digits from the secure random source.
    static QString newSubtaskId();

    bool mayEdit() const;
    bool confirmed() const;
    bool editable() const;
    TaskItem fresh() const;

    // What the controls do.
    QCoro::Task<bool> save(TaskItem task, std::vector<Subtask> list, std::optional<Json> changed = std::nullopt);
    QCoro::Task<> add();
    QCoro::Task<> reorder(int oldIndex, int newIndex);
    QCoro::Task<> move(QString subtaskId, int delta);
    QCoro::Task<> remove(QString subtaskId);
    QCoro::Task<> undoRemove(Subtask removed, int position);
    QCoro::Task<bool> setStatus(QString subtaskId, QString status);
    void startEdit(const QString &subtaskId, bool description = false);
    QCoro::Task<> commitRow(QString subtaskId);
    void cancelEdit();
    void keysToRow(const QString &subtaskId);
    void openStatusMenu(const QString &subtaskId);

    const std::optional<QString> &editingId() const { return m_editingId; }
    const std::optional<QStringList> &pendingOrder() const { return m_pendingOrder; }
    // The ids of the rows in the order shown.
    QStringList shownIds() const;
    QString counterText() const;
    MvTextField *addField() const { return m_addField; }
    QLineEdit *titleEditor() const { return m_titleEdit; }
    QPlainTextEdit *descriptionEditor() const { return m_descriptionEdit; }
    QWidget *rowFor(const QString &subtaskId) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class SubtaskRow;
    void refresh();
    void placeEditors();
    void onFieldFocus();
    void afterFrame(std::function<void()> step);
    void reopenWithText(const QString &subtaskId, const QString &title, const QString &description);
    std::optional<Subtask> visibleById(const TaskItem &task, const QString &id) const;
    static QCoro::Task<> commitStep(QPointer<SubtasksEditor> self, QString subtaskId, QString title,
                                    QString description);
    bool isTaskWindow() const;

    QPointer<ZidurezController> m_controller;
    TaskItem m_task;
    std::optional<QString> m_editingId;
    bool m_suppressBlur = false;
    std::optional<QStringList> m_pendingOrder;

    QLabel *m_counter = nullptr;
    QLabel *m_unloaded = nullptr;
    QLabel *m_unconfirmed = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QHash<QString, SubtaskRow *> m_rowWidgets;
    QWidget *m_addRow = nullptr;
    MvTextField *m_addField = nullptr;
    MvIconButton *m_addButton = nullptr;
    QLineEdit *m_titleEdit = nullptr;
    QPlainTextEdit *m_descriptionEdit = nullptr;
    // A drag in progress: the row taken, where the pointer took it and where the row rests.
    std::optional<QString> m_dragId;
    QPoint m_dragFrom;
    QPoint m_dragRest;
};

} // namespace zidurez
