/*
 * Draws a task's subtasks as a list that unfolds in height and opacity, with a status button on
 * each row, plus a toggle chevron whose tap area is larger than its picture. ZenSubtasks holds the
 * options and the statuses still being written; its rows read both through a back pointer and are
 * refreshed when either changes. One linear animation value drives gap, reveal height and opacity
 * through stepped(), so the three stay in step. A tap goes through _set, which shows the choice at
 * once and awaits the owner's callback. Separately, a ZenTapSlop finds the nearest ZenTapSlopHost
 * above its control, and that host lays catcher widgets which resend mouse events to the control.
 */
#include "app/presentation/flow/workflow_zen_subtasks.h"

#include "app/core/detach.h"
#include "app/presentation/signals/ai_signal_views.h"
#include "app/presentation/flow/workflow_zen_row.h"
#include "app/presentation/task_tools/secondary_click.h"
#include "app/ui/mv_menu.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_text_run.h"
#include "app/ui/zidurez_palette.h"
#include "app/ui/mv_pressable.h"

#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zidurez {

namespace {

constexpr MvGlyph kZenCompletedGlyph{0xE226};
constexpr MvGlyph kZenInProgressGlyph{0xE144};
constexpr MvGlyph kZenPendingGlyph{0xE076};
constexpr MvGlyph kZenChevronGlyph{0xE06F};
// Alpha comes first, so the leading FF makes it opaque. The other two statuses follow the palette;
// this colour is the same in every theme.
constexpr QRgb kZenCompletedColor = 0xFF2F8F5B;

struct ZenStatusLook {
    MvGlyph glyph;
    QColor color;
};

// A status that is neither completed nor in_progress gets the pending look, the same fallback
// label() and actionText() use.
ZenStatusLook zenStatusLook(const QString &status, const ZidurezPalette &palette) {
    if (status == u"completed")
        return {kZenCompletedGlyph, QColor::fromRgba(kZenCompletedColor)};
    if (status == u"in_progress")
        return {kZenInProgressGlyph, palette.accent};
    return {kZenPendingGlyph, palette.textFaint};
}

// One icon-font glyph in its own colour.
class ZenGlyphIcon : public QWidget {
public:
    ZenGlyphIcon(MvGlyph glyph, QColor color, double size) : m_glyph(glyph), m_color(std::move(color)), m_size(size) {
        setFixedSize(static_cast<int>(size) + 2, static_cast<int>(size) + 2);
        // Hover and clicks on the icon go to the widget beneath it instead of stopping here.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setFont(mvIconFont(m_size));
        p.setPen(m_color);
        mvDrawGlyph(p, rect(), m_glyph);
    }

private:
    MvGlyph m_glyph;
    QColor m_color;
    double m_size;
};

// A numeric order wins, otherwise the subtask's position among the visible ones. Three subtasks
// with no order, 0.5 and no order get the keys 0, 0.5 and 2.
double zenOrderKey(const Subtask &subtask, int number) {
    const Json &order = subtask.order();
    return order.is_number() ? order.get<double>() : number;
}

} // namespace

std::vector<Subtask> zenVisibleSubtasks(const TaskItem &task) {
    std::vector<std::pair<double, Subtask>> keyed;
    int number = 0;
    // value_or returns its own vector, which the loop keeps alive until it ends, so a task without
    // subtasks simply yields an empty result.
    for (const Subtask &subtask : task.subtasks().value_or(std::vector<Subtask>{})) {
        if (subtask.status() == u"trash")
            continue;
        keyed.emplace_back(zenOrderKey(subtask, number), subtask);
        // Counted after the trash check, so trashed subtasks leave no holes in the fallback
        // positions.
        ++number;
    }
    // The sort has to be stable because keys can tie: a first subtask without an order has key 0,
    // and so has a second one with order 0. They then keep their stored order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<Subtask> out;
    out.reserve(keyed.size());
    for (auto &entry : keyed)
        out.push_back(std::move(entry.second));
    return out;
}

// Size 16 at text scale 1.25 with line height 1.5 gives 16 * 1.25 * 1.5 = 30.
double zenLineHeight(const QWidget *context, std::optional<double> fontSize, std::optional<double> lineHeight) {
    return fontSize.value_or(14) * MvTokens::textScale(context) * lineHeight.value_or(1);
}

double zenLineHeight(const QWidget *context, const MvTextStyle &style) {
    return zenLineHeight(context, style.size, style.lineHeight);
}

// ---- the status button ---------------------------------------------------------------------------

namespace {

// The hRow square of one subtask's status: a tap moves it on, a long press or right click offers
// the three statuses. Icons cross-fade when the status changes.
class ZenStatusButton : public MvPressable {
public:
    // Runs on a secondary click while editable. The long press is wired separately by Row through
    // setOnLongPress; both end in Row::openMenu.
    std::function<void()> onMenu;

    explicit ZenStatusButton(QWidget *parent) : MvPressable(parent), m_fade(this, 1) {
        setFocusPolicy(Qt::StrongFocus);
    }

    // An empty m_status means none was set yet, so a new row shows its first icon at once instead
    // of fading it in. A change during a running fade restarts it from 0, with the status that was
    // fading in as the one now fading out.
    void setStatus(const QString &status) {
        if (status == m_status)
            return;
        const bool first = m_status.isEmpty();
        m_previous = m_status;
        m_status = status;
        if (first) {
            m_fade.jumpTo(1);
            return;
        }
        m_fade.jumpTo(0);
        m_fade.animateTo(1, MvMotion::d(this, ZenSubtasks::statusDuration), MvCurve::easeInOut);
    }
    void setEditable(bool editable) {
        m_editable = editable;
        setActionEnabled(editable);
        // The subtask's own menu answers a secondary click, not the task row's around it.
        setAnswersSecondaryClick(this, editable);
    }

protected:
    void paintSurface(QPainter &p, const QRectF &rect, const MvPressState &state) override {
        const ZidurezPalette palette = ZidurezPalette::of(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double radius = MvTokens::px(this, 8);
        if (state.hovered && m_editable) {
            p.setPen(Qt::NoPen);
            p.setBrush(palette.hover);
            p.drawRoundedRect(rect, radius, radius);
        }
        mvFocusRing(p, rect, radius, state.focusVisible);
        const double v = m_fade.value();
        // Draws one icon of the cross-fade. At v = 0.5 both icons have opacity 0.5 and scale 0.85;
        // at v = 1 only the current one is drawn, at full size. m_previous is still empty after
        // the first status, hence the empty check.
        const auto icon = [&](const QString &status, double opacity, double scale) {
            if (status.isEmpty() || opacity <= 0)
                return;
            const ZenStatusLook look = zenStatusLook(status, palette);
            p.save();
            p.setOpacity(opacity);
            // Moving the origin to the centre makes the icon shrink and grow around its middle
            // rather than a corner.
            p.translate(rect.center());
            p.scale(scale, scale);
            p.setFont(mvIconFont(MvTokens::px(this, 15)));
            p.setPen(look.color);
            const double s = MvTokens::px(this, 15);
            mvDrawGlyph(p, QRectF(-s, -s, 2 * s, 2 * s), look.glyph);
            p.restore();
        };
        if (v < 1)
            icon(m_previous, 1 - v, 1 - 0.3 * v);
        icon(m_status, v, 0.7 + 0.3 * v);
    }
    void contextMenuEvent(QContextMenuEvent *event) override {
        // Accepted even when read-only, so the event does not travel on to the parent widgets.
        event->accept();
        if (m_editable && onMenu)
            onMenu();
    }

private:
    QString m_status;
    QString m_previous;
    bool m_editable = false;
    MvValueAnim m_fade;
};

} // namespace

// One subtask: its status button, a 2 px gap and its title with the subtask's AI signal pill.
class ZenSubtasks::Row : public QWidget {
public:
    // Rows are children of list->m_list, so the list widget must exist before the first
    // syncRows().
    Row(ZenSubtasks *list, const Subtask &subtask) : QWidget(list->m_list), m_list(list), m_subtask(subtask) {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(2);
        m_button = new ZenStatusButton(this);
        m_button->setObjectName(QStringLiteral("zen-subtask-status-") + subtask.id());
        layout->addWidget(m_button, 0, Qt::AlignTop);
        m_title = new MvTextLabel(subtask.title());
        m_title->setMaxLines(2);
        MvAiSignalTitle::Options options;
        options.subtaskId = subtask.id();
        options.subtaskTitle = subtask.title();
        options.showTaskSignals = true;
        m_signalTitle = new MvAiSignalTitle(list->m_options.taskId, m_title, options, this);
        layout->addWidget(m_signalTitle, 1, Qt::AlignVCenter);
        const QPointer<ZenSubtasks> owner(list);
        m_button->setOnTap([this, owner] {
            if (owner)
                detach(owner->_set(m_subtask, ZenSubtasks::next(owner->_status(m_subtask))));
        });
        m_button->setOnLongPress([this] { openMenu(); });
        m_button->onMenu = [this] { openMenu(); };
        refresh();
    }

    const Subtask &subtask() const { return m_subtask; }
    // The title is compared before m_subtask is overwritten, and the label is only touched when
    // its text differs. The refresh runs regardless, since status, edit right or sizes may have
    // changed.
    void setSubtask(const Subtask &subtask) {
        const bool titleChanged = subtask.title() != m_subtask.title();
        m_subtask = subtask;
        if (titleChanged)
            m_title->setText(subtask.title());
        refresh();
    }

    // Brings the row in line with the list's options, the shown status and the current palette and
    // scale. It holds no state of its own, so it can be called at any time after the constructor
    // has made the button and the title.
    void refresh() {
        const ZidurezPalette palette = ZidurezPalette::of(this);
        const double side = MvTokens::hRow(this);
        m_button->setFixedSize(static_cast<int>(side), static_cast<int>(side));
        setMinimumHeight(static_cast<int>(side));
        const bool editable = m_list->m_options.canEdit;
        m_button->setEditable(editable);
        const QString shown = m_list->_status(m_subtask);
        m_button->setStatus(shown);
        m_button->setToolTip(ZenSubtasks::actionText(shown));
        m_button->setSemanticsLabel(ZenSubtasks::tr("Status: %1. %2")
                                        .arg(ZenSubtasks::label(shown), ZenSubtasks::actionText(shown)));
        const bool completed = shown == u"completed";
        m_title->setStyle(MvText::body(completed ? palette.textFaint : palette.text));
        // Taken after setStyle, so the strike-out is added to the font the label has then, and
        // written back either way so that leaving completed removes it.
        QFont font = m_title->font();
        font.setStrikeOut(completed);
        m_title->setFont(font);
        // setStatus returns early for an unchanged status, so a change of palette or edit right
        // alone still needs this repaint.
        m_button->update();
    }

private:
    void openMenu() {
        if (m_list->m_options.canEdit)
            detach(m_list->_menu(m_button, m_subtask));
    }

    ZenSubtasks *m_list;
    Subtask m_subtask;
    ZenStatusButton *m_button = nullptr;
    MvTextLabel *m_title = nullptr;
    MvAiSignalTitle *m_signalTitle = nullptr;
};

// Shows the top `factor` of its child's height; the child keeps its full height and is cut below.
class ZenSubtasks::Reveal : public QWidget {
public:
    // Takes the child over as its own. No layout is installed here: the child is placed by hand at
    // full height, and Qt clips whatever reaches below this widget. A child 120 px high at factor
    // 0.25 shows its top 30 px.
    Reveal(QWidget *child, QWidget *parent) : QWidget(parent), m_child(child) {
        child->setParent(this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    void setFactor(double factor) {
        if (factor == m_factor)
            return;
        m_factor = factor;
        // Makes the surrounding layout ask for the height again, which is how a new factor becomes
        // visible.
        updateGeometry();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // Rounded up, so a partly cut pixel row still gets its space.
        return static_cast<int>(std::ceil(childHeight(width) * m_factor));
    }
    QSize sizeHint() const override {
        const QSize hint = m_child->sizeHint();
        return QSize(hint.width(), static_cast<int>(std::ceil(hint.height() * m_factor)));
    }
    // Zero lets the layout go below the child's own minimum, without which the list could not
    // close fully.
    QSize minimumSizeHint() const override { return QSize(0, 0); }

protected:
    void resizeEvent(QResizeEvent *) override { m_child->setGeometry(0, 0, width(), childHeight(width())); }
    bool event(QEvent *event) override {
        // Arrives when the child's size needs change, for instance through an added row. With no
        // layout to react, the new height is reported upwards and the child resized here.
        if (event->type() == QEvent::LayoutRequest) {
            updateGeometry();
            m_child->setGeometry(0, 0, width(), childHeight(width()));
        }
        return QWidget::event(event);
    }

private:
    int childHeight(int width) const {
        // Titles may wrap to two lines, so the height can depend on the width; the size hint
        // serves only children without that dependency.
        return m_child->hasHeightForWidth() ? m_child->heightForWidth(width) : m_child->sizeHint().height();
    }
    QWidget *m_child;
    double m_factor = 1;
};

// m_options is declared first and so initialised first, which lets the later initialisers read it
// instead of the moved-from parameter. Starting m_open at 0 or 1 puts the list straight into its
// state without an animation.
ZenSubtasks::ZenSubtasks(Options options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)), m_open(this, m_options.open ? 1 : 0), m_target(m_options.open) {
    setObjectName(QStringLiteral("zen-subtasks-") + m_options.taskId);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_list = new QWidget;
    m_list->setObjectName(QStringLiteral("zen-subtasks-list-") + m_options.taskId);
    m_rows = new QVBoxLayout(m_list);
    m_rows->setSpacing(0);
    m_reveal = new Reveal(m_list, nullptr);
    m_gap = new ZenRowGap(m_reveal, 0, this);
    layout->addWidget(m_gap);
    m_open.onStep = [this] { stepped(); };
    // Rows come before stepped(), which then applies the starting height, opacity and visibility
    // to the filled list.
    syncRows();
    stepped();
}

// m_open is destroyed only after this body, and its callback captures this; clearing it keeps a
// late step from reaching a half-destroyed list.
ZenSubtasks::~ZenSubtasks() { m_open.onStep = nullptr; }

// m_open itself runs linearly and the easing is applied here, so height and opacity derive from
// one raw value. When the direction flips midway, the run continues from that value without a
// jump.
double ZenSubtasks::curve() const { return mvCurve(MvCurve::easeInOutCubic, m_open.value()); }

// The target counts as well as the value, so the list is already shown when opening starts at 0,
// and stays shown while closing until the value is 0 and the animation has ended.
bool ZenSubtasks::listShown() const { return m_target || m_open.value() > 0 || m_open.isRunning(); }

void ZenSubtasks::setOptions(Options options) {
    const bool open = options.open;
    m_options = std::move(options);
    // Before the animation starts, so that it reveals the new rows.
    syncRows();
    // Compared with the target, not the current value: an update that arrives mid-animation with
    // the same `open` leaves the run undisturbed.
    if (open != m_target) {
        m_target = open;
        m_open.animateTo(open ? 1 : 0, MvMotion::d(this, openDuration), MvCurve::linear);
    }
    // Needed even when nothing animates, because options may change without producing a step.
    stepped();
}

// Applies the current animation value to the widgets. It runs on each step and after each change
// of options, and repeating it with the same value does no harm.
void ZenSubtasks::stepped() {
    const double c = curve();
    const bool shown = listShown();
    m_gap->setProgress(c);
    m_reveal->setFactor(c);
    // The opacity effect exists only while the list is not fully open. At 1 it is removed, which
    // also deletes it, and the list paints directly again.
    if (c < 1) {
        auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_list->graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(m_list);
            m_list->setGraphicsEffect(effect);
        }
        effect->setOpacity(c);
    } else if (m_list->graphicsEffect()) {
        m_list->setGraphicsEffect(nullptr);
    }
    // isHidden() reads the widget's own flag. isVisible() would also be false while a parent is
    // not shown yet, and would trigger needless calls.
    if (shown != !m_gap->isHidden())
        m_gap->setVisible(shown);
    updateGeometry();
}

void ZenSubtasks::syncRows() {
    // The indent names the centre of the status buttons, so half a button is taken off to get the
    // left edge: indent 30 with 36 px buttons gives 12. An indent of 10 would give -8 and is held
    // at 0.
    const double inset = std::max(0.0, m_options.indent - MvTokens::hRow(this) / 2);
    m_rows->setContentsMargins(static_cast<int>(std::lround(inset)), 2, 0, 0);
    // Rows are matched by subtask id and reused, so a running icon fade survives an update or a
    // new order.
    QHash<QString, Row *> existing;
    for (const QPointer<Row> &row : m_rowWidgets) {
        if (row)
            existing.insert(row->subtask().id(), row);
    }
    QList<QPointer<Row>> rows;
    for (const Subtask &subtask : m_options.subtasks) {
        // take() also removes the entry, so whatever remains in the hash afterwards belongs to
        // subtasks that are gone. An unknown id yields null and gets a new row.
        Row *row = existing.take(subtask.id());
        if (row)
            row->setSubtask(subtask);
        else
            row = new Row(this, subtask);
        rows << row;
    }
    for (Row *gone : existing) {
        // Deletion waits for the event loop, since one of the row's own handlers may still be on
        // the stack. Hiding takes it off the screen now.
        gone->hide();
        gone->deleteLater();
    }
    // Deletes only the layout items, not the row widgets, so all rows can be added again in the
    // new order.
    while (m_rows->count() > 0)
        delete m_rows->takeAt(0);
    for (const QPointer<Row> &row : rows)
        m_rows->addWidget(row);
    m_rowWidgets = rows;
}

void ZenSubtasks::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // The labels carry a colour picked from the palette in refresh(), so a repaint alone would
    // keep the old one.
    if (event->type() == QEvent::PaletteChange) {
        for (const QPointer<Row> &row : m_rowWidgets) {
            if (row)
                row->refresh();
        }
    }
}

// Taps and long presses between the controls stay with the list rather than reaching the row.
void ZenSubtasks::mousePressEvent(QMouseEvent *event) { event->accept(); }
void ZenSubtasks::mouseReleaseEvent(QMouseEvent *event) { event->accept(); }
void ZenSubtasks::mouseDoubleClickEvent(QMouseEvent *event) { event->accept(); }

QString ZenSubtasks::label(const QString &status) {
    if (status == u"completed")
        return tr("Completed");
    if (status == u"in_progress")
        return tr("In progress");
    return tr("Pending");
}

// Names the step next() takes from each of the three statuses; used for the tooltip and the spoken
// label.
QString ZenSubtasks::actionText(const QString &status) {
    if (status == u"completed")
        return tr("Mark as pending");
    if (status == u"in_progress")
        return tr("Complete subtask");
    return tr("Start subtask");
}

// The cycle is pending, in_progress, completed, pending. An unrecognised status goes to pending.
QString ZenSubtasks::next(const QString &status) {
    if (status == u"pending")
        return QStringLiteral("in_progress");
    if (status == u"in_progress")
        return QStringLiteral("completed");
    return QStringLiteral("pending");
}

QString ZenSubtasks::_status(const Subtask &subtask) const { return m_pending.value(subtask.id(), subtask.status()); }

// Both parameters are taken by value because the coroutine outlives the call that started it.
// Asking for the status already shown does nothing, so it starts no second write.
QCoro::Task<> ZenSubtasks::_set(Subtask subtask, QString status) {
    if (!m_options.canEdit || status == _status(subtask))
        co_return;
    const QString id = subtask.id();
    // Recorded before the write starts, so the row shows the choice immediately.
    m_pending.insert(id, status);
    for (const QPointer<Row> &row : m_rowWidgets) {
        if (row && row->subtask().id() == id)
            row->refresh();
    }
    // The list may be destroyed during the await; after it, members may only be touched once this
    // pointer has been checked.
    const QPointer<ZenSubtasks> self(this);
    // Copied into the coroutine, because setOptions can replace m_options while the write is still
    // running.
    const OnStatus onStatus = m_options.onStatus;
    if (onStatus) {
        QCoro::Task<> write = onStatus(subtask, status);
        co_await std::move(write);
    }
    if (!self)
        co_return;
    // A newer choice for the same subtask took over. If in_progress is being written and the user
    // picks completed, the first write ends here and leaves the entry to the second.
    if (m_pending.value(id) != status)
        co_return;
    // From here the row shows the stored status again. The owner should have passed the updated
    // subtasks to setOptions by now, otherwise the row returns to the old status; a write that
    // changed nothing is undone on screen in the same way.
    m_pending.remove(id);
    for (const QPointer<Row> &row : m_rowWidgets) {
        if (row && row->subtask().id() == id)
            row->refresh();
    }
}

QCoro::Task<> ZenSubtasks::_menu(QPointer<QWidget> anchor, Subtask subtask) {
    if (!m_options.canEdit || !anchor)
        co_return;
    const ZidurezPalette palette = ZidurezPalette::of(this);
    QList<MvMenuItem> items;
    for (const QString &status : {QStringLiteral("pending"), QStringLiteral("in_progress"), QStringLiteral("completed")}) {
        MvMenuItem item = MvMenuItem::of(status, label(status));
        const ZenStatusLook look = zenStatusLook(status, palette);
        // The look is captured by value, as the loop's local is gone by the time the menu builds
        // its icons.
        item.leading = [look]() -> QWidget * { return new ZenGlyphIcon(look.glyph, look.color, 15); };
        items << item;
    }
    MvMenuOptions options;
    options.selected = QVariant::fromValue(_status(subtask));
    options.width = 200;
    const QPointer<ZenSubtasks> self(this);
    QCoro::Task<std::optional<QString>> menu = showMvMenu<QString>(anchor, items, options);
    const std::optional<QString> chosen = co_await std::move(menu);
    if (!chosen || !self)
        co_return;
    // Going through _set checks canEdit again, which may have changed while the menu was open, and
    // ignores a choice equal to the shown status.
    QCoro::Task<> set = _set(subtask, *chosen);
    co_await std::move(set);
}

// ---- tap slop ------------------------------------------------------------------------------------

// Takes the presses of one control's grown area and hands them to the control at the nearest
// point inside it.
class ZenTapSlopHost::Catcher : public QWidget {
public:
    // Lies above the control and paints nothing itself. Without mouse tracking, moves arrive only
    // while a button is held.
    Catcher(ZenTapSlopHost *host, ZenTapSlop *slop) : QWidget(host), m_slop(slop) {
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setMouseTracking(false);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override { forward(event); }
    void mouseReleaseEvent(QMouseEvent *event) override { forward(event); }
    void mouseDoubleClickEvent(QMouseEvent *event) override { forward(event); }
    void mouseMoveEvent(QMouseEvent *event) override { forward(event); }
    void contextMenuEvent(QContextMenuEvent *event) override {
        QWidget *target = m_slop ? m_slop->target() : nullptr;
        if (!target)
            return;
        QContextMenuEvent copy(event->reason(), clamped(target, event->pos()).toPoint(), event->globalPos(),
                               event->modifiers());
        QCoreApplication::sendEvent(target, &copy);
        event->accept();
    }
    // Enter and leave are passed on too, so the control shows its hover state across the whole
    // grown area.
    void enterEvent(QEnterEvent *event) override {
        if (QWidget *target = m_slop ? m_slop->target() : nullptr) {
            const QPointF local = clamped(target, event->position());
            QEnterEvent copy(local, event->scenePosition(), event->globalPosition());
            QCoreApplication::sendEvent(target, &copy);
        }
    }
    void leaveEvent(QEvent *) override {
        if (QWidget *target = m_slop ? m_slop->target() : nullptr) {
            QEvent copy(QEvent::Leave);
            QCoreApplication::sendEvent(target, &copy);
        }
    }

private:
    // Maps a point to the control and pulls it inside. For an 18 px control, x = 25 becomes 17.99
    // and then 17, while x = -4 becomes 0. The inner max keeps the upper bound from going below 0
    // for an empty control, as std::clamp requires.
    QPointF clamped(QWidget *target, QPointF pos) const {
        const QPointF local = target->mapFromGlobal(mapToGlobal(pos));
        // Whole pixels: controls round the point they are given, and a rounded 17.99 would leave an
        // 18 px control.
        return QPointF(std::floor(std::clamp(local.x(), 0.0, std::max(0.0, target->width() - 0.01))),
                       std::floor(std::clamp(local.y(), 0.0, std::max(0.0, target->height() - 0.01))));
    }
    void forward(QMouseEvent *event) {
        QWidget *target = m_slop ? m_slop->target() : nullptr;
        if (!target) {
            // With no control left, the event is ignored so that it can travel on to the parents.
            event->ignore();
            return;
        }
        // Only the local position is changed; scene and global positions stay where the pointer
        // really is.
        QMouseEvent copy(event->type(), clamped(target, event->position()), event->scenePosition(),
                         event->globalPosition(), event->button(), event->buttons(), event->modifiers());
        QCoreApplication::sendEvent(target, &copy);
        event->accept();
    }

    // Guarded because a catcher is removed with deleteLater and can outlive its slop for a moment.
    QPointer<ZenTapSlop> m_slop;
};

ZenTapSlopHost::ZenTapSlopHost(QWidget *child, QWidget *parent) : QWidget(parent), m_child(child) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (child)
        layout->addWidget(child);
}

ZenTapSlopHost::~ZenTapSlopHost() {
    // The controls below are deleted after this host stops being one: they forget it now.
    for (const QPointer<ZenTapSlop> &slop : std::as_const(m_slops)) {
        if (slop)
            slop->_hostGone();
    }
}

std::optional<QRectF> ZenTapSlopHost::slopArea(const ZenTapSlop *slop) const {
    QWidget *target = slop ? slop->target() : nullptr;
    const QMarginsF s = slop ? slop->slop() : QMarginsF();
    if (!target || !target->isVisible() || s.isNull())
        return std::nullopt;
    // The control's rectangle grown by the insets, in its own coordinates. An 18 x 18 control at
    // (100, 9) with insets 12, 9, 6, 9 (left, top, right, bottom) gives a 36 x 36 area at (88, 0)
    // in the host.
    const QRectF own(QPointF(-s.left(), -s.top()), QPointF(target->width() + s.right(), target->height() + s.bottom()));
    QRectF area(target->mapTo(this, QPointF(0, 0)) + own.topLeft(), own.size());
    // An area reaching past the top or bottom is shifted, not cut, so it keeps its full height.
    // The width is not limited.
    if (area.top() < 0)
        area.moveTop(0);
    else if (area.bottom() > height())
        area.moveBottom(height());
    return area;
}

void ZenTapSlopHost::_register(ZenTapSlop *slop) {
    if (m_slops.contains(slop))
        return;
    m_slops << slop;
    placeCatchers();
}

// Also reached from ~ZenTapSlop, where guarded pointers to the slop still hold, so its entry is
// found. In the hash the pointer serves only as a key.
void ZenTapSlopHost::_unregister(ZenTapSlop *slop) {
    m_slops.removeAll(slop);
    if (QPointer<Catcher> catcher = m_catchers.take(slop))
        catcher->deleteLater();
    placeCatchers();
}

// Brings each catcher in line with its control. It can be called repeatedly: catchers are made on
// first need, then moved, or hidden while the control has no area, and kept for reuse.
void ZenTapSlopHost::placeCatchers() {
    // Earlier registrations win where areas overlap: they are raised last.
    for (auto it = m_slops.crbegin(); it != m_slops.crend(); ++it) {
        ZenTapSlop *slop = *it;
        if (!slop)
            continue;
        const std::optional<QRectF> area = slopArea(slop);
        QPointer<Catcher> &catcher = m_catchers[slop];
        if (!area) {
            if (catcher)
                catcher->hide();
            continue;
        }
        if (!catcher)
            catcher = new Catcher(this, slop);
        // Rounds outwards to whole pixels, so no part of the area is lost.
        catcher->setGeometry(area->toAlignedRect());
        catcher->setCursor(slop->target()->cursor());
        catcher->show();
        // Raised above the child as well, so presses on the control itself also pass through the
        // catcher.
        catcher->raise();
    }
}

void ZenTapSlopHost::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeCatchers();
}

bool ZenTapSlopHost::event(QEvent *event) {
    const bool handled = QWidget::event(event);
    // Catchers sit outside the layout, so they are placed by hand whenever the layout may have
    // moved the controls.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)
        placeCatchers();
    return handled;
}

// The target becomes the parent, so the slop goes away with its control at the latest. The target
// must not be null.
ZenTapSlop::ZenTapSlop(QWidget *target, QMarginsF slop) : QObject(target), m_target(target), m_slop(slop) {
    target->installEventFilter(this);
    attach();
}

// Calls the member function, which drops the filters and unregisters, not the free detach() that
// starts coroutines above.
ZenTapSlop::~ZenTapSlop() { detach(); }

void ZenTapSlop::setSlop(QMarginsF slop) {
    if (slop == m_slop)
        return;
    m_slop = slop;
    if (m_host)
        m_host->placeCatchers();
}

// Looks for the nearest host above the control. Without one the slop stays idle until the next
// Show or ParentChange of the control triggers another search.
void ZenTapSlop::attach() {
    ZenTapSlopHost *found = nullptr;
    for (QWidget *w = m_target ? m_target->parentWidget() : nullptr; w && !found; w = w->parentWidget())
        found = qobject_cast<ZenTapSlopHost *>(w);
    if (found == m_host) {
        if (m_host)
            m_host->placeCatchers();
        return;
    }
    detach();
    m_host = found;
    if (!found)
        return;
    // Moves of anything between the control and the host move the area.
    for (QWidget *w = m_target->parentWidget(); w && w != found; w = w->parentWidget()) {
        w->installEventFilter(this);
        m_watched << w;
    }
    found->_register(this);
}

// Unlike detach(), this does not call back into the host, which is iterating over its list of
// slops at that moment.
void ZenTapSlop::_hostGone() {
    for (const QPointer<QWidget> &w : std::as_const(m_watched)) {
        if (w)
            w->removeEventFilter(this);
    }
    m_watched.clear();
    m_host = nullptr;
}

// The filter on the control itself stays, so a later Show or ParentChange can attach it again.
void ZenTapSlop::detach() {
    for (const QPointer<QWidget> &w : std::as_const(m_watched)) {
        if (w)
            w->removeEventFilter(this);
    }
    m_watched.clear();
    if (ZenTapSlopHost *host = m_host) {
        m_host = nullptr;
        host->_unregister(this);
    }
}

// Only observes: returning false lets each event continue to its widget. A show or new parent of
// the control repeats the host search, while the same events on a widget in between merely move
// the areas.
bool ZenTapSlop::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::ParentChange:
        if (watched == m_target)
            attach();
        else if (m_host)
            m_host->placeCatchers();
        break;
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
        if (m_host)
            m_host->placeCatchers();
        break;
    default:
        break;
    }
    return false;
}

// ---- chevron -------------------------------------------------------------------------------------

namespace {

// The 18 px toggle: the chevron glyph turned a quarter when open.
class ZenChevronButton : public MvPressable {
public:
    explicit ZenChevronButton(QWidget *parent) : MvPressable(parent), m_turn(this, 0) {
        setFocusPolicy(Qt::StrongFocus);
    }
    // The colour follows m_open at once, while the angle follows the animation. A jump is for a
    // new button, which has no earlier state to turn from.
    void setOpen(bool open, bool animate) {
        m_open = open;
        if (animate)
            m_turn.animateTo(open ? 1 : 0, MvMotion::d(this, ZenSubtasks::openDuration), MvCurve::easeInOutCubic);
        else
            m_turn.jumpTo(open ? 1 : 0);
        update();
    }
    double turn() const { return m_turn.value(); }

protected:
    void paintSurface(QPainter &p, const QRectF &rect, const MvPressState &state) override {
        const ZidurezPalette palette = ZidurezPalette::of(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double radius = MvTokens::px(this, 6);
        if (state.hovered) {
            p.setPen(Qt::NoPen);
            p.setBrush(palette.hover);
            p.drawRoundedRect(rect, radius, radius);
        }
        mvFocusRing(p, rect, radius, state.focusVisible);
        p.save();
        p.translate(rect.center());
        // The value 0.5 gives 45 degrees; the origin is at the centre, so the glyph turns in
        // place.
        p.rotate(90 * m_turn.value());
        p.setFont(mvIconFont(MvTokens::px(this, 14)));
        p.setPen(m_open ? palette.text : palette.textSecondary);
        p.drawText(QRectF(-rect.width() / 2, -rect.height() / 2, rect.width(), rect.height()), Qt::AlignCenter,
                   kZenChevronGlyph.text());
        p.restore();
    }

private:
    bool m_open = false;
    MvValueAnim m_turn;
};

} // namespace

ZenSubtasksChevron::ZenSubtasksChevron(Options options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    build();
}

// The insets widen the box to a square as large as a row. With a row of 36, a box of 18 and an
// unscaled 6, they are 12 left, 6 right and 9 above and below, so 36 both ways. Empty insets mean
// the host places no catcher.
QMarginsF ZenSubtasksChevron::slopFor(const QWidget *context) {
    if (MvTokens::compact(context))
        return {};
    const double row = MvTokens::hRow(context);
    const double box = MvTokens::px(context, 18);
    if (row <= box)
        return {};
    return QMarginsF(row - box - MvTokens::px(context, 6), (row - box) / 2, MvTokens::px(context, 6), (row - box) / 2);
}

// The old state is read before the options are replaced. When the toggle appears or disappears,
// build() makes or removes the button and no turn is played; otherwise the existing button turns
// to its new state.
void ZenSubtasksChevron::setOptions(Options options) {
    const bool wasOpen = m_options.open;
    const bool hadToggle = static_cast<bool>(m_options.onToggle);
    m_options = std::move(options);
    if (hadToggle != static_cast<bool>(m_options.onToggle)) {
        build();
        return;
    }
    build();
    if (auto *button = static_cast<ZenChevronButton *>(m_button); button && wasOpen != m_options.open)
        button->setOpen(m_options.open, true);
}

void ZenSubtasksChevron::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // The button picks its colours while painting, so a repaint is enough here.
    if (event->type() == QEvent::PaletteChange && m_button)
        m_button->update();
}

bool ZenSubtasksChevron::event(QEvent *event) {
    // The density is the window's: known once the chevron is shown in it.
    if (event->type() == QEvent::Show && m_slop)
        m_slop->setSlop(slopFor(this));
    return QWidget::event(event);
}

// Can be run again after each change of options: it creates the button once and then updates it,
// or removes it when there is no toggle.
void ZenSubtasksChevron::build() {
    const double width = MvTokens::px(this, 20);
    const double box = MvTokens::px(this, 18);
    if (!m_options.onToggle) {
        // The slop is a child of the button, so it goes first; deleting the button would take it
        // along and leave m_slop dangling.
        delete m_slop;
        m_slop = nullptr;
        delete m_button;
        m_button = nullptr;
        setFixedSize(static_cast<int>(std::lround(width)),
                     static_cast<int>(std::lround(m_options.lineTop + m_options.lineHeight)));
        return;
    }
    auto *button = static_cast<ZenChevronButton *>(m_button);
    if (!button) {
        button = new ZenChevronButton(this);
        button->setOpen(m_options.open, false);
        m_button = button;
        m_slop = new ZenTapSlop(button, slopFor(this));
        // A child created after its parent is on screen stays hidden until shown explicitly.
        button->show();
    }
    button->setObjectName(QStringLiteral("zen-subtasks-chevron-") + m_options.taskId.value_or(QString()));
    // Centres the box on the title's line: top 2, line height 24 and box 18 give 5, and a widget
    // height of 23. A line of 14 at top 0 would give -2 and is held at 0.
    const double top = std::max(0.0, m_options.lineTop + (m_options.lineHeight - box) / 2);
    button->setGeometry(static_cast<int>(std::lround((width - box) / 2)), static_cast<int>(std::lround(top)),
                        static_cast<int>(std::lround(box)), static_cast<int>(std::lround(box)));
    setFixedSize(static_cast<int>(std::lround(width)), static_cast<int>(std::ceil(top + box)));
    // The tap handler keeps its own copy, so build() has to run after each change of onToggle.
    const std::function<void()> toggle = m_options.onToggle;
    button->setOnTap([toggle] {
        if (toggle)
            toggle();
    });
    button->setToolTip(m_options.open ? tr("Collapse subtasks") : tr("Show subtasks"));
    button->setSemanticsLabel(tr("Subtasks: %1 of %2 completed").arg(m_options.done).arg(m_options.total));
    button->setAccessibleDescription(m_options.open ? mvAccessibleState(MvAccessibleState::expanded) : mvAccessibleState(MvAccessibleState::collapsed));
    m_slop->setSlop(slopFor(this));
}

} // namespace zidurez
