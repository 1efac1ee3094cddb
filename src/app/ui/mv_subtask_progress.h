#pragma once

#include "app/ui/mv_ai_effect_source.h"
#include "app/ui/mv_motion.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;

namespace zidurez {

// The two timing curves of a progress change (t from 0 to 1 over 950 ms).
struct MvProgressMotion {
    // The fill and the count reach their new values at 85 % and rest there.
    static double fillAt(double t);
    // The bar swells from 4 to 6 within the first 18 %, holds, and is back at 4 at the end.
    static double heightAt(double t);
};

// The colours of a progress change made by an AI agent.
struct MvAiProgressColors {
    static QColor glow(bool dark);
    static QList<QColor> gradient(bool dark);
};

// Where changes made by an AI agent are looked up: the bar plays its AI look when the mark it takes
// is a subtask-progress one.
using MvProgressEffects = MvAiEffectSource;

struct MvProgressPaint {
    double fraction = 0;
    QColor fill;
    QColor track;
    bool ai = false;
    double t = 1;
    bool dark = false;
};

// Draws the bar: the track, the fill and, for an AI-made change, its glow, gradient and shimmer.
void mvPaintSubtaskProgress(QPainter& painter, QSizeF size, const MvProgressPaint& paint);

// The thin bar of a task's done subtasks. A change of the count glides over 950 ms while the bar
// swells and the shown count counts along; an AI-made change also glows and shimmers.
class MvSubtaskProgress : public QWidget {
    Q_OBJECT
public:
    static constexpr Duration duration = std::chrono::milliseconds(950);

    // Lays the bar out with its label; called on every frame with the values shown at that moment,
    // with the widget it answered last time (null at first) so it can update it in place.
    using Builder = std::function<QWidget*(QWidget* bar, int shownCount, double shownFraction, QWidget* previous)>;

    explicit MvSubtaskProgress(QWidget* parent = nullptr);
    ~MvSubtaskProgress() override;

    // The row's new values: a new identity shows them at once; a new count animates.
    void setValues(const QString& identity, int completed, int total);
    void setColors(const QColor& fill, const QColor& track);
    void setEffects(MvProgressEffects* effects, std::optional<QString> effectKey);
    void setBuilder(Builder builder);

    double targetFraction() const;
    double shownFraction() const;
    int shownCount() const;
    double barHeight() const;
    bool isAnimating() const { return m_anim.isRunning(); }
    bool aiLook() const { return isAnimating() && m_ai; }
    double t() const { return m_anim.value(); }
    QWidget* bar() const;
    // What assistive technology reads: "40%".
    QString valueText() const;

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Bar;
    void stop();
    void refresh();

    QString m_identity;
    bool m_hasValues = false;
    int m_completed = 0;
    int m_total = 0;
    QColor m_fill;
    QColor m_track;
    MvProgressEffects* m_effects = nullptr;
    std::optional<QString> m_effectKey;
    Builder m_builder;
    double m_fromFraction = 0;
    int m_fromCount = 0;
    bool m_ai = false;
    MvValueAnim m_anim;
    Bar* m_bar = nullptr;
    QPointer<QWidget> m_built;
};

} // namespace zidurez
