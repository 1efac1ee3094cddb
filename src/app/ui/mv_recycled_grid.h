#pragma once

// A grid of tiles in rows of a few columns of which only the rows in the visible part of the
// enclosing scroll area exist as widgets: a long list costs the tiles of one screen, and a change of
// the entries (a search, a filter) makes only the tiles that come into view. The tiles of a row share
// the height of the tallest; a row not measured yet counts as tall as the rows measured so far, and
// the rows on screen keep their place when a row above them turns out to be of another height.
// Tab and Shift+Tab go from tile to tile past the visible part, the tile holding the keyboard focus
// stays while it scrolls away, and a tile is kept on its entry by the entry's key.

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QScrollArea;

namespace zidurez {

class MvRecycledGrid : public QWidget {
    Q_OBJECT
public:
    struct Model {
        std::function<int()> count;
        std::function<QString(int index)> key;
        // What the tile of an entry shows, in short: a tile whose signature changed is made again.
        std::function<QString(int index)> signature;
        std::function<QWidget *(int index, QWidget *parent)> make;
    };

    explicit MvRecycledGrid(Model model, QWidget *parent = nullptr);

    // The entries changed: they are read again and the tiles in view laid out.
    void reset();
    void setColumns(int columns);
    int columns() const { return m_columns; }
    void setSpacing(int horizontal, int vertical);
    // Every tile is made again when it is next placed (the tiles' looks or language changed).
    void forgetTiles();
    // The widget the tiles follow in the keyboard focus chain.
    void setTabAnchor(QWidget *anchor) { m_anchor = anchor; }

    int count() const { return int(m_keys.size()); }
    // Tiles made since the grid was built.
    int tilesMade() const { return m_made; }
    // The tile now showing entry `index`, if it has one.
    QWidget *tileAt(int index) const;
    // The entry a tile shows (-1 for another widget).
    int indexOf(const QWidget *tile) const;
    // Scrolls the enclosing area until entry `index` is in view and returns its tile.
    QWidget *reveal(int index);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    struct Tile {
        QWidget *widget = nullptr;
        QString signature;
        // When it was last placed, for dropping the tiles least recently seen.
        quint64 used = 0;
    };
    struct Measured {
        int width = -1;
        int height = 0;
    };

    void findArea();
    int tileWidth() const;
    int rowCount() const;
    // The height a row is taken at: its tiles' measured heights, else the estimate; rowHeights()
    // takes it again for every row.
    int rowHeight(int row) const;
    int rowHeightOf(int row) const;
    void rowHeights();
    void measured(const QString &key, int width, int height);
    void positions();
    // The rows in or over the visible part, in the grid's own coordinates.
    std::pair<int, int> rowsInView() const;
    // The tile of entry `index`, made (again) when it has none or its signature changed.
    QWidget *take(int index);
    // Measures the tiles of `row`; true when the row's height changed.
    bool measureRow(int row);
    void place();
    void setRangeNow();
    void prune(const QSet<QString> &placed);
    int estimate() const;

    Model m_model;
    int m_columns = 1;
    int m_hSpacing = 12;
    int m_vSpacing = 12;
    std::vector<QString> m_keys;
    QHash<QString, int> m_indexOf;
    std::vector<int> m_tops;
    std::vector<int> m_rowHeights;
    QHash<QString, Tile> m_tiles;
    QHash<QString, Measured> m_heights;
    QPointer<QScrollArea> m_area;
    QPointer<QWidget> m_viewport;
    QPointer<QWidget> m_anchor;
    QList<QWidget *> m_chain;
    quint64 m_placements = 0;
    // The height a row not measured yet counts with: the mean of the tiles measured at one width.
    int m_estimate = 0;
    int m_sampleWidth = -1;
    qint64 m_sampleSum = 0;
    int m_samples = 0;
    int m_made = 0;
    bool m_placing = false;
};

} // namespace zidurez
