#pragma once

#include "app/core/shared_completion.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QGridLayout;
class QLabel;
class QProgressBar;
class QScrollArea;

namespace zidurez {

class MvButton;
class MvDialogRoute;
class MvIconButton;
class MvTextController;
class MvTextField;
class TaskScheduleController;
class ZidurezController;

// The schedule dialog's card. Every change of a field is stored at once as the form draft, one save
// after the other in the order of the edits; the dialog closes only once the last edit is stored
// (or the task can no longer be edited), and an unconfirmed write is reviewed and settled here.
class TaskScheduleDialog : public QWidget {
    Q_OBJECT
public:
    TaskScheduleDialog(ZidurezController *controller, QString taskId, QString title, std::optional<QString> initialDay,
                       std::function<void()> close, QWidget *parent = nullptr);
    ~TaskScheduleDialog() override;

    // "2025-03-05" shows as "05/03/2025"; any other text as it is.
    static QString shownDate(const QString &day);
    // A typed "05/03/2025" is the day "2025-03-05"; any other text passes as it is.
    static QString typedDate(const QString &text);
    // What keeps the typed date from being a day, said so that it can be mended ("12/31/2026" has
    // no month 31); none for a day, typed either way, and for an empty field.
    static std::optional<QString> dateProblem(const QString &text);

    TaskScheduleController *holder() const { return m_holder; }
    MvTextController *dateText() const { return m_date; }
    MvTextController *timeText() const { return m_time; }
    MvTextController *zoneText() const { return m_zone; }
    MvTextController *durationText() const { return m_duration; }
    bool loaded() const { return m_loaded; }
    bool dirty() const { return m_dirty; }
    bool closing() const { return m_closing; }
    const std::optional<QString> &notice() const { return m_notice; }
    // The message line as shown: the dialog's notice, else the holder's message.
    QString messageText() const;
    MvButton *mainButton() const { return m_main; }
    MvButton *reloadButton() const { return m_reload; }
    MvButton *useCurrentButton() const { return m_useCurrent; }
    MvButton *retryDraftButton() const { return m_retryDraft; }

    // What the user's actions run; each is also wired to its button.
    void editField(MvTextController *text, const QString &value);
    void draftStep();
    void requestClose();
    void runLoad();
    void runMain();
    void runReload();
    void runUseCurrent();
    // Completes once every draft save asked for so far has ended; true when the last one stored.
    QCoro::Task<bool> draftsSettled() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    // Shows what is wrong with a typed date that is no day; false when the date is one.
    bool refuseMalformedDate();
    void placeFields();
    void fillFromHolder();
    void pickDate();
    void pickTime();
    static QCoro::Task<> loadStep(QPointer<TaskScheduleDialog> self);
    static QCoro::Task<> draftLink(QPointer<TaskScheduleDialog> self, SharedCompletion<bool> previous,
                                   SharedCompletion<bool> mine, qint64 generation, QString date, qint64 minutes,
                                   QString durationText, QString time, QString zone);
    static QCoro::Task<> saveStep(QPointer<TaskScheduleDialog> self);
    static QCoro::Task<> reloadStep(QPointer<TaskScheduleDialog> self);
    static QCoro::Task<> useCurrentStep(QPointer<TaskScheduleDialog> self);
    static QCoro::Task<> applyStep(QPointer<TaskScheduleDialog> self);
    static QCoro::Task<> closeStep(QPointer<TaskScheduleDialog> self);
    static QCoro::Task<> pickDateStep(QPointer<TaskScheduleDialog> self);
    static QCoro::Task<> pickTimeStep(QPointer<TaskScheduleDialog> self);

    TaskScheduleController *m_holder = nullptr;
    QString m_title;
    std::optional<QString> m_initialDay;
    std::function<void()> m_close;
    MvTextController *m_date = nullptr;
    MvTextController *m_time = nullptr;
    MvTextController *m_zone = nullptr;
    MvTextController *m_duration = nullptr;
    SharedCompletion<bool> m_chain;
    qint64 m_chainGeneration = 0;
    bool m_loaded = false;
    bool m_dirty = false;
    bool m_closing = false;
    bool m_syncing = false;
    bool m_closed = false;
    std::optional<QString> m_notice;

    QLabel *m_heading = nullptr;
    MvIconButton *m_closeButton = nullptr;
    QLabel *m_unavailable = nullptr;
    QWidget *m_loadBox = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_loadMessage = nullptr;
    MvButton *m_retryLoad = nullptr;
    QWidget *m_form = nullptr;
    QWidget *m_actions = nullptr;
    QScrollArea *m_body = nullptr;
    QWidget *m_fieldsBox = nullptr;
    QGridLayout *m_fieldsGrid = nullptr;
    bool m_twoColumns = false;
    MvTextField *m_dateField = nullptr;
    MvTextField *m_timeField = nullptr;
    MvTextField *m_zoneField = nullptr;
    MvTextField *m_durationField = nullptr;
    MvIconButton *m_pickDate = nullptr;
    MvIconButton *m_pickTime = nullptr;
    QLabel *m_message = nullptr;
    MvButton *m_retryDraft = nullptr;
    QLabel *m_remote = nullptr;
    MvButton *m_cancel = nullptr;
    MvButton *m_reload = nullptr;
    MvButton *m_useCurrent = nullptr;
    MvButton *m_main = nullptr;
};

// Opens the schedule dialog of a task over the blurred window and completes when it closes.
// `initialDay` ("YYYY-MM-DD") is proposed when the task has no stored draft or pending write.
QCoro::Task<> showTaskScheduleDialog(QWidget *context, ZidurezController *controller, QString taskId, QString title,
                                     std::optional<QString> initialDay = std::nullopt);

} // namespace zidurez
