#include "app/editor/editor_conflict_dialog.h"

#include "app/editor/editor_session.h"
#include "app/state/zidurez_controller.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_plain_label.h"
#include "app/ui/zidurez_palette.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zidurez {

namespace {

// The kit's dialog takes its title once; the conflict dialog turns into "Resource unavailable" and
// back while it is open, so its title label follows.
void setConflictTitle(MvDialog *dialog, const QString &title) {
    if (auto *label = dialog->findChild<QLabel *>(QStringLiteral("mv-dialog-title"), Qt::FindDirectChildrenOnly))
        label->setText(title);
    dialog->setAccessibleName(title);
}

} // namespace

EditorConflictDialog::EditorConflictDialog(Options options, QWidget *parent)
    : MvDialog(QString(), parent), m_options(std::move(options)) {
    setObjectName(QStringLiteral("editor-conflict-dialog"));
    setTone(MvTone::violet);
    if (m_options.controller)
        connect(m_options.controller.data(), &ZidurezController::changed, this, &EditorConflictDialog::rebuild);
    if (m_options.session) connect(m_options.session.data(), &EditorSession::changed, this, &EditorConflictDialog::rebuild);
    rebuild();
}

QString EditorConflictDialog::fieldLabel(const QString &key) {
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

bool EditorConflictDialog::choicesEnabled() const {
    return m_available && m_options.session && !m_options.session->hasUnpersisted();
}

void EditorConflictDialog::choose(const QString &choice) {
    if (!choicesEnabled()) return;
    if (MvDialogRoute *route = MvDialogRoute::of(this)) route->pop(QVariant(choice));
}

void EditorConflictDialog::rebuild() {
    ZidurezController *c = m_options.controller;
    EditorSession *session = m_options.session;
    m_available = c && session && c->user() && session->epoch() == c->sessionEpoch() &&
                  c->canAccessEditorQuarantine(m_options.kind, session->resourceId());
    const ZidurezPalette palette = ZidurezPalette::of(parentWidget() ? parentWidget() : this);
    QPointer<EditorConflictDialog> self(this);
    auto *close = new MvButton(tr("Close"));
    close->setObjectName(QStringLiteral("conflict-close"));
    close->setVariant(MvButtonVariant::ghost);
    close->setOnPressed([self] {
        if (!self) return;
        if (MvDialogRoute *route = MvDialogRoute::of(self)) route->pop();
    });
    if (!m_available) {
        setConflictTitle(this, tr("Resource unavailable"));
        setMaxWidth(420);
        setBody(new QWidget());
        m_reload = m_reapply = nullptr;
        setActions({close});
        return;
    }
    setConflictTitle(this, tr("Review conflict"));
    setMaxWidth(640);
    auto *body = new QWidget();
    body->setObjectName(QStringLiteral("conflict-body"));
    body->setMinimumWidth(360);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(mvPlainLabel(tr("Server version"), 12, palette.textSecondary, body, 600));
    QLabel *server = mvPlainLabel(m_options.serverContent, 13, palette.text, body, 400);
    server->setObjectName(QStringLiteral("conflict-server"));
    server->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(server);
    layout->addSpacing(16);
    layout->addWidget(mvPlainLabel(tr("Your saved draft"), 12, palette.textSecondary, body, 600));
    QLabel *draft = mvPlainLabel(m_options.draftContent, 13, palette.text, body, 400);
    draft->setObjectName(QStringLiteral("conflict-draft"));
    draft->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(draft);
    if (!m_options.otherPendingFields.isEmpty()) {
        QStringList names;
        for (const QString &key : m_options.otherPendingFields) {
            const QString name = fieldLabel(key);
            if (!names.contains(name)) names << name;
        }
        layout->addSpacing(16);
        QLabel *other = mvPlainLabel(tr("\"Use server version\" also drops these unsent changes: %1").arg(names.join(QStringLiteral(", "))),
                                     12, QColor::fromRgba(0xFFC98A1B), body);
        other->setObjectName(QStringLiteral("conflict-other-fields"));
        layout->addWidget(other);
    }
    setBody(body);
    m_reload = new MvButton(tr("Use server version"));
    m_reload->setObjectName(QStringLiteral("conflict-reload"));
    m_reload->setVariant(MvButtonVariant::secondary);
    m_reload->setOnPressed([self] {
        if (self) self->choose(QStringLiteral("reload"));
    });
    m_reapply = new MvButton(tr("Reapply draft"));
    m_reapply->setObjectName(QStringLiteral("conflict-reapply"));
    m_reapply->setVariant(MvButtonVariant::primary);
    m_reapply->setOnPressed([self] {
        if (self) self->choose(QStringLiteral("reapply"));
    });
    const bool enabled = choicesEnabled();
    m_reload->setActionEnabled(enabled);
    m_reapply->setActionEnabled(enabled);
    setActions({close, m_reload, m_reapply});
}

} // namespace zidurez
