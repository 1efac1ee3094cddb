#pragma once

// The building blocks of the settings panels (the raised card look, the section box, cards, rows and
// headings, palette-following texts) and the panels built only from them: Focus, the pace card of
// the General section and Data (export and import of the account's synced preferences).

#include "app/core/json.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_tokens.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QVBoxLayout;

namespace zidurez {

class MvAnimatedColumn;
class MvIconButton;
class MvSwitch;
class MvTicker;
class ZidurezController;

// The palette roles the settings draw text and glyphs with.
enum class SettingsInk { text, secondary, faint, accent, danger, warning };
QColor settingsInk(const ZidurezPalette &palette, SettingsInk ink);
// The danger red of failure texts.
inline constexpr QRgb kSettingsDanger = 0xFFD0443A;
// The warning amber of notices that ask for attention.
inline constexpr QRgb kSettingsWarning = 0xFFC98A1B;

// Text in a kit style whose colour is a palette role, taken again whenever the palette changes.
class SettingsText : public MvTextLabel {
    Q_OBJECT
public:
    // `maxLines` 0 wraps without limit.
    SettingsText(const QString &text, const MvTextStyle &style, SettingsInk ink, int maxLines = 0,
                 QWidget *parent = nullptr);
    void setInk(SettingsInk ink);
    SettingsInk ink() const { return m_ink; }
    // Lays the label out again only when the text differs.
    void setTextIfChanged(const QString &text);

protected:
    void changeEvent(QEvent *event) override;

private:
    void restyle();
    MvTextStyle m_base;
    SettingsInk m_ink;
};

// One glyph of the icon font in a palette role.
class SettingsGlyph : public QWidget {
    Q_OBJECT
public:
    SettingsGlyph(MvGlyph glyph, double size, SettingsInk ink, QWidget *parent = nullptr);
    void setInk(SettingsInk ink);
    void setGlyph(MvGlyph glyph);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MvGlyph m_glyph;
    double m_size;
    SettingsInk m_ink;
};

// A circular progress arc of `diameter` px turning on the clock, in the secondary text colour.
class SettingsSpinner : public QWidget {
    Q_OBJECT
public:
    explicit SettingsSpinner(int diameter, QWidget *parent = nullptr);
    ~SettingsSpinner() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_diameter;
    std::unique_ptr<MvTicker> m_ticker;
};

// The raised card look of the settings: surface fill, a 1-px line border, rounded corners and a soft
// shadow, stronger on dark palettes. `box` leaves room for the shadow inside the widget.
void paintSettingsCard(QPainter &painter, const QRectF &box, const ZidurezPalette &palette);
// The room around a card's box kept for its shadow.
QMargins settingsCardShadowRoom();
// The line between two rows of a card: the line colour at 55 % over the surface.
QColor settingsDivider(const ZidurezPalette &palette);

// The section box: the raised card look around widgets stacked top to bottom, aligned left.
class SettingsBox : public QWidget {
    Q_OBJECT
public:
    explicit SettingsBox(QWidget *parent = nullptr, int padding = 16, int spacing = 8);
    // Stretched to the box's width.
    void add(QWidget *widget);
    QVBoxLayout *body() const { return m_body; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_body;
};

// A standalone preference card: a title (weight 600) and a description on the left, a switch at
// the right.
class SettingsToggleCard : public SettingsBox {
    Q_OBJECT
public:
    SettingsToggleCard(const QString &title, const QString &description, QWidget *parent = nullptr);
    MvSwitch *toggle() const { return m_switch; }

private:
    MvSwitch *m_switch;
};

// The title of a section box or standalone card (weight 600) and its line below (12 pt).
QWidget *settingsBoxTitle(const QString &title, std::optional<QString> line, QWidget *parent);

// A titled card whose children are separated by thin dividers.
class SettingsCard : public QWidget {
    Q_OBJECT
public:
    explicit SettingsCard(const QString &title, std::optional<QString> subtitle = std::nullopt,
                          QWidget *parent = nullptr);
    void setTitle(const QString &title);
    void setSubtitle(std::optional<QString> subtitle);
    // Stretched to the card's width; a divider goes between it and the child before it.
    void addChild(QWidget *child);
    QVBoxLayout *childLayout() const { return m_children; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SettingsText *m_title;
    SettingsText *m_subtitle;
    QVBoxLayout *m_children;
};

// A label with an optional description and a control: the control at the right from 380 px of
// width, below the label column when narrower.
class SettingsRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 380;

    SettingsRow(const QString &label, std::optional<QString> description, QWidget *control,
                QWidget *parent = nullptr);
    void setLabel(const QString &label);
    void setDescription(std::optional<QString> description);
    QWidget *control() const { return m_control; }
    bool controlBeside() const { return width() >= kWideFrom; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int labelHeight(int width) const;
    void place();

    SettingsText *m_label;
    SettingsText *m_description;
    QPointer<QWidget> m_control;
};

// The title of a panel with its subtitle.
class SettingsHeading : public QWidget {
    Q_OBJECT
public:
    SettingsHeading(const QString &title, std::optional<QString> subtitle, QWidget *parent = nullptr);
};

// A row of a list inside a card: below the first row a divider runs along its top edge.
class SettingsListRow : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    void setFirst(bool first);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_first = true;
};

// A panel of the settings screen. The screen builds it when its section is chosen and calls
// refresh() on every notification of the controller; a panel updates its widgets in place, so typed
// text, focus and open pickers survive.
class SettingsPanel : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void refresh() {}
};

// A panel of widgets stacked top to bottom with the settings' spacing.
QVBoxLayout *settingsColumn(QWidget *owner, int spacing = 16);

class FocusFieldRow;

// The Focus section: Kanban subcategories and the fields task cards show, in their order.
class FocusSettingsPanel : public SettingsPanel {
    Q_OBJECT
public:
    explicit FocusSettingsPanel(ZidurezController *controller, QWidget *parent = nullptr);

    // The nine field keys in the stored order: texts that are known keys, first occurrence kept,
    // then the missing ones in the default order.
    static QStringList effectiveOrder(const Json &storedOrder);
    // The known field keys of the stored list.
    static QSet<QString> hiddenSet(const Json &storedHidden);
    static QString fieldLabel(const QString &key);

    void refresh() override;
    // The controls' actions.
    void move(int index, int delta);
    void setShown(const QString &field, bool shown);
    QStringList shownOrder() const { return m_order; }

private:
    QPointer<ZidurezController> m_controller;
    MvSwitch *m_subcategories;
    MvAnimatedColumn *m_rows;
    QHash<QString, QPointer<FocusFieldRow>> m_rowWidgets;
    QStringList m_order;
};

// The pace card: urgency lead time, personal memory and whether the user's own AI notes count.
class PaceSettingsCard : public SettingsCard {
    Q_OBJECT
public:
    explicit PaceSettingsCard(ZidurezController *controller, QWidget *parent = nullptr);

    // The stored threshold clamped to 1 … 30; 7 when absent or not an integer.
    static int threshold(const Json &stored);
    static QString daysLabel(int days);
    void refresh();
    void stepDays(int delta);
    void setCountOwnAiNotes(bool value);

private:
    static QCoro::Task<> writeCountOwnAiNotes(QPointer<ZidurezController> controller, bool value);

    QPointer<ZidurezController> m_controller;
    MvIconButton *m_fewer;
    MvIconButton *m_more;
    SettingsText *m_days;
    MvSwitch *m_memory;
    MvSwitch *m_countOwn;
};

// The Data section: the synced preferences copied to and pasted from the clipboard as JSON.
class DataSettingsPanel : public SettingsPanel {
    Q_OBJECT
public:
    explicit DataSettingsPanel(ZidurezController *controller, QWidget *parent = nullptr);

    // {"version": 1, "theme", "config"} indented by two spaces; config holds the eight shared keys.
    static QString exportJson(const ZidurezController &controller);
    // None when the import was applied, else the message to show.
    static QCoro::Task<std::optional<QString>> importJson(QPointer<ZidurezController> controller, QString text);
    static QString importFailure();

    void copySettings();
    // Runs the import dialog; completes when it has closed.
    QCoro::Task<> pasteSettings();

private:
    QPointer<ZidurezController> m_controller;
};

} // namespace zidurez
