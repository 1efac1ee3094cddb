#pragma once

// The Sync section of the settings: how the local-first machinery stands (the sync message, the
// realtime link), the queued actions that wait for the user's review, the task and document changes
// still kept on this device, what the user typed in changes the server refused, and the changes
// the queue dropped. Every card is drawn from the
// controller on each notification; the conflict card and the schedule review keep their own state
// while their operation stays listed.

#include "app/core/json.h"
#include "app/data/kept_draft.h"
#include "app/data/pending_operation.h"
#include "app/presentation/settings/settings_sections.h"
#include "app/ui/mv_button.h"

#include <QHash>
#include <QList>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace zidurez {

class TaskScheduleController;

// The sentence that explains a refused (denied) or parked change.
QString deniedChangeLabel(const ZidurezController &controller, const PendingOperation &operation);

// The sentence that says which typing the server refused and why.
QString keptDraftLabel(const KeptDraft &kept);
// What the toast says the moment typing is kept.
QString keptDraftNotice(const std::vector<KeptDraft> &kept);
// All their texts, for the clipboard.
QString keptDraftsText(const std::vector<KeptDraft> &kept);

// One button of a review card.
struct SyncButton {
    QString label;
    MvButtonVariant variant = MvButtonVariant::secondary;
    MvButtonSize size = MvButtonSize::md;
    std::optional<MvGlyph> icon;
    bool enabled = true;
    bool busy = false;
    QString key;
    std::function<void()> action;

    bool sameLook(const SyncButton &other) const;
};

// One line of a review card.
struct SyncItem {
    enum class Kind { text, panel, buttons, swatch };
    enum class Style { title, body, small };
    Kind kind = Kind::text;
    QString text;
    Style style = Style::body;
    SettingsInk ink = SettingsInk::text;
    QString key;
    int gapAbove = 0;
    QList<SyncButton> buttons;
    // A swatch: a circle of `diameter` px in `color` (the faint text colour when none), before the
    // text, or after it when `swatchAfter`.
    std::optional<QColor> color;
    int diameter = 14;
    bool swatchAfter = false;

    static SyncItem line(QString text, Style style = Style::body, SettingsInk ink = SettingsInk::text, QString key = {});
    static SyncItem row(QList<SyncButton> buttons);
    bool sameLook(const SyncItem &other) const;
};

// A card drawn from a list of lines; the lines are laid out again only when what they show changes.
class SyncBlock : public QWidget {
    Q_OBJECT
public:
    // `outlined`: a 1-px border with 18 px of inner space instead of the raised section box.
    explicit SyncBlock(bool outlined = false, QWidget *parent = nullptr);
    void setItems(QList<SyncItem> items);
    const QList<SyncItem> &items() const { return m_items; }
    // The texts shown, top to bottom (for a reader and the tests).
    QStringList texts() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_outlined;
    QVBoxLayout *m_body;
    QList<SyncItem> m_items;
};

// A task or document edit that the server's copy overtook: the comparison and its resolution.
class SyncConflictCard : public SyncBlock {
    Q_OBJECT
public:
    SyncConflictCard(ZidurezController *controller, QString operationId, QWidget *parent = nullptr);

    QCoro::Task<> inspect();
    QCoro::Task<> resolve(QString choice);
    // "Reload remote" gives up the device's draft, so it asks first.
    QCoro::Task<> reloadAfterConfirm();
    // The server side holds only the keys the draft changes, in the draft's order.
    static Json comparison(const std::optional<Json> &view, const QString &side);
    static QString show(const Json &value);
    void copyDraft();

    const std::optional<Json> &view() const { return m_view; }
    const std::optional<QString> &error() const { return m_error; }
    bool busy() const { return m_busy; }

private:
    void rebuild();

    QPointer<ZidurezController> m_controller;
    QString m_operationId;
    std::optional<Json> m_view;
    std::optional<QString> m_error;
    bool m_busy = false;
};

// A queued schedule write of a task whose outcome is unknown, compared with the server's schedule.
class SyncScheduleReview : public SyncBlock {
    Q_OBJECT
public:
    SyncScheduleReview(ZidurezController *controller, PendingOperation operation, QWidget *parent = nullptr);
    ~SyncScheduleReview() override;

    void setOperation(PendingOperation operation);
    TaskScheduleController &review() const { return *m_review; }
    // "Not specified" for an absent or empty value; the day of a "dueDate" date-time.
    static QString field(const Json &map, const char *key);

private:
    void rebuild();
    QCoro::Task<> refreshSchedule();

    QPointer<ZidurezController> m_controller;
    PendingOperation m_operation;
    std::unique_ptr<TaskScheduleController> m_review;
};

class SyncSettingsPanel : public SettingsPanel {
    Q_OBJECT
public:
    enum class ReviewCard { focusTime, schedule, tagCreation, structure, taskCreation, cardReview, note };
    struct LogLine {
        QString key;
        QString text;
    };

    explicit SyncSettingsPanel(ZidurezController *controller, QWidget *parent = nullptr);

    static QString statusLine(const ZidurezController &controller);
    static QString wsLabel(const ZidurezController &controller);
    static QString gradeLabel(const Json &grade);
    static ReviewCard reviewCardFor(const PendingOperation &operation);
    // The 8 newest entries of the log, newest first.
    static QList<LogLine> logLines(const std::vector<Json> &log);
    static QString logText(const Json &entry);

    // The lines of the stateless cards.
    static QList<SyncItem> focusTimeItems(ZidurezController &controller, const PendingOperation &operation, QWidget *context);
    static QList<SyncItem> creationItems(ZidurezController &controller, const PendingOperation &operation);
    static QList<SyncItem> structureItems(ZidurezController &controller, const PendingOperation &operation);
    static QList<SyncItem> tagCreationItems(ZidurezController &controller, const PendingOperation &operation);
    // A note's send, edit or deletion: the item it was on, the text it carried with Copy, and, once
    // the item is gone, Discard, which ends the review.
    static QList<SyncItem> noteItems(ZidurezController &controller, const PendingOperation &operation, QWidget *context);
    static QList<SyncItem> savedChangeItems(ZidurezController &controller, const PendingOperation &operation, QWidget *context);
    static QList<SyncItem> keptDraftItems(ZidurezController &controller, const KeptDraft &kept, QWidget *context);
    // The creations that failed and wait for the user's Retry or Discard, in the order the workspace
    // lists their objects (those whose object is gone last); those still reviewed as an action of the
    // queue are left to that card.
    static QStringList failedCreations(const ZidurezController &controller);
    static QList<SyncItem> failedCreationItems(ZidurezController &controller, const QString &id);

    void refresh() override;

private:
    QWidget *reviewWidget(const QString &key, const PendingOperation &operation, ReviewCard card);
    QWidget *savedWidget(const QString &key, const PendingOperation &operation);

    QPointer<ZidurezController> m_controller;
    SettingsText *m_status;
    SettingsText *m_ws;
    QWidget *m_reviews;
    SettingsText *m_savedHeading;
    QWidget *m_saved;
    SettingsText *m_logHeading;
    QWidget *m_log;
    SettingsText *m_error;
    QHash<QString, QPointer<QWidget>> m_cards;
};

} // namespace zidurez
