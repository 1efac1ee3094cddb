#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class QGraphicsOpacityEffect;

namespace zidurez {

class MvValueAnim;

// What an editor shows in its own place until it can be used (the read-only rendering of the
// content): the cover on the surface colour, faded in and out with the eased in-out cubic curve over
// 150 ms (none under reduced motion). While it is not shown, pointer events pass to the editor under it.
class EditorCoverLayer : public QWidget {
public:
    EditorCoverLayer(QWidget *cover, bool shown, QWidget *parent = nullptr);
    ~EditorCoverLayer() override;

    QWidget *cover() const { return m_cover; }
    bool shown() const { return m_shown; }
    // Moves towards shown or hidden; `fade` false gets there at once.
    void setShown(bool shown, bool fade = true);
    // The opacity drawn now (0 to 1).
    double opacity() const;
    // Top-aligned, the cover keeps the height it asks for and the layer clips it; else it fills the layer.
    void setTopAligned(bool topAligned);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();
    void stepped();

    QPointer<QWidget> m_cover;
    QGraphicsOpacityEffect *m_effect = nullptr;
    std::unique_ptr<MvValueAnim> m_fade;
    bool m_shown = true;
    bool m_topAligned = false;
};

} // namespace zidurez
