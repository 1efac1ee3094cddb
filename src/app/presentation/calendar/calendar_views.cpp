/*
 * Builds and paints the calendar's pieces: month grid, week strip, day panel, agenda, item rows,
 * assignee headers and the row of period controls. The builders of CalendarViews read the screen's
 * state once and bake it into the widgets they return, so a new selection, filter or mode shows
 * when the screen builds the pieces again. Controls go the other way: their callbacks hold the
 * screen in a QPointer and call one of its state changes. Rows are made late by CalendarLazyList
 * from maker closures, which may run long after the builder returned. A drag begins at a row's
 * grip, holds the screen's builds while it runs, and ends in a target laid by _dateTarget, which
 * asks the screen to schedule the task on that day.
 */
#include "app/presentation/calendar/calendar_parts.h"

#include "app/core/detach.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/formatting.h"
#include "app/presentation/canvas/embedded_pieces.h"
#include "app/presentation/common/list_view_parts.h"
#include "app/presentation/task_tools/task_status_button.h"
#include "app/presentation/ui/zidurez_icon.h"
#include "app/presentation/zidurez_app/shared_views.h"
#include "app/state/notes/note_summary.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/drag/drag_kit.h"
#include "app/ui/guided_tour.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_chip.h"
#include "app/ui/mv_list.h"
#include "app/ui/mv_segmented.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_wrap_layout.h"
#include "app/ui/zidurez_palette.h"
#include "app/ui/mv_plain_label.h"
#include "app/ui/mv_pressable.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>

namespace zidurez {

namespace {

// One fixed colour for the overdue mark of a row, the same in light and dark themes because it
// does not come from the palette.
constexpr QRgb kCalDanger = 0xFFD0443A;
// The number on today's filled circle in the light theme. The circle is filled with the palette's
// text colour, so the number needs a light one; the dark theme uses the palette's background
// instead.
constexpr QRgb kCalLightNumber = 0xFFFAFAF7;
constexpr MvGlyph kCalPrevGlyph{0xE06E};
constexpr MvGlyph kCalNextGlyph{0xE06F};
constexpr MvGlyph kCalClockGlyph{0xE087};
constexpr MvGlyph kCalListGlyph{0xE106};
constexpr MvGlyph kCalPeopleGlyph{0xE1A4};
constexpr MvGlyph kCalDateGlyph{0xE063};
constexpr MvGlyph kCalEmptyGlyph{0xE063};


// Dates and weekday names follow the language of the page, not the system locale. Every language
// but English is read as Spanish.
QLocale calLocale(const QWidget *context) {
    return QLocale(pageLanguageOf(context) == Language::english ? QStringLiteral("en") : QStringLiteral("es"));
}

// Raises the first character only and keeps the rest as it is, so a name the locale writes in
// lower case can stand at the start of a label.
QString capitalised(const QString &text) { return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1); }

// Standalone weekday names of the locale, Monday first.
QStringList shortWeekdays(const QWidget *context) {
    // Qt numbers the days 1 for Monday to 7 for Sunday, so entry i of the result belongs to column
    // i of a grid that starts on Monday. The dot some locales put after a short name is taken out:
    // "lun." becomes "Lun".
    const QLocale locale = calLocale(context);
    QStringList out;
    for (int d = 1; d <= 7; ++d) out << capitalised(locale.standaloneDayName(d, QLocale::ShortFormat).remove(QLatin1Char('.')));
    return out;
}

// Mixes a translucent colour onto an opaque one and returns an opaque result; the alpha of
// `bottom` is not looked at. A channel of 1.0 at alpha 0.25 over 0.0 gives 0.25. Needed where a
// contrast is worked out or a fill must not let what lies behind shine through.
QColor over(const QColor &top, const QColor &bottom) {
    const double a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + bottom.redF() * (1 - a), top.greenF() * a + bottom.greenF() * (1 - a),
                            top.blueF() * a + bottom.blueF() * (1 - a));
}

MvTextLabel *calLabel(const QString &text, const MvTextStyle &style, QWidget *parent, int maxLines = 1,
                      const QString &name = QString()) {
    auto *label = new MvTextLabel(text, parent);
    label->setStyle(style);
    label->setMaxLines(maxLines);
    if (!name.isEmpty()) label->setObjectName(name);
    // The label lets the mouse through, so a press on the text reaches the pressable or row under
    // it. Without this the title of a row would swallow the click that opens its task.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// The name, else the email, else an empty text. _item relies on the empty text to leave out both
// the person in the details and the avatar.
QString personLabelOf(const std::optional<FocusAssignee> &person) {
    if (!person) return {};
    return person->name().isEmpty() ? person->email() : person->name();
}

// A round avatar with initials on the soft accent.
class CalendarAvatar : public QWidget {
public:
    CalendarAvatar(QString initials, double radius, double fontSize, const QString &label, QWidget *parent)
        : QWidget(parent), m_initials(std::move(initials)), m_radius(radius), m_fontSize(fontSize) {
        // Rounded up so that a circle of fractional size is not cut at the edge: a radius of 8.6
        // needs 17.2 and gets 18.
        setFixedSize(int(std::ceil(radius * 2)), int(std::ceil(radius * 2)));
        setAccessibleName(label);
        setToolTip(label);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ZidurezPalette palette = ZidurezPalette::of(this);
        p.setPen(Qt::NoPen);
        p.setBrush(palette.accentSoft());
        p.drawEllipse(QRectF(0, 0, 2 * m_radius, 2 * m_radius));
        QFont f = font();
        // A pixel size below 1 is invalid for QFont, hence the floor. The requested size is
        // rounded, so 8.5 is drawn at 9.
        f.setPixelSize(std::max(1, int(std::lround(m_fontSize))));
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.setPen(palette.accent);
        p.drawText(QRectF(0, 0, 2 * m_radius, 2 * m_radius), Qt::AlignCenter, m_initials);
    }

private:
    QString m_initials;
    double m_radius;
    double m_fontSize;
};

// A filled circle of a colour.
class CalendarDot : public QWidget {
public:
    CalendarDot(QColor color, double size, QWidget *parent) : QWidget(parent), m_color(std::move(color)), m_size(size) {
        setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawEllipse(QRectF(0, 0, m_size, m_size));
    }

private:
    QColor m_color;
    double m_size;
};

// The unread pill of a month chip; hidden without unread notes.
class CalendarNoteBadge : public QWidget {
public:
    CalendarNoteBadge(const QString &id, NoteCountsHolder *holder, QWidget *parent) : QWidget(parent), m_holder(holder) {
        // CalendarMonthChip finds its badge by this prefix, both to place it and to read its
        // label, so the two must change together.
        setObjectName(QStringLiteral("calendar-month-notes-") + id);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The badge follows its holder by itself, so new notes show without a build of the
        // calendar. The connection ends with the badge, and m_holder is a QPointer, so the counts
        // read 0 once the holder is gone.
        if (holder) connect(holder, &NoteCountsHolder::changed, this, [this] { follow(); });
        follow();
    }
    int unread() const { return m_holder ? m_holder->value().unread : 0; }
    int total() const { return m_holder ? m_holder->value().total : 0; }
    // The spoken text of the pill, empty while nothing is unread. With 3 unread of 7 it reads "3
    // new notes of 7"; one unread has its own wording.
    QString label() const {
        if (unread() < 1) return {};
        if (unread() == 1) return QCoreApplication::translate("CalendarScreen", "1 new note of %1").arg(total());
        return QCoreApplication::translate("CalendarScreen", "%1 new notes of %2").arg(unread()).arg(total());
    }
    // The number's width plus 10 scaled pixels, which leaves 5 on each side for the rounded ends.
    // The chip reads this hint to place the badge.
    QSize sizeHint() const override {
        const double s = MvTokens::interfaceScale(this);
        return {QFontMetrics(badgeFont()).horizontalAdvance(QString::number(unread())) + int(std::lround(10 * s)),
                int(std::lround(14 * s))};
    }
    void follow() {
        // Visibility comes before updateGeometry because Qt ignores that call on a hidden widget.
        // The chip has no layout, so Qt posts it a LayoutRequest instead, and the chip's event()
        // then places the badge at its new width.
        setVisible(unread() >= 1);
        setAccessibleName(label());
        updateGeometry();
        // The chip shortens its title to make room for the badge, so it has to be painted again
        // when the count appears, goes or gets wider.
        if (parentWidget()) parentWidget()->update();
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ZidurezPalette palette = ZidurezPalette::of(this);
        p.setPen(Qt::NoPen);
        p.setBrush(palette.accentSoft());
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        p.setFont(badgeFont());
        p.setPen(palette.accent);
        p.drawText(rect(), Qt::AlignCenter, QString::number(unread()));
    }

private:
    QFont badgeFont() const {
        QFont f = font();
        // The chip measures the number at this same size when it reserves room for the badge in
        // its own paintEvent; changing one without the other lets the title run under the pill.
        f.setPixelSize(int(std::lround(10 * MvTokens::interfaceScale(this))));
        f.setWeight(QFont::DemiBold);
        f.setStyleStrategy(QFont::PreferAntialias);
        return f;
    }

    QPointer<NoteCountsHolder> m_holder;
};

// The grip of a row: dragging it starts a calendar drag.
class CalendarGrip : public QWidget {
public:
    CalendarGrip(const CalendarItem &item, const CalendarDrag &drag, QWidget *row, CalendarScreenView &screen, QWidget *parent)
        : QWidget(parent), m_screen(&screen) {
        setObjectName(QStringLiteral("calendar-drag-") + item.id());
        setFixedSize(28, 28);
        setCursor(Qt::OpenHandCursor);
        setToolTip(QCoreApplication::translate("CalendarScreen", "Drag %1").arg(item.title()));
        setAccessibleName(toolTip());
        auto *gesture = new DragGesture(this);
        // The closure takes copies of the title and the drag, and a QPointer to the row, because
        // it runs at the moment of the gesture and not while the row is built.
        const QString title = item.title();
        QPointer<QWidget> rowRef(row);
        gesture->start = [this, drag, title, rowRef](QPoint press, QPoint) -> DragSession * {
            // One drag at a time: a running one is left alone.
            if (DragKit::of(this).current()) return nullptr;
            // The picture is as wide as the row within limits: a row of 800 gives 360, one of 90
            // gives 120. If the row is gone or has no width yet, 240 is used.
            const int rowWidth = rowRef ? rowRef->width() : 0;
            const int width = rowWidth > 0 ? std::clamp(rowWidth, 120, 360) : 240;
            // `press` is global, so this turns it into a point of the grip and then, by adding
            // pos(), into a point of the grip's parent, the row. That is the spot at which the
            // picture is held under the pointer.
            DragPreview preview{dragCardPicture(this, title, width, 2), mapFromGlobal(press) + pos()};
            DragSession *session = DragKit::of(this).begin(
                this, {QString::fromLatin1(kCalendarDragKind), QVariant::fromValue(drag)}, press, std::move(preview));
            // The screen keeps its build while the drag runs, past this grip if it goes meanwhile.
            hold(true);
            QPointer<CalendarScreenView> screenRef = m_screen;
            const bool held = m_holding;
            // The hold passes from the grip to the session. With m_holding cleared, neither the
            // mouse release nor the destructor of the grip lets the builds go early; the session's
            // finished signal does it, even if the grip no longer exists by then.
            m_holding = false;
            if (held)
                QObject::connect(session, &DragSession::finished, screenRef, [screenRef] {
                    if (screenRef) screenRef->holdBuilds(false);
                });
            return session;
        };
    }
    // A grip destroyed while pressed gives its hold back, otherwise the screen would wait for a
    // release that can no longer arrive. Once a drag has started the grip holds nothing and this
    // does nothing.
    ~CalendarGrip() override { hold(false); }

protected:
    void mousePressEvent(QMouseEvent *event) override {
        // Builds are held from the press on, before it is known whether the press becomes a drag.
        // A plain click lets them go at the release; a drag takes the hold over in gesture->start.
        if (event->button() == Qt::LeftButton) hold(true);
        QWidget::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (event->button() == Qt::LeftButton) hold(false);
        QWidget::mouseReleaseEvent(event);
    }

    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        const qreal ratio = devicePixelRatioF();
        // The icon is rendered in device pixels and drawn into a 14 by 14 logical square, so it
        // stays sharp on a scaled display: at a ratio of 2 the image is 28 by 28.
        const QImage icon = ZidurezIcon::render(QStringLiteral("grip"), QSize(14, 14) * ratio, ZidurezPalette::of(this).textFaint);
        p.drawImage(QRectF((width() - 14) / 2.0, (height() - 14) / 2.0, 14, 14), icon);
    }

private:
    void hold(bool held) {
        // Asking for the state already in force does nothing, so each hold the grip takes on the
        // screen is answered by one release, however the press, the drag start, the release and
        // the destructor follow one another.
        if (held == m_holding) return;
        m_holding = held;
        if (m_screen) m_screen->holdBuilds(held);
    }

    QPointer<CalendarScreenView> m_screen;
    bool m_holding = false;
};

// The small status chip of an agenda row.
class CalendarRowStatusChip : public QWidget {
public:
    CalendarRowStatusChip(const QString &id, QColor color, QColor readable, QString label, QColor tint, QWidget *parent)
        : QWidget(parent), m_color(std::move(color)), m_readable(std::move(readable)), m_label(std::move(label)),
          m_tint(std::move(tint)), m_colorInk(mvInkOf(parent, m_color)), m_readableInk(mvInkOf(parent, m_readable)),
          m_tintInk(mvInkOf(parent, m_tint)) {
        setObjectName(QStringLiteral("calendar-status-chip-") + id);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The size is fixed once from the label, which works here because m_label is already set
        // in the initialiser list and does not change afterwards.
        setFixedSize(sizeHint());
    }
    QSize sizeHint() const override {
        // From the left: 8 of padding, a dot of 6, a gap of 6, the text, 8 of padding. A text 40
        // wide gives a chip of 68. paintEvent starts the text at 20 and allows it width() - 26,
        // here 42, so rounding does not clip the last letter.
        return {int(std::ceil(QFontMetricsF(labelFont()).horizontalAdvance(m_label))) + 6 + 6 + 8 + 8, 20};
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Colours of the palette are read from the palette in force, so a theme change reaches them.
        const QColor color = mvInk(this, m_colorInk, m_color);
        QColor border = color;
        border.setAlphaF(0.35);
        p.setPen(QPen(border, 1));
        p.setBrush(mvInk(this, m_tintInk, m_tint));
        // Moved in by half a pixel so that the one pixel border falls on whole pixels instead of
        // being smeared over two.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QRectF(8, height() / 2.0 - 3, 6, 6));
        p.setFont(labelFont());
        p.setPen(mvInk(this, m_readableInk, m_readable));
        p.drawText(QRectF(20, 0, width() - 26, height()), Qt::AlignVCenter | Qt::AlignLeft, m_label);
    }

private:
    QFont labelFont() const {
        QFont f = font();
        f.setPixelSize(11);
        f.setWeight(QFont::Medium);
        return f;
    }
    // Members are set in the order they are declared, and the three inks below are looked up from
    // m_color, m_readable and m_tint. The colours must therefore stay declared before the inks.
    QColor m_color;
    QColor m_readable;
    QString m_label;
    QColor m_tint;
    MvInk m_colorInk;
    MvInk m_readableInk;
    MvInk m_tintInk;
};

// The title and details of a row: one pressable that opens the task.
class CalendarRowMain : public MvPressable {
public:
    CalendarRowMain(QWidget *parent) : MvPressable(parent) {
        setMinimumHeight(34);
        // No shrinking on press: the surface paints nothing but a focus ring, while the background
        // belongs to the row, so a scaled title would move against a still background.
        setPressedScale(1.0);
    }

protected:
    void paintSurface(QPainter &p, const QRectF &rect, const MvPressState &state) override {
        if (state.focusVisible) mvFocusRing(p, rect.adjusted(1, 1, -1, -1), 6, true);
    }
};

// One calendar item row.
class CalendarItemRow : public QWidget {
public:
    // Two versions of the details are kept because the row changes its shape with its width
    // without being built again; arrange() picks the one that fits.
    struct Inputs {
        QString id;
        QString stateKey;
        QColor color;
        QColor tint;
        QString title;
        bool completed = false;
        QString details;
        QString narrowDetails;
        bool agenda = false;
    };
    CalendarItemRow(Inputs in, QWidget *parent) : QWidget(parent), m_in(std::move(in)) {
        // The state is part of the name, as in "calendar-row-42-overdue", so the name differs once
        // the item's state does.
        setObjectName(QStringLiteral("calendar-row-") + m_in.id + QLatin1Char('-') + m_in.stateKey);
        setMinimumHeight(34);
        m_layout = new QHBoxLayout(this);
        m_layout->setContentsMargins(10, 3, 8, 3);
        m_layout->setSpacing(6);
    }
    // Hides QWidget::layout() to give callers the box layout with its own type. It works only
    // through a CalendarItemRow pointer, since the base method is not virtual.
    QHBoxLayout *layout() const { return m_layout; }
    // Second half of the construction, to be called once, after the parts exist: it installs a
    // layout on `main`. Until then arrange() returns at once, so an earlier resize is harmless.
    void setParts(QWidget *main, MvTextLabel *title, MvTextLabel *details, QWidget *chip, bool grip) {
        m_main = main;
        m_title = title;
        m_details = details;
        m_chip = chip;
        // The grip is a square of 28 with its icon in the middle, so it brings its own space on
        // the left and the margin drops from 10 to 2.
        if (grip) m_layout->setContentsMargins(2, 3, 8, 3);
        m_inner = new QBoxLayout(QBoxLayout::LeftToRight, m_main);
        m_inner->setContentsMargins(0, 4, 0, 4);
        m_inner->setSpacing(8);
        // The order counts: arrange() sets the stretch by index, with 0 for the title and 1 for
        // the details.
        m_inner->addWidget(m_title, 3);
        m_inner->addWidget(m_details, 2);
        arrange(width() > 0 ? width() : 600);
    }
    bool narrow() const { return m_narrow; }
    bool hasHeightForWidth() const override { return true; }
    // QLayout answers -1 when nothing in it depends on the width; the size hint is used then. A
    // row is never lower than 34.
    int heightForWidth(int w) const override { return std::max(34, m_layout->heightForWidth(w) > 0 ? m_layout->heightForWidth(w) : m_layout->sizeHint().height()); }

protected:
    void resizeEvent(QResizeEvent *event) override {
        QWidget::resizeEvent(event);
        arrange(width());
    }
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        const ZidurezPalette palette = ZidurezPalette::of(this);
        // The tint is translucent, so it is mixed with the surface colour first and the row is
        // filled opaquely. The 3 pixel stripe carries the full status colour, and the last pixel
        // line parts the row from the next.
        p.fillRect(rect(), over(m_in.tint, palette.surface));
        p.fillRect(QRect(0, 0, 3, height()), m_in.color);
        p.fillRect(QRect(0, height() - 1, width(), 1), palette.rowLine());
    }

private:
    void arrange(int width) {
        if (!m_main) return;
        const bool narrow = width < 450;
        // Resizing calls this often, so the work is done only when the row crosses the limit: 449
        // is narrow, 450 is wide. m_arranged lets the first call through, since m_narrow starts as
        // false and would otherwise match a wide row.
        if (m_arranged && narrow == m_narrow) return;
        m_arranged = true;
        m_narrow = narrow;
        // Wide, the title and the details share one line at 3 to 2. Narrow, the details go under
        // the title without stretch, and the title may take two lines.
        m_inner->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        m_inner->setSpacing(narrow ? 1 : 8);
        m_inner->setStretch(0, narrow ? 0 : 3);
        m_inner->setStretch(1, narrow ? 0 : 2);
        m_title->setMaxLines(narrow ? 2 : 1);
        m_details->setText(narrow ? m_in.narrowDetails : m_in.details);
        m_details->setAlignment(narrow ? Qt::AlignLeft : Qt::AlignRight);
        // An empty details label is hidden only when narrow, where it would cost a line. Wide, it
        // stays and keeps its share of the width.
        m_details->setVisible(!m_details->text().isEmpty() || !narrow);
        // The status chip needs both the agenda and a wide row. A narrow row names a custom status
        // in its details instead, which is why narrowDetails has it in front.
        if (m_chip) m_chip->setVisible(m_in.agenda && !narrow);
        updateGeometry();
    }

    Inputs m_in;
    QHBoxLayout *m_layout = nullptr;
    QBoxLayout *m_inner = nullptr;
    QWidget *m_main = nullptr;
    MvTextLabel *m_title = nullptr;
    MvTextLabel *m_details = nullptr;
    QWidget *m_chip = nullptr;
    bool m_narrow = false;
    bool m_arranged = false;
};

// A plain surface with the card's border: the month grid, the week strip, the day panel and the
// agenda stand on it.
QWidget *calSurface(QWidget *child, QMargins padding, const QString &name) {
    auto *surface = new MvSurface(child, padding);
    surface->setObjectName(name);
    return surface;
}

} // namespace

// ---- lazy list ------------------------------------------------------------------------------------

CalendarLazyList::CalendarLazyList(QList<Maker> makers, int estimate, QWidget *parent)
    : QWidget(parent), m_makers(std::move(makers)), m_estimate(estimate) {
    setObjectName(QStringLiteral("calendar-rows"));
    // One empty slot per maker, with the same index. A slot stays empty until its row is made, and
    // a made row stays for the life of the list.
    m_made.resize(m_makers.size());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int CalendarLazyList::madeCount() const {
    int n = 0;
    for (const auto &w : m_made) n += w ? 1 : 0;
    return n;
}

// Makes the rows still missing whether they are in view or not, then places them in one go. Rows
// made earlier are kept.
void CalendarLazyList::makeAll() {
    for (int i = 0; i < m_makers.size(); ++i)
        if (!m_made[i]) {
            m_made[i] = m_makers[i](this);
            m_made[i]->show();
        }
    place();
}

int CalendarLazyList::heightOf(int index, int width) const {
    QWidget *w = m_made[index];
    // A row that does not exist yet counts with the estimate. Ten rows at an estimate of 40 make
    // 400; once three of them exist at 34 each the list is 3 * 34 + 7 * 40 = 382 high, so the
    // height settles as rows are made.
    if (!w) return m_estimate;
    return w->hasHeightForWidth() ? std::max(w->minimumHeight(), w->heightForWidth(width)) : w->sizeHint().height();
}

int CalendarLazyList::heightForWidth(int width) const {
    int h = 0;
    for (int i = 0; i < m_makers.size(); ++i) h += heightOf(i, width);
    return h;
}

// Before the list has a width, 320 stands in, so that rows whose height depends on it can answer.
QSize CalendarLazyList::sizeHint() const { return {200, heightForWidth(width() > 0 ? width() : 320)}; }

void CalendarLazyList::place() {
    // Setting the height below sends a resize event, whose handler calls place() again. The flag
    // breaks that circle.
    if (m_placing) return;
    m_placing = true;
    int y = 0;
    const int w = width();
    for (int i = 0; i < m_makers.size(); ++i) {
        const int h = heightOf(i, w);
        if (m_made[i]) m_made[i]->setGeometry(0, y, w, h);
        y += h;
    }
    // Set only when it differs. place() also answers layout requests, and a fixed height set anew
    // each time could keep asking for layout.
    if (minimumHeight() != y || maximumHeight() != y) setFixedHeight(y);
    m_placing = false;
}

void CalendarLazyList::makeVisible() {
    if (m_makers.isEmpty()) return;
    // The scroll area is looked for on use and not in the constructor, because the builders make
    // their surfaces without a parent and the list reaches its place on the page later. Once found
    // it is kept, so the scroll bar is connected only once.
    if (!m_area) {
        for (QWidget *p = parentWidget(); p; p = p->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(p)) {
                m_area = area;
                connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { makeVisible(); });
                break;
            }
    }
    QRect visible;
    if (m_area && isVisible()) {
        // Where the list begins inside the viewport, negated, gives the viewport in the list's own
        // coordinates. A list scrolled up by 1000 in a viewport of 600 has 1000 to 1599 in view;
        // with the margin of 200 on both sides, rows from 800 to 1799 are made, so scrolling meets
        // finished rows.
        const QPoint topLeft = mapTo(m_area->viewport(), QPoint(0, 0));
        visible = QRect(-topLeft, m_area->viewport()->size()).adjusted(0, -200, 0, 200);
    } else if (isVisible() && window()) {
        const QPoint topLeft = mapTo(window(), QPoint(0, 0));
        visible = QRect(-topLeft, window()->size());
    } else {
        // Not on screen yet: a screenful is made up front.
        visible = QRect(0, 0, std::max(width(), 1), 600);
    }
    bool made = false;
    int y = 0;
    const int w = width();
    for (int i = 0; i < m_makers.size(); ++i) {
        const int h = heightOf(i, w);
        // Made as soon as the row touches the range. For rows not made yet, `y` and `h` rest on
        // estimates, so this may choose a row slightly outside.
        if (!m_made[i] && y + h >= visible.top() && y <= visible.bottom()) {
            m_made[i] = m_makers[i](this);
            m_made[i]->show();
            made = true;
        }
        // Asked again on purpose: the row may just have been made and have another height than the
        // estimate. With the real height the next row is tested at its true place, and a run of
        // low rows makes enough of them to fill the view.
        y += heightOf(i, w);
        if (y > visible.bottom()) break;
    }
    // Without new rows nothing has moved, so scrolling over finished rows costs no layout.
    if (made) {
        place();
        updateGeometry();
    }
}

void CalendarLazyList::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // A new size can uncover more rows, so these come first. place() follows in any case, since
    // the width also changes the height of rows that already exist.
    makeVisible();
    place();
}

void CalendarLazyList::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    makeVisible();
}

void CalendarLazyList::moveEvent(QMoveEvent *event) {
    QWidget::moveEvent(event);
    // Something above the list can grow or shrink and bring it into view without any scrolling, so
    // a move has to be watched as well.
    makeVisible();
}

bool CalendarLazyList::event(QEvent *event) {
    // The rows are placed by hand and not by a layout. When one asks for another height, for
    // instance after it became narrow and broke its title, Qt sends the request here, and every
    // row below has to move.
    if (event->type() == QEvent::LayoutRequest) place();
    return QWidget::event(event);
}

// ---- drop frame -----------------------------------------------------------------------------------

CalendarDropFrame::CalendarDropFrame(QWidget *target) : QWidget(target) {
    setObjectName(QStringLiteral("calendar-drop-frame"));
    // The frame lies over the whole target as its child, so it must let the mouse through, or it
    // would take the clicks meant for what it covers.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The frame is in no layout, so it watches the target for size changes and follows them by
    // itself while shown.
    target->installEventFilter(this);
    hide();
}

void CalendarDropFrame::setHighlighted(bool on) {
    // The target calls this on each move of the pointer during a drag; only a real change does any
    // work.
    if (on == m_on) return;
    m_on = on;
    if (on) {
        // The filter follows the size only while the frame is on, so it may have missed changes
        // and takes the present size here. raise() puts it over children added to the target after
        // it.
        setGeometry(parentWidget()->rect());
        raise();
        show();
    } else {
        hide();
    }
}

bool CalendarDropFrame::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && m_on) setGeometry(parentWidget()->rect());
    // The filter only looks on; the target still gets its events.
    return false;
}

void CalendarDropFrame::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ZidurezPalette::of(this).accent, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
}

// ---- month chip and cell --------------------------------------------------------------------------

CalendarMonthChip::CalendarMonthChip(const CalendarItem &item, const CalendarVisual &visual, NoteCountsHolder *notes,
                                     QWidget *parent, double zoom)
    : QWidget(parent), m_title(item.title()), m_color(visual.visual.color),
      m_completed(item.status() == QLatin1String("completed")), m_notes(notes) {
    setObjectName(QStringLiteral("calendar-month-chip-") + item.id());
    m_tooltip = item.title() + QStringLiteral(" · ") + visual.visual.name;
    setToolTip(m_tooltip);
    setFixedHeight(int(std::lround(20 * zoom)));
    // The chip takes the mouse so that its tooltip can show the full title. QWidget leaves presses
    // unaccepted, so they go on to the day cell and select the day.
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    auto *dot = new QWidget(this);
    dot->setObjectName(QStringLiteral("calendar-month-dot-") + item.id());
    // paintEvent draws the dot; this hidden child only carries its name and its place at design
    // size.
    dot->setGeometry(6, 7, 6, 6);
    dot->setAttribute(Qt::WA_TransparentForMouseEvents);
    dot->hide();
    // Owned by the chip, which keeps no pointer to it and finds it again by its name.
    new CalendarNoteBadge(item.id(), notes, this);
}

int CalendarMonthChip::unread() const { return m_notes ? m_notes->value().unread : 0; }

QString CalendarMonthChip::badgeLabel() const {
    auto *badge = findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    // The children are told apart by name because CalendarNoteBadge declares no Q_OBJECT, which
    // qobject_cast would need. The static cast is right as long as no other child bears this
    // prefix.
    for (QObject *child : children())
        if (child->objectName().startsWith(QStringLiteral("calendar-month-notes-")))
            return static_cast<CalendarNoteBadge *>(child)->label();
    (void)badge;
    return {};
}

QSize CalendarMonthChip::sizeHint() const { return {120, height()}; }

bool CalendarMonthChip::event(QEvent *event) {
    // The chip has no layout of its own, so it places the badge when its size changes and when the
    // badge asks for another width. At scale 1 a badge 20 wide in a chip of 120 goes to x = 96,
    // leaving 4 at the right.
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) {
        for (QObject *child : children())
            if (child->objectName().startsWith(QStringLiteral("calendar-month-notes-"))) {
                auto *badge = static_cast<QWidget *>(child);
                const QSize hint = badge->sizeHint();
                badge->setGeometry(width() - hint.width() - int(std::lround(MvTokens::px(this, 4))), (height() - hint.height()) / 2,
                                   hint.width(), hint.height());
            }
    }
    return QWidget::event(event);
}

void CalendarMonthChip::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    QColor tint = m_color;
    tint.setAlphaF(palette.isDark ? 0.11 : 0.07);
    const double s = MvTokens::interfaceScale(this);
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawRoundedRect(QRectF(rect()), 6 * s, 6 * s);
    p.setBrush(m_color);
    p.drawEllipse(QRectF(6 * s, 7 * s, 6 * s, 6 * s));
    // The title ends 6 before the edge, or before the badge if there are unread notes. With a
    // number 8 wide at scale 1 in a chip of 120 the title stops at 94 and the badge begins at 98.
    double right = width() - 6 * s;
    if (unread() >= 1) {
        QFont f = font();
        f.setPixelSize(int(std::lround(10 * s)));
        right -= QFontMetrics(f).horizontalAdvance(QString::number(unread())) + 12 * s;
    }
    QFont f = MvText::caption(palette.text).font(this, font());
    f.setStrikeOut(m_completed);
    p.setFont(f);
    p.setPen(m_completed ? palette.textSecondary : palette.text);
    // The dot ends at 12 and the title starts at 16, both scaled. In a very narrow chip the width
    // would turn negative, so it stops at 0 and the title is elided away.
    const QRectF textRect(16 * s, 0, std::max(0.0, right - 16 * s), height());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(f).elidedText(m_title, Qt::ElideRight, textRect.width()));
}

CalendarMonthCell::CalendarMonthCell(Inputs in, QWidget *parent) : MvPressable(parent), m_in(std::move(in)) {
    setObjectName(QStringLiteral("calendar-month-day-") + calendarKeyFor(m_in.day));
    // Zoomed with the interface, as its number and chips are.
    setFixedHeight(int(std::lround((m_in.compact ? 58 : 120) * m_in.zoom)));
    setMinimumWidth(0);
    // The cell's own wish for width is ignored, so the seven equally stretched columns stay equal
    // whatever the length of the titles in them.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setPressedScale(1.0);
    setSemanticsLabel(m_in.name);
    QStringList description;
    if (m_in.selected) description << mvAccessibleState(MvAccessibleState::selected);
    // A compact day shows its tasks as dots without text, so their titles and states are spoken
    // through the description instead. A larger cell holds chips that show the titles.
    if (m_in.compact && !m_in.marksLabel.isEmpty()) description << m_in.marksLabel;
    setAccessibleDescription(description.join(QStringLiteral(". ")));
    if (m_in.onTap) setOnTap(m_in.onTap);
}

void CalendarMonthCell::activeChanged() {
    // The other days are reached with the arrow keys from the one Tab stops at.
    if (isActive() && !m_in.tabStop) setFocusPolicy(Qt::ClickFocus);
}

// Finds a day among the cells of the same grid by its name. It gives null for a day the grid does
// not show, which is how the arrow keys notice the edge.
CalendarMonthCell *CalendarMonthCell::sibling(QDate day) const {
    if (!parentWidget()) return nullptr;
    return parentWidget()->findChild<CalendarMonthCell *>(QStringLiteral("calendar-month-day-") + calendarKeyFor(day),
                                                          Qt::FindDirectChildrenOnly);
}

void CalendarMonthCell::keyPressEvent(QKeyEvent *event) {
    // Arrows on the numeric keypad carry an extra modifier and should count as plain arrows, so it
    // is masked out. With Ctrl, Shift or Alt held the key goes to the base class.
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    int step = 0;
    if (mods == Qt::NoModifier) {
        // In a right to left layout the later day stands on the left, so Left and Right swap. Up
        // and Down move by a whole week, which is one row of the grid.
        const int ahead = layoutDirection() == Qt::RightToLeft ? -1 : 1;
        switch (event->key()) {
        case Qt::Key_Left: step = -ahead; break;
        case Qt::Key_Right: step = ahead; break;
        case Qt::Key_Up: step = -7; break;
        case Qt::Key_Down: step = 7; break;
        default: break;
        }
    }
    if (step == 0) {
        MvPressable::keyPressEvent(event);
        return;
    }
    // Past the grid's first or last day the focus stays: the period row turns the month.
    event->accept();
    // The focus moves but the day is not chosen. The Tab reason marks the move as made from the
    // keyboard, as _focusMonthDay does when it wants the focus ring to show.
    if (CalendarMonthCell *next = sibling(m_in.day.addDays(step))) next->setFocus(Qt::TabFocusReason);
}

QString CalendarMonthCell::moreText() const {
    // With two tasks beyond the shown ones this is "+2" in a compact cell and "+2 more" in a large
    // one; with none it is empty, which paintSurface takes as nothing to draw.
    if (m_in.more <= 0) return {};
    return m_in.compact ? QStringLiteral("+%1").arg(m_in.more) : QCoreApplication::translate("CalendarScreen", "+%1 more").arg(m_in.more);
}

QStringList CalendarMonthCell::dotIds() const {
    QStringList out;
    for (const Mark &mark : m_in.dots)
        out << (m_in.compact ? QStringLiteral("calendar-month-dot-") : QStringLiteral("calendar-month-more-dot-")) + mark.id;
    return out;
}

void CalendarMonthCell::paintSurface(QPainter &p, const QRectF &, const MvPressState &state) {
    p.setRenderHint(QPainter::Antialiasing);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    if (m_in.selected) p.fillRect(rect(), palette.surfaceAlt);
    // Drawn first, so that the day's number and chips stay readable over it.
    mvFocusRing(p, QRectF(rect()).adjusted(1, 1, -1, -1), 6, state.focusVisible);
    p.fillRect(QRect(0, 0, width(), 1), palette.rowLine());
    // Sunday closes the row, and the surface around the grid has its own border there, so the last
    // column gets no line at its right.
    if (m_in.day.dayOfWeek() != 7) p.fillRect(QRect(width() - 1, 0, 1, height()), palette.rowLine());
    const double s = m_in.zoom;
    const double d = 22 * s;
    // Compact cells centre the number at the top; large ones put it in the left corner. It ends at
    // 28, above the chips, which begin at 32.
    const QRectF circle = m_in.compact ? QRectF((width() - d) / 2.0, 5 * s, d, d) : QRectF(6 * s, 6 * s, d, d);
    QColor number = m_in.inMonth ? palette.textSecondary : palette.textFaint;
    if (m_in.today) {
        p.setPen(Qt::NoPen);
        p.setBrush(palette.text);
        p.drawEllipse(circle);
        number = palette.isDark ? palette.background : QColor::fromRgba(kCalLightNumber);
    }
    QFont f = MvText::small(number, m_in.today ? 600 : 500).font(this, font());
    p.setFont(f);
    p.setPen(number);
    p.drawText(circle, Qt::AlignCenter, QString::number(m_in.day.day()));
    p.setPen(Qt::NoPen);
    if (m_in.compact) {
        // Past this point there is at least one dot, so the count of gaps below, one less than the
        // dots, cannot fall under zero.
        if (m_in.dots.empty()) return;
        QFont small = font();
        small.setPixelSize(8);
        const QString more = moreText();
        const double moreWidth = more.isEmpty() ? 0 : QFontMetricsF(small).horizontalAdvance(more) + 2;
        // Each dot is 5 wide with gaps of 2: three dots take 19. With a "+2" that is 9 wide plus 2
        // of space the row is 30; a cell of 28 at zoom 1 then draws everything at (28 - 4) / 30 =
        // 0.8.
        const double rowWidth = m_in.dots.size() * 5 + (m_in.dots.size() - 1) * 2 + moreWidth;
        // The row of dots is drawn at the design size, zoomed with the interface and shrunk to fit.
        const double scale = rowWidth * s > width() - 4 ? (width() - 4) / rowWidth : s;
        p.save();
        // Moves the origin to the left end of the centred row before scaling, so the loop can work
        // in unscaled design units.
        p.translate(width() / 2.0 - rowWidth * scale / 2.0, height() - 12 * s);
        p.scale(scale, scale);
        double x = 0;
        for (const Mark &mark : m_in.dots) {
            p.setBrush(mark.color);
            p.drawEllipse(QRectF(x, 0, 5, 5));
            x += 7;
        }
        if (!more.isEmpty()) {
            p.setFont(small);
            p.setPen(palette.textFaint);
            p.drawText(QRectF(x, -4, moreWidth + 2, 12), Qt::AlignVCenter | Qt::AlignLeft, more);
        }
        p.restore();
        return;
    }
    if (m_in.more <= 0) return;
    // The line under the chips: 32 is the top margin of the chip column, each of the three chips
    // takes 20 plus a spacing of 3, and 2 is air. That is 103 of the cell's 120 at zoom 1. It has
    // to follow the margins and spacing set in _monthCell and the height of a chip.
    const double y = (32 + 3 * 23 + 2) * s;
    double x = 8 * s;
    // The tasks that did not get a chip, one dot each, at a pitch of 8. _monthCell passes four at
    // most, so the text beside them starts at 42 or earlier at zoom 1.
    for (const Mark &mark : m_in.dots) {
        p.setBrush(mark.color);
        p.drawEllipse(QRectF(x, y + 4 * s, 5 * s, 5 * s));
        x += 8 * s;
    }
    QFont caption = MvText::caption(palette.textFaint).font(this, font());
    p.setFont(caption);
    p.setPen(palette.textFaint);
    const QRectF textRect(x + 2 * s, y - 2 * s, std::max(0.0, width() - x - 8 * s), 16 * s);
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(caption).elidedText(moreText(), Qt::ElideRight, textRect.width()));
}

// ---- week cell ------------------------------------------------------------------------------------

CalendarWeekCell::CalendarWeekCell(Inputs in, QWidget *parent) : MvPressable(parent), m_in(std::move(in)) {
    setObjectName(QStringLiteral("calendar-week-day-") + calendarKeyFor(m_in.day));
    setFixedHeight(int(std::lround((m_in.compact ? 100 : 116) * m_in.zoom)));
    // The strip shares its width equally between the days, so the cell's own wish is ignored here
    // as in the month grid.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setPressedScale(1.0);
}

QSize CalendarWeekCell::sizeHint() const { return {int(std::lround(80 * m_in.zoom)), height()}; }

void CalendarWeekCell::paintSurface(QPainter &p, const QRectF &rect, const MvPressState &state) {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Selection wins over hover: a selected day does not change under the pointer.
    if (m_in.selected) {
        p.setPen(QPen(palette.borderStrong(), 1));
        p.setBrush(palette.surfaceAlt);
        p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    } else if (state.hovered) {
        p.setPen(Qt::NoPen);
        p.setBrush(palette.hover);
        p.drawRoundedRect(rect, 10, 10);
    }
    mvFocusRing(p, rect.adjusted(1, 1, -1, -1), 10, state.focusVisible);
    const double s = m_in.zoom;
    const double cx = rect.center().x();
    QFont overline = MvText::overline(palette.textFaint).font(this, font());
    p.setFont(overline);
    p.setPen(palette.textFaint);
    p.drawText(QRectF(2, 8 * s, rect.width() - 4, 16 * s), Qt::AlignCenter,
               QFontMetricsF(overline).elidedText(m_in.weekday.toUpper(), Qt::ElideNone, rect.width() - 4));
    const QRectF circle(cx - 13 * s, 28 * s, 26 * s, 26 * s);
    QColor number = palette.text;
    if (m_in.today) {
        p.setPen(Qt::NoPen);
        p.setBrush(palette.text);
        p.drawEllipse(circle);
        number = palette.isDark ? palette.background : QColor::fromRgba(kCalLightNumber);
    }
    QFont numberFont = font();
    numberFont.setPixelSize(int(std::lround((m_in.compact ? 13.5 : 14.5) * MvTokens::textScale(this))));
    numberFont.setWeight(QFont::DemiBold);
    p.setFont(numberFont);
    p.setPen(number);
    p.drawText(circle, Qt::AlignCenter, QString::number(m_in.day.day()));
    // The buckets: a dot and the count each, shrunk to fit.
    const double bottom = rect.height() - 8 * s;
    QFont caption = MvText::caption(palette.textFaint).font(this, font());
    if (!m_in.buckets.empty()) {
        QFont countFont = caption;
        // First pass: the whole width, to centre the row and to see whether it fits. Two buckets
        // with numbers 7 wide take 2 * (8 + 7 + 6) = 42 at zoom 1; in a cell of 40 the scale is 34
        // / 42, about 0.81. The drawing below must advance by the same amounts.
        double total = 0;
        for (const CalendarDayBucket &b : m_in.buckets)
            total += (5 + 3) * s + QFontMetricsF(countFont).horizontalAdvance(QString::number(b.count)) + 6 * s;
        // The row is only ever shrunk; a short one keeps its size and stays centred.
        const double scale = total > rect.width() - 6 ? (rect.width() - 6) / total : 1.0;
        p.save();
        p.translate(cx - total * scale / 2.0, bottom - 34 * s);
        p.scale(scale, scale);
        double x = 0;
        for (const CalendarDayBucket &b : m_in.buckets) {
            p.setPen(Qt::NoPen);
            p.setBrush(b.color);
            p.drawEllipse(QRectF(x, 5 * s, 5 * s, 5 * s));
            x += 8 * s;
            p.setFont(countFont);
            p.setPen(b.color);
            const QString n = QString::number(b.count);
            const double w = QFontMetricsF(countFont).horizontalAdvance(n);
            p.drawText(QRectF(x, 0, w + 1, 15 * s), Qt::AlignVCenter | Qt::AlignLeft, n);
            x += w + 6 * s;
        }
        p.restore();
    }
    p.setFont(caption);
    p.setPen(palette.textFaint);
    p.drawText(QRectF(2, bottom - 16 * s, rect.width() - 4, 16 * s), Qt::AlignCenter,
               QFontMetricsF(caption).elidedText(m_in.countText, Qt::ElideRight, rect.width() - 4));
}

// ---- assignee header ------------------------------------------------------------------------------

CalendarAssigneeHeader::CalendarAssigneeHeader(Inputs in, QWidget *parent) : MvPressable(parent), m_in(std::move(in)), m_fill(this) {
    setMinimumHeight(40);
    setPressedScale(1.0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// The email needs a second line, so a header that has one is 6 higher.
QSize CalendarAssigneeHeader::sizeHint() const { return {240, m_in.email.isEmpty() ? 40 : 46}; }

void CalendarAssigneeHeader::paintSurface(QPainter &p, const QRectF &rect, const MvPressState &state) {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The hover colour is translucent and is mixed into the header's own fill first, so m_fill
    // goes between two opaque colours over the 200 milliseconds.
    const QColor fill = m_fill.resolve(state.hovered ? over(palette.hover, palette.surfaceAlt) : palette.surfaceAlt,
                                       MvMotion::d(this, std::chrono::milliseconds(200)), MvCurve::easeInOut);
    p.fillRect(rect, fill);
    p.fillRect(QRectF(0, rect.height() - 1, rect.width(), 1), palette.rowLine());
    mvFocusRing(p, rect.adjusted(1, 1, -1, -1), 6, state.focusVisible);
    double x = 10;
    const double cy = rect.height() / 2.0;
    // The icon of 16 sits in the middle of the same square of 24 that an avatar fills, so the
    // names of all headers line up at 44.
    if (m_in.unassigned) {
        const QImage icon = ZidurezIcon::render(QStringLiteral("user-x"), QSize(16, 16) * devicePixelRatioF(), palette.textSecondary);
        p.drawImage(QRectF(x + 4, cy - 8, 16, 16), icon);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(palette.accentSoft());
        p.drawEllipse(QRectF(x, cy - 12, 24, 24));
        QFont f = font();
        f.setPixelSize(10);
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.setPen(palette.accent);
        p.drawText(QRectF(x, cy - 12, 24, 24), Qt::AlignCenter, m_in.initials);
    }
    x += 24 + 10;
    // From the right: the chevron and the state counts.
    double right = rect.width() - 10;
    const QImage chevron = ZidurezIcon::render(m_in.expanded ? QStringLiteral("chevron-down") : QStringLiteral("chevron-right"),
                                               QSize(15, 15) * devicePixelRatioF(), palette.textSecondary);
    p.drawImage(QRectF(right - 15, cy - 7.5, 15, 15), chevron);
    right -= 15 + 10;
    QFont countFont = font();
    countFont.setPixelSize(int(std::lround(10.5 * MvTokens::textScale(this))));
    countFont.setWeight(QFont::Medium);
    // The counts stand against the right edge but are drawn from left to right, so their width is
    // summed first. In a header of 300 with two numbers 6 wide the block takes 50 and starts at
    // 265 - 50 = 215; the name then has up to 209.
    double countsWidth = 0;
    for (const auto &[color, count] : m_in.counts)
        countsWidth += 7 + 4 + QFontMetricsF(countFont).horizontalAdvance(QString::number(count)) + 8;
    double cxr = right - countsWidth;
    for (const auto &[color, count] : m_in.counts) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QRectF(cxr, cy - 3.5, 7, 7));
        cxr += 11;
        const QString n = QString::number(count);
        const double w = QFontMetricsF(countFont).horizontalAdvance(n);
        p.setFont(countFont);
        p.setPen(color);
        p.drawText(QRectF(cxr, 0, w + 1, rect.height()), Qt::AlignVCenter | Qt::AlignLeft, n);
        cxr += w + 8;
    }
    right -= countsWidth + 6;
    const double available = std::max(0.0, right - x);
    QFont nameFont = MvText::label(palette.text).font(this, font());
    QFont emailFont = MvText::caption(palette.textFaint).font(this, font());
    const bool twoLines = !m_in.email.isEmpty();
    const double nameY = twoLines ? cy - 16 : cy - 9;
    QString marker;
    // The marker is left out when the name already is that word, or the header would say it twice.
    if (m_in.own && m_in.name != m_in.youText) marker = QStringLiteral("  ") + m_in.youText;
    QFont markerFont = font();
    markerFont.setPixelSize(10);
    const double markerWidth = marker.isEmpty() ? 0 : QFontMetricsF(markerFont).horizontalAdvance(marker) + 2;
    p.setFont(nameFont);
    p.setPen(palette.text);
    // The marker's width is taken off before the name is shortened, so a long name loses its end
    // and the marker stays readable right behind it.
    const QString name = QFontMetricsF(nameFont).elidedText(m_in.name, Qt::ElideRight, std::max(0.0, available - markerWidth));
    p.drawText(QRectF(x, nameY, available, 18), Qt::AlignVCenter | Qt::AlignLeft, name);
    if (!marker.isEmpty()) {
        p.setFont(markerFont);
        p.setPen(palette.accent);
        p.drawText(QRectF(x + QFontMetricsF(nameFont).horizontalAdvance(name), nameY, markerWidth, 18),
                   Qt::AlignVCenter | Qt::AlignLeft, marker);
    }
    if (twoLines) {
        p.setFont(emailFont);
        p.setPen(palette.textFaint);
        p.drawText(QRectF(x, nameY + 18, available, 15), Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetricsF(emailFont).elidedText(m_in.email, Qt::ElideRight, available));
    }
}

// ---- builders -------------------------------------------------------------------------------------

QWidget *CalendarViews::_dateTarget(CalendarScreenView &s, const QString &dayKey, const QString &kind, QWidget *child) {
    // Makes `child` accept calendar drags for one fixed day and returns the same widget, so a
    // builder can wrap it on the way into a layout. The target and the frame are made with `child`
    // as parent and go with it.
    auto *target = new DragTarget(child);
    target->setObjectName(QStringLiteral("calendar-drop-") + kind + QLatin1Char('-') + dayKey);
    auto *frame = new CalendarDropFrame(child);
    QPointer<CalendarScreenView> screen(&s);
    QPointer<CalendarDropFrame> frameRef(frame);
    auto readDrag = [](const DragPayload &payload) -> std::optional<CalendarDrag> {
        // Other kinds of drag can pass over the calendar too, so both the kind and the type of the
        // value are checked before it is read.
        if (payload.kind != QLatin1String(kCalendarDragKind) || !payload.value.canConvert<CalendarDrag>()) return std::nullopt;
        return payload.value.value<CalendarDrag>();
    };
    target->accepts = [screen, readDrag](const DragPayload &payload, QPoint) {
        const std::optional<CalendarDrag> drag = readDrag(payload);
        // Asked while the drag is over the day, and with _canSchedule instead of canScheduleBuilt:
        // the latter answers from the items of a build, and the workspace may have changed since
        // the row was made.
        return screen && drag && screen->_canSchedule(*drag);
    };
    target->onMove = [frameRef](const DragPayload &, QPoint) {
        if (frameRef) frameRef->setHighlighted(true);
    };
    target->onLeave = [frameRef](const DragPayload &) {
        if (frameRef) frameRef->setHighlighted(false);
    };
    target->onDrop = [screen, frameRef, readDrag, dayKey](const DragPayload &payload, QPoint) {
        // The frame is switched off before the scheduling begins, so it does not stay lit while
        // the dialog is open.
        if (frameRef) frameRef->setHighlighted(false);
        const std::optional<CalendarDrag> drag = readDrag(payload);
        // The coroutine takes the drag and the day by value, so it can outlive this closure and
        // the cell, both of which go if the calendar is built again meanwhile.
        if (screen && drag) detach(screen->_schedule(*drag, dayKey));
    };
    return child;
}

QWidget *CalendarViews::_monthChip(CalendarScreenView &s, const CalendarItem &item, QWidget *parent) {
    // Stays null without a controller or a store of notes; the chip and its badge then read 0 and
    // the badge stays hidden.
    NoteCountsHolder *holder = nullptr;
    if (ZidurezController *controller = s.controller())
        if (NoteSummaryStore *store = controller->noteSummary()) holder = store->listen(QStringLiteral("task"), item.id());
    return new CalendarMonthChip(item, s._visualOf(item), holder, parent, MvTokens::interfaceScale(&s));
}

namespace {

// The cells of the month grid, six rows of seven, with the weekday header above.
class CalendarMonthBody : public QWidget {
public:
    explicit CalendarMonthBody(QWidget *parent = nullptr) : QWidget(parent) {}
};

} // namespace

QStringList CalendarViews::_weekdayNames(const QWidget *context) { return shortWeekdays(context); }

QDate CalendarViews::_monthTabStop(CalendarScreenView &s, const std::vector<QDate> &days) {
    // The day Tab reaches: the chosen one, else today, else the month's first, whichever the grid shows.
    for (const QString &candidate : {calendarKeyFor(s.selectedDay()), s.todayKey(), calendarKeyFor(s.month())}) {
        for (const QDate &day : days)
            if (calendarKeyFor(day) == candidate) return day;
    }
    // An invalid date matches no cell, so none of them becomes the tab stop.
    return QDate();
}

CalendarMonthCell *CalendarViews::_monthCell(CalendarScreenView &s, QDate day, const QString &weekday,
                                             const std::vector<const CalendarItem *> &items, bool compact, QDate tabStop,
                                             QWidget *parent) {
    const QString key = calendarKeyFor(day);
    const auto l10n = appLocalizationsFor(pageLanguageOf(&s));
    CalendarMonthCell::Inputs in;
    in.day = day;
    // The year is compared as well, because a grid around January or December also shows days of
    // the neighbouring year.
    in.inMonth = day.month() == s.month().month() && day.year() == s.month().year();
    in.today = key == s.todayKey();
    in.selected = key == calendarKeyFor(s.selectedDay());
    in.compact = compact;
    const int n = int(items.size());
    if (compact) {
        // Three dots at most, and the rest as a number: nine tasks give three dots and "+6".
        for (int k = 0; k < std::min(3, n); ++k) in.dots.push_back({items[k]->id(), s._visualOf(*items[k]).visual.color});
        in.more = std::max(0, n - 3);
        QStringList parts;
        // All of the day's tasks are named here, also those beyond the three dots, because this
        // text is what a screen reader gets.
        for (const CalendarItem *item : items) parts << item->title() + QStringLiteral(": ") + s._visualOf(*item).visual.name;
        in.marksLabel = parts.join(QStringLiteral(", "));
    } else {
        // The first three tasks become chips, so the dots start with the fourth and stop after the
        // seventh. The number counts everything without a chip, dotted or not: nine tasks give
        // three chips, four dots and "+6 more"; five give two dots and "+2 more".
        for (int k = 3; k < std::min(7, n); ++k) in.dots.push_back({items[k]->id(), s._visualOf(*items[k]).visual.color});
        in.more = std::max(0, n - 3);
    }
    in.name = l10n->calendarWeekDaySemantic(weekday, day, n, QString(), in.today);
    in.tabStop = day == tabStop;
    in.zoom = MvTokens::interfaceScale(&s);
    QPointer<CalendarScreenView> screen(&s);
    in.onTap = [screen, day] {
        if (!screen) return;
        // Choosing makes the grid anew: the keyboard stays on the chosen day.
        auto *focused = qobject_cast<CalendarMonthCell *>(QApplication::focusWidget());
        // Both answers are taken before the selection changes, because that replaces the cells and
        // `focused` may point to a deleted one afterwards.
        const bool kept = focused && focused->inputs().day == day;
        const bool ring = kept && focused->pressState().focusVisible;
        screen->selectMonthDay(day);
        // The new cell of the same day gets the focus back, with the ring only if it showed
        // before, so a mouse click does not suddenly draw one.
        if (kept && screen) CalendarViews::_focusMonthDay(*screen, day, ring);
    };
    auto *cell = new CalendarMonthCell(std::move(in), parent);
    if (!compact) {
        auto *chips = new QVBoxLayout(cell);
        const double zoom = cell->inputs().zoom;
        const auto px = [zoom](double logical) { return int(std::lround(logical * zoom)); };
        // The top margin of 32 clears the painted number. paintSurface counts on this margin and
        // on the spacing of 3 for the line it draws under the chips.
        chips->setContentsMargins(px(4), px(32), px(4), 0);
        chips->setSpacing(px(3));
        for (int k = 0; k < std::min(3, n); ++k) chips->addWidget(_monthChip(s, *items[k], cell));
        // Takes up the rest of the height, so one or two chips stay at the top instead of
        // spreading over the cell.
        chips->addStretch(1);
    }
    _dateTarget(s, key, QStringLiteral("month"), cell);
    return cell;
}

QWidget *CalendarViews::_monthGrid(CalendarScreenView &s, const std::vector<QDate> &days,
                                   const std::vector<const CalendarItem *> &scoped, bool compact) {
    const ZidurezPalette palette = ZidurezPalette::of(&s);
    // Every cell reads its items from one pass over the scoped items.
    // Keyed by views into the items' own due dates: one pass, no text made per item.
    QHash<QStringView, std::vector<const CalendarItem *>> byDay;
    byDay.reserve(64);
    // The range of the grid; `days` must not be empty, as front() and back() have no answer for
    // that.
    const QString first = calendarKeyFor(days.front());
    const QString last = calendarKeyFor(days.back());
    for (const CalendarItem *item : scoped) {
        // Tasks without a due date, or with a text too short to hold a full day, have no cell.
        if (!item->dueDate() || item->dueDate()->size() < 10) continue;
        // Only the day is used, so "2031-05-07T10:00" counts for "2031-05-07". The view points
        // into the item's own text, so the items must stay as they are until the grid is built.
        const QStringView day = QStringView(*item->dueDate()).left(10);
        // Compared as text, which gives the order of the dates because year, month and day are
        // padded with zeros.
        if (day < first || day > last) continue;
        byDay[day].push_back(item);
    }
    auto *body = new CalendarMonthBody;
    body->setObjectName(QStringLiteral("calendar-month"));
    auto *grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(0);
    const QStringList weekdays = shortWeekdays(&s);
    for (int c = 0; c < 7; ++c) {
        auto *box = new QWidget(body);
        auto *boxLayout = new QHBoxLayout(box);
        boxLayout->setContentsMargins(compact ? 2 : 10, 10, 2, 8);
        auto *label = calLabel(weekdays[c].toUpper(), MvText::overline(palette.textFaint), box, 1);
        label->setAlignment(compact ? Qt::AlignHCenter : Qt::AlignLeft);
        boxLayout->addWidget(label, 1);
        grid->addWidget(box, 0, c);
        grid->setColumnStretch(c, 1);
    }
    const QDate tabStop = _monthTabStop(s, days);
    // Stands in for days without tasks. It lives outside the loop because `items` is a reference
    // to it or to an entry of the hash.
    const std::vector<const CalendarItem *> none;
    for (int i = 0; i < int(days.size()); ++i) {
        const QString key = calendarKeyFor(days[i]);
        const auto found = byDay.constFind(QStringView(key));
        const std::vector<const CalendarItem *> &items = found == byDay.constEnd() ? none : *found;
        // Row 0 holds the weekday names, so day 15 of the list, counted from 0, goes to row 1 + 15
        // / 7 = 3 and column 1. This and the weekday passed along are right only if `days` starts
        // on a Monday.
        grid->addWidget(_monthCell(s, days[i], weekdays[i % 7], items, compact, tabStop, body), 1 + i / 7, i % 7);
    }
    return calSurface(body, QMargins(), QStringLiteral("calendar-month-grid"));
}

void CalendarViews::_focusMonthDay(CalendarScreenView &s, QDate day, bool ring) {
    // The content is asked for at the time of the call: after a choice it is a new widget, and
    // before the first build there is none.
    if (!s.body()) return;
    auto *cell = s.body()->findChild<CalendarMonthCell *>(QStringLiteral("calendar-month-day-") + calendarKeyFor(day));
    // The Tab reason brings the focus ring, the other one does not. A cell that is not on show is
    // left alone.
    if (cell && cell->isVisible()) cell->setFocus(ring ? Qt::TabFocusReason : Qt::OtherFocusReason);
}

CalendarWeekCell *CalendarViews::_weekCell(CalendarScreenView &s, QDate day, const QString &weekday,
                                           const std::vector<CalendarItem> &dayItems, bool compact, QWidget *parent) {
    const QString key = calendarKeyFor(day);
    const auto l10n = appLocalizationsFor(pageLanguageOf(&s));
    CalendarWeekCell::Inputs in;
    in.day = day;
    in.weekday = weekday;
    in.today = key == s.todayKey();
    in.selected = key == calendarKeyFor(s.selectedDay());
    in.compact = compact;
    in.count = int(dayItems.size());
    in.countText = in.count == 1 ? QCoreApplication::translate("CalendarScreen", "1 task") : QCoreApplication::translate("CalendarScreen", "%1 tasks").arg(in.count);
    in.buckets = s.weekDaySummary(key, dayItems);
    in.zoom = MvTokens::interfaceScale(&s);
    // Spoken after the count, as in " (2 Pending, 1 Overdue)", because the painted dots and
    // numbers mean nothing to a screen reader. Empty for a day without tasks.
    QString breakdown;
    if (!in.buckets.empty()) {
        QStringList parts;
        for (const CalendarDayBucket &b : in.buckets) parts << QString::number(b.count) + QLatin1Char(' ') + b.label;
        breakdown = QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    const QString semantic = l10n->calendarWeekDaySemantic(in.weekday, day, in.count, breakdown, in.today);
    // Kept aside because `in` is moved into the cell on the next line and must not be read after
    // that.
    const bool isSelected = in.selected;
    auto *cell = new CalendarWeekCell(std::move(in), parent);
    cell->setSemanticsLabel(semantic);
    cell->setAccessibleDescription(isSelected ? mvAccessibleState(MvAccessibleState::selected) : QString());
    QPointer<CalendarScreenView> screen(&s);
    cell->setOnTap([screen, day] {
        if (screen) screen->selectWeekDay(day);
    });
    _dateTarget(s, key, QStringLiteral("week"), cell);
    return cell;
}

QWidget *CalendarViews::_weekPicker(CalendarScreenView &s, const std::vector<QDate> &days,
                                    const std::vector<const CalendarItem *> &scoped, bool compact) {
    const QStringList weekdays = shortWeekdays(&s);
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("calendar-week"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    for (int i = 0; i < int(days.size()); ++i) {
        const QString key = calendarKeyFor(days[i]);
        std::vector<CalendarItem> dayItems;
        // Each day goes through all the items once and copies its own, in their given order. An
        // undated item has no key and so falls into none of the days.
        for (const CalendarItem *item : scoped)
            if (calendarDateOf(*item) == key) dayItems.push_back(*item);
        layout->addWidget(_weekCell(s, days[i], weekdays[i], dayItems, compact, row), 1);
    }
    return calSurface(row, QMargins(6, 6, 6, 6), QStringLiteral("calendar-week-strip"));
}

// `items` must already be those of the selected day: the panel counts and lists them as they come.
// It owns `googleEvents` afterwards, which may be null.
QWidget *CalendarViews::_dayPanel(CalendarScreenView &s, const std::vector<CalendarItem> &items, QWidget *googleEvents,
                                  bool weekMode) {
    const ZidurezPalette palette = ZidurezPalette::of(&s);
    const QDate day = s.selectedDay();
    const QString key = calendarKeyFor(day);
    const auto l10n = appLocalizationsFor(pageLanguageOf(&s));
    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("calendar-day-panel-body"));
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QWidget(inner);
    header->setObjectName(QStringLiteral("calendar-day-header"));
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(14, 12, 14, 12);
    headerColumn->setSpacing(2);
    headerColumn->addWidget(calLabel(QCoreApplication::translate("CalendarScreen", "DAY AGENDA"), MvText::overline(palette.textFaint), header));
    const QString weekday = capitalised(calLocale(&s).standaloneDayName(day.dayOfWeek(), QLocale::LongFormat));
    headerColumn->addWidget(calLabel(l10n->calendarDayPanelTitle(weekday, day, key == s.todayKey()), MvText::title(palette.text),
                                     header, 2, QStringLiteral("calendar-day-title")));
    const int n = int(items.size());
    headerColumn->addWidget(calLabel(n == 1 ? QCoreApplication::translate("CalendarScreen", "1 task scheduled") : QCoreApplication::translate("CalendarScreen", "%1 tasks scheduled").arg(n),
                                     MvText::small(palette.textSecondary), header, 1, QStringLiteral("calendar-day-count")));
    column->addWidget(header);
    column->addWidget(mvRule(inner, [](const ZidurezPalette &p) { return p.rowLine(); }));
    if (n > 0) {
        // The rows are handed over as makers with an estimate of 40 each, so a day with hundreds
        // of tasks builds only what is in view.
        column->addWidget(new CalendarLazyList(s._groupedItems(key, items), 40, inner));
    } else if (!weekMode) {
        auto *emptyBox = new QWidget(inner);
        auto *emptyLayout = new QHBoxLayout(emptyBox);
        emptyLayout->setContentsMargins(14, 18, 14, 18);
        auto *empty = calLabel(QCoreApplication::translate("CalendarScreen", "No tasks for this day."), MvText::body(palette.textSecondary),
                               emptyBox, 0, QStringLiteral("calendar-day-empty"));
        empty->setAlignment(Qt::AlignHCenter);
        emptyLayout->addWidget(empty, 1);
        column->addWidget(emptyBox);
    } else {
        // In the week view an empty day gets a block of fixed height with an icon, where the month
        // view has just the line of text.
        auto *block = new QWidget(inner);
        block->setObjectName(QStringLiteral("calendar-day-empty-block"));
        block->setFixedHeight(150);
        auto *blockColumn = new QVBoxLayout(block);
        blockColumn->addStretch(1);
        blockColumn->addWidget(new ZidurezIcon(QStringLiteral("calendar"), 22, palette.textFaint, QString(), block), 0, Qt::AlignHCenter);
        auto *text = calLabel(QCoreApplication::translate("CalendarScreen", "No tasks for this day."), MvText::body(palette.textSecondary), block, 0,
                              QStringLiteral("calendar-day-empty"));
        text->setAlignment(Qt::AlignHCenter);
        blockColumn->addWidget(text);
        blockColumn->addStretch(1);
        column->addWidget(block);
    }
    if (googleEvents) {
        googleEvents->setParent(inner);
        column->addWidget(googleEvents);
    }
    column->addStretch(0);
    QWidget *surface = calSurface(inner, QMargins(), QStringLiteral("calendar-day-panel"));
    // The whole panel takes a drop for the selected day, so a task can be dropped beside the grid
    // as well as on a cell.
    return _dateTarget(s, key, QStringLiteral("panel"), surface);
}

QWidget *CalendarViews::_item(CalendarScreenView &s, const CalendarItem &item, bool agenda, const std::optional<FocusAssignee> &person,
                              QWidget *parent) {
    ZidurezController *controller = s.controller();
    const ZidurezPalette palette = ZidurezPalette::of(&s);
    // Without a task of the controller behind it the item is only shown: the status is a plain
    // icon, the title does not open anything, and there is no notes button.
    const std::optional<TaskItem> local = s._taskOf(item);
    const std::optional<CalendarDrag> drag = s.dragFor(item);
    // The check runs for every row of a build, so the variant that answers from the build's own
    // items is used. It decides on both the grip and the schedule button.
    const bool canSchedule = drag && s.canScheduleBuilt(*drag);
    const QString state = s._calendarState(item);
    const CalendarVisual v = s._visualOf(item);
    const bool completed = item.status() == QLatin1String("completed");
    const QColor tint = s._tint(v.visual.color);
    // The text colour of the chip is worked out against what really lies behind it, the tint mixed
    // with the surface, and not against the translucent tint.
    const QColor readable = readableStatusColor(v.visual.color, over(tint, palette.surface), palette.text);
    std::optional<QString> groupTitle;
    // A group that the controller does not list leaves the title empty, and the row then says "No
    // group", the same as for an item without one.
    if (controller && item.groupId())
        for (const TaskGroup &g : controller->groups())
            if (g.id() == *item.groupId()) {
                groupTitle = g.title();
                break;
            }
    std::optional<FocusAssignee> shownPerson = person;
    // In an assignee group the row shows the person of that group, who need not be the first.
    // Otherwise the first assignee stands for all.
    if (!shownPerson && !item.assignees().empty()) shownPerson = item.assignees().front();
    const QString personText = personLabelOf(shownPerson);

    QStringList details;
    if (item.dueTime() && !item.dueTime()->isEmpty()) details << *item.dueTime();
    details << groupTitle.value_or(QCoreApplication::translate("CalendarScreen", "No group"));
    if (!personText.isEmpty()) details << personText;
    QStringList narrowDetails = details;
    // Takes the place of the status chip, which a narrow row hides: "Blocked · 09:30 · No group"
    // instead of "09:30 · No group".
    if (v.visual.customStatus) narrowDetails.prepend(v.visual.name);

    QString statusLabel = v.visual.name;
    if (v.overdue && v.visual.customStatus) statusLabel += QCoreApplication::translate("CalendarScreen", " · Overdue");

    CalendarItemRow::Inputs in;
    in.id = item.id();
    in.stateKey = state;
    in.color = v.visual.color;
    in.tint = tint;
    in.title = item.title();
    in.completed = completed;
    in.details = details.join(QStringLiteral(" · "));
    in.narrowDetails = narrowDetails.join(QStringLiteral(" · "));
    in.agenda = agenda;
    // The inputs are copied and not moved, since in.details is read again for the label further
    // down.
    auto *row = new CalendarItemRow(in, parent);
    QHBoxLayout *layout = row->layout();
    QPointer<CalendarScreenView> screen(&s);

    // The order in which parts are added is their order from left to right, so the grip has to
    // come first.
    if (canSchedule) layout->addWidget(new CalendarGrip(item, *drag, row, s, row));

    auto *statusBox = new QWidget(row);
    statusBox->setObjectName(QStringLiteral("calendar-status-") + item.id());
    statusBox->setFixedSize(28, 28);
    auto *icon = new ZidurezIcon(v.visual.icon, 15, v.visual.color,
                                 local ? statusLabel
                                       : (v.overdue && v.visual.customStatus ? v.visual.name + QCoreApplication::translate("CalendarScreen", ", overdue") : statusLabel),
                                 statusBox);
    icon->setObjectName(QStringLiteral("calendar-status-icon-") + item.id());
    if (local && controller) {
        // Worked out when the row is built. While a write of this task or a guarded action is
        // running the button is off, so a second change cannot start on top of the first.
        const bool enabled = controller->canEditTask(*local) && !controller->pendingTaskWrites().contains(local->id()) &&
                             !controller->guardedActionRunning();
        TaskStatusButton::Options options;
        options.controller = controller;
        options.enabled = enabled;
        options.tooltip = statusLabel;
        options.child = icon;
        QPointer<ZidurezController> c = controller;
        const TaskItem seen = *local;
        QPointer<QWidget> rowRef(row);
        options.onSelected = [c, seen, rowRef, screen](QString status, std::optional<QString> customId) -> QCoro::Task<> {
            if (!c) co_return;
            TaskItem current = seen;
            // The list may have changed since the row was built, so the present version of the
            // task is looked up by id. If it is no longer there, the version seen at build time is
            // used.
            for (const TaskItem &t : c->tasks())
                if (t.id() == seen.id()) current = t;
            QWidget *context = rowRef ? rowRef.data() : static_cast<QWidget *>(screen.data());
            // The call is made before the await and nothing captured is touched after it. The
            // captures live in the closure and not in the coroutine, and the closure goes with the
            // row if the new status builds the calendar again.
            QCoro::Task<bool> apply = applyTaskStatus(context, c, current, status, customId);
            co_await std::move(apply);
        };
        auto *button = new TaskStatusButton(*local, options, statusBox);
        button->setGeometry(0, 0, 28, 28);
        button->setAccessibleName(statusLabel);
    } else {
        icon->setToolTip(statusLabel);
        // The box has no layout, so the icon is placed by hand: 16 wide in a box of 28 leaves 6 on
        // each side. The button above fills the whole box.
        icon->setGeometry(6, 6, 16, 16);
    }
    layout->addWidget(statusBox);

    auto *main = new CalendarRowMain(row);
    main->setObjectName(QStringLiteral("calendar-row-open-") + item.id());
    MvTextStyle titleStyle = MvText::label(completed ? palette.textSecondary : palette.text);
    auto *title = calLabel(item.title(), titleStyle, main, 1, QStringLiteral("calendar-row-title"));
    if (completed) {
        // Starts from the font the label has after its style was applied, so size and weight are
        // kept and only the line through the text is added.
        QFont f = title->font();
        f.setStrikeOut(true);
        title->setFont(f);
    }
    auto *detailsLabel = calLabel(in.details, MvText::caption(palette.textFaint), main, 1, QStringLiteral("calendar-row-details"));
    if (local) {
        const TaskItem task = *local;
        main->setOnTap([screen, task] {
            if (screen) screen->openTask(task);
        });
        main->setSemanticsLabel(item.title());
    } else {
        // An item without a task has nothing to open, so the surface does not react and cannot be
        // activated.
        main->setActionEnabled(false);
    }
    layout->addWidget(main, 1);

    // Only a custom status needs this mark. The same condition adds the word to the status label
    // above, so both must change together.
    if (v.overdue && v.visual.customStatus) {
        auto *mark = new ZidurezIcon(QStringLiteral("alert-circle"), 13, QColor::fromRgba(kCalDanger), QCoreApplication::translate("CalendarScreen", "Overdue"), row);
        mark->setObjectName(QStringLiteral("calendar-overdue-") + item.id());
        mark->setToolTip(QCoreApplication::translate("CalendarScreen", "Overdue"));
        layout->addWidget(mark);
    }
    QWidget *chip = nullptr;
    if (agenda) {
        // Made only for the agenda. Whether it shows is left to the row, which hides it when
        // narrow.
        chip = new CalendarRowStatusChip(item.id(), v.visual.color, readable, v.visual.name, tint, row);
        layout->addWidget(chip);
    }
    if (local && controller) {
        auto *bubble = new NotesBubbleButton(controller, QStringLiteral("task"), item.id(), NoteBubbleStyle::inlined, QString(), true, row);
        bubble->setObjectName(QStringLiteral("calendar-notes-") + item.id());
        layout->addWidget(bubble);
    }
    if (!personText.isEmpty()) {
        auto *avatar = new CalendarAvatar(calendarInitials(personText), 10, 8.5, personText, row);
        avatar->setObjectName(QStringLiteral("calendar-avatar-") + item.id());
        layout->addWidget(avatar);
    }
    if (canSchedule) {
        auto *schedule = new MvIconButton(kCalClockGlyph, row);
        schedule->setObjectName(QStringLiteral("calendar-schedule-") + item.id());
        schedule->setTone(MvTone::neutral);
        schedule->setButtonSize(28);
        schedule->setIconSize(14);
        schedule->setTooltip(QCoreApplication::translate("CalendarScreen", "Schedule %1").arg(item.title()));
        const CalendarDrag payload = *drag;
        // No day is passed, so the dialog opens on the task's own schedule, where a drop passes
        // the day it landed on. This also gives a way to schedule without dragging.
        schedule->setOnPressed([screen, payload] {
            if (screen) detach(screen->_schedule(payload));
        });
        layout->addWidget(new GuidedTourAnchor(TourTarget::calendarSchedule, schedule, nullptr, item.id(), true, row));
    }
    // Comes last, because it arranges the title, the details and the chip at once and needs them
    // all to exist.
    row->setParts(main, title, detailsLabel, chip, canSchedule);
    return row;
}

QList<CalendarLazyList::Maker> CalendarViews::_assigneeGroup(CalendarScreenView &s, const QString &dayKey,
                                                             const CalendarAssigneeGroupData &group, bool agenda) {
    ZidurezController *controller = s.controller();
    const QString ownId = controller && controller->user() ? controller->user()->id() : QString();
    const QString calendar = s.groupId().value_or(QStringLiteral("calendar"));
    // The user, the board, the day and the person are all part of the key, so closing a person's
    // group on one day leaves the same person open on the others, and a focus board does not share
    // its state with the Calendar view.
    const QString collapseKey = calendarCollapseKey(ownId, calendar, dayKey, group.key);
    const bool expanded = !s.collapsedGroups().contains(collapseKey);
    const auto l10n = appLocalizationsFor(pageLanguageOf(&s));
    int pending = 0, progress = 0, completed = 0, overdue = 0;
    for (const CalendarItem &item : group.items) {
        const QString state = s._calendarState(item);
        // Any state other than these three is counted as pending, so the four counts always add up
        // to the number of items.
        if (state == QLatin1String("completed")) ++completed;
        else if (state == QLatin1String("overdue")) ++overdue;
        else if (state == QLatin1String("in_progress")) ++progress;
        else ++pending;
    }
    QStringList summary;
    CalendarAssigneeHeader::Inputs in;
    auto add = [&](int count, const QString &state, const QString &text) {
        // States without tasks are left out of both the spoken summary and the painted counts, so
        // the two keep the same entries in the same order.
        if (count <= 0) return;
        summary << text;
        in.counts.push_back({s._stateColor(state), count});
    };
    add(pending, QStringLiteral("pending"), l10n->calendarCountPending(pending));
    add(progress, QStringLiteral("in_progress"), l10n->calendarCountInProgress(progress));
    add(completed, QStringLiteral("completed"), l10n->calendarCountCompleted(completed));
    add(overdue, QStringLiteral("overdue"), l10n->calendarCountOverdue(overdue));
    in.name = group.name;
    in.initials = group.key.isEmpty() ? QString() : calendarInitials(group.name);
    in.unassigned = group.key.isEmpty();
    // Nobody signed in gives an empty ownId, which would equal the empty key of the unassigned
    // group; the first test keeps that group from being marked as one's own.
    in.own = !group.key.isEmpty() && group.key == ownId;
    in.youText = QCoreApplication::translate("CalendarScreen", "You");
    in.email = group.person ? group.person->email() : QString();
    in.expanded = expanded;
    const QString label = (expanded ? QCoreApplication::translate("CalendarScreen", "Collapse") : QCoreApplication::translate("CalendarScreen", "Expand")) + QCoreApplication::translate("CalendarScreen", " tasks for ") + group.name + QStringLiteral(": ") +
                          summary.join(QStringLiteral(", "));
    QPointer<CalendarScreenView> screen(&s);
    const QString headerKey = QStringLiteral("calendar-assignee-") + dayKey + QLatin1Char('-') + group.key;
    QList<CalendarLazyList::Maker> makers;
    // Runs when the list needs the row, so everything is captured by value and the screen through
    // a QPointer. References to `group` or to the locals here would dangle by then.
    makers << [in, label, screen, collapseKey, headerKey, expanded](QWidget *parent) -> QWidget * {
        auto *header = new CalendarAssigneeHeader(in, parent);
        header->setObjectName(headerKey);
        header->setSemanticsLabel(label);
        header->setAccessibleDescription(expanded ? mvAccessibleState(MvAccessibleState::expanded)
                                                   : mvAccessibleState(MvAccessibleState::collapsed));
        header->setOnTap([screen, collapseKey] {
            if (screen) screen->toggleGroup(collapseKey);
        });
        return header;
    };
    // A closed group consists of its header alone. Opening it goes through toggleGroup and new
    // makers; the list does not change by itself.
    if (expanded) {
        for (const CalendarItem &item : group.items) {
            const std::optional<FocusAssignee> person = group.person;
            makers << [screen, item, agenda, person](QWidget *parent) -> QWidget * {
                // The list uses the result at once, so a maker has to return a widget even after
                // the screen has gone; a blank one does.
                return screen ? _item(*screen, item, agenda, person, parent) : new QWidget(parent);
            };
        }
    }
    return makers;
}

QWidget *CalendarViews::_agendaDay(CalendarScreenView &s, const QString &dayKey, const std::vector<CalendarItem> &agendaItems,
                                   QWidget *events) {
    const ZidurezPalette palette = ZidurezPalette::of(&s);
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("calendar-agenda-day-") + (dayKey.isEmpty() ? QStringLiteral("undated") : dayKey));
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto divider = [&] { return mvRule(section, [](const ZidurezPalette &p) { return p.rowLine(); }); };
    column->addWidget(divider());
    QString label;
    // If the key cannot be read as a date it is shown as it is, so the section keeps a heading.
    if (dayKey.isEmpty()) label = QCoreApplication::translate("CalendarScreen", "No due date");
    else label = formatIsoDay(dayKey, pageLanguageOf(&s), true).value_or(dayKey);
    auto *headingBox = new QWidget(section);
    auto *headingLayout = new QHBoxLayout(headingBox);
    headingLayout->setContentsMargins(14, 8, 14, 8);
    headingLayout->addWidget(calLabel(label, MvText::overline(palette.textSecondary), headingBox, 1,
                                      QStringLiteral("calendar-agenda-day-label")),
                             1);
    column->addWidget(headingBox);
    column->addWidget(divider());
    std::vector<CalendarItem> items;
    for (const CalendarItem &item : agendaItems)
        if (calendarDateOf(item).value_or(QString()) == dayKey) items.push_back(item);
    // A day can be listed for its events alone; it then has a heading and the events but no rows.
    if (!items.empty()) column->addWidget(new CalendarLazyList(s._groupedItems(dayKey, items, true), 40, section));
    if (events) {
        events->setParent(section);
        column->addWidget(events);
    }
    return section;
}

QWidget *CalendarViews::_agenda(CalendarScreenView &s, const std::vector<CalendarItem> &scoped,
                                const std::function<QWidget *(const QString &day)> &eventsOf, const QStringList &eventDays) {
    const ZidurezPalette palette = ZidurezPalette::of(&s);
    const bool embedded = s.embedded();
    // The scope narrows the items first, and both the count in the header and the sections come
    // from this result, so they agree.
    const std::vector<CalendarItem> items = calendarAgendaItems(scoped, s.scope(), embedded, s.todayDate());
    const QStringList keys = calendarAgendaDayKeys(items, eventDays, embedded);
    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("calendar-agenda"));
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QWidget(inner);
    auto *wrap = new MvWrapLayout(header, 12, 10);
    // The titles and the scope chips move apart, to either end of the header.
    wrap->setRowAlignment(Qt::AlignJustify);
    header->setContentsMargins(14, 14, 14, 12);
    auto *titles = new QWidget(header);
    auto *titleColumn = new QVBoxLayout(titles);
    titleColumn->setContentsMargins(0, 0, 0, 0);
    titleColumn->setSpacing(2);
    titleColumn->addWidget(calLabel(QCoreApplication::translate("CalendarScreen", "LIST VIEW"), MvText::overline(palette.textFaint), titles));
    titleColumn->addWidget(calLabel(QCoreApplication::translate("CalendarScreen", "Task agenda"), MvText::title(palette.text), titles));
    const int n = int(items.size());
    titleColumn->addWidget(calLabel(n == 1 ? QCoreApplication::translate("CalendarScreen", "1 task in this selection") : QCoreApplication::translate("CalendarScreen", "%1 tasks in this selection").arg(n),
                                    MvText::small(palette.textSecondary), titles, 1, QStringLiteral("calendar-agenda-count")));
    wrap->addWidget(titles);
    // An embedded agenda gets its scope from the board around it and has no chips of its own.
    if (!embedded) {
        auto *chips = new QWidget(header);
        auto *chipRow = new MvWrapLayout(chips, 6, 6);
        QPointer<CalendarScreenView> screen(&s);
        const std::vector<std::pair<QString, QString>> scopes{{QStringLiteral("week"), QCoreApplication::translate("CalendarScreen", "This week")},
                                                              {QStringLiteral("all"), QCoreApplication::translate("CalendarAgenda", "All")},
                                                              {QStringLiteral("undated"), QCoreApplication::translate("CalendarScreen", "No date")}};
        for (const auto &[key, text] : scopes) {
            auto *chip = new MvChip(text, chips);
            chip->setObjectName(QStringLiteral("calendar-scope-") + key);
            chip->setTone(MvTone::violet);
            chip->setSelected(s.scope() == key);
            // `key` refers into the local list, which is gone when the chip is tapped, so the
            // closure gets its own copy.
            const QString scopeKey = key;
            chip->setOnTap([screen, scopeKey] {
                if (screen) screen->setScope(scopeKey);
            });
            if (key == QLatin1String("undated"))
                chipRow->addWidget(new GuidedTourAnchor(TourTarget::calendarUndated, chip, nullptr, std::nullopt,
                                                        s.scope() != QLatin1String("undated"), chips));
            else
                chipRow->addWidget(chip);
        }
        wrap->addWidget(chips);
    }
    column->addWidget(header);
    if (keys.isEmpty()) {
        auto *empty = new EmptyView(kCalEmptyGlyph, QCoreApplication::translate("CalendarScreen", "No tasks in this selection."), inner);
        empty->setObjectName(QStringLiteral("calendar-agenda-empty"));
        column->addWidget(empty);
    }
    for (const QString &key : keys) {
        // The undated section has neither events nor a drop target, because both need a day.
        if (key.isEmpty()) {
            column->addWidget(_agendaDay(s, key, items, nullptr));
            continue;
        }
        QWidget *events = eventsOf ? eventsOf(key) : nullptr;
        column->addWidget(_dateTarget(s, key, QStringLiteral("agenda"), _agendaDay(s, key, items, events)));
    }
    return calSurface(inner, QMargins(), QStringLiteral("calendar-agenda-surface"));
}

MvSegmentedBase *CalendarViews::_modeSegment(CalendarScreenView &s, const QString &mode, QWidget *parent) {
    auto *segment = new MvSegmented<QString>(parent);
    segment->setObjectName(QStringLiteral("calendar-mode"));
    segment->setSegments({{QStringLiteral("month"), QCoreApplication::translate("CalendarScreen", "Month"), std::nullopt},
                          {QStringLiteral("week"), QCoreApplication::translate("CalendarScreen", "Week"), std::nullopt},
                          {QStringLiteral("agenda"), QStringLiteral("Agenda"), std::nullopt}});
    // Selected before the callback is set, so showing the current mode cannot come back as a
    // choice of the user.
    segment->setSelected(mode);
    QPointer<CalendarScreenView> screen(&s);
    segment->setOnChanged([screen](const QString &value) {
        if (screen) screen->chooseMode(value);
    });
    return segment;
}

QWidget *CalendarViews::_periodRow(CalendarScreenView &s, const QString &mode, const std::vector<QDate> &weekDays, bool compact,
                                   bool embedded) {
    const ZidurezPalette palette = ZidurezPalette::of(&s);
    const Language language = pageLanguageOf(&s);
    // Every mode but the month is treated as a week here, in the title and in the tooltips of the
    // arrows.
    const bool month = mode == QLatin1String("month");
    const QString title = calendarPeriodTitle(month, s.month(), weekDays, language);
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("calendar-period-row"));
    auto *wrap = new MvWrapLayout(row, 12, 10);
    // The navigation and the view controls move apart, to either end of the row.
    wrap->setRowAlignment(Qt::AlignJustify);
    QPointer<CalendarScreenView> screen(&s);
    auto *nav = new QWidget(row);
    auto *navRow = new QHBoxLayout(nav);
    navRow->setContentsMargins(0, 0, 0, 0);
    navRow->setSpacing(4);
    auto *prev = new MvIconButton(kCalPrevGlyph, nav);
    prev->setObjectName(QStringLiteral("calendar-previous"));
    prev->setIconSize(16);
    prev->setTooltip(month ? QCoreApplication::translate("CalendarScreen", "Previous month") : QCoreApplication::translate("CalendarScreen", "Previous week"));
    prev->setOnPressed([screen] {
        if (screen) screen->previous();
    });
    auto *next = new MvIconButton(kCalNextGlyph, nav);
    next->setObjectName(QStringLiteral("calendar-next"));
    next->setIconSize(16);
    next->setTooltip(month ? QCoreApplication::translate("CalendarScreen", "Next month") : QCoreApplication::translate("CalendarScreen", "Next week"));
    next->setOnPressed([screen] {
        if (screen) screen->next();
    });
    MvTextStyle titleStyle = MvText::title(palette.text);
    titleStyle.size = 16;
    auto *titleLabel = calLabel(title, titleStyle, nav, 2, QStringLiteral("calendar-period-title"));
    titleLabel->setAlignment(Qt::AlignCenter);
    // A minimum width keeps the arrows from jumping as short and long period names follow one
    // another.
    titleLabel->setMinimumWidth(compact ? 120 : 190);
    auto *todayButton = new MvButton(QCoreApplication::translate("CalendarScreen", "Today"), nav);
    todayButton->setObjectName(QStringLiteral("calendar-today"));
    todayButton->setVariant(MvButtonVariant::secondary);
    todayButton->setSize(MvButtonSize::sm);
    todayButton->setOnPressed([screen] {
        if (screen) screen->today();
    });
    navRow->addWidget(prev);
    navRow->addWidget(titleLabel, 1);
    navRow->addWidget(next);
    navRow->addSpacing(8);
    navRow->addWidget(todayButton);
    wrap->addWidget(nav);

    auto *controls = new QWidget(row);
    auto *controlsRow = new MvWrapLayout(controls, 10, 10);
    // An embedded screen has no header to carry the mode switch, so it stands in this row.
    if (embedded) controlsRow->addWidget(_modeSegment(s, mode, controls));
    auto *grouping = new MvSegmented<bool>(controls);
    grouping->setObjectName(QStringLiteral("calendar-grouping"));
    std::optional<MvGlyph> together, people;
    // Compact rows leave both glyphs unset and show the words alone, to save width.
    if (!compact) {
        together = kCalListGlyph;
        people = kCalPeopleGlyph;
    }
    grouping->setSegments({{false, QCoreApplication::translate("CalendarScreen", "All together"), together}, {true, QCoreApplication::translate("CalendarScreen", "By assignee"), people}});
    // Without a controller the switch shows "All together". The callback is set afterwards, so
    // this does not store a choice.
    grouping->setSelected(s.controller() && s.controller()->calendarGroupByAssignee());
    grouping->setOnChanged([screen](const bool &value) {
        // The choice is stored by a coroutine that nobody waits for here; the switch shows the
        // stored value again at the next build.
        if (screen) detach(screen->chooseGrouping(value));
    });
    if (embedded) controlsRow->addWidget(grouping);
    else controlsRow->addWidget(new GuidedTourAnchor(TourTarget::calendarGrouping, grouping, nullptr, std::nullopt, true, controls));
    wrap->addWidget(controls);
    (void)kCalDateGlyph;
    return row;
}

} // namespace zidurez
