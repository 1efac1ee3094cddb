// The document reader: built once, then updated in place on every notification of the controller,
// so fields, pickers and the editor keep their state and focus.

#include "app/presentation/documents/document_reader.h"

#include "app/core/detach.h"
#include "app/editor/editor_chrome.h"
#include "app/editor/editor_keyboard_box.h"
#include "app/editor/native/codec/task_content_gate.h"
#include "app/editor/native/editor_flag.h"
#include "app/editor/native_content_view.h"
#include "app/editor/resource_editor.h"
#include "app/models/workflow_ref.h"
#include "app/presentation/canvas/embedded_pieces.h"
#include "app/presentation/common/create_failure_notice.h"
#include "app/presentation/documents/back_references_section.h"
#include "app/presentation/documents/document_organization.h"
#include "app/presentation/documents/resource_history.h"
#include "app/presentation/documents/resource_presence_badge.h"
#include "app/presentation/groups/group_dialogs.h"
#include "app/presentation/documents/paper_layout.h"
#include "app/presentation/documents/rich_content.h"
#include "app/presentation/task_tools/task_inline_fields.h"
#include "app/presentation/ui/zidurez_icon.h"
#include "app/presentation/zidurez_app/frame_chrome.h"
#include "app/presentation/zidurez_app/tab_navigator.h"
#include "app/state/flow/workflow_order.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/taskwindow/task_window_mirror.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_plain_label.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_menu.h"
#include "app/ui/mv_observable.h"
#include "app/ui/mv_toggle.h"
#include "app/ui/mv_tokens.h"
#include "app/ui/zidurez_palette.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zidurez {

namespace {

// Shows one document as a page, either filling a tab or inside a dialog, and lets a user with the
// right change its title, groups, tags, blocker and content. build() makes the lasting widgets
// once; after that the controller's change signal, the editor's signals and a few local events
// lead to refresh(), which reads the live document and passes it to the reason, content, header
// and body steps in that order. Edits go back through the controller, and the following
// notification brings the stored values to the page. The document given at construction supplies
// the id and the first title, so current data is looked up by resolved id. An onClose callback in
// the options marks the tab form, and sizing, closing and painting depend on it.
constexpr int kReaderContentWidth = 680;

// A paper page's header action with one of the application's line icons.
MvIconButton *readerAction(const QString &key, const QString &label, const QString &icon, std::function<void()> run,
                           QWidget *parent) {
    // The callback is moved into the button, so the caller's captures live as long as the button
    // does. Callers here therefore capture a QPointer to the reader and test it before use.
    MvIconButton *button = paperAction(new ZidurezIcon(icon, 15), label, std::move(run), parent);
    button->setObjectName(key);
    button->setAccessibleName(label);
    return button;
}

QFrame *readerDivider(QWidget *parent, int height) {
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(height);
    mvFollowPalette(line, QPalette::WindowText, [](const ZidurezPalette &palette) { return palette.rowLine(); });
    return line;
}

} // namespace


// The order matters: the title focus has to be known before build(), which hands it to the title
// widget, and the controller is connected only after build(), because refresh() uses the page's
// widgets without null checks. The last refresh() fills in the first state without waiting for a
// notification.
DocumentReader::DocumentReader(TaskDocument document, ZidurezController *controller, Options options, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_document(std::move(document)), m_options(std::move(options)) {
    setObjectName(QStringLiteral("document-reader"));
    if (m_options.tabGuard) {
        // The guard may outlive the reader: it then lets the tab go.
        QPointer<DocumentReader> weak(this);
        // The three answers differ once the reader is gone: closing is then allowed, while the two
        // draft questions say false. While it lives, closing is refused as long as
        // m_contentUnpersisted is set.
        m_options.tabGuard->canClose = [weak] { return !weak || !weak->m_contentUnpersisted; };
        m_options.tabGuard->strandedDraft = [weak] { return weak && weak->m_editor && weak->m_editor->strandedDraft(); };
        m_options.tabGuard->unsentDraft = [weak] { return weak && weak->m_editor && weak->m_editor->holdsUnsentDraft(); };
        // The guard has its callbacks now, and dropping the pointer means the reader cannot reach
        // a guard that was destroyed before it.
        m_options.tabGuard = nullptr;
    }
    if (m_controller) {
        m_focusTitle = m_controller->takeDocumentTitleFocus(m_document.id());
        m_controller->markDocumentViewed(m_controller->resolveTaskId(m_document.id()));
    }
    // Created before build() because callbacks made there emit its changed signal and
    // refreshContent() hands it to the editor. It is the single channel that asks the editor to
    // take the caret.
    m_focusRequest = new MvObservable(this);
    build();
    if (m_controller) connect(m_controller.data(), &ZidurezController::changed, this, &DocumentReader::refresh);
    refresh();
}

// The flush has to start in this body: the save callback holds a QPointer to the reader, which is
// cleared later in destruction, and it returns false once that pointer is null. Disconnecting
// first keeps a notification caused by the flush from calling refresh() on a reader that is being
// taken apart.
DocumentReader::~DocumentReader() {
    if (m_toolbarSlot) m_toolbarSlot->dispose();
    if (m_controller) disconnect(m_controller.data(), nullptr, this, nullptr);
    // The last typed reason is still saved.
    if (m_reason && m_reason->saver() && m_reason->saver()->dirty()) detach(m_reason->saver()->flush());
}

// Searches the controller's list and returns a copy, so the result stays valid when the list
// changes. It is empty without a controller, without a signed-in user, or when the id is no longer
// listed, and callers treat all three as an unavailable document.
std::optional<TaskDocument> DocumentReader::liveDocument() const {
    if (!m_controller || !m_controller->user()) return std::nullopt;
    const QString id = m_controller->resolveTaskId(m_document.id());
    for (const TaskDocument &document : m_controller->documents())
        if (document.id() == id) return document;
    return std::nullopt;
}

// Unlike liveDocument(), this gives an id even when the document is no longer listed. Callbacks
// ask for it at the moment they run, so a document that got its confirmed id after the page was
// built is still addressed correctly.
QString DocumentReader::liveId() const {
    return m_controller ? m_controller->resolveTaskId(m_document.id()) : m_document.id();
}

// Covers favourite, flow alert, groups, tags and blocker. A document whose creation is still
// pending fails the last test, so these stay read-only until it is confirmed; the title and the
// content are decided by separate checks in refreshHeader() and refreshContent().
bool DocumentReader::canEditMeta() const {
    if (!m_controller || !liveDocument()) return false;
    const QString id = liveId();
    return m_controller->canEditDocument(id) && m_controller->canMutateEntityMetadata() &&
           !m_controller->isCreatePending(id);
}

// Takes 60 percent of the window height within fixed limits: a window of 900 gives 540, one of 500
// would give 300 and is raised to 320, and one of 1200 would give 720 and is cut to 680.
int DocumentReader::inlineWebEditorHeight(int windowHeight) {
    return std::clamp(int(windowHeight * 0.6), 320, 680);
}

// A tab is sized by its host, so the default hint is enough there. A dialog asks for the window's
// height less 48, at least 320: 900 gives 852, and 300 would give 252 and becomes 320. When the
// reader is its own window, its height cannot feed its own hint, so 640 is used.
QSize DocumentReader::sizeHint() const {
    if (m_options.onClose) return QWidget::sizeHint();
    const int height = window() && window() != this ? window()->height() - 48 : 640;
    return {int(std::lround(MvTokens::px(this, 760))), std::max(320, height)};
}

// The new row is parented to whatever m_page points at during the call. build() relies on this and
// points m_page at the scrolled body while it makes the rows.
QWidget *DocumentReader::row(const QString &key, const QString &label, QWidget *value, QWidget *trailing) {
    auto *box = new PaperPropRow(label, nullptr, value, trailing, m_page);
    box->setObjectName(key);
    return box;
}

// Makes the lasting widgets and wires their callbacks, leaving visibility and most values to
// refresh(). The notes button, the group and tag fields and the content view are not made here,
// because they depend on an id or a right that can change; only their containers are. Callbacks
// hold the reader through a QPointer, since some run after an await or from a widget that may act
// late.
void DocumentReader::build() {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    QPointer<DocumentReader> self(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    // "Document unavailable": removed, access lost or nobody signed in.
    m_unavailable = new MvDialog(tr("Document unavailable"), this);
    m_unavailable->setObjectName(QStringLiteral("document-unavailable"));
    m_unavailable->setTone(MvTone::violet);
    m_unavailable->setMaxWidth(420);
    m_unavailable->setBodyText(tr("This document is no longer available."));
    auto *unavailableClose = new MvButton(tr("Close"));
    unavailableClose->setObjectName(QStringLiteral("document-unavailable-close"));
    unavailableClose->setVariant(MvButtonVariant::ghost);
    unavailableClose->setSize(MvButtonSize::md);
    unavailableClose->setOnPressed([self] {
        if (self) self->close();
    });
    // The card and m_page share the outer layout, and refresh() shows exactly one of them.
    m_unavailable->setActions({unavailableClose});
    outer->addWidget(m_unavailable);

    m_page = new QWidget(this);
    m_page->setObjectName(QStringLiteral("document-reader-page"));
    outer->addWidget(m_page);
    auto *pageLayout = new QVBoxLayout(m_page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);

    // The title: edited in place when allowed.
    m_title = new InlineDocumentTitle(m_document.title(), m_focusTitle, [self] {
        // Enter in the title of a just-created document moves on to its content.
        if (self && self->m_focusTitle && self->m_editor) emit self->m_focusRequest->changed();
    }, [self](QString text) -> QCoro::Task<bool> {
        // Reporting false tells the title field that nothing was saved, which is the truthful
        // answer when the reader or the controller is gone.
        if (!self || !self->m_controller) co_return false;
        DocumentPatch patch;
        patch.title = text;
        auto write = self->m_controller->updateDocumentFields(self->liveId(), patch);
        co_return co_await std::move(write);
    }, m_page);
    m_title->setObjectName(QStringLiteral("document-reader-title"));
    m_title->nameMissingStorageOf(m_controller);
    auto *titleBox = new QWidget(m_page);
    auto *titleLayout = new QVBoxLayout(titleBox);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(0);
    m_title->setParent(titleBox);
    titleLayout->addWidget(m_title);
    // A second, selectable title for readers without the right to edit it. refreshHeader() shows
    // either this label or the editable title, and keeps the label's text current in both cases.
    m_plainTitle = mvPlainLabel(QString(), 21, palette.text, titleBox, 600);
    m_plainTitle->setObjectName(QStringLiteral("document-reader-title-text"));
    m_plainTitle->setTextInteractionFlags(Qt::TextSelectableByMouse);
    titleLayout->addWidget(m_plainTitle);

    // Header actions beside the eyebrow and the title.
    QList<QWidget *> actions;
    m_presence = new ResourcePresenceBadge(m_controller, QStringLiteral("document"), liveId(), false, 2, m_page);
    actions << m_presence;
    // An empty holder, because the notes button is bound to one id and refreshHeader() replaces it
    // when the shown id changes.
    m_notesBox = new QWidget(m_page);
    auto *notesLayout = new QHBoxLayout(m_notesBox);
    notesLayout->setContentsMargins(0, 0, 0, 0);
    actions << m_notesBox;
    // Below 480 the more menu leaves the header for a labelled button in the body.
    const auto moreFace = [](QWidget *parent) {
        return [parent](std::function<void()> open) -> QWidget * {
            auto *button = new MvButton(DocumentReader::tr("More options"), parent);
            button->setObjectName(QStringLiteral("document-more"));
            button->setVariant(MvButtonVariant::ghost);
            button->setSize(MvButtonSize::sm);
            button->setLeading(new ZidurezIcon(QStringLiteral("more-vertical"), 16));
            button->setToolTip(DocumentReader::tr("More options"));
            button->setAccessibleName(DocumentReader::tr("More options"));
            button->setOnPressed(std::move(open));
            return button;
        };
    };
    // The parent is captured by value here because m_page is pointed at the body further down.
    // Reading the member when the face is made could give a different widget.
    m_moreHeader = new MvMenuButton({}, [parent = m_page](std::function<void()> open) -> QWidget * {
        return readerAction(QStringLiteral("document-more"), DocumentReader::tr("More options"),
                            QStringLiteral("more-vertical"), std::move(open), parent);
    }, m_page);
    m_moreHeader->setObjectName(QStringLiteral("document-more-menu-header"));
    m_moreHeader->setMenuWidth(240);
    m_moreHeader->setOnSelected([self](const QVariant &value) {
        if (self) self->runMore(value.toString());
    });
    actions << m_moreHeader;
    m_expand = readerAction(QStringLiteral("document-expand"), tr("Open in tab"), QStringLiteral("maximize"), [self] {
        if (!self || !self->m_options.onOpenInTab) return;
        // The current document is fetched rather than the one given at construction, so the tab
        // opens with its latest fields and confirmed id. If it is gone, nothing happens and the
        // dialog stays.
        const std::optional<TaskDocument> live = self->liveDocument();
        if (!live) return;
        // The callback is copied before the dialog is popped, because popping may destroy the
        // reader and its options. The call after it uses local values only.
        const std::function<void(TaskDocument)> open = self->m_options.onOpenInTab;
        if (MvDialogRoute *route = MvDialogRoute::of(self)) route->pop();
        open(*live);
    }, m_page);
    actions << m_expand;
    m_close = readerAction(QStringLiteral("document-close"), m_options.onClose ? tr("Close tab") : tr("Close"),
                           QStringLiteral("x"), [self] {
                               if (self) self->close();
                           }, m_page);
    actions << m_close;

    auto *body = new QWidget();
    body->setObjectName(QStringLiteral("document-reader-body"));
    m_layout = new QVBoxLayout(body);
    // The spacing set on the next line is part of the read-only note's placement, which subtracts
    // it from the wanted gap of 4; changing it is therefore followed there without another edit.
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(2);
    body->setAutoFillBackground(false);
    // The paper page: the header, a divider, then the body in the centred column, on one sheet.
    // The inline editor shows its toolbar in the dock at the page's bottom edge.
    m_toolbarSlot = new EditorToolbarSlot(this);
    PaperModal::Options paper;
    paper.asPage = bool(m_options.onClose);
    paper.fullBleedBody = true;
    paper.eyebrow = tr("DOCUMENT");
    paper.actions = actions;
    paper.titleWidget = titleBox;
    paper.body = new PaperColumn(body);
    paper.dock = new EditorToolbarDock(m_toolbarSlot);
    paper.maxWidth = 760;
    // Made inside the page, so the header's widgets move into it within one window: a widget moved
    // from one window into another walks the whole focus chain of the one it leaves, which is every
    // widget the workspace shows.
    m_paper = new PaperModal(std::move(paper), m_page);
    m_paper->setObjectName(QStringLiteral("document-paper"));
    m_eyebrow = m_paper->eyebrowLabel();
    m_eyebrow->setObjectName(QStringLiteral("document-eyebrow"));
    m_scroll = m_paper->scrollArea();
    pageLayout->addWidget(new EditorToolbarScope(m_toolbarSlot, m_paper, m_page), 1);
    // From here m_page stands for the scrolled body, because row() parents to it. It must be
    // restored before build() ends: refresh() shows and hides m_page, and with the body left in it
    // the header and paper would remain beside the unavailable card.
    QWidget *savedPage = m_page;
    m_page = body;

    // A creation that failed: its error, Retry and Discard.
    m_createFailed = new QWidget(body);
    m_createFailed->setObjectName(QStringLiteral("document-create-failed"));
    auto *failedLayout = new QHBoxLayout(m_createFailed);
    failedLayout->setContentsMargins(0, 0, 0, 12);
    failedLayout->setSpacing(8);
    m_createError = mvPlainLabel(QString(), MvText::small(QColor()).size, QColor::fromRgb(0xD0443A), m_createFailed);
    failedLayout->addWidget(m_createError, 1);
    auto *retry = new MvButton(tr("Retry"), m_createFailed);
    retry->setObjectName(QStringLiteral("document-create-retry"));
    retry->setVariant(MvButtonVariant::ghost);
    retry->setSize(MvButtonSize::sm);
    retry->setOnPressed([self] {
        // The id is resolved when the button is pressed, not when it is built. The result of the
        // retry is not awaited; the row follows the controller's state at the next refresh.
        if (self && self->m_controller) detach(self->m_controller->retryCreate(self->liveId()));
    });
    failedLayout->addWidget(retry);
    auto *discard = new MvButton(tr("Discard"), m_createFailed);
    discard->setObjectName(QStringLiteral("document-create-discard"));
    discard->setVariant(MvButtonVariant::ghost);
    discard->setSize(MvButtonSize::sm);
    discard->setOnPressed([self] {
        if (!self || !self->m_controller) return;
        // The reader is passed as a parameter instead of being captured: a coroutine lambda's
        // captures die with the temporary lambda, while its parameters are kept in the coroutine
        // frame across the await. The pointer is tested again afterwards because discarding can
        // take the page away.
        detach([](QPointer<DocumentReader> reader) -> QCoro::Task<> {
            auto discarded = reader->m_controller->discardCreate(reader->liveId());
            co_await std::move(discarded);
            if (reader) reader->close();
        }(self));
    });
    failedLayout->addWidget(discard);
    m_layout->addWidget(m_createFailed);

    // Groups and tags: fields made again when the document's id or the right to change them moves.
    m_groupsSlot = new QWidget(body);
    (new QVBoxLayout(m_groupsSlot))->setContentsMargins(0, 0, 0, 0);
    m_groupsRow = row(QStringLiteral("document-field-groups"), tr("Groups"), m_groupsSlot);
    m_layout->addWidget(m_groupsRow);
    m_tagsSlot = new QWidget(body);
    (new QVBoxLayout(m_tagsSlot))->setContentsMargins(0, 0, 0, 0);
    m_tagsRow = row(QStringLiteral("document-field-tags"), tr("Tags"), m_tagsSlot);
    m_layout->addWidget(m_tagsRow);

    // The more menu moves here below 480 wide.
    m_moreBody = new MvMenuButton({}, moreFace(body), body);
    m_moreBody->setObjectName(QStringLiteral("document-more-menu-body"));
    m_moreBody->setMenuWidth(240);
    m_moreBody->setOnSelected([self](const QVariant &value) {
        if (self) self->runMore(value.toString());
    });
    m_layout->addWidget(m_moreBody, 0, Qt::AlignLeft);

    // The blocker and its reason.
    auto *blockedValue = new QWidget(body);
    auto *blockedLayout = new QHBoxLayout(blockedValue);
    blockedLayout->setContentsMargins(0, 0, 0, 0);
    blockedLayout->setSpacing(8);
    m_blocked = new MvSwitch(false, blockedValue);
    m_blocked->setObjectName(QStringLiteral("document-blocked"));
    blockedLayout->addWidget(m_blocked);
    m_blockedText = mvPlainLabel(QString(), 13, palette.textSecondary, blockedValue);
    m_blockedText->setWordWrap(false);
    blockedLayout->addWidget(m_blockedText, 1);
    m_layout->addWidget(row(QStringLiteral("document-field-blocker"), tr("Blocker"), blockedValue));
    m_reasonBlock = new QWidget(body);
    auto *reasonLayout = new QVBoxLayout(m_reasonBlock);
    reasonLayout->setContentsMargins(0, 8, 0, 0);
    reasonLayout->setSpacing(4);
    reasonLayout->addWidget(mvPlainLabel(tr("Blocker reason or impact"), 12, palette.textSecondary, m_reasonBlock));
    // Starts from the live reason, since the document passed in may be older. A missing document
    // and a missing reason both become an empty text.
    const QString reason = liveDocument() ? liveDocument()->blockingReason().value_or(QString()) : QString();
    // Input is cut to its first 500 UTF-16 units, so a pasted text of 512 loses its last 12. The
    // save callback looks up the id when it runs and answers false if the reader or controller is
    // gone.
    m_reason = new InlineAutosaveField(
        InlineAutosaveField::Options{
            .fieldKey = QStringLiteral("document-blocking-reason-field"),
            .value = reason,
            .errorMessage = tr("Couldn't save the blocker reason."),
            .hint = tr("E.g. Waiting on a decision or approval to continue."),
            .minLines = 2,
            .inputFormatters = {[](const QString &text) { return text.left(500); }},
            .onSave = [self](QString text) -> QCoro::Task<bool> {
                if (!self || !self->m_controller) co_return false;
                DocumentPatch patch;
                patch.blockingReason = text;
                auto write = self->m_controller->updateDocumentFields(self->liveId(), patch);
                co_return co_await std::move(write);
            }},
        m_reasonBlock);
    m_reason->setObjectName(QStringLiteral("document-blocking-reason"));
    reasonLayout->addWidget(m_reason);
    // Stands in for the field when the user may not edit; refreshBody() shows one of the two, and
    // only while the document is blocked.
    m_reasonText = mvPlainLabel(QString(), 13, palette.textSecondary, m_reasonBlock);
    m_reasonText->setObjectName(QStringLiteral("document-blocking-reason-text"));
    reasonLayout->addWidget(m_reasonText);
    m_layout->addWidget(m_reasonBlock);

    // The items that mention this document.
    m_backReferences = new BackReferencesSection(m_controller, QStringLiteral("document"), liveId(),
                                                 [self](const QString &type, const QString &id) {
                                                     if (self) self->openReference(type, id);
                                                 },
                                                 body);
    m_backReferences->setObjectName(QStringLiteral("document-back-references-") + liveId());
    m_layout->addWidget(m_backReferences);
    m_layout->addWidget(readerDivider(body, 24));

    // The content heading with the version history.
    auto *contentHead = new QHBoxLayout();
    contentHead->addWidget(new PaperSection(tr("Content"), body), 1);
    m_history = readerAction(QStringLiteral("document-history"), tr("Version history"), QStringLiteral("history"), [self] {
        if (self) detach(self->openHistory());
    }, body);
    contentHead->addWidget(m_history);
    m_layout->addLayout(contentHead);
    // This notice speaks about the content, when the user could edit but the content cannot go
    // through the editor. The note made after it speaks about the user's right or the editing
    // mode. refreshContent() decides on each separately.
    m_readOnlyNotice = new TaskContentReadOnlyNotice(QString(), body);
    m_layout->addWidget(m_readOnlyNotice);
    m_readOnlyNote = mvPlainLabel(tr("Read-only; editing is available on the web."), MvText::caption(palette.textFaint).size,
                                  palette.textFaint, body);
    m_readOnlyNote->setObjectName(QStringLiteral("document-read-only-note"));
    // The layout adds its spacing of 2 above the widget, so a top margin of 4 minus 2 gives a
    // total gap of 4.
    m_readOnlyNote->setContentsMargins(0, 4 - m_layout->spacing(), 0, 0);
    m_layout->addWidget(m_readOnlyNote);
    m_contentBox = new QWidget(body);
    m_contentBox->setObjectName(QStringLiteral("document-content-box"));
    m_contentBox->setMaximumWidth(kReaderContentWidth);
    m_contentLayout = new QVBoxLayout(m_contentBox);
    m_contentLayout->setContentsMargins(0, 8, 0, 0);
    m_contentLayout->setSpacing(0);
    m_layout->addWidget(m_contentBox);
    m_layout->addStretch(1);
    // A click under a short content, still in the content's part of the page, puts the caret at its end.
    takeTapsBelowContent(body, m_contentBox, [self] {
        if (self && self->m_editor && self->m_editor->showsEditor()) emit self->m_focusRequest->changed();
    });
    // Ends the stretch in which m_page meant the body. Everything after build() expects the outer
    // page here.
    m_page = savedPage;

    // Connected once the whole page exists, because setBlocked() works on the reason field as well
    // as the switch.
    m_blocked->setOnChanged([self](bool value) {
        if (self) self->setBlocked(value);
    });
}

// Brings the whole page in line with the live document. The flag stops recursion: steps inside can
// make the editor report a change, whose handler calls refresh() again, and such a nested call
// returns at once. Each path through the body must therefore reach the line that clears the flag.
void DocumentReader::refresh() {
    if (m_refreshing) return;
    m_refreshing = true;
    const std::optional<TaskDocument> document = liveDocument();
    // The page of a document that went stays while its editor is being typed into: the keys belong
    // to the draft, which the card offers once the user pauses.
    if (!document && m_editor) m_editor->catchUp();
    const bool held = !document && m_editor && m_editor->typingHeld();
    // Must be read before visibility changes, because Qt moves the focus away from a widget that
    // is hidden.
    const bool pageHadFocus = m_page->isVisible() && m_page->isAncestorOf(QApplication::focusWidget());
    // This condition is the exact opposite of the page's. With a document the page shows; without
    // one, the page shows only while typing is held, and otherwise the card does.
    m_unavailable->setVisible(!document && !held);
    m_page->setVisible(document.has_value() || held);
    // The keyboard stays on the card, not on its next button, which a key typed a moment later would press.
    if (pageHadFocus && !m_page->isVisible()) m_unavailable->setFocus(Qt::OtherFocusReason);
    refreshUnavailable();
    if (document) {
        syncReason(*document);
        // Runs before the header, which reads m_inlineEditing for the presence badge; in the other
        // order the badge would show the state of the previous refresh.
        refreshContent(*document);
        refreshHeader(*document);
        refreshBody(*document);
    }
    m_refreshing = false;
}

// Acts only when the stranded state flips, so repeated notifications leave the card and its focus
// alone. When a document vanishes with a stranded draft the card is filled from the editor, and
// when the draft is later settled it is filled again without it.
void DocumentReader::refreshUnavailable() {
    const bool stranded = !liveDocument() && m_editor && m_editor->strandedDraft();
    if (stranded == m_unavailableStranded) return;
    m_unavailableStranded = stranded;
    QPointer<DocumentReader> self(this);
    // The card says why it stands there also once a stranded draft it offered is copied or gone.
    fillUnavailableCard(m_unavailable, m_editor, QStringLiteral("document-unavailable-"),
                        tr("This document is no longer available."), tr("Close"), [self] {
        if (self) self->close();
    });
}

// Builds the menu from current rights and state, with labels naming what a choice will do. Each
// entry has its own condition, so the list may be empty, and placeMoreMenu() then hides both
// buttons.
QList<MvMenuItem> DocumentReader::moreItems() const {
    QList<MvMenuItem> items;
    const std::optional<TaskDocument> document = liveDocument();
    if (!document || !m_controller) return items;
    const QString id = document->id();
    const bool meta = canEditMeta();
    // The favourite is optional: without a value the entry is left out, because there is no state
    // to name or reverse.
    if (meta && document->isFavorite()) {
        const bool favourite = *document->isFavorite();
        items << MvMenuItem::of(QStringLiteral("favorite"), favourite ? tr("Remove from favorites") : tr("Mark as favorite"));
    }
    bool flowAllowed = false;
    // A task window's mirror answers for its flow right through a capability of its own; any other
    // controller is asked directly. The cast yields null for the latter and selects the second
    // branch.
    if (auto *mirror = qobject_cast<TaskWindowMirror *>(m_controller.data())) flowAllowed = mirror->_cap(QStringLiteral("workflow"));
    else flowAllowed = m_controller->canMutateWorkflow();
    if (flowAllowed && !m_controller->isCreatePending(id))
        items << MvMenuItem::of(QStringLiteral("workflow"), m_controller->workflowEntry(QStringLiteral("document"), id)
                                                                ? tr("Remove from Flow")
                                                                : tr("Add to Flow"));
    if (meta)
        items << MvMenuItem::of(QStringLiteral("skip"), document->skipWorkflowCheck().value_or(false) ? tr("Turn on Flow alert")
                                                                                                    : tr("Mute Flow alert"));
    // Sharing has its own right and does not depend on meta, so a user who cannot edit the fields
    // may still be offered it.
    if (m_controller->canManageDocumentAccess(id)) items << MvMenuItem::of(QStringLiteral("share"), tr("Share"));
    return items;
}

// Reads the document anew, because it may have changed or gone while the menu was open. The new
// value is thus the opposite of the state at the time of the choice; an unknown value does
// nothing.
void DocumentReader::runMore(const QString &value) {
    const std::optional<TaskDocument> document = liveDocument();
    if (!document) return;
    if (value == QLatin1String("favorite")) {
        DocumentPatch p;
        // Comparing the optional with true covers three cases: true becomes false, while false and
        // no value both become true. The flow alert below works in the same way.
        p.isFavorite = document->isFavorite() != true;
        detach(patch(p));
    } else if (value == QLatin1String("workflow")) {
        detach(toggleWorkflow());
    } else if (value == QLatin1String("skip")) {
        DocumentPatch p;
        p.skipWorkflowCheck = document->skipWorkflowCheck() != true;
        detach(patch(p));
    } else if (value == QLatin1String("share")) {
        detach(share());
    }
}

// The shared way out for single-field changes. The right is tested again here, since it can be
// lost between showing a control and using it; the change is then dropped without a message. The
// write's result is not used.
QCoro::Task<> DocumentReader::patch(DocumentPatch p) {
    if (!m_controller || !liveDocument() || !canEditMeta()) co_return;
    auto write = m_controller->updateDocumentFields(liveId(), std::move(p));
    co_await std::move(write);
}

QCoro::Task<> DocumentReader::toggleWorkflow() {
    auto write = toggleDocumentWorkflow(m_controller, liveId());
    co_await std::move(write);
}

// Takes a guarded pointer and its own copy of the id instead of using the reader, so it goes on
// correctly if the page closes meanwhile. Whether to add or remove is decided from the
// controller's entry at the time of the call, not from the menu label.
QCoro::Task<> toggleDocumentWorkflow(QPointer<ZidurezController> controller, QString documentId) {
    if (!controller) co_return;
    const WorkflowRef item(QStringLiteral("document"), documentId);
    WorkflowChange change;
    QString action;
    if (!controller->workflowEntry(QStringLiteral("document"), documentId)) {
        action = QStringLiteral("add");
        // Adding fills the single item with position 0, while removing fills the list of items;
        // the action name and the filled fields have to match.
        change.item = item;
        change.position = 0;
    } else {
        action = QStringLiteral("remove");
        change.items = {item};
    }
    auto write = controller->_workflowAction(action, change);
    co_await std::move(write);
}

QCoro::Task<> DocumentReader::share() {
    const std::optional<TaskDocument> document = liveDocument();
    if (!document) co_return;
    QPointer<ZidurezController> controller = m_controller;
    // The dialog builder gets its own copies of the document and the controller pointer, so it
    // does not reach into the reader, and nothing after the await uses the reader either.
    const TaskDocument shown = *document;
    auto dialog = showMvDialog<bool>(this, [controller, shown](MvDialogRoute &route) -> QWidget * {
        return GroupShareDialog::document(controller, shown, &route);
    });
    co_await std::move(dialog);
}

void DocumentReader::setBlocked(bool value) {
    if (!canEditMeta()) return;
    DocumentPatch p;
    p.isBlocked = value;
    if (!value) {
        // Switching the blocker off empties the reason here and on the server.
        if (m_reason && m_reason->saver()) m_reason->saver()->acceptRemote(QString());
        if (m_reason) m_reason->setValue(QString());
        p.blockingReason = QString();
    }
    // The flag and the emptied reason travel in one patch, so they are not written as two separate
    // changes.
    detach(patch(p));
}

void DocumentReader::syncReason(const TaskDocument &document) {
    if (!m_reason) return;
    // Only while nothing typed here is unsaved (the field checks that itself).
    m_reason->setValue(document.blockingReason().value_or(QString()));
}

void DocumentReader::refreshHeader(const TaskDocument &document) {
    const QString id = document.id();
    // Goes through the controller's groups, so the names follow its order, not that of the links,
    // and a linked id that is not in the list is left out. Two groups A and B read "A · B" beside
    // the eyebrow.
    QStringList groups;
    for (const TaskGroup &group : m_controller->groups())
        if (document.linkedGroupIds().contains(group.id())) groups << group.title();
    m_paper->setEyebrow(tr("DOCUMENT"), groups.join(QStringLiteral(" · ")));
    m_presence->setResource(QStringLiteral("document"), id);
    // Opening the editor is not enough to be shown as editing: m_announceEditing is set a frame
    // after the first unsaved change and stays set for this reader's lifetime.
    m_presence->setEditing(m_inlineEditing && m_announceEditing);

    if (m_shownId != id) {
        // The notes bubble belongs to one id: a confirmed temporary id makes it again.
        m_shownId = id;
        // On the first refresh the pointer is null and the delete does nothing. Later it removes
        // the old button, and with it its layout entry, before the new one is added.
        delete m_notes;
        m_notes = new NotesBubbleButton(m_controller, QStringLiteral("document"), id, NoteBubbleStyle::header,
                                        tr("Document notes"), !m_controller->isCreatePending(id), m_notesBox);
        m_notes->setObjectName(QStringLiteral("note-bubble-document-") + id);
        m_notesBox->layout()->addWidget(m_notes);
        m_backReferences->setObjectName(QStringLiteral("document-back-references-") + id);
        m_backReferences->setTarget(m_controller, QStringLiteral("document"), id);
    }

    // The title has its own right, apart from canEditMeta(), so it can be editable while groups
    // and blocker are still locked.
    const bool titleEditable = m_controller->canEditDocumentTitle(id);
    m_title->setVisible(titleEditable);
    m_plainTitle->setVisible(!titleEditable);
    if (titleEditable) m_title->setValue(document.title());
    // Only the read-only label puts in a placeholder, also for a title made of spaces. The
    // editable title receives the stored text unchanged, so the placeholder cannot be saved as a
    // title.
    m_plainTitle->setText(document.title().trimmed().isEmpty() ? tr("Untitled") : document.title());

    placeMoreMenu();
    // Offered only in a dialog that was given a way to open tabs; a reader already in a tab has
    // onClose and hides it.
    m_expand->setVisible(m_options.onOpenInTab && !m_options.onClose);
    m_expand->setActionEnabled(!m_contentUnpersisted);
    // In a tab the button is off while changes are not yet persisted. In a dialog it stays on,
    // because close() goes through the editor's guard, which deals with those changes.
    m_close->setActionEnabled(!m_options.onClose || !m_contentUnpersisted);
}

// Called on refresh and on each resize. The width is that of the whole window, not of the reader,
// so a narrow page in a wide window keeps the menu in the header.
void DocumentReader::placeMoreMenu() {
    const QList<MvMenuItem> items = moreItems();
    const int width = window() ? window()->width() : this->width();
    const bool wide = width >= kMoreMenuMinWidth;
    m_moreHeader->setItems(items);
    m_moreBody->setItems(items);
    m_moreHeader->setVisible(wide && !items.isEmpty());
    m_moreBody->setVisible(!wide && !items.isEmpty());
}

void DocumentReader::refreshBody(const TaskDocument &document) {
    const QString id = document.id();
    const bool meta = canEditMeta();
    const ZidurezPalette palette = ZidurezPalette::of(this);

    m_createFailed->setVisible(m_controller->isCreateFailed(id));
    if (m_controller->isCreateFailed(id)) m_createError->setText(createFailureText(m_controller->createError(id)));

    // The fields take the id and the right to edit as constructor arguments, so a change in either
    // needs new ones. With id d1 the key goes from "d1:edit" to "d1:read" when the right is lost;
    // other updates leave it alone, and an open panel survives them.
    const QString organizationKey = id + (meta ? QStringLiteral(":edit") : QStringLiteral(":read"));
    if (organizationKey != m_organizationKey) {
        m_organizationKey = organizationKey;
        for (QWidget *slot : {m_groupsSlot, m_tagsSlot}) {
            // takeAt() hands the layout item over to the caller and does not delete its widget, so
            // both are deleted here.
            while (QLayoutItem *item = slot->layout()->takeAt(0)) {
                delete item->widget();
                delete item;
            }
        }
        auto *groups = new DocumentOrganizationField(m_controller, id, DocumentOrganizationKind::groups, meta, m_groupsSlot);
        groups->setObjectName(QStringLiteral("document-groups-") + id);
        m_groupsSlot->layout()->addWidget(groups);
        auto *tags = new DocumentOrganizationField(m_controller, id, DocumentOrganizationKind::tags, meta, m_tagsSlot);
        tags->setObjectName(QStringLiteral("document-tags-") + id);
        m_tagsSlot->layout()->addWidget(tags);
    }

    const bool blocked = document.isBlocked().value_or(false);
    m_blocked->setValue(blocked);
    m_blocked->setEnabled(meta);
    m_blockedText->setText(blocked ? tr("Blocking") : tr("Not blocking"));
    // The block as a whole follows the blocker; inside it the two lines below pick the field or
    // the plain text by right. A reason is therefore hidden while the document is not blocked.
    m_reasonBlock->setVisible(blocked);
    m_reason->setVisible(meta);
    m_reasonText->setVisible(!meta);
    const QString reason = document.blockingReason().value_or(QString());
    m_reasonText->setText(reason.isEmpty() ? tr("No reason given") : reason);
    Q_UNUSED(palette);

    m_history->setVisible(canShowResourceHistory(m_controller, QStringLiteral("document"), id,
                                                 m_controller->canEditDocument(id)));
    // openHistory() makes the editor load the stored content again when it returns, so the action
    // is off while the editor holds changes that are not persisted.
    m_history->setActionEnabled(!m_contentUnpersisted);
}

// Chooses between the inline editor, the native view and the rendered view, and rebuilds the
// content box only when that choice or the id changes. Otherwise the existing view is updated in
// place, which is what keeps the caret and the scroll position during notifications.
void DocumentReader::refreshContent(const TaskDocument &document) {
    const QString id = document.id();
    // A right alone is not enough: without the controller's queue there is nowhere to put changes,
    // so the content is treated as not editable.
    const bool canEdit = m_controller->canEditDocument(id) && m_controller->queue() != nullptr;
    const ContentEditMode mode = contentEditMode(this);
    const bool editHere = canEdit && mode != ContentEditMode::none;
    // The verdict is kept while inline editing is on offer, so content changing under an open
    // editor is not inspected again and cannot throw the user out. As soon as that offer ends it
    // is dropped, and the next time starts with a new inspection.
    if (!(editHere && mode == ContentEditMode::inline_)) m_compatible.reset();
    bool compatible = false;
    const bool native = nativeEditorInUse(this);
    if (editHere) {
        if (!m_compatible) {
            BlockIdCounter ids;
            const QStringList issues = inspectTaskContent(document.content(), native, ids);
            // Any reported issue makes the content read-only here; an empty list is the only
            // result that allows the editor.
            m_compatible = issues.isEmpty();
            // What the parser could not read the read view says itself, with the text to copy.
            m_unreadable = issues.contains(QStringLiteral("parser:unreadable"));
        }
        compatible = *m_compatible;
    }
    // An inline editor stays until its changes are on the server, even when the right to edit went
    // meanwhile: what the queue still holds comes back to it as a draft to copy or discard.
    const bool inlineEditing = (editHere && mode == ContentEditMode::inline_ && compatible && (native || editorAvailable())) ||
                               (m_editingStarted && (m_contentUnpersisted || (!canEdit && m_editor &&
                                                                 (m_editor->holdsUnsentDraft() || m_editor->strandedDraft()))));
    // Opens the second half of the condition above for later refreshes. If the right is lost while
    // changes are unpersisted, the first half turns false, but the editor was started and so
    // stays; a reader that never had an editor does not get one this way.
    if (inlineEditing) m_editingStarted = true;
    m_inlineEditing = inlineEditing;

    m_readOnlyNotice->setVisible(editHere && !compatible && !m_unreadable);
    // The member has a more general type, but build() puts only this class into it, and the cast
    // depends on that.
    static_cast<TaskContentReadOnlyNotice *>(m_readOnlyNotice)->setContent(document.content());
    m_readOnlyNote->setVisible(!inlineEditing && (!canEdit || mode == ContentEditMode::none));
    // Only where the right to edit is there does "on the web" help.
    const bool editRight = m_controller->canEditDocument(id);
    // Remembers that the right was there at some time, so losing it is told as a change of access,
    // while someone who never had it reads the plain sentence.
    m_hadEditRight = m_hadEditRight || editRight;
    const QString note = editRight        ? tr("Read-only; editing is available on the web.")
                         : m_hadEditRight ? tr("Your access changed: you can read this document but no longer edit it.")
                                          : tr("You can read this document but not edit it.");
    if (m_readOnlyNote->text() != note) m_readOnlyNote->setText(note);

    const QString kind = inlineEditing ? QStringLiteral("editor") : native ? QStringLiteral("native") : QStringLiteral("read");
    // For id d1 the keys are "editor:d1", "native:d1" and "read:d1". A temporary id that is
    // confirmed changes the key as well, so the view is made again for the new id.
    const QString key = kind + u':' + id;
    QPointer<DocumentReader> self(this);
    const auto opener = [self](const QString &type, const QString &refId) {
        if (self) self->openReference(type, refId);
    };
    if (key != m_contentKey) {
        m_contentKey = key;
        while (QLayoutItem *item = m_contentLayout->takeAt(0)) {
            // The note is spared because placeReadOnlyNote() may have put it in this layout and it
            // is used again. The others are deleted later, not at once, since this code can run
            // from a signal of the very editor being replaced.
            if (QWidget *w = item->widget(); w && w != m_readOnlyNote) w->deleteLater();
            delete item;
        }
        // The old widgets live on until the event loop deletes them, so these pointers are cleared
        // now; other methods test them to learn which view is in use.
        m_nativeRead = nullptr;
        m_readView = nullptr;
        m_editor = nullptr;
        m_editorBox = nullptr;
        if (inlineEditing) {
            ResourceEditor::Options options;
            options.controller = m_controller;
            options.documentId = id;
            // The native editor grows with its content; the web page fills a box of its own.
            options.shrinkWrap = native;
            options.focusRequests = m_focusRequest;
            // The same number is passed again at the end of this method, so a new editor begins at
            // the current count and only a later increase means a reload.
            options.reloadGeneration = m_restoreCount;
            options.onOpenReference = opener;
            options.onUnpersistedChanged = [self](bool value) {
                if (self) self->setContentUnpersisted(value);
            };
            // Only the web page needs a stand-in until it is ready; the native editor reads the
            // content itself at once.
            if (!native) {
                QPointer<ZidurezController> owner = m_controller;
                options.cover = [owner](const QString &html) -> QWidget * { return new EditorContentCover(html, owner); };
            }
            m_editor = new ResourceEditor(std::move(options), m_contentBox);
            m_editor->setObjectName(QStringLiteral("document-content-") + id);
            // A stranded draft keeps the editor in place until it is discarded: the page follows.
            connect(m_editor, &ResourceEditor::strandedChanged, this, [self] {
                if (self) self->refresh();
            });
            connect(m_editor, &ResourceEditor::typingHeldChanged, this, [self] {
                if (self) self->refresh();
            });
            if (native) {
                m_contentLayout->addWidget(m_editor);
            } else {
                // The box takes its height from the window, since the web page does not report one
                // of its own. resizeEvent() keeps it current as long as m_editorBox is set.
                m_editorBox = new EditorKeyboardBox(inlineWebEditorHeight(window()->height()), m_editor, m_contentBox);
                m_editorBox->setObjectName(QStringLiteral("document-inline-editor"));
                m_contentLayout->addWidget(m_editorBox);
            }
        } else if (native) {
            m_nativeRead = new NativeContentView(document.content(), m_controller, opener, NativeContentMode::flow, {},
                                                 m_contentBox);
            m_nativeRead->setObjectName(QStringLiteral("document-native-read"));
            m_contentLayout->addWidget(m_nativeRead);
        } else {
            ZidurezRichContent::Options read;
            read.onOpenTask = [self](TaskItem task) {
                // The callback is looked up through the guarded reader on each click, and a click
                // on a task does nothing when no handler was given.
                if (self && self->m_options.onOpenTask) self->m_options.onOpenTask(task);
            };
            read.onOpenDocument = [self](TaskDocument linked) {
                if (self) self->openReference(QStringLiteral("document"), linked.id());
            };
            read.contentWidth = PaperModal::kContentWidth;
            read.gutter = 0;
            // Text that cannot be edited here can still be selected and copied.
            read.selectable = true;
            m_readView = new ZidurezRichContent(document.content(), m_controller, read, m_contentBox);
            m_readView->setObjectName(QStringLiteral("document-content-read"));
            m_contentLayout->addWidget(m_readView);
        }
    }
    // Comes after the rebuild because the note's place depends on whether m_readView exists.
    placeReadOnlyNote();
    // Both read views get the current content on every refresh, also right after they were made.
    // The editor is given only the restore count, because it works from the controller and the
    // document id.
    if (m_nativeRead) m_nativeRead->setHtml(document.content());
    if (m_readView) m_readView->setHtml(document.content());
    if (m_editor) m_editor->setReloadGeneration(m_restoreCount);
}

// The rendered content is followed by the note, in its column; the native view, laid out as the
// page's own text, has it just above.
void DocumentReader::placeReadOnlyNote() {
    const bool below = m_readView != nullptr;
    // The index is -1 when the note is not in the content's layout. With a view and the note
    // there, the count is 2 and the note's index 1 equals count minus 1, so nothing is moved.
    const int inContent = m_contentLayout->indexOf(m_readOnlyNote);
    // Already in place: last in the content's column, or in the body column just before it.
    if (below ? inContent == m_contentLayout->count() - 1 : inContent < 0) return;
    // Only one of the two layouts holds the note; asking both saves finding out which, and a
    // layout that does not hold it is left as it is.
    m_contentLayout->removeWidget(m_readOnlyNote);
    m_layout->removeWidget(m_readOnlyNote);
    if (below) m_contentLayout->addWidget(m_readOnlyNote);
    else m_layout->insertWidget(m_layout->indexOf(m_contentBox), m_readOnlyNote);
    // Above the native view the body column's own spacing makes up the rest of the 4.
    m_readOnlyNote->setContentsMargins(0, below ? 16 : 4 - m_layout->spacing(), 0, 0);
}

// Called by the editor whenever its unpersisted state changes. The first change also starts the
// presence announcement, one frame later; the flag is tested again inside, because several calls
// can be waiting before the first one runs.
void DocumentReader::setContentUnpersisted(bool value) {
    if (value && !m_announceEditing) {
        QPointer<DocumentReader> self(this);
        afterFrame(this, [self] {
            if (!self || self->m_announceEditing) return;
            self->m_announceEditing = true;
            self->refresh();
        });
    }
    // Placed after the announcement so that an unchanged value can still start it, while a
    // needless refresh is avoided.
    if (m_contentUnpersisted == value) return;
    m_contentUnpersisted = value;
    refresh();
}

// Looks the target up in the controller's lists; an id that is not there, or another type, is
// ignored. Each loop returns straight after opening, so it does not go on over the list once a
// handler has run.
void DocumentReader::openReference(const QString &type, const QString &id) {
    if (!m_controller) return;
    if (type == QLatin1String("task")) {
        for (const TaskItem &task : m_controller->tasks()) {
            if (task.id() == id) {
                if (m_options.onOpenTask) m_options.onOpenTask(task);
                return;
            }
        }
    } else if (type == QLatin1String("document")) {
        for (const TaskDocument &document : m_controller->documents()) {
            if (document.id() == id) {
                detach(showLinkedDocument(this, m_controller, document, m_options.onOpenTask));
                return;
            }
        }
    }
}

// Three hosts are served in order: a tab through its callback, a dialog through its route, and any
// other parent through the signal. The first two may destroy the reader, so nothing follows them
// but a return.
void DocumentReader::close() {
    if (m_options.onClose) {
        m_options.onClose();
        return;
    }
    if (MvDialogRoute *route = MvDialogRoute::of(this)) {
        // Content not yet stored on this device is flushed first; the guard closes or says why not.
        if (m_editor) m_editor->closeGuard()->attempt(route);
        else route->pop();
        return;
    }
    emit closeRequested();
}

// The history is awaited as a dialog, and the reader can be destroyed meanwhile, hence the check
// before members are touched. The count rises each time the dialog ends, whether or not a version
// was restored, because its result is not looked at.
QCoro::Task<> DocumentReader::openHistory() {
    QPointer<DocumentReader> self(this);
    auto shown = showResourceHistory(this, m_controller, liveId(), QStringLiteral("document"));
    co_await std::move(shown);
    if (!self) co_return;
    // An inline editor takes the stored content again after a restore.
    ++self->m_restoreCount;
    self->refresh();
}

void DocumentReader::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Without a live document the page is hidden or held and refreshHeader() does not run either,
    // so the menu is left as it was.
    if (liveDocument()) placeMoreMenu();
    // Uses the window's height like the first sizing does, so both give the same result. The box
    // exists only for the web editor.
    if (m_editorBox) m_editorBox->setHeight(inlineWebEditorHeight(window()->height()));
}

void DocumentReader::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    // The paper draws the dialog's card; a tab is filled.
    if (m_options.onClose) painter.fillRect(rect(), palette.surface);
}

// Passes neither onClose nor a tab guard, and their absence is what makes the reader behave as a
// dialog. The builder holds the controller weakly and copies the rest, so it does not depend on
// the caller's arguments; with no context or controller the task ends at once.
QCoro::Task<> showDocumentReaderDialog(QWidget *context, ZidurezController *controller, TaskDocument document,
                                       std::function<void(TaskItem)> onOpenTask,
                                       std::function<void(TaskDocument)> onOpenInTab) {
    if (!context || !controller) co_return;
    QPointer<ZidurezController> owner(controller);
    auto shown = showMvDialog<bool>(context, [owner, document, onOpenTask, onOpenInTab](MvDialogRoute &route) -> QWidget * {
        DocumentReader::Options options;
        options.onOpenTask = onOpenTask;
        options.onOpenInTab = onOpenInTab;
        return new DocumentReader(document, owner, options, &route);
    });
    co_await std::move(shown);
}

QCoro::Task<> showLinkedDocument(QWidget *context, ZidurezController *controller, TaskDocument document,
                                 std::function<void(TaskItem)> onOpenTask) {
    // The empty last argument leaves the reader without a way to open tabs, so refreshHeader()
    // hides that action in a linked document's dialog.
    auto shown = showDocumentReaderDialog(context, controller, std::move(document), std::move(onOpenTask), {});
    co_await std::move(shown);
}

} // namespace zidurez
