/*
 * Offers contact suggestions under an email text field, in a panel that is part of the layout. A
 * text change starts a debounced lookup; its answer is stored with the query it belongs to, the
 * rows are rebuilt from that state, and sync() then shows or hides the panel. A generation
 * counter, raised by each new text and each choice, lets late answers be dropped. Keys reach the
 * panel through an event filter on the line edit, which keeps the focus throughout. Avatars load
 * their own pictures and show initials until one has been decoded.
 */
#include "app/presentation/task_tools/contact_autocomplete_field.h"

#include "app/core/detach.h"
#include "app/core/system_clock.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_tokens.h"
#include "app/ui/zidurez_palette.h"

#include <QBuffer>
#include <QFrame>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include <QCoreApplication>

namespace zidurez {

namespace {

// The texts of this file, in their own translation context.
class ContactAutocompleteTexts {
    Q_DECLARE_TR_FUNCTIONS(ContactAutocompleteTexts)
};

constexpr double kInset = 4;
constexpr double kGap = 4;
constexpr double kAvatar = 28;

// One row of the panel: an avatar (or the use-address icon), a title and an optional second line.
class SuggestionRow : public QWidget {
public:
    // Adding leading to the layout makes this row its parent, so callers may pass a widget created
    // without one. The second label exists only for a non-empty subtitle.
    SuggestionRow(QWidget *leading, const QString &title, const QString &subtitle, std::function<void()> onTap,
                  QWidget *parent)
        : QWidget(parent), m_onTap(std::move(onTap)) {
        // A click must not take the focus from the line edit: computeOpen() needs that focus, and
        // the panel would hide before the release arrives.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(8, 4, 8, 4);
        layout->setSpacing(10);
        layout->addWidget(leading);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        m_title = new QLabel(title, this);
        // Names and addresses come from data, so a title such as <b>x</b> is shown as typed and
        // not read as rich text.
        m_title->setTextFormat(Qt::PlainText);
        m_title->setObjectName(QStringLiteral("contact-suggestion-title"));
        texts->addWidget(m_title);
        if (!subtitle.isEmpty()) {
            m_subtitle = new QLabel(subtitle, this);
            m_subtitle->setTextFormat(Qt::PlainText);
            m_subtitle->setObjectName(QStringLiteral("contact-suggestion-subtitle"));
            texts->addWidget(m_subtitle);
        }
        layout->addLayout(texts, 1);
    }

    void setHighlighted(bool on) {
        m_highlighted = on;
        update();
    }
    bool highlighted() const { return m_highlighted; }
    QString title() const { return m_title->text(); }
    QString subtitle() const { return m_subtitle ? m_subtitle->text() : QString(); }

protected:
    void paintEvent(QPaintEvent *) override {
        if (!m_highlighted)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ZidurezPalette::of(this).accentSoft());
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    // Accepting the press keeps it from going on to the parent and makes the release come to this
    // row.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    // The tap counts on release and only while the pointer is still over the row, so dragging off
    // cancels it.
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    bool m_highlighted = false;
};

// The icon of the use-address row in its circle.
class UseIcon : public QWidget {
public:
    explicit UseIcon(QWidget *parent = nullptr) : QWidget(parent) { setFixedSize(int(kAvatar), int(kAvatar)); }

protected:
    void paintEvent(QPaintEvent *) override {
        const ZidurezPalette palette = ZidurezPalette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(palette.accentSoft());
        p.drawEllipse(QRectF(rect()));
        p.setPen(palette.accent);
        p.drawText(QRectF(rect()), Qt::AlignCenter, QStringLiteral("@"));
    }
};

} // namespace

// ---- ContactAvatar ----------------------------------------------------------------------------------

ContactAvatar::ContactAvatar(const ContactSuggestion &suggestion, double size, QWidget *parent)
    : QWidget(parent), m_initials(suggestion.initials()), m_size(size) {
    setObjectName(QStringLiteral("contact-avatar"));
    setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
    // Without a usable picture address no request is made and the initials stay.
    if (const std::optional<QUrl> url = pictureUrl(suggestion))
        fetch(*url);
}

ContactAvatar::~ContactAvatar() {
    // Aborting makes the reply emit finished(), which runs here while the object is still whole;
    // it clears m_reply and hands the reply over for deletion.
    if (m_reply)
        m_reply->abort();
}

QSize ContactAvatar::sizeHint() const { return QSize(int(std::ceil(m_size)), int(std::ceil(m_size))); }

// Accepts only absolute http or https addresses with a host. A bare path such as /a.png has
// neither scheme nor host and gives nullopt, as does a missing address.
std::optional<QUrl> ContactAvatar::pictureUrl(const ContactSuggestion &suggestion) {
    if (!suggestion.avatarUrl())
        return std::nullopt;
    const QUrl url(*suggestion.avatarUrl(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"https" && scheme != u"http"))
        return std::nullopt;
    return url;
}

// Gives a null image for empty or oversized data, a side of zero or less, a header without a
// readable size, or a failed read. Callers need only check isNull().
QImage ContactAvatar::decodePicture(const QByteArray &bytes, int side) {
    if (bytes.isEmpty() || bytes.size() > maxBytes || side <= 0)
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // The header's size decides before any pixel is allocated.
    if (!size.isValid() || size.width() > maxPixels || size.height() > maxPixels)
        return {};
    // The shorter edge becomes side and the longer one keeps the proportions: 400 by 200 with side
    // 28 decodes to 56 by 28. paintEvent() cuts off the surplus.
    reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatioByExpanding));
    const QImage image = reader.read();
    return image;
}

void ContactAvatar::fetch(const QUrl &url) {
    m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    // A picture requested over https may not be redirected down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(3);
    request.setTransferTimeout(15000);
    m_reply = m_network->get(request);
    QPointer<ContactAvatar> self(this);
    // The announced total stops a large download early; the received count covers replies that
    // announce no length or a wrong one.
    connect(m_reply, &QNetworkReply::downloadProgress, this, [self](qint64 received, qint64 total) {
        if (self && self->m_reply && (received > maxBytes || total > maxBytes))
            self->m_reply->abort();
    });
    connect(m_reply, &QNetworkReply::finished, this, &ContactAvatar::finished);
}

void ContactAvatar::finished() {
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    // Cleared before anything else, so neither the destructor nor a late progress signal touches a
    // finished reply. The reply is deleted later because its own signal is still running.
    m_reply = nullptr;
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError)
        return;
    const qreal ratio = devicePixelRatioF();
    // Reads one byte past the limit, so that a body that is too long fails the size check in
    // decodePicture() instead of being cut to an allowed length. The side is in device pixels to
    // stay sharp on dense screens.
    const QImage image = decodePicture(reply->read(maxBytes + 1), int(std::ceil(m_size * ratio)));
    if (image.isNull())
        return;
    m_picture = image;
    update();
    emit pictureChanged();
}

void ContactAvatar::paintEvent(QPaintEvent *) {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF circle(0, 0, m_size, m_size);
    if (!m_picture.isNull()) {
        QPainterPath clip;
        clip.addEllipse(circle);
        p.setClipPath(clip);
        // Cover the circle: the picture is centred and cut to a square.
        const QSizeF source = m_picture.size();
        const double side = std::min(source.width(), source.height());
        // A 56 by 28 picture gives a side of 28 and starts at x 14, so 14 pixels are dropped on
        // the left and on the right.
        const QRectF from((source.width() - side) / 2, (source.height() - side) / 2, side, side);
        p.drawImage(circle, m_picture, from);
        return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(palette.accentSoft());
    p.drawEllipse(circle);
    QFont font = this->font();
    font.setPointSizeF(10.08);
    font.setWeight(QFont::DemiBold);
    p.setFont(font);
    p.setPen(palette.accent);
    p.drawText(circle, Qt::AlignCenter, m_initials);
}

// ---- ContactAutocompleteField ------------------------------------------------------------------------

ContactAutocompleteField::ContactAutocompleteField(Options options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)) {
    setObjectName(QStringLiteral("contact-autocomplete-field"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(int(kGap));

    MvTextFieldOptions fieldOptions;
    fieldOptions.controller = m_options.textController;
    if (!m_options.label.isEmpty())
        fieldOptions.label = m_options.label;
    if (!m_options.hint.isEmpty())
        fieldOptions.hint = m_options.hint;
    fieldOptions.enabled = m_options.enabled;
    fieldOptions.maxLines = 1;
    fieldOptions.keyboardType = Qt::ImhEmailCharactersOnly;
    fieldOptions.inputAction = MvInputAction::done;
    fieldOptions.autofillHints = {QStringLiteral("email")};
    // The callbacks below are kept by other objects, so they hold a guarded pointer and do nothing
    // once this field is gone.
    QPointer<ContactAutocompleteField> self(this);
    fieldOptions.onSubmitted = [self](const QString &text) {
        if (!self)
            return;
        // Closing first also sets m_dismissed, so an answer still on its way cannot open the panel
        // after the text was submitted.
        self->close();
        if (self->m_options.onSubmitted)
            self->m_options.onSubmitted(text);
    };
    fieldOptions.onTapOutside = [self] {
        if (self)
            self->close();
    };
    m_field = new MvTextField(fieldOptions, this);
    layout->addWidget(m_field);

    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("contact-suggestions"));
    m_panel->setAccessibleName(ContactAutocompleteTexts::tr("Contact suggestions"));
    m_panel->setFocusPolicy(Qt::NoFocus);
    static_cast<QFrame *>(m_panel)->setFrameShape(QFrame::StyledPanel);
    auto *panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(m_panel);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list = new QWidget;
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(int(kInset), int(kInset), int(kInset), int(kInset));
    // Rows are stacked without gaps, because ensureVisible() takes row n to start at n times the
    // row height.
    m_rows->setSpacing(0);
    m_scroll->setWidget(m_list);
    panelLayout->addWidget(m_scroll);
    m_panel->hide();
    layout->addWidget(m_panel);

    // The filter sees keys before the line edit does, so onKey() can keep arrows, Enter and Escape
    // for the panel.
    if (QLineEdit *line = m_field->lineEdit())
        line->installEventFilter(this);
    // Also records the text already present, so that it does not count as a change.
    setTextController(m_field->controllerInUse());
}

ContactAutocompleteField::~ContactAutocompleteField() {
    m_debounce.reset();
    // The line edit is a child and is deleted only after this body, so its last events must no
    // longer reach this field.
    if (m_field && m_field->lineEdit())
        m_field->lineEdit()->removeEventFilter(this);
    disconnect(m_textConnection);
}

// Uses the clock of the surrounding environment when there is one, and otherwise a system clock
// that is created on first need and then kept. That late creation is why a const method casts its
// constness away.
Clock &ContactAutocompleteField::clock() const {
    if (MvEnvironment *env = MvEnvironment::of(this))
        return env->clock();
    auto *self = const_cast<ContactAutocompleteField *>(this);
    if (!self->m_ownClock)
        self->m_ownClock = std::make_unique<SystemClock>();
    return *self->m_ownClock;
}

void ContactAutocompleteField::setTextController(MvTextController *controller) {
    // The former controller is let go even when the new one is null; the field then follows no
    // controller's changes.
    disconnect(m_textConnection);
    if (!controller)
        return;
    m_lastText = controller->text();
    QPointer<ContactAutocompleteField> self(this);
    m_textConnection = connect(controller, &MvTextController::changed, this, [self] {
        if (self)
            self->onText();
    });
}

void ContactAutocompleteField::setFieldEnabled(bool enabled) {
    m_options.enabled = enabled;
    m_field->setFieldEnabled(enabled);
    // close() returns early when the panel was already dismissed, so sync() is called in either
    // case. After enabling again, a dismissed panel stays shut until the text changes, the focus
    // leaves or Down is pressed.
    if (!enabled)
        close();
    sync();
}

QString ContactAutocompleteField::query() const { return m_field->text().trimmed(); }

// Results count only while the trimmed text is exactly the query they answer: going from "ann" to
// "anna" hides the old rows at once, before the new answer is there. The limit is applied again
// here, and a negative one counts as zero.
std::vector<ContactSuggestion> ContactAutocompleteField::visibleSuggestions() const {
    const QString q = query();
    if (q.isEmpty() || m_resultsQuery != q)
        return {};
    std::vector<ContactSuggestion> out(m_results.begin(),
                                       m_results.begin() + std::min<size_t>(m_results.size(), size_t(std::max(0, m_options.limit))));
    return out;
}

// Offers the typed text itself when it is a valid address and no visible suggestion already has
// it, ignoring case.
std::optional<QString> ContactAutocompleteField::useEmail() const {
    const QString q = query();
    if (!isValidContactEmail(q))
        return std::nullopt;
    for (const ContactSuggestion &s : visibleSuggestions()) {
        if (s.email().compare(q, Qt::CaseInsensitive) == 0)
            return std::nullopt;
    }
    return q;
}

// The use-address row comes after the suggestions: with three of them and a valid new address
// there are four rows, and index 3 is the address. pick() and rebuild() rely on the same order.
int ContactAutocompleteField::rowCount() const { return int(visibleSuggestions().size()) + (useEmail() ? 1 : 0); }

double ContactAutocompleteField::rowHeight() const { return MvTokens::hRow(this) + 12; }

bool ContactAutocompleteField::hasFocus() const {
    return m_field->lineEdit() && m_field->lineEdit()->hasFocus();
}

// The one rule for an open panel. m_dismissed keeps it shut although the field has the focus and
// there are rows to show.
bool ContactAutocompleteField::computeOpen() const {
    return m_options.enabled && hasFocus() && !m_dismissed && rowCount() > 0;
}

void ContactAutocompleteField::onText() {
    const QString text = m_field->controllerInUse() ? m_field->controllerInUse()->text() : m_field->text();
    // A change signal without new text ends here. choose() depends on this: it sets m_lastText
    // before writing the address, so its own edit starts no lookup.
    if (text == m_lastText)
        return;
    m_lastText = text;
    if (m_options.onChanged)
        m_options.onChanged(text);
    m_debounce.reset();
    // From here on, answers to earlier texts are out of date and fetch() drops them.
    ++m_generation;
    m_dismissed = false;
    m_highlight = -1;
    const QString q = text.trimmed();
    if (!q.isEmpty() && m_options.suggestions) {
        QPointer<ContactAutocompleteField> self(this);
        const qint64 generation = m_generation;
        m_debounce = clock().singleShot(m_options.debounce, [self, q, generation] {
            if (!self)
                return;
            self->m_debounce.reset();
            // The source and limit are taken from the options when the timer fires, while the
            // query and generation are those of the keystroke that started it.
            detach(fetch(self, self->m_options.suggestions, q, generation, self->m_options.limit));
        });
    } else if (q.isEmpty()) {
        // Only an empty query clears the results. Otherwise they are kept but hidden by their
        // query, so returning to "ann" before "anna" is answered shows the old rows again.
        m_results.clear();
        m_resultsQuery.clear();
    }
    rebuild();
    sync();
}

// Takes its arguments by value and the field as a guarded pointer, because the coroutine can go on
// after the caller has returned and even after the field is deleted.
QCoro::Task<> ContactAutocompleteField::fetch(QPointer<ContactAutocompleteField> self, Suggestions source, QString query,
                                              qint64 generation, int limit) {
    std::vector<ContactSuggestion> answer;
    try {
        // Calling the source inside the try also covers one that throws before it returns a task.
        auto ask = source(query, limit);
        answer = co_await std::move(ask);
    } catch (...) {
        // A failed lookup only means no suggestions; the use-address row still shows.
        answer.clear();
    }
    // Checked after the wait, since the field may be gone or the text may have changed meanwhile.
    // The pointer test must come first, as the other two read through it.
    if (!self || generation != self->m_generation || self->query() != query)
        co_return;
    self->m_results = std::move(answer);
    self->m_resultsQuery = query;
    self->m_highlight = -1;
    self->rebuild();
    self->sync();
}

void ContactAutocompleteField::pick(int index) {
    // A copy of the list, which matters because choose() clears m_results while it still holds a
    // reference to the chosen entry.
    const std::vector<ContactSuggestion> visible = visibleSuggestions();
    if (index >= 0 && index < int(visible.size())) {
        choose(visible[size_t(index)]);
        return;
    }
    // The index just past the suggestions means the use-address row; other indexes are ignored.
    if (index == int(visible.size())) {
        if (const std::optional<QString> email = useEmail())
            choose(ContactSuggestion(std::nullopt, QString(), *email));
    }
}

void ContactAutocompleteField::choose(const ContactSuggestion &suggestion) {
    // Drops the waiting lookup and outdates any running one, so that no answer arrives for the
    // text that was just replaced.
    m_debounce.reset();
    ++m_generation;
    const QString address = suggestion.email();
    // Must precede setText(), or onText() would treat the address as typed, clear m_dismissed and
    // report the change a second time.
    m_lastText = address;
    if (MvTextController *controller = m_field->controllerInUse())
        controller->setText(address);
    else
        m_field->setText(address);
    if (QLineEdit *line = m_field->lineEdit())
        line->setCursorPosition(int(address.size()));
    m_results.clear();
    m_resultsQuery.clear();
    m_highlight = -1;
    // With the results cleared, a valid address would itself qualify for the use-address row and
    // leave the panel open right after the choice.
    m_dismissed = true;
    rebuild();
    sync();
    // Reported last, when the text, rows and panel already agree with the choice.
    if (m_options.onChanged)
        m_options.onChanged(address);
}

// Marks the panel dismissed even if it is not open at the moment, so a pending answer will not
// open it. Typing, leaving the field or pressing Down while rows exist lifts this.
void ContactAutocompleteField::close() {
    if (m_dismissed)
        return;
    m_dismissed = true;
    m_highlight = -1;
    rebuild();
    sync();
}

// Brings the panel in line with computeOpen() and reports only real changes. It has to follow each
// change to the focus, rows, enabled state or m_dismissed, because onKey() reads m_wasOpen as the
// current state.
void ContactAutocompleteField::sync() {
    const bool open = computeOpen();
    m_panel->setVisible(open);
    if (open == m_wasOpen)
        return;
    m_wasOpen = open;
    if (open) {
        // Keep the panel in view inside whatever scrolls around the field, once it is laid out.
        QPointer<ContactAutocompleteField> self(this);
        m_revealTimer = clock().singleShot(Duration{0}, [self] {
            if (!self)
                return;
            // Starts above this field, so the panel's own scroll area is never the one found. The
            // search ends at the nearest one.
            for (QWidget *up = self->parentWidget(); up; up = up->parentWidget()) {
                if (auto *area = qobject_cast<QScrollArea *>(up)) {
                    area->ensureWidgetVisible(self->m_panel, 0, 0);
                    break;
                }
            }
        });
    }
    if (m_options.onOpenChanged)
        m_options.onOpenChanged(open);
}

// Replaces all rows by new ones made from the current text, results and highlight. It does not
// decide visibility, so callers that may change that call sync() afterwards.
void ContactAutocompleteField::rebuild() {
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        // A tap on a row can lead here through pick() and choose() while that row is still
        // handling its mouse event, so the widget is deleted later. The closing stretch has no
        // widget and only its item is freed.
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    const std::vector<ContactSuggestion> visible = visibleSuggestions();
    const double h = rowHeight();
    QPointer<ContactAutocompleteField> self(this);
    int index = 0;
    for (const ContactSuggestion &s : visible) {
        // A named contact shows its address as the second line. One without a name shows the
        // address as title, followed by the pending text if it has no id, or by nothing if it has
        // one.
        const bool hasName = !s.name().isEmpty();
        QString subtitle;
        if (hasName)
            subtitle = s.email();
        else if (!s.id())
            subtitle = ContactAutocompleteTexts::tr("Pending invitation");
        const int at = index;
        auto *row = new SuggestionRow(new ContactAvatar(s, kAvatar), hasName ? s.name() : s.email(), subtitle,
                                      [self, at] {
                                          if (self)
                                              self->pick(at);
                                      },
                                      m_list);
        row->setObjectName(QStringLiteral("contact-suggestion-") + s.email());
        row->setAccessibleName(hasName ? s.name() + QStringLiteral(", ") + s.email() : s.email());
        row->setFixedHeight(int(h));
        row->setHighlighted(index == m_highlight);
        m_rows->addWidget(row);
        ++index;
    }
    // index now equals the number of suggestions, which pick() reads as the use-address row.
    if (const std::optional<QString> email = useEmail()) {
        const int at = index;
        auto *row = new SuggestionRow(new UseIcon, ContactAutocompleteTexts::tr("Use \"%1\"").arg(*email), ContactAutocompleteTexts::tr("Invite this email"),
                                      [self, at] {
                                          if (self)
                                              self->pick(at);
                                      },
                                      m_list);
        row->setObjectName(QStringLiteral("contact-suggestion-use"));
        row->setAccessibleName(ContactAutocompleteTexts::tr("Use email %1").arg(*email));
        row->setFixedHeight(int(h));
        row->setHighlighted(index == m_highlight);
        m_rows->addWidget(row);
    }
    m_rows->addStretch(1);
    const int count = rowCount();
    // With a row height of 48, two rows need 96 + 8 + 2 = 106. Six would need 298 and are held to
    // 4.5 * 48 + 8 = 224, and the rest scrolls. Taller rows meet the fixed cap of 240.
    const double panelHeight = std::min(std::min(4.5 * h + 8, 240.0), count * h + 2 * kInset + 2);
    m_panel->setFixedHeight(int(std::ceil(panelHeight)));
}

void ContactAutocompleteField::ensureVisible() {
    QPointer<ContactAutocompleteField> self(this);
    // Waits one turn of the event loop, because rebuild() has just replaced the rows and the
    // scroll range is not up to date yet. The highlight is tested again, as it may have been reset
    // by then.
    m_scrollTimer = clock().singleShot(Duration{0}, [self] {
        if (!self || self->m_highlight < 0)
            return;
        QScrollBar *bar = self->m_scroll->verticalScrollBar();
        const double h = self->rowHeight();
        // With rows of 48 and a viewport of 220, row 5 starts at 244 and ends at 292; from offset
        // 0 the bar moves to 292 - 220 + 4 = 76. A row already in full view moves nothing.
        const double top = self->m_highlight * h + kInset;
        const double visible = self->m_scroll->viewport()->height();
        const double offset = bar->value();
        if (top < offset)
            bar->setValue(int(std::max(top - kInset, 0.0)));
        else if (top + h > offset + visible)
            bar->setValue(int(std::min(top + h - visible + kInset, double(bar->maximum()))));
    });
}

// Returns true when the key is used up and must not reach the line edit.
bool ContactAutocompleteField::onKey(int key) {
    const int count = rowCount();
    if (!m_wasOpen) {
        // Down reopens a dismissed panel on its first row. Other keys pass through while it is
        // closed.
        if (key == Qt::Key_Down && m_dismissed && count > 0 && hasFocus()) {
            m_dismissed = false;
            m_highlight = 0;
            rebuild();
            sync();
            return true;
        }
        return false;
    }
    switch (key) {
    case Qt::Key_Down:
        // Stops at the last row instead of wrapping: with four rows, Down goes from none to 0 and
        // stays at 3. Up from no highlight starts at the last row and stops at 0.
        m_highlight = m_highlight < 0 ? 0 : std::min(m_highlight + 1, count - 1);
        rebuild();
        ensureVisible();
        return true;
    case Qt::Key_Up:
        m_highlight = m_highlight < 0 ? count - 1 : std::max(m_highlight - 1, 0);
        rebuild();
        ensureVisible();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter takes the highlighted row and is used up. Without a highlight the panel closes and
        // the key goes on to the line edit, so the typed text can still be submitted.
        if (m_highlight >= 0 && m_highlight < count) {
            pick(m_highlight);
            return true;
        }
        close();
        return false;
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_Tab:
        // Closes the panel but lets Tab go on to move the focus.
        close();
        return false;
    default:
        return false;
    }
}

bool ContactAutocompleteField::eventFilter(QObject *watched, QEvent *event) {
    if (m_field && watched == m_field->lineEdit()) {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (onKey(static_cast<QKeyEvent *>(event)->key()))
                return true;
            break;
        case QEvent::FocusOut:
            // Leaving the field forgets the dismissal, so the panel may open again when the focus
            // returns. sync() hides it now because the focus is gone.
            m_dismissed = false;
            sync();
            break;
        case QEvent::FocusIn:
            sync();
            break;
        default:
            break;
        }
    }
    // Focus events are only observed here and still reach the line edit.
    return QWidget::eventFilter(watched, event);
}

} // namespace zidurez
