#pragma once

// The floating navigation of windows narrower than 640: the four main views and "More" in a
// rounded bar with a moving highlight, and the round search button beside it.

#include "app/ui/mv_motion.h"
#include "app/ui/mv_pressable.h"
#include "app/ui/mv_tokens.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QPainter;

namespace zidurez {

class GlassPanel;
class OverlayBackdrop;
class WorkspaceFrame;

class CompactNavItem : public MvPressable {
    Q_OBJECT
public:
    explicit CompactNavItem(QWidget *parent = nullptr);
    void set(const QString &label, std::optional<MvGlyph> icon, bool active);
    QString label() const { return m_label; }
    bool active() const { return m_active; }
    // The scale at which the label is drawn so that it fits on one line (at most 1).
    double labelScale() const;

protected:
    void paintSurface(QPainter &painter, const QRectF &rect, const MvPressState &state) override;

private:
    QString m_label;
    std::optional<MvGlyph> m_icon;
    bool m_active = false;
    MvColorAnim m_fill{this};
    MvValueAnim m_iconScale{this, 1};
};

class CompactNavBar : public QWidget {
    Q_OBJECT
public:
    CompactNavBar(WorkspaceFrame *frame, QWidget *parent = nullptr);
    void refresh();
    QList<CompactNavItem *> items() const { return m_items; }
    // The highlighted slot (0..4), or none.
    std::optional<int> highlightedSlot() const { return m_slot; }
    double pillOpacity() const { return m_pillOpacity.target(); }
    double pillLeft() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void go(int view);
    void pressMore();

    QPointer<WorkspaceFrame> m_frame;
    QList<CompactNavItem *> m_items;
    std::optional<int> m_slot;
    MvValueAnim m_pillSlot;
    MvValueAnim m_pillOpacity;
};

class CompactSearchButton : public MvPressable {
    Q_OBJECT
public:
    explicit CompactSearchButton(QWidget *parent = nullptr);

protected:
    void paintSurface(QPainter &painter, const QRectF &rect, const MvPressState &state) override;

private:
    MvColorAnim m_fill{this};
};

// The bottom gradient and the row of bar and search button (reversed for left-handed users).
class CompactOverlay : public QWidget {
    Q_OBJECT
public:
    CompactOverlay(WorkspaceFrame *frame, QWidget *parent = nullptr);
    void refresh();
    // Zen mode's fade of the bar and the gradient behind it (see OverlayBackdrop::fade).
    void setFade(double opacity, bool passive);
    CompactNavBar *bar() const { return m_bar; }
    CompactSearchButton *searchButton() const { return m_search; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void paintGradient(QPainter &painter) const;

    QPointer<WorkspaceFrame> m_frame;
    OverlayBackdrop *m_backdrop = nullptr;
    CompactNavBar *m_bar = nullptr;
    CompactSearchButton *m_search = nullptr;
};

} // namespace zidurez
