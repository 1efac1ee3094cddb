#pragma once

// The Statuses section of the settings: the user's own custom statuses of one category at a time,
// created, renamed, recoloured, moved (arrows or dragging) and deleted through the controller, with
// the appearance picker (swatches, a custom colour and the searchable icon grid) and the catalogue
// functions both use.

#include "app/presentation/settings/settings_sections.h"

#include <QColor>
#include <QHash>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLineEdit;

namespace zidurez {

class AppContext;
class CustomStatus;
class GoogleCalendarController;
class GoogleCalendarSettingsCard;
class MvButton;
class MvColorDot;
class MvSegmentedBase;
class MvSliverReveal;
class MvTextController;
class MvTextField;
class StatusIconTile;
class StatusRow;
class StatusSwatch;
class StatusTile;

// The label of an icon of the catalogue in the active language; none for any other name.
std::optional<QString> statusIconLabel(const QString &name);
// The name of a swatch colour (compared exactly); any other text reads "Gray".
QString statusSwatchLabel(const QString &color);
// The colour a "#RRGGBB" text denotes (the first "#" removed, exactly six hexadecimal digits), fully
// opaque; `fallback` for an absent or unreadable text.
QColor statusHex(const std::optional<QString> &text, const QColor &fallback);
// "Pending", "In progress", or "Completed" for anything else.
QString statusCategoryLabel(const QString &category);
// The fourteen swatches, in display order.
const QStringList &statusSwatches();
// The icons whose label in the active language, a space and the name contain the folded query,
// in catalogue order; all of them for an empty query.
QStringList matchingStatusIcons(const QString &query);

// The colour and icon of a custom status: swatches, a custom "#RRGGBB" field and the icon grid with
// its search. It reports each choice (a colour or an icon, never both) and holds no status itself.
class StatusAppearancePicker : public QWidget {
    Q_OBJECT
public:
    using OnChange = std::function<void(std::optional<QString> color, std::optional<QString> icon)>;

    StatusAppearancePicker(const QString &color, const QString &icon, OnChange onChange,
                           std::function<void()> onClose, QWidget *parent = nullptr);
    ~StatusAppearancePicker() override;

    // The owner's values now; the hex field follows a new colour unless it already shows it.
    void setCurrent(const QString &color, const QString &icon);
    QString color() const { return m_color; }
    QString icon() const { return m_icon; }

    void setSearch(const QString &text);
    // The icons shown for the search now.
    QStringList shownIcons() const { return m_shown; }
    QString countText() const;
    // The custom colour field's submit: a "#" and six hexadecimal digits is reported as typed (trimmed),
    // anything else puts the current colour back.
    void submitHex(const QString &text);
    MvTextField *hexField() const { return m_hex; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applySearch();
    void refreshMarks();

    QString m_color;
    QString m_icon;
    OnChange m_onChange;
    MvTextController *m_hexText;
    MvTextController *m_searchText;
    MvTextField *m_hex;
    MvColorDot *m_dot;
    SettingsText *m_count;
    SettingsText *m_none;
    QList<StatusSwatch *> m_swatches;
    QList<StatusIconTile *> m_tiles;
    QStringList m_shown;
};

// The Statuses section.
class StatusesSettingsPanel : public SettingsPanel {
    Q_OBJECT
public:
    static constexpr const char *kNewPicker = "new";

    explicit StatusesSettingsPanel(ZidurezController *controller, QWidget *parent = nullptr);
    ~StatusesSettingsPanel() override;

    // The own statuses of a category by order, then name.
    std::vector<CustomStatus> inCategory(const QString &category) const;
    void refresh() override;

    QString category() const { return m_category; }
    void selectCategory(const QString &category);
    std::optional<QString> openPicker() const { return m_picker; }
    void togglePicker(const QString &which);
    QString newColor() const { return m_newColor; }
    QString newIcon() const { return m_newIcon; }
    bool creating() const { return m_creating; }

    // The controls' actions.
    QCoro::Task<> create();
    QCoro::Task<> remove(CustomStatus status);
    void move(const QString &id, int delta);
    // A drop of the row at `from` at `to` in the shown list.
    void reorder(int from, int to);
    void rename(const QString &id, const QString &name);
    void changeAppearance(const QString &id, std::optional<QString> color, std::optional<QString> icon);
    QStringList shownIds() const { return m_shownIds; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshNewForm();
    void replaceNewReveal(MvSliverReveal *reveal);
    static QCoro::Task<> createStep(QPointer<StatusesSettingsPanel> self, QString category, QString color, QString icon,
                                    QString name);

    QPointer<ZidurezController> m_controller;
    QString m_category = QStringLiteral("pending");
    std::optional<QString> m_picker;
    QString m_newColor = QStringLiteral("#7C3AED");
    QString m_newIcon = QStringLiteral("circle");
    bool m_creating = false;
    QStringList m_shownIds;
    std::optional<QString> m_dragId;
    // Where the drag's press was (global) and where the dragged row rests.
    QPoint m_dragFrom;
    QPoint m_dragRest;

    MvSegmentedBase *m_segments;
    SettingsCard *m_listCard;
    SettingsText *m_empty;
    MvAnimatedColumn *m_rows;
    QHash<QString, QPointer<StatusRow>> m_rowWidgets;
    SettingsCard *m_newCard;
    StatusTile *m_newTile;
    MvTextField *m_newName;
    MvTextController *m_newNameText;
    MvButton *m_add;
    MvSliverReveal *m_newReveal;
    QPointer<StatusAppearancePicker> m_newPicker;
};

// The Connections section: the external calendar card and the MCP assistants card.
class ConnectionsSettingsPanel : public SettingsPanel {
    Q_OBJECT
public:
    // `app` (the engine's context) gives the browser link opener and the change counter of the
    // Google Calendar connection; without it they are looked up from where the panel is shown.
    explicit ConnectionsSettingsPanel(ZidurezController *controller, AppContext *app = nullptr,
                                      QWidget *parent = nullptr);
    ~ConnectionsSettingsPanel() override;

    // The panel's own Google Calendar controller: none without a server account (demo, task window).
    GoogleCalendarController *googleCalendar() const { return m_googleCalendar.get(); }
    GoogleCalendarSettingsCard *googleCalendarCard() const { return m_googleCard; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    AppContext *context() const;

    QPointer<ZidurezController> m_controller;
    QPointer<AppContext> m_app;
    std::unique_ptr<GoogleCalendarController> m_googleCalendar;
    GoogleCalendarSettingsCard *m_googleCard = nullptr;
};

} // namespace zidurez
