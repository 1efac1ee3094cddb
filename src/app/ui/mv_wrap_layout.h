#pragma once

#include <QLayout>
#include <QList>

namespace zidurez {

// Lays its items out in rows that wrap, with a gap between items and between rows; each row is
// aligned to the start, the centre or the end, or (Qt::AlignJustify) spread so that its first item
// starts it and its last ends it, the room left shared between the gaps.
class MvWrapLayout : public QLayout {
public:
    explicit MvWrapLayout(QWidget* parent = nullptr, int spacing = 8, int runSpacing = 8);
    ~MvWrapLayout() override;

    void setRowAlignment(Qt::Alignment alignment) { m_alignment = alignment; invalidate(); }
    // Where an item lower than its row stands in it: centred unless set to the top (fields whose
    // labels must stay level when one of them grows).
    void setItemAlignment(Qt::Alignment alignment) { m_itemAlignment = alignment; invalidate(); }
    // The gap between the items of a row (rows are runSpacing apart).
    int spacing() const override { return m_spacing; }
    void setSpacing(int spacing) override { m_spacing = spacing; invalidate(); }

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    int doLayout(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    int m_spacing;
    int m_runSpacing;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    Qt::Alignment m_itemAlignment = Qt::AlignVCenter;
};

} // namespace zidurez
