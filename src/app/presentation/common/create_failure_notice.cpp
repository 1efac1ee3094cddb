/*
 * Tells why an object's creation failed and offers to retry or discard it. The notice holds just
 * the object's id; refresh() asks the controller for the error under that id and shows or hides
 * the whole widget accordingly. The buttons pass the same id back to the controller.
 */
#include "app/presentation/common/create_failure_notice.h"

#include "app/core/detach.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_tokens.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zidurez {

namespace {

MvButton *noticeButton(const QString &label, QWidget *parent) {
    auto *button = new MvButton(label, parent);
    button->setVariant(MvButtonVariant::ghost);
    button->setSize(MvButtonSize::sm);
    return button;
}

} // namespace

QString createFailureText(const std::optional<QString> &reason) {
    // Trimming serves the test alone: a reason of blanks reads "error", while a real one is shown
    // with its spaces as recorded.
    const bool recorded = reason && !reason->trimmed().isEmpty();
    return CreateFailureNotice::tr("Couldn't create: %1").arg(recorded ? *reason : CreateFailureNotice::tr("error"));
}

CreateFailureNotice::CreateFailureNotice(ZidurezController *controller, QString id, QWidget *parent)
    : QWidget(parent), m_controller(controller) {
    // The reason reads whole above its two answers: beside them, in a narrow card, a server's
    // sentence was cut after a few words.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_message = new MvTextLabel(QString(), this);
    m_message->setStyle(MvText::small(MvToneColors::color(MvTone::danger)));
    // Zero sets no limit on the lines, so a long reason wraps instead of being cut.
    m_message->setMaxLines(0);
    column->addWidget(m_message);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_retry = noticeButton(tr("Retry"), this);
    m_discard = noticeButton(tr("Discard"), this);
    row->addWidget(m_retry);
    row->addWidget(m_discard);
    row->addStretch(1);
    column->addLayout(row);
    // The id is read when pressed: a notice kept across refreshes may have been moved to another.
    QPointer<CreateFailureNotice> self(this);
    m_retry->setOnPressed([self] {
        if (self && self->m_controller) detach(self->m_controller->retryCreate(self->m_id));
    });
    m_discard->setOnPressed([self] {
        if (self && self->m_controller) detach(self->m_controller->discardCreate(self->m_id));
    });
    // Comes last because setId() names the buttons and refreshes the message, which must exist by
    // then.
    setId(std::move(id));
}

void CreateFailureNotice::setId(QString id) {
    m_id = std::move(id);
    setObjectName(QStringLiteral("create-failure-") + m_id);
    m_retry->setObjectName(QStringLiteral("create-failure-retry-") + m_id);
    m_discard->setObjectName(QStringLiteral("create-failure-discard-") + m_id);
    // Another id may have another error or none, so the text and the visibility are read again at
    // once.
    refresh();
}

void CreateFailureNotice::refresh() {
    const std::optional<QString> error = m_controller ? m_controller->createError(m_id) : std::nullopt;
    if (error) {
        const QString text = createFailureText(error);
        // An unchanged text is not set again. When the error is gone the old text stays in the
        // label, and only the hiding keeps it from view.
        if (m_message->text() != text) m_message->setText(text);
    }
    setVisible(error.has_value());
}

// Asks whether the notice itself was hidden, not whether it is on screen: inside a page not shown
// yet, a notice with an error still gives its text.
QString CreateFailureNotice::text() const { return isHidden() ? QString() : m_message->text(); }

} // namespace zidurez
