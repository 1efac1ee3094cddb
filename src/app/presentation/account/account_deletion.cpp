/*
 * Builds the account deletion flow, from the page that lists what will be lost to the farewell
 * after it. The page loads a summary and redraws its body from a few state flags; its slide
 * control, once completed, opens a dialog that asks for a typed phrase and, if needed, the
 * password. The dialog sends the request and closes with an outcome or a cancel, which the page
 * turns into the farewell or into the thumb sliding back. Waiting steps are coroutines that hold
 * their widgets by QPointer and test them before using them after a wait, because a page or dialog
 * can close meanwhile.
 */
#include "app/presentation/account/account_deletion.h"

#include "app/core/detach.h"
#include "app/data/zidurez_exception.h"
#include "app/l10n/formatting.h"
#include "app/l10n/localization.h"
#include "app/presentation/account/account_settings.h"
#include "app/presentation/account/account_widgets.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_bare_scroll.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_mac_title_strip.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_haptics.h"
#include "app/ui/mv_pop_guard.h"
#include "app/ui/mv_shadow.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_plain_label.h"
#include "app/ui/mv_text_run.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

#include <cmath>

namespace zidurez {

namespace {

constexpr QRgb kDeletionRed = 0xFFD0443A;
constexpr QRgb kDeletionAmber = 0xFFC98A1B;
constexpr auto kSlideLongPress = std::chrono::milliseconds(500);

// Looks up text whose source string arrives in a variable; such strings are marked with
// QT_TRANSLATE_NOOP where they are written, so that the translation tools still find them in this
// context.
QString delText(const char *source) { return QCoreApplication::translate("AccountDeletion", source); }

// Without a widget or an app context the counts are formatted as in English.
Language deletionLanguage(const QWidget *context) {
    if (AppContext *app = context ? AppContext::of(context) : nullptr) return app->localization().language();
    return Language::english;
}

MvTextLabel *deletionLabel(const QString &text, const MvTextStyle &style, QWidget *parent, const char *key = nullptr,
                           int maxLines = 0) {
    auto *label = new MvTextLabel(text, parent);
    if (key) label->setObjectName(QString::fromLatin1(key));
    label->setStyle(style);
    label->setMaxLines(maxLines);
    return label;
}

// Neutral notices use the theme's own border and surface colours; the other two tint both with
// their tone.
enum class DeletionNoticeTone { neutral, warning, danger };

// A box of the page: surface, line border, rounded corners.
class DeletionPanel : public QWidget {
public:
    explicit DeletionPanel(QWidget *parent) : QWidget(parent) {
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(16, 16, 16, 16);
        m_column->setSpacing(10);
    }
    QVBoxLayout *column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ZidurezPalette palette = ZidurezPalette::of(this);
        // Half a pixel of inset puts the outline on pixel centres and inside the widget, where it
        // is neither blurred nor cut off.
        mvPaintOutlinedBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), palette.border, palette.surface, 12);
    }

private:
    QVBoxLayout *m_column;
};

class DeletionNotice : public QWidget {
public:
    DeletionNotice(MvGlyph icon, std::optional<QString> title, const QString &text, const QStringList &items,
                   DeletionNoticeTone tone, QWidget *parent)
        : QWidget(parent), m_tone(tone) {
        setObjectName(QStringLiteral("account-delete-notice"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(10);
        // toneColor() reads m_tone, which the initializer list has already set. For a neutral
        // notice it gives an invalid QColor, so the glyph gets no tone of its own.
        row->addWidget(new AccountGlyph(icon, 18, toneColor(), this), 0, Qt::AlignTop);
        auto *column = new QVBoxLayout;
        column->setSpacing(3);
        const ZidurezPalette palette = ZidurezPalette::of(parent);
        if (title) column->addWidget(deletionLabel(*title, MvText::label(palette.text), this, "account-delete-notice-title"));
        column->addWidget(deletionLabel(text, MvText::small(palette.textSecondary), this, "account-delete-notice-text"));
        for (const QString &item : items) {
            MvTextStyle style = MvText::small(palette.text);
            style.size = 12.5;
            column->addWidget(deletionLabel(QStringLiteral("·  ") + item, style, this, "account-delete-notice-item"));
        }
        row->addLayout(column, 1);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ZidurezPalette palette = ZidurezPalette::of(this);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (m_tone == DeletionNoticeTone::neutral) {
            mvPaintOutlinedBox(p, box, palette.border, palette.surfaceAlt, 12);
            return;
        }
        const QColor tone = toneColor();
        // The fill is stronger on a dark theme, 10 % against 6 %, while the outline keeps 32 % on
        // both.
        mvPaintOutlinedBox(p, box, mvWithOpacity(tone, 0.32), mvWithOpacity(tone, palette.isDark ? 0.10 : 0.06), 12);
    }

private:
    QColor toneColor() const {
        switch (m_tone) {
        case DeletionNoticeTone::warning: return QColor::fromRgba(kDeletionAmber);
        case DeletionNoticeTone::danger: return QColor::fromRgba(kDeletionRed);
        case DeletionNoticeTone::neutral: break;
        }
        return QColor();
    }
    DeletionNoticeTone m_tone;
};

QWidget *deletionAccountCard(const QString &name, const QString &email, QWidget *parent) {
    auto *panel = new DeletionPanel(parent);
    panel->setObjectName(QStringLiteral("account-delete-card"));
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    auto *avatar = new AccountBadge(accountDeletionInitials(name, email), 44, panel);
    avatar->setObjectName(QStringLiteral("account-delete-initials"));
    row->addWidget(avatar, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    const ZidurezPalette palette = ZidurezPalette::of(parent);
    texts->addWidget(deletionLabel(QCoreApplication::translate("AccountDeletion", "Signed in as").toUpper(), MvText::overline(palette.textFaint), panel));
    // The email moves up to the title when there is no name, and the second line is then left out
    // so that it does not appear twice.
    texts->addWidget(deletionLabel(name.isEmpty() ? email : name, MvText::title(palette.text), panel,
                                   "account-delete-card-title", 1));
    if (!name.isEmpty() && !email.isEmpty())
        texts->addWidget(deletionLabel(email, MvText::small(palette.textSecondary), panel, "account-delete-card-email", 1));
    row->addLayout(texts, 1);
    panel->column()->addLayout(row);
    return panel;
}

// One tile of the counts: glyph, number, noun. Only the value 1 takes the singular, so 0 reads "0
// tasks".
QWidget *deletionCount(MvGlyph icon, qint64 value, const char *one, const char *many, Language language,
                       QWidget *parent) {
    auto *tile = new QWidget(parent);
    tile->setObjectName(QStringLiteral("account-delete-count"));
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(8, 10, 8, 10);
    column->setSpacing(2);
    const ZidurezPalette palette = ZidurezPalette::of(parent);
    column->addWidget(new AccountGlyph(icon, 18, QColor(), tile), 0, Qt::AlignHCenter);
    auto *number = deletionLabel(formatCount(value, language), MvText::heading(palette.text), tile, "account-delete-count-value");
    number->setAlignment(Qt::AlignHCenter);
    column->addWidget(number);
    auto *label = deletionLabel(value == 1 ? delText(one) : delText(many), MvText::small(palette.textSecondary), tile,
                                "account-delete-count-label");
    label->setAlignment(Qt::AlignHCenter);
    column->addWidget(label);
    return tile;
}

// The thin indeterminate bar of the dialog while it sends.
class DeletionProgressBar : public QWidget {
public:
    explicit DeletionProgressBar(QWidget *parent) : QWidget(parent), m_ticker(this) { setFixedHeight(4); }
    // Visibility and ticker change together, so a hidden bar does not keep the ticker going.
    void setRunning(bool running) {
        setVisible(running);
        m_ticker.setRunning(running);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor red = QColor::fromRgba(kDeletionRed);
        const double r = height() / 2.0;
        p.setPen(Qt::NoPen);
        p.setBrush(mvWithOpacity(red, 0.12));
        p.drawRoundedRect(QRectF(rect()), r, r);
        MvEnvironment *env = MvEnvironment::of(this);
        // The position is worked out from the clock at every paint, with no state of its own.
        // Without an environment the time is 0 and the segment sits just outside the left edge,
        // leaving only the pale track.
        const double ms = env ? double(std::chrono::duration_cast<std::chrono::milliseconds>(env->clock().monotonic()).count()) : 0;
        // One sweep takes 1200 ms, and the segment enters from beyond the left edge and leaves
        // past the right one. At 3000 ms the phase is 0.5; on a bar 200 wide the segment is 70
        // wide and starts at -70 + 270 * 0.5 = 65.
        const double phase = std::fmod(ms / 1200.0, 1.0);
        const double segment = width() * 0.35;
        const double x = -segment + (width() + segment) * phase;
        p.setClipRect(rect());
        p.setBrush(red);
        p.drawRoundedRect(QRectF(x, 0, segment, height()), r, r);
    }

private:
    MvTicker m_ticker;
};

} // namespace

// Takes the first character of the first two pieces of the name, or of the email when the name is
// empty. "blue-green team" gives "BG", because the hyphen separates too, and an email whose first
// part is a single word takes its second letter from the domain. A name made only of separators
// does not fall back to the email but gives "?".
QString accountDeletionInitials(const QString &name, const QString &email) {
    const QString source = name.isEmpty() ? email : name;
    static const QRegularExpression separators(QStringLiteral("[ \\t\\n\\r\\f\\v\\x{00A0}\\x{FEFF}\\x{1680}\\x{2000}-\\x{200A}"
                                                              "\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}@._-]+"));
    QStringList pieces = source.split(separators, Qt::SkipEmptyParts);
    QString initials;
    for (qsizetype i = 0; i < pieces.size() && i < 2; ++i) {
        const QString &piece = pieces.at(i);
        // A grapheme can span several UTF-16 units, as an emoji or a letter with a combining
        // accent does; cutting at its boundary keeps it whole.
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, piece);
        const qsizetype end = graphemes.toNextBoundary();
        initials += piece.left(end > 0 ? end : piece.size()).toUpper();
    }
    return initials.isEmpty() ? QStringLiteral("?") : initials;
}

// ---- MvSlideToConfirm ------------------------------------------------------------------------------

// The pill the thumb slides along; it alone repaints while the progress moves.
class MvSlideTrack : public QWidget {
public:
    // Reads the owner's options, so the owner must have stored them before it creates the track.
    // The object name is needed beyond lookups: slideTrackAccessibleFactory() recognises the track
    // by it.
    explicit MvSlideTrack(MvSlideToConfirm *owner) : QWidget(owner), m_owner(owner) {
        setObjectName(QStringLiteral("slide-to-confirm-track"));
        setFixedHeight(MvSlideToConfirm::kTrackHeight);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::OpenHandCursor);
        setAccessibleName(owner->m_options.semanticLabel);
        setAccessibleDescription(owner->m_options.semanticHint);
    }
    int paints() const { return m_paints; }
    bool focusHighlight() const { return m_focusHighlight; }

protected:
    void paintEvent(QPaintEvent *) override {
        ++m_paints;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ZidurezPalette palette = ZidurezPalette::of(this);
        const QColor red = QColor::fromRgba(kDeletionRed);
        // The track holds only gesture state; the position comes from the owner at each paint.
        const double progress = m_owner->progress();
        const double travel = m_owner->travel();
        // Taken from the progress itself and not from the owner's m_armed, so the tick and the red
        // border match the thumb's position in every frame.
        const bool armed = progress >= m_owner->m_options.threshold;
        const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const double radius = track.height() / 2;
        QPen border(palette.border, 1);
        // Keyboard focus wins over the armed border, so the focus ring stays visible while the
        // thumb moves.
        if (m_focusHighlight) border = QPen(palette.accent, 2);
        else if (armed) border = QPen(mvWithOpacity(red, 0.5), 1);
        p.setPen(border);
        p.setBrush(palette.surface);
        p.drawRoundedRect(track, radius, radius);

        // The fill ends at the thumb's right edge.
        p.setPen(Qt::NoPen);
        p.setBrush(mvWithOpacity(red, palette.isDark ? 0.18 : 0.09));
        const QRectF fill(4, 3, travel * progress + MvSlideToConfirm::kThumb, height() - 6);
        p.drawRoundedRect(fill, fill.height() / 2, fill.height() / 2);

        // The label fades out by about 56 % of the travel.
        const double labelOpacity = std::clamp(1 - 1.8 * progress, 0.0, 1.0);
        if (labelOpacity > 0) {
            p.setOpacity(labelOpacity);
            // The label is centred in this area together with its arrow, which takes 16 for the
            // glyph and 4 for the gap. With an area 300 wide and a text 180 wide it starts (300 -
            // 180 - 20) / 2 = 50 into the area. A text too long is elided first, and the max()
            // calls keep a narrow track from giving negative widths.
            const QRectF area(56, 0, width() - 56 - 8, height());
            const QFont font = MvText::label(palette.textSecondary).font(this, this->font());
            const QFontMetricsF fm(font);
            const double arrow = 16;
            const QString text = fm.elidedText(m_owner->m_options.label, Qt::ElideRight, std::max(0.0, area.width() - arrow - 4));
            const double textWidth = fm.horizontalAdvance(text);
            const double left = area.left() + std::max(0.0, (area.width() - textWidth - arrow - 4) / 2);
            p.setFont(font);
            p.setPen(palette.textSecondary);
            // The spare pixel keeps a fractional text width from clipping the last letter.
            p.drawText(QRectF(left, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text);
            p.setFont(mvIconFont(14));
            mvDrawGlyph(p, QRectF(left + textWidth + 4, 0, arrow, height()), MvGlyph{0xE073});
            // The thumb is drawn next and must not fade with the label.
            p.setOpacity(1);
        }

        const QRectF thumb(travel * progress + 4, 3, MvSlideToConfirm::kThumb, MvSlideToConfirm::kThumb);
        p.setBrush(red);
        p.drawEllipse(thumb);
        p.setFont(mvIconFont(20));
        p.setPen(Qt::white);
        mvDrawGlyph(p, thumb, (armed ? MvGlyphs::check : MvGlyph{0xE049}));
    }

    // A press can still become a drag or a hold. The timer decides for the hold after 500 ms; the
    // first move beyond the drag distance decides for the drag. A short click is neither and does
    // nothing. Without an environment there is no timer, and the mouse can only drag.
    void mousePressEvent(QMouseEvent *event) override {
        if (event->button() != Qt::LeftButton) return;
        event->accept();
        m_pressX = event->position().x();
        m_lastX = m_pressX;
        m_dragging = false;
        QPointer<MvSlideTrack> self(this);
        if (MvEnvironment *env = MvEnvironment::of(this)) {
            // The callback goes through a QPointer, so a track destroyed in the meantime is left
            // alone.
            m_longPress = env->clock().singleShot(kSlideLongPress, [self] {
                if (!self) return;
                self->m_longPressed = true;
                self->m_owner->holdStart();
            });
        }
    }
    void mouseMoveEvent(QMouseEvent *event) override {
        // Once the hold has begun, moving the pointer changes nothing until the release.
        if (!(event->buttons() & Qt::LeftButton) || m_longPressed) return;
        const double x = event->position().x();
        if (!m_dragging) {
            if (std::abs(x - m_pressX) < QApplication::startDragDistance()) return;
            // A gesture is either a drag or a hold: the timer's handle goes before the drag
            // starts.
            m_longPress.reset();
            m_dragging = true;
            setCursor(Qt::ClosedHandCursor);
            m_owner->dragStart();
        }
        // m_lastX still holds the press position on the first step of a drag, so the distance
        // swallowed by the drag threshold is made up at once: pressed at 20 and first past the
        // threshold at 32, the thumb moves 12.
        m_owner->dragUpdate(x - m_lastX);
        m_lastX = x;
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (event->button() != Qt::LeftButton) return;
        m_longPress.reset();
        // At most one of the two endings runs. After a hold that filled the track, holdEnd() finds
        // m_holding already cleared and returns.
        if (m_dragging) {
            m_dragging = false;
            setCursor(Qt::OpenHandCursor);
            m_owner->dragEnd();
        } else if (m_longPressed) {
            m_owner->holdEnd();
        }
        m_longPressed = false;
    }
    void keyPressEvent(QKeyEvent *event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
            event->accept();
            // Keys have no partial movement: one press runs the whole completion. Auto-repeated
            // presses are ignored while a completion is under way.
            m_owner->activate();
            return;
        }
        QWidget::keyPressEvent(event);
    }
    void focusInEvent(QFocusEvent *event) override {
        // The ring is for keyboard users: focus that comes from a click does not show it.
        m_focusHighlight = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason
                           || event->reason() == Qt::ShortcutFocusReason;
        update();
    }
    void focusOutEvent(QFocusEvent *) override {
        m_focusHighlight = false;
        update();
    }

private:
    MvSlideToConfirm *m_owner;
    // Handle of the pending long press, held from the press until a drag or the release.
    std::unique_ptr<TimerHandle> m_longPress;
    double m_pressX = 0;
    // Position of the last move handled; each step passes on only the difference.
    double m_lastX = 0;
    bool m_dragging = false;
    bool m_longPressed = false;
    bool m_focusHighlight = false;
    int m_paints = 0;
};

namespace {

// Screen readers see the control as one button whose press completes it.
class SlideTrackAccessible : public QAccessibleWidget {
public:
    explicit SlideTrackAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::Button) {}
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override {
        // Pressing calls the same activate() that the gestures end in, so assistive tools do not
        // have to imitate a drag.
        if (name == pressAction())
            if (auto *slide = qobject_cast<MvSlideToConfirm *>(widget()->parentWidget())) slide->activate();
    }
    QString text(QAccessible::Text t) const override {
        // Both texts were set on the track from the control's options.
        if (t == QAccessible::Name) return widget()->accessibleName();
        if (t == QAccessible::Description) return widget()->accessibleDescription();
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return 0; }
};

// Qt asks a factory about objects of many kinds, so this one answers only for the track and
// returns null for the rest, which leaves them to other factories. MvSlideTrack declares no
// Q_OBJECT, hence the test by object name and parent type; under another object name the track
// would lose this interface. isWidgetType() has to be tested before the static_cast.
QAccessibleInterface *slideTrackAccessibleFactory(const QString &, QObject *object) {
    if (object && object->isWidgetType() && object->objectName() == QLatin1String("slide-to-confirm-track")
        && qobject_cast<MvSlideToConfirm *>(static_cast<QWidget *>(object)->parentWidget()))
        return new SlideTrackAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

MvSlideToConfirm::MvSlideToConfirm(Options options, QWidget *parent) : QWidget(parent), m_options(std::move(options)) {
    // Factories are global to the process, so the static initializer adds this one with the first
    // control and later controls skip it.
    static const bool installed = [] {
        QAccessible::installFactory(slideTrackAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The order matters: the track reads m_options in its constructor, and the animation is
    // attached to the finished track.
    m_track = new MvSlideTrack(this);
    m_progress = std::make_unique<MvValueAnim>(m_track, 0);
    m_progress->onStep = [this] { progressStepped(); };
    column->addWidget(m_track);
    // With assistive navigation on, an ordinary button is added under the track and leads to the
    // same activate(). The setting is read only here, so a change shows when the control is built
    // again.
    if (MvPlatformFeedback::accessibleNavigation(parent)) {
        m_button = new MvButton(m_options.buttonLabel, this);
        m_button->setObjectName(QStringLiteral("slide-to-confirm-a11y"));
        m_button->setVariant(MvButtonVariant::dangerSoft);
        m_button->setSize(MvButtonSize::md);
        m_button->setExpand(true);
        m_button->setOnPressed([this] { activate(); });
        column->addWidget(m_button);
    }
}

MvSlideToConfirm::~MvSlideToConfirm() {
    // A coroutine may still be waiting for the current movement, which will not finish once the
    // animation is gone.
    if (m_running && !m_running->isCompleted()) m_running->complete();
}

QWidget *MvSlideToConfirm::track() const { return m_track; }

// Gives 0 while the animation does not exist yet, and keeps a value outside 0 to 1 from reaching
// the drawing and the threshold tests.
double MvSlideToConfirm::progress() const { return m_progress ? std::clamp(m_progress->value(), 0.0, 1.0) : 0; }

// At least 1, because dragUpdate() divides by it and a track without a layout may be narrower than
// its own height.
double MvSlideToConfirm::travel() const { return std::max(1, m_track->width() - kTrackHeight); }

// Only the change to armed gives a tick. Dragging back under the threshold and over it again gives
// another.
void MvSlideToConfirm::setArmed(bool value) {
    if (value == m_armed) return;
    m_armed = value;
    if (value) MvPlatformFeedback::haptic(this, MvHapticKind::selectionClick);
}

// Moves the thumb and returns a completion that fires when this movement ends, whether it arrives,
// is stopped or is replaced. The completion is therefore no proof of arrival, and a waiter that
// cares has to look for itself, as runHold() does with progress().
SharedCompletion<void> MvSlideToConfirm::animateProgress(double target, Duration duration, MvCurve curve) {
    // A new movement ends the one before it (its waiter goes on as if it had finished).
    if (m_running && !m_running->isCompleted()) {
        // Taken out of m_running before it is completed: the waiter that wakes up may start
        // another movement, and that one's entry must not be wiped.
        SharedCompletion<void> previous = *m_running;
        m_running.reset();
        previous.complete();
    }
    SharedCompletion<void> done;
    // Stored before the animation starts, so that a step reported from within animateTo() finds
    // it.
    m_running = done;
    m_progress->animateTo(target, duration, curve);
    // A movement without duration, as with reduced motion, can be over when animateTo() returns,
    // with no later step to report it. sameAs() makes sure that m_running still belongs to this
    // call before it is cleared.
    if (!m_progress->isRunning() && m_running && m_running->sameAs(done)) {
        m_running.reset();
        done.complete();
    }
    return done;
}

void MvSlideToConfirm::progressStepped() {
    // Runs on every animation step, and only a step that finds the animation stopped goes on to
    // wake the waiter.
    if (m_progress->isRunning() || !m_running || m_running->isCompleted()) return;
    SharedCompletion<void> finished = *m_running;
    m_running.reset();
    finished.complete();
}

void MvSlideToConfirm::stopProgress() {
    // Jumping to the present value halts the animation where the thumb is; a waiter left over
    // still has to be released below.
    m_progress->jumpTo(progress());
    if (m_running && !m_running->isCompleted()) {
        SharedCompletion<void> stopped = *m_running;
        m_running.reset();
        stopped.complete();
    }
}

void MvSlideToConfirm::dragStart() {
    if (m_completing) return;
    // The thumb may be sliding back from an earlier try, and the drag picks it up from where it
    // is.
    stopProgress();
    MvPlatformFeedback::haptic(this, MvHapticKind::lightImpact);
}

void MvSlideToConfirm::dragUpdate(double dx) {
    if (m_completing) return;
    // Pixels become a share of the travel: with a travel of 250, a step of 25 adds 0.1, taking
    // 0.85 to 0.95 and past a threshold of 0.9.
    m_progress->jumpTo(std::clamp(progress() + dx / travel(), 0.0, 1.0));
    setArmed(progress() >= m_options.threshold);
}

// A release past the threshold counts as confirmed, and runComplete() covers the rest of the way.
// Below it the thumb goes back, with a haptic only if it stood beyond 5 % of the travel.
void MvSlideToConfirm::dragEnd() {
    if (m_completing) return;
    if (progress() >= m_options.threshold) {
        activate();
        return;
    }
    detach(runReset(QPointer<MvSlideToConfirm>(this), progress() > 0.05));
}

void MvSlideToConfirm::holdStart() {
    if (m_completing) return;
    // Raised before the animation, because runHold() takes a cleared flag for an early release.
    m_holding = true;
    MvPlatformFeedback::haptic(this, MvHapticKind::lightImpact);
    // Only the missing part is timed, so the speed is the same from any starting point: caught at
    // 0.25 on its way back, a hold of 1200 ms needs 900. With reduced motion the thumb fills at
    // once, though the long press before it still has to be held.
    const double remaining = 1 - progress();
    const Duration full = MvMotion::reduced(this) ? Duration{0} : m_options.holdDuration;
    const auto span = std::chrono::duration_cast<Duration>(full * remaining);
    SharedCompletion<void> filled = animateProgress(1, span, MvCurve::linear);
    detach(runHold(QPointer<MvSlideToConfirm>(this), filled));
}

// Waits for the fill that holdStart() began. It is static and keeps a QPointer, so the control may
// be destroyed during the wait.
QCoro::Task<> MvSlideToConfirm::runHold(QPointer<MvSlideToConfirm> self, SharedCompletion<void> filled) {
    co_await filled;
    // Released early, or stopped by a drag: no completion.
    if (!self || !self->m_holding || self->progress() < 1) co_return;
    // Cleared first, so that the release still to come finds no hold and does not send the thumb
    // back.
    self->m_holding = false;
    self->activate();
}

void MvSlideToConfirm::holdEnd() {
    if (!m_holding) return;
    // Cleared before stopProgress() wakes runHold(), which reads the flag to tell a release from a
    // finished fill.
    m_holding = false;
    if (m_completing) return;
    stopProgress();
    detach(runReset(QPointer<MvSlideToConfirm>(this), true));
}

// Every way to confirm ends here: a drag past the threshold, a finished hold, a key, the extra
// button and a screen reader's press.
void MvSlideToConfirm::activate() {
    if (m_completing) return;
    detach(runComplete(QPointer<MvSlideToConfirm>(this)));
}

// Fills the track, runs the confirmation and brings the thumb back. m_completing is up until that
// return begins, so drags, holds and further activations are ignored while onConfirmed is pending,
// however long its dialog stays open.
QCoro::Task<> MvSlideToConfirm::runComplete(QPointer<MvSlideToConfirm> self) {
    if (!self || self->m_completing) co_return;
    self->m_completing = true;
    // Set directly, without setArmed(), whose selection tick would double the medium haptic that
    // follows.
    self->m_armed = true;
    MvPlatformFeedback::haptic(self, MvHapticKind::mediumImpact);
    SharedCompletion<void> filled =
        self->animateProgress(1, MvMotion::d(self, std::chrono::milliseconds(140)), MvCurve::easeOut);
    co_await filled;
    if (!self) co_return;
    std::exception_ptr failure;
    if (self->m_options.onConfirmed) {
        try {
            auto confirmed = self->m_options.onConfirmed();
            co_await std::move(confirmed);
        } catch (...) {
            // Kept for later: a catch block cannot contain co_await, and the thumb has to go back
            // before the error is passed on.
            failure = std::current_exception();
        }
    }
    // Removed meanwhile (the page moved on to its farewell): nothing animates back.
    if (self && self->isVisible()) {
        // Lowered before the slide back, so the thumb can be caught again on its way. When the
        // control is hidden instead, the flag stays up and a control about to be deleted cannot
        // confirm twice.
        self->m_completing = false;
        auto reset = runReset(self, false);
        co_await std::move(reset);
    }
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> MvSlideToConfirm::runReset(QPointer<MvSlideToConfirm> self, bool feedback) {
    if (!self) co_return;
    self->setArmed(false);
    if (feedback) MvPlatformFeedback::haptic(self, MvHapticKind::lightImpact);
    SharedCompletion<void> back =
        self->animateProgress(0, MvMotion::d(self, std::chrono::milliseconds(280)), MvCurve::easeOutCubic);
    // Also resumes when a new drag or hold interrupts the way back, so runComplete() does not hang
    // on it.
    co_await back;
}

// ---- AccountDeletionFinalDialog --------------------------------------------------------------------

QString AccountDeletionFinalDialog::phrase() { return QCoreApplication::translate("AccountDeletion", "DELETE ACCOUNT"); }

// Builds the fields once; what changes later goes through refresh(), which the last line calls to
// put the first state in place. The password field and its eye exist only when the summary asks
// for a password, so m_password is tested before it is used elsewhere.
AccountDeletionFinalDialog::AccountDeletionFinalDialog(ZidurezController *controller, AccountDeletionSummary summary,
                                                       QWidget *parent)
    : MvDialog(QCoreApplication::translate("AccountDeletion", "Permanently delete the account"), parent), m_controller(controller), m_summary(std::move(summary)) {
    setObjectName(QStringLiteral("account-delete-dialog"));
    setIcon(MvGlyphs::trash);
    setTone(MvTone::danger);
    setMaxWidth(440);
    const ZidurezPalette palette = ZidurezPalette::of(parent);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // The phrase never wraps: its blanks become non-breaking ones.
    auto *instruction = new QLabel(body);
    instruction->setObjectName(QStringLiteral("account-delete-instruction"));
    instruction->setTextFormat(Qt::RichText);
    instruction->setWordWrap(true);
    QString shown = phrase();
    shown.replace(u' ', QChar(0x00A0));
    // Its two colours are written into the text: written again in the palette of every theme change.
    mvOnThemeChange(instruction, [instruction, shown](const ZidurezPalette &palette) {
        // All four values go into one arg() call, so a percent sign in a translation is not taken
        // for a placeholder, and both texts are escaped because the label reads them as HTML.
        instruction->setText(QStringLiteral("<span style=\"color:%1\">%2</span><span style=\"color:%3; font-weight:700; "
                                            "letter-spacing:0.3px\">%4</span>")
                                 .arg(palette.textSecondary.name(), QCoreApplication::translate("AccountDeletion", "If you agree, type ").toHtmlEscaped(),
                                      palette.text.name(), shown.toHtmlEscaped()));
    });
    column->addWidget(instruction);

    const bool needsPassword = m_summary.requiresPassword;
    MvTextFieldOptions phraseOptions;
    phraseOptions.label = QCoreApplication::translate("AccountDeletion", "Confirmation phrase");
    phraseOptions.hint = phrase();
    phraseOptions.autofocus = true;
    phraseOptions.capitalization = MvCapitalization::characters;
    phraseOptions.inputAction = needsPassword ? MvInputAction::next : MvInputAction::done;
    phraseOptions.onChanged = [this](const QString &) { refresh(); };
    phraseOptions.onSubmitted = [this](const QString &) { phraseSubmitted(); };
    m_phrase = new MvTextField(phraseOptions, body);
    m_phrase->setObjectName(QStringLiteral("account-delete-phrase"));
    column->addWidget(m_phrase);

    if (needsPassword) {
        // The eye only flips the flag; refresh() applies it to the field.
        m_eye = accountPasswordEye(QStringLiteral("account-delete-password-toggle"), [this] {
            m_passwordHidden = !m_passwordHidden;
            refresh();
        });
        MvTextFieldOptions passwordOptions;
        passwordOptions.label = QCoreApplication::translate("AccountDeletion", "Current password");
        passwordOptions.helpText = QCoreApplication::translate("AccountDeletion", "Your account has a password: we ask for it to confirm it's you.");
        passwordOptions.obscure = true;
        passwordOptions.autofillHints = {QStringLiteral("password")};
        passwordOptions.capitalization = MvCapitalization::none;
        passwordOptions.inputAction = MvInputAction::done;
        passwordOptions.suffix = m_eye;
        passwordOptions.onChanged = [this](const QString &) { refresh(); };
        passwordOptions.onSubmitted = [this](const QString &) { submit(); };
        m_password = new MvTextField(passwordOptions, body);
        m_password->setObjectName(QStringLiteral("account-delete-password"));
        column->addWidget(m_password);
    }

    m_errorLabel = deletionLabel(QString(), MvText::small(QColor::fromRgba(kDeletionRed)), body, "account-delete-error");
    column->addWidget(m_errorLabel);
    auto *progress = new DeletionProgressBar(body);
    progress->setObjectName(QStringLiteral("account-delete-progress"));
    m_progress = progress;
    column->addWidget(m_progress);
    setBody(body);

    m_cancel = new MvButton(QCoreApplication::translate("AccountDeletion", "Cancel"));
    m_cancel->setObjectName(QStringLiteral("account-delete-cancel"));
    m_cancel->setVariant(MvButtonVariant::secondary);
    m_cancel->setSize(MvButtonSize::md);
    m_cancel->setOnPressed([this] {
        if (m_submitting) return;
        // -1 means cancel: the route carries an int, and showAccountDeletionFinalDialog() turns a
        // negative one into no outcome.
        if (MvDialogRoute *route = MvDialogRoute::of(this)) route->pop(QVariant(-1));
    });
    m_confirm = new MvButton(QCoreApplication::translate("AccountDeletion", "Delete account"));
    m_confirm->setObjectName(QStringLiteral("account-delete-confirm"));
    m_confirm->setVariant(MvButtonVariant::danger);
    m_confirm->setSize(MvButtonSize::md);
    m_confirm->setOnPressed([this] { submit(); });
    setActions({m_cancel, m_confirm});
    refresh();
}

// The typed phrase may have blanks around it but must otherwise match the translated phrase
// exactly, case included: " DELETE ACCOUNT " passes and "Delete account" does not. The password is
// only checked for being present, without trimming, since blanks may belong to it. The result is
// false while sending, which is what blocks a second submit.
bool AccountDeletionFinalDialog::ready() const {
    if (m_submitting) return false;
    if (m_phrase->text().trimmed() != phrase()) return false;
    return !m_summary.requiresPassword || (m_password && !m_password->text().isEmpty());
}

void AccountDeletionFinalDialog::phraseSubmitted() {
    // With the password still to type, Enter moves on to it.
    if (m_password && m_password->text().isEmpty()) {
        if (QWidget *editor = m_password->editor()) editor->setFocus(Qt::TabFocusReason);
        return;
    }
    // submit() tests ready() itself, so Enter with a wrong phrase does nothing.
    submit();
}

// Brings the controls in line with m_submitting, m_error and m_passwordHidden. Callers change
// those fields first and call this afterwards; a change without the call stays invisible.
void AccountDeletionFinalDialog::refresh() {
    m_phrase->setFieldEnabled(!m_submitting);
    if (m_password) {
        m_password->setFieldEnabled(!m_submitting);
        accountShowPassword(m_eye, m_password->lineEdit(), m_passwordHidden);
        m_eye->setActionEnabled(!m_submitting);
    }
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorLabel->setVisible(m_error.has_value());
    // The constructor stores a DeletionProgressBar here, which makes the cast valid.
    static_cast<DeletionProgressBar *>(m_progress)->setRunning(m_submitting);
    m_cancel->setActionEnabled(!m_submitting);
    m_confirm->setBusy(m_submitting);
    m_confirm->setLabel(m_submitting ? QCoreApplication::translate("AccountDeletion", "Deleting…") : QCoreApplication::translate("AccountDeletion", "Delete account"));
    // ready() is false while sending, so the second term keeps the button enabled in its busy
    // state. A press then ends in submit(), which returns.
    m_confirm->setActionEnabled(ready() || m_submitting);
}

void AccountDeletionFinalDialog::submit() {
    if (!ready()) return;
    // Set before the coroutine starts: from here on ready() is false, and a second Enter or click
    // is dropped.
    m_submitting = true;
    m_error.reset();
    refresh();
    std::optional<QString> password;
    if (m_summary.requiresPassword && m_password) password = m_password->text();
    // The phrase sent is the one from the summary, not the text typed: the user types the
    // translated phrase, and that is compared only here in the dialog.
    detach(runSubmit(QPointer<AccountDeletionFinalDialog>(this), m_controller, m_summary.confirmationPhrase, password));
}

// Sends the request and either closes the dialog with the outcome or gives it back to the user
// with an error. The texts are parameters by value, so they live in the coroutine frame and do not
// depend on the dialog.
QCoro::Task<> AccountDeletionFinalDialog::runSubmit(QPointer<AccountDeletionFinalDialog> self,
                                                    QPointer<ZidurezController> controller, QString confirmation,
                                                    std::optional<QString> password) {
    std::optional<AccountDeletionOutcome> outcome;
    std::exception_ptr failure;
    try {
        // Thrown inside the try, so a missing controller is shown in the dialog like any other
        // failure.
        if (!controller) throw ZidurezException(QCoreApplication::translate("AccountDeletion", "Sign in to delete your account."));
        auto remove = controller->deleteAccount(std::move(confirmation), std::move(password));
        outcome = co_await std::move(remove);
    } catch (...) {
        failure = std::current_exception();
    }
    // The dialog may be gone after the wait, and with it the place to show a result.
    if (!self) co_return;
    if (outcome) {
        // m_submitting stays set, so the closing dialog accepts no further submit or cancel.
        if (MvDialogRoute *route = MvDialogRoute::of(self)) route->pop(QVariant(int(*outcome)));
        co_return;
    }
    // What was typed stays in the fields; lowering the flag unlocks them for another try.
    self->m_submitting = false;
    self->m_error = accountErrorMessage(failure);
    self->refresh();
}

QCoro::Task<std::optional<AccountDeletionOutcome>> showAccountDeletionFinalDialog(QWidget *context,
                                                                                 ZidurezController *controller,
                                                                                 AccountDeletionSummary summary) {
    QPointer<ZidurezController> guard(controller);
    // The builder captures a guarded controller and its own copy of the summary, so it does not
    // rely on the caller's objects staying alive.
    MvDialogRoute::Builder builder = [guard, summary](MvDialogRoute &route) -> QWidget * {
        auto *dialog = new AccountDeletionFinalDialog(guard.data(), summary, &route);
        QPointer<AccountDeletionFinalDialog> d(dialog);
        QPointer<MvDialogRoute> r(&route);
        // Escape cancels, except while the deletion is being sent.
        MvPopGuard::install(&route, dialog, [d, r] {
            if (d && r && !d->submitting()) r->pop(QVariant(-1));
        });
        return dialog;
    };
    auto shown = showMvDialog<int>(context, builder, false);
    const std::optional<int> result = co_await std::move(shown);
    // No result and a negative one both count as cancelled. Real outcomes travel as their enum
    // number, so no enumerator may be negative.
    if (!result || *result < 0) co_return std::nullopt;
    co_return AccountDeletionOutcome(*result);
}

// ---- AccountDeletionPage ---------------------------------------------------------------------------

AccountDeletionPage::AccountDeletionPage(ZidurezController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller) {
    setObjectName(QStringLiteral("account-delete-page"));
    // Kept from the start, since later rebuilds take the name and the fallback email from here and
    // do not ask the controller again.
    if (controller) m_user = controller->user();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("account-delete-top-bar"));
    auto *barRow = new QHBoxLayout(bar);
    m_barRow = barRow;
    barRow->setContentsMargins(12, 10, 12, 10);
    barRow->setSpacing(8);
    m_back = new MvIconButton(MvGlyph{0xE048}, bar);
    m_back->setObjectName(QStringLiteral("account-delete-back"));
    m_back->setTone(MvTone::neutral);
    m_back->setOnPressed([this] { leave(); });
    barRow->addWidget(m_back);
    barRow->addWidget(deletionLabel(QCoreApplication::translate("AccountDeletion", "Delete account"), MvText::title(ZidurezPalette::of(parent).text), bar,
                                    "account-delete-title", 1),
                      1);
    outer->addWidget(bar);

    m_scroll = new QScrollArea(this);
    mvMakeBareScroll(m_scroll, QStringLiteral("account-delete-scroll"));
    m_scroll->setWidgetResizable(true);
    outer->addWidget(m_scroll, 1);
    // Comes last, because load() rebuilds the body at once and that needs the back button and the
    // scroll area.
    load();
}

AccountDeletionPage::~AccountDeletionPage() = default;

void AccountDeletionPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    clearWindowButtons();
}

void AccountDeletionPage::clearWindowButtons() {
    // The page covers the whole window, title strip included: its bar starts where the strip ends.
    const QWidget *top = window();
    // Where the page starts within the window, or 0 when it is the window itself. A page starting
    // 10 below the window's top has to leave room for the strip's height less 10, and one starting
    // below the strip for nothing.
    const int y = top && top != this ? mapTo(top, QPoint()).y() : 0;
    const int strip = std::max(0, MvMacTitleStrip::stripHeight - y);
    // Setting margins triggers a new layout, so they are touched only when the value changes.
    if (m_barRow->contentsMargins().top() != 10 + strip) m_barRow->setContentsMargins(12, 10 + strip, 12, 10);
}

QSize AccountDeletionPage::sizeHint() const {
    // The page covers the whole window.
    return parentWidget() ? parentWidget()->size() : QSize(800, 600);
}

void AccountDeletionPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // The content inside the scroll area does not fill its own background, so this colour shows
    // through it.
    p.fillRect(rect(), ZidurezPalette::of(this).background);
}

void AccountDeletionPage::load() {
    // After the deletion there is nothing more to load, and the farewell must stay.
    if (m_done) return;
    // The flags change before the rebuild, which then shows the progress bar; on a Retry this also
    // drops the old error.
    m_loading = true;
    m_error = nullptr;
    rebuild();
    detach(runLoad(QPointer<AccountDeletionPage>(this)));
}

// The code up to the first wait runs within load(), on a page that is alive; only after the wait
// can self be null, hence the check there.
QCoro::Task<> AccountDeletionPage::runLoad(QPointer<AccountDeletionPage> self) {
    std::optional<AccountDeletionSummary> summary;
    std::exception_ptr failure;
    try {
        if (!self->m_controller) throw ZidurezException(QCoreApplication::translate("AccountDeletion", "Sign in to delete your account."));
        auto loading = self->m_controller->loadAccountDeletionSummary();
        summary = co_await std::move(loading);
    } catch (...) {
        failure = std::current_exception();
    }
    // A result arriving for a closed page, or after the farewell is up, is dropped.
    if (!self || self->m_done) co_return;
    if (summary) self->m_summary = summary;
    self->m_error = failure;
    self->m_loading = false;
    self->rebuild();
}

// Replaces the whole body according to the state, tested in this order: done, loading, error,
// summary. The order matters for the farewell, because the summary is still set when m_done comes
// up. A change of these fields shows only after another call.
void AccountDeletionPage::rebuild() {
    m_back->setTooltip(m_done ? QCoreApplication::translate("AccountDeletion", "Close") : QCoreApplication::translate("AccountDeletion", "Back"));
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *centre = new QHBoxLayout(content);
    centre->setContentsMargins(20, 12, 20, 32);
    auto *column = new QWidget(content);
    column->setMaximumWidth(560);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    if (m_done) {
        layout->addStretch(1);
        layout->addWidget(farewell());
        layout->addStretch(1);
    } else if (m_loading) {
        auto *spinner = new DeletionProgressBar(column);
        spinner->setFixedWidth(120);
        spinner->setRunning(true);
        layout->addSpacing(40);
        layout->addWidget(spinner, 0, Qt::AlignHCenter);
        auto *text = deletionLabel(QCoreApplication::translate("AccountDeletion", "Preparing your account summary…"), MvText::body(palette.textSecondary), column,
                                   "account-delete-loading");
        text->setAlignment(Qt::AlignHCenter);
        layout->addWidget(text);
        layout->addStretch(1);
    } else if (m_error) {
        auto *panel = new DeletionPanel(column);
        panel->setObjectName(QStringLiteral("account-delete-load-error"));
        panel->column()->addWidget(deletionLabel(accountErrorMessage(m_error), MvText::body(QColor::fromRgba(kDeletionRed)),
                                                 panel, "account-delete-error-text"));
        auto *retry = new MvButton(QCoreApplication::translate("AccountDeletion", "Retry"), panel);
        retry->setObjectName(QStringLiteral("account-delete-retry"));
        retry->setVariant(MvButtonVariant::secondary);
        retry->setSize(MvButtonSize::md);
        retry->setOnPressed([this] { load(); });
        panel->column()->addWidget(retry, 0, Qt::AlignLeft);
        layout->addWidget(panel);
        layout->addStretch(1);
    } else if (m_summary) {
        layout->addWidget(summaryView(*m_summary));
        layout->addStretch(1);
    }
    centre->addStretch(0);
    centre->addWidget(column, 1);
    centre->addStretch(0);
    // The old body leaves hidden (a slide control still waiting on the final step sees it is gone)
    // and is deleted once the press that may have led here has finished.
    QWidget *old = m_scroll->takeWidget();
    // takeWidget() has released the old body. Left in place, it would be deleted by setWidget()
    // here and now, while the click handler of one of its buttons, such as Retry, may still be
    // running.
    m_scroll->setWidget(content);
    mvClearScrollBackground(m_scroll);
    m_body = content;
    // There is no old body on the first call, from the constructor.
    if (old) {
        old->hide();
        old->deleteLater();
    }
}

// Lists the consequences and ends with the slide control that leads on to the final step. The
// sections on shared groups and shared resources appear only when the summary has some.
QWidget *AccountDeletionPage::summaryView(const AccountDeletionSummary &summary) {
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("account-delete-summary"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    const QString name = m_user ? m_user->name().trimmed() : QString();
    // The address in the summary comes first, and the signed-in user's is the fallback.
    const QString email = !summary.email.isEmpty() ? summary.email : (m_user ? m_user->email() : QString());
    column->addWidget(deletionAccountCard(name, email, view));
    if (!summary.canDelete) {
        auto *admin = new DeletionNotice(MvGlyph{0xE158}, std::nullopt,
                                         QCoreApplication::translate("AccountDeletion", "Administrator accounts can't be deleted from the app. Write to %1.")
                                             .arg(supportEmailAddress()),
                                         {}, DeletionNoticeTone::neutral, view);
        admin->setObjectName(QStringLiteral("account-delete-admin"));
        column->addWidget(admin);
        // Returning here leaves out the slide control, so the final step cannot be reached from
        // this view.
        return view;
    }
    const Language language = deletionLanguage(this);
    auto *owned = new DeletionPanel(view);
    owned->setObjectName(QStringLiteral("account-delete-owned"));
    owned->column()->addWidget(deletionLabel(QCoreApplication::translate("AccountDeletion", "What will be deleted"), MvText::label(palette.text), owned));
    auto *counts = new QHBoxLayout;
    counts->setSpacing(8);
    counts->addWidget(deletionCount(MvGlyph{0xE1D0}, summary.tasks, QT_TRANSLATE_NOOP("AccountDeletion", "task"),
                                    QT_TRANSLATE_NOOP("AccountDeletion", "tasks"), language, owned), 1);
    counts->addWidget(deletionCount(MvGlyph{0xE0D7}, summary.groups, QT_TRANSLATE_NOOP("AccountDeletion", "group"),
                                    QT_TRANSLATE_NOOP("AccountDeletion", "groups"), language, owned), 1);
    counts->addWidget(deletionCount(MvGlyph{0xE0CC}, summary.documents, QT_TRANSLATE_NOOP("AccountDeletion", "document"),
                                    QT_TRANSLATE_NOOP("AccountDeletion", "documents"), language, owned), 1);
    owned->column()->addLayout(counts);
    owned->column()->addWidget(deletionLabel(
        QCoreApplication::translate("AccountDeletion", "Also: notes, tags, flashcards, reminders, AI memory and assistant connections."),
        MvText::small(palette.textSecondary), owned));
    column->addWidget(owned);

    if (!summary.sharedGroups.empty()) {
        QStringList items;
        for (const SharedGroupSummary &group : summary.sharedGroups) {
            const QString people = group.collaborators == 1 ? QCoreApplication::translate("AccountDeletion", "1 person")
                                                            : QCoreApplication::translate("AccountDeletion", "%1 people").arg(formatCount(group.collaborators, language));
            // Title and count go in with one arg() call: a group called "Top %2" keeps its name,
            // whereas chained calls would put the count into it. "Trip" with 3 collaborators gives
            // “Trip” · 3 people.
            items << QCoreApplication::translate("AccountDeletion", "“%1” · %2").arg(group.title, people);
        }
        auto *shared = new DeletionNotice(MvGlyph{0xE1A4}, QCoreApplication::translate("AccountDeletion", "Shared groups"),
                                          QCoreApplication::translate("AccountDeletion", "They will also be deleted for their collaborators, including the tasks "
                                                  "they added."),
                                          items, DeletionNoticeTone::danger, view);
        shared->setObjectName(QStringLiteral("account-delete-shared-groups"));
        column->addWidget(shared);
    }
    if (summary.sharedWithMe > 0) {
        // The singular has a sentence of its own, since swapping the number alone would leave "1
        // resources".
        const QString leave = summary.sharedWithMe == 1
                                  ? QCoreApplication::translate("AccountDeletion", "You'll leave 1 resource shared with you.")
                                  : QCoreApplication::translate("AccountDeletion", "You'll leave %1 resources shared with you.").arg(formatCount(summary.sharedWithMe, language));
        auto *withMe = new DeletionNotice(
            MvGlyph{0xE1A4}, std::nullopt,
            leave + QCoreApplication::translate("AccountDeletion", " Their content isn't deleted; your notes there stay without your profile."), {},
            DeletionNoticeTone::neutral, view);
        withMe->setObjectName(QStringLiteral("account-delete-shared-with-me"));
        column->addWidget(withMe);
    }
    column->addWidget(new DeletionNotice(MvGlyph{0xE0B2}, std::nullopt,
                                         QCoreApplication::translate("AccountDeletion", "Want to keep something? Copy or download your documents and tasks before "
                                                 "you continue: they can't be recovered afterwards."),
                                         {}, DeletionNoticeTone::neutral, view));
    column->addWidget(new DeletionNotice(MvGlyph{0xE10E}, std::nullopt,
                                         QCoreApplication::translate("AccountDeletion", "This device will sign out and erase the Zidurez data stored on it."), {},
                                         DeletionNoticeTone::neutral, view));
    auto *more = new MvButton(QCoreApplication::translate("AccountDeletion", "Learn more"), view);
    more->setObjectName(QStringLiteral("account-delete-learn-more"));
    more->setVariant(MvButtonVariant::ghost);
    more->setSize(MvButtonSize::sm);
    more->setIcon(MvGlyph{0xE0B9});
    // The button is the context of a task that nobody awaits here, so its handler refers to it
    // through a guarded pointer.
    QPointer<QWidget> moreGuard(more);
    more->setOnPressed([moreGuard] {
        if (moreGuard) detach(openLegalLink(moreGuard, legalPageUrl(QStringLiteral("/account/delete"))));
    });
    column->addWidget(more, 0, Qt::AlignLeft);
    column->addWidget(deletionLabel(QCoreApplication::translate("AccountDeletion", "Are you sure you want to delete your account?"), MvText::heading(palette.text),
                                    view, "account-delete-question"));
    MvSlideToConfirm::Options slide;
    slide.label = QCoreApplication::translate("AccountDeletion", "Slide to continue");
    slide.semanticLabel = QCoreApplication::translate("AccountDeletion", "Continue deleting the account");
    slide.semanticHint = QCoreApplication::translate("AccountDeletion", "Slide all the way, or press and hold, to continue");
    slide.buttonLabel = QCoreApplication::translate("AccountDeletion", "Continue");
    slide.threshold = 0.9;
    // The 500 ms of the long press come first, so from rest a hold takes about 1.7 s in all.
    slide.holdDuration = std::chrono::milliseconds(1200);
    QPointer<AccountDeletionPage> self(this);
    // The lambda is no coroutine itself: it copies the pointer into openFinalStep(), whose frame
    // owns it. The wait therefore does not depend on the options of a slide control that may be
    // deleted before it ends.
    slide.onConfirmed = [self] { return openFinalStep(self); };
    auto *control = new MvSlideToConfirm(slide, view);
    control->setObjectName(QStringLiteral("account-delete-slide"));
    column->addWidget(control);
    return view;
}

QCoro::Task<> AccountDeletionPage::openFinalStep(QPointer<AccountDeletionPage> self) {
    // Checked again here, so that the dialog does not depend on the view having left out the
    // control.
    if (!self || !self->m_summary || !self->m_summary->canDelete) co_return;
    auto shown = showAccountDeletionFinalDialog(self, self->m_controller, *self->m_summary);
    const std::optional<AccountDeletionOutcome> outcome = co_await std::move(shown);
    // On a cancel the task simply ends, and runComplete(), which waits for it, lets the thumb
    // slide back.
    if (!outcome || !self) co_return;
    MvPlatformFeedback::haptic(self, MvHapticKind::heavyImpact);
    // Both fields are set before the rebuild, which reads m_outcome through farewell(). The
    // rebuild also hides the slide control that started this, so runComplete() does not animate it
    // back.
    self->m_outcome = outcome;
    self->m_done = true;
    self->rebuild();
}

QWidget *AccountDeletionPage::farewell() {
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("account-delete-farewell"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 24, 0, 24);
    column->setSpacing(12);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    column->addWidget(new AccountGlyph(MvGlyphs::check, 40, QColor(), view, MvInk::accent), 0, Qt::AlignHCenter);
    // Only sessionEnded gets the cautious text; any other outcome is reported as a completed
    // deletion.
    const bool ended = m_outcome == AccountDeletionOutcome::sessionEnded;
    auto *title = deletionLabel(ended ? QCoreApplication::translate("AccountDeletion", "Your session ended") : QCoreApplication::translate("AccountDeletion", "Your account was deleted"),
                                MvText::display(palette.text), view, "account-delete-farewell-title");
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    // After a 401 the server never confirmed the deletion: the account may still exist.
    auto *text = deletionLabel(ended ? QCoreApplication::translate("AccountDeletion", "Your session ended and we erased the data on this device. If your account "
                                               "still exists, sign in and delete it again.")
                                     : QCoreApplication::translate("AccountDeletion", "We signed you out and erased the Zidurez data on this device. Thanks for "
                                               "using Zidurez."),
                               MvText::body(palette.textSecondary), view, "account-delete-farewell-text");
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);
    auto *exitButton = new MvButton(QCoreApplication::translate("AccountDeletion", "Exit"), view);
    exitButton->setObjectName(QStringLiteral("account-delete-exit"));
    exitButton->setVariant(MvButtonVariant::primary);
    exitButton->setSize(MvButtonSize::lg);
    exitButton->setOnPressed([this] { exit(); });
    column->addWidget(exitButton, 0, Qt::AlignHCenter);
    return view;
}

// Shared by the back button and Escape. After the deletion a plain pop would uncover the settings
// of an account that is gone, so the whole stack is closed instead.
void AccountDeletionPage::leave() {
    if (m_done) {
        exit();
        return;
    }
    if (MvDialogRoute *route = MvDialogRoute::of(this)) route->pop();
}

// Within the class this name hides the C library's exit(), so the calls above close routes and do
// not end the program.
void AccountDeletionPage::exit() {
    QWidget *top = window();
    if (!top) return;
    // Every route over the window goes (this page and the settings under it): the sign-in screen
    // is what remains.
    const QList<MvRouteBarrier *> routes = top->findChildren<MvRouteBarrier *>(Qt::FindDirectChildrenOnly);
    // isPopped() skips routes already on their way out, so none is popped twice.
    for (MvRouteBarrier *route : routes)
        if (!route->isPopped()) route->pop();
}

// Shows the page and finishes when its route closes, whichever way that happens; the caller learns
// no outcome.
QCoro::Task<> openAccountDeletion(QWidget *context, ZidurezController *controller) {
    if (!context) co_return;
    QPointer<ZidurezController> guard(controller);
    MvDialogRoute::Builder builder = [guard](MvDialogRoute &route) -> QWidget * {
        // With the controller gone the page still opens, and its load reports that a sign-in is
        // needed.
        auto *page = new AccountDeletionPage(guard.data(), &route);
        QPointer<AccountDeletionPage> p(page);
        // Escape takes the same path as the back button, so after the deletion it closes
        // everything too.
        MvPopGuard::install(&route, page, [p] { if (p) p->leave(); });
        return page;
    };
    auto shown = showMvDialog<bool>(context, builder, false);
    co_await std::move(shown);
}

} // namespace zidurez
