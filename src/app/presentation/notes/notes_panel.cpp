/*
 * Shows the notes of one resource as threads under day headers, with a composer on top and at most
 * one open reply or edit. The controller's changed signal runs sync(), which settles the draft and
 * the undo toasts and then calls rebuild(); that refreshes header, notices, list and held texts in
 * this order. List entries are kept as long as their EntryMark is equal, and far ones stand as
 * placeholders until scrolled near. The editors belong to the panel and are parked outside an
 * entry while it is rebuilt, so typed text survives. Sending, saving and deleting are coroutines
 * that check the panel again after each wait.
 */
#include "app/presentation/notes/notes_panel.h"

#include "app/core/detach.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/formatting.h"
#include "app/models/note_body.h"
#include "app/presentation/notes/note_rich.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/state/signals/ai_effects.h"
#include "app/state/notes/notes_controller.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/state/unsaved_work.h"
#include "app/ui/mv_ai_effects.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_menu.h"
#include "app/ui/mv_motion.h"
#include "app/ui/mv_shadow.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_text_run.h"
#include "app/ui/mv_toast.h"
#include "app/ui/zidurez_palette.h"
#include "app/ui/mv_plain_label.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QGraphicsOpacityEffect>
#include <QRegularExpression>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <cmath>

namespace zidurez {

namespace {

constexpr QRgb kNotesDanger = 0xFFD0443A;
constexpr MvGlyph kNoteReplyGlyph{0xE22A};
constexpr MvGlyph kNoteSendGlyph{0xE152};
constexpr MvGlyph kNoteMoreGlyph{0xE0B6};
constexpr MvGlyph kNoteEditGlyph{0xE1F9};
constexpr MvGlyph kNoteAiGlyph{0xE412};

// An empty deletion time counts as not deleted, just like a missing one.
bool noteIsDeleted(const WorkflowNote &note) { return note.deletedAt() && !note.deletedAt()->isEmpty(); }
bool noteIsAgent(const WorkflowNote &note) { return note.originKind() == QLatin1String("agent"); }

// Without a readable creation time the result is empty, and the callers then leave out the clock
// and its tooltip.
std::optional<DateTime> noteLocalTime(const NotesController &c, const WorkflowNote &note) {
    const std::optional<DateTime> parsed = c.times().createdAt(note);
    if (!parsed) return std::nullopt;
    return parsed->toLocal();
}

// Compares calendar dates, not a distance of 24 hours: 23:50 and 00:10 the next day differ. A
// missing second day is never the same day, so the note then shows its date.
bool noteSameDay(const DateTime &a, const std::optional<DateTime> &b) {
    return b && a.year() == b->year() && a.month() == b->month() && a.day() == b->day();
}

// Splits at runs of white space after trimming: "  Two  words" gives "Two", and blank text gives
// an empty string.
QString firstWordOf(const QString &text) {
    const QStringList words = text.trimmed().split(QRegularExpression(QStringLiteral("[ \\t\\n\\r\\f\\v]+")),
                                                   Qt::SkipEmptyParts);
    return words.isEmpty() ? QString() : words.first();
}

MvTextLabel *notesLabel(const QString &text, const MvTextStyle &style, int maxLines = 1, QWidget *parent = nullptr) {
    auto *label = new MvTextLabel(text, parent);
    label->setStyle(style);
    label->setMaxLines(maxLines);
    return label;
}

// A progress ring that turns while the first load runs.
class NotesSpinner : public QWidget {
public:
    explicit NotesSpinner(QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("notes-loading"));
        setFixedSize(24, 24);
        m_anim.setStartValue(0.0);
        m_anim.setEndValue(360.0);
        m_anim.setDuration(900);
        m_anim.setLoopCount(-1);
        connect(&m_anim, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
        // With reduced motion the animation is not started and the ring stands still, drawn at the
        // animation's initial value.
        if (!MvMotion::reduced(this)) m_anim.start();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ZidurezPalette palette = ZidurezPalette::of(this);
        p.setPen(QPen(palette.accent, 2.5, Qt::SolidLine, Qt::RoundCap));
        // Qt measures arcs in sixteenths of a degree and counts counterclockwise, hence the factor
        // 16 and the minus for a clockwise turn: a quarter turn starts at -1440. The span of 270
        // degrees leaves a gap that makes the turning visible.
        const int start = int(-m_anim.currentValue().toDouble() * 16);
        p.drawArc(QRectF(3, 3, 18, 18), start, 270 * 16);
    }

private:
    QVariantAnimation m_anim;
};

// A small label on the soft accent colour.
class NotePill : public QWidget {
public:
    NotePill(QString label, bool strong, QWidget *parent) : QWidget(parent), m_label(std::move(label)), m_strong(strong) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        return QSize(metrics.horizontalAdvance(m_label) + (m_strong ? 14 : 10), m_strong ? 18 : 16);
    }
    // Hides QWidget::font() on purpose: sizeHint() and paintEvent() both take this 11 px font, so
    // the pill is measured with the same font it is drawn with.
    QFont font() const {
        QFont f = QWidget::font();
        f.setPixelSize(11);
        f.setWeight(QFont::Medium);
        return f;
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ZidurezPalette palette = ZidurezPalette::of(this);
        p.setPen(Qt::NoPen);
        p.setBrush(palette.accentSoft());
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        p.setPen(palette.accent);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, m_label);
    }

private:
    QString m_label;
    bool m_strong;
};

// A full-width line of 3-long dashes every 6.
class NoteDashedLine : public QWidget {
public:
    explicit NoteDashedLine(QWidget *parent) : QWidget(parent) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        const QColor line = ZidurezPalette::of(this).border;
        // The last dash is cut at the edge: a width of 20 gives dashes at 0, 6 and 12 of length 3
        // and one at 18 of length 2.
        for (int x = 0; x < width(); x += 6) p.fillRect(QRect(x, 0, std::min(3, width() - x), 1), line);
    }
};

// The round avatar of a note's author, of the signed-in user, or the ring of a deleted note.
class NoteAvatar : public QWidget {
public:
    struct Face {
        bool deleted = false;
        bool agent = false;
        bool mine = false;
        QString display;
        QString colourKey;
    };
    NoteAvatar(Face face, int size, QWidget *parent) : QWidget(parent), m_face(std::move(face)), m_size(size) {
        setFixedSize(size, size);
    }

    // The shown name falls back to the e-mail when the name is blank. The colour hangs on the user
    // id where there is one, so an author keeps their colour after changing their name.
    static Face of(const WorkflowNote &note, const std::optional<QString> &userId) {
        Face face;
        face.deleted = noteIsDeleted(note);
        face.agent = noteIsAgent(note);
        face.mine = userId && note.authorUserId() == *userId;
        const QString name = note.authorName().value_or(QString()).trimmed();
        face.display = !name.isEmpty() ? name : note.authorEmail().value_or(QString());
        face.colourKey = !note.authorUserId().isEmpty() ? note.authorUserId() : face.display;
        return face;
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ZidurezPalette palette = ZidurezPalette::of(this);
        // Inset by half a pixel so that the 1 px outline falls on whole pixels and is not cut at
        // the widget's edge.
        const QRectF box(0.5, 0.5, m_size - 1.0, m_size - 1.0);
        if (m_face.deleted) {
            p.setPen(QPen(palette.border, 1));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(box);
            return;
        }
        if (m_face.agent) {
            p.setPen(QPen(mvWithOpacity(palette.accent, 0.55), 1));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(box);
            p.setPen(palette.accent);
            p.setFont(mvIconFont(m_size * 0.52));
            mvDrawGlyph(p, rect(), kNoteAiGlyph);
            return;
        }
        QColor colour = palette.accent;
        if (!m_face.mine) {
            static const QRgb colours[] = {0xFF2A8F86, 0xFFB7791F, 0xFFC0476B, 0xFF3B74C4, 0xFF6B8E23};
            // The sum of the characters picks the colour, so the same key gives the same colour in
            // every run: "ab" is 97 + 98 = 195, and 195 % 5 = 0 takes the first one. The user's
            // own avatar skips this and uses the accent.
            int sum = 0;
            for (const QChar c : m_face.colourKey) sum += c.unicode();
            colour = QColor::fromRgba(colours[sum % 5]);
            if (palette.isDark) colour = mvBlendOver(mvWithOpacity(Qt::white, 0.35), colour);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(mvWithOpacity(colour, palette.isDark ? 0.20 : 0.13));
        p.drawEllipse(box);
        QString letter = QStringLiteral("?");
        const QString display = m_face.display.trimmed();
        if (!display.isEmpty()) {
            // The initial is the first whole grapheme, not the first QChar: a letter with a
            // combining accent or a character outside the basic plane, which takes two QChars,
            // stays in one piece.
            QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, display);
            const qsizetype end = finder.toNextBoundary();
            letter = display.left(end > 0 ? end : 1).toUpper();
        }
        QFont f = font();
        f.setPixelSize(std::max(6, int(m_size * 0.44)));
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.setPen(colour);
        p.drawText(rect(), Qt::AlignCenter, letter);
    }

private:
    Face m_face;
    int m_size;
};

// The rounded box around an editor: its border turns to the accent while focus is inside.
class NoteComposerBox : public QWidget {
public:
    NoteComposerBox(double radius, MvInk fill, bool highlighted, QWidget *parent)
        : QWidget(parent), m_radius(radius), m_fill(fill), m_highlighted(highlighted), m_accentLook(this, highlighted ? 1 : 0) {
        setFocusPolicy(Qt::NoFocus);
        // The application's focus signal covers any widget inside the box, however deep. The box
        // repaints only when focus crosses its border, not when it moves between the editor and
        // the buttons.
        m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
            const bool inside = now && isAncestorOf(now);
            if (inside != m_focusInside) {
                m_focusInside = inside;
                update();
            }
        });
        // No inner space on the left: the note field that comes first brings its own, and keeps
        // its drag handle there.
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 4, 4, 4);
        row->setSpacing(6);
        m_row = row;
    }
    // The focus leaves an editor inside the box while the widget part of the box is destroyed;
    // the box must not hear of it by then.
    ~NoteComposerBox() override { disconnect(m_focusWatch); }
    QHBoxLayout *row() const { return m_row; }
    bool focusInside() const { return m_focusInside; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ZidurezPalette palette = ZidurezPalette::of(this);
        // The accent border comes and goes over 150 ms as the focus enters and leaves the box.
        const double accent = m_accentLook.resolve(m_focusInside || m_highlighted ? 1 : 0,
                                                   MvMotion::d(this, std::chrono::milliseconds(150)), MvCurve::easeInOutCubic);
        const QColor border = mvLerpColor(palette.border, mvBlendOver(mvWithOpacity(palette.accent, 0.55), palette.border), accent);
        mvPaintOutlinedBox(p, QRectF(rect()), border, palette.ink(m_fill), m_radius);
    }

private:
    double m_radius;
    MvInk m_fill;
    bool m_highlighted;
    bool m_focusInside = false;
    MvValueAnim m_accentLook;
    QHBoxLayout *m_row = nullptr;
    QMetaObject::Connection m_focusWatch;
};

// The square send button: filled with the text colour while it can send.
class NoteSendButton : public QWidget {
public:
    NoteSendButton(int size, QString label, std::function<void()> onTap, QWidget *parent)
        : QWidget(parent), m_size(size), m_onTap(std::move(onTap)) {
        setFixedSize(size, size);
        setToolTip(label);
        setAccessibleName(label);
        // An empty callback is what makes the button unavailable: it sets the enabled state, the
        // cursor, the focus policy and the colours together. The callback is fixed at
        // construction, so a change of state needs a new button.
        setEnabled(bool(m_onTap));
        setCursor(m_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setFocusPolicy(m_onTap ? Qt::TabFocus : Qt::NoFocus);
    }
    bool sendable() const { return bool(m_onTap); }
    void press() {
        if (m_onTap) m_onTap();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ZidurezPalette palette = ZidurezPalette::of(this);
        const double radius = m_size >= 32 ? 8 : 7;
        const QColor fill = m_onTap ? palette.text : palette.border;
        const QColor icon = m_onTap ? (palette.isDark ? palette.background : QColor::fromRgba(0xFFFAFAF7)) : palette.textFaint;
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), radius, radius);
        p.setPen(icon);
        p.setFont(mvIconFont(m_size * 0.44));
        mvDrawGlyph(p, rect(), kNoteSendGlyph);
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        // The press counts on release and only inside the button, so sliding off before letting go
        // cancels it.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) press();
    }
    void keyPressEvent(QKeyEvent *event) override {
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) {
            press();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    int m_size;
    std::function<void()> m_onTap;
};

// A day's header: the label in capitals and, for today and yesterday, the weekday date.
class NoteDayHeader : public QWidget {
public:
    NoteDayHeader(std::optional<DateTime> day, QWidget *parent) : QWidget(parent), m_day(std::move(day)) {
        // The same 36 that placePinnedHeader() gives the pinned copy, so that one covers a header
        // in the list exactly.
        setFixedHeight(36);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(text());
    }
    const std::optional<DateTime> &day() const { return m_day; }
    // Used by the one pinned header, which is given another day as the list scrolls; the
    // accessible name has to follow, since it is not worked out on demand.
    void setDay(const std::optional<DateTime> &day) {
        m_day = day;
        setAccessibleName(text());
        update();
    }
    QString text() const {
        if (!m_day) return QString();
        const NoteDay day = formatNoteDay(*m_day, QDate::currentDate(), *l10n());
        QString label = day.label.toUpper();
        if (day.secondary) label += QStringLiteral("  ·  ") + day.secondary->toUpper();
        return label;
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        const ZidurezPalette palette = ZidurezPalette::of(this);
        p.fillRect(rect(), palette.surface);
        if (!m_day) return;
        const NoteDay day = formatNoteDay(*m_day, QDate::currentDate(), *l10n());
        const MvTextStyle overline = MvText::overline(palette.textSecondary).at(this);
        QFont f = overline.font(font());
        p.setFont(f);
        const QRect box = rect().adjusted(64, 12, -18, -6);
        const QFontMetrics metrics(f);
        const QString label = day.label.toUpper();
        p.setPen(palette.textSecondary);
        const QString shown = metrics.elidedText(label, Qt::ElideRight, box.width());
        p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, shown);
        // The date after the label is drawn only when the label fits whole; once the label is cut
        // there is no room left for it.
        if (day.secondary && shown == label) {
            const int x = box.left() + metrics.horizontalAdvance(label);
            const QString rest = QStringLiteral("  ·  ") + day.secondary->toUpper();
            p.setPen(palette.textFaint);
            p.drawText(QRect(x, box.top(), box.right() - x, box.height()), Qt::AlignLeft | Qt::AlignVCenter,
                       metrics.elidedText(rest, Qt::ElideRight, box.right() - x));
        }
    }

private:
    // The texts of the panel the header stands in.
    std::shared_ptr<const AppLocalizations> l10n() const {
        // The header looks for its panel up the parent chain, because the panel may know a context
        // that the widget tree does not offer. English texts are the last resort.
        const NotesPanel *panel = nullptr;
        for (const QWidget *up = parentWidget(); up && !panel; up = up->parentWidget())
            panel = qobject_cast<const NotesPanel *>(up);
        const AppContext *context = panel ? panel->appContext() : AppContext::of(this);
        return context ? appLocalizationsOf(context->localization()) : appLocalizationsFor(Language::english);
    }

    std::optional<DateTime> m_day;
};

// Eases a note block's opacity from where it was to where its state puts it; a block back at full
// opacity drops its effect, which would otherwise paint it through an offscreen buffer.
class NoteOpacityFade : public QObject {
public:
    NoteOpacityFade(QWidget *box, QGraphicsOpacityEffect *effect, double from, double to)
        : QObject(box), m_box(box), m_effect(effect), m_anim(box, from) {
        // The fade is a child of the block, so it goes with the block when the entry is rebuilt
        // halfway through.
        m_anim.onStep = [this] { step(); };
        // The block is built before it joins the panel, whose clock and motion setting it needs.
        QTimer::singleShot(0, this, [this, to] { m_anim.animateTo(to, MvMotion::d(m_box), MvCurve::easeInOutCubic); });
    }

private:
    void step() {
        if (!m_effect) return;
        const double value = m_anim.value();
        m_effect->setOpacity(value);
        // Taking the effect off deletes it and empties m_effect, after which any later step
        // returns at the top. A fade that ends below full opacity keeps its effect, since the
        // block must stay dimmed.
        if (!m_anim.isRunning() && value >= 1) m_box->setGraphicsEffect(nullptr);
    }

    QWidget *m_box;
    QPointer<QGraphicsOpacityEffect> m_effect;
    MvValueAnim m_anim;
};

// Where a thread's entry will go until it comes near the visible part of the list: a long thread
// list opens with only what can be seen built, and the rest is made as it scrolls into view.
class NoteEntrySlot : public QWidget {
public:
    NoteEntrySlot(NoteThread thread, std::optional<DateTime> day, QWidget *parent)
        : QWidget(parent), m_thread(std::move(thread)), m_day(std::move(day)) {
        // A guess at the entry's real height, so that the scroll bar has a sensible range from the
        // start: no reply gives 96, one gives 152, two or more give 208. buildVisibleEntries()
        // makes up for the difference when the real entry replaces a slot above the view.
        const int replies = int(std::min<std::size_t>(m_thread.replies().size(), 2));
        setFixedHeight(96 + 56 * replies);
    }
    const NoteThread &thread() const { return m_thread; }
    const std::optional<DateTime> &day() const { return m_day; }

private:
    NoteThread m_thread;
    std::optional<DateTime> m_day;
};

// Threads built at once however far down the list they sit: a short list never waits for a scroll.
constexpr int kNotesEagerEntries = 24;

MvButton *notesGhostButton(const QString &key, const QString &label, MvButtonSize size, std::function<void()> onPressed,
                           QWidget *parent) {
    auto *button = new MvButton(label, parent);
    button->setObjectName(key);
    button->setVariant(MvButtonVariant::ghost);
    button->setSize(size);
    // Callers pass an empty function for an action that is not available at the moment, and build
    // the button again when that changes.
    button->setOnPressed(std::move(onPressed));
    return button;
}

MvButton *notesLinkButton(const QString &key, const QString &label, std::optional<MvGlyph> icon,
                          std::function<void()> onTap, QWidget *parent) {
    MvButton *button = notesGhostButton(key, label, MvButtonSize::sm, std::move(onTap), parent);
    button->setIcon(icon);
    // Maximum keeps the link at its text's width instead of letting it fill the row.
    button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return button;
}

QString replyCountText(int count) {
    return count == 1 ? QCoreApplication::translate("NotesPanel", "1 reply") : QCoreApplication::translate("NotesPanel", "%1 replies").arg(count);
}

QString earlierRepliesText(int hidden) {
    return hidden == 1 ? QCoreApplication::translate("NotesPanel", "Show 1 earlier reply") : QCoreApplication::translate("NotesPanel", "Show %1 earlier replies").arg(hidden);
}

// One value per engine, hung off the engine's context (the process when there is none).
template <typename T> T &notesPerEngine(QWidget *context, const QString &name) {
    struct Holder : QObject {
        T value;
    };
    QObject *owner = AppContext::of(context);
    if (!owner) owner = qApp;
    // The holder is found by name and cast without a check, so each name must stay tied to one
    // value type. Searching direct children only keeps a holder of the same name further down from
    // being taken.
    auto *holder = static_cast<Holder *>(owner->findChild<QObject *>(name, Qt::FindDirectChildrenOnly));
    if (!holder) {
        holder = new Holder;
        holder->setParent(owner);
        holder->setObjectName(name);
    }
    return holder->value;
}

// Shared by all panels under the same context, so a note's converted Markdown can be used again
// when its entry is rebuilt.
NoteMarkdownCache &notesMarkdownCache(QWidget *context) {
    return notesPerEngine<NoteMarkdownCache>(context, QStringLiteral("notes-markdown-cache"));
}

BlockIdCounter &notesBlockIds(QWidget *context) {
    return notesPerEngine<BlockIdCounter>(context, QStringLiteral("notes-block-ids"));
}

} // namespace

// ---- texts ------------------------------------------------------------------------------------

QString noteAuthorLabel(const WorkflowNote &note, const std::optional<QString> &userId) {
    // The name comes first, then the part of the e-mail before the @, and at the end a general
    // word.
    QString base = note.authorName().value_or(QString()).trimmed();
    if (base.isEmpty()) {
        const QString email = note.authorEmail().value_or(QString()).trimmed();
        if (!email.isEmpty()) base = email.section(QLatin1Char('@'), 0, 0);
    }
    // An empty user id must not match, or a note that carries no author id would pass as the
    // user's own.
    const bool mine = userId && !userId->isEmpty() && note.authorUserId() == *userId;
    // Three cases in this order: the user's own agent, an agent whose person is unknown, and
    // somebody else's, named by the first word only: "Two Words" becomes "Two's AI".
    if (noteIsAgent(note)) {
        if (mine) return QCoreApplication::translate("NotesPanel", "Your AI");
        if (base.isEmpty()) return QCoreApplication::translate("NotesPanel", "AI");
        return QCoreApplication::translate("NotesPanel", "%1's AI").arg(firstWordOf(base));
    }
    if (mine) return QCoreApplication::translate("NotesPanel", "You");
    if (!base.isEmpty()) return base;
    return QCoreApplication::translate("NotesPanel", "User");
}

QString noteClockText(const DateTime &time, Language language) {
    QString clock = formatTime(time, language);
    // Some locales put a narrow no-break space before the day period. It becomes a plain space
    // here, because noteClockParts() splits at a plain one.
    clock.replace(QChar(0x202F), QLatin1Char(' '));
    static const QRegularExpression shortClock(QStringLiteral("^[0-9]:[0-9][0-9]$"));
    // Pads a bare 24-hour time, so "9:05" becomes "09:05". The pattern covers the whole text, so
    // "9:05 PM" is left alone.
    if (shortClock.match(clock).hasMatch()) clock.prepend(QLatin1Char('0'));
    return clock;
}

std::pair<QString, QString> noteClockParts(const QString &clock) {
    const qsizetype space = clock.indexOf(QLatin1Char(' '));
    // "9:05 PM" gives "9:05" and "PM", which entry() puts on two lines; "14:30" comes back whole.
    // A text after the space without Latin letters also stays with the clock.
    if (space > 0) {
        const QString rest = clock.mid(space);
        static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
        if (latin.match(rest).hasMatch()) return {clock.left(space), rest.trimmed()};
    }
    return {clock, QString()};
}

// ---- the panel's builder ----------------------------------------------------------------------

namespace {

// Whether an entry built with `a` shows `b` as it is. The whole note is compared: its entry draws
// most of it (times, author, origin, text), and comparing the rest costs no more.
bool sameShownNote(const WorkflowNote &a, const WorkflowNote &b) { return a.fields() == b.fields(); }

} // namespace

bool NotesPanel::EntryMark::operator==(const EntryMark &other) const {
    // The short fields are compared first, so a changed state is found without going through the
    // notes. The replies are compared in order: the same notes in another order make a different
    // entry.
    if (day != other.day || flags != other.flags || errors != other.errors) return false;
    const std::vector<WorkflowNote> &replies = thread.replies();
    const std::vector<WorkflowNote> &otherReplies = other.thread.replies();
    if (replies.size() != otherReplies.size() || !sameShownNote(thread.root(), other.thread.root())) return false;
    for (std::size_t i = 0; i < replies.size(); ++i)
        if (!sameShownNote(replies[i], otherReplies[i])) return false;
    return true;
}

// Builds the widgets of the list from the panel's state; a friend of the panel.
class NotesPanelBuilder {
public:
    // Holds a reference to the panel and a snapshot of the checks, so a builder is made for one
    // pass and not kept.
    explicit NotesPanelBuilder(NotesPanel &panel)
        : m_panel(panel), m_c(*panel.m_controller), m_checks(panel.m_controller->checks()) {}

    NotesPanel::EntryMark mark(const NoteThread &thread, const std::optional<DateTime> &sectionDay) const;
    QWidget *entry(const NoteThread &thread, const std::optional<DateTime> &sectionDay);

private:
    QWidget *block(const WorkflowNote &note, bool isReply, const std::optional<DateTime> &sectionDay,
                   const NoteThread &thread, QWidget *parent);
    QWidget *content(const WorkflowNote &note, bool isReply, QWidget *parent);
    QWidget *inlineReply(const NoteThread &thread, QWidget *parent);
    QWidget *noteEditor(const WorkflowNote &note, QWidget *parent);

    NotesPanel &m_panel;
    NotesController &m_c;
    // Read once for the whole list: asked of every note of every thread.
    const NotesController::NoteChecks m_checks;
};

NotesPanel::EntryMark NotesPanelBuilder::mark(const NoteThread &thread, const std::optional<DateTime> &sectionDay) const {
    // Everything an entry draws that is not in the notes themselves has to be put into this mark.
    // A state left out would leave the old entry standing after a change, as rebuildList() builds
    // again only when marks differ.
    NotesPanel::EntryMark out{thread, sectionDay, {}, {}};
    const QString &rootId = thread.root().id();
    // One bit for each state of the thread as a whole: an expanded thread that can be replied to
    // has 1 + 8 = 9.
    quint16 head = 0;
    if (m_panel.m_expanded.contains(rootId)) head |= 1;
    if (m_panel.m_replyTo == rootId) head |= 2;
    if (m_checks.review) head |= 4;
    if (m_c.canReply(thread.root(), m_checks)) head |= 8;
    out.flags.push_back(head);
    const auto sign = [&](const WorkflowNote &note) {
        // The send state takes the two lowest bits and so must stay within 0 to 3; the other
        // states start at bit 2. A note with state 0 that is new and can be edited and deleted has
        // 4 + 16 + 32 = 52.
        quint16 flags = quint16(int(m_c.sendState(note)));
        if (m_c.isNew(note, m_checks)) flags |= 1 << 2;
        if (m_c.editSaving(note)) flags |= 1 << 3;
        if (m_c.canEdit(note, m_checks)) flags |= 1 << 4;
        if (m_c.canDelete(note, m_checks)) flags |= 1 << 5;
        if (m_panel.m_editingId == note.id()) flags |= 1 << 6;
        out.flags.push_back(flags);
        // The error is stored with its note's id, so the same message moving from one reply to
        // another still changes the mark.
        if (const std::optional<QString> error = m_c.sendError(note))
            out.errors << note.id() + u'/' + *error;
    };
    sign(thread.root());
    for (const WorkflowNote &reply : thread.replies())
        sign(reply);
    return out;
}

QWidget *NotesPanelBuilder::content(const WorkflowNote &note, bool isReply, QWidget *parent) {
    // Without display HTML the note's plain text is shown in a label. The id in the object name is
    // the same in both cases, with a different prefix.
    const std::optional<QString> html =
        noteDisplayHtml(note, notesMarkdownCache(&m_panel), notesBlockIds(&m_panel));
    if (html) {
        auto *view = new NoteRichView(*html, m_c.controller(), parent);
        view->setObjectName(QStringLiteral("note-rich-") + note.id());
        return view;
    }
    const ZidurezPalette palette = ZidurezPalette::of(&m_panel);
    MvTextStyle style = MvText::body(palette.text);
    style.size = isReply ? 13 : 14;
    style.lineHeight = 1.42;
    // Plain text settles from cycling glyphs while an agent's note glows (see block()).
    auto *label = new MvAiText(note.content(), parent);
    label->setStyle(style);
    label->setMaxLines(0);
    label->setObjectName(QStringLiteral("note-text-") + note.id());
    return label;
}

QWidget *NotesPanelBuilder::block(const WorkflowNote &note, bool isReply, const std::optional<DateTime> &sectionDay,
                                  const NoteThread &thread, QWidget *parent) {
    Q_UNUSED(thread);
    const ZidurezPalette palette = ZidurezPalette::of(&m_panel);
    const std::optional<QString> userId = m_panel.userId();
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("note-") + m_c.noteKey(note));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, isReply ? 8 : 0, 0, 2);
    column->setSpacing(0);
    // A deleted note keeps its place, since replies may still hang on it, but returns early: no
    // text, no menu, no send state and no fade.
    if (noteIsDeleted(note)) {
        auto *row = new QHBoxLayout;
        row->setSpacing(7);
        row->addWidget(new NoteAvatar(NoteAvatar::of(note, userId), 24, box));
        MvTextStyle style = MvText::small(palette.textFaint);
        auto *label = notesLabel(QCoreApplication::translate("NotesPanel", "Note deleted"), style, 1, box);
        QFont italic = label->font();
        italic.setItalic(true);
        label->setFont(italic);
        label->setObjectName(QStringLiteral("note-tombstone-") + note.id());
        row->addWidget(label, 1);
        column->addLayout(row);
        return box;
    }
    const bool isNew = m_c.isNew(note, m_checks);
    const NoteSendState sendState = m_c.sendState(note);
    // A reload hides the menu without building the entry again (see rebuildList); the choices are
    // checked again when the menu opens.
    const bool editAllowed = m_c.canEdit(note, m_checks) && !m_checks.review;
    const bool deleteAllowed = m_c.canDelete(note, m_checks) && !m_checks.review;
    const std::optional<DateTime> time = noteLocalTime(m_c, note);
    const bool editing = m_panel.m_editingId == note.id();
    // 31 is the 24 px avatar plus the spacing of 7, which sets the text under the author's name;
    // replies have a 20 px avatar and use 26.
    const int indent = isReply ? 26 : 31;

    auto *header = new QHBoxLayout;
    header->setSpacing(7);
    header->addWidget(new NoteAvatar(NoteAvatar::of(note, userId), isReply ? 20 : 24, box));
    MvTextStyle authorStyle = MvText::body(palette.text, 600);
    authorStyle.size = isReply ? 12 : 13.5;
    auto *author = notesLabel(noteAuthorLabel(note, userId), authorStyle, 1, box);
    author->setObjectName(QStringLiteral("note-author-") + note.id());
    header->addWidget(author);
    if (noteIsAgent(note)) header->addWidget(new NotePill(QCoreApplication::translate("NotesPanel", "AI"), false, box));
    if (note.edited()) {
        MvTextStyle editedStyle = MvText::caption(palette.textFaint);
        editedStyle.size = 10.5;
        auto *edited = notesLabel(QCoreApplication::translate("NotesPanel", "edited"), editedStyle, 1, box);
        QFont italic = edited->font();
        italic.setItalic(true);
        edited->setFont(italic);
        edited->setObjectName(QStringLiteral("note-edited-") + note.id());
        header->addWidget(edited);
    }
    header->addStretch(1);
    // A new thread root carries the pill, while a new reply gets a small dot beside its time
    // further down.
    if (!isReply && isNew) {
        auto *pill = new NotePill(QCoreApplication::translate("NotesPanel", "New"), true, box);
        pill->setObjectName(QStringLiteral("note-new-") + note.id());
        header->addWidget(pill);
    }
    // Only replies show the time in their header. The root's time stands in the column left of the
    // card, which entry() builds.
    if (isReply && time) {
        const QString clock = noteClockText(*time, m_panel.language());
        // A reply from the section's own day shows the clock alone; one from another day puts the
        // short date in front of it.
        const QString text = noteSameDay(*time, sectionDay)
                                 ? clock
                                 : formatShortDate(*time, m_panel.language()) + QStringLiteral(" · ") + clock;
        if (isNew) {
            auto *dot = new QWidget(box);
            dot->setObjectName(QStringLiteral("note-new-dot-") + note.id());
            dot->setFixedSize(5, 5);
            mvFollowStyleSheet(dot, [](const ZidurezPalette &p) { return QStringLiteral("background: %1; border-radius: 2px;").arg(p.accent.name()); });
            header->addWidget(dot);
        }
        MvTextStyle clockStyle = MvText::caption(isNew ? palette.accent : palette.textFaint);
        clockStyle.size = 11.5;
        auto *clockLabel = notesLabel(text, clockStyle, 1, box);
        clockLabel->setObjectName(QStringLiteral("note-time-") + note.id());
        clockLabel->setToolTip(formatNoteFullDate(*time, m_panel.language()));
        header->addWidget(clockLabel);
    }
    if ((editAllowed || deleteAllowed) && !editing) {
        auto *more = new MvIconButton(kNoteMoreGlyph, box);
        more->setObjectName(QStringLiteral("note-more-") + note.id());
        more->setTooltip(QCoreApplication::translate("NotesPanel", "More actions"));
        more->setButtonSize(24);
        more->setIconSize(14);
        // Registered with the panel so that syncEntryMenus() can hide and show all the menus
        // without rebuilding an entry.
        m_panel.m_menuButtons << more;
        QPointer<NotesPanel> panel = &m_panel;
        QPointer<MvIconButton> anchor = more;
        // The handler runs long after this pass, when the list that `note` refers into may have
        // been replaced, so it keeps a copy.
        const WorkflowNote held = note;
        more->setOnPressed([panel, anchor, held] {
            if (!panel || !anchor) return;
            NotesController &c = *panel->notes();
            if (c.loading() || c.needsReview()) return;
            const bool editAllowed = c.canEdit(held);
            const bool deleteAllowed = c.canDelete(held);
            if (!editAllowed && !deleteAllowed) return;
            QList<MvMenuItem> items;
            if (editAllowed) items << MvMenuItem::of(QStringLiteral("edit"), QCoreApplication::translate("NotesPanel", "Edit note"), kNoteEditGlyph);
            if (deleteAllowed) {
                MvMenuItem remove = MvMenuItem::of(QStringLiteral("delete"), QCoreApplication::translate("NotesPanel", "Delete note"), MvGlyphs::trash);
                remove.tone = MvTone::danger;
                items << remove;
            }
            MvMenuOptions options;
            options.width = 200;
            auto menu = showMvMenu<QString>(anchor, items, options);
            // The lambda captures nothing and takes all it needs as parameters by value: those are
            // copied into the coroutine's frame, whereas captures would be gone with the temporary
            // lambda at the first wait.
            detach([](QPointer<NotesPanel> panel, WorkflowNote note,
                      QCoro::Task<std::optional<QString>> menu) -> QCoro::Task<> {
                const std::optional<QString> chosen = co_await std::move(menu);
                // The menu may stay open for any length of time, so the panel is checked again; no
                // choice means the menu was dismissed.
                if (!panel || !chosen) co_return;
                if (*chosen == QLatin1String("edit")) panel->startEdit(note);
                else if (*chosen == QLatin1String("delete")) panel->deleteNote(note);
            }(panel, held, std::move(menu)));
        });
        header->addWidget(more);
    }
    column->addLayout(header);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(indent, isReply ? 3 : 5, 0, 0);
    if (editing) body->addWidget(noteEditor(note, box));
    else body->addWidget(content(note, isReply, box));
    column->addLayout(body);

    if (sendState == NoteSendState::failed) {
        auto *failed = new QVBoxLayout;
        failed->setContentsMargins(indent, 4, 0, 0);
        MvTextStyle errorStyle = MvText::small(QColor::fromRgba(kNotesDanger));
        errorStyle.size = 11.5;
        auto *error = notesLabel(m_c.sendError(note).value_or(QCoreApplication::translate("NotesPanel", "Couldn't send.")), errorStyle, 0, box);
        error->setObjectName(QStringLiteral("note-send-error-") + note.id());
        failed->addWidget(error);
        auto *buttons = new QHBoxLayout;
        // Retry and Discard hold the controller weakly, so a button on its way out does not keep
        // it alive.
        std::weak_ptr<NotesController> weak = m_panel.m_controller;
        const WorkflowNote held = note;
        // Retry has no action while a review is open, because another attempt could make a
        // duplicate. Discard sends nothing and stays available.
        auto *retry = notesGhostButton(QStringLiteral("note-retry-") + note.id(), QCoreApplication::translate("NotesPanel", "Retry"), MvButtonSize::sm,
                                       m_checks.review ? std::function<void()>() : std::function<void()>([weak, held] {
                                           if (auto c = weak.lock()) detach(c->retry(held));
                                       }),
                                       box);
        auto *discard = notesGhostButton(QStringLiteral("note-discard-") + note.id(), QCoreApplication::translate("NotesPanel", "Discard"),
                                         MvButtonSize::sm, [weak, held] {
                                             if (auto c = weak.lock()) c->discard(held);
                                         },
                                         box);
        buttons->addWidget(retry);
        buttons->addWidget(discard);
        buttons->addStretch(1);
        failed->addLayout(buttons);
        column->addLayout(failed);
    }
    // Sending or saving dims the note; a failed send a little.
    double opacity = 1;
    if (sendState == NoteSendState::sending || m_c.editSaving(note)) opacity = 0.5;
    else if (sendState == NoteSendState::failed) opacity = 0.85;
    box->setProperty("noteOpacity", opacity);
    // The entry is rebuilt when the state changes: the new block starts where the note was last
    // shown and eases to its new opacity.
    const double previous = m_panel.m_noteOpacity.value(m_c.noteKey(note), opacity);
    m_panel.m_noteOpacity.insert(m_c.noteKey(note), opacity);
    // A block at full opacity that was so before gets no effect. When a note goes from sending to
    // sent, the new block starts at 0.5 and fades to 1; a note seen for the first time has no
    // previous value and takes its opacity directly.
    if (opacity < 1 || previous != opacity) {
        auto *effect = new QGraphicsOpacityEffect(box);
        effect->setOpacity(previous);
        box->setGraphicsEffect(effect);
        if (previous != opacity) new NoteOpacityFade(box, effect, previous, opacity);
    }
    if (!noteIsAgent(note)) return box;
    // A note an agent has just written glows once when it first shows.
    AiEffectsService *effects = m_c.controller() ? m_c.controller()->aiEffects() : nullptr;
    // The block is put inside an effect host for agent notes only, so the widget returned is not
    // the box itself in that case. Without an effects service the host gets no source.
    auto *host = new MvAiEffectHost(effects ? effects->source() : nullptr, AiEffectRegistry::noteKey(note.id()), box, parent);
    host->setObjectName(QStringLiteral("note-effect-") + note.id());
    host->setRadius(8);
    host->setSparkleAlignment(QPointF(-1, 1));
    return host;
}

QWidget *NotesPanelBuilder::inlineReply(const NoteThread &thread, QWidget *parent) {
    auto *holder = new QWidget(parent);
    holder->setObjectName(QStringLiteral("note-inline-reply"));
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(31, 6, 0, 6);
    auto *box = new NoteComposerBox(10, MvInk::surface, true, holder);
    const std::optional<QString> userId = m_panel.userId();
    const QString placeholder = noteIsDeleted(thread.root())
                                    ? QCoreApplication::translate("NotesPanel", "Write your reply…")
                                    : QCoreApplication::translate("NotesPanel", "Reply to %1…").arg(firstWordOf(noteAuthorLabel(thread.root(), userId)));
    QPointer<NotesPanel> panel = &m_panel;
    const NoteThread held = thread;
    // The editor outlives the entries: a rebuild parks it and this method puts it into the new
    // entry with text and cursor as they were. One is made only when no reply editor is open.
    if (!m_panel.m_replyEditor) {
        NoteRichEditor::Config config;
        // Used once and cleared, so text brought back from a failed or held reply does not turn up
        // in the next reply.
        config.initialText = std::exchange(m_panel.m_replyInitial, QString());
        config.placeholder = placeholder;
        config.autofocus = true;
        config.maxHeight = 200;
        config.controller = m_c.controller();
        config.onSubmit = [panel, held] {
            if (panel) detach(panel->sendReply(held));
        };
        config.onCancel = [panel] {
            if (panel) panel->cancelReply();
        };
        m_panel.m_replyEditor = new NoteRichEditor(std::move(config));
        m_panel.m_replyEditor->setObjectName(QStringLiteral("note-reply-field"));
    }
    // Set on a reused editor too: the handler made with the editor still holds the thread as it
    // was at that time.
    m_panel.m_replyEditor->setOnSubmit([panel, held] {
        if (panel) detach(panel->sendReply(held));
    });
    // Adding the editor to the row moves it out of the parking widget. It was hidden there and has
    // to be shown again explicitly.
    box->row()->addWidget(m_panel.m_replyEditor, 1, Qt::AlignBottom);
    m_panel.m_replyEditor->show();
    auto *cancel = new MvIconButton(MvGlyphs::close, box);
    cancel->setObjectName(QStringLiteral("note-reply-cancel"));
    cancel->setTooltip(QCoreApplication::translate("NotesPanel", "Cancel reply"));
    cancel->setButtonSize(28);
    cancel->setIconSize(14);
    cancel->setOnPressed([panel] {
        if (panel) panel->cancelReply();
    });
    box->row()->addWidget(cancel, 0, Qt::AlignBottom);
    // The slot makes a new button each time the field turns from empty to filled or back; without
    // text the button gets no callback and is disabled.
    auto *send = new EditorTextButton(m_panel.m_replyEditor, [panel, held](bool hasText) -> QWidget * {
        auto *button = new NoteSendButton(28, QCoreApplication::translate("NotesPanel", "Send reply"), hasText ? std::function<void()>([panel, held] {
            if (panel) detach(panel->sendReply(held));
        }) : std::function<void()>(), nullptr);
        button->setObjectName(QStringLiteral("note-reply-send"));
        return button;
    }, box);
    box->row()->addWidget(send, 0, Qt::AlignBottom);
    layout->addWidget(box);
    return holder;
}

QWidget *NotesPanelBuilder::noteEditor(const WorkflowNote &note, QWidget *parent) {
    auto *holder = new QWidget(parent);
    holder->setObjectName(QStringLiteral("note-editor"));
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *box = new NoteComposerBox(10, MvInk::surface, true, holder);
    QPointer<NotesPanel> panel = &m_panel;
    const WorkflowNote held = note;
    // As with the reply, an editor that is already open is reused. Its starting HTML is also what
    // holdEditor() compares with to tell whether anything was edited.
    if (!m_panel.m_editEditor) {
        NoteRichEditor::Config config;
        config.initialText = m_panel.m_editHtml;
        config.placeholder = QCoreApplication::translate("NotesPanel", "Note text");
        config.autofocus = true;
        config.maxHeight = 320;
        config.controller = m_c.controller();
        config.onCancel = [panel] {
            if (panel) panel->cancelEdit();
        };
        m_panel.m_editEditor = new NoteRichEditor(std::move(config));
        m_panel.m_editEditor->setObjectName(QStringLiteral("note-edit-field"));
    }
    // The submit handler is set here for a new editor as well as a reused one, each time with the
    // note as it is now.
    m_panel.m_editEditor->setOnSubmit([panel, held] {
        if (panel) detach(panel->saveEdit(held));
    });
    box->row()->addWidget(m_panel.m_editEditor, 1);
    m_panel.m_editEditor->show();
    layout->addWidget(box);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addStretch(1);
    buttons->addWidget(notesGhostButton(QStringLiteral("note-edit-cancel"), QCoreApplication::translate("NotesPanel", "Cancel"), MvButtonSize::sm,
                                        [panel] {
                                            if (panel) panel->cancelEdit();
                                        },
                                        holder));
    auto *save = new EditorTextButton(m_panel.m_editEditor, [panel, held](bool hasText) -> QWidget * {
        auto *button = new MvButton(QCoreApplication::translate("NotesPanel", "Save"));
        button->setObjectName(QStringLiteral("note-edit-save"));
        button->setSize(MvButtonSize::sm);
        // Without text the button is given an empty action, so a note cannot be saved as blank
        // from here; saveEdit() checks the same for the keyboard.
        if (hasText)
            button->setOnPressed([panel, held] {
                if (panel) detach(panel->saveEdit(held));
            });
        else button->setOnPressed({});
        return button;
    }, holder);
    buttons->addWidget(save);
    layout->addLayout(buttons);
    return holder;
}

QWidget *NotesPanelBuilder::entry(const NoteThread &thread, const std::optional<DateTime> &sectionDay) {
    const ZidurezPalette palette = ZidurezPalette::of(&m_panel);
    const WorkflowNote &root = thread.root();
    const QString rootId = root.id();
    // One new note anywhere in the thread is enough to colour the clock and show the rail, even
    // when the root itself was read before.
    bool threadIsNew = false;
    for (const WorkflowNote &note : thread.all())
        if (m_c.isNew(note, m_checks)) threadIsNew = true;

    // Made without a parent: the caller puts it into the list and shows it.
    auto *entry = new QWidget;
    auto *row = new QHBoxLayout(entry);
    // Logical pixels: the clock's type grows with the interface, so its column and the rail do too.
    const auto px = [this](double logical) { return int(std::lround(MvTokens::px(&m_panel, logical))); };
    row->setContentsMargins(0, 0, px(12), px(10));
    row->setSpacing(0);

    // Time column.
    auto *timeColumn = new QWidget(entry);
    timeColumn->setFixedWidth(px(44));
    auto *times = new QVBoxLayout(timeColumn);
    times->setContentsMargins(0, px(13), 0, 0);
    times->setSpacing(0);
    if (const std::optional<DateTime> time = noteLocalTime(m_c, root)) {
        timeColumn->setObjectName(QStringLiteral("note-clock-") + rootId);
        timeColumn->setToolTip(formatNoteFullDate(*time, m_panel.language()));
        const QColor ink = threadIsNew ? palette.accent : palette.textFaint;
        // The date is added above the clock when the root is not from the section's day. The year
        // is asked for only when it is not the current one.
        if (!noteSameDay(*time, sectionDay)) {
            MvTextStyle dateStyle = MvText::caption(ink);
            dateStyle.size = 10.5;
            auto *date = notesLabel(formatShortDate(*time, m_panel.language(), time->year() != m_panel.today().year()),
                                    dateStyle, 1, timeColumn);
            date->setAlignment(Qt::AlignRight);
            times->addWidget(date);
        }
        const auto [clock, period] = noteClockParts(noteClockText(*time, m_panel.language()));
        MvTextStyle clockStyle = MvText::caption(ink, threadIsNew ? 500 : 400);
        clockStyle.size = 11.5;
        auto *clockLabel = notesLabel(clock, clockStyle, 1, timeColumn);
        clockLabel->setObjectName(QStringLiteral("note-clock-time-") + rootId);
        clockLabel->setAlignment(Qt::AlignRight);
        times->addWidget(clockLabel);
        if (!period.isEmpty()) {
            MvTextStyle periodStyle = MvText::caption(ink);
            periodStyle.size = 10;
            auto *periodLabel = notesLabel(period, periodStyle, 1, timeColumn);
            periodLabel->setObjectName(QStringLiteral("note-clock-period-") + rootId);
            periodLabel->setAlignment(Qt::AlignRight);
            times->addWidget(periodLabel);
        }
    }
    times->addStretch(1);
    row->addWidget(timeColumn);

    // The rail of new activity.
    auto *rail = new QWidget(entry);
    // The rail keeps its width in threads without news too, so all the cards start at the same x.
    rail->setFixedWidth(px(10));
    if (threadIsNew) {
        rail->setObjectName(QStringLiteral("note-new-rail-") + rootId);
        auto *railLayout = new QHBoxLayout(rail);
        railLayout->setContentsMargins(px(5), px(4), px(2), px(4));
        auto *bar = new QWidget(rail);
        mvFollowStyleSheet(bar, [](const ZidurezPalette &p) { return QStringLiteral("background: %1; border-radius: 1px;").arg(p.accent.name()); });
        railLayout->addWidget(bar);
    }
    row->addWidget(rail);

    // The card.
    class NoteThreadCard : public QWidget {
    public:
        using QWidget::QWidget;

    protected:
        void paintEvent(QPaintEvent *) override {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            const ZidurezPalette palette = ZidurezPalette::of(this);
            mvPaintOutlinedBox(p, QRectF(rect()), palette.border, palette.surfaceAlt, 12);
        }
    };
    auto *card = new NoteThreadCard(entry);
    card->setObjectName(QStringLiteral("note-card-") + rootId);
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(12, 10, 12, 6);
    cardColumn->setSpacing(0);
    cardColumn->addWidget(block(root, false, sectionDay, thread, card));

    const std::vector<WorkflowNote> &replies = thread.replies();
    if (!replies.empty()) {
        // The last reply is left out of this check, because it is shown even when the rest is
        // folded.
        bool earlierNew = false;
        for (std::size_t i = 0; i + 1 < replies.size(); ++i)
            if (m_c.isNew(replies[i], m_checks)) earlierNew = true;
        // Folding needs three replies or more, a thread the user has not expanded and no unread
        // reply among those to be hidden. With 5 replies, 4 are hidden and `first` is 4, the index
        // of the last one.
        const bool fold = replies.size() >= 3 && !m_panel.m_expanded.contains(rootId) && !earlierNew;
        const std::size_t first = fold ? replies.size() - 1 : 0;
        auto *repliesBox = new QWidget(card);
        repliesBox->setObjectName(QStringLiteral("note-replies-") + rootId);
        auto *repliesColumn = new QVBoxLayout(repliesBox);
        repliesColumn->setContentsMargins(31, 8, 0, 0);
        repliesColumn->setSpacing(4);
        QWidget *rule = mvRule(repliesBox, [](const ZidurezPalette &p) { return p.border; });
        repliesColumn->addWidget(rule);
        QPointer<NotesPanel> panel = &m_panel;
        if (fold) {
            const int hidden = int(replies.size() - 1);
            repliesColumn->addWidget(notesLinkButton(QStringLiteral("note-more-replies-") + rootId,
                                                     earlierRepliesText(hidden), std::nullopt,
                                                     [panel, rootId] {
                                                         if (panel) panel->expand(rootId);
                                                     },
                                                     repliesBox),
                                     0, Qt::AlignLeft);
        }
        for (std::size_t i = first; i < replies.size(); ++i) {
            // A dashed line separates replies. The first one shown gets it only in a folded
            // thread, where the link to the earlier replies stands above it.
            if (i != first || fold) repliesColumn->addWidget(new NoteDashedLine(repliesBox));
            repliesColumn->addWidget(block(replies[i], true, sectionDay, thread, repliesBox));
        }
        cardColumn->addWidget(repliesBox);
    }

    // The inline editor replaces the whole bottom row, with the Reply link and the count, while
    // this thread is being answered.
    if (m_panel.m_replyTo == rootId) {
        cardColumn->addWidget(inlineReply(thread, card));
    } else {
        auto *replyRow = new QWidget(card);
        replyRow->setMinimumHeight(30);
        auto *replyLayout = new QHBoxLayout(replyRow);
        replyLayout->setContentsMargins(25, 0, 0, 0);
        // Without the right to reply the row stays and still shows how many replies there are.
        if (m_c.canReply(root, m_checks)) {
            QPointer<NotesPanel> panel = &m_panel;
            const NoteThread held = thread;
            MvButton *reply = notesLinkButton(QStringLiteral("note-reply-") + rootId, QCoreApplication::translate("NotesPanel", "Reply"), kNoteReplyGlyph,
                                              [panel, held] {
                                                  if (panel) panel->startReply(held);
                                              },
                                              replyRow);
            reply->setMaximumWidth(180);
            replyLayout->addWidget(reply);
        }
        replyLayout->addStretch(1);
        if (!replies.empty()) {
            auto *count = notesLabel(replyCountText(int(replies.size())), MvText::caption(palette.textFaint), 1, replyRow);
            count->setObjectName(QStringLiteral("note-reply-count-") + rootId);
            replyLayout->addWidget(count);
        }
        cardColumn->addWidget(replyRow);
    }
    row->addWidget(card, 1);
    return entry;
}

// ---- NotesPanel -------------------------------------------------------------------------------

NotesPanel::NotesPanel(std::shared_ptr<NotesController> controller, bool sheet, std::optional<QString> focusNoteId,
                       QWidget *parent, AppContext *context)
    : QWidget(parent), m_controller(std::move(controller)), m_context(context), m_sheet(sheet),
      m_focusNoteId(std::move(focusNoteId)) {
    setObjectName(QStringLiteral("notes-panel"));
    setFocusPolicy(Qt::StrongFocus);
    // No save is running yet, so the completion starts out as finished and nothing can hang on it.
    m_lastSave.complete();
    // The widgets must exist before the signals are connected, since sync() and rebuild() use them
    // without checking each one.
    build();
    connect(m_controller.get(), &NotesController::changed, this, &NotesPanel::sync);
    if (ZidurezController *app = m_controller->controller())
        connect(app, &ZidurezController::changed, this, [this] {
            // The workspace changes often (every task edit): one rebuild after the burst.
            if (m_appRebuildQueued) return;
            m_appRebuildQueued = true;
            QTimer::singleShot(0, this, [this] {
                // Cleared before the rebuild, so a change that arrives during it can queue the
                // next one.
                m_appRebuildQueued = false;
                rebuild();
            });
        });
    rebuild();
    // Started after the first rebuild, which has already put the panel into its not-loaded state;
    // the results arrive through the changed signal.
    detach(m_controller->load());
    QTimer::singleShot(0, this, [self = QPointer<NotesPanel>(this)] {
        // If there is no composer yet, the panel holds the keyboard for it. composerTakesFocus()
        // treats that as a sign that the composer may take the focus when it is made.
        if (self && !self->m_composerEditor) self->setFocus(Qt::OtherFocusReason);
    });
}

NotesPanel::~NotesPanel() {
    // The unsaved-work entry is keyed by this panel and has to go with it, whatever texts are
    // still held.
    if (AppContext *context = appContext()) context->unsavedWork().unregister(this);
    // The editors may be parked outside the list; they go with the panel.
    delete m_replyEditor.data();
    delete m_editEditor.data();
    // A toast's action works through this panel (Edit again) or its controller, whose deletions
    // still in their undo window are sent on closing (Undo): it would do nothing afterwards, so the
    // toast goes with the panel.
    // (A toast whose action ran has hidden itself and is already on its way out.) Those waiting to
    // come back go first, so that none comes back as the one shown goes.
    for (const QPointer<MvToast> &toast : std::as_const(m_undoToasts))
        if (toast && toast->waiting()) delete toast.data();
    for (const QPointer<MvToast> &toast : std::as_const(m_undoToasts))
        if (toast && toast->isVisible()) delete toast.data();
    if (m_actionToast && m_actionToast->isVisible()) delete m_actionToast.data();
}

NoteRichEditor *NotesPanel::composerEditor() const { return m_composerEditor; }
NoteRichEditor *NotesPanel::replyEditor() const { return m_replyEditor; }
NoteRichEditor *NotesPanel::editEditor() const { return m_editEditor; }

AppContext *NotesPanel::appContext() const {
    // The context found through the parents wins; the one given at construction serves a panel
    // that stands outside such a tree.
    if (AppContext *context = AppContext::of(this)) return context;
    return m_context;
}

Language NotesPanel::language() const {
    const AppContext *context = appContext();
    return context ? context->localization().language() : Language::english;
}

std::optional<QString> NotesPanel::userId() const {
    const ZidurezController *app = m_controller->controller();
    if (!app || !app->user()) return std::nullopt;
    return app->user()->id();
}

bool NotesPanel::otherActionsUncertain() const {
    const ZidurezController *app = m_controller->controller();
    // False while this panel has a review of its own, so that only one of the two notices shows.
    return app && !app->uncertainActions().empty() && !m_controller->needsReview();
}

bool NotesPanel::composerHasText() const { return !noteBodyFromDraft(m_draft).text.trimmed().isEmpty(); }

bool NotesPanel::closeBlocked() const {
    // Closing is blocked while text is on its way or held back: a draft save, a send that is
    // taking its text, a reply or edit whose note went away, or a request of the controller.
    if (m_pendingSaves > 0 || m_sendingDraft || !m_held.isEmpty()) return true;
    if (m_controller->sending()) return true;
    // A draft that could not be saved blocks as well, unless it is empty or the user accepted
    // losing it. A failed read does not block, because nothing the user typed is at stake there.
    return m_controller->draftError() && !m_draftReadFailed && composerHasText() && !m_discardAccepted;
}

void NotesPanel::build() {
    // Makes the fixed frame only: handle, header, notices, held texts and body from top to bottom.
    // The contents come from the rebuild methods and are replaced many times over the panel's
    // life.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (m_sheet) {
        m_handle = new QWidget(this);
        m_handle->setObjectName(QStringLiteral("notes-grab-handle"));
        m_handle->setFixedHeight(16);
        column->addWidget(m_handle);
    }
    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("notes-header"));
    auto *header = new QHBoxLayout(m_header);
    header->setContentsMargins(20, 16, 12, 10);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    m_title = notesLabel(QCoreApplication::translate("NotesPanel", "Notes"), MvText::heading(palette.text), 1, m_header);
    m_title->setObjectName(QStringLiteral("notes-title"));
    titles->addWidget(m_title);
    m_summary = new QWidget(m_header);
    m_summary->setObjectName(QStringLiteral("notes-summary"));
    auto *summaryRow = new QHBoxLayout(m_summary);
    summaryRow->setContentsMargins(0, 0, 0, 0);
    summaryRow->setSpacing(0);
    titles->addWidget(m_summary);
    header->addLayout(titles, 1);
    m_close = new MvIconButton(MvGlyphs::close, m_header);
    m_close->setObjectName(QStringLiteral("notes-close"));
    m_close->setTooltip(QCoreApplication::translate("NotesPanel", "Close notes"));
    header->addWidget(m_close, 0, Qt::AlignTop);
    column->addWidget(m_header);

    m_notices = new QWidget(this);
    m_notices->setObjectName(QStringLiteral("notes-notices"));
    new QVBoxLayout(m_notices);
    m_notices->layout()->setContentsMargins(20, 0, 20, 8);
    column->addWidget(m_notices);

    m_heldBox = new QWidget(this);
    m_heldBox->setObjectName(QStringLiteral("notes-held"));
    new QVBoxLayout(m_heldBox);
    m_heldBox->layout()->setContentsMargins(20, 0, 20, 8);
    m_heldBox->hide();
    column->addWidget(m_heldBox);

    m_body = new QWidget(this);
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_body, 1);

    m_stateBox = new QWidget(m_body);
    new QVBoxLayout(m_stateBox);
    body->addWidget(m_stateBox, 1);

    m_scroll = new QScrollArea(m_body);
    m_scroll->setObjectName(QStringLiteral("notes-list"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list = new QWidget;
    m_list->setObjectName(QStringLiteral("notes-list-content"));
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 22);
    m_listLayout->setSpacing(0);
    m_scroll->setWidget(m_list);
    // The list shows the panel's surface: setWidget turned the content's own fill on.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    body->addWidget(m_scroll, 1);
    // A child of the viewport and not part of the list's layout, so it stays at the top while the
    // list scrolls under it.
    m_pinned = new NoteDayHeader(std::nullopt, m_scroll->viewport());
    m_pinned->setObjectName(QStringLiteral("notes-pinned-day"));
    m_pinned->hide();
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        buildVisibleEntries();
        placePinnedHeader();
    });
    // The range changes while the scroll area is laying out its content. The queued call waits
    // until that is over, since building entries inside it would change the very layout being
    // applied.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, &NotesPanel::buildVisibleEntries, Qt::QueuedConnection);

    // A hidden home for the editors while their entry is being rebuilt. It belongs to the panel,
    // so an editor left in it still has an owner.
    m_parking = new QWidget(this);
    m_parking->hide();

    QPointer<NotesPanel> self(this);
    m_close->setOnPressed([self] {
        if (self) self->requestClose();
    });
}

void NotesPanel::requestClose() {
    // Checked again at the press: the state may have changed since the button was given its
    // action.
    if (closeBlocked()) return;
    emit closeRequested();
}

QDate NotesPanel::today() const {
    // Takes the day from the app's clock where there is one, so the day texts follow the same
    // clock as the rest of the app.
    const ZidurezController *app = m_controller->controller();
    return app ? app->clock().now().toLocal().date() : QDate::currentDate();
}

QString NotesPanel::summaryText() const {
    // Until the notes are loaded the counts are zero, so the header says "0 notes" and nothing
    // about new ones.
    const NotesController::ShownCounts counts = m_controller->loaded() ? m_controller->shownCounts() : NotesController::ShownCounts{};
    return summaryText(counts.live, counts.fresh);
}

QString NotesPanel::summaryText(int count, int fresh) const {
    // The whole line is made here and rebuildHeader() cuts it into coloured parts. With 3 notes of
    // which 1 is new it reads "3 notes · 1 new", followed by " since …" when the last reading time
    // is known.
    QString text = count == 1 ? QCoreApplication::translate("NotesPanel", "1 note") : QCoreApplication::translate("NotesPanel", "%1 notes").arg(count);
    if (fresh > 0) {
        text += QStringLiteral(" · ") + (fresh == 1 ? QCoreApplication::translate("NotesPanel", "1 new") : QCoreApplication::translate("NotesPanel", "%1 new").arg(fresh));
        if (const std::optional<DateTime> since = m_controller->lastReadAtOnOpen()) {
            const AppContext *context = appContext();
            const auto l10n = context ? appLocalizationsOf(context->localization()) : appLocalizationsFor(language());
            text += QCoreApplication::translate("NotesPanel", " since %1").arg(formatNoteMoment(*since, today(), *l10n));
        }
    }
    return text;
}

void NotesPanel::rebuildHeader() {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    QLayout *row = m_summary->layout();
    while (QLayoutItem *item = row->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    const NotesController::ShownCounts counts = m_controller->loaded() ? m_controller->shownCounts() : NotesController::ShownCounts{};
    const QString text = summaryText(counts.live, counts.fresh);
    // The count, then the new notes in the accent colour, then since when.
    const qsizetype dot = text.indexOf(QStringLiteral(" · "));
    // No separator means there are no new notes, and the line stays one label in the faint colour.
    if (dot < 0) {
        auto *label = notesLabel(text, MvText::small(palette.textFaint), 2, m_summary);
        label->setObjectName(QStringLiteral("notes-summary-count"));
        row->addWidget(label);
    } else {
        auto *count = notesLabel(text.left(dot) + QStringLiteral(" · "), MvText::small(palette.textFaint), 1, m_summary);
        count->setObjectName(QStringLiteral("notes-summary-count"));
        row->addWidget(count);
        const int fresh = counts.fresh;
        const QString freshText = fresh == 1 ? QCoreApplication::translate("NotesPanel", "1 new") : QCoreApplication::translate("NotesPanel", "%1 new").arg(fresh);
        auto *newLabel = notesLabel(freshText, MvText::small(palette.accent, 500), 1, m_summary);
        newLabel->setObjectName(QStringLiteral("notes-summary-new"));
        row->addWidget(newLabel);
        // Cuts off what stands before the remainder: in "3 notes · 1 new since …" the separator is
        // at 7, it is 3 long and "1 new" is 5, so the rest starts at 15. The wording of the new
        // count must match summaryText() for this to work.
        const QString rest = text.mid(dot + 3 + freshText.size());
        if (!rest.isEmpty()) row->addWidget(notesLabel(rest, MvText::small(palette.textFaint), 1, m_summary));
    }
    static_cast<QHBoxLayout *>(row)->addStretch(1);
    if (m_handle) m_handle->update();
    // The button loses its action while closing is blocked, so each change of that state has to
    // come through here. heldChanged() and onDraftChanged() call this method for that reason.
    m_close->setOnPressed(closeBlocked() ? std::function<void()>() : std::function<void()>([self = QPointer<NotesPanel>(this)] {
        if (self) self->requestClose();
    }));
}

void NotesPanel::rebuildNotices() {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    const NotesController &c = *m_controller;
    // The states the notices show, their ink and their language.
    const QString shown = QStringLiteral("%1%2%3%4%5:%6:").arg(int(c.needsReview())).arg(int(c.reviewReady()))
                              .arg(int(c.sending())).arg(int(c.loading())).arg(int(otherActionsUncertain()))
                              .arg(palette.textSecondary.rgba()) +
                          QCoreApplication::translate("NotesPanel", "Refresh and review");
    // The text joins all the states the notices depend on, the ink and one translated string, so a
    // new theme or language rebuilds them too. When nothing differs, the buttons stay, with any
    // focus they hold. A new state used below has to be added to this text.
    if (shown == m_noticesShown) return;
    m_noticesShown = shown;
    QLayout *box = m_notices->layout();
    while (QLayoutItem *item = box->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    std::weak_ptr<NotesController> weak = m_controller;
    if (m_controller->needsReview()) {
        auto *text = notesLabel(QCoreApplication::translate("NotesPanel", "Refresh and review the notes and possible duplicates before allowing another attempt."),
                                MvText::small(palette.textSecondary), 0, m_notices);
        text->setObjectName(QStringLiteral("notes-review-notice"));
        box->addWidget(text);
        MvButton *button = nullptr;
        // The review has two steps: first a reload, and only when the controller reports the
        // review as ready the button that allows another attempt. Each has no action while its own
        // request would collide with a running one.
        if (m_controller->reviewReady()) {
            button = notesGhostButton(QStringLiteral("notes-review-resolve"), QCoreApplication::translate("NotesPanel", "I reviewed it; allow another attempt"),
                                      MvButtonSize::md, m_controller->sending() ? std::function<void()>() : std::function<void()>([weak] {
                                          if (auto c = weak.lock()) detach(c->resolveAction());
                                      }),
                                      m_notices);
        } else {
            button = notesGhostButton(QStringLiteral("notes-review-refresh"), QCoreApplication::translate("NotesPanel", "Refresh and review"), MvButtonSize::md,
                                      m_controller->loading() ? std::function<void()>() : std::function<void()>([weak] {
                                          if (auto c = weak.lock()) detach(c->load());
                                      }),
                                      m_notices);
        }
        box->addWidget(button);
        static_cast<QVBoxLayout *>(box)->setAlignment(button, Qt::AlignLeft);
    } else if (otherActionsUncertain()) {
        auto *text = notesLabel(QCoreApplication::translate("NotesPanel", "Review the pending actions in Settings before sending."),
                                MvText::small(palette.textSecondary), 0, m_notices);
        text->setObjectName(QStringLiteral("notes-other-review"));
        box->addWidget(text);
    }
    // With no notice the box is hidden, so its bottom margin does not leave a gap.
    m_notices->setVisible(box->count() > 0);
}

bool NotesPanel::composerTakesFocus() const {
    // An open reply or edit has an editor of its own that takes the keyboard.
    if (m_replyTo || m_editingId) return false;
    // The panel just opened (the keys are still with the route around it or with the panel), or
    // the composer being renewed held them: what the user types next belongs to the composer.
    const QWidget *focus = QApplication::focusWidget();
    return !focus || focus == this || !isAncestorOf(focus) || (m_composer && m_composer->isAncestorOf(focus));
}

// Called on every draft change, so the row with the editor is normally kept and only the messages
// around it are made again. `fresh` replaces the row too, which gives an editor without the old
// text and undo steps.
void NotesPanel::rebuildComposer(bool fresh) {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    QPointer<NotesPanel> self(this);
    NotesController &c = *m_controller;
    // A draft that could not be read also locks the field, since typing would overwrite a stored
    // text the user has not seen.
    const bool editorEnabled = c.canComment() && !c.needsReview() && !m_draftReadFailed;
    if (!m_composer) {
        m_composer = new QWidget(m_list);
        m_composer->setObjectName(QStringLiteral("notes-composer"));
        auto *column = new QVBoxLayout(m_composer);
        column->setContentsMargins(20, 4, 20, 14);
        column->setSpacing(6);
        fresh = true;
    }
    auto *column = static_cast<QVBoxLayout *>(m_composer->layout());
    // Everything but the composer row is rebuilt; the row only when the editor is renewed. The row
    // is held, not looked up by name: a renewed one stands beside the old until that is deleted.
    QWidget *rowWidget = m_composerRow;
    // deleteLater leaves the children in place for now, so the list is not changed while it is
    // being walked.
    for (QObject *child : m_composer->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (!widget || widget == rowWidget) continue;
        widget->hide();
        widget->deleteLater();
    }
    // The old row is hidden and m_composerRow cleared before the new one is made further down;
    // from then on the member names the new row only.
    if (fresh && rowWidget) {
        rowWidget->hide();
        rowWidget->deleteLater();
        rowWidget = nullptr;
        m_composerRow = nullptr;
    }
    while (column->count()) delete column->takeAt(0);

    MvTextStyle errorStyle = MvText::small(QColor::fromRgba(kNotesDanger));
    errorStyle.size = 12;
    // The order is fixed: the controller's error, then the panel's own notice, then the draft
    // error. Several can stand there at the same time.
    QStringList messages;
    if (c.error()) messages << *c.error();
    if (m_composerNotice) messages << *m_composerNotice;
    if (c.draftError()) messages << *c.draftError();
    for (const QString &message : messages) {
        auto *line = notesLabel(message, errorStyle, 0, m_composer);
        line->setObjectName(QStringLiteral("notes-composer-error"));
        line->setContentsMargins(32, 0, 0, 0);
        column->addWidget(line);
    }
    if (c.draftError()) {
        auto *buttons = new QWidget(m_composer);
        buttons->setObjectName(QStringLiteral("notes-draft-actions"));
        auto *row = new QHBoxLayout(buttons);
        row->setContentsMargins(26, 0, 0, 0);
        // A retry waits until loads and saves are done, so that it does not start a second one on
        // top.
        const bool canRetry = !c.loading() && m_pendingSaves == 0;
        std::weak_ptr<NotesController> weak = m_controller;
        const bool readFailed = m_draftReadFailed;
        row->addWidget(notesGhostButton(QStringLiteral("notes-draft-retry"),
                                        readFailed ? QCoreApplication::translate("NotesPanel", "Retry reading") : QCoreApplication::translate("NotesPanel", "Retry saving"), MvButtonSize::md,
                                        canRetry ? std::function<void()>([self, weak, readFailed] {
                                            if (!self) return;
                                            // A failed read is tried again by loading; a failed
                                            // save by reporting the current text once more, as if
                                            // it had just been typed.
                                            if (readFailed) {
                                                if (auto c = weak.lock()) detach(c->load());
                                                return;
                                            }
                                            self->onDraftChanged(self->m_composerEditor ? self->m_composerEditor->html()
                                                                                        : self->m_draft);
                                        })
                                                 : std::function<void()>(),
                                        buttons));
        // Discarding makes sense only for text that exists and was not saved. After a failed read
        // there is nothing of the user's to throw away.
        if (!readFailed && composerHasText()) {
            const bool canDiscard = m_pendingSaves == 0 && !c.sending();
            row->addWidget(notesGhostButton(QStringLiteral("notes-draft-discard"), QCoreApplication::translate("NotesPanel", "Discard unsaved changes"),
                                            MvButtonSize::md,
                                            canDiscard ? std::function<void()>([self] {
                                                if (self) self->discardUnsaved();
                                            })
                                                       : std::function<void()>(),
                                            buttons));
        }
        row->addStretch(1);
        column->addWidget(buttons);
    }

    if (!rowWidget) {
        rowWidget = new QWidget(m_composer);
        rowWidget->setObjectName(QStringLiteral("notes-composer-row"));
        m_composerRow = rowWidget;
        auto *row = new QHBoxLayout(rowWidget);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        const ZidurezController *app = c.controller();
        NoteAvatar::Face face;
        face.mine = true;
        if (app && app->user()) {
            const QString name = app->user()->name().trimmed();
            face.display = name.isEmpty() ? app->user()->email() : name;
        }
        auto *avatar = new NoteAvatar(face, 24, rowWidget);
        avatar->setObjectName(QStringLiteral("notes-composer-avatar"));
        row->addWidget(avatar, 0, Qt::AlignTop);
        auto *box = new NoteComposerBox(12, MvInk::surfaceAlt, false, rowWidget);
        box->setObjectName(QStringLiteral("notes-composer-box"));
        NoteRichEditor::Config config;
        // The new editor starts from m_draft, so callers set that before asking for a fresh row.
        config.initialText = m_draft;
        config.placeholder = QCoreApplication::translate("NotesPanel", "Write a note...");
        config.maxHeight = 220;
        config.enabled = editorEnabled;
        config.autofocus = composerTakesFocus();
        config.controller = app ? const_cast<ZidurezController *>(app) : nullptr;
        config.onChanged = [self](const QString &html) {
            if (self) self->onDraftChanged(html);
        };
        config.onSubmit = [self] {
            if (self) detach(self->submit());
        };
        m_composerEditor = new NoteRichEditor(std::move(config), box);
        m_composerEditor->setObjectName(QStringLiteral("notes-composer-field"));
        box->row()->addWidget(m_composerEditor, 1, Qt::AlignBottom);
        auto *send = new EditorTextButton(m_composerEditor, [self](bool hasText) -> QWidget * {
            // The permission is read from the panel's property each time the button is made
            // instead of being captured, because it changes while the text stays the same.
            const bool allowed = self && hasText && self->property("canSend").toBool();
            auto *button = new NoteSendButton(32, QCoreApplication::translate("NotesPanel", "Add note"), allowed ? std::function<void()>([self] {
                if (!self) return;
                // The press gave the keys to the list around the button; the composer made after
                // the send takes them back from the panel.
                self->setFocus(Qt::OtherFocusReason);
                detach(self->submit());
            }) : std::function<void()>(), nullptr);
            button->setObjectName(QStringLiteral("notes-composer-send"));
            return button;
        }, box);
        send->setObjectName(QStringLiteral("notes-composer-send-slot"));
        box->row()->addWidget(send, 0, Qt::AlignBottom);
        row->addWidget(box, 1);
    }
    // Sending waits for pending saves and stops at a draft error, since the controller sends its
    // stored draft and not the text in the field.
    const bool canSend = c.canComment() && !c.needsReview() && !otherActionsUncertain() && m_pendingSaves == 0 &&
                         !c.draftError();
    const bool sendChanged = property("canSend").toBool() != canSend;
    setProperty("canSend", canSend);
    if (m_composerEditor) {
        // The order matters: switching editing on or off builds the field again from the starting
        // text, so the current draft has to be put there first.
        m_composerEditor->setInitialText(m_draft);
        m_composerEditor->setEditingEnabled(editorEnabled);
        // Typing alone does not remake the button unless the text turns empty or filled. Setting
        // the same editor again forces it when the permission has changed.
        if (auto *send = rowWidget->findChild<EditorTextButton *>(QStringLiteral("notes-composer-send-slot"));
            send && (sendChanged || !send->current()))
            send->setEditor(m_composerEditor);
    }
    // The layout was emptied above, which removes the items but not the widgets; the row goes back
    // in last, below the messages.
    column->addWidget(rowWidget);
    rowWidget->show();
}

void NotesPanel::rebuildList() {
    // Works in a strict order: bring back held texts, sort the threads, note the one to focus,
    // refresh the composer, then go through the sections. The earlier steps set the ids and
    // expanded threads that the entry marks are made from.
    NotesController &c = *m_controller;
    const ZidurezPalette palette = ZidurezPalette::of(this);
    QLayout *state = m_stateBox->layout();
    while (QLayoutItem *item = state->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    if (!c.loaded()) {
        // The list goes, and with it the editors in it: what was typed in them is kept.
        holdEditor(false);
        holdEditor(true);
        m_scroll->hide();
        m_stateBox->show();
        if (c.loading()) {
            auto *spinner = new NotesSpinner(m_stateBox);
            state->addWidget(spinner);
            state->setAlignment(spinner, Qt::AlignCenter);
        } else {
            auto *label = notesLabel(c.error().value_or(QCoreApplication::translate("NotesPanel", "Notes unavailable.")), MvText::body(palette.textSecondary), 0,
                                     m_stateBox);
            label->setObjectName(QStringLiteral("notes-unavailable"));
            label->setAlignment(Qt::AlignCenter);
            state->addWidget(label);
        }
        return;
    }
    m_stateBox->hide();
    m_scroll->show();

    // May reopen one reply or edit, so it comes before the marks and entries that show it.
    restoreHeld();
    const std::vector<NoteThread> threads = m_order.apply(buildNoteThreads(c.notes(), &c.times()));
    focusThreadOnce(threads);
    rebuildComposer(false);

    // The widgets of the list in order; entries are reused by key, and the layout is only touched
    // where the order changed.
    QList<QWidget *> order;
    order << m_composer;
    if (threads.empty()) {
        // Made once and then only shown or hidden.
        if (!m_empty) {
            m_empty = notesLabel(QCoreApplication::translate("NotesPanel", "No notes yet."), MvText::body(palette.textFaint), 1, m_list);
            m_empty->setObjectName(QStringLiteral("notes-empty"));
            static_cast<MvTextLabel *>(m_empty)->setAlignment(Qt::AlignCenter);
            m_empty->setContentsMargins(0, 32, 0, 32);
        }
        order << m_empty;
        m_empty->show();
    } else if (m_empty) {
        m_empty->hide();
    }

    // Made after the steps above, because it reads the controller's checks once when it is
    // constructed.
    NotesPanelBuilder builder(*this);
    QList<QWidget *> built;
    QHash<QString, QWidget *> keptEntries;
    QHash<QString, EntryMark> keptMarks;
    QHash<QString, QWidget *> keptHeaders;
    int sectionIndex = 0;
    for (const NoteDaySection &section : noteDaySections(threads, m_order)) {
        // The running number keeps keys apart when two sections have the same day or none: the
        // first section without a day is "day-0-". A header whose section moves to another place
        // is therefore made anew.
        const QString headerKey = QStringLiteral("day-%1-").arg(sectionIndex++) +
                                  (section.day ? QString::number(section.day->microsecondsSinceEpoch()) : QString());
        // take() removes what is used again from the old map. What remains in the maps after the
        // loop has no place in the new list and is deleted there.
        auto *header = static_cast<NoteDayHeader *>(m_dayHeaders.take(headerKey));
        if (!header) {
            header = new NoteDayHeader(section.day, m_list);
            header->setObjectName(QStringLiteral("notes-day-header"));
        }
        header->setProperty("notesDayKey", headerKey);
        keptHeaders.insert(headerKey, header);
        order << header;
        header->show();
        for (const NoteThread &thread : section.threads) {
            const QString key = QStringLiteral("thread-") + c.noteKey(thread.root());
            EntryMark mark = builder.mark(thread, section.day);
            QWidget *entry = m_entries.take(key);
            // An entry is reused only if a mark is stored and equal. Removing the mark is thus the
            // way to force a rebuild, which holdEditor() does. A placeholder with an equal mark
            // stays a placeholder.
            if (const auto was = m_entryMarks.constFind(key); entry && (was == m_entryMarks.cend() || !(*was == mark))) {
                // The editors must leave before the entry is deleted, or the text typed in them
                // would go with it.
                takeEditors(entry);
                entry->hide();
                entry->deleteLater();
                entry = nullptr;
            }
            const bool focusTarget = m_focusNoteId && [&] {
                for (const WorkflowNote &note : thread.all())
                    if (note.id() == *m_focusNoteId) return true;
                return false;
            }();
            if (!entry) {
                // An entry the user works in (reply, edit, the note to show) is always made.
                const QString &rootId = thread.root().id();
                bool active = focusTarget || m_replyTo == rootId;
                for (const WorkflowNote &note : thread.all())
                    if (m_editingId == note.id()) active = true;
                // Counts the entries placed so far, so the first 24 threads are built at once and
                // the 25th gets a placeholder unless it is active.
                if (active || keptEntries.size() < kNotesEagerEntries) {
                    entry = builder.entry(thread, section.day);
                    built << entry;
                    ++m_entriesBuilt;
                } else {
                    entry = new NoteEntrySlot(thread, section.day, m_list);
                }
                // Setting a parent leaves the widget hidden, which is why it is shown explicitly
                // at the end of this pass.
                entry->setParent(m_list);
            }
            entry->setObjectName(key);
            // Set on kept entries too, as the result may change with the notes of the thread;
            // buildEntry() copies it from a placeholder to the real entry.
            entry->setProperty("notesFocusTarget", focusTarget);
            keptEntries.insert(key, entry);
            keptMarks.insert(key, std::move(mark));
            order << entry;
            entry->show();
        }
    }
    // Threads that are no longer there. An editor standing in one is parked first and dealt with
    // below, where its text is held.
    for (QWidget *gone : std::as_const(m_entries)) {
        takeEditors(gone);
        gone->hide();
        gone->deleteLater();
    }
    for (QWidget *gone : std::as_const(m_dayHeaders)) {
        gone->hide();
        gone->deleteLater();
    }
    m_entries = std::move(keptEntries);
    m_entryMarks = std::move(keptMarks);
    m_dayHeaders = std::move(keptHeaders);
    // Runs when all entries exist, and moves only the widgets whose position changed.
    placeInList(order);
    syncEntryMenus(built);
    // takeEditors() remembered who had the keyboard. It gets it back only if its editor found a
    // place again, as a hidden widget cannot take the focus.
    if (QWidget *focus = std::exchange(m_parkedFocus, nullptr); focus && focus->isVisible())
        focus->setFocus(Qt::OtherFocusReason);
    // Editors no longer placed in the list (their note went away) close, keeping what was typed.
    if (m_replyEditor && m_replyEditor->parentWidget() == m_parking) holdEditor(true);
    if (m_editEditor && m_editEditor->parentWidget() == m_parking) holdEditor(false);
    // Positions and heights are right only after the new layout has been applied, so the
    // placeholders in view and the pinned day are handled one turn of the event loop later.
    QTimer::singleShot(0, this, [self = QPointer<NotesPanel>(this)] {
        if (!self) return;
        self->buildVisibleEntries();
        self->placePinnedHeader();
    });
}

bool NotesPanel::menusAllowed() const {
    // The actions menus hide while the notes reload or a send waits for review.
    return !m_controller->loading() && !m_controller->needsReview();
}

void NotesPanel::syncEntryMenus(const QList<QWidget *> &built) {
    // Entries kept from before show their menus as they were last set: only a change reaches them all.
    const bool menus = menusAllowed();
    // A change goes to all the registered buttons, including those built in this pass, which have
    // registered themselves already; hence the early return. Without a change only the new entries
    // need setting.
    if (m_menusShown != menus) {
        m_menusShown = menus;
        // Entries that were rebuilt leave empty pointers behind, and they are swept out here.
        m_menuButtons.removeIf([](const QPointer<MvIconButton> &more) { return more.isNull(); });
        for (const QPointer<MvIconButton> &more : std::as_const(m_menuButtons)) more->setVisible(menus);
        return;
    }
    for (QWidget *entry : built) showEntryMenus(entry);
}

void NotesPanel::showEntryMenus(QWidget *entry) const {
    const bool menus = menusAllowed();
    for (MvIconButton *more : entry->findChildren<MvIconButton *>())
        if (more->objectName().startsWith(QLatin1String("note-more-"))) more->setVisible(menus);
}

QWidget *NotesPanel::buildEntry(const QString &key) {
    // A key whose entry is already built comes back unchanged, and an unknown one as null, so
    // callers need not check for a placeholder first.
    auto *slot = dynamic_cast<NoteEntrySlot *>(m_entries.value(key));
    if (!slot) return m_entries.value(key);
    NotesPanelBuilder builder(*this);
    QWidget *entry = builder.entry(slot->thread(), slot->day());
    entry->setParent(m_list);
    entry->setObjectName(key);
    entry->setProperty("notesFocusTarget", slot->property("notesFocusTarget"));
    ++m_entriesBuilt;
    // replaceWidget hands back the layout item of the old widget, which the caller owns and
    // deletes. The entry takes the same position, so the order of the list is not disturbed.
    delete m_listLayout->replaceWidget(slot, entry);
    slot->hide();
    slot->deleteLater();
    m_entries.insert(key, entry);
    // The new entry has not been through syncEntryMenus(), so its buttons are set to the current
    // state here.
    showEntryMenus(entry);
    entry->show();
    return entry;
}

void NotesPanel::buildVisibleEntries() {
    // Scroll signals can come in while the list is being rebuilt and the maps are half filled;
    // that pass plans its own call afterwards.
    if (m_building || !m_scroll || !m_scroll->isVisible()) return;
    // Applies a pending layout first, so the positions read below are current.
    m_listLayout->activate();
    QScrollBar *bar = m_scroll->verticalScrollBar();
    const int top = bar->value();
    const int height = std::max(m_scroll->viewport()->height(), 1);
    // One screen either side, so a scroll seldom meets a slot.
    const int from = top - height, to = top + 2 * height;
    // The keys are collected before anything is built, because buildEntry() writes to the map
    // being walked. With the view at 1000 and 600 high, the window runs from 400 to 2200 and any
    // placeholder touching it is due.
    QStringList due;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        QWidget *widget = it.value();
        if (dynamic_cast<NoteEntrySlot *>(widget) && widget->y() < to && widget->y() + widget->height() > from)
            due << it.key();
    }
    if (due.isEmpty()) return;
    // Entries made above what is shown must not push the shown ones down.
    int shift = 0;
    for (const QString &key : std::as_const(due)) {
        QWidget *slot = m_entries.value(key);
        // Only placeholders that end above the view move what the user sees. One of 96 that turns
        // into an entry of 140 adds 44, and the bar goes from 1000 to 1044.
        const bool above = slot->y() + slot->height() <= top;
        const int before = slot->height();
        QWidget *entry = buildEntry(key);
        if (above) shift += entry->sizeHint().height() - before;
    }
    m_listLayout->activate();
    if (shift != 0) bar->setValue(top + shift);
}

void NotesPanel::placeInList(const QList<QWidget *> &order) {
    // Widgets are compared with the layout's items in turn; a stretch closes the list.
    int index = 0;
    for (QWidget *widget : order) {
        QLayoutItem *item = m_listLayout->itemAt(index);
        // A widget already in its place is left alone. With A and B swapped, A is taken from
        // further down and inserted here, after which B matches by itself.
        if (!item || item->widget() != widget) {
            const int at = m_listLayout->indexOf(widget);
            // takeAt returns the layout item, which is deleted; the widget stays alive and is
            // inserted again.
            if (at >= 0) delete m_listLayout->takeAt(at);
            m_listLayout->insertWidget(index, widget);
        }
        ++index;
    }
    // What is left after the list (entries gone, the old stretch) goes; a stretch ends it.
    while (m_listLayout->count() > index) delete m_listLayout->takeAt(index);
    m_listLayout->addStretch(1);
}

void NotesPanel::takeEditors(QWidget *entry) {
    // An entry about to be rebuilt may hold the reply or edit editor: park it, so the text survives.
    for (NoteRichEditor *editor : {m_replyEditor.data(), m_editEditor.data()}) {
        // Either editor, or none, may be in this entry; one standing elsewhere is not touched.
        if (editor && entry->isAncestorOf(editor)) {
            // Hiding it takes the keyboard away from someone typing in it.
            if (QWidget *focus = QApplication::focusWidget(); focus && (focus == editor || editor->isAncestorOf(focus)))
                m_parkedFocus = focus;
            editor->hide();
            // Moving it to the parking widget takes it out of the entry's ownership, so deleting
            // the entry no longer deletes the editor.
            editor->setParent(m_parking);
        }
    }
}

void NotesPanel::placePinnedHeader() {
    if (!m_scroll || !m_pinned) return;
    const int top = m_scroll->verticalScrollBar()->value();
    NoteDayHeader *current = nullptr;
    for (QWidget *widget : std::as_const(m_dayHeaders)) {
        auto *header = static_cast<NoteDayHeader *>(widget);
        // Picks the lowest header that has already passed the top edge: with headers at 200 and
        // 900 and the view at 500, the one at 200. A header exactly at the top is fully visible
        // and needs no copy.
        if (header->y() < top && (!current || header->y() > current->y())) current = header;
    }
    auto *pinned = static_cast<NoteDayHeader *>(m_pinned);
    if (!current) {
        pinned->hide();
        return;
    }
    pinned->setDay(current->day());
    pinned->setGeometry(0, 0, m_scroll->viewport()->width(), 36);
    pinned->show();
    // Entries made later would otherwise cover the pinned header.
    pinned->raise();
}

void NotesPanel::rebuild() {
    // Several steps below lead back here through signals and heldChanged(); a nested call is
    // dropped, as the running pass already reads the current state.
    if (m_building) return;
    m_building = true;
    rebuildHeader();
    rebuildNotices();
    // A reload that starts changes no note: the list stays, only its menus hide.
    const bool reloadStarts = m_controller->loading() && m_controller->loaded() && !m_wasLoading;
    // Remembered after the comparison above, so only the first rebuild of a reload takes the short
    // way; further ones while it runs go through the whole list.
    m_wasLoading = m_controller->loading();
    if (reloadStarts) {
        // An empty list of new entries: just the existing menus are switched.
        syncEntryMenus({});
    } else {
        rebuildList();
    }
    // Comes last because rebuildList() can both hold a text and bring one back.
    rebuildHeld();
    m_building = false;
}

void NotesPanel::sync() {
    NotesController &c = *m_controller;
    // A draft error present at the moment a load ends is taken as a failed read; one that appears
    // later comes from a save. The two lead to different buttons and rules in the composer.
    if (c.loading()) {
        m_sawLoading = true;
    } else if (m_sawLoading) {
        m_draftReadFailed = c.draftError().has_value();
        m_sawLoading = false;
    }
    // While a send takes its text, the composer holds the next note's keys, not the stored draft.
    if (m_pendingSaves == 0 && !m_sendingDraft && m_draft != c.draft()) resetComposer(c.draft());
    // Done before the blocked state is sent out and the list rebuilt, so a toast whose note has
    // been deleted for good does not offer Undo any longer.
    dropStaleUndo();
    const bool blocked = closeBlocked();
    m_lastBlocked = blocked;
    // Sent on each sync, also without a change, so listeners can simply store the value.
    emit closeBlockedChanged(blocked);
    rebuild();
}

void NotesPanel::resetComposer(const QString &draft) {
    // Set first: the new editor takes its starting text from m_draft. Before there is a composer,
    // storing it is all that is needed.
    m_draft = draft;
    m_composerNotice.reset();
    if (!m_composer) return;
    if (m_composerEditor) {
        // A hidden editor hands the keys on to the next control in tab order (the send button,
        // then whatever note was built after the composer): the panel keeps them instead, so the
        // editor made next takes them and the next note typed goes into it.
        if (const QWidget *focus = QApplication::focusWidget(); focus && m_composer->isAncestorOf(focus))
            setFocus(Qt::OtherFocusReason);
        // Taken out of use at once but deleted later, since the reset may come from the editor's
        // own submit key.
        m_composerEditor->hide();
        m_composerEditor->deleteLater();
        m_composerEditor = nullptr;
    }
    rebuildComposer(true);
}

void NotesPanel::focusThreadOnce(const std::vector<NoteThread> &threads) {
    // Works once per panel. A note that is not among the loaded threads leaves m_focused unset, so
    // a later load can still bring it.
    if (m_focused || !m_focusNoteId || threads.empty()) return;
    const NoteThread *found = nullptr;
    for (const NoteThread &thread : threads) {
        for (const WorkflowNote &note : thread.all())
            if (note.id() == *m_focusNoteId) found = &thread;
        if (found) break;
    }
    if (!found) return;
    m_focused = true;
    // Expanded so that the note is not hidden among folded replies.
    m_expanded.insert(found->root().id());
    const QString key = QStringLiteral("thread-") + m_controller->noteKey(found->root());
    // The entries are built after this call, so the scrolling waits for the event loop.
    QTimer::singleShot(0, this, [self = QPointer<NotesPanel>(this), key] {
        if (self) self->scrollToEntry(key, 0);
    });
}

void NotesPanel::scrollToEntry(const QString &key, int attempt) {
    QWidget *entry = m_entries.value(key);
    // The entry may have gone, or the panel been hidden, during the waits between attempts; the
    // search ends then.
    if (!entry || !isVisible()) return;
    // The target's place depends on the real heights of what is above it.
    for (int i = 0; i < m_listLayout->count(); ++i) {
        QWidget *widget = m_listLayout->itemAt(i)->widget();
        if (widget == entry) break;
        // Replaces the placeholder at the same index, so the walk through the layout can go on.
        if (dynamic_cast<NoteEntrySlot *>(widget)) buildEntry(widget->objectName());
    }
    entry = buildEntry(key);
    m_list->layout()->activate();
    QScrollBar *bar = m_scroll->verticalScrollBar();
    // Leaves a tenth of the view above the entry: at y 1000 in a view of 600 the target is 940.
    const int target = std::max(0, entry->y() - int(m_scroll->viewport()->height() * 0.1));
    // The list may not have its full height yet: look again after it is laid out.
    if (bar->maximum() < target && attempt < 10) {
        // Up to ten further attempts 30 ms apart, about 300 ms altogether. After that it scrolls
        // as far as the bar allows.
        QTimer::singleShot(30, this, [self = QPointer<NotesPanel>(this), key, attempt] {
            if (self) self->scrollToEntry(key, attempt + 1);
        });
        return;
    }
    animateScroll(target);
}

void NotesPanel::animateScroll(int target) {
    QScrollBar *bar = m_scroll->verticalScrollBar();
    const Duration duration = MvMotion::d(this);
    // No duration, as with reduced motion, means jumping there instead of animating.
    if (duration <= Duration::zero()) {
        bar->setValue(target);
        return;
    }
    auto *anim = new QVariantAnimation(this);
    anim->setStartValue(bar->value());
    anim->setEndValue(target);
    anim->setDuration(int(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count()));
    anim->setEasingCurve(QEasingCurve::InOutCubic);
    // The scroll bar is the connection's context, so the animation cannot reach a bar that has
    // been destroyed.
    QObject::connect(anim, &QVariantAnimation::valueChanged, bar, [bar](const QVariant &v) { bar->setValue(v.toInt()); });
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void NotesPanel::expand(const QString &rootId) {
    m_expanded.insert(rootId);
    rebuild();
}

void NotesPanel::holdEditor(bool reply) {
    QPointer<NoteRichEditor> &editor = reply ? m_replyEditor : m_editEditor;
    if (!editor) return;
    // Read before anything is closed: the text exists only in the editor.
    const QString html = editor->html();
    const NoteBody now = noteBodyFromEditorHtml(html);
    bool worth = !now.text.trimmed().isEmpty();
    // An edit is kept only if it differs from the HTML it started with, in text or formatting. For
    // a reply any text is worth keeping.
    if (!reply && worth) {
        const NoteBody was = noteBodyFromEditorHtml(m_editHtml);
        worth = now.text != was.text || now.html != was.html;
    }
    const QString noteId = (reply ? m_replyTo : m_editingId).value_or(QString());
    if (worth) m_held.push_back(HeldText{reply, noteId, html});
    // The keys stay with the panel rather than going to whatever follows the editor.
    if (QWidget *focus = QApplication::focusWidget(); focus && (focus == editor || editor->isAncestorOf(focus)))
        setFocus(Qt::OtherFocusReason);
    NoteRichEditor *closing = editor.data();
    // The entry it stands in is built again without it.
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        if (it.value()->isAncestorOf(closing)) m_entryMarks.remove(it.key());
    // Cleared before the editor is closed, so a rebuild on the way neither parks nor reuses it.
    editor = nullptr;
    closing->hide();
    // Moved out of its entry, which may be deleted first, and then removed from the event loop,
    // since this can run inside one of the editor's own events.
    closing->setParent(m_parking);
    closing->deleteLater();
    if (reply) m_replyTo.reset();
    else m_editingId.reset();
    // Called after the ids are reset, because it sends out the blocked state and refreshes the
    // boxes from the final state.
    if (worth) heldChanged();
}

void NotesPanel::restoreHeld() {
    // Only one reply or edit can be open, so a held text waits until the user has neither.
    if (m_held.isEmpty() || m_replyTo || m_editingId) return;
    for (qsizetype i = 0; i < m_held.size(); ++i) {
        // A copy, as the element is removed from the list before its values are used.
        const HeldText held = m_held.at(i);
        for (const WorkflowNote &note : m_controller->notes()) {
            if (note.id() != held.noteId) continue;
            // The note is back but may not be answered or edited: the text stays held and the next
            // one is tried.
            if (held.reply ? !m_controller->canReply(note) : !m_controller->canEdit(note)) break;
            m_held.removeAt(i);
            if (held.reply) {
                m_replyTo = held.noteId;
                m_replyInitial = held.html;
            } else {
                m_editingId = held.noteId;
                m_editHtml = held.html;
            }
            heldChanged();
            // One text per call; the others stay in the box until this one is finished.
            return;
        }
    }
}

void NotesPanel::heldChanged() {
    if (AppContext *context = appContext()) {
        if (m_held.isEmpty()) {
            context->unsavedWork().unregister(this);
        } else {
            QPointer<NotesPanel> self(this);
            // The description is asked for when it is needed, not fixed now, so it names the first
            // text held at that moment and is empty when none is left.
            context->unsavedWork().registerOwner(this, [self] {
                if (!self || self->m_held.isEmpty()) return QString();
                return self->m_held.first().reply ? QCoreApplication::translate("NotesPanel", "Your reply to a note")
                                                  : QCoreApplication::translate("NotesPanel", "Your edit of a note");
            });
        }
    }
    rebuildHeld();
    const bool blocked = closeBlocked();
    m_lastBlocked = blocked;
    emit closeBlockedChanged(blocked);
    if (m_close) rebuildHeader();
}

void NotesPanel::rebuildHeld() {
    QString shown = QString::number(int(language()));
    for (const HeldText &held : std::as_const(m_held))
        shown += QLatin1Char('|') + QString::number(int(held.reply)) + held.noteId + QLatin1Char('|') + held.html;
    // Same key, same box: the comparison covers language, kind, note and text of each held entry,
    // so an unrelated rebuild does not replace the buttons under the user's hand.
    if (shown == m_heldShown) return;
    m_heldShown = shown;
    QLayout *box = m_heldBox->layout();
    while (QLayoutItem *item = box->takeAt(0)) {
        if (item->widget()) {
            item->widget()->hide();
            item->widget()->deleteLater();
        }
        delete item;
    }
    const ZidurezPalette palette = ZidurezPalette::of(this);
    QPointer<NotesPanel> self(this);
    for (const HeldText &held : std::as_const(m_held)) {
        const QString key = (held.reply ? QStringLiteral("reply-") : QStringLiteral("edit-")) + held.noteId;
        auto *entry = new QWidget(m_heldBox);
        entry->setObjectName(QStringLiteral("notes-held-") + key);
        auto *column = new QVBoxLayout(entry);
        column->setContentsMargins(0, 4, 0, 4);
        column->setSpacing(4);
        MvTextStyle reasonStyle = MvText::small(QColor::fromRgba(kNotesDanger));
        reasonStyle.size = 12;
        column->addWidget(notesLabel(held.reply ? QCoreApplication::translate("NotesPanel", "Your reply couldn't be sent: the note is no longer available.")
                                                : QCoreApplication::translate("NotesPanel", "Your edit couldn't be saved: the note is no longer available."),
                                     reasonStyle, 0, entry));
        const QString text = noteBodyFromEditorHtml(held.html).text;
        auto *typed = notesLabel(text, MvText::body(palette.text), 0, entry);
        typed->setObjectName(QStringLiteral("notes-held-text-") + key);
        column->addWidget(typed);
        auto *buttons = new QHBoxLayout;
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->addWidget(notesGhostButton(QStringLiteral("notes-held-copy-") + key, QCoreApplication::translate("NotesPanel", "Copy text"),
                                            MvButtonSize::sm, [text] {
                                                if (QClipboard *clipboard = QGuiApplication::clipboard())
                                                    clipboard->setText(text, QClipboard::Clipboard);
                                            },
                                            entry));
        const bool reply = held.reply;
        const QString noteId = held.noteId;
        buttons->addWidget(notesGhostButton(QStringLiteral("notes-held-discard-") + key, QCoreApplication::translate("NotesPanel", "Discard"),
                                            MvButtonSize::sm, [self, reply, noteId] {
                                                // The values are copied and not a reference to the
                                                // held text, because the list can change before the
                                                // press and during the question.
                                                if (self) detach(discardHeld(self, reply, noteId));
                                            },
                                            entry));
        buttons->addStretch(1);
        column->addLayout(buttons);
        box->addWidget(entry);
    }
    m_heldBox->setVisible(!m_held.isEmpty());
}

QCoro::Task<> NotesPanel::discardHeld(QPointer<NotesPanel> self, bool reply, QString noteId) {
    if (!self) co_return;
    MvConfirmOptions options;
    options.destructive = true;
    auto ask = showMvConfirm(self, [] {
        return MvConfirmTexts{QCoreApplication::translate("NotesPanel", "Discard this text?"),
                              QCoreApplication::translate("NotesPanel", "What you typed will be lost."),
                              QCoreApplication::translate("NotesPanel", "Discard"), QCoreApplication::translate("NotesPanel", "Keep")};
    }, options);
    const bool confirmed = co_await std::move(ask);
    // The question may stay open while the panel is closed, so the panel is checked again after
    // the answer.
    if (!confirmed || !self) co_return;
    const qsizetype before = self->m_held.size();
    // Finds the text by kind and note and not by position, since held texts may have come or gone
    // in the meantime. If it has already been restored, nothing is removed and nothing is
    // announced.
    self->m_held.removeIf([&](const HeldText &held) { return held.reply == reply && held.noteId == noteId; });
    if (self->m_held.size() != before) self->heldChanged();
}

void NotesPanel::startReply(const NoteThread &thread) {
    if (!m_controller->canReply(thread.root())) return;
    // A reply and an edit are never open together, so the edit is closed first.
    m_editingId.reset();
    delete m_editEditor.data();
    // Pressing Reply on the thread that is already being answered keeps its editor and the text in
    // it.
    if (m_replyTo != thread.root().id()) delete m_replyEditor.data();
    m_replyTo = thread.root().id();
    rebuild();
}

void NotesPanel::cancelReply() {
    m_replyTo.reset();
    // deleteLater and not delete: Escape and the submit key call this from inside the editor. The
    // pointer is cleared before the rebuild, which would otherwise put the closed editor back.
    if (m_replyEditor) m_replyEditor->deleteLater();
    m_replyEditor = nullptr;
    rebuild();
    // The panel takes the keyboard, so a second Escape reaches keyPressEvent() and can close it.
    setFocus(Qt::OtherFocusReason);
}

void NotesPanel::showTooLong() {
    MvToastOptions options;
    options.tone = MvTone::danger;
    MvToast::show(this, QCoreApplication::translate("NotesPanel", "The note is too long (at most %1 characters).").arg(m_controller->maxTextLength()),
                  options);
}

QCoro::Task<> NotesPanel::sendReply(NoteThread thread) {
    QPointer<NotesPanel> self(this);
    // The shared pointer keeps the controller alive across the waits, even if the panel goes. The
    // thread is a parameter by value for the same reason: the list it came from may be replaced.
    std::shared_ptr<NotesController> controller = m_controller;
    const QString html = m_replyEditor ? m_replyEditor->html() : QString();
    const NoteBody body = noteBodyFromDraft(html);
    if (body.text.trimmed().isEmpty() || !controller->canReply(thread.root())) co_return;
    // A text the controller would refuse keeps the editor open with what was typed.
    if (body.text.size() > controller->maxTextLength()) {
        showTooLong();
        co_return;
    }
    // Closes the editor before sending, so the thread shows the note being sent in its place. The
    // HTML was read above and is all that is needed from here on.
    cancelReply();
    auto reply = controller->reply(thread.root(), html);
    const bool sent = co_await std::move(reply);
    // If the user has meanwhile opened another reply, that one is not replaced by the text that
    // failed.
    if (sent || !self || self->m_replyTo) co_return;
    // A reply that failed on its way shows under the thread with Retry; one refused before it was
    // queued comes back into the editor with the same text.
    for (const WorkflowNote &note : controller->notes())
        if (controller->sendState(note) != NoteSendState::sent && note.parentNoteId() == thread.root().id()) co_return;
    if (!controller->canReply(thread.root())) co_return;
    // Handed to startReply() by way of the member that the new editor uses once as its starting
    // text.
    self->m_replyInitial = html;
    self->startReply(thread);
}

void NotesPanel::startEdit(const WorkflowNote &note, std::optional<QString> html) {
    if (!m_controller->canEdit(note)) return;
    m_replyTo.reset();
    // Replies and edits exclude each other. An editor still open for another note is removed as
    // well, because the builder would reuse it with the wrong text.
    delete m_replyEditor.data();
    delete m_editEditor.data();
    m_editingId = note.id();
    // A text passed in is one that failed to save and is shown again as typed; otherwise the
    // note's own content is converted for editing.
    m_editHtml = html ? *html : noteHtmlForEditing(note, notesMarkdownCache(this), notesBlockIds(this));
    rebuild();
}

void NotesPanel::cancelEdit() {
    m_editingId.reset();
    // Deleted later for the same reason as in cancelReply(): Escape arrives from within this
    // editor.
    if (m_editEditor) m_editEditor->deleteLater();
    m_editEditor = nullptr;
    rebuild();
    setFocus(Qt::OtherFocusReason);
}

QCoro::Task<> NotesPanel::saveEdit(WorkflowNote note) {
    QPointer<NotesPanel> self(this);
    std::shared_ptr<NotesController> controller = m_controller;
    const QString html = m_editEditor ? m_editEditor->html() : m_editHtml;
    const NoteBody body = noteBodyFromEditorHtml(html);
    if (body.text.trimmed().isEmpty()) co_return;
    // Nothing was changed in text or formatting, so the editor just closes without a request and
    // the note is not marked as edited.
    if (body.text == note.content() && body.html == note.contentHtml()) {
        cancelEdit();
        co_return;
    }
    // Refusals known before sending keep the editor open with the edited text.
    if (body.text.size() > controller->maxTextLength()) {
        showTooLong();
        co_return;
    }
    if (!controller->canEdit(note)) co_return;
    // The editor closes before the request starts, so the entry shows the note dimmed while it is
    // being saved.
    m_editingId.reset();
    if (m_editEditor) m_editEditor->deleteLater();
    m_editEditor = nullptr;
    rebuild();
    auto edit = controller->edit(note, html);
    const bool saved = co_await std::move(edit);
    // When the save failed and the panel has gone, there is no place left to show the text.
    if (saved || !self) co_return;
    // Two kinds of failure: without an error message the editor simply opens again; with one, the
    // message goes into a toast and the user decides.
    if (!controller->error()) {
        // Refused without a message: open the editor again with the same text.
        for (const WorkflowNote &current : controller->notes())
            if (current.id() == note.id() && controller->canEdit(current)) self->startEdit(current, html);
        co_return;
    }
    MvToastOptions options;
    options.tone = MvTone::danger;
    options.actionLabel = QCoreApplication::translate("NotesPanel", "Edit again");
    const QString id = note.id();
    options.onAction = [self, id, html] {
        if (!self) return;
        // unused
        for (const WorkflowNote &current : self->m_controller->notes())
            if (current.id() == id && self->m_controller->canEdit(current)) self->startEdit(current, html);
    };
    MvToast::show(self, *controller->error(), options);
    // Kept so that the destructor can remove the toast, whose action works through this panel.
    self->m_actionToast = MvToast::current(self);
}

void NotesPanel::deleteNote(const WorkflowNote &note) {
    // The menu checked the same, but a reload or review may have started between opening it and
    // choosing.
    if (!m_controller->canDelete(note) || m_controller->loading() || m_controller->needsReview()) return;
    // This is the controller's own method taking a note, not the QObject one: the deletion is put
    // off until the undo window ends. If it is refused, no toast promises an Undo.
    if (!m_controller->deleteLater(note)) return;
    std::weak_ptr<NotesController> weak = m_controller;
    MvToastOptions options;
    options.actionLabel = QCoreApplication::translate("NotesPanel", "Undo");
    // The toast stays as long as the deletion can be undone.
    options.duration = NotesController::kUndoWindow;
    // Another toast may take the window's one place (a reply that comes in, an error): the Undo
    // comes back after it for the rest of its time, and the deletion waits while it is away.
    options.comesBack = true;
    const QString id = note.id();
    // Ties the deletion's clock to the toast: out of sight it is held, and when the toast is back
    // it resumes with the time that is left.
    options.onShownChanged = [weak, id](bool shown, Duration left) {
        const std::shared_ptr<NotesController> c = weak.lock();
        if (!c) return;
        if (shown) c->resumeDelete(id, left);
        else c->holdDelete(id);
    };
    const WorkflowNote held = note;
    QPointer<NotesPanel> panel(this);
    options.onAction = [weak, held, panel] {
        // The controller may be gone along with the panel, which counts as not undone.
        const std::shared_ptr<NotesController> c = weak.lock();
        const bool undone = c && c->undoDelete(held);
        if (!panel) return;
        // The press on the toast gave the focus to the workspace behind the thread.
        panel->setFocus(Qt::OtherFocusReason);
        if (undone) return;
        MvToastOptions refused;
        refused.tone = MvTone::danger;
        MvToast::show(panel, QCoreApplication::translate("NotesPanel", "Too late to undo: the note was already deleted."), refused);
    };
    MvToast::show(this, QCoreApplication::translate("NotesPanel", "Note deleted"), options);
    // Stored under the note's id, which dropStaleUndo() uses to ask whether the deletion can still
    // be undone.
    if (MvToast *toast = MvToast::current(this)) m_undoToasts.insert(id, toast);
}

void NotesPanel::dropStaleUndo() {
    for (auto it = m_undoToasts.begin(); it != m_undoToasts.end();) {
        MvToast *toast = it.value();
        // Neither visible nor waiting to come back: the toast is finished and only its entry has
        // to go. erase() returns the next position, so the loop does not step forward itself here.
        if (!toast || (!toast->isVisible() && !toast->waiting())) {
            it = m_undoToasts.erase(it);
            continue;
        }
        // Sent already (its window ran out, or the panel is closing): an Undo would do nothing.
        if (m_controller->undoable(it.key())) {
            ++it;
            continue;
        }
        // Hidden first, so that it cannot be pressed before the event loop deletes it.
        toast->hide();
        toast->deleteLater();
        it = m_undoToasts.erase(it);
    }
}

void NotesPanel::onDraftChanged(const QString &html) {
    const int generation = m_generation;
    if (m_sendingDraft) {
        // Typed after a send began and before the controller took the sent text: stored as the
        // draft once it has, so the sent note is the text it was when the user sent it.
        m_draft = html;
        m_discardAccepted = false;
        m_composerNotice.reset();
        emit closeBlockedChanged(true);
        rebuildHeader();
        rebuildComposer(false);
        return;
    }
    m_draft = html;
    // Counts saves that are running. While it is not zero, closing and sending wait and sync()
    // leaves the composer alone, as the controller's draft is behind the typed text.
    ++m_pendingSaves;
    m_discardAccepted = false;
    m_composerNotice.reset();
    emit closeBlockedChanged(true);
    SharedCompletion<void> done;
    // Each save has a completion of its own and this member holds the newest one, which submit()
    // waits for.
    m_lastSave = done;
    detach(runDraftSave(this, m_controller, html, generation, done));
    rebuildHeader();
    rebuildComposer(false);
}

QCoro::Task<> NotesPanel::runDraftSave(QPointer<NotesPanel> self, std::shared_ptr<NotesController> controller,
                                       QString html, int generation, SharedCompletion<void> done) {
    // A failed save must still count down and complete, or submit() would wait forever and the
    // panel could not be closed. The failure reaches the user through the controller's draft
    // error.
    try {
        auto save = controller->saveDraft(html);
        co_await std::move(save);
    } catch (...) {
    }
    if (self && self->m_generation == generation) {
        // Counted down before the completion is signalled, so a submit() that wakes up there
        // already sees the new number.
        self->m_pendingSaves = std::max(0, self->m_pendingSaves - 1);
        done.complete();
        self->sync();
        co_return;
    }
    done.complete();
}

bool NotesPanel::composerReady() const {
    // Looks at the stored state only, not at pending saves: submit() waits for those itself and
    // then asks again.
    const ZidurezController *app = m_controller->controller();
    return m_controller->canComment() && !m_controller->draftError() && (!app || app->uncertainActions().empty()) &&
           !m_draftReadFailed;
}

QCoro::Task<> NotesPanel::submit() {
    QPointer<NotesPanel> self(this);
    std::shared_ptr<NotesController> controller = m_controller;
    // A send still taking its text: this one follows it, with what was typed since.
    if (m_sendingDraft) {
        // Just noted, and however many presses come, one more send follows when the running one
        // has taken its text.
        m_submitAgain = true;
        co_return;
    }
    // Makes the editor report text it has not reported yet, so m_draft and the save started from
    // it hold the last keystroke.
    if (m_composerEditor) m_composerEditor->flush();
    if (!composerReady() || !composerHasText()) co_return;
    // A note the controller would refuse for its length stays in the composer, and the user is told why.
    if (noteBodyFromDraft(m_draft).text.size() > controller->maxTextLength()) {
        m_composerNotice = QCoreApplication::translate("NotesPanel", "The note is too long (at most %1 characters).").arg(controller->maxTextLength());
        rebuildComposer(false);
        co_return;
    }
    // The text is sent as it is now; the keys go to a fresh composer at once, so what is typed
    // while the last saves finish and the note is queued is the next note, not the end of this one.
    const QString text = m_draft;
    m_sendingDraft = text;
    emit closeBlockedChanged(true);
    resetComposer(QString());
    // A loop and not a single wait, because further saves may have been started before the awaited
    // one ended.
    while (self && self->m_pendingSaves > 0) {
        SharedCompletion<void> last = self->m_lastSave;
        co_await last;
    }
    if (!self) co_return;
    // create() takes no text but uses the controller's draft, so this draft must be exactly the
    // text the user sent. If it is not, or sending is no longer allowed, the text goes back into
    // the composer.
    if (!self->composerReady() || controller->draft() != text) {
        self->takeBackSent(text);
        co_return;
    }
    // Back to the top, where the composer stands, after a send from further down.
    if (self->m_scroll->verticalScrollBar()->value() > 0) self->animateScroll(0);
    // The task runs up to its first wait before this call returns, so the lines below can already
    // see whether the controller has taken the draft. It is awaited only at the end.
    auto create = controller->create();
    if (self) {
        self->m_sendingDraft.reset();
        if (controller->draft() == text) {
            // Refused before it was queued: the text is still the controller's draft.
            self->takeBackSent(text);
        } else {
            // What was typed in the meantime was kept in the composer only; now that the sent text
            // is gone from the controller, it is saved as the draft.
            if (self->m_draft != controller->draft()) self->onDraftChanged(self->m_draft);
            if (std::exchange(self->m_submitAgain, false)) detach(self->submit());
        }
    }
    co_await std::move(create);
}

void NotesPanel::takeBackSent(const QString &text) {
    // Cleared first: while it is set, onDraftChanged() would only keep the text and not save it.
    m_sendingDraft.reset();
    m_submitAgain = false;
    // What was typed since follows the text that could not be sent.
    const QString back = composerHasText() ? noteDraftToHtml(text) + noteDraftToHtml(m_draft) : text;
    resetComposer(back);
    // Saved only if it differs from the stored draft, which is still the sent text when nothing
    // was added.
    if (back != m_controller->draft()) onDraftChanged(back);
}

void NotesPanel::discardUnsaved() {
    // Lifts the block that the draft error puts on closing. The next keystroke sets it back in
    // onDraftChanged().
    m_discardAccepted = true;
    emit closeBlockedChanged(false);
    // After the frame: the button that asked is not deleted under its own press.
    QTimer::singleShot(0, this, [self = QPointer<NotesPanel>(this)] {
        if (self && self->isVisible()) emit self->closeRequested();
    });
}

void NotesPanel::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        // Escape works from the inside out: it first leaves an open reply, and only a second press
        // closes the panel.
        if (m_replyTo) {
            cancelReply();
            event->accept();
            return;
        }
        if (!closeBlocked()) {
            emit closeRequested();
            event->accept();
            return;
        }
    }
    // While closing is blocked, Escape is not accepted here and goes on to the base class.
    QWidget::keyPressEvent(event);
}

void NotesPanel::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    p.fillRect(rect(), palette.surface);
    if (m_handle) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The handle widget only reserves the room; the grip itself is painted here by the panel,
        // centred and 36 wide.
        p.setBrush(mvWithOpacity(palette.text, 0.24));
        p.drawRoundedRect(QRectF((width() - 36) / 2.0, 6, 36, 4), 2, 2);
    }
}

void NotesPanel::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && !m_building) {
        // These two texts are set once in build(), so a rebuild does not renew them.
        m_title->setText(QCoreApplication::translate("NotesPanel", "Notes"));
        m_close->setTooltip(QCoreApplication::translate("NotesPanel", "Close notes"));
        QTimer::singleShot(0, this, [self = QPointer<NotesPanel>(this)] {
            if (!self) return;
            for (QWidget *entry : std::as_const(self->m_entries)) entry->deleteLater();
            self->m_entries.clear();
            // The marks know nothing of the language, so without emptying them the old entries
            // would count as unchanged and keep their old texts.
            self->m_entryMarks.clear();
            self->rebuild();
        });
    }
}

// ---- OwnedNotesPanel --------------------------------------------------------------------------

OwnedNotesPanel::OwnedNotesPanel(ZidurezController *controller, QString resourceType, QString resourceId, bool sheet,
                                 std::optional<QString> focusNoteId, QWidget *parent, AppContext *context)
    : QWidget(parent) {
    setObjectName(QStringLiteral("owned-notes-panel"));
    // The controller is made here and shared with the panel, but this widget is the one that ends
    // it with dispose().
    m_controller = NotesController::make(controller, std::move(resourceType), std::move(resourceId));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_panel = new NotesPanel(m_controller, sheet, std::move(focusNoteId), this, context);
    layout->addWidget(m_panel);
    // Keeps the last state the panel reported, so the window around can ask without reaching into
    // the panel.
    connect(m_panel, &NotesPanel::closeBlockedChanged, this, [this](bool blocked) { m_blocked = blocked; });
    connect(m_panel, &NotesPanel::closeRequested, this, &OwnedNotesPanel::closeRequested);
}

OwnedNotesPanel::~OwnedNotesPanel() {
    // The panel goes first, because its destructor still uses the controller and takes the undo
    // toasts away. Left to the base class it would be destroyed after dispose().
    delete m_panel;
    m_panel = nullptr;
    if (m_controller) m_controller->dispose();
}

} // namespace zidurez
