#pragma once

// One task on the focus board: title and status picker, the blocked strip, tag, Flow and sprint
// chips, the details row and the latest note. A tap opens or selects it as the held keys say; the
// card drags as a task onto columns and sprints.

#include "app/models/task_item.h"
#include "app/ui/mv_pressable.h"

#include <QPointer>

#include <functional>
#include <optional>

namespace zidurez {

class MvAiEffectHost;
class ZidurezController;

struct FocusCardContext {
    std::optional<QString> sprintFilter;
    bool selected = false;
    // Something is selected on the board.
    bool selecting = false;
    // "YYYY-MM-DD" of today, local.
    QString today;
    // Opens, selects or opens elsewhere, as the keys held say.
    std::function<void(const TaskItem &, Qt::KeyboardModifiers)> onClick;
    // Adds the task to the selection or takes it out.
    std::function<void(const TaskItem &)> onToggle;
    std::function<void(const TaskItem &)> onOpenNotes;
};

class FocusCard : public MvPressable {
    Q_OBJECT
public:
    FocusCard(ZidurezController &controller, TaskItem task, FocusCardContext context, QWidget *parent = nullptr);

    const TaskItem &task() const { return m_task; }
    // What the card shows, as one text; a card whose signature is unchanged need not be rebuilt.
    static QString signature(const ZidurezController &controller, const TaskItem &task, const FocusCardContext &context);
    const QString &currentSignature() const { return m_signature; }
    void setContext(FocusCardContext context);
    bool selected() const { return m_context.selected; }
    // The tap as a click with these keys held.
    void click(Qt::KeyboardModifiers modifiers);

protected:
    void paintSurface(QPainter &painter, const QRectF &rect, const MvPressState &state) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void build();
    QWidget *statusPicker();

    ZidurezController &m_controller;
    TaskItem m_task;
    FocusCardContext m_context;
    QString m_signature;
    Qt::KeyboardModifiers m_pressModifiers = Qt::NoModifier;
    bool m_fromMouse = false;
    // The note line's effect host, polled again whenever the board refreshes the card.
    QPointer<MvAiEffectHost> m_noteEffects;
    // The surface eases between its looks (rest, hover, selected).
    MvColorAnim m_fill;
    MvColorAnim m_border;
};

} // namespace zidurez
