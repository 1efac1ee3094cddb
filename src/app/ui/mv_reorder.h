#pragma once

#include "app/ui/mv_motion.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QPointF>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QGraphicsOpacityEffect;

namespace zidurez {

class MvReorderItem;

// What a scope shares with the items below it.
struct MvReorderRecord {
    int generation = 0;
    // True from a measured change until the end of the frame that lays the new order out.
    bool pending = false;
    bool reduced = false;
    std::function<bool()> suppress;
    QList<QPointer<MvReorderItem>> boxes;
    // Where each row was seen (window coordinates) just before the change.
    QHash<QString, QPointF> positions;
    QSet<QString> entering;

    bool suppressed() const { return suppress && suppress(); }
};

// Wraps a region whose rows (MvReorderItem) slide from where they were to their new places when the
// region is rebuilt in a new order. Tell it the new order with setItems() *before* moving the rows:
// it measures where every row is seen, and once the new layout is in place each moved row is drawn at
// its old place and slides to the new one (FLIP).
class MvReorderScope : public QWidget {
    Q_OBJECT
public:
    explicit MvReorderScope(QWidget* child = nullptr, QWidget* parent = nullptr);
    ~MvReorderScope() override;

    void setChild(QWidget* child);
    QWidget* child() const { return m_child; }
    void setItems(const QStringList& ids);
    QStringList items() const { return m_items; }
    // While it answers true (a drag in progress), changes are not animated.
    void setSuppress(std::function<bool()> suppress);

    // Whether a scope lies above `context` (scopes switched to pass-through do not count).
    static bool exists(const QWidget* context);
    static MvReorderScope* of(const QWidget* context);

    MvReorderRecord& record() { return *m_record; }
    std::shared_ptr<MvReorderRecord> sharedRecord() const { return m_record; }
    // A scope that lets items see the scope above it instead (a list's own scope under an outer one).
    void setPassThrough(bool passThrough) { m_passThrough = passThrough; }
    bool isPassThrough() const { return m_passThrough; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void endOfFrame();

    QPointer<QWidget> m_child;
    QStringList m_items;
    std::shared_ptr<MvReorderRecord> m_record = std::make_shared<MvReorderRecord>();
    bool m_passThrough = false;
    bool m_endQueued = false;
};

// One row of a reorderable region. The item is what the layout places; the row is shown at the item's
// place plus the running slide, clipped to the item's height while it grows in or shrinks away, and
// faded by its opacity. The item owns the row (the row lives beside the item in the item's parent).
class MvReorderItem : public QWidget {
    Q_OBJECT
public:
    static constexpr Duration slideDuration = std::chrono::milliseconds(250);
    static constexpr Duration lifeDuration = std::chrono::milliseconds(250);

    MvReorderItem(const QString& id, QWidget* row, bool enter = false, QWidget* parent = nullptr);
    ~MvReorderItem() override;

    QString id() const { return m_id; }
    QWidget* row() const { return m_row; }
    // Replaces the row (the old one is deleted).
    void setRow(QWidget* row);
    // Gives the row up without deleting it, for a row that moves on to another owner; it stays where
    // it is until that owner places it.
    QWidget* takeRow();
    // The height an item without a row takes (a row not built yet).
    void setUnbuiltHeight(int height);
    // A row far from view may rest: hidden, while the item keeps its place at the row's height. It
    // shows again where the item is once it no longer rests.
    void setRowResting(bool resting);
    bool rowResting() const { return m_resting; }
    bool isExiting() const { return m_exiting; }
    void setExiting(bool exiting);
    void setOnExited(std::function<void()> onExited) { m_onExited = std::move(onExited); }

    // The motion now.
    QPointF translation() const;
    double progress() const { return m_slide.value(); }
    double sizeFactor() const { return m_size; }
    double opacity() const { return m_opacity; }
    bool isSliding() const { return m_slide.isRunning(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

    // Starts a slide when the scope measured a change this item has not considered yet.
    void considerSlide();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void attach();
    void firstResolution();
    void startExit();
    void lifeStep();
    void placeRow();
    int rowHeightFor(int width) const;
    MvReorderRecord* record() const;

    QString m_id;
    QPointer<QWidget> m_row;
    bool m_enter;
    bool m_exiting = false;
    bool m_resolved = false;
    bool m_exitReported = false;
    std::function<void()> m_onExited;
    // Shared with the scope, so an item torn down after its scope still finds it.
    std::shared_ptr<MvReorderRecord> m_record;
    int m_considered = -1;
    int m_unbuiltHeight = 0;
    bool m_resting = false;
    QPointer<QWidget> m_watched;
    QPointF m_from;
    double m_size = 1;
    double m_opacity = 1;
    double m_laidOutFactor = 1;
    MvValueAnim m_slide;
    MvValueAnim m_life;
    QPointer<QGraphicsOpacityEffect> m_effect;
};

// A keyed row of an animated list.
struct MvKeyedWidget {
    QString key;
    QWidget* widget = nullptr;
};

// A list of keyed rows whose changes animate: moved rows slide, new rows grow in, removed rows stay as
// shrinking ghosts in their old places. Unless a scope lies above, the list provides its own.
class MvAnimatedChildren : public QWidget {
    Q_OBJECT
public:
    // Lays the placed items (rows and ghosts, in order) out in `host`; called after every change.
    using Builder = std::function<void(QWidget* host, const QList<MvReorderItem*>& placed)>;

    explicit MvAnimatedChildren(Builder builder, QWidget* parent = nullptr);
    ~MvAnimatedChildren() override;

    // Rows are matched by key; a widget given for a key already shown replaces that row.
    void setChildren(const QList<MvKeyedWidget>& children);
    void setSuppress(std::function<bool()> suppress);

    QStringList keys() const { return m_keys; }
    QList<MvReorderItem*> placedItems() const { return m_placed; }
    QStringList placedKeys() const;
    QStringList ghostKeys() const;
    QStringList enteringKeys() const { return QStringList(m_entering.begin(), m_entering.end()); }
    MvReorderItem* itemFor(const QString& key) const;
    QWidget* host() const { return m_host; }
    MvReorderScope* ownScope() const { return m_scope; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

    // How a row that is removed is found (a lazily built list may not have one).
    virtual QWidget* lastWidgetFor(const QString& key) const;
    // Makes the item of a key that is new to the list.
    virtual MvReorderItem* makeItem(const QString& key, int index, bool enter, QWidget* widget);
    void reconcile(const QStringList& newKeys, const QHash<QString, QWidget*>& widgets);
    void rebuild();

private:
    struct Ghost {
        QString key;
        std::optional<QString> after;
        QPointer<MvReorderItem> item;
    };
    void completeGhost(const QString& key);
    void clearGhosts();
    void dropItem(MvReorderItem* item);

    Builder m_builder;
    std::function<bool()> m_suppress;
    MvReorderScope* m_scope = nullptr;
    QWidget* m_host = nullptr;
    QStringList m_keys;
    QHash<QString, QPointer<MvReorderItem>> m_items;
    QList<Ghost> m_ghosts;
    QSet<QString> m_entering;
    QList<MvReorderItem*> m_placed;
};

// MvAnimatedChildren laid out as a column, each row stretched to the column's width.
class MvAnimatedColumn : public MvAnimatedChildren {
    Q_OBJECT
public:
    // `fillHeight`: as high as the space offered (rows at the top) instead of as high as its rows.
    explicit MvAnimatedColumn(bool fillHeight = false, QWidget* parent = nullptr);
};

// A column of rows built on demand by index: a row is built once it comes into the view of the scroll
// area around the list; until then its slot takes an estimated height. A removed row leaves a ghost
// only when it had been built.
class MvAnimatedSliverList : public MvAnimatedChildren {
    Q_OBJECT
public:
    using ItemBuilder = std::function<QWidget*(int index)>;

    explicit MvAnimatedSliverList(ItemBuilder itemBuilder, QWidget* parent = nullptr);

    void setKeys(const QStringList& keys);
    void setEstimatedRowHeight(int height) { m_estimate = height; }
    // The widget last built for a key, or null.
    QWidget* lastBuilt(const QString& key) const { return m_built.value(key); }
    bool isBuilt(const QString& key) const { return m_built.contains(key); }
    // Builds the rows whose slots lie in view (also done on scrolling and layout).
    void buildVisible();

protected:
    QWidget* lastWidgetFor(const QString& key) const override;
    MvReorderItem* makeItem(const QString& key, int index, bool enter, QWidget* widget) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void track(const QString& key, QWidget* widget);
    void watchScroll();

    ItemBuilder m_itemBuilder;
    int m_estimate = 44;
    QHash<QString, QPointer<QWidget>> m_built;
    QPointer<QWidget> m_watchedViewport;
    bool m_building = false;
};

// Shows a share of its child's height, from nothing (factor 0) to all of it (1 or more), clipping the
// rest; with no height left it is hidden.
class MvSliverReveal : public QWidget {
    Q_OBJECT
public:
    explicit MvSliverReveal(QWidget* child = nullptr, double factor = 1, QWidget* parent = nullptr);

    void setFactor(double factor);
    double factor() const { return m_factor; }
    QWidget* child() const { return m_child; }
    // The height it takes for a child of `childHeight`: childHeight × clamp(factor, 0, 1).
    static double extentFor(double childHeight, double factor);
    // The height it takes now.
    int extent() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The child's contents change its height (rows built as they scroll in, a table swapped): the
    // share shown follows, or the reveal keeps clipping to the old height.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int childHeight(int width) const;
    QPointer<QWidget> m_child;
    double m_factor;
};

} // namespace zidurez
