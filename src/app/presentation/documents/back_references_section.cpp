/*
 * Lists the documents and tasks that refer to one target, as chips under a header that folds. A
 * new target or a change in the controller only notes what changed and calls schedule(), so
 * several signals before the next frame cost one scan. scan() compares its result with m_refs and
 * calls rebuild() only when they differ. rebuild() brings the header, the visibility and the chips
 * in line with m_refs and m_expanded. The section is hidden while nothing refers to the target.
 */
#include "app/presentation/documents/back_references_section.h"

#include "app/presentation/ui/zidurez_icon.h"
#include "app/presentation/zidurez_app/frame_chrome.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_chip.h"
#include "app/ui/mv_motion.h"
#include "app/ui/mv_pressable.h"
#include "app/ui/mv_wrap_layout.h"
#include "app/ui/zidurez_palette.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace zidurez {

namespace {

// The 28 px line above the header, drawn in the palette of the moment.
class BackReferencesDivider : public QWidget {
public:
    explicit BackReferencesDivider(QWidget *parent) : QWidget(parent) { setFixedHeight(28); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(QRectF(0, height() / 2.0 - 0.5, width(), 1), ZidurezPalette::of(this).rowLine());
    }
};

} // namespace

BackReferencesSection::BackReferencesSection(ZidurezController *controller, QString type, QString id, Opener onOpen,
                                             QWidget *parent)
    : QWidget(parent), m_onOpen(std::move(onOpen)) {
    setObjectName(QStringLiteral("back-references"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new BackReferencesDivider(this));
    m_toggle = new MvPressable(this);
    // Keeps the chevron's position between paints; the builder below asks it for the current
    // angle.
    m_turn = std::make_unique<MvValueAnim>(m_toggle);
    m_toggle->setObjectName(QStringLiteral("back-references-toggle"));
    m_toggle->setFocusPolicy(Qt::StrongFocus);
    m_toggle->setMinimumHeight(24);
    QPointer<BackReferencesSection> self(this);
    m_toggle->setOnTap([self] {
        if (self) self->setExpanded(!self->m_expanded);
    });
    // Runs at each paint of the header, so the palette, the font and the count are those of the
    // moment, and a repaint is enough to show new ones.
    m_toggle->setBuilder([self](QPainter &painter, const QRectF &box, const MvPressState &) {
        if (!self) return;
        const ZidurezPalette palette = ZidurezPalette::of(self);
        QFont overline = self->font();
        overline.setPixelSize(11);
        overline.setWeight(QFont::DemiBold);
        overline.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
        painter.setFont(overline);
        painter.setPen(palette.textFaint);
        const QString label = BackReferencesSection::tr("Referenced from").toUpper();
        // Measured in the header's own font before the painter changes to the count's, which then
        // starts 8 px after the label.
        const int labelWidth = QFontMetrics(overline).horizontalAdvance(label);
        // The 24 px kept free on the right hold the chevron: centred 10 px from the edge and 8 px
        // wide, it spans 6 to 14 px from it.
        painter.drawText(box.adjusted(0, 0, -24, 0), Qt::AlignLeft | Qt::AlignVCenter, label);
        QFont count = self->font();
        count.setPixelSize(12);
        painter.setFont(count);
        painter.setPen(palette.textSecondary);
        painter.drawText(box.adjusted(labelWidth + 8, 0, -24, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::number(self->m_refs.size()));
        // The chevron points down when closed and turns half a turn to point up when open.
        const double turn = self->m_turn->resolve(self->m_expanded ? 1 : 0,
                                                  MvMotion::d(self, std::chrono::milliseconds(120)), MvCurve::easeInOut);
        // The moved and turned coordinates serve the chevron alone; restore() gives the painter
        // back as it was.
        painter.save();
        painter.translate(box.right() - 10, box.center().y());
        painter.rotate(180 * turn);
        QPen pen(palette.textSecondary, 1.5);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.drawLine(QPointF(-4, -1.5), QPointF(0, 1.5));
        painter.drawLine(QPointF(0, 1.5), QPointF(4, -1.5));
        painter.restore();
    });
    layout->addWidget(m_toggle);
    m_chips = new QWidget(this);
    m_chips->setObjectName(QStringLiteral("back-references-chips"));
    m_wrap = new MvWrapLayout(m_chips, 6, 6);
    m_wrap->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_chips);
    // Matches the collapsed state the section starts in; rebuild() shows the chips later.
    m_chips->hide();
    // Nothing until the first scan has run.
    hide();
    setTarget(controller, std::move(type), std::move(id));
}

// Defined here, where MvValueAnim is a complete type, as its deletion through m_turn requires.
BackReferencesSection::~BackReferencesSection() = default;

void BackReferencesSection::setTarget(ZidurezController *controller, QString type, QString id) {
    // The same controller keeps its connection, so repeated calls do not stack up listeners. For
    // another one the old connection is cut first, or its changes would go on triggering scans.
    if (controller != m_controller) {
        disconnect(m_listener);
        m_controller = controller;
        if (controller)
            m_listener = connect(controller, &ZidurezController::changed, this, &BackReferencesSection::controllerChanged);
    }
    m_type = std::move(type);
    m_id = std::move(id);
    // The scan itself tells another target or other lists; what changed is unknown.
    m_pending = ZidurezChange();
    schedule();
}

void BackReferencesSection::controllerChanged() {
    // Gathered at every signal, because one scan may answer several: changes to a task and then to
    // a document in the same frame must both reach it.
    if (m_controller) m_pending.add(m_controller->lastChange());
    schedule();
}

void BackReferencesSection::schedule() {
    // A frame already asked for will see this change as well, through m_pending.
    if (m_scheduled) return;
    m_scheduled = true;
    QPointer<BackReferencesSection> self(this);
    afterFrame(this, [self] {
        if (!self) return;
        // Cleared before the scan, so a change raised while it runs asks for another frame instead
        // of being lost.
        self->m_scheduled = false;
        self->scan();
    });
}

void BackReferencesSection::scan() {
    ++m_scans;
    QList<BackReference> refs;
    // Without a controller the list stays empty, which hides the section if it was showing
    // references.
    if (m_controller) {
        // Resolved at each scan while m_id stays as given, so the section follows an id that the
        // controller comes to map to another one.
        const QString id = m_controller->resolveTaskId(m_id);
        refs = m_scan.scan(id, m_type, m_controller->documents(), m_controller->tasks(), m_pending);
    }
    // These changes are now accounted for; the next scan starts from none and hears only of later
    // ones.
    m_pending = ZidurezChange::none();
    // Most changes in the controller need not touch this list; equal results leave the chips, and
    // a press in progress on one, alone.
    if (refs == m_refs) return;
    m_refs = std::move(refs);
    rebuild();
}

void BackReferencesSection::setExpanded(bool expanded) {
    if (m_expanded == expanded) return;
    m_expanded = expanded;
    rebuild();
}

void BackReferencesSection::rebuild() {
    setVisible(!m_refs.isEmpty());
    const QString count = QString::number(m_refs.size());
    m_toggle->setSemanticsLabel(tr("Referenced from, %1").arg(count));
    m_toggle->setAccessibleDescription(m_expanded ? tr("Expanded") : tr("Collapsed"));
    m_toggle->update();
    // The chips are made anew each time. They are deleted later rather than at once, since a
    // rebuild may come from within a chip's own tap handler.
    while (QLayoutItem *item = m_wrap->takeAt(0)) {
        if (QWidget *w = item->widget()) w->deleteLater();
        delete item;
    }
    m_chips->setVisible(m_expanded && !m_refs.isEmpty());
    // While collapsed no chips exist at all; setExpanded() calls back here to make them from
    // m_refs without another scan.
    if (!m_expanded) return;
    const ZidurezPalette palette = ZidurezPalette::of(this);
    QPointer<BackReferencesSection> self(this);
    for (const BackReference &ref : std::as_const(m_refs)) {
        const bool document = ref.kind == QLatin1String("document");
        auto *chip = new MvChip(ref.title, m_chips);
        chip->setObjectName(QStringLiteral("back-reference-%1-%2").arg(ref.kind, ref.id));
        chip->setSelected(true);
        chip->setTone(MvTone::violet);
        chip->setLeading(new ZidurezIcon(document ? QStringLiteral("file-text") : QStringLiteral("check"), 12,
                                         palette.accent));
        chip->setToolTip(document ? tr("Open document") : tr("Open task"));
        // Copied for the handler, because a later scan may replace m_refs, and `ref` with it,
        // while the chip can still be tapped.
        const QString kind = ref.kind;
        const QString id = ref.id;
        chip->setOnTap([self, kind, id] {
            if (self && self->m_onOpen) self->m_onOpen(kind, id);
        });
        m_wrap->addWidget(chip);
    }
}

void BackReferencesSection::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // Blank titles read "Untitled" in the language of the moment.
    if (event->type() == QEvent::LanguageChange) {
        // With the list emptied, the next scan's references differ from it even if they are the
        // same as before, so rebuild() runs and the texts are translated again.
        m_refs.clear();
        schedule();
    }
    // The chips' icons take the new palette's accent.
    if (event->type() == QEvent::PaletteChange && m_expanded) rebuild();
}

} // namespace zidurez
