#pragma once

// The settings screen: one modal dialog over the workspace with a header, the list of sections, the
// chosen section's panel and a footer that tells whether the last synced preference is being saved
// or failed. It holds no preference of its own: every panel reads the controller and the engine's
// device preference holders and writes through them, and the dialog refreshes in place on every
// notification of the controller. The General section is built here.

#include "app/presentation/settings/settings_sections.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace zidurez {

class AppContext;
class MvButton;
class MvChip;
class MvIconButton;
class MvSegmentedBase;
class SettingsSectionEntry;
class UiScale;
class ZidurezController;

class SettingsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCompactBelow = 700;
    static constexpr int kGeneral = 0;
    static constexpr int kFocus = 1;
    static constexpr int kReminders = 2;
    static constexpr int kStatuses = 3;
    static constexpr int kConnections = 4;
    static constexpr int kTrash = 5;
    static constexpr int kData = 6;
    static constexpr int kSync = 7;
    static constexpr int kProfile = 8;
    static constexpr int kVault = 9;

    // One entry of the section list.
    struct Section {
        MvGlyph icon;
        const char *label; // translated in the context "SettingsScreen"
        std::function<SettingsPanel *(SettingsScreen &screen)> make;
    };
    // The sections in index order.
    static const QList<Section> &sections();

    SettingsScreen(ZidurezController *controller, bool demo, int initialSection, AppContext *context,
                   QWidget *parent = nullptr);

    ZidurezController *controller() const;
    bool demo() const { return m_demo; }
    AppContext *appContext() const;

    int currentSection() const { return m_section; }
    // Shows another section; choosing one writes nothing.
    void selectSection(int index);
    SettingsPanel *panel() const { return m_panel; }
    // Narrower than 700 px: the compact section list.
    bool compact() const { return m_compact; }
    bool nativeEditorRevealed() const { return m_revealed; }
    void revealNativeEditor();

    QString footerText() const;
    bool footerFailed() const;
    // The one-line summary of the connection at the top of the General section.
    static QString connectionSummary(const ZidurezController &controller, bool demo);

    // Takes the controller's state again: the footer and the panel, in place.
    void refresh();
    // Closes the dialog that holds the screen.
    void close();

    QSize sizeHint() const override;
    // The dialog takes the height the window gives, not its content's.
    bool hasHeightForWidth() const override { return false; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showPanel();
    void updateCompact();
    // The header's, the section list's and the footer's own texts, in the language in force.
    void setFixedTexts();

    QPointer<ZidurezController> m_controller;
    // The session the dialog was opened in.
    qint64 m_sessionEpoch = 0;
    bool m_demo;
    QPointer<AppContext> m_context;
    int m_section;
    bool m_revealed = false;
    bool m_compact = false;
    QWidget *m_list = nullptr;
    QWidget *m_listScroll = nullptr;
    SettingsText *m_title = nullptr;
    SettingsText *m_subtitle = nullptr;
    MvIconButton *m_closeButton = nullptr;
    MvButton *m_done = nullptr;
    SettingsText *m_overline = nullptr;
    QList<SettingsSectionEntry *> m_entries;
    QScrollArea *m_content = nullptr;
    QPointer<SettingsPanel> m_panel;
    SettingsText *m_footer = nullptr;
};

// Opens the settings screen as a modal dialog over the window of `context` (a tap outside closes
// it); completes when the dialog has closed.
QCoro::Task<> showSettingsScreen(QWidget *context, ZidurezController *controller, bool demo, int initialSection,
                                 AppContext *app);

// Columns of the theme grid for the width it gets: 1 below 190, 2 below 500, else 3.
int settingsThemeColumns(int width);

// A size row: its label with the current value's label, and the choices as a segmented control
// (at least 420 px wide and at most six choices) or as chips.
class SettingsScaleRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSegmentedFrom = 420;

    SettingsScaleRow(const QString &label, std::function<void(double)> onChoose, QWidget *parent = nullptr);
    void setChoices(const QList<double> &choices, double current);
    bool segmented() const;
    MvSegmentedBase *segments() const { return m_segments; }
    QList<MvChip *> chips() const { return m_chips; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool segmentedAt(int width) const;
    void place();

    std::function<void(double)> m_onChoose;
    SettingsText *m_label;
    SettingsText *m_value;
    MvSegmentedBase *m_segments;
    QWidget *m_chipBox;
    QList<MvChip *> m_chips;
    QList<double> m_choices;
    double m_current = 1.0;
};

} // namespace zidurez
