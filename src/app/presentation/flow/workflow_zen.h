#pragma once

// Zen mode's pieces: the chrome that fades (and folds) a part of the screen away, and the floating
// pill of zen controls (fewer or more tasks, all subtasks, the focus timer, leaving zen).

#include "app/ui/mv_motion.h"

#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>

class QGraphicsOpacityEffect;

namespace zidurez {

class ZenChrome : public QWidget {
    Q_OBJECT
public:
    static constexpr Duration duration = std::chrono::milliseconds(300);

    // `slide`: the share of the child's own size it moves away by while hiding.
    ZenChrome(QWidget *child, bool hidden, bool fold, QPointF slide = {}, QWidget *parent = nullptr);

    void setHidden(bool hidden);
    bool isChromeHidden() const { return m_hidden; }
    QWidget *child() const { return m_child; }
    // Replaces what it holds (the old child is deleted), keeping its fade.
    void setChild(QWidget *child);
    // The animation's curved value: 0 hidden, 1 shown.
    double shown() const { return m_value.value(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    int childHeight(int width) const;
    void apply();

    QPointer<QWidget> m_child;
    bool m_hidden;
    bool m_fold;
    QPointF m_slide;
    MvValueAnim m_value;
    QGraphicsOpacityEffect *m_opacity = nullptr;
};

// The zen controls: the limit pill, the given subtasks switch, the timer toggle and the exit.
struct ZenControlsOptions {
    int shownLimit = 0;
    int focusCount = 0;
    bool showTimer = true;
    QWidget *subtasksSwitch = nullptr;
    std::function<void(int)> setLimit;
    std::function<void()> toggleTimer;
    std::function<void()> exit;
};
QWidget *workflowZenControls(const ZenControlsOptions &options, QWidget *parent = nullptr);

} // namespace zidurez
