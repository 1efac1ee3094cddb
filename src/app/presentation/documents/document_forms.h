#pragma once

// The form in which the user edits the details of an existing document (title, status, urgency,
// favourite mark, tags, linked tasks and groups). Every change is kept as a local form draft at once
// and saved through the controller's document field update; a draft made on another version, or a
// newer server copy arriving over unsaved changes, waits for the user's review.

#include "app/core/json.h"
#include "app/core/shared_completion.h"
#include "app/models/task_document.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zidurez {

class MvTextController;
class MvTextField;
class TextAutosaver;
class TextAutosaverRegistry;
class Clock;
class ZidurezController;

class DocumentMetadataForm : public QWidget {
    Q_OBJECT
public:
    enum class Section { tags, tasks, groups };

    DocumentMetadataForm(ZidurezController *controller, TaskDocument document, QWidget *parent = nullptr);
    ~DocumentMetadataForm() override;

    // ---- what the user does
    void setTitleText(const QString &text);
    // "base:pending" ... or "custom:" and a custom status id.
    void chooseStatus(const QString &value);
    void chooseUrgency(const QString &value);
    void toggleFavorite();
    void toggle(Section section, const QString &id);
    void reviewed();
    QCoro::Task<> discardDraft();
    void close();

    // ---- what the form holds
    QString titleText() const;
    const QString &status() const { return m_status; }
    const std::optional<QString> &customStatusId() const { return m_customStatusId; }
    const QString &urgency() const { return m_urgency; }
    bool favorite() const { return m_favorite; }
    const QStringList &ids(Section section) const;
    const TaskDocument &baseDocument() const { return m_core->document; }
    bool restoring() const { return m_restoring; }
    bool draftReadFailed() const { return m_draftReadFailed; }
    bool draftConflict() const { return m_draftConflict; }
    bool busy() const { return m_busy; }
    const std::optional<QString> &saveError() const { return m_saveError; }
    const std::optional<QString> &message() const { return m_message; }
    TextAutosaver &autosaver() const { return *m_autosaver; }
    // The review panel shows: the draft was made on another version, or the server's copy moved on.
    bool reviewShown() const { return m_draftConflict || remoteChanged(); }
    bool remoteChanged() const;
    bool canAutosave() const;
    bool available() const;

    // The canonical text the autosaver compares and saves.
    QString formSnapshot() const;
    static QString documentSnapshot(const TaskDocument &document);
    // The changed fields against the base document; `title` is none when the title is unchanged.
    DocumentPatch metadataPatch(std::optional<QString> title) const;

    // The shown dialog's parts, for the screen's owner.
    static constexpr double kNarrow = 600;
    // Lays the form out as the sheet of a narrow window (smaller insets, a grab handle) or as a card.
    void setNarrow(bool narrow);
    bool narrow() const { return m_narrow; }
    // The organisation card's width from which linked tasks and groups stand side by side.
    static constexpr int kPairMinWidth = 600;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // What a save needs after the form has gone: the version changes are measured against, the base
    // of a restored draft and the last draft write.
    struct Core {
        TaskDocument document;
        std::optional<Json> restoredBase;
        std::optional<SharedCompletion<void>> draftWrite;
    };
    static bool ownsDocument(const ZidurezController *controller, const TaskDocument &document);
    QCoro::Task<> restoreDraft();
    void edited(bool debounced = false);
    void persistDraft();
    void autosave(bool debounced);
    void controllerChanged();
    void adopt(const TaskDocument &copy);
    std::optional<TaskDocument> liveCopy() const;
    QString ownerId() const;
    QString formTitle() const;
    Json draftFields() const;
    Json draftBase() const;
    void newAutosaver(const QString &saved);
    void rebuild();
    void buildFrame();
    QWidget *choices(Section section);
    void refreshChoices(Section section);
    QWidget *reviewPanel();
    void refreshFooter();
    static QCoro::Task<> trackDraftWrite(QCoro::Task<bool> write, SharedCompletion<void> done,
                                         QPointer<DocumentMetadataForm> self);
    static QCoro::Task<bool> saveStep(QPointer<DocumentMetadataForm> self, std::shared_ptr<Core> core,
                                      QPointer<ZidurezController> controller, QString documentId, QString snapshot);

    QPointer<ZidurezController> m_controller;
    std::shared_ptr<Core> m_core;
    QString m_documentId;
    MvTextController *m_title = nullptr;
    std::shared_ptr<TextAutosaver> m_autosaver;
    std::unique_ptr<TextAutosaverRegistry> m_ownRegistry;
    std::unique_ptr<Clock> m_ownClock;
    std::optional<QString> m_saveError;
    QString m_status;
    QString m_urgency;
    std::optional<QString> m_customStatusId;
    bool m_favorite = false;
    QStringList m_groupIds;
    QStringList m_taskIds;
    QStringList m_tagIds;
    QHash<int, QString> m_queries;
    bool m_busy = false;
    bool m_restoring = true;
    bool m_draftReadFailed = false;
    bool m_draftConflict = false;
    bool m_reviewHeld = false;
    std::optional<QString> m_message;
    bool m_closed = false;

    MvTextField *m_titleField = nullptr;
    QWidget *m_unavailable = nullptr;
    QWidget *m_frame = nullptr;
    class QVBoxLayout *m_bodyLayout = nullptr;
    class QVBoxLayout *m_dynamicLayout = nullptr;
    class QHBoxLayout *m_headerButtons = nullptr;
    class QHBoxLayout *m_footerLayout = nullptr;
    QHash<int, class QVBoxLayout *> m_choiceLists;
    QHash<int, class MvTextLabel *> m_choiceSummaries;
    QHash<int, MvTextField *> m_choiceSearch;
    QHash<int, QWidget *> m_choiceBoxes;
    class QVBoxLayout *m_propertiesLayout = nullptr;
    QWidget *m_organization = nullptr;
    class QHBoxLayout *m_headerLayout = nullptr;
    bool m_narrow = false;
    class QBoxLayout *m_choicePair = nullptr;
    QWidget *m_autosaveIndicator = nullptr;
};

// Shows the form of a document in a dialog and waits for it to close.
QCoro::Task<> showDocumentMetadataForm(QWidget *context, QPointer<ZidurezController> controller, TaskDocument document);

} // namespace zidurez
