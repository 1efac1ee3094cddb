#include "app/editor/unreadable_content_notice.h"

#include "app/ui/mv_button.h"
#include "app/ui/mv_plain_label.h"
#include "app/ui/zidurez_palette.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace zidurez {

UnreadableContentNotice::UnreadableContentNotice(QString content, QWidget *parent)
    : QWidget(parent), m_content(std::move(content)) {
    setObjectName(QStringLiteral("unreadable-content-notice"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 12);
    layout->setSpacing(6);
    m_text = mvPlainLabel(QString(), 12, QColor::fromRgba(0xFFC98A1B), this);
    m_text->setObjectName(QStringLiteral("unreadable-content-text"));
    layout->addWidget(m_text);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_size = mvPlainLabel(QString(), 11, ZidurezPalette::of(this).textFaint, this);
    m_size->setObjectName(QStringLiteral("unreadable-content-size"));
    m_size->setWordWrap(false);
    row->addWidget(m_size, 0, Qt::AlignVCenter);
    m_copy = new MvButton(QString(), this);
    m_copy->setObjectName(QStringLiteral("unreadable-content-copy"));
    m_copy->setVariant(MvButtonVariant::ghost);
    m_copy->setSize(MvButtonSize::sm);
    QPointer<UnreadableContentNotice> self(this);
    m_copy->setOnPressed([self] {
        if (QClipboard *clipboard = QGuiApplication::clipboard(); self && clipboard)
            clipboard->setText(self->m_content);
    });
    row->addWidget(m_copy, 0, Qt::AlignVCenter);
    row->addStretch(1);
    layout->addLayout(row);
    retranslate();
}

void UnreadableContentNotice::retranslate() {
    m_text->setText(tr("This content couldn't be read safely, so it is shown as it was stored and can't be edited here."));
    m_size->setText(tr("Stored text: %1 bytes").arg(m_content.toUtf8().size()));
    m_copy->setLabel(tr("Copy text"));
}

void UnreadableContentNotice::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

} // namespace zidurez
