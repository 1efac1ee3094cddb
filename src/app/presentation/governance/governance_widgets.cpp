/*
 * Builds the small widgets and toasts that the governance screens share, and picks the
 * localisation for their texts. The helpers return widgets ready to be put into a layout; the row
 * helper takes its colours when it is built, while the two painted classes look up ZidurezPalette
 * at each paint and so follow a palette change without a setter. Both kinds of toast end in
 * governanceToast, the failure one after extending its message.
 */
#include "app/presentation/governance/governance_widgets.h"

#include "app/l10n/app_localizations.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_toast.h"
#include "app/ui/zidurez_palette.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLayout>
#include <QVBoxLayout>
#include <QPainter>

namespace zidurez {

std::shared_ptr<const AppLocalizations> l10nOf(const QWidget *widget) {
    if (const AppContext *context = widget ? AppContext::of(widget) : nullptr)
        return appLocalizationsOf(context->localization());
    // Outside an engine the catalogue the process installed decides.
    const bool spanish = QCoreApplication::translate("GroupScopes", "sees all tasks") != QLatin1String("sees all tasks");
    // Translating a known text serves as the probe: if the result equals the source text, no
    // catalogue translates it and English is chosen, while a different result counts as Spanish. A
    // null widget ends up here too.
    return appLocalizationsFor(spanish ? Language::spanish : Language::english);
}

void governanceClearLayout(QLayout *layout) {
    if (!layout)
        return;
    // takeAt hands over ownership of the item, so each one has to be deleted here; it returns null
    // once the layout is empty, which ends the loop.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        } else if (QLayout *inner = item->layout()) {
            governanceClearLayout(inner);
        }
        // For a widget this frees just the wrapper item, since the widget itself goes later; for a
        // nested layout the item is the layout object, already emptied by the recursive call.
        delete item;
    }
}

MvTextLabel *governanceText(const QString &text, const MvTextStyle &style, int maxLines) {
    auto *label = new MvTextLabel(text);
    label->setStyle(style);
    label->setMaxLines(maxLines);
    return label;
}

void governanceToast(QWidget *context, const QString &message, MvTone tone) {
    MvToastOptions options;
    options.tone = tone;
    MvToast::show(context, message, options);
}

void governanceFailureToast(QWidget *context, QString message, const std::optional<QString> &before,
                            const ZidurezController *controller) {
    const std::optional<QString> after = controller ? controller->errorMessage() : std::nullopt;
    if (after && after != before)
        message += QStringLiteral(": ") + *after;
    governanceToast(context, message, MvTone::danger);
}

QWidget *governanceSwitchRow(const QWidget *context, const QString &title, const QString &subtitle, QWidget *control) {
    auto *line = new QWidget;
    const ZidurezPalette palette = ZidurezPalette::of(context);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(governanceText(title, MvText::body(palette.text, 500)));
    texts->addWidget(governanceText(subtitle, MvText::small(palette.textSecondary)));
    row->addLayout(texts, 1);
    row->addWidget(control, 0, Qt::AlignVCenter);
    return line;
}

GovernanceProgress::GovernanceProgress(double size, QWidget *parent) : QWidget(parent), m_size(size), m_ticker(this) {
    setObjectName(QStringLiteral("governance-progress"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_clock.start();
    m_ticker.setRunning(true);
}

QSize GovernanceProgress::sizeHint() const { return QSize(qRound(m_size), qRound(m_size)); }

void GovernanceProgress::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    p.setPen(QPen(palette.border, 2));
    p.drawEllipse(box);
    p.setPen(QPen(palette.accent, 2, Qt::SolidLine, Qt::RoundCap));
    // One turn takes 1000 ms: at 250 ms elapsed `start` is 90 degrees. drawArc counts in
    // sixteenths of a degree and anticlockwise, so the minus sign makes the quarter arc travel
    // clockwise.
    const int start = int((m_clock.elapsed() % 1000) * 360 / 1000);
    p.drawArc(box, -start * 16, 90 * 16);
}

QWidget *governanceProgress(QWidget *parent) { return new GovernanceProgress(22, parent); }

GovernanceFrame::GovernanceFrame(bool strong, MvInk fill, QWidget *parent)
    : QWidget(parent), m_strong(strong), m_fill(fill) {}

void GovernanceFrame::paintEvent(QPaintEvent *) {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_strong ? palette.borderStrong() : palette.border, 1));
    p.setBrush(m_fill == MvInk::none ? QBrush(Qt::NoBrush) : QBrush(palette.ink(m_fill)));
    // The half-pixel inset centres the 1-pixel line on whole pixels and keeps it inside the
    // widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

} // namespace zidurez
