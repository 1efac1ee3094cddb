#pragma once

// A column of rows of which only those in or near the visible part of the enclosing scroll area
// exist as widgets: a long list costs the widgets of one screen, and a model change rebinds those
// few widgets instead of showing or hiding one per entry.

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QScrollArea;

namespace zidurez {

class MvRecycledList : public QWidget {
    Q_OBJECT
public:
    // What the list asks of its model. Rows of one kind share a height and stand in for each other;
    // a row is kept on its entry (and keyboard focus with it) by the entry's key.
    struct Model {
        std::function<int()> count;
        std::function<QString(int index)> key;
        std::function<int(int index)> kind;
        std::function<QWidget *(int kind, QWidget *parent)> make;
        // Shows entry `index` in a row made for its kind (called again for the same entry after a
        // change of the model: it should touch only what differs).
        std::function<void(QWidget *row, int index)> bind;
    };

    explicit MvRecycledList(Model model, QWidget *parent = nullptr);

    // The model changed: its entries are read again and the rows on screen bound to them.
    void reset();
    // Entries rows are kept for above and below the visible part, in pixels.
    void setOverscan(int pixels);
    // The widget the rows follow in the keyboard focus chain.
    void setTabAnchor(QWidget *anchor) { m_anchor = anchor; }

    int count() const { return int(m_kinds.size()); }
    // Row widgets made since the list was built.
    int rowsMade() const { return m_made; }
    // The row now showing entry `index`, if it has one.
    QWidget *rowAt(int index) const;
    // The entry a row shows (-1 for a spare row or another widget).
    int indexOf(const QWidget *row) const;
    // The top of entry `index` in the list (the list's height for `count()`).
    int rowTop(int index) const;
    // Scrolls the enclosing area until entry `index` is in view and returns its row.
    QWidget *reveal(int index);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct Bound {
        QWidget *row = nullptr;
        int index = -1;
        int kind = 0;
    };

    void _findArea();
    // Measures each kind's height on a row of that kind; true when one changed.
    bool _measure();
    void _positions();
    // Binds rows to the entries in view; `rebind` also binds again those kept on their entries.
    void _place(bool rebind);
    QWidget *_take(int kind);

    Model m_model;
    std::vector<int> m_kinds;
    std::vector<QString> m_keys;
    std::vector<int> m_tops;
    QHash<int, int> m_firstOfKind;
    QHash<int, int> m_heights;
    QHash<QString, Bound> m_bound;
    QHash<int, QList<QWidget *>> m_spare;
    QPointer<QScrollArea> m_area;
    QPointer<QWidget> m_viewport;
    QPointer<QWidget> m_anchor;
    // The anchor and the focusable rows in the order last set in the focus chain.
    QList<QWidget *> m_chain;
    int m_overscan = 120;
    int m_made = 0;
    int m_measuredWidth = -1;
    bool m_placing = false;
};

} // namespace zidurez
