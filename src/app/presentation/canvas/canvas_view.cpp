/*
 * Shows the canvas page and keeps it in step with the controller. Controller changes are gathered
 * into one queued call, which patches single cards through patchRecords when it can and otherwise
 * runs refresh, the full build of tables, cards and layout. m_built keeps the tables, list
 * identities and card context of the last full build, and the shortcuts compare against it before
 * they touch a card. Cards and the create control belong to the view and move between the wide
 * strip, the narrow pager and the empty body. User choices are written to CanvasState, whose
 * notify leads back to refresh.
 */
#include "app/presentation/canvas/canvas_view.h"

#include "app/core/clock.h"
#include "app/core/date_time.h"
#include "app/core/detach.h"
#include "app/l10n/localization.h"
#include "app/presentation/canvas/canvas_columns.h"
#include "app/presentation/canvas/canvas_links.h"
#include "app/presentation/canvas/canvas_state.h"
#include "app/presentation/forms/entity_form.h"
#include "app/presentation/ui/zidurez_icon.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/presentation/zidurez_app/frame_chrome.h"
#include "app/presentation/zidurez_app/shared_views.h"
#include "app/presentation/zidurez_app/view_pages.h"
#include "app/presentation/zidurez_app/views.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/presentation/task_tools/task_drag.h"
#include "app/presentation/flow/workflow_entry_actions.h"
#include "app/state/flow/workflow_order.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_route.h"
#include "app/ui/guided_tour.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_motion.h"
#include "app/ui/mv_page.h"
#include "app/ui/mv_pressable.h"
#include "app/ui/mv_reorder.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_toast.h"
#include "app/ui/mv_tokens.h"
#include "app/ui/zidurez_palette.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>

namespace zidurez {

namespace {

constexpr MvGlyph kCanvasViewCreateGlyph{0xE13D};
constexpr MvGlyph kShareGlyph{0xE1A4};
constexpr MvGlyph kChevronLeft{0xE06E};
constexpr MvGlyph kChevronRight{0xE06F};


// The entity key of a column's create form, also its key in m_forms: column 2 gives
// "create:column:2". The close handler in addForm and dropOrphanForms work the key out again from
// the open column, so it has to be made here each time.
QString createKey(qint64 column) { return QStringLiteral("create:column:%1").arg(column); }

// A frameless scroll area with no background of its own, so what lies behind it shows through. A
// horizontal one never shows a vertical bar; a vertical one never shows a horizontal bar and keeps
// Qt's default for the other.
QScrollArea *bareScroll(Qt::Orientation orientation, QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->viewport()->setAutoFillBackground(false);
    area->setAutoFillBackground(false);
    if (orientation == Qt::Horizontal) {
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    } else {
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    return area;
}

// The create-group control of a column: the large button, or the form while the canvas's create
// column is this control's column.
class CreateGroupControl : public QWidget {
public:
    explicit CreateGroupControl(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("canvas-create-group"));
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(0, 0, 0, 0);
    }
    qint64 column() const { return m_column; }
    qint64 position() const { return m_position; }
    void setPlace(qint64 column, qint64 position)
    {
        m_column = column;
        m_position = position;
    }
    // Shows `form` when given, else the button with its action.
    void show(QWidget *form, std::function<void()> onCreate)
    {
        if (form) {
            // The button goes with the tour anchor that holds it, later: the tap that asked for the
            // form may still be running inside it.
            if (m_anchor) {
                m_anchor->hide();
                m_anchor->deleteLater();
                m_anchor = nullptr;
                m_button = nullptr;
            }
            // A form made for this control already has it as its parent, but is in no layout yet.
            if (m_layout->indexOf(form) < 0) {
                form->setParent(this);
                m_layout->addWidget(form);
            }
            form->QWidget::show();
            return;
        }
        // Made on first need and then kept, so later calls only replace the action. After a form
        // has been shown m_button is null again, and the next call without a form makes the button
        // and its tour anchor anew.
        if (!m_button) {
            m_button = new CanvasBigButton(QCoreApplication::translate("Canvas", "Create Task Group"), QCoreApplication::translate("Canvas", "Organize your tasks by creating a new group"), this);
            m_button->setObjectName(QStringLiteral("canvas-create-group-button"));
            m_anchor = new GuidedTourAnchor(TourTarget::createGroup, m_button, nullptr, std::nullopt, true, this);
            m_layout->addWidget(m_anchor);
        }
        // An empty action leaves the button visible but inactive, because setOnPressed ties the
        // enabled state to having an action.
        m_button->setOnPressed(std::move(onCreate));
    }
    CanvasBigButton *button() const { return m_button; }
    void retranslate()
    {
        if (m_button)
            m_button->setTexts(QCoreApplication::translate("Canvas", "Create Task Group"),
                               QCoreApplication::translate("Canvas", "Organize your tasks by creating a new group"));
    }

private:
    QVBoxLayout *m_layout;
    QWidget *m_anchor = nullptr;
    CanvasBigButton *m_button = nullptr;
    qint64 m_column = 0;
    qint64 m_position = 0;
};

} // namespace

// ---- CanvasBigButton ----------------------------------------------------------------------------

void CanvasBigButton::setTexts(QString label, QString line)
{
    // The painter set in the constructor reads both members at every paint, so storing them and
    // asking for a repaint changes the drawn texts. The semantics label is handed over separately
    // and has to be set again.
    m_label = std::move(label);
    m_line = std::move(line);
    m_pressable->setSemanticsLabel(m_label);
    m_pressable->update();
}

CanvasBigButton::CanvasBigButton(QString label, QString line, QWidget *parent)
    : QWidget(parent), m_pressable(new MvPressable(this)), m_label(std::move(label)), m_line(std::move(line))
{
    setMinimumHeight(96);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_pressable->setSemanticsLabel(m_label);
    MvPressable *pressable = m_pressable;
    CanvasBigButton *self = this;
    // Paints at fixed offsets that fit the 96 pixel height: the glyph from 16 to 38, the label
    // from 42 to 62 and the line from 62 to 82. A taller button would only gain room at the
    // bottom. The two texts are read through self at paint time, not captured, so that setTexts
    // takes effect.
    m_pressable->setBuilder([pressable, self](QPainter &p, const QRectF &rect, const MvPressState &state) {
        const QString &title = self->m_label;
        const QString &sub = self->m_line;
        const ZidurezPalette palette = ZidurezPalette::of(pressable);
        p.setRenderHint(QPainter::Antialiasing);
        const bool active = pressable->isActive();
        p.setOpacity(active ? 1.0 : 0.5);
        const bool hovered = active && state.hovered;
        mvPaintOutlinedBox(p, rect.adjusted(0.5, 0.5, -0.5, -0.5), hovered ? palette.borderStrong() : palette.border,
                           hovered ? QBrush(palette.hover) : QBrush(mvWithOpacity(palette.surface, 0.6)), 12);
        mvFocusRing(p, rect, 12, state.focusVisible);
        paintGlyph(p, QRectF(rect.left(), rect.top() + 16, rect.width(), 22), kCanvasViewCreateGlyph, 20, palette.accent);
        QFont font = pressable->font();
        font.setPixelSize(14);
        font.setWeight(QFont::DemiBold);
        p.setFont(font);
        p.setPen(palette.text);
        p.drawText(QRectF(rect.left() + 8, rect.top() + 42, rect.width() - 16, 20), Qt::AlignCenter, title);
        // Only this second line is elided, against the width it is drawn in: a button 320 wide
        // leaves it 304 pixels after the 8 pixel margins. The metrics must come from the font as
        // changed here, not from the label's larger one.
        font.setPixelSize(12);
        font.setWeight(QFont::Normal);
        p.setFont(font);
        p.setPen(palette.textSecondary);
        p.drawText(QRectF(rect.left() + 8, rect.top() + 62, rect.width() - 16, 20), Qt::AlignCenter,
                   QFontMetrics(font).elidedText(sub, Qt::ElideRight, int(rect.width() - 16)));
    });
}

void CanvasBigButton::setOnPressed(std::function<void()> onPressed)
{
    m_pressable->setOnTap(onPressed ? std::move(onPressed) : std::function<void()>());
    // The enabled state follows the action just set, so this has to come after setOnTap.
    m_pressable->setActionEnabled(m_pressable->hasOnTap());
    m_pressable->update();
}

bool CanvasBigButton::isButtonEnabled() const { return m_pressable->isActive(); }

void CanvasBigButton::press()
{
    // A press from code obeys the same condition as a tap: without an action nothing happens.
    if (isButtonEnabled()) m_pressable->activate();
}

QSize CanvasBigButton::sizeHint() const { return QSize(320, 96); }

void CanvasBigButton::resizeEvent(QResizeEvent *) { m_pressable->setGeometry(rect()); }

// ---- CanvasDotsBar ------------------------------------------------------------------------------

CanvasDotsBar::CanvasDotsBar(std::function<void(int)> goTo, QWidget *parent) : QWidget(parent), m_goTo(std::move(goTo))
{
    setObjectName(QStringLiteral("canvas-dots"));
    m_previous = new MvIconButton(kChevronLeft, this);
    m_previous->setObjectName(QStringLiteral("canvas-dots-previous"));
    m_previous->setButtonSize(28);
    m_next = new MvIconButton(kChevronRight, this);
    m_next->setObjectName(QStringLiteral("canvas-dots-next"));
    m_next->setButtonSize(28);
}

// Takes over the page count and current page, gives both arrows new actions and resizes the bar,
// whose width depends on the number of dots. The members are written first because
// previousEnabled, nextEnabled and sizeHint read them.
void CanvasDotsBar::setPages(int count, int page)
{
    m_count = count;
    m_page = page;
    QPointer<CanvasDotsBar> self(this);
    auto go = [self](int target) {
        if (self && self->m_goTo) self->m_goTo(target);
    };
    // The page is captured by value, so the arrows are right only for this call: on page 2 they
    // lead to 1 and 3. A press ends in goToPage, which calls setPages again with the new page. At
    // either end the arrow gets an empty action.
    m_previous->setOnPressed(previousEnabled() ? std::function<void()>([go, page] { go(page - 1); }) : std::function<void()>());
    m_next->setOnPressed(nextEnabled() ? std::function<void()>([go, page] { go(page + 1); }) : std::function<void()>());
    const QSize hint = sizeHint();
    // With three dots shown the hint is 28 + 8 + 60 + 8 + 28 = 132 wide and 32 high, so the next
    // arrow starts at x 104 and both arrows at y 2.
    m_previous->setGeometry(0, (hint.height() - 28) / 2, 28, 28);
    m_next->setGeometry(hint.width() - 28, (hint.height() - 28) / 2, 28, 28);
    resize(hint);
    update();
}

QList<int> CanvasDotsBar::shownPages() const
{
    const CanvasDots dots = canvasDots(m_count, m_page);
    QList<int> pages;
    for (int i = 0; i < dots.shown; ++i) pages << dots.start + i;
    return pages;
}

// The index counts within the shown window, not over all pages; targetOf turns it into a page. An
// index outside the window is ignored.
void CanvasDotsBar::tapDot(int dot)
{
    const CanvasDots dots = canvasDots(m_count, m_page);
    if (dot < 0 || dot >= dots.shown || !m_goTo) return;
    m_goTo(dots.targetOf(dot, m_count));
}

bool CanvasDotsBar::previousEnabled() const { return m_page > 0; }
// With no pages at all both arrows are off: page 0 is neither above 0 nor below -1.
bool CanvasDotsBar::nextEnabled() const { return m_page < m_count - 1; }

QSize CanvasDotsBar::sizeHint() const
{
    const int shown = canvasDots(m_count, m_page).shown;
    return QSize(28 + 8 + shown * 20 + 8 + 28, 32);
}

// The 20 pixel square a dot is centred in, which is also its tap area, so a tap beside a small
// circle still counts. Dot 2 spans x 76 to 96 and y 6 to 26, with its centre at (86, 16), halfway
// down the 32 pixel bar. sizeHint uses the same 28, 8 and 20, and the two must change together.
QRectF CanvasDotsBar::dotBox(int dot) const { return QRectF(28 + 8 + dot * 20, 6, 20, 20); }

void CanvasDotsBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    p.setPen(Qt::NoPen);
    p.setBrush(mvWithOpacity(palette.surface, 0.9));
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    const CanvasDots dots = canvasDots(m_count, m_page);
    for (int i = 0; i < dots.shown; ++i) {
        // Distance is counted in pages from the current one and picks both size and opacity; only
        // distance 0 gets the accent tone. drawEllipse takes radii, hence half the diameter below.
        const int distance = std::abs(dots.start + i - m_page);
        const double d = canvasDotDiameter(distance);
        const QColor color = distance == 0 ? MvToneColors::color(MvTone::violet)
                                           : mvWithOpacity(palette.textSecondary, canvasDotOpacity(distance));
        p.setBrush(color);
        const QPointF c = dotBox(i).center();
        p.drawEllipse(c, d / 2, d / 2);
    }
}

void CanvasDotsBar::mouseReleaseEvent(QMouseEvent *event)
{
    const CanvasDots dots = canvasDots(m_count, m_page);
    for (int i = 0; i < dots.shown; ++i)
        if (dotBox(i).contains(event->position())) tapDot(i);
}

// ---- CanvasView ---------------------------------------------------------------------------------

CanvasView::CanvasView(WorkspaceFrame *frame, QWidget *parent)
    : QWidget(parent), m_frame(frame), m_controller(frame ? frame->controller() : nullptr), m_state(CanvasState::of(frame))
{
    setObjectName(QStringLiteral("canvas-view"));
    m_scope = new MvReorderScope(nullptr, this);
    m_scope->setObjectName(QStringLiteral("canvas-reorder-scope"));
    // The scope may ask at any time, so the view is held weakly; canvasDragUnderWay answers false
    // for a null widget.
    m_scope->setSuppress([self = QPointer<CanvasView>(this)] { return canvasDragUnderWay(self); });
    m_toolbar = new QWidget(this);
    m_toolbar->setObjectName(QStringLiteral("canvas-toolbar"));
    auto *toolbarLayout = new QHBoxLayout(m_toolbar);
    toolbarLayout->setContentsMargins(0, 0, 0, 0);
    toolbarLayout->setSpacing(8);
    if (frame && frame->context()) toolbarLayout->addWidget(new TutorialsHubButton(&frame->context()->guidedTour(), m_toolbar));
    m_invitations = canvasInvitationsButton(frame, m_toolbar);
    if (m_invitations) toolbarLayout->addWidget(m_invitations);
    // Hidden until placeOverlays knows the width: it is shown in wide windows only.
    m_toolbar->hide();
    m_pageAnim = new QVariantAnimation(this);
    // The animation runs over m_pageOffset, a page index with a fraction: at 1.5 the pager stands
    // halfway between pages 1 and 2. placePages turns it into positions on every step.
    connect(m_pageAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_pageOffset = value.toDouble();
        placePages();
    });
    // One controller action notifies several times (under way, written, confirmed): the page builds
    // once for all of them.
    if (m_controller) connect(m_controller, &ZidurezController::changed, this, &CanvasView::controllerChanged);
    // Unlike the controller's changes these are not queued: notify runs refresh before it returns.
    // Whoever calls notify must have written all of its state first.
    if (m_state) connect(m_state, &CanvasState::changed, this, &CanvasView::refresh);
    // A change of language is taken in place (the frame keeps the page): making a canvas of
    // hundreds of groups again would cost far more than the texts it changes.
    mvMarkFollowsLanguage(this);
    if (frame && frame->context()) connect(&frame->context()->localization(), &Localization::changed, this, &CanvasView::retranslate);
    if (MvTopInset *inset = MvTopInset::find(parent)) connect(inset, &MvTopInset::changed, this, &CanvasView::placeOverlays);
}

// Takes the new language in place where it can. Headers, the create control and the toolbar are
// handled directly; the cards then get new models if the workspace is still the one last built,
// and otherwise a full refresh follows.
void CanvasView::retranslate()
{
    for (const QPointer<CanvasColumnGroups> &column : std::as_const(m_columns))
        if (column) column->header()->retranslate();
    if (m_newColumn) m_newColumn->retranslate();
    if (auto *control = static_cast<CreateGroupControl *>(m_create.data())) control->retranslate();
    if (auto *toolbar = qobject_cast<QHBoxLayout *>(m_toolbar->layout())) {
        delete m_invitations;
        m_invitations = canvasInvitationsButton(m_frame, m_toolbar);
        if (m_invitations) toolbar->addWidget(m_invitations);
    }
    // The notice of stale columns and the shared column are made again in the new language, and
    // so is the body of an error or of an empty canvas.
    delete m_stale;
    m_stale = nullptr;
    // setMode does nothing while the mode and its body stay the same. Forgetting the mode makes
    // the refresh below build a new body with the new texts.
    if (m_mode == Mode::error || m_mode == Mode::empty) m_mode = Mode::none;
    // Nothing the tables hold depends on the language: with the workspace as it was built, the
    // cards take models in the new language in their places.
    const ZidurezController *controller = m_controller;
    // Each list must still have the identity noted at the last build. A refresh under way or
    // queued rules the shortcut out as well, since it will give every card a new model anyway.
    if (m_built.valid && !m_refreshing && !m_refreshQueued && controller &&
        (m_mode == Mode::wide || m_mode == Mode::narrow) && controller->tasks().is(m_built.tasks) &&
        controller->groups().is(m_built.groups) && controller->documents().is(m_built.documents) &&
        controller->workflowItems().is(m_built.flow) && controller->canvasColumns().is(m_built.columns)) {
        QSet<QString> groups;
        for (const std::vector<TaskGroup> *list : {&m_built.tables.own, &m_built.tables.shared})
            for (const TaskGroup &group : *list) groups.insert(group.id());
        // The language is part of the context. Storing the new one keeps the next patchRecords or
        // patchCardState from seeing a difference and falling back to a full build.
        m_built.context = cardContext();
        rebuildCardsOf(groups, m_built.context);
        // The shared column stays as it is apart from these two labels, found by the object names
        // sharedColumn gives them. The names must match in both places, or the old language
        // remains.
        if (m_shared) {
            if (auto *heading = m_shared->findChild<MvTextLabel *>(QStringLiteral("canvas-shared-heading")))
                heading->setText(QCoreApplication::translate("Canvas", "Shared with me"));
            if (auto *line = m_shared->findChild<MvTextLabel *>(QStringLiteral("canvas-shared-line")))
                line->setText(QCoreApplication::translate("Canvas", "Other people's groups. Position is read-only."));
        }
        placeOverlays();
        return;
    }
    // sharedColumn reuses its widget while the ids stay the same, so it has to go for its heading
    // to be made again. Cards inside it are deleted with it; their weak pointers in m_cards turn
    // null and reconcileCards makes them again.
    delete m_shared;
    refresh();
}

// Only a busy state this view itself reported is taken back; m_busyReported mirrors what setBusy
// last told the frame.
CanvasView::~CanvasView()
{
    // The forms go with the page; their drafts are stored, so the frame must not stay busy.
    if (m_busyReported && m_frame && m_frame->isMounted()) m_frame->setInlineFormBusy(false);
}

ZidurezController *CanvasView::cardController() const { return m_controller; }

WorkspaceFrame *CanvasView::cardFrame() const { return m_frame; }

CanvasColumnGroups *CanvasView::column(qint64 index) const { return m_columns.value(index); }

double CanvasView::topInset() const { return MvTopInset::of(this); }
double CanvasView::bottomInset() const { return MvTopInset::bottomOf(this); }

// The area left for columns within the body, empty without a body. The top inset is not taken off
// here, because both layouts add it inside so that columns can scroll under the bar.
QRect CanvasView::columnsRect() const
{
    if (!m_body) return {};
    // The toolbar stands in the top right corner of wide windows, the floating buttons in a bottom
    // corner: no column goes under either of them.
    double right = MvTopInset::rightOf(this);
    if (width() >= kCanvasWideFrom) {
        // The toolbar stands 16 pixels from the edge, as placeOverlays puts it, and 8 more keep a
        // gap. A toolbar 120 wide thus takes 144 from the right, unless the right inset is larger
        // already.
        const int toolbar = m_toolbar->sizeHint().width();
        if (toolbar > 0) right = std::max(right, toolbar + 16.0 + 8.0);
    }
    return m_body->rect().adjusted(int(std::lround(MvTopInset::leftOf(this))), 0, -int(std::lround(right)), 0);
}

int CanvasView::page() const { return m_state ? m_state->page : 0; }

QStringList CanvasView::sharedCardIds() const { return m_sharedIds; }

void CanvasView::resizeEvent(QResizeEvent *)
{
    // The first size a page made off screen receives is the one it is being shown at, just before it
    // becomes visible: building then lays the canvas out once, off screen.
    if (m_waitingForShow) {
        // Cleared before the call, because refresh puts the build off while this flag is set on a
        // hidden page with a pending resize.
        m_waitingForShow = false;
        refresh();
    }
    const bool wide = width() >= kCanvasWideFrom;
    // Only crossing the boundary needs a build: going from 800 to 700 swaps the strip for the
    // pager. Within one layout the calls below just place what is there.
    if ((m_mode == Mode::wide && !wide) || (m_mode == Mode::narrow && wide)) refresh();
    m_scope->setGeometry(rect());
    placePages();
    placeOverlays();
}

// Takes down the current layout. Whatever must survive is first moved back to the view, since
// deleting the body deletes every widget still inside it.
void CanvasView::clearBody()
{
    // Cards and the create control outlive the layouts they were shown in.
    for (const QPointer<GroupCard> &card : std::as_const(m_cards))
        if (card) {
            card->hide();
            card->setParent(this);
        }
    if (m_create) {
        m_create->hide();
        m_create->setParent(this);
    }
    // The strip, pager, dots, columns and shared column go with the body, so everything that
    // refers to them is reset here. A pointer kept by mistake would be used by placeOverlays or
    // placePages on the next resize.
    delete m_body;
    m_body = nullptr;
    m_strip = nullptr;
    m_stripInner = nullptr;
    m_pager = nullptr;
    m_pages.clear();
    m_dots = nullptr;
    m_newColumn = nullptr;
    m_columns.clear();
    m_shared = nullptr;
    m_sharedIds.clear();
}

// Replaces the body and leaves it empty; the caller fills it. Nothing happens when the mode is
// already shown, which is why retranslate resets the mode to force a new body.
void CanvasView::setMode(Mode mode)
{
    if (m_mode == mode && m_body) return;
    clearBody();
    m_mode = mode;
    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("canvas-body"));
    m_scope->setGeometry(rect());
    m_scope->setChild(m_body);
    m_scope->show();
    // The new body would otherwise lie over the toolbar and the notice, which are siblings of the
    // scope.
    m_toolbar->raise();
    if (m_stale) m_stale->raise();
}

// Queues one placing of the columns, however many inset changes arrive before the event loop runs.
// It avoids new tables and models when the last build still holds, and hands over to
// scheduleRefresh when it does not.
void CanvasView::scheduleRelayout()
{
    if (m_relayoutQueued) return;
    m_relayoutQueued = true;
    QMetaObject::invokeMethod(this, [this] {
        m_relayoutQueued = false;
        // Only the room around the columns changed (the bars, the floating buttons, a zoom): the
        // columns are placed again from what the last build was made of, unless a change of the
        // workspace waits for a build, or the page is not on screen to be laid out.
        const ZidurezController *controller = m_controller;
        const bool same = m_built.valid && controller && controller->tasks().is(m_built.tasks) &&
                          controller->groups().is(m_built.groups) && controller->documents().is(m_built.documents) &&
                          controller->workflowItems().is(m_built.flow) && controller->canvasColumns().is(m_built.columns) &&
                          cardContext() == m_built.context;
        // The last test compares the built layout with the present width: a wide layout in a
        // window now 700 wide needs a real build. The fallback goes through scheduleRefresh so
        // that it joins a build already queued.
        if (!same || m_refreshQueued || m_refreshing || !m_pending.isNone() || !isVisible() ||
            (m_mode != Mode::wide && m_mode != Mode::narrow) || (m_mode == Mode::wide) != (width() >= kCanvasWideFrom)) {
            scheduleRefresh();
            return;
        }
        // While this flag is up refresh, patchRecords and patchCardState return at once, so a
        // resize or signal set off by the layout cannot start a build in the middle of it.
        m_refreshing = true;
        if (m_mode == Mode::wide) layoutWide(m_built.tables);
        else layoutNarrow(m_built.tables);
        placeOverlays();
        m_refreshing = false;
    }, Qt::QueuedConnection);
}

void CanvasView::scheduleRefresh()
{
    m_pending = ZidurezChange();
    queueRefresh();
}

void CanvasView::controllerChanged()
{
    // Added to what is already pending, not put in its place: several changes may arrive before
    // the queued call runs, and all of them have to reach the tables.
    if (m_controller) m_pending.add(m_controller->lastChange());
    queueRefresh();
}

void CanvasView::queueRefresh()
{
    // All requests made before the event loop gets to the call share it. A direct refresh in
    // between clears the flag, and the queued call then finds nothing to do.
    if (m_refreshQueued) return;
    m_refreshQueued = true;
    QMetaObject::invokeMethod(this, [this] {
        // A refresh in between already built what was asked for.
        if (!m_refreshQueued) return;
        if (!m_pending.whole() && patchRecords(m_pending)) {
            m_refreshQueued = false;
            // refresh normally empties the pending change. It is skipped here, so the records just
            // applied must be cleared by hand, or the next change would carry them again.
            m_pending = ZidurezChange::none();
            return;
        }
        refresh();
    }, Qt::QueuedConnection);
}

// Writes replaced tasks and groups into the kept tables and gives only their cards new models. It
// returns false as soon as something needs more than that. The tables may be partly changed by
// then, which is acceptable only because queueRefresh answers with refresh, and that drops the
// kept build and makes the tables anew.
bool CanvasView::patchRecords(const ZidurezChange &change)
{
    if (!m_built.valid || m_refreshing || !m_controller || (m_mode != Mode::wide && m_mode != Mode::narrow)) return false;
    const ZidurezController &controller = *m_controller;
    // A list with replacements must have started from the list the tables were made of; one
    // without must still be that list. Anything else means a change these records do not describe.
    const bool tasksReplaced = !change.tasks().empty();
    const bool groupsReplaced = !change.groups().empty();
    // Whatever else a card reads must be what the kept tables were made from.
    if (tasksReplaced ? !(change.replacedFrom() == m_built.tasks) : !controller.tasks().is(m_built.tasks)) return false;
    if (groupsReplaced ? !(change.groupsReplacedFrom() == m_built.groups) : !controller.groups().is(m_built.groups))
        return false;
    if (!controller.documents().is(m_built.documents) || !controller.canvasColumns().is(m_built.columns)) return false;
    // The Flow copies of changed tasks follow them; the cards read only which groups are in it.
    if (!controller.workflowItems().is(m_built.flow)) {
        // A flow list with another identity is accepted if it holds the same groups, because the
        // tables keep nothing else of it. Its new identity is noted so that the next check passes
        // directly.
        if (canvasGroupsInFlow(controller.workflowItems()) != m_built.tables.groupsInFlow) return false;
        m_built.flow = controller.workflowItems().identity();
    }
    const CanvasCardContext context = cardContext();
    // The context also holds today's date and the busy flags. A change that arrives after
    // midnight, for example, is refused here, and the full build then gives every card the new
    // date.
    if (!(context == m_built.context)) return false;
    QSet<QString> groups;
    for (const TaskReplacement &replaced : change.tasks()) {
        const TaskItem &task = replaced.after;
        // A task that moves to another group moves its row between cards, and the rows slide.
        if (replaced.before.groupId() != task.groupId()) return false;
        // A task without a group has no row on any card, so there is nothing to patch.
        if (!task.groupId()) continue;
        auto rows = m_built.tables.tasksByGroup.find(*task.groupId());
        if (rows == m_built.tables.tasksByGroup.end()) return false;
        auto row = std::find_if(rows->begin(), rows->end(), [&task](const TaskItem &t) { return t.id() == task.id(); });
        // A row the tables do not know means they cannot be trusted to match the change, so a full
        // build follows.
        if (row == rows->end()) return false;
        *row = task;
        groups.insert(*task.groupId());
    }
    // A group whose state alone changed stays where it stands, with what it holds: its card only
    // shows the new state.
    for (const GroupReplacement &replaced : change.groups()) {
        const TaskGroup &group = replaced.after;
        if (group.archived().value_or(false)) continue; // in the tables of no card
        // The list is chosen by the new record. If a group's sharing changed, it is not found in
        // the list it now belongs to, and the full build moves its card.
        std::vector<TaskGroup> &list = group.sharedWithMe() ? m_built.tables.shared : m_built.tables.own;
        auto kept = std::find_if(list.begin(), list.end(), [&group](const TaskGroup &g) { return g.id() == group.id(); });
        if (kept == list.end()) return false;
        *kept = group;
        groups.insert(group.id());
    }
    // Moved on only after every record is in the tables: from here on the kept tables stand for
    // the new lists, and the next change is checked against these identities.
    if (tasksReplaced) m_built.tasks = controller.tasks().identity();
    if (groupsReplaced) m_built.groups = controller.groups().identity();
    rebuildCardsOf(groups, context);
    return true;
}

// The shortcut for opening or closing one card. It answers false without having changed anything
// when more than that card's own choice differs from the last build; the caller then notifies,
// which refreshes everything.
bool CanvasView::patchCardState(const QString &groupId)
{
    if (!m_built.valid || m_refreshing || m_refreshQueued || !m_controller || (m_mode != Mode::wide && m_mode != Mode::narrow))
        return false;
    const ZidurezController &controller = *m_controller;
    if (!controller.tasks().is(m_built.tasks) || !controller.groups().is(m_built.groups) ||
        !controller.documents().is(m_built.documents) || !controller.workflowItems().is(m_built.flow) ||
        !controller.canvasColumns().is(m_built.columns))
        return false;
    // Only this card's own choices may differ from what the last build read.
    const CanvasCardContext context = cardContext();
    // The two sets of choices are put back to their old values in this copy, so one comparison
    // covers all the other fields, including ones added to the context later.
    CanvasCardContext rest = context;
    rest.expanded = m_built.context.expanded;
    rest.documentsShown = m_built.context.documentsShown;
    if (!(rest == m_built.context)) return false;
    // Compares the sets without this group. Expanding b when a is open turns {a} into {a, b};
    // without b both are {a}, so the card may be patched. If c had changed as well, the sets would
    // still differ.
    const auto mine = [&groupId](const QSet<QString> &set) {
        QSet<QString> without = set;
        without.remove(groupId);
        return without;
    };
    if (mine(context.expanded) != mine(m_built.context.expanded) ||
        mine(context.documentsShown) != mine(m_built.context.documentsShown))
        return false;
    m_built.context = context;
    rebuildCardsOf({groupId}, context);
    return true;
}

// Makes new models for the given groups from the kept tables and hands them to their cards. It
// places nothing and reads m_built.tables, so callers must have patched those tables first.
void CanvasView::rebuildCardsOf(const QSet<QString> &groups, const CanvasCardContext &context)
{
    const ZidurezController &controller = *m_controller;
    m_lastBuilt = 0;
    for (const QString &groupId : groups) {
        const TaskGroup *group = controller.groups().findById(groupId);
        GroupCard *card = m_cards.value(groupId);
        // An archived group (in the tables, not on the canvas) has no card.
        if (!group || !card) continue;
        GroupCardModel model = buildGroupCardModel(controller, m_built.tables, context, *group);
        // Set here because it needs the frame, which buildGroupCardModel is not given.
        // reconcileCards does the same; if only one did, the two routes would give different
        // models for one group.
        model.mayOpenForm = canvasCanOpenGroupForm(m_frame, *group);
        ++m_modelBuilds;
        // setModel tells whether the card was really built again; only then do the build counters
        // move, while m_modelBuilds counts every model made.
        if (card->setModel(model)) {
            ++m_lastBuilt;
            ++m_cardBuilds;
        }
    }
}

void CanvasView::showEvent(QShowEvent *)
{
    // The bars' insets are attached to the page once it is made, after this view: the columns are
    // padded again whenever they change (a closed last tab, a zoom), not only at the next rebuild.
    if (MvTopInset *inset = MvTopInset::find(this)) {
        // A page is shown many times, and the constructor may have connected placeOverlays
        // already; the unique connection keeps one change from running a slot twice.
        connect(inset, &MvTopInset::changed, this, &CanvasView::placeOverlays, Qt::UniqueConnection);
        connect(inset, &MvTopInset::changed, this, &CanvasView::scheduleRelayout, Qt::UniqueConnection);
    }
    if (!m_waitingForShow) return;
    m_waitingForShow = false;
    refresh();
}

// The full build: tables from the controller's lists, one card per group, then the layout for the
// present width. Errors without any columns and a canvas without groups get bodies of their own
// and return early. It can be called at any time; a call from within a running build returns at
// once.
void CanvasView::refresh()
{
    m_refreshQueued = false;
    if (m_refreshing || !m_controller) return;
    m_pending = ZidurezChange::none();
    // Dropped before any early return: a page that is put aside or waits for its size must not be
    // patched from tables that no longer match.
    m_built.valid = false;
    // Put aside while the user is on another view: the cards catch up, by key, when it shows again.
    if (mvDeferWhileAside(this, [this] { refresh(); })) return;
    // A page made while its frame is still being put together has no width of its own yet: built now,
    // it would lay out for a narrow window and again for the real one.
    if (m_waitingForShow && !isVisible() && testAttribute(Qt::WA_PendingResizeEvent)) return;
    m_waitingForShow = false;
    m_refreshing = true;
    m_lastBuilt = 0;
    ZidurezController &controller = *m_controller;
    // Only an error with nothing loaded takes over the page. When columns were loaded before, they
    // stay on screen and placeOverlays shows the stale notice instead.
    if (controller.columnsError() && !controller.columnsLoaded()) {
        setMode(Mode::error);
        auto *layout = new QVBoxLayout(m_body);
        QPointer<ZidurezController> c = m_controller;
        layout->addWidget(new ErrorView(controller.columnsError(), [c] {
            if (c) detach(c->refresh());
        }, m_body));
        // Changing the mode moved the cards under the view to save them. The error body shows
        // none, so they are deleted here and made again by the next successful build.
        for (const QPointer<GroupCard> &card : std::as_const(m_cards)) delete card;
        m_cards.clear();
        dropOrphanForms(false);
        placeOverlays();
        m_refreshing = false;
        return;
    }
    CanvasTables tables = buildCanvasTables(controller.groups(), controller.tasks(), controller.documents(),
                                                  controller.workflowItems());
    if (tables.own.empty() && tables.shared.empty()) {
        if (m_mode != Mode::empty) setMode(Mode::empty);
        for (const QPointer<GroupCard> &card : std::as_const(m_cards)) delete card;
        m_cards.clear();
        m_columnList.clear();
        // Column 0, position 0: the first group of an empty canvas opens its first column.
        QWidget *control = createGroupControl(0, 0);
        control->setParent(m_body);
        control->setFixedWidth(320);
        control->adjustSize();
        // Centred, but never above the top inset. A view 800 by 600 puts a control 96 high at x
        // 240 and y 252; in a very low window the inset wins over the centre.
        control->move((width() - 320) / 2, std::max(int(topInset()), (height() - control->height()) / 2));
        control->show();
        // A create form left open for another column is dropped here, since the empty canvas
        // offers the control for column 0 only.
        dropOrphanForms(true);
        placeOverlays();
        m_refreshing = false;
        return;
    }
    m_columnList = canvasColumnList(controller.canvasColumns(), tables.own);
    // Measured before anything moves: where every card and row is seen now.
    m_scope->setItems(canvasReorderKeys(m_columnList, tables));
    // The cards have to exist before the layout, because fillColumns and sharedColumn look them up
    // in m_cards and skip a group without one.
    reconcileCards(tables);
    if (width() >= kCanvasWideFrom) layoutWide(tables);
    else layoutNarrow(tables);
    // Comes after the layout, when m_mode and m_columnList describe what is really shown and
    // decide which forms still have a place.
    dropOrphanForms(true);
    placeOverlays();
    // The tables are kept together with the identities of the lists they came from; the context
    // was stored by reconcileCards. Valid is set last. The error and empty paths never get here,
    // so the shortcuts stay off for them.
    m_built.tables = std::move(tables);
    m_built.tasks = controller.tasks().identity();
    m_built.groups = controller.groups().identity();
    m_built.documents = controller.documents().identity();
    m_built.flow = controller.workflowItems().identity();
    m_built.columns = controller.canvasColumns().identity();
    m_built.valid = true;
    m_refreshing = false;
}

// Gathers everything the card models read besides the tables, in one comparable value. Whatever a
// card comes to depend on must be part of it, or the shortcuts would leave cards showing an old
// state.
CanvasCardContext CanvasView::cardContext() const
{
    const ZidurezController &controller = *m_controller;
    CanvasCardContext context;
    context.canCreateGroup = controller.canCreateGroup();
    context.busy = controller.guardedActionRunning() || !controller.uncertainActions().empty();
    context.flowBusy = controller.workflowBusy();
    context.canMutateFlow = controller.canMutateWorkflow();
    context.inlineBusy = m_frame && m_frame->inlineFormBusy();
    context.relativeInFlight = m_state->relativeInFlight;
    context.documentsFailed = controller.documentsError().has_value();
    context.demo = m_frame && m_frame->demo();
    // The local date as "YYYY-MM-DD", the form canvasTaskOverdue compares as text. The
    // environment's clock comes first, the system date only when there is no environment.
    if (MvEnvironment *env = MvEnvironment::of(this)) context.today = env->clock().now().toLocal().date().toString(Qt::ISODate);
    else context.today = QDate::currentDate().toString(Qt::ISODate);
    if (m_frame && m_frame->context()) context.language = m_frame->context()->localization().language();
    context.inlineGroupId = m_state->inlineGroupId;
    context.inlineDescription = m_state->inlineDescription;
    context.expanded = m_state->expanded;
    context.documentsShown = m_state->shownDocuments();
    return context;
}

// Brings m_cards in line with the tables: each group's card gets its new model, missing cards are
// made, and cards of groups that are gone are removed. It places no card; that is left to the
// layouts.
void CanvasView::reconcileCards(const CanvasTables &tables)
{
    ZidurezController &controller = *m_controller;
    const CanvasCardContext context = cardContext();
    m_built.context = context;

    QSet<QString> seen;
    auto update = [&](const TaskGroup &group) {
        seen.insert(group.id());
        GroupCardModel model = buildGroupCardModel(controller, tables, context, group);
        model.mayOpenForm = canvasCanOpenGroupForm(m_frame, group);
        ++m_modelBuilds;
        // The lookup makes a null entry for a group seen for the first time, and also finds null
        // where a card was deleted together with its parent. Both cases get a new card.
        QPointer<GroupCard> &card = m_cards[group.id()];
        if (!card) {
            card = new GroupCard(this, this);
            // Shown by the list that places it, and built then: a card far from the view waits.
            card->hide();
        }
        if (card->setModel(model)) {
            ++m_lastBuilt;
            ++m_cardBuilds;
        }
    };
    for (const TaskGroup &group : tables.own) update(group);
    for (const TaskGroup &group : tables.shared) update(group);
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (!seen.contains(it.key()) || !it.value()) {
            // Deleted later, because a refresh can be started from an action still running inside
            // the card. The entry goes at once, so no layout finds the card any more.
            if (it.value()) it.value()->deleteLater();
            it = m_cards.erase(it);
        } else {
            ++it;
        }
    }
}

// Returns the single create control, moved to the given place and showing either the form or the
// button. There is only one: each build hands it to the first column or to the empty body.
QWidget *CanvasView::createGroupControl(qint64 column, qint64 position)
{
    auto *control = static_cast<CreateGroupControl *>(m_create.data());
    if (!control) {
        control = new CreateGroupControl(this);
        m_create = control;
    }
    control->setPlace(column, position);
    QWidget *form = nullptr;
    // An empty createColumn equals no column, so without an open form the control shows its
    // button.
    if (m_state->createColumn == column) {
        const QString key = createKey(column);
        form = m_forms.value(key);
        // A form already registered under the key is used again, so a rebuild of the canvas does
        // not interrupt typing.
        if (!form) {
            EntityFormOptions options;
            options.controller = m_controller;
            options.kind = QStringLiteral("group");
            options.entityKey = key;
            options.heading = [] { return QCoreApplication::translate("Canvas", "New Task Group"); };
            options.label = [] { return QCoreApplication::translate("Canvas", "Group name"); };
            options.card = true;
            QPointer<CanvasView> self(this);
            QPointer<ZidurezController> controller = m_controller;
            // Column and position are read from the control at submit, not captured with the form.
            // fillColumns sets them on every build, so with three groups now in the column the new
            // one gets position 3 even if there were two when the form opened. A controller that
            // is gone gives a finished task with false.
            options.onSubmit = [self, controller, key](QString value, Json) -> QCoro::Task<bool> {
                GroupDraft draft;
                draft.title = value.trimmed();
                auto *control = self ? static_cast<CreateGroupControl *>(self->m_create.data()) : nullptr;
                draft.columnIndex = control ? control->column() : 0;
                draft.positionInColumn = control ? control->position() : 0;
                if (!controller) return []() -> QCoro::Task<bool> { co_return false; }();
                return controller->createGroup(std::move(draft), key);
            };
            form = addForm(std::move(options), control, QStringLiteral("entity-form-group-") + key);
        }
    }
    QPointer<CanvasView> self(this);
    std::function<void()> onCreate;
    ZidurezController &controller = *m_controller;
    // Off while a create form is open, a guarded action runs or actions await review. The empty
    // action then disables the button.
    const bool enabled = controller.canCreateGroup() && !m_state->createColumn && !controller.guardedActionRunning() &&
                         controller.uncertainActions().empty();
    if (enabled)
        onCreate = [self, column] {
            if (self) self->openCreateForm(column);
        };
    control->show(form, std::move(onCreate));
    return control;
}

void CanvasView::openCreateForm(qint64 column)
{
    // One create form at a time. The form is not made here: notify refreshes, and
    // createGroupControl makes it when it meets the column.
    if (m_state->createColumn) return;
    m_state->createColumn = column;
    m_state->notify();
}

QWidget *CanvasView::sharedColumn(const std::vector<TaskGroup> &shared)
{
    QStringList ids;
    for (const TaskGroup &group : shared) ids << group.id();
    // The same ids in the same order need no new layout: reconcileCards has already given the
    // cards their models. A changed order counts as a difference.
    if (m_shared && ids == m_sharedIds) return m_shared;
    auto *area = static_cast<QScrollArea *>(m_shared.data());
    if (!area) {
        area = bareScroll(Qt::Vertical, m_body);
        area->setObjectName(QStringLiteral("canvas-shared-column"));
        m_shared = area;
    }
    // takeWidget gives the old content back to the caller, who must delete it. The cards are moved
    // to the view first so that they outlive it.
    QWidget *old = area->takeWidget();
    if (old) {
        for (GroupCard *card : old->findChildren<GroupCard *>(QString(), Qt::FindDirectChildrenOnly)) {
            card->hide();
            card->setParent(this);
        }
        delete old;
    }
    auto *inner = new QWidget;
    auto *layout = new QVBoxLayout(inner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(24);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    auto *header = new QWidget(inner);
    header->setObjectName(QStringLiteral("canvas-shared-header"));
    auto *h = new QHBoxLayout(header);
    h->setContentsMargins(4, 0, 0, 0);
    h->setSpacing(8);
    auto *glyph = new QWidget(header);
    glyph->setFixedSize(20, 20);
    h->addWidget(new ZidurezIcon(QStringLiteral("users"), 18, palette.textSecondary), 0, Qt::AlignTop);
    delete glyph;
    auto *texts = new QVBoxLayout;
    auto *heading = new MvTextLabel(QCoreApplication::translate("Canvas", "Shared with me"), header);
    heading->setObjectName(QStringLiteral("canvas-shared-heading"));
    heading->setStyle(MvText::title(palette.text));
    auto *line = new MvTextLabel(QCoreApplication::translate("Canvas", "Other people's groups. Position is read-only."), header);
    line->setObjectName(QStringLiteral("canvas-shared-line"));
    line->setStyle(MvText::small(palette.textSecondary));
    texts->addWidget(heading);
    texts->addWidget(line);
    h->addLayout(texts, 1);
    layout->addWidget(header);
    for (const TaskGroup &group : shared) {
        GroupCard *card = m_cards.value(group.id());
        // A group without a card is passed over; the ids are still noted, as they come from the
        // list and not from the cards shown.
        if (!card) continue;
        card->setParent(inner);
        layout->addWidget(card);
        card->show();
    }
    layout->addStretch(1);
    setCanvasScrollContent(area, inner);
    m_sharedIds = ids;
    return area;
}

// Fills the own columns for either layout and returns them in display order. A column widget is
// kept by index across builds, so its cards are set again without making the column anew.
QList<QWidget *> CanvasView::fillColumns(const CanvasTables &tables, QWidget *host, int bottom)
{
    QList<QWidget *> order;
    bool first = true;
    for (const qint64 index : std::as_const(m_columnList)) {
        QPointer<CanvasColumnGroups> &column = m_columns[index];
        if (!column) column = new CanvasColumnGroups(m_controller, index, host);
        const std::vector<TaskGroup> groups = canvasGroupsOfColumn(tables.own, index);
        QList<GroupCard *> cards;
        for (const TaskGroup &group : groups)
            if (GroupCard *card = m_cards.value(group.id())) cards << card;
        column->setCards(cards);
        // The first column carries the create-group control under its cards.
        column->setFooter(first ? createGroupControl(index, qint64(groups.size())) : nullptr);
        column->setBottomPadding(bottom);
        column->show();
        first = false;
        order << column;
    }
    // Columns no longer listed are deleted only now, when the loop has given their groups' cards
    // and the create control to the columns that remain.
    for (auto it = m_columns.begin(); it != m_columns.end();) {
        if (!m_columnList.contains(it.key())) {
            delete it.value();
            it = m_columns.erase(it);
        } else {
            ++it;
        }
    }
    return order;
}

QWidget *CanvasView::placeShared(const CanvasTables &tables, QWidget *host)
{
    // Without shared groups the column disappears; clearing the ids makes a later one start from
    // scratch.
    if (tables.shared.empty()) {
        delete m_shared;
        m_sharedIds.clear();
        return nullptr;
    }
    QWidget *shared = sharedColumn(tables.shared);
    shared->setParent(host);
    shared->show();
    return shared;
}

void CanvasView::layoutWide(const CanvasTables &tables)
{
    // The strip, its layout and the new-column slot are made only on entering the wide mode. Every
    // later call goes on with them and just sets sizes, contents and order.
    if (m_mode != Mode::wide || !m_body) {
        setMode(Mode::wide);
        m_strip = bareScroll(Qt::Horizontal, m_body);
        m_strip->setObjectName(QStringLiteral("canvas-strip"));
        m_stripInner = new QWidget;
        auto *layout = new QHBoxLayout(m_stripInner);
        layout->setSpacing(24);
        setCanvasScrollContent(m_strip, m_stripInner);
        m_newColumn = new CanvasNewColumnSlot(m_controller, m_stripInner);
        m_strip->installEventFilter(this);
        // The body may be on screen already (the window crossed the wide boundary): a child made
        // then stays hidden until shown.
        m_strip->show();
    }
    m_strip->setGeometry(columnsRect());
    auto *layout = static_cast<QHBoxLayout *>(m_stripInner->layout());
    layout->setContentsMargins(24, int(topInset()) + 16, 24, 0);
    // At least 96 pixels stay free under the cards; a bottom inset of 140 would replace that.
    const int bottom = std::max(96, int(bottomInset()));

    QList<QWidget *> order = fillColumns(tables, m_stripInner, bottom);
    // Columns zoom with the interface, as their cards' texts do.
    const int columnWidth = int(std::lround(kCanvasColumnWidth * MvTokens::interfaceScale(this)));
    for (QWidget *column : std::as_const(order)) column->setFixedWidth(columnWidth);
    order << m_newColumn;
    if (QWidget *shared = placeShared(tables, m_stripInner)) {
        shared->setFixedWidth(columnWidth);
        order << shared;
    }
    while (QLayoutItem *item = layout->takeAt(0)) delete item;
    // Emptying the layout above deletes only its items. The widgets remain children of the strip's
    // content and are added again in the new order: own columns, the new-column slot, the shared
    // column. The slot is aligned to the top and keeps its own height, while the columns fill
    // theirs.
    for (QWidget *w : std::as_const(order)) {
        layout->addWidget(w, 0, w == m_newColumn ? Qt::AlignTop : Qt::Alignment());
        w->show();
    }
    layout->addStretch(1);
    // No pages in this layout: a count of 0 makes goToPage and the swipe handling do nothing.
    m_pageCount = 0;
}

void CanvasView::layoutNarrow(const CanvasTables &tables)
{
    // As in the wide layout, the widgets of the mode are made once and then reused.
    if (m_mode != Mode::narrow || !m_body) {
        setMode(Mode::narrow);
        m_pager = new QWidget(m_body);
        m_pager->setObjectName(QStringLiteral("canvas-pager"));
        m_pager->installEventFilter(this);
        m_pager->show();
        QPointer<CanvasView> self(this);
        m_dots = new CanvasDotsBar([self](int page) {
            if (self) self->goToPage(page);
        }, m_body);
    }
    m_pager->setGeometry(columnsRect());
    const int bottom = std::max(96, int(bottomInset()));
    m_pages = fillColumns(tables, m_pager, bottom);
    for (QWidget *column : std::as_const(m_pages)) {
        // placePages sets the geometry by hand, and a minimum or maximum width would win over it,
        // so both limits are opened.
        column->setMinimumWidth(0);
        column->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    if (QWidget *shared = placeShared(tables, m_pager)) {
        shared->setMinimumWidth(0);
        shared->setMaximumWidth(QWIDGETSIZE_MAX);
        m_pages << shared;
    }
    // The shared column, if there is one, is the last page and counts like any other.
    m_pageCount = int(m_pages.size());
    // The stored page may come from a canvas with more columns: page 4 of what are now three pages
    // becomes page 2.
    m_state->page = canvasClampPage(m_state->page, m_pageCount);
    // A running page turn keeps its offset, so a rebuild in the middle of it does not make the
    // pages jump. Otherwise the stored page is shown without a movement.
    if (m_pageAnim->state() != QAbstractAnimation::Running) m_pageOffset = m_state->page;
    m_dots->setPages(m_pageCount, m_state->page);
    m_dots->setVisible(m_pageCount > 1);
    placePages();
}

// Puts the pages side by side, shifted by the offset, and the dots above them. It does nothing
// outside the narrow layout, so callers need not check.
void CanvasView::placePages()
{
    if (m_mode != Mode::narrow || !m_pager) return;
    const int w = m_pager->width();
    const int top = int(topInset());
    // Each page is as wide as the pager less 16 pixels on either side. In a pager 400 wide at
    // offset 0.5, page 0 starts at -184 and page 1 at 216, both 368 wide.
    for (int i = 0; i < m_pages.size(); ++i)
        m_pages[i]->setGeometry(int(std::lround((i - m_pageOffset) * w)) + 16, top + 8, std::max(0, w - 32),
                                std::max(0, m_pager->height() - top - 8));
    if (m_dots && m_body) {
        const QSize hint = m_dots->sizeHint();
        m_dots->setGeometry((m_body->width() - hint.width()) / 2, m_body->height() - 12 - hint.height(), hint.width(), hint.height());
        m_dots->raise();
    }
}

// The stored page and the dots change at once and the movement follows. CanvasState is written
// without notify, as turning a page changes no card and needs no build.
void CanvasView::goToPage(int page)
{
    if (m_pageCount <= 0) return;
    page = canvasClampPage(page, m_pageCount);
    m_state->page = page;
    if (m_dots) m_dots->setPages(m_pageCount, page);
    animateTo(page);
}

void CanvasView::animateTo(int page)
{
    m_pageAnim->stop();
    // When MvMotion leaves no duration, the page is placed directly instead of starting an
    // animation.
    const Duration duration = MvMotion::d(this, std::chrono::milliseconds(250));
    if (duration.count() <= 0) {
        m_pageOffset = page;
        placePages();
        return;
    }
    // Starts from where the pages stand now, so a new target during a turn goes on from there
    // without a jump.
    m_pageAnim->setStartValue(m_pageOffset);
    m_pageAnim->setEndValue(double(page));
    m_pageAnim->setDuration(int(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count()));
    // The standard ease-out: quick to leave, settling into the page.
    QEasingCurve easeOut(QEasingCurve::BezierSpline);
    easeOut.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    m_pageAnim->setEasingCurve(easeOut);
    m_pageAnim->start();
}

// Turns pages by horizontal wheel or swipe on the pager. Only the wheel event that turns a page is
// kept back; all others are passed on.
bool CanvasView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pager && m_pageCount > 1) {
        if (event->type() == QEvent::Wheel) {
            const auto *wheel = static_cast<QWheelEvent *>(event);
            const int dx = wheel->angleDelta().x();
            // Qt reports 120 for a usual wheel step, so half a step is enough. During a page turn
            // further wheel events turn nothing, which keeps one gesture from skipping several
            // pages. A vertical wheel has no x part and passes through.
            if (std::abs(dx) >= 60 && m_pageAnim->state() != QAbstractAnimation::Running) {
                goToPage(page() + (dx < 0 ? 1 : -1));
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonPress) {
            m_swipeFrom = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        } else if (event->type() == QEvent::MouseButtonRelease && m_swipeFrom) {
            const int dx = static_cast<QMouseEvent *>(event)->globalPosition().toPoint().x() - m_swipeFrom->x();
            // The start is forgotten before the distance is judged, so a press turns at most one
            // page.
            m_swipeFrom.reset();
            // More than a fifth of the width counts as a swipe: in a pager 400 wide, 80 pixels are
            // too few and 81 to the left go to the next page.
            if (std::abs(dx) > m_pager->width() / 5) goToPage(page() + (dx < 0 ? 1 : -1));
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Fits everything that depends on the window's size or the bars' insets, without reading the
// tables. It runs after every build and also on resizes and inset changes alone.
void CanvasView::placeOverlays()
{
    m_scope->setGeometry(rect());
    // The pages follow the window as the strip does: a pager left at an earlier, taller size puts the
    // ends of its columns below the window, under the dots.
    if (m_strip && m_body) m_strip->setGeometry(columnsRect());
    if (m_pager && m_body) m_pager->setGeometry(columnsRect());
    const bool wide = width() >= kCanvasWideFrom;
    m_toolbar->setVisible(wide);
    if (wide) {
        const QSize hint = m_toolbar->sizeHint();
        m_toolbar->setGeometry(width() - hint.width() - 16, int(topInset()) + 8, hint.width(), hint.height());
        m_toolbar->raise();
    }
    ZidurezController *controller = m_controller;
    const bool stale = controller && controller->columnsError() && controller->columnsLoaded();
    if (stale) {
        auto *notice = static_cast<StaleNotice *>(m_stale);
        // Placing happens often, so the notice is made again only when its message differs from
        // the one shown.
        if (!notice || notice->shownMessage() != *controller->columnsError()) {
            delete m_stale;
            QPointer<ZidurezController> c = controller;
            notice = new StaleNotice(controller->columnsError(), [c] {
                if (c) detach(c->refresh());
            }, this);
            notice->setObjectName(QStringLiteral("canvas-columns-stale"));
            m_stale = notice;
        }
        const QSize hint = m_stale->sizeHint();
        // At least 16 pixels remain on either side: in a view 320 wide the notice is at most 288
        // wide and starts at x 16.
        const int w = std::min(hint.width(), width() - 32);
        m_stale->setGeometry((width() - w) / 2, height() - int(bottomInset()) - 24 - hint.height(), w, hint.height());
        m_stale->show();
        m_stale->raise();
    } else if (m_stale) {
        delete m_stale;
        m_stale = nullptr;
    }
    placePages();
}

// ---- inline forms -------------------------------------------------------------------------------

void CanvasView::setBusy(bool busy)
{
    // Only a change is passed on. The cards' context reads the frame's busy state, so a change
    // needs new models. That refresh is queued because this can run inside a build, where a direct
    // one would be ignored.
    if (busy == m_busyReported) return;
    m_busyReported = busy;
    if (m_frame) m_frame->setInlineFormBusy(busy);
    scheduleRefresh();
}

void CanvasView::dropForm(const QString &draftKey)
{
    // Taken out of m_forms first: the handlers from addForm ignore a form whose key is no longer
    // registered. It is deleted later because its own close handler may be what called this.
    if (QWidget *form = m_forms.take(draftKey)) {
        form->hide();
        form->deleteLater();
    }
    if (m_forms.isEmpty()) setBusy(false);
}

void CanvasView::dropOrphanForms(bool createShown)
{
    // A create form whose control is no longer shown for its column, or a title form whose card went
    // away, is dropped with its busy report: its draft is already stored, and a form shown nowhere
    // must not hold every create button and tab switch.
    if (m_state->createColumn) {
        // The create control stands in the empty body for column 0, or under the first column.
        // With columns 1 and 2 shown, a form for column 0 has no place left and is dropped;
        // createShown is false when the error body shows no control at all.
        const bool shown = createShown &&
                           ((m_mode == Mode::empty && *m_state->createColumn == 0) ||
                            (!m_columnList.isEmpty() && m_columnList.first() == *m_state->createColumn &&
                             (m_mode == Mode::wide || m_mode == Mode::narrow)));
        if (!shown) {
            dropForm(createKey(*m_state->createColumn));
            m_state->createColumn.reset();
        }
    }
    if (m_state->inlineGroupId && !m_cards.value(*m_state->inlineGroupId)) {
        dropForm(*m_state->inlineGroupId);
        m_state->inlineGroupId.reset();
    }
    // A form can also be deleted together with its parent and leave a null entry behind. Such
    // entries are removed, or they would keep the busy state up.
    for (auto it = m_forms.begin(); it != m_forms.end();) {
        if (!it.value()) it = m_forms.erase(it);
        else ++it;
    }
    if (m_forms.isEmpty() && m_busyReported) setBusy(false);
}

// Returns the form for a group's title or description, kept under the group's id so that rebuilds
// reuse it. A group has one form at most: asking for the other field drops the present one.
QWidget *CanvasView::inlineForm(const TaskGroup &group, bool description)
{
    const QString key = group.id();
    if (QWidget *form = m_forms.value(key)) {
        if (form->property("description").toBool() == description) return form;
        dropForm(key);
    }
    EntityFormOptions options = canvasGroupFieldForm(m_controller, group, description);
    options.inlineLook = true;
    QWidget *form = addForm(std::move(options), this,
                            QStringLiteral("group-%1-%2").arg(key, description ? QStringLiteral("true") : QStringLiteral("false")));
    // Tells the next call which of the two fields the kept form edits, as the key alone does not.
    form->setProperty("description", description);
    return form;
}

// Both forms of the canvas open the review of queued actions, and their close and busy reports count
// only while the form is still registered under its draft key (a dropped form may still report while
// it goes).
QWidget *CanvasView::addForm(EntityFormOptions options, QWidget *parent, const QString &name)
{
    const QString key = options.entityKey;
    QPointer<CanvasView> self(this);
    options.onReviewSync = [self] {
        if (self && self->m_frame) self->m_frame->tabs().reviewActions();
    };
    // The open column or card is cleared before notify, which refreshes at once: were it still
    // set, the build would make the form again right after it closed.
    options.onClose = [self, key] {
        if (!self || !self->m_forms.contains(key)) return;
        CanvasState &state = *self->m_state;
        if (state.createColumn && createKey(*state.createColumn) == key) state.createColumn.reset();
        if (state.inlineGroupId == key) state.inlineGroupId.reset();
        self->dropForm(key);
        state.notify();
    };
    options.onActiveChanged = [self, key](bool busy) {
        if (self && self->m_forms.contains(key)) self->setBusy(busy);
    };
    // The key is registered before the form exists, so that a busy report made during its
    // construction is counted.
    m_forms.insert(key, QPointer<QWidget>());
    auto *form = new EntityForm(std::move(options), parent);
    form->setObjectName(name);
    m_forms.insert(key, form);
    return form;
}

void CanvasView::editGroup(const TaskGroup &group, bool description)
{
    if (m_frame && m_frame->inlineFormBusy()) return;
    // Another card's idle form is dropped, since only the card in inlineGroupId has a place for
    // one. A busy form has already refused the call above.
    if (m_state->inlineGroupId && *m_state->inlineGroupId != group.id()) dropForm(*m_state->inlineGroupId);
    m_state->inlineGroupId = group.id();
    m_state->inlineDescription = description;
    m_state->notify();
}

// ---- card actions -------------------------------------------------------------------------------

void CanvasView::toggleExpanded(const QString &groupId)
{
    if (m_state->expanded.contains(groupId)) m_state->expanded.remove(groupId);
    else m_state->expanded.insert(groupId);
    // The card alone grows or shrinks: the rest of the canvas read nothing that changed.
    if (!patchCardState(groupId)) m_state->notify();
}

// Opening and closing are kept in two sets. The first press adds the group to the opened ones, the
// second to the collapsed ones while it stays opened, and the third takes it out of the collapsed
// ones. Each opening also asks for the document tags again.
void CanvasView::toggleDocuments(const QString &groupId)
{
    if (m_state->documentsShown(groupId)) {
        m_state->documentsCollapsed.insert(groupId);
    } else {
        canvasReloadDocumentTags(m_frame, groupId);
        m_state->documentsOpened.insert(groupId);
        m_state->documentsCollapsed.remove(groupId);
    }
    if (!patchCardState(groupId)) m_state->notify();
}

void CanvasView::toggleFlow(const TaskGroup &group, bool inFlow) { detach(runFlow(QPointer<CanvasView>(this), group, inFlow)); }

// Like runDelete and runRelative, this takes a weak pointer and its own copy of the group: both
// live in the coroutine while it waits, during which the page may go and the group may change.
QCoro::Task<> CanvasView::runFlow(QPointer<CanvasView> self, TaskGroup group, bool)
{
    // The Flow decides at the press whether the group goes in or out, as every other Flow toggle does.
    if (!self) co_return;
    QCoro::Task<bool> toggle = toggleWorkflowLink(QPointer<QWidget>(self.data()), self->m_controller,
                                                  WorkflowRef(QStringLiteral("group"), group.id()));
    co_await std::move(toggle);
}

void CanvasView::openFocus(const QString &groupId)
{
    if (!m_frame || m_frame->inlineFormBusy()) return;
    m_frame->tabs().openFocus(groupId);
}

void CanvasView::addTask(const QString &groupId)
{
    if (!m_frame) return;
    NewTaskPreset preset;
    preset.groupId = groupId;
    detach(m_frame->createTask(std::move(preset)));
}

void CanvasView::shareGroup(const TaskGroup &group) { canvasShowShare(m_frame, group); }

QWidget *CanvasView::groupMenu(const TaskGroup &group, QWidget *parent)
{
    QPointer<CanvasView> self(this);
    // The menu keeps the id and looks the group up again at the choice, so the action works on the
    // present record. If the group is gone by then, nothing happens.
    const QString id = group.id();
    return canvasGroupMenu(m_frame, group, [self, id](const QString &value) {
        if (!self) return;
        if (const auto current = canvasGroupById(self->m_controller, id)) self->groupMenuChoice(*current, value);
    }, parent);
}

QWidget *CanvasView::documentsStrip(const TaskGroup &group, const std::vector<TaskDocument> &, QWidget *parent)
{
    // Collected from the controller when the strip is made; the list passed in is not used. A
    // document linked to several groups appears in the strip of each.
    std::vector<TaskDocument> documents;
    if (m_controller)
        for (const TaskDocument &document : m_controller->documents())
            if (document.linkedGroupIds().contains(group.id())) documents.push_back(document);
    return canvasDocumentsStrip(m_frame, group, std::move(documents), parent);
}

void CanvasView::groupMenuChoice(const TaskGroup &group, const QString &value)
{
    // While an inline form is busy every choice is refused, not only those that would open another
    // form. An unknown value falls through without effect.
    if (m_frame && m_frame->inlineFormBusy()) return;
    if (value == QLatin1String("focus")) {
        openFocus(group.id());
    } else if (value == QLatin1String("flow")) {
        const bool inFlow = m_controller && std::any_of(m_controller->workflowItems().begin(), m_controller->workflowItems().end(),
                                                        [&](const WorkflowItem &item) {
                                                            return item.workflowType() == QLatin1String("group") && item.id() == group.id();
                                                        });
        toggleFlow(group, inFlow);
    } else if (value == QLatin1String("title") || value == QLatin1String("description")) {
        editGroup(group, value == QLatin1String("description"));
    } else if (value == QLatin1String("notes")) {
        canvasShowNotes(m_frame, group);
    } else if (value == QLatin1String("color")) {
        canvasPickColor(m_frame, group);
    } else if (value == QLatin1String("delete")) {
        detach(runDelete(QPointer<CanvasView>(this), group));
    }
}

QCoro::Task<> CanvasView::runDelete(QPointer<CanvasView> self, TaskGroup group)
{
    if (!self) co_return;
    const QString title = group.title();
    auto ask = showMvConfirm(self, [title] {
        return MvConfirmTexts{QCoreApplication::translate("CanvasCard", "Delete group"), title,
                              QCoreApplication::translate("CanvasCard", "Delete group"), QCoreApplication::translate("CanvasColumns", "Cancel")};
    }, MvConfirmOptions{.destructive = true});
    const bool yes = co_await std::move(ask);
    // The question may stay open for long, so the page and controller are checked again before
    // anything is deleted.
    if (!yes || !self || !self->m_controller) co_return;
    QPointer<ZidurezController> controller = self->m_controller;
    auto remove = controller->deleteGroup(group);
    const bool ok = co_await std::move(remove);
    // A failure is shown only while the page still exists to carry the toast; the controller's own
    // message goes before the general one.
    if (!ok && self && controller)
        MvToast::show(self, controller->errorMessage().value_or(QCoreApplication::translate("CanvasCard", "Couldn’t delete the group.")),
                      MvToastOptions{.tone = MvTone::danger});
}

void CanvasView::createRelative(const TaskGroup &group, const QString &where)
{
    detach(runRelative(QPointer<CanvasView>(this), group, where));
}

QCoro::Task<> CanvasView::createRelativeGroup(TaskGroup group, QString where)
{
    // The same run as createRelative, but awaited, so the caller learns when it has ended.
    auto run = runRelative(QPointer<CanvasView>(this), std::move(group), std::move(where));
    co_await std::move(run);
}

// Creates a group beside or below another without a form. The place is worked out, a stored draft
// under the same key is looked for, and then everything is checked a second time, because the
// workspace can change while the draft is read. Only an unchanged state leads to the creation.
QCoro::Task<> CanvasView::runRelative(QPointer<CanvasView> self, TaskGroup group, QString where)
{
    if (!self || !self->m_controller) co_return;
    QPointer<ZidurezController> controller = self->m_controller;
    CanvasState *state = self->m_state;
    // Evaluated anew at each call: once before the draft is read and once after it.
    auto blocked = [&]() {
        return !controller->canCreateGroup() || controller->guardedActionRunning() || !controller->uncertainActions().empty();
    };
    if (state->relativeInFlight || (self->m_frame && self->m_frame->inlineFormBusy()) || blocked() ||
        !controller->canEditGroup(group.id()) || group.archived().value_or(false))
        co_return;
    const CanvasCreateTarget target = canvasRelativeTarget(controller->groups(), group, where);
    // One key for each group and direction, for instance "create:relative:g7:right", used both to
    // look for a draft and to create the group.
    const QString key = QStringLiteral("create:relative:%1:%2").arg(group.id(), where);
    // Noted before the first wait. If the epoch differs later, the session has changed, and
    // neither a creation nor a message may follow from the old one.
    const qint64 epoch = controller->sessionEpoch();
    // Set before the first wait, so a second press is turned away above and the cards show the
    // action as disabled. Every way out from here on must call finish, or it would stay that way.
    state->relativeInFlight = true;
    state->notify();
    QPointer<CanvasState> stateRef(state);
    auto finish = [&] {
        if (self && stateRef) {
            stateRef->relativeInFlight = false;
            stateRef->notify();
        }
    };
    std::optional<Json> draft;
    bool readFailed = false;
    try {
        auto read = controller->getEntityFormDraftOrThrow(QStringLiteral("group"), key);
        draft = co_await std::move(read);
    } catch (...) {
        // A failed read is kept apart from an empty result: only an empty one shows that no draft
        // is stored, and only then may the creation go on.
        readFailed = true;
    }
    if (readFailed) {
        if (self && controller && controller->sessionEpoch() == epoch)
            MvToast::show(self, QCoreApplication::translate("CanvasCard", "Couldn’t verify the group creation."), MvToastOptions{.tone = MvTone::danger});
        finish();
        co_return;
    }
    if (!self || !controller || controller->sessionEpoch() != epoch) {
        finish();
        co_return;
    }
    const std::optional<TaskGroup> current = canvasGroupById(controller, group.id());
    // The group must still exist with the same owner and column and not be archived; a column that
    // is not set counts as 0.
    const bool same = current && current->userId() == group.userId() &&
                      current->columnIndex().value_or(0) == group.columnIndex().value_or(0) &&
                      !current->archived().value_or(false);
    // Another group may have taken the place meanwhile. The target is computed again, and a
    // different position stops the creation.
    const bool unchanged = same && canvasRelativeTarget(controller->groups(), *current, where).position == target.position;
    // A draft found under the key stops the run too, as it belongs to an earlier attempt at this
    // same creation.
    if (draft || !unchanged || blocked() || !controller->canEditGroup(group.id())) {
        MvToast::show(self, QCoreApplication::translate("CanvasCard", "Review the group’s changes before continuing."), MvToastOptions{.tone = MvTone::warning});
        finish();
        co_return;
    }
    GroupDraft create;
    create.title = QCoreApplication::translate("CanvasCard", "New Group");
    create.columnIndex = target.column;
    create.positionInColumn = target.position;
    auto run = controller->createGroup(std::move(create), key);
    const bool ok = co_await std::move(run);
    if (!ok && self && controller && controller->sessionEpoch() == epoch) {
        MvToastOptions options;
        options.tone = MvTone::danger;
        // With actions awaiting review the toast offers to open them; otherwise it only reports
        // the failure.
        if (!controller->uncertainActions().empty()) {
            QPointer<CanvasView> view = self;
            options.actionLabel = QCoreApplication::translate("CanvasCard", "Review");
            options.onAction = [view] {
                if (view && view->m_frame) view->m_frame->tabs().reviewActions();
            };
        }
        MvToast::show(self, controller->errorMessage().value_or(QCoreApplication::translate("CanvasCard", "Couldn’t create the group.")), options);
    }
    finish();
}

// ---- registration -------------------------------------------------------------------------------

void installCanvasPage(AppContext *context)
{
    if (ViewPages *pages = ViewPages::of(context))
        pages->set(WorkspaceView::canvas, [](WorkspaceFrame *frame, QWidget *parent) -> QWidget * {
            auto *view = new CanvasView(frame, parent);
            mvMarkKeptWhileAway(view);
            // The size is set before the refresh, which picks the wide or narrow layout by width.
            // The refresh may still wait for the first resize or show.
            view->setGeometry(parent->rect());
            view->refresh();
            return view;
        });
}

} // namespace zidurez
