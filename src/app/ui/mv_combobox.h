#pragma once

#include "app/ui/mv_menu.h"
#include "app/ui/mv_pressable.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace zidurez {

class MvTextController;
class MvTextField;

// The entries that match a query: every token of the lower-cased query (split at white space) must
// occur in the lower-cased label or description. Entries without a value or not enabled never match.
// The input order is kept.
QList<MvMenuItem> mvComboFilter(const QString& query, const QList<MvMenuItem>& items);

// The text the create row offers for a query, or none: the trimmed query, unless it is empty or some
// entry with a value (enabled or not) has that label (trimmed, case-insensitive).
std::optional<QString> mvComboCreateQuery(const QString& query, const QList<MvMenuItem>& items);

// The scroll offset that shows row `active` of fixed height `rowHeight` in a viewport of `viewport`
// scrolled to `offset` (the offset itself when the row is already in view).
double mvComboScrollFor(int active, double rowHeight, double offset, double viewport);

// A filled 8 × 8 circle with 3 of margin on its left and right, for the front of an entry.
QWidget* mvComboDot(const QColor& color);

// One row of a combobox list (also used by quick open and contact suggestions). It never takes the
// keyboard focus, so the search field keeps it.
class MvComboRow : public MvPressable {
    Q_OBJECT
public:
    MvComboRow(const MvMenuItem& item, bool active, bool selected, QWidget* parent = nullptr);

    const MvMenuItem& item() const { return m_item; }
    bool isActiveRow() const { return m_active; }
    bool isSelected() const { return m_selected; }
    QColor targetBackground() const;

    QSize sizeHint() const override;

protected:
    void paintSurface(QPainter& painter, const QRectF& rect, const MvPressState& state) override;
    void activeChanged() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    MvMenuItem m_item;
    bool m_active;
    bool m_selected;
    QPointer<QWidget> m_leading;
    QPointer<QWidget> m_trailing;
};

struct MvComboPanelOptions {
    QList<MvMenuItem> items;
    QVariant selected;
    // When given, it alone decides which rows are selected (a multi-choice panel).
    std::optional<QVariantList> selectedValues;
    QWidget* header = nullptr; // owned by the panel
    bool sheet = false;
    std::optional<double> width;
    std::optional<QString> searchHint;
    QString emptyText;
    std::function<void(const QVariant&)> onSelect;
    std::function<void(const QString&)> onCreate;
    std::function<std::optional<QString>(const QString&)> createLabel;
    std::function<void()> onClose;
};

// The searchable list at the heart of the combobox choosers: a search field over the filtered entries
// and an optional create row, driven by the arrow keys, Enter and Escape as well as the mouse.
class MvComboPanel : public QWidget {
    Q_OBJECT
public:
    explicit MvComboPanel(MvComboPanelOptions options, QWidget* parent = nullptr);
    ~MvComboPanel() override;

    // Live changes from the owner (a multi-choice pop-up rebuilt after a toggle).
    void setItems(QList<MvMenuItem> items);
    void setSelectedValues(std::optional<QVariantList> values);

    QString query() const;
    void setQuery(const QString& query);
    int activeIndex() const { return m_active; }
    int rowCount() const;
    QList<MvMenuItem> filtered() const;
    std::optional<QString> createQuery() const;
    // Every row of the list is this high: hRow, plus 12 when any entry has a description.
    double rowHeight() const;
    MvTextField* searchField() const { return m_field; }
    QAbstractScrollArea* results() const;
    // The label of the create row for the current query.
    QString createRowLabel() const;
    // The panel's height for its width and the rows now shown (outside a sheet).
    int naturalHeight() const;
    // Lays the panel out again after its header changed size.
    void refreshLayout();
    // The rows built now (those in view).
    QList<MvComboRow*> shownRows() const;

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Results;
    MvComboRow* buildRow(int index, QWidget* parent);
    bool onKey(int key);
    void queryChanged();
    void rebuild();
    void choose(int index);
    void scrollToActive();
    void relayout();
    void sizeChanged();

    MvComboPanelOptions m_options;
    int m_active = 0;
    MvTextController* m_query = nullptr;
    MvTextField* m_field = nullptr;
    QWidget* m_search = nullptr;
    QWidget* m_line = nullptr;
    Results* m_results = nullptr;
    class QLabel* m_empty = nullptr;
    QPointer<QWidget> m_header;
    int m_searchTop = 0;
};

// Shows the single-choice pop-up anchored at `context` and answers the chosen value, or none.
// With `onCreate`, the create row first closes the pop-up and then calls it with the typed text.
QCoro::Task<std::optional<QVariant>> showMvCombobox(QWidget* context, QList<MvMenuItem> items,
                                                        QVariant selected,
                                                        std::function<void(const QString&)> onCreate,
                                                        std::optional<QString> searchHint, QString emptyText);

struct MvMultiComboOptions {
    QString emptyText;
    QList<MvMenuItem> items;
    // Notifies (a `changed()` signal) after each change of the selection or of the live entries.
    QPointer<QObject> listenable;
    std::function<void(const QVariant&)> onToggle;
    std::optional<QString> searchHint;
    std::function<QList<MvMenuItem>()> selection;
    QString title;
    std::function<std::optional<QString>(const QString&)> createLabel;
    std::function<QList<MvMenuItem>()> liveItems;
    std::function<void(const QString&)> onCreate;
    // A choice closes the pop-up: for a form that lists what was chosen beside the field, where the
    // pop-up, growing with its own chips, would cover the fields below.
    bool closeOnToggle = false;
};

// Relays a `changed()` signal of any state holder to a function.
class MvChangeRelay : public QObject {
    Q_OBJECT
public:
    MvChangeRelay(QObject* source, std::function<void()> onChanged, QObject* parent);

public slots:
    void fire();

private:
    std::function<void()> m_onChanged;
};

// A multi-choice pop-up opens anchored from a window this wide; narrower windows get a bottom sheet.
bool mvMultiComboIsSheet(double windowWidth);

// Shows the multi-choice pop-up (or sheet) and completes when it has closed. Toggling closes it only
// with `closeOnToggle`.
QCoro::Task<> showMvMultiCombobox(QWidget* context, MvMultiComboOptions options);

// The field of a combobox: a row with an optional leading widget, the text and a chevron.
class MvComboField : public MvPressable {
    Q_OBJECT
public:
    MvComboField(bool borderless, QWidget* parent = nullptr);

    // `isHint`: the text stands for "nothing chosen" and is drawn faint.
    void setText(const QString& text, bool isHint);
    // Takes ownership (null for none).
    void setLeading(QWidget* leading);
    void setLeadingIcon(std::optional<MvGlyph> icon);
    QString text() const { return m_text; }
    bool isHint() const { return m_isHint; }
    bool isBorderless() const { return m_borderless; }
    QWidget* leading() const { return m_leading; }
    std::optional<MvGlyph> leadingIcon() const { return m_icon; }
    QColor textColor() const;

    QSize sizeHint() const override;

protected:
    void paintSurface(QPainter& painter, const QRectF& rect, const MvPressState& state) override;

private:
    bool m_borderless;
    QString m_text;
    bool m_isHint = true;
    QPointer<QWidget> m_leading;
    std::optional<MvGlyph> m_icon;
    MvColorAnim m_fill;
    MvColorAnim m_border;
};

// The single-choice combobox field: shows the chosen entry and opens the searchable pop-up.
class MvCombobox : public QWidget {
    Q_OBJECT
public:
    explicit MvCombobox(QList<MvMenuItem> items = {}, QWidget* parent = nullptr);

    void setItems(QList<MvMenuItem> items);
    void setValue(const QVariant& value);
    QVariant value() const { return m_value; }
    void setOnChanged(std::function<void(const QVariant&)> onChanged) { m_onChanged = std::move(onChanged); }
    void setHint(const QString& hint);
    void setSearchHint(std::optional<QString> hint) { m_searchHint = std::move(hint); }
    void setEmptyText(const QString& text) { m_emptyText = text; }
    void setOnCreate(std::function<void(const QString&)> onCreate) { m_onCreate = std::move(onCreate); }

    MvComboField* field() const { return m_field; }
    // The last entry whose value equals the current value, or null.
    const MvMenuItem* currentItem() const;
    void open();

protected:
    void resizeEvent(QResizeEvent* event) override;

public:
    QSize sizeHint() const override;

private:
    static QCoro::Task<> run(QPointer<MvCombobox> self);
    void refresh();

    QList<MvMenuItem> m_items;
    QVariant m_value;
    std::function<void(const QVariant&)> m_onChanged;
    QString m_hint;
    std::optional<QString> m_searchHint;
    QString m_emptyText;
    std::function<void(const QString&)> m_onCreate;
    MvComboField* m_field;
};

// The multi-choice combobox field: a bordered field that opens the multi-choice pop-up.
class MvMultiCombobox : public QWidget {
    Q_OBJECT
public:
    MvMultiCombobox(MvMultiComboOptions options, std::function<QList<MvMenuItem>()> items, MvGlyph icon,
                    QString hint, QWidget* parent = nullptr);

    MvComboField* field() const { return m_field; }
    void open();

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    MvMultiComboOptions m_options;
    std::function<QList<MvMenuItem>()> m_items;
    MvComboField* m_field;
};

} // namespace zidurez
