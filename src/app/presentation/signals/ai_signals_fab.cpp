/*
 * Draws a floating pill that counts the AI signals of known tasks and opens a panel that lists
 * them by thread. Button and panel each listen to the controller's change signal and filter its
 * list through the same title lookup, so a signal whose task has no title counts in neither. A tap
 * widens the total badge into group chips and puts the panel in a route over the window; that
 * route's callback collapses the button again. Size hint and painting read the same width helpers,
 * which follow the running animations, and steps that change the size emit geometryWanted so the
 * button's surroundings can place it anew.
 */
#include "app/presentation/signals/ai_signals_fab.h"

#include "app/presentation/signals/fab_panel_route.h"

#include "app/core/detach.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/formatting.h"
#include "app/l10n/localization.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/state/signals/task_signals.h"
#include "app/ui/handedness.h"
#include "app/ui/mv_bare_scroll.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_route.h"
#include "app/ui/mv_shadow.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_text_run.h"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zidurez {

namespace {

// Leads the header of a thread in the panel; a thread with one signal gets no header and so no
// glyph.
constexpr MvGlyph kThreadGlyph{0xE116};

// Works on its own copy of the colour, so a palette entry passed in keeps its alpha.
QColor alpha(QColor color, double a) {
    color.setAlphaF(float(std::clamp(a, 0.0, 1.0)));
    return color;
}

// The condition reads as (count or emphasis): a count is set in weight 600 whatever the style, a
// label in 600 when the style has emphasis and in 500 otherwise. Measuring and painting of the
// chips both take their fonts from here, which keeps the two widths equal.
MvTextStyle chipText(const MvSignalStyle &style, bool count) {
    MvTextStyle t = MvText::small(style.color, count || style.emphasis ? 600 : 500);
    t.lineHeight = 1.2;
    return t;
}

// Falls back to English for a null context and for a widget without an AppContext.
Language fabLanguageOf(const QWidget *context) {
    if (AppContext *app = context ? AppContext::of(context) : nullptr) return app->localization().language();
    return Language::english;
}

// One row of the panel.
class PanelItem : public MvPressable {
public:
    // Builds the row once from the values passed in; nothing here updates it later, the panel
    // replaces its rows on a change. The task line, thread label and age may each be missing.
    PanelItem(const TaskSignal &signal, const std::optional<QString> &taskLine, const std::optional<QString> &threadLabel,
              const std::optional<QString> &age, std::function<void()> onTap, const ZidurezPalette &palette,
              QWidget *parent)
        : MvPressable(parent) {
        setObjectName(QStringLiteral("ai-fab-item-") + signal.id());
        setOnTap(std::move(onTap));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(8, 8, 8, 8);
        column->setSpacing(0);
        auto *head = new QHBoxLayout;
        head->setContentsMargins(0, 0, 0, 0);
        head->setSpacing(8);
        MvAiSignalPill::Options options;
        options.signal = signal;
        auto *pill = new MvAiSignalPill(options, this);
        // The pill can be pressed on its own elsewhere. Here it lets the mouse through and takes
        // no focus, so a press anywhere on the row, its labels included, reaches the row's own
        // tap, and the keyboard does not stop twice.
        pill->setAttribute(Qt::WA_TransparentForMouseEvents);
        pill->setFocusPolicy(Qt::NoFocus);
        head->addWidget(pill);
        auto *task = new MvTextLabel(taskLine.value_or(QString()), this);
        task->setStyle(MvText::small(palette.text, 500));
        task->setMaxLines(1);
        task->setAttribute(Qt::WA_TransparentForMouseEvents);
        head->addWidget(task, 1);
        column->addLayout(head);
        // A message of blanks counts as none: it adds neither a label nor the 6 px above it, and
        // it stays out of the spoken text below.
        const QString message = signal.message().trimmed();
        if (!message.isEmpty()) {
            column->addSpacing(6);
            auto *body = new MvTextLabel(message, this);
            body->setObjectName(QStringLiteral("ai-fab-item-message"));
            MvTextStyle style = MvText::body(palette.text);
            style.lineHeight = 1.45;
            body->setStyle(style);
            body->setAttribute(Qt::WA_TransparentForMouseEvents);
            column->addWidget(body);
        }
        // Joining a list puts the dot between two parts and nowhere else: a lone thread label or a
        // lone age stands without it, and with neither the line is left out.
        QStringList meta;
        if (threadLabel) meta << *threadLabel;
        if (age) meta << *age;
        const QString metaLine = meta.join(QStringLiteral(" · "));
        if (!metaLine.isEmpty()) {
            column->addSpacing(4);
            auto *label = new MvTextLabel(metaLine, this);
            label->setObjectName(QStringLiteral("ai-fab-item-meta"));
            label->setStyle(MvText::caption(palette.textFaint));
            label->setMaxLines(1);
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            column->addWidget(label);
        }
        // The row speaks for the labels inside it, as one sentence chain in the order kind, task
        // line, message, meta line; missing parts are skipped so no empty ". " is left between
        // them.
        QStringList semantics{signal.kind().label()};
        if (taskLine) semantics << *taskLine;
        if (!message.isEmpty()) semantics << message;
        if (!metaLine.isEmpty()) semantics << metaLine;
        setSemanticsLabel(semantics.join(QStringLiteral(". ")));
    }

protected:
    void paintSurface(QPainter &painter, const QRectF &rect, const MvPressState &state) override {
        paintFabPanelRow(painter, rect, state, this);
    }
};

} // namespace

// ---- helpers ------------------------------------------------------------------------------------

bool aiSignalNeedsAttention(const TaskSignal &signal) {
    // These kinds drive two things in the button: a rise in their number starts the shimmer, and
    // the presence of one gives the border the colour of the "needs you" group.
    const TaskSignalKind kind = signal.kind();
    return kind == TaskSignalKind::needsReview || kind == TaskSignalKind::waitingReply || kind == TaskSignalKind::blocked;
}

// Keeps the controller's order. Without a controller or a lookup the result is empty, which hides
// the button and makes the panel close; the test also matters because calling an empty
// std::function throws.
std::vector<TaskSignal> aiSignalsVisible(const TaskSignalsController *controller, const AiTaskTitleLookup &taskTitleById) {
    std::vector<TaskSignal> out;
    if (!controller || !taskTitleById) return out;
    // The test is on the optional, not on the text: a task whose title is an empty string still
    // keeps its signals.
    for (const TaskSignal &signal : controller->signalList())
        if (taskTitleById(signal.taskId())) out.push_back(signal);
    return out;
}

// Threads come in the order of their first signal, and signals keep their order inside a thread.
// Sources A, B, A give A with the first and third signal, then B with the second.
std::vector<std::pair<QString, std::vector<TaskSignal>>> aiSignalsByThread(const std::vector<TaskSignal> &list) {
    std::vector<std::pair<QString, std::vector<TaskSignal>>> out;
    for (const TaskSignal &signal : list) {
        QString key = signal.sourceLabel().trimmed();
        // Signals with a blank source share one thread under this translated name, together with
        // any signal whose source label reads exactly the same.
        if (key.isEmpty()) key = QCoreApplication::translate("AiSignalsFab", "AI assistant");
        auto it = std::find_if(out.begin(), out.end(), [&](const auto &thread) { return thread.first == key; });
        if (it == out.end()) out.emplace_back(key, std::vector<TaskSignal>{signal});
        else it->second.push_back(signal);
    }
    return out;
}

// ---- chips --------------------------------------------------------------------------------------

AiSignalsGroupChips::AiSignalsGroupChips(Groups groups, bool compact, QWidget *parent)
    : QWidget(parent), m_groups(std::move(groups)), m_compact(compact) {
    setObjectName(QStringLiteral("ai-fab-panel-counts"));
    // The size hint is the exact width of the drawn chips, so the layout may neither stretch nor
    // squeeze the widget.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Static, so the button can measure chips it paints itself without owning such a widget. For two
// compact chips whose counts are 7 px wide, each takes 10 + 13 + 4 + 7 + 10 = 44, and with the gap
// of 4 the result is 92. The gap counts between chips, not after the last one.
double AiSignalsGroupChips::widthOf(const QWidget *context, const Groups &groups, bool compact) {
    const ZidurezPalette palette = ZidurezPalette::of(context);
    const QFont base = context ? context->font() : QFont();
    double w = 0;
    for (size_t i = 0; i < groups.size(); ++i) {
        const MvSignalStyle style = MvSignalStyle::group(palette, groups[i].first);
        // Left padding and icon. These terms are repeated in paint(); a change to one must be made
        // in the other, or chips are cut off or sit away from the edge they are aligned to.
        double chip = 10 + 13;
        if (!compact) chip += 5 + QFontMetricsF(chipText(style, false).font(context, base)).horizontalAdvance(style.label);
        chip += 4 + QFontMetricsF(chipText(style, true).font(context, base))
                        .horizontalAdvance(QString::number(groups[i].second.size())) + 10;
        w += chip + (i ? 4 : 0);
    }
    return std::ceil(w);
}

// Draws the chips from left to right starting at `topLeft` and restores the painter afterwards.
// The context gives palette and base font, so it has to be the same widget that was passed to
// widthOf(). `spin` reaches just the icons of styles that spin.
void AiSignalsGroupChips::paint(QPainter &painter, const QPointF &topLeft, const Groups &groups, bool compact,
                                const QWidget *context, double spin) {
    const ZidurezPalette palette = ZidurezPalette::of(context);
    const QFont base = context ? context->font() : QFont();
    double x = topLeft.x();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const auto &[group, list] : groups) {
        const MvSignalStyle style = MvSignalStyle::group(palette, group);
        const QFont labelFont = chipText(style, false).font(context, base);
        const QFont countFont = chipText(style, true).font(context, base);
        const QString count = QString::number(list.size());
        double w = 10 + 13 + 4 + QFontMetricsF(countFont).horizontalAdvance(count) + 10;
        if (!compact) w += 5 + QFontMetricsF(labelFont).horizontalAdvance(style.label);
        const QRectF chip(x, topLeft.y(), w, 26);
        painter.setPen(QPen(style.border, 1));
        painter.setBrush(style.background);
        // Half a pixel in on each side puts the 1 px outline wholly inside the chip, where it is
        // neither blurred over two pixels nor cut at the widget's edge.
        painter.drawRoundedRect(chip.adjusted(0.5, 0.5, -0.5, -0.5), 13, 13);
        double cx = x + 10;
        style.paintIcon(painter, QRectF(cx, chip.center().y() - 6.5, 13, 13), style.spins ? spin : 0);
        cx += 13;
        painter.setPen(style.color);
        if (!compact) {
            cx += 5;
            painter.setFont(labelFont);
            const double lw = QFontMetricsF(labelFont).horizontalAdvance(style.label);
            // drawText clips to its rectangle, so one spare pixel keeps a fractional width from
            // shaving the last letter. The position moves on by the measured width alone, as
            // widthOf() counts it.
            painter.drawText(QRectF(cx, chip.top(), lw + 1, 26), Qt::AlignVCenter | Qt::AlignLeft, style.label);
            cx += lw;
        }
        cx += 4;
        painter.setFont(countFont);
        painter.drawText(QRectF(cx, chip.top(), QFontMetricsF(countFont).horizontalAdvance(count) + 1, 26),
                         Qt::AlignVCenter | Qt::AlignLeft, count);
        x += w + 4;
    }
    painter.restore();
}

QSize AiSignalsGroupChips::sizeHint() const { return {int(widthOf(this, m_groups, m_compact)), 26}; }

void AiSignalsGroupChips::paintEvent(QPaintEvent *) {
    QPainter p(this);
    paint(p, QPointF(0, 0), m_groups, m_compact, this);
}

// ---- panel --------------------------------------------------------------------------------------

AiSignalsPanel::AiSignalsPanel(TaskSignalsController *controller, AiTaskTitleLookup taskTitleById,
                               AiSubtaskTitleLookup subtaskTitleById, std::function<void(const QString &)> onOpenTask,
                               bool sheet, std::function<DateTime()> now, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_taskTitle(std::move(taskTitleById)),
      m_subtaskTitle(std::move(subtaskTitleById)), m_onOpenTask(std::move(onOpenTask)), m_sheet(sheet),
      m_now(std::move(now)) {
    setObjectName(QStringLiteral("ai-signals-panel"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The panel is the receiver, so Qt drops the connection when the panel is destroyed.
    if (m_controller) connect(m_controller, &TaskSignalsController::changed, this, &AiSignalsPanel::rebuild);
    rebuild();
}

// exchange() returns the old flag, so the first show goes on to the rebuild and later ones return
// early; from then on changes of the controller keep the list current.
void AiSignalsPanel::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Built first before it had a window: the colours of its window's palette come now.
    if (std::exchange(m_shownOnce, true)) return;
    rebuild();
}

// Ends the enclosing route without a result; a panel that is not inside a route stays as it is.
void AiSignalsPanel::close() {
    if (auto *route = mvEnclosingRoute<MvRouteBarrier>(this)) route->pop(std::nullopt);
}

void AiSignalsPanel::openDetail(const TaskSignal &signal) {
    std::optional<QString> sub;
    if (signal.subtaskId()) sub = mvAiSignalSubtaskName(signal, m_subtaskTitle);
    QPointer<AiSignalsPanel> self(this);
    const QString taskId = signal.taskId();
    // The dialog runs on its own while this call returns. It can still be open after the panel has
    // gone, so its callback holds a guarded pointer and its own copy of the task id.
    detach(showMvAiSignalDetail(this, signal, m_controller, sub, m_taskTitle ? m_taskTitle(taskId) : std::nullopt,
                                [self, taskId] {
                                    if (self && self->m_onOpenTask) self->m_onOpenTask(taskId);
                                }));
}

// Throws the old contents away and builds header and list anew, so row colours, ages and titles
// come from this moment. An empty list still gets its header, since the panel stays up until the
// scheduled close.
void AiSignalsPanel::rebuild() {
    const std::vector<TaskSignal> visible = aiSignalsVisible(m_controller, m_taskTitle);
    // The flag keeps a second change with an empty list from scheduling another close.
    if (visible.empty() && !m_closeScheduled) {
        // The last signal gone: the panel closes itself after this change.
        m_closeScheduled = true;
        QPointer<AiSignalsPanel> self(this);
        // The close has to wait: this can run from the constructor, when no route encloses the
        // panel yet and close() would find nothing to pop, or in the middle of the controller's
        // change signal.
        m_closeTimer = fabPanelCloseSoon(this, [self] {
            if (self) self->close();
        });
    }
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    clearFabPanel(layout);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    // One reading of the clock serves the whole list, so equal stamps show equal ages. A caller
    // may supply its own clock.
    const DateTime now = m_now ? m_now() : DateTime::systemNow();
    const auto threads = aiSignalsByThread(visible);
    m_threads = int(threads.size());

    auto *header = new QWidget(this);
    auto *headerRow = new QHBoxLayout(header);
    // As a sheet the header gets 18 px above it, as a popover 14.
    headerRow->setContentsMargins(14, m_sheet ? 18 : 14, 8, 8);
    headerRow->setSpacing(8);
    headerRow->addWidget(new MvAiGlyph(MvGlyphs::sparkles, 16, palette.accent, header));
    auto *title = new MvTextLabel(QCoreApplication::translate("AiSignalsFab", "AI alerts"), header);
    title->setObjectName(QStringLiteral("ai-fab-panel-title"));
    title->setStyle(MvText::title(palette.text));
    title->setMaxLines(1);
    headerRow->addWidget(title, 1);
    // Compact chips show icon and count without the label, which leaves the row's spare width to
    // the title.
    headerRow->addWidget(new AiSignalsGroupChips(TaskSignalGroup::split(visible), true, header));
    QPointer<AiSignalsPanel> self(this);
    auto *close = fabPanelCloseButton(header, QStringLiteral("ai-fab-panel-close"),
                                      QCoreApplication::translate("AiSignalsFab", "Close"), [self] {
                                          if (self) self->close();
                                      });
    headerRow->addWidget(close);
    layout->addWidget(header);

    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("ai-fab-panel-list"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(8, 0, 8, 10);
    column->setSpacing(2);
    const std::shared_ptr<const AppLocalizations> l10n = appLocalizationsFor(fabLanguageOf(this));
    bool firstThread = true;
    for (const auto &[label, signals_] : threads) {
        if (!firstThread) {
            auto *line = fabPanelDivider(list, [](const ZidurezPalette &p) { return p.border; });
            column->addSpacing(4);
            column->addWidget(line);
            column->addSpacing(4);
        }
        firstThread = false;
        // A thread of two or more has a header with its name and count, and its rows show the age
        // alone. A single signal has no header; its row carries the thread's name before the age
        // instead, so the name appears once either way.
        if (signals_.size() >= 2) {
            auto *threadHeader = new QWidget(list);
            threadHeader->setObjectName(QStringLiteral("ai-fab-group-") + label);
            auto *row = new QHBoxLayout(threadHeader);
            row->setContentsMargins(8, 4, 8, 0);
            row->setSpacing(6);
            row->addWidget(new MvAiGlyph(kThreadGlyph, 13, palette.textFaint, threadHeader));
            auto *name = new MvTextLabel(label, threadHeader);
            MvTextStyle nameStyle = MvText::small(palette.textSecondary, 600);
            nameStyle.size = 12.5;
            name->setStyle(nameStyle);
            name->setMaxLines(1);
            row->addWidget(name, 1);
            auto *count = new MvTextLabel(QString::number(signals_.size()), threadHeader);
            MvTextStyle countStyle = MvText::small(palette.textFaint, 400);
            countStyle.size = 11.5;
            count->setStyle(countStyle);
            row->addWidget(count);
            column->addWidget(threadHeader);
        }
        for (const TaskSignal &signal : signals_) {
            std::optional<QString> task = m_taskTitle ? m_taskTitle(signal.taskId()) : std::nullopt;
            std::optional<QString> sub;
            // This variant falls back to "Subtask", so a signal on a subtask is told apart from
            // one on the task itself even when no name is known.
            if (signal.subtaskId()) sub = mvAiSignalSubtaskTitle(signal, m_subtaskTitle);
            // Task "Trip" with subtask "Hotel" gives "Trip › Hotel"; with one of the two missing
            // the other stands alone without the arrow.
            std::optional<QString> taskLine;
            if (task && sub) taskLine = *task + QStringLiteral(" › ") + *sub;
            else if (task) taskLine = task;
            else if (sub) taskLine = sub;
            std::optional<QString> age;
            // The time of the last update goes before the time of creation. A chosen stamp that
            // does not parse leaves the row without an age; the other stamp is not tried.
            const std::optional<QString> &stamp = signal.updatedAt() ? signal.updatedAt() : signal.createdAt();
            if (stamp) {
                if (const std::optional<DateTime> at = DateTime::tryParse(*stamp))
                    age = formatRelativeShort(*at, now, *l10n);
            }
            // The loop variable refers into a list that ends with this function, while the tap
            // comes later, so the callback needs its own copy.
            const TaskSignal held = signal;
            column->addWidget(new PanelItem(signal, taskLine,
                                            signals_.size() == 1 ? std::optional<QString>(label) : std::nullopt, age,
                                            [self, held] {
                                                if (self) self->openDetail(held);
                                            },
                                            palette, list));
        }
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading its rows.
    column->addStretch(1);
    layout->addWidget(fabPanelScroll(this, QStringLiteral("ai-fab-panel-scroll"), list), 1);
}

// ---- button -------------------------------------------------------------------------------------

AiSignalsFab::AiSignalsFab(Options options, QWidget *parent)
    : MvPressable(parent), m_options(std::move(options)), m_vis(this), m_enter(this), m_row(this),
      m_compactness(this), m_swap(this), m_hover(this), m_border(this) {
    setObjectName(QStringLiteral("ai-signals-fab"));
    // Each step of a change of size asks the column of floating buttons for the new place.
    QPointer<AiSignalsFab> stepping(this);
    // Shared by the two animations that change the width. The swap between badge and chips is not
    // wired to it, because it changes opacities and no size.
    const auto resized = [stepping] {
        if (!stepping) return;
        stepping->updateGeometry();
        emit stepping->geometryWanted();
    };
    m_row.onStep = resized;
    m_compactness.onStep = resized;
    QPointer<AiSignalsFab> self(this);
    wireFabButton(
        this, m_vis,
        [self] {
            if (self) self->open();
        },
        [self] {
            if (self) emit self->geometryWanted();
        });
    if (m_options.controller) connect(m_options.controller, &TaskSignalsController::changed, this, &AiSignalsFab::refresh);
    // The first look: a button with signals at start shows at once, without a shimmer.
    m_view = aiSignalsVisible(m_options.controller, m_options.taskTitleById);
    // The starting count is the baseline for refresh(): signals that need attention from the
    // beginning cause no shimmer, a later rise does.
    m_attention = int(std::count_if(m_view.begin(), m_view.end(), aiSignalNeedsAttention));
    if (!m_view.empty()) m_vis.jumpTo(1);
    m_primed = true;
    // Seeds the last shown look, from which retarget() starts its first animation.
    m_shownRow = rowTarget();
    m_shownCompactness = compactNow() ? 1 : 0;
    m_row.jumpTo(m_shownRow);
    m_compactness.jumpTo(m_shownCompactness);
    setSemanticsLabel(description());
    setToolTip(description());
}

// The panel is not a child of the button but sits in a route over the window, so it would not go
// with the button by itself.
AiSignalsFab::~AiSignalsFab() { closeFabPanelOf(m_panel); }

void AiSignalsFab::showEvent(QShowEvent *event) { MvPressable::showEvent(event); }

// Takes the controller's new list, then brings visibility, shimmer, spoken text, size and painting
// in line with it. It runs on each change signal, whether or not a task shown here is affected.
void AiSignalsFab::refresh() {
    const std::vector<TaskSignal> next = aiSignalsVisible(m_options.controller, m_options.taskTitleById);
    const int before = m_attention;
    m_attention = int(std::count_if(next.begin(), next.end(), aiSignalNeedsAttention));
    // An empty result leaves the last list in place: the button still needs something to draw
    // while it fades out. The attention count does fall to zero, so the next such signal counts as
    // a rise.
    if (!next.empty()) m_view = next;
    fadeFabButton(this, m_vis, !next.empty());
    // Compares numbers, not signals: from 1 to 2 the shimmer runs, while one resolved and one new
    // signal leave 2 at 2 and it does not.
    if (!next.empty() && m_attention > before) startEnter();
    setSemanticsLabel(description());
    setToolTip(description());
    // Has to follow the assignment of the new list, since the target width depends on the digits
    // of its count or on its groups.
    retarget();
    updateGeometry();
    emit geometryWanted();
    update();
}

// The gap is part of the button's height, below the pill. An unchanged value returns early and
// asks for no new placement.
void AiSignalsFab::setBottomGap(double gap) {
    if (gap == m_options.bottomGap) return;
    m_options.bottomGap = gap;
    updateGeometry();
    emit geometryWanted();
}

// To be called when the answer of the `shrink` callback has changed. compactNow() asks that
// callback anew each time, but nothing here is told when its answer turns.
void AiSignalsFab::shrinkChanged() {
    retarget();
    updateGeometry();
    emit geometryWanted();
    update();
}

// Does nothing when motion is reduced or when there is no environment to take a clock from; the
// signals still show, just without the shimmer.
void AiSignalsFab::startEnter() {
    if (MvMotion::reduced(this)) return;
    MvEnvironment *env = MvEnvironment::of(this);
    if (!env) return;
    m_entering = true;
    m_enter.jumpTo(0);
    m_enter.animateTo(1, std::chrono::milliseconds(1400), MvCurve::linear);
    QPointer<AiSignalsFab> self(this);
    // paintEvent() draws the shimmer for as long as the flag is set, so the timer must match the
    // animation's 1400 ms: a shorter one would cut the sweep, a longer one would leave its end
    // state on the pill.
    m_enterTimer = env->clock().singleShot(std::chrono::milliseconds(1400), [self] {
        if (!self) return;
        self->m_entering = false;
        self->m_enterTimer.reset();
        self->update();
    });
}

// The button shrinks to a circle when the window is narrow, the panel is not open and the callback
// asks for it. Without a callback it never shrinks, and opening the panel brings back the full
// width. A window exactly kNarrow wide does not count as narrow.
bool AiSignalsFab::compactNow() const {
    const QWidget *w = window();
    const bool narrow = w && w->width() < kNarrow;
    return narrow && !m_expanded && m_options.shrink && m_options.shrink();
}

// Built from the stored list, so the text keeps naming the last signals while the button fades
// out. It reads like "AI alerts: X 2, Y 1. Open list".
QString AiSignalsFab::description() const {
    QStringList parts;
    for (const auto &[group, list] : TaskSignalGroup::split(m_view))
        parts << group.label() + u' ' + QString::number(list.size());
    return QCoreApplication::translate("AiSignalsFab", "AI alerts: ") + parts.join(QStringLiteral(", ")) + QCoreApplication::translate("AiSignalsFab", ". Open list");
}

// Width of icon, gap and badge or chips, without the outer padding; in compact form the icon's 15
// alone. A count 8 px wide gives a badge of max(26, 8 + 16) = 26 and so 15 + 7 + 26 = 48; a count
// of 20 px gives 36 and 58.
double AiSignalsFab::contentWidth() const {
    if (compactNow()) return 15;
    const QWidget *w = window();
    const bool narrow = w && w->width() < kNarrow;
    double inner;
    if (m_expanded) {
        inner = AiSignalsGroupChips::widthOf(this, TaskSignalGroup::split(m_view), narrow);
    } else {
        // Just the font is wanted here, so the colour stays unset. Size and weight have to match
        // the badge in paintEvent(), which computes its own width the same way.
        MvTextStyle t = MvText::small(QColor(), 600);
        const double text = QFontMetricsF(t.font(this, font())).horizontalAdvance(QString::number(m_view.size()));
        inner = std::max(26.0, text + 16);
    }
    return 15 + 7 + inner;
}

// What follows the icon, the 7 px gap included: 48 - 15 = 33 for the small badge, 0 for the
// circle.
double AiSignalsFab::rowTarget() const { return compactNow() ? 0 : contentWidth() - 15; }

// Besides answering, it records the value as the last shown look, the starting point for
// retarget(). At rest it reads the target directly, so a resized window takes effect without an
// animation.
double AiSignalsFab::rowWidth() const {
    m_shownRow = m_row.isRunning() ? m_row.value() : rowTarget();
    return m_shownRow;
}

// 0 is the full pill, 1 the circle. Like rowWidth() it records what it returns.
double AiSignalsFab::compactness() const {
    m_shownCompactness = m_compactness.isRunning() ? std::clamp(m_compactness.value(), 0.0, 1.0) : (compactNow() ? 1.0 : 0.0);
    return m_shownCompactness;
}

// Sends width, compactness and the badge-chips swap towards the current state. It must be called
// after a change of the list, the expansion or the shrink answer; until then the recorded look is
// still the old one and gives the animation its start.
void AiSignalsFab::retarget() {
    // A hidden button takes its new look at once: it shows in it.
    const bool shown = m_vis.value() > 0;
    const Duration d = MvMotion::d(this, MvMotion::defaultDuration);
    const auto to = [shown, d](MvValueAnim &anim, double from, double target, MvCurve curve) {
        // At rest the look follows the window (a resize) without easing: a change starts from what
        // was last shown.
        if (!anim.isRunning()) anim.jumpTo(from);
        // A run already heading there is left alone, so repeated refreshes do not start it over.
        if (anim.target() == target) return;
        if (shown) anim.animateTo(target, d, curve);
        else anim.jumpTo(target);
    };
    // With a badge row of 33 and compact chips of 92, opening starts at 33 and eases to 7 + 92 =
    // 99.
    to(m_row, m_shownRow, rowTarget(), MvCurve::easeInOutCubic);
    to(m_compactness, m_shownCompactness, compactNow() ? 1 : 0, MvCurve::easeInOutCubic);
    // Runs linearly because badgeOpacity() and chipsOpacity() put their own curves on the value.
    to(m_swap, m_swap.value(), m_expanded ? 1 : 0, MvCurve::linear);
}

// The target tells the direction, as the same value occurs on the way in and out. Halfway through
// opening the badge gets the ease-in of 0.5 and the chips the ease-out of 0.5, so the incoming
// part is already the stronger one; on closing the roles swap.
double AiSignalsFab::badgeOpacity() const {
    const double v = std::clamp(m_swap.value(), 0.0, 1.0);
    // The one coming in eases out, the one going eases in.
    return m_swap.target() >= 0.5 ? mvCurve(MvCurve::easeInCubic, 1 - v) : mvCurve(MvCurve::easeOutCubic, 1 - v);
}

double AiSignalsFab::chipsOpacity() const {
    const double v = std::clamp(m_swap.value(), 0.0, 1.0);
    return m_swap.target() >= 0.5 ? mvCurve(MvCurve::easeOutCubic, v) : mvCurve(MvCurve::easeInCubic, v);
}

// Takes no room when hidden with no fade-in under way. Once a fade-in has a target the full width
// is claimed from the start, while the bottom gap grows with the visibility: a gap of 12 at half
// way gives 44 + 6 = 50.
QSize AiSignalsFab::sizeHint() const {
    const double t = std::clamp(m_vis.value(), 0.0, 1.0);
    if (m_vis.value() <= 0 && m_vis.target() <= 0) return {0, 0};
    // 13 and 9 of padding as a pill, 13.5 on both sides as a circle.
    const double c = compactness();
    // A badge row of 33 gives 13 + 15 + 33 + 9 = 70. The circle comes to 13.5 + 15 + 13.5 = 42 and
    // is raised to 44, equal to the pill's height.
    const double width = std::max(44.0, (13 + 0.5 * c) + 15 + rowWidth() + (9 + 4.5 * c));
    return {int(std::ceil(width)), int(std::ceil(44 + m_options.bottomGap * t))};
}

void AiSignalsFab::paintEvent(QPaintEvent *) {
    const double v = std::clamp(m_vis.value(), 0.0, 1.0);
    if (v <= 0 || m_view.empty()) return;
    const double t = fabShowProgress(v, m_vis.target());
    QPainter p(this);
    // The pill fills the top 44 px; what the widget has below that is the bottom gap and stays
    // unpainted.
    const QRectF pill(0, 0, width(), 44);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    const bool leftHanded = Handedness::of(this).isLeftHanded();
    const Duration ease = MvMotion::d(this, MvMotion::defaultDuration);
    const bool attention = std::any_of(m_view.begin(), m_view.end(), aiSignalNeedsAttention);
    const QColor border = m_border.resolve(attention ? MvSignalStyle::group(palette, TaskSignalGroup::needsYou).border
                                                     : alpha(palette.border, palette.border.alphaF() * 0.8),
                                           ease, MvCurve::easeInOutCubic);
    const MvPressState state = pressState();
    const double hover = m_hover.resolve(state.hovered || state.pressed ? 1 : 0, ease, MvCurve::easeInOutCubic);
    paintFabPill(p, pill, palette, border, state, t, leftHanded, hover);

    // The icon leads the row; a circle narrower than its 44 keeps it in the middle.
    const double c = compactness();
    const double padLeft = 13 + 0.5 * c;
    const double row = rowWidth();
    const double content = padLeft + 15 + row + 9 + 4.5 * c;
    // Shares out the spare width: the circle's content of 42 in 44 moves the icon by 1 to x =
    // 14.5, which leaves 14.5 on both sides. Content wider than the pill is not moved to the left.
    double x = padLeft + std::max(0.0, (pill.width() - content) / 2);
    p.setFont(mvIconFont(15));
    p.setPen(palette.accent);
    mvDrawGlyph(p, QRectF(x, 22 - 7.5, 15, 15), MvGlyphs::sparkles);
    // The room after icon and gap: a row of 33 leaves 26, exactly the smallest badge. While the
    // row is 7 or less the slot is empty and neither badge nor chips are drawn.
    const QRectF slot(x + 15 + 7, 9, std::max(0.0, row - 7), 26);
    if (slot.width() > 0) {
        // The total badge and the group chips lie one over the other at the hand's side of the
        // row, which grows and shrinks at its inner edge.
        p.save();
        // Badge and chips are drawn at full width even while the row is still growing, so the clip
        // cuts what does not fit yet: chips of 92 in a slot of 60 lose 32 at the inner edge.
        p.setClipRect(slot.adjusted(0, -1, 0, 1));
        const auto groups = TaskSignalGroup::split(m_view);
        const QWidget *w = window();
        const bool narrow = w && w->width() < kNarrow;
        // Fades are multiplied onto the opacity the painter already has, so they do not override
        // it.
        const double base = p.opacity();
        if (const double chips = chipsOpacity(); chips > 0) {
            const double cw = AiSignalsGroupChips::widthOf(this, groups, narrow);
            p.setOpacity(base * chips);
            AiSignalsGroupChips::paint(p, QPointF(leftHanded ? slot.left() : slot.right() - cw, 9), groups, narrow, this);
        }
        if (const double badgeShare = badgeOpacity(); badgeShare > 0) {
            // The badge counts the whole list but wears the colours of the first group in the
            // split.
            const TaskSignalGroup group = groups.empty() ? TaskSignalGroup(TaskSignalGroup::needsYou) : groups.front().first;
            const MvSignalStyle style = MvSignalStyle::group(palette, group);
            MvTextStyle ts = MvText::small(style.color, 600);
            ts.lineHeight = 1.2;
            const QFont f = ts.font(this, font());
            const QString count = QString::number(m_view.size());
            const double bw = std::max(26.0, QFontMetricsF(f).horizontalAdvance(count) + 16);
            const QRectF badge(leftHanded ? slot.left() : slot.right() - bw, 9, bw, 26);
            p.setOpacity(base * badgeShare);
            p.setPen(QPen(style.border, 1));
            p.setBrush(style.background);
            p.drawRoundedRect(badge.adjusted(0.5, 0.5, -0.5, -0.5), 13, 13);
            p.setFont(f);
            p.setPen(style.color);
            p.drawText(badge, Qt::AlignCenter, count);
        }
        p.restore();
    }
    // Drawn last and after the clip is lifted, so the sweep crosses the whole pill, icon included.
    if (m_entering) MvAiShimmerPainter{palette.accent, palette.isDark}.paint(p, pill, m_enter.value());
}

// Ignored with nothing to list, while a panel is still up, or without a window. The expansion is
// set before the panel is built, so the button starts to widen as the panel comes.
void AiSignalsFab::open() {
    if (m_view.empty() || m_panel) return;
    QWidget *w = window();
    if (!w) return;
    m_expanded = true;
    retarget();
    updateGeometry();
    emit geometryWanted();
    update();
    QPointer<AiSignalsFab> self(this);
    // Closes the panel before the task is opened. The cast holds because the pointer is set to an
    // AiSignalsPanel below and to nothing else than null elsewhere.
    auto onOpenTask = [self](const QString &taskId) {
        if (!self) return;
        if (self->m_panel) static_cast<AiSignalsPanel *>(self->m_panel.data())->close();
        if (self->m_options.onOpenTask) self->m_options.onOpenTask(taskId);
    };
    auto *route = new FabPanelRoute(w, QStringLiteral("ai-signals-route"),
                                    QCoreApplication::translate("AiSignalsFab", "Close AI alerts"), [self] {
        if (self) self->collapse();
    });
    // One choice decides both the route's form and the panel's header margin, since the panel is
    // told whether it is a sheet.
    m_popover = w->width() >= kPopoverFrom;
    auto *panel = new AiSignalsPanel(m_options.controller, m_options.taskTitleById, m_options.subtaskTitleById,
                                     onOpenTask, !m_popover, m_options.now);
    m_panel = panel;
    if (m_popover) {
        // Uses the fixed 44 rather than height(), which includes the bottom gap, so the popover is
        // anchored to the visible pill.
        const QRectF anchor(mapTo(w, QPoint(0, 0)), QSizeF(width(), 44));
        route->openPopover(anchor, panel);
    } else {
        route->openSheet(panel);
    }
}

// Clears the panel pointer before the early return, because open() refuses to run while it is set.
// A second call finds the button already collapsed and animates nothing.
void AiSignalsFab::collapse() {
    m_panel = nullptr;
    if (!m_expanded) return;
    m_expanded = false;
    retarget();
    updateGeometry();
    emit geometryWanted();
    update();
}

} // namespace zidurez
