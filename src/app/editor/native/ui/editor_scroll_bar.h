#pragma once

#include <QScrollBar>

#include <optional>

namespace zidurez {

// A scroll bar of the editor that paints again only when what it shows changes: content that grows or
// shrinks by a little (a row in a long document, a column in a wide table) moves the handle by less
// than a pixel.
class EditorScrollBar : public QScrollBar {
public:
    EditorScrollBar(Qt::Orientation orientation, QWidget *parent);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Look {
        QRect handle;
        bool atStart = false;
        bool atEnd = false;
        bool operator==(const Look &o) const { return handle == o.handle && atStart == o.atStart && atEnd == o.atEnd; }
    };
    Look look() const;

    std::optional<Look> m_painted;
};

} // namespace zidurez
