#include "app/presentation/canvas/canvas_links.h"

#include "app/core/detach.h"
#include "app/presentation/canvas/canvas_model.h"
#include "app/presentation/canvas/group_card.h"
#include "app/presentation/groups/canvas_group_menu.h"
#include "app/presentation/groups/group_document_tags.h"
#include "app/presentation/groups/group_documents_strip.h"
#include "app/presentation/groups/group_host.h"
#include "app/presentation/groups/group_settings.h"
#include "app/presentation/groups/invitations.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/state/zidurez_controller.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_menu.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_tokens.h"
#include "app/ui/zidurez_palette.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace zidurez {

namespace {


// The entity form of the canvas: a field with Cancel and the primary button (card look), or the
// field alone (inline look: Enter submits, Escape closes).
class CanvasForm : public QWidget {
public:
    CanvasForm(CanvasFormSetup setup, QWidget *parent) : QWidget(parent), m_setup(std::move(setup))
    {
        const ZidurezPalette palette = ZidurezPalette::of(parent);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(m_setup.card ? 14 : 0, m_setup.card ? 12 : 0, m_setup.card ? 14 : 0, m_setup.card ? 12 : 0);
        layout->setSpacing(8);
        if (m_setup.card) {
            auto *heading = new MvTextLabel(m_setup.heading, this);
            heading->setStyle(MvText::title(palette.text));
            layout->addWidget(heading);
        }
        MvTextFieldOptions options;
        options.hint = m_setup.fieldLabel;
        options.initialValue = m_setup.initialValue;
        options.onChanged = [this](const QString &) { report(true); };
        options.onSubmitted = [this](const QString &) { submit(); };
        m_field = new MvTextField(options, this);
        m_field->setObjectName(QStringLiteral("entity-form-input"));
        layout->addWidget(m_field);
        if (m_setup.card) {
            auto *buttons = new QHBoxLayout;
            auto *cancel = new MvButton(QCoreApplication::translate("CanvasColumns", "Cancel"), this);
            cancel->setObjectName(QStringLiteral("entity-form-cancel"));
            cancel->setVariant(MvButtonVariant::secondary);
            cancel->setOnPressed([this] { close(); });
            m_primary = new MvButton(QCoreApplication::translate("Canvas", "Create"), this);
            m_primary->setObjectName(QStringLiteral("entity-form-primary"));
            m_primary->setOnPressed([this] { submit(); });
            buttons->addStretch(1);
            buttons->addWidget(cancel);
            buttons->addWidget(m_primary);
            layout->addLayout(buttons);
        }
        if (QWidget *editor = m_field->editor()) editor->installEventFilter(this);
    }

    void submit()
    {
        const QString value = m_field->text().trimmed();
        if (value.isEmpty() && !m_setup.allowEmpty) return;
        if (m_saving || !m_setup.submit) return;
        m_saving = true;
        report(true);
        detach(run(QPointer<CanvasForm>(this), m_setup.submit(value, m_setup.base)));
    }

    void close()
    {
        report(false);
        if (m_setup.onClose) {
            auto onClose = m_setup.onClose;
            onClose();
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            close();
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent *) override
    {
        if (!m_setup.card) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ZidurezPalette palette = ZidurezPalette::of(this);
        p.setPen(QPen(palette.border, 1));
        p.setBrush(palette.surface);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }

private:
    static QCoro::Task<> run(QPointer<CanvasForm> self, QCoro::Task<bool> task)
    {
        bool ok = false;
        try {
            ok = co_await std::move(task);
        } catch (...) {
        }
        if (!self) co_return;
        self->m_saving = false;
        if (ok) self->close();
    }
    void report(bool busy)
    {
        if (m_busy == busy || !m_setup.onBusy) return;
        m_busy = busy;
        auto onBusy = m_setup.onBusy;
        onBusy(busy);
    }

    CanvasFormSetup m_setup;
    MvTextField *m_field = nullptr;
    MvButton *m_primary = nullptr;
    bool m_saving = false;
    bool m_busy = false;
};

} // namespace

QWidget *canvasGroupMenu(WorkspaceFrame *frame, const TaskGroup &group, std::function<void(const QString &)> onCardAction,
                         QWidget *parent)
{
    if (!frame) return nullptr;
    auto *menu = new GroupMenuButton(frameGroupHost(frame), group, std::move(onCardAction), parent);
    menu->setObjectName(QStringLiteral("canvas-group-menu"));
    return menu;
}

QWidget *canvasDocumentsStrip(WorkspaceFrame *frame, const TaskGroup &group, std::vector<TaskDocument> documents,
                              QWidget *parent)
{
    if (!frame) return nullptr;
    auto *strip = new GroupDocumentsStrip(frameGroupHost(frame), group.id(), parent);
    strip->setDocuments(std::move(documents));
    return strip;
}

void canvasReloadDocumentTags(WorkspaceFrame *frame, const QString &groupId)
{
    if (frame) frameGroupHost(frame)->documentTags().load(groupId);
}

QWidget *canvasInvitationsButton(WorkspaceFrame *frame, QWidget *parent)
{
    return frame ? new InvitationsButton(frameGroupHost(frame), parent) : nullptr;
}

void canvasShowShare(WorkspaceFrame *frame, const TaskGroup &group)
{
    if (frame) detach(showGroupShare(frameGroupHost(frame), group));
}

void canvasPickColor(WorkspaceFrame *frame, const TaskGroup &group)
{
    if (frame) detach(pickGroupColor(frameGroupHost(frame), group));
}

void canvasShowNotes(WorkspaceFrame *frame, const TaskGroup &group)
{
    if (frame) frameGroupHost(frame)->showNotesThread(QStringLiteral("group"), group.id());
}

bool canvasCanOpenGroupForm(WorkspaceFrame *frame, const TaskGroup &group)
{
    return frame && canOpenGroupForm(*frameGroupHost(frame), group);
}

Json canvasGroupBase(const TaskGroup &group) { return groupBase(group); }

QWidget *canvasEntityForm(CanvasFormSetup setup, QWidget *parent) { return new CanvasForm(std::move(setup), parent); }

} // namespace zidurez
