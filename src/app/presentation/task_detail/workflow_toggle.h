#pragma once

#include "app/ui/mv_motion.h"
#include "app/ui/mv_pressable.h"

#include <QString>

#include <functional>

namespace zidurez {

// The small pill that tells whether a task is in the Flow and adds or removes it. Without a tap
// action it is drawn faded and does nothing.
class WorkflowToggle : public MvPressable {
    Q_OBJECT

public:
    explicit WorkflowToggle(QWidget *parent = nullptr);
    void setState(bool inFlow, std::function<void()> onTap);
    bool inFlow() const { return m_inFlow; }
    // How far the look has moved from "Add to Flow" (0) to "In Flow" (1).
    double lookProgress() const { return m_look.value(); }
    bool tappable() const { return m_tappable; }
    QString label() const;
    QSize sizeHint() const override;

protected:
    void paintSurface(QPainter &painter, const QRectF &rect, const MvPressState &state) override;

private:
    bool m_inFlow = false;
    bool m_tappable = false;
    bool m_stated = false;
    MvValueAnim m_look{this, 0};
};

} // namespace zidurez
