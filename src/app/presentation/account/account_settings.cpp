/*
 * Builds the legal links of the account forms and the Profile section of the settings. A link is
 * keyed by one letter, t or p, which gives its label and address, and a press on it ends in
 * openLegalLink: a coroutine that tries the system browser and falls back to the clipboard and a
 * toast. LegalNotice cuts its translated sentence at markers and lays out words and links as
 * separate widgets, so the sentence can wrap with live links in it. AccountDangerZone::offered
 * decides whether deletion can start, both when the button is enabled and again when it is
 * pressed. ProfileSettingsPanel::refresh reads the user from the controller and passes the refresh
 * on to the danger zone.
 */
#include "app/presentation/account/account_settings.h"

#include "app/core/detach.h"
#include "app/data/repository.h"
#include "app/platform/external_links.h"
#include "app/presentation/account/account_deletion.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_toast.h"
#include "app/ui/mv_wrap_layout.h"
#include "engine/engine.h"
#include "zidurez_build_config.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace zidurez {

namespace {


// Any letter other than t falls to the privacy policy. A third link would need its own case here,
// in legalLinkUrl, in the marker pattern of split() and in the object names LegalNotice gives its
// links.
QString legalLinkLabel(QChar link) {
    return link == u't' ? QCoreApplication::translate("AccountSettings", "Terms of Service") : QCoreApplication::translate("AccountSettings", "Privacy Policy");
}

QUrl legalLinkUrl(QChar link) { return legalPageUrl(link == u't' ? QStringLiteral("/terms") : QStringLiteral("/privacy")); }

// A word of the notice's plain text, trailing space kept, in the small faint style.
class LegalNoticeWord : public QWidget {
public:
    // The object name is the same for all the words of a notice, so a lookup by name matches many
    // widgets.
    LegalNoticeWord(QString text, QWidget *parent) : QWidget(parent), m_text(std::move(text)) {
        setObjectName(QStringLiteral("legal-notice-text"));
    }
    QString text() const { return m_text; }
    // Measures with the font paintEvent draws with; the colour has no part in the size, so an
    // empty one will do. The advance counts the trailing blank, which is what keeps neighbouring
    // words apart. Rounding up avoids clipping: an advance of 31.2 gives a width of 32.
    QSize sizeHint() const override {
        const QFontMetricsF fm(MvText::small(QColor()).font(this, font()));
        return QSize(int(std::ceil(fm.horizontalAdvance(m_text))), int(std::ceil(fm.height())) + 2);
    }

protected:
    // The palette is read at paint time, so a repaint is enough to pick up changed colours.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        const ZidurezPalette palette = ZidurezPalette::of(this);
        p.setFont(MvText::small(palette.textFaint).font(this, font()));
        p.setPen(palette.textFaint);
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, m_text);
    }

private:
    QString m_text;
};

} // namespace

// The path replaces whatever path the site setting has, and its query and fragment are dropped: a
// setting that ends in "/app?x=1" asked for "/terms" gives an address that ends in "/terms". The
// setting is trimmed first, so blanks around it don't end up in the URL.
QUrl legalPageUrl(const QString &path) {
    QUrl url(QString::fromUtf8(build::kSiteUrl).trimmed());
    url.setPath(path);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

QString supportEmailAddress() { return QString::fromUtf8(build::kSupportEmail); }

// The URL is taken by value so that the coroutine keeps its own copy across the wait. The context
// is a raw pointer and must not be touched after co_await; from there on `alive` and `overlay`
// stand in for it.
QCoro::Task<> openLegalLink(QWidget *context, QUrl url) {
    // What the toast needs is taken before waiting: the page may be gone when the answer comes.
    QPointer<QWidget> alive(context);
    QPointer<QWidget> overlay = context ? MvEnvironment::overlayOf(context) : nullptr;
    const ZidurezPalette palette = ZidurezPalette::of(context);
    const QString address = url.toString();
    bool opened = false;
    AppContext *app = context ? AppContext::of(context) : nullptr;
    // With no context, app or engine the browser isn't tried: `opened` stays false and the address
    // goes to the clipboard as after a failed attempt.
    if (app && app->engine()) {
        try {
            // Both the links object and the task are locals of this block, so they stay alive in
            // the coroutine's frame until the answer is in.
            const ExternalLinks links(app->engine()->messenger());
            auto opening = links.open(address);
            opened = co_await std::move(opening);
        } catch (...) {
            // A throw counts as "not opened" and takes the fallback below. The callers detach this
            // task, so nobody awaits it to handle an exception.
            opened = false;
        }
    }
    if (opened) co_return;
    // Copying comes before the check for a surviving widget, so the user has the address even when
    // no toast can be shown.
    if (QClipboard *clipboard = QGuiApplication::clipboard()) clipboard->setText(address);
    // The toast goes to the pressed widget if it still exists, else to the overlay found before
    // the wait. With both gone the coroutine ends silently.
    QWidget *where = alive ? alive.data() : overlay.data();
    if (!where) co_return;
    MvToastOptions options;
    options.overlay = overlay;
    options.palette = palette;
    MvToast::show(where, QCoreApplication::translate("AccountSettings", "We couldn’t open the browser. We copied the link: ") + address, options);
}

// ---- LegalLinks ------------------------------------------------------------------------------------

LegalLinks::LegalLinks(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("legal-links"));
    auto *wrap = new MvWrapLayout(this, 8, 8);
    wrap->setContentsMargins(0, 0, 0, 0);
    // The buttons are added in this order, privacy first. The key becomes the button's object name
    // and the letter selects label and address.
    const struct {
        const char *key;
        QChar link;
        MvGlyph icon;
    } entries[] = {{"legal-privacy", u'p', MvGlyph{0xE1FF}}, {"legal-terms", u't', MvGlyph{0xE212}}};
    for (const auto &entry : entries) {
        auto *button = new MvButton(legalLinkLabel(entry.link), this);
        button->setObjectName(QString::fromLatin1(entry.key));
        button->setVariant(MvButtonVariant::ghost);
        button->setSize(MvButtonSize::sm);
        button->setIcon(entry.icon);
        // The button is its own context for the toast. The address is worked out once, here, and
        // the handler keeps a copy.
        QPointer<QWidget> self(button);
        const QUrl url = legalLinkUrl(entry.link);
        button->setOnPressed([self, url] { if (self) detach(openLegalLink(self, url)); });
        wrap->addWidget(button);
    }
}

// ---- LegalNotice -----------------------------------------------------------------------------------

LegalInlineLink::LegalInlineLink(const QString &label, std::function<void()> onTap, QWidget *parent)
    : MvPressable(parent), m_label(label) {
    // paintSurface draws the text by hand, so the base class knows the label only through this
    // call.
    setSemanticsLabel(label);
    setCursorShape(Qt::PointingHandCursor);
    setPressedScale(1);
    setOnTap(std::move(onTap));
}

// The weight of 600 has to match paintSurface, or the bold text would be wider than the room asked
// for. The underline is left out because it doesn't change the advance, so hovering never shifts
// the sentence.
QSize LegalInlineLink::sizeHint() const {
    QFont font = MvText::small(QColor(), 600).font(this, this->font());
    const QFontMetricsF fm(font);
    return QSize(int(std::ceil(fm.horizontalAdvance(m_label))) + 1, int(std::ceil(fm.height())) + 2);
}

void LegalInlineLink::paintSurface(QPainter &p, const QRectF &rect, const MvPressState &state) {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    QFont font = MvText::small(palette.accent, 600).font(this, this->font());
    // Keyboard focus underlines the link just as the pointer does, which shows which of the two
    // links a key press would open.
    font.setUnderline(state.hovered || state.focusVisible);
    p.setFont(font);
    p.setPen(palette.accent);
    p.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, m_label);
}

// The markers stand in for the names until the sentence has been translated. Since each carries
// its letter, a translation may put %2 before %1 and the links still lead to the right pages.
QString LegalNotice::localizedTemplate() {
    // Each link is a marker of NUL, a letter and NUL in the sentence: t the terms, p the privacy policy.
    const QChar nul(0);
    //: %1 is the link "Terms of Service", %2 the link "Privacy Policy".
    return QCoreApplication::translate("AccountSettings", "By continuing you agree to the %1 and the %2.")
        .arg(QString(nul) + u't' + nul, QString(nul) + u'p' + nul);
}

QList<LegalNotice::Piece> LegalNotice::split(const QString &templ) {
    // Only t or p between two NULs counts as a marker; any other use of NUL stays in the plain
    // text.
    static const QRegularExpression marker(QStringLiteral("\\x{0000}([tp])\\x{0000}"));
    QList<Piece> pieces;
    qsizetype at = 0;
    // Adds the text from `at` up to `end`. The range is empty when a marker opens the template or
    // directly follows another, and then no piece is added.
    auto plain = [&](qsizetype end) {
        if (end > at) pieces.append(Piece{templ.mid(at, end - at), QChar()});
    };
    for (auto it = marker.globalMatch(templ); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        plain(match.capturedStart());
        // The group matches exactly one letter, so at(0) is valid. The letter is what sets a link
        // apart from plain text, whose `link` is null.
        pieces.append(Piece{QString(), match.captured(1).at(0)});
        at = match.capturedEnd();
    }
    // The text after the last marker, or the whole template when it has none.
    plain(templ.size());
    return pieces;
}

// Turns the pieces into widgets in sentence order and builds m_sentence alongside, so sentence()
// gives the text as it reads on screen. The language is fixed at this point: labels and template
// are translated once.
LegalNotice::LegalNotice(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("legal-notice"));
    auto *wrap = new MvWrapLayout(this, 0, 2);
    wrap->setContentsMargins(0, 0, 0, 0);
    wrap->setRowAlignment(Qt::AlignHCenter);
    for (const Piece &piece : split(localizedTemplate())) {
        if (!piece.link.isNull()) {
            const QString label = legalLinkLabel(piece.link);
            // The guard and the toast's context are the whole notice here, not the single link.
            QPointer<QWidget> self(this);
            const QUrl url = legalLinkUrl(piece.link);
            auto *link = new LegalInlineLink(label, [self, url] { if (self) detach(openLegalLink(self, url)); }, this);
            link->setObjectName(piece.link == u't' ? QStringLiteral("legal-notice-terms") : QStringLiteral("legal-notice-privacy"));
            // The list holds plain pointers in the order of the translated sentence; the widgets
            // belong to the notice as its children.
            m_links.append(link);
            wrap->addWidget(link);
            m_sentence += label;
            continue;
        }
        m_sentence += piece.text;
        // Words wrap one by one; each keeps the blank after it, so the sentence keeps its spaces.
        static const QRegularExpression word(QStringLiteral("[^ ]+ *| +"));
        // Between them the two alternatives take in every character, so nothing of the text is
        // lost. The piece " and the " gives " ", "and " and "the ": its leading blank becomes a
        // word of its own and keeps the distance to the link before it.
        for (auto it = word.globalMatch(piece.text); it.hasNext();)
            wrap->addWidget(new LegalNoticeWord(it.next().captured(0), this));
    }
}

QString LegalNotice::sentence() const { return m_sentence; }

// The wrap layout knows how many rows a width needs, so the question is handed on to it; narrower
// means more rows and a greater height.
int LegalNotice::heightForWidth(int width) const { return layout()->heightForWidth(width); }

QSize LegalNotice::sizeHint() const { return layout()->sizeHint(); }

// ---- AccountDangerZone -----------------------------------------------------------------------------

bool AccountDangerZone::offered(ZidurezController *controller, bool demo) {
    // The order matters: the controller is tested before it is used, so a null one simply gives
    // false. The demo flag comes first and rules deletion out whatever the controller holds.
    return !demo && controller && controller->repository().accountApi() != nullptr && controller->user().has_value();
}

AccountDangerZone::AccountDangerZone(ZidurezController *controller, bool demo, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_demo(demo) {
    setObjectName(QStringLiteral("account-danger-zone"));
    auto *column = settingsColumn(this, 6);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new SettingsText(QCoreApplication::translate("AccountSettings", "Delete account"), MvText::body(QColor(), 600), SettingsInk::text, 0, this));
    MvTextStyle line = MvText::small(QColor());
    line.size = 12;
    // Created empty; refresh() at the end of the constructor picks the text.
    m_description = new SettingsText(QString(), line, SettingsInk::secondary, 0, this);
    m_description->setObjectName(QStringLiteral("account-delete-description"));
    column->addWidget(m_description);
    m_button = new MvButton(QCoreApplication::translate("AccountSettings", "Delete account"), this);
    m_button->setObjectName(QStringLiteral("account-delete-open"));
    m_button->setVariant(MvButtonVariant::dangerSoft);
    m_button->setSize(MvButtonSize::md);
    m_button->setIcon(MvGlyphs::trash);
    QPointer<AccountDangerZone> self(this);
    m_button->setOnPressed([self] {
        // Asked again at the press, because the user or the controller may have gone since the
        // last refresh() enabled the button.
        if (self && offered(self->m_controller, self->m_demo)) detach(openAccountDeletion(self, self->m_controller));
    });
    column->addWidget(m_button, 0, Qt::AlignLeft);
    refresh();
}

// Nothing here listens to the controller, so the owner has to call this after a change of user.
// Text and button come from a single answer of offered() and can't disagree.
void AccountDangerZone::refresh() {
    const bool enabled = offered(m_controller, m_demo);
    m_description->setTextIfChanged(enabled ? QCoreApplication::translate("AccountSettings", "Deletes your account and everything you own. This can't be undone.")
                                            : QCoreApplication::translate("AccountSettings", "The demo account can't be deleted."));
    m_button->setActionEnabled(enabled);
}

// ---- Profile ---------------------------------------------------------------------------------------

ProfileSettingsPanel::ProfileSettingsPanel(ZidurezController *controller, bool demo, QWidget *parent)
    : SettingsPanel(parent), m_controller(controller), m_demo(demo) {
    setObjectName(QStringLiteral("settings-section-8"));
    auto *column = settingsColumn(this, 18);
    column->setContentsMargins(0, 0, 0, 0);

    auto *profile = new SettingsBox(this);
    profile->setObjectName(QStringLiteral("settings-profile-card"));
    MvTextStyle heading = MvText::body(QColor(), 600);
    heading.size = 20;
    profile->add(new SettingsText(QCoreApplication::translate("AccountSettings", "Profile"), heading, SettingsInk::text, 0, profile));
    m_name = new SettingsText(QString(), MvText::body(QColor()), SettingsInk::text, 0, profile);
    m_name->setObjectName(QStringLiteral("settings-profile-name"));
    profile->add(m_name);
    m_email = new SettingsText(QString(), MvText::body(QColor()), SettingsInk::secondary, 0, profile);
    m_email->setObjectName(QStringLiteral("settings-profile-email"));
    profile->add(m_email);
    m_state = new SettingsText(QString(), MvText::small(QColor()), SettingsInk::secondary, 0, profile);
    m_state->setObjectName(QStringLiteral("settings-profile-state"));
    profile->add(m_state);
    column->addWidget(profile);

    auto *legal = new SettingsBox(this);
    legal->setObjectName(QStringLiteral("settings-legal-card"));
    legal->add(settingsBoxTitle(QCoreApplication::translate("AccountSettings", "Legal information"),
                                QCoreApplication::translate("AccountSettings", "How we handle your data, and the terms of use for Zidurez."), legal));
    legal->add(new LegalLinks(legal));
    column->addWidget(legal);

    auto *account = new SettingsBox(this);
    m_danger = new AccountDangerZone(controller, demo, account);
    account->add(m_danger);
    column->addWidget(account);
    // Takes up the spare height below, so the boxes stay together at the top.
    column->addStretch(1);
    // Has to come last: refresh() uses the three labels and m_danger without null checks. Called
    // from a constructor, it runs this class's version even if a subclass overrides it.
    refresh();
}

// Without a controller or a user, name and email are cleared, so nothing of a previous account
// stays on screen.
void ProfileSettingsPanel::refresh() {
    const std::optional<ZidurezUser> user = m_controller ? m_controller->user() : std::nullopt;
    m_name->setTextIfChanged(user ? user->name() : QString());
    m_email->setTextIfChanged(user ? user->email() : QString());
    // Offline still reads "Active session": the General section reports the connection.
    m_state->setTextIfChanged(m_demo ? QCoreApplication::translate("AccountSettings", "Demo account") : QCoreApplication::translate("AccountSettings", "Active session"));
    // Passed on so that the delete button follows the same change of user as the labels above.
    m_danger->refresh();
}

} // namespace zidurez
