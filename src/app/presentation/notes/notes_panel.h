#pragma once

// The notes panel of one task, document, group or sprint: its threads by day with their replies,
// the composer of a new note with its draft kept on the device, the inline reply, the edit of one's
// own note and deletion with undo. It owns no note data: the resource's NotesController has it.

#include "app/core/shared_completion.h"
#include "app/l10n/localization.h"
#include "app/models/workflow_note.h"
#include "app/state/notes/note_threads.h"

#include <QDate>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QVarLengthArray>
#include <QWidget>

#include <memory>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace zidurez {

class AppContext;
class MvIconButton;
class MvTextLabel;
class MvToast;
class NoteRichEditor;
class NotesController;
class ZidurezController;
struct NoteReplyNotice;

// The author of a note as the signed-in user reads it: "You", "Your AI", "<first word>'s AI", "AI",
// the name, the e-mail's local part or "User". Texts in the current translation.
QString noteAuthorLabel(const WorkflowNote &note, const std::optional<QString> &userId);

// The clock of a note's time: "9:05 AM" in English, "09:05" in Spanish.
QString noteClockText(const DateTime &time, Language language);
// The clock split for the thread card: the time and, when it has one, the period ("AM").
std::pair<QString, QString> noteClockParts(const QString &clock);

class NotesPanel : public QWidget {
    Q_OBJECT
public:
    // `context`: the engine the panel belongs to, for a panel that cannot reach it through its
    // window (a window without an engine view).
    NotesPanel(std::shared_ptr<NotesController> controller, bool sheet, std::optional<QString> focusNoteId,
               QWidget *parent = nullptr, AppContext *context = nullptr);
    ~NotesPanel() override;

    NotesController *notes() const { return m_controller.get(); }
    // The engine whose language and caches the panel uses.
    AppContext *appContext() const;
    // The language dates and clocks are written in.
    Language language() const;
    bool closeBlocked() const;
    bool composerHasText() const;
    int pendingSaves() const { return m_pendingSaves; }
    const QString &draft() const { return m_draft; }
    const std::optional<QString> &replyTo() const { return m_replyTo; }
    const std::optional<QString> &editingId() const { return m_editingId; }
    const QSet<QString> &expanded() const { return m_expanded; }
    bool focused() const { return m_focused; }
    // The header's summary line as plain text.
    QString summaryText() const;
    // Text typed in an edit or a reply whose note is no longer shown (its item left the workspace,
    // its notes can no longer be read, or the note was deleted): kept read-only with Copy and
    // Discard, and given back to its editor once the note is there again.
    struct HeldText {
        bool reply = false;
        // The note edited, or the root of the thread replied to.
        QString noteId;
        QString html;
    };
    const QList<HeldText> &held() const { return m_held; }
    NoteRichEditor *composerEditor() const;
    NoteRichEditor *replyEditor() const;
    NoteRichEditor *editEditor() const;
    QScrollArea *scrollArea() const { return m_scroll; }
    // How many thread entries were built since the panel opened (entries are reused by key, and a
    // long list builds the ones far from view only as they come near it).
    int entriesBuilt() const { return m_entriesBuilt; }

    // ---- what the controls call
    void sync();
    void startReply(const NoteThread &thread);
    void cancelReply();
    QCoro::Task<> sendReply(NoteThread thread);
    void startEdit(const WorkflowNote &note, std::optional<QString> html = std::nullopt);
    QCoro::Task<> saveEdit(WorkflowNote note);
    void cancelEdit();
    void deleteNote(const WorkflowNote &note);
    // Takes each "Note deleted" toast away once its deletion left the undo window.
    void dropStaleUndo();
    // A composer built now takes the keyboard focus.
    bool composerTakesFocus() const;
    void expand(const QString &rootId);
    void onDraftChanged(const QString &html);
    QCoro::Task<> submit();
    void resetComposer(const QString &draft);
    void requestClose();

signals:
    void closeRequested();
    void closeBlockedChanged(bool blocked);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    friend class NotesPanelBuilder;
    // What a thread's entry was built from; it is built again only when this differs.
    struct EntryMark {
        NoteThread thread;
        std::optional<DateTime> day;
        QVarLengthArray<quint16, 8> flags;
        QStringList errors;
        bool operator==(const EntryMark &other) const;
    };
    void build();
    void rebuild();
    void rebuildHeader();
    // The summary for `live` notes shown of which `fresh` are new.
    QString summaryText(int live, int fresh) const;
    void rebuildNotices();
    // Keeps what was typed in `editor` when there is something worth keeping, and closes it.
    void holdEditor(bool reply);
    // Opens the editor of a held text whose note is shown again.
    void restoreHeld();
    void rebuildHeld();
    void heldChanged();
    static QCoro::Task<> discardHeld(QPointer<NotesPanel> self, bool reply, QString noteId);
    void rebuildComposer(bool fresh);
    void rebuildList();
    void focusThreadOnce(const std::vector<NoteThread> &threads);
    void placePinnedHeader();
    void scrollToEntry(const QString &key, int attempt);
    void animateScroll(int target);
    void showTooLong();
    static QCoro::Task<> runDraftSave(QPointer<NotesPanel> self, std::shared_ptr<NotesController> controller,
                                      QString html, int generation, SharedCompletion<void> done);
    void discardUnsaved();
    // Whether the composer may send now, its text aside.
    bool composerReady() const;
    // A send that could not take `text`: it goes back into the composer, before what was typed since.
    void takeBackSent(const QString &text);
    bool otherActionsUncertain() const;
    std::optional<QString> userId() const;
    void takeEditors(QWidget *entry);
    void placeInList(const QList<QWidget *> &order);
    bool menusAllowed() const;
    void showEntryMenus(QWidget *entry) const;
    // Shows or hides the actions menus of the entries just `built`, or of every entry when whether
    // menus show has changed since the last time.
    void syncEntryMenus(const QList<QWidget *> &built);
    // Makes the entry a slot stands for (returns the entry when it is built already).
    QWidget *buildEntry(const QString &key);
    void buildVisibleEntries();
    QDate today() const;

    std::shared_ptr<NotesController> m_controller;
    QPointer<AppContext> m_context;
    bool m_sheet = false;
    std::optional<QString> m_focusNoteId;
    NoteThreadOrder m_order;
    std::optional<QString> m_replyTo;
    std::optional<QString> m_editingId;
    QString m_editHtml;
    QString m_replyInitial;
    QSet<QString> m_expanded;
    bool m_focused = false;

    // Composer.
    QString m_draft;
    SharedCompletion<void> m_lastSave;
    int m_pendingSaves = 0;
    int m_generation = 0;
    bool m_sawLoading = false;
    bool m_draftReadFailed = false;
    bool m_discardAccepted = false;
    std::optional<QString> m_composerNotice;
    // The text a send took from the composer, until the controller holds it.
    std::optional<QString> m_sendingDraft;
    // Sent again while a send was still taking its text.
    bool m_submitAgain = false;

    // Widgets.
    QWidget *m_handle = nullptr;
    QWidget *m_header = nullptr;
    MvTextLabel *m_title = nullptr;
    QWidget *m_summary = nullptr;
    MvIconButton *m_close = nullptr;
    QWidget *m_notices = nullptr;
    QList<HeldText> m_held;
    QWidget *m_heldBox = nullptr;
    // What the held box was last built from.
    QString m_heldShown;
    // What the notices were last built from: a refresh that changes none of it keeps them, and the
    // keyboard on their buttons.
    QString m_noticesShown;
    QWidget *m_body = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    QWidget *m_composer = nullptr;
    QPointer<QWidget> m_composerRow;
    QPointer<NoteRichEditor> m_composerEditor;
    QPointer<NoteRichEditor> m_replyEditor;
    QPointer<NoteRichEditor> m_editEditor;
    QWidget *m_pinned = nullptr;
    QHash<QString, QWidget *> m_entries;
    QHash<QString, EntryMark> m_entryMarks;
    QHash<QString, QWidget *> m_dayHeaders;
    QWidget *m_empty = nullptr;
    QWidget *m_stateBox = nullptr;
    QWidget *m_parking = nullptr;
    // The widget that had the keyboard inside an editor parked by a rebuild: it gets it back once
    // the editor stands in the list again.
    QPointer<QWidget> m_parkedFocus;
    bool m_lastBlocked = false;
    std::optional<bool> m_menusShown;
    // The actions menus of the entries built, so a change of whether they show finds them at once.
    QList<QPointer<MvIconButton>> m_menuButtons;
    bool m_building = false;
    bool m_wasLoading = false;
    bool m_appRebuildQueued = false;
    int m_entriesBuilt = 0;
    // The opacity each note was last shown at, so a rebuilt block eases from it.
    QHash<QString, double> m_noteOpacity;
    // The toast whose "Edit again" works through this panel.
    QPointer<MvToast> m_actionToast;
    // The "Note deleted" toasts by note, shown or waiting to come back: each Undo goes with its
    // deletion's undo window.
    QHash<QString, QPointer<MvToast>> m_undoToasts;
};

// The notes panel with its own NotesController, made for the resource and disposed with the panel.
class OwnedNotesPanel : public QWidget {
    Q_OBJECT
public:
    OwnedNotesPanel(ZidurezController *controller, QString resourceType, QString resourceId, bool sheet,
                    std::optional<QString> focusNoteId, QWidget *parent = nullptr, AppContext *context = nullptr);
    ~OwnedNotesPanel() override;
    NotesPanel *panel() const { return m_panel; }
    bool blocked() const { return m_blocked; }

signals:
    void closeRequested();

private:
    std::shared_ptr<NotesController> m_controller;
    NotesPanel *m_panel = nullptr;
    bool m_blocked = false;
};

} // namespace zidurez
