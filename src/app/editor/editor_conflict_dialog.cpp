/*
 * Compares the server's version of a rich text with a draft kept on this device and lets the user
 * choose between them. Both texts are reduced to plain lines and aligned, and the differences are
 * put into the dialog's body once, when it is built. After that, each change of the controller or
 * the session makes the dialog check again whether the resource is still available and whether a
 * choice may be made. A choice is checked once more when it is taken and leaves as the string
 * "reload" or "reapply" through the dialog's route; the first of them asks for confirmation
 * before.
 */
#include "app/editor/editor_conflict_dialog.h"

#include "app/core/detach.h"
#include "app/editor/editor_session.h"
#include "app/presentation/documents/rich_content.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_plain_label.h"
#include "app/ui/zidurez_palette.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace zidurez {

namespace {

constexpr QRgb kRemoved = 0xFFD0443A;
constexpr QRgb kAdded = 0xFF2F8F5B;
// Beyond this many line pairs the middle of two long texts is shown as replaced, not aligned.
constexpr qint64 kMaxAlignedPairs = 4'000'000;

// The text lines of a stored content, read through the sanitiser: one per block, blank ones left out.
QStringList contentLines(const QString &html) {
    QTextDocument document;
    document.setHtml(SafeRichContent::fromHtml(html).html);
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Runs of white space collapse to one space, so lines that differ just in spacing compare
        // as equal.
        const QString text = block.text().simplified();
        if (!text.isEmpty()) lines << text;
    }
    return lines;
}

void colourLabel(QLabel *label, const QColor &color) {
    mvFollowInk(label, QPalette::WindowText, color);
}

} // namespace

// Equal lines at both ends are skipped first, which keeps the table below small. Server A, B, C
// against draft A, X, C gives head 1 and tail 1, and just B and X are left to align.
QList<ContentChange> contentChanges(const QString &serverHtml, const QString &draftHtml) {
    const QStringList a = contentLines(serverHtml);
    const QStringList b = contentLines(draftHtml);
    qsizetype head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
    // The bounds leave out the head, so that no line is counted at both ends. For server A and
    // draft A, A the head takes the one server line, the tail stays 0, and one added A is
    // reported.
    qsizetype tail = 0;
    while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
    const qsizetype n = a.size() - head - tail;
    const qsizetype m = b.size() - head - tail;
    QList<ContentChange> changes;
    // The product is taken in 64 bits and limits both time and memory of the table. Middles of
    // 3000 and 2000 lines make 6,000,000 pairs, so all removed lines are listed first and then all
    // added ones.
    if (qint64(n) * qint64(m) > kMaxAlignedPairs) {
        for (qsizetype i = 0; i < n; ++i) changes.append({false, a[head + i]});
        for (qsizetype j = 0; j < m; ++j) changes.append({true, b[head + j]});
        return changes;
    }
    // Longest common subsequence of the middle parts, then walked from the start.
    std::vector<std::vector<int>> common(size_t(n + 1), std::vector<int>(size_t(m + 1), 0));
    // Filled from the end: common[i][j] is the number of lines the rests starting at i and j have
    // in common. The extra row and column stay 0 and stand for an empty rest, so i + 1 and j + 1
    // are valid indices here.
    for (qsizetype i = n - 1; i >= 0; --i)
        for (qsizetype j = m - 1; j >= 0; --j)
            common[i][j] = a[head + i] == b[head + j] ? common[i + 1][j + 1] + 1
                                                      : std::max(common[i + 1][j], common[i][j + 1]);
    qsizetype i = 0, j = 0;
    while (i < n || j < m) {
        // Equal lines are passed over, otherwise the step that keeps more common lines is taken.
        // Testing i == n first keeps common[i + 1] inside the table. On a tie the added line comes
        // first, so B against X yields "+ X" and then "− B".
        if (i < n && j < m && a[head + i] == b[head + j]) {
            ++i;
            ++j;
        } else if (j < m && (i == n || common[i][j + 1] >= common[i + 1][j])) {
            changes.append({true, b[head + j++]});
        } else {
            changes.append({false, a[head + i++]});
        }
    }
    return changes;
}

QCoro::Task<bool> confirmServerVersion(QWidget *context, std::function<QString()> confirmLabel) {
    MvConfirmOptions options;
    options.destructive = true;
    auto ask = showMvConfirm(context, [confirmLabel] {
        // Calling an empty std::function would throw, so a missing label becomes an empty string.
        return MvConfirmTexts{EditorConflictDialog::tr("Discard the draft on this device?"),
                              EditorConflictDialog::tr("The server version is kept and the draft saved on this device is lost. Copy it first if you may still need it."),
                              confirmLabel ? confirmLabel() : QString()};
    }, options);
    co_return co_await std::move(ask);
}

// build() has to run before follow(), which shows or hides the body made there. The call at the
// end sets the first title and buttons without waiting for a signal.
EditorConflictDialog::EditorConflictDialog(Options options, QWidget *parent)
    : MvDialog(QString(), parent), m_options(std::move(options)) {
    setObjectName(QStringLiteral("editor-conflict-dialog"));
    setTone(MvTone::violet);
    build();
    if (m_options.controller)
        connect(m_options.controller.data(), &ZidurezController::changed, this, &EditorConflictDialog::follow);
    if (m_options.session) connect(m_options.session.data(), &EditorSession::changed, this, &EditorConflictDialog::follow);
    follow();
}

QString EditorConflictDialog::fieldLabel(const QString &key) {
    // The table holds the source texts, and tr() runs at each lookup, so a table built once still
    // follows the current language. A key that is not listed is returned as it is.
    static const QHash<QString, const char *> labels = {
        {QStringLiteral("title"), QT_TR_NOOP("Title")},
        {QStringLiteral("status"), QT_TR_NOOP("Status")},
        {QStringLiteral("customStatusId"), QT_TR_NOOP("Status")},
        {QStringLiteral("urgency"), QT_TR_NOOP("Urgency")},
        {QStringLiteral("dueDate"), QT_TR_NOOP("Due date")},
        {QStringLiteral("description"), QT_TR_NOOP("Description")},
        {QStringLiteral("groupId"), QT_TR_NOOP("Group")},
        {QStringLiteral("sprintId"), QT_TR_NOOP("Sprint")},
        {QStringLiteral("isBlocked"), QT_TR_NOOP("Blocker")},
        {QStringLiteral("blockingReason"), QT_TR_NOOP("Blocker reason")},
        {QStringLiteral("assigneeUserIds"), QT_TR_NOOP("Assignees")},
        {QStringLiteral("tagIds"), QT_TR_NOOP("Tags")},
        {QStringLiteral("recurrence"), QT_TR_NOOP("Repeat")},
        {QStringLiteral("subtasks"), QT_TR_NOOP("Subtasks")},
    };
    const auto it = labels.constFind(key);
    return it == labels.constEnd() ? key : tr(it.value());
}

// Both choices stay blocked while the session holds edits that are not stored yet, and when there
// is no session. m_available is the value from the latest follow().
bool EditorConflictDialog::choicesEnabled() const {
    return m_available && m_options.session && !m_options.session->hasUnpersisted();
}

QCoro::Task<> EditorConflictDialog::askThenReload(QPointer<EditorConflictDialog> self) {
    if (!self || !self->choicesEnabled()) co_return;
    // The dialog can be destroyed while the question is open. For that reason this is static,
    // takes a guarded pointer by value and tests it again after the wait.
    auto asking = confirmServerVersion(self, [] { return tr("Use server version"); });
    const bool confirmed = co_await std::move(asking);
    // choose() asks again whether the choice still stands.
    if (confirmed && self) self->choose(QStringLiteral("reload"));
}

// Closes the dialog with the choice as its result, provided it is still allowed: access may have
// gone since the button was drawn.
void EditorConflictDialog::choose(const QString &choice) {
    if (!choicesEnabled()) return;
    if (MvDialogRoute *route = MvDialogRoute::of(this)) route->pop(QVariant(choice));
}

// Built once: the texts the user is reading and selecting stay put while the controller changes.
void EditorConflictDialog::build() {
    auto *body = new QWidget();
    body->setObjectName(QStringLiteral("conflict-body"));
    body->setMinimumWidth(360);
    auto *outer = new QVBoxLayout(body);
    outer->setContentsMargins(0, 0, 0, 0);
    // The comparison sits in a widget of its own inside the body, so follow() can hide all of it
    // with one call.
    m_review = new QWidget(body);
    outer->addWidget(m_review);
    auto *layout = new QVBoxLayout(m_review);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    const auto heading = [this, layout](const QString &key, const QString &text) {
        QLabel *label = mvPlainLabel(text, 12, QColor(), m_review, 600);
        label->setObjectName(key);
        layout->addWidget(label);
    };
    const auto richView = [this, layout](const QString &key, const QString &html) {
        ZidurezRichContent::Options read;
        read.selectable = true;
        auto *view = new ZidurezRichContent(html, m_options.controller, read, m_review);
        view->setObjectName(key);
        layout->addWidget(view);
    };
    heading(QStringLiteral("conflict-server-heading"), tr("Server version"));
    richView(QStringLiteral("conflict-server"), m_options.serverContent);
    layout->addSpacing(16);
    heading(QStringLiteral("conflict-draft-heading"), tr("Your saved draft"));
    richView(QStringLiteral("conflict-draft"), m_options.draftContent);
    layout->addSpacing(16);
    heading(QStringLiteral("conflict-changes-heading"), tr("What your draft changes"));
    auto *changes = new QWidget(m_review);
    changes->setObjectName(QStringLiteral("conflict-changes"));
    auto *changesLayout = new QVBoxLayout(changes);
    changesLayout->setContentsMargins(0, 0, 0, 0);
    changesLayout->setSpacing(2);
    const QList<ContentChange> found = contentChanges(m_options.serverContent, m_options.draftContent);
    for (const ContentChange &change : found) {
        // The sign says it without the colour; the colour makes it quick to scan.
        QLabel *line = mvPlainLabel((change.added ? QStringLiteral("+ ") : QStringLiteral("− ")) + change.text, 13,
                                    QColor::fromRgba(change.added ? kAdded : kRemoved), changes);
        line->setObjectName(change.added ? QStringLiteral("conflict-added") : QStringLiteral("conflict-removed"));
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
        if (!change.added) {
            QFont font = line->font();
            font.setStrikeOut(true);
            line->setFont(font);
        }
        changesLayout->addWidget(line);
    }
    // No differing line means that the two contents vary just in what contentLines() drops:
    // markup, spacing and blank lines.
    if (found.isEmpty()) {
        QLabel *same = mvPlainLabel(tr("The text is the same; only the formatting differs."), 13, QColor(), changes);
        same->setObjectName(QStringLiteral("conflict-same-text"));
        changesLayout->addWidget(same);
    }
    layout->addWidget(changes);
    if (!m_options.otherPendingFields.isEmpty()) {
        QStringList names;
        for (const QString &key : m_options.otherPendingFields) {
            const QString name = fieldLabel(key);
            // Different keys can share a label: "status" and "customStatusId" both read "Status",
            // which is listed once.
            if (!names.contains(name)) names << name;
        }
        layout->addSpacing(16);
        QLabel *other = mvPlainLabel(tr("\"Use server version\" also drops these unsent changes: %1").arg(names.join(QStringLiteral(", "))),
                                     12, QColor::fromRgba(0xFFC98A1B), m_review);
        other->setObjectName(QStringLiteral("conflict-other-fields"));
        layout->addWidget(other);
    }
    setBody(body);
    // The headings were made without a colour and get it here, so this has to come after they
    // exist.
    restyleBody();
}

void EditorConflictDialog::restyleBody() {
    // A palette change can arrive before build() has made the body.
    if (!m_review) return;
    const ZidurezPalette palette = ZidurezPalette::of(parentWidget() ? parentWidget() : this);
    for (const char *key : {"conflict-server-heading", "conflict-draft-heading", "conflict-changes-heading"})
        if (auto *label = m_review->findChild<QLabel *>(QLatin1String(key))) colourLabel(label, palette.textSecondary);
    if (auto *same = m_review->findChild<QLabel *>(QStringLiteral("conflict-same-text"))) colourLabel(same, palette.textFaint);
}

void EditorConflictDialog::changeEvent(QEvent *event) {
    MvDialog::changeEvent(event);
    // Just the headings and the "same text" line follow the theme. Added and removed lines keep
    // their fixed colours.
    if (event->type() == QEvent::PaletteChange) restyleBody();
}

void EditorConflictDialog::follow() {
    ZidurezController *c = m_options.controller;
    EditorSession *session = m_options.session;
    // The resource counts as available while a user is signed in, the session carries the
    // controller's current epoch and access to the kept content is granted. The null tests come
    // first because the later terms use both pointers.
    m_available = c && session && c->user() && session->epoch() == c->sessionEpoch() &&
                  c->canAccessEditorQuarantine(m_options.kind, session->resourceId());
    // Title and buttons are rebuilt just when availability flips. The changed signals can come
    // often, and new buttons each time would replace one the user is about to press.
    if (m_shownAvailable != m_available) {
        m_shownAvailable = m_available;
        QPointer<EditorConflictDialog> self(this);
        const auto button = [](const QString &key, const QString &text, MvButtonVariant variant, std::function<void()> run) {
            auto *made = new MvButton(text);
            made->setObjectName(key);
            made->setVariant(variant);
            made->setOnPressed(std::move(run));
            return made;
        };
        MvButton *close = button(QStringLiteral("conflict-close"), tr("Close"), MvButtonVariant::ghost, [self] {
            if (!self) return;
            if (MvDialogRoute *route = MvDialogRoute::of(self)) route->pop();
        });
        // Once access is gone, neither text stays on screen, and "Close" is the one action left.
        m_review->setVisible(m_available);
        if (!m_available) {
            setTitle(tr("Resource unavailable"));
            setAccessibleName(tr("Resource unavailable"));
            setMaxWidth(420);
            // Cleared before setActions() replaces the old buttons, so the code at the end of this
            // method does not reach for them.
            m_reload = m_reapply = nullptr;
            setActions({close});
        } else {
            setTitle(tr("Review conflict"));
            setAccessibleName(tr("Review conflict"));
            setMaxWidth(640);
            // The draft leaves with the user whatever is chosen.
            MvButton *copy = button(QStringLiteral("conflict-copy-draft"), tr("Copy draft"), MvButtonVariant::ghost, [self] {
                if (!self) return;
                if (QClipboard *clipboard = QGuiApplication::clipboard()) clipboard->setText(self->m_options.draftContent);
            });
            m_reload = button(QStringLiteral("conflict-reload"), tr("Use server version"), MvButtonVariant::secondary, [self] {
                if (self) detach(askThenReload(self));
            });
            m_reapply = button(QStringLiteral("conflict-reapply"), tr("Reapply draft"), MvButtonVariant::primary, [self] {
                if (self) self->choose(QStringLiteral("reapply"));
            });
            setActions({close, copy, m_reload, m_reapply});
        }
    }
    // Runs on each call, outside the branch above, since the session's unstored edits can come and
    // go while availability stays the same.
    const bool enabled = choicesEnabled();
    if (m_reload) m_reload->setActionEnabled(enabled);
    if (m_reapply) m_reapply->setActionEnabled(enabled);
}

} // namespace zidurez
