/*
 * Gives the People pages their common life cycle. A change of state leads to rebuild(), which
 * retires the content widget and lets the derived class's build() fill a new one. Server calls
 * that change something run through act(), which holds m_busy from the call to the end of the
 * reload that may follow. Replies are used only while a CrmLive ticket, taken before the call, is
 * still live. Failures are turned into text by crmFailureText() and shown as a toast for an
 * action, or by crmLoadState() in place of the content.
 */
#include "app/presentation/people/crm_page.h"

#include "app/core/detach.h"
#include "app/core/errors.h"
#include "app/data/zidurez_exception.h"
#include "app/features/crm_repository.h"
#include "app/presentation/people/crm_common.h"
#include "app/presentation/settings/settings_sections.h"
#include "app/state/people/crm_vault_controller.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_toast.h"
#include "app/ui/zidurez_palette.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace zidurez {

namespace {

inline constexpr MvGlyph kCrmPageBackGlyph{0xE06E};

// A turning arc while a page waits for the server.
class CrmSpinner : public QWidget {
public:
    CrmSpinner(int size, bool accent, QWidget *parent) : QWidget(parent), m_accent(accent) {
        setFixedSize(size, size);
        m_turn.setInterval(40);
        connect(&m_turn, &QTimer::timeout, this, [this] {
            // 30 degrees every 40 ms make a full turn in 12 steps, or 480 ms; the modulo keeps the
            // angle from 0 to 330.
            m_degrees = (m_degrees + 30) % 360;
            update();
        });
        m_turn.start();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ZidurezPalette palette = ZidurezPalette::of(this);
        // At 22 pixels the inset is about 2.4 and the pen 2 wide, so the outer half of the stroke,
        // 1 pixel, stays inside the widget.
        const double inset = width() / 9.0;
        painter.setPen(QPen(m_accent ? palette.accent : palette.textSecondary, width() / 11.0, Qt::SolidLine, Qt::RoundCap));
        // QPainter counts in sixteenths of a degree, counter-clockwise; the minus sign makes the
        // arc turn clockwise, and 270 degrees leave a quarter open.
        painter.drawArc(QRectF(rect()).adjusted(inset, inset, -inset, -inset), -m_degrees * 16, 270 * 16);
    }

private:
    bool m_accent;
    QTimer m_turn;
    int m_degrees = 0;
};

} // namespace

// The pointer is thrown again because that is how the type of its exception can be told. A null
// pointer and a blank message both end at the generic text.
QString crmFailureText(std::exception_ptr error) {
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const ZidurezException &e) {
        if (!e.message().trimmed().isEmpty())
            return e.message();
    } catch (...) {
    }
    return CrmVaultController::genericFailureText();
}

// The number of the opening tells a reopened vault from the one that was asked: a ticket from
// opening 3 is dead in opening 4, although the phase is open again.
bool CrmLive::live() const {
    return page && vault && vault->phase() == CrmVaultPhase::open && vault->openingEpoch() == opening;
}

CrmLive CrmLive::of(QObject *page, CrmVaultController *vault) {
    CrmLive ticket;
    ticket.page = page;
    ticket.vault = vault;
    ticket.opening = vault ? vault->openingEpoch() : 0;
    return ticket;
}

SettingsText *crmLabel(const QString &text, const MvTextStyle &style, SettingsInk ink, int maxLines, QWidget *parent) {
    return new SettingsText(text, style, ink, maxLines, parent);
}

QString crmJoin(const QStringList &parts) {
    QStringList kept;
    for (const QString &part : parts)
        if (!part.isEmpty())
            kept.append(part);
    return kept.join(QStringLiteral(" · "));
}

QString crmUnreadable() { return QCoreApplication::translate("CrmCommon", "(could not be read)"); }

QWidget *crmLoading(QWidget *parent) {
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("crm-loading"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 16, 0, 16);
    row->addStretch(1);
    row->addWidget(crmSpinner(22, false, box));
    row->addStretch(1);
    return box;
}

QWidget *crmSpinner(int size, bool accent, QWidget *parent) { return new CrmSpinner(size, accent, parent); }

QWidget *crmLoadState(const std::optional<QString> &failure, const QString &key) {
    if (!failure)
        return crmLoading();
    auto *message = new CrmMessage(*failure, MvGlyphs::alertCircle, MvTone::danger);
    message->setObjectName(key);
    return message;
}

// Makes only the outer layout. build() is pure virtual here, so the first rebuild() has to come
// from the derived class's constructor.
CrmPage::CrmPage(CrmVaultController *vault, Clock *clock, QWidget *parent)
    : QWidget(parent), m_vault(vault), m_clock(clock) {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
}

QCoro::Task<> CrmPage::load() { co_return; }

void CrmPage::setNames(QHash<QString, QString> names) {
    if (names == m_names)
        return;
    m_names = std::move(names);
    // Without content the names are only stored; the first rebuild() picks them up.
    if (m_content)
        rebuild();
}

// Whatever build() makes hangs under m_content and goes with it, so state that must outlast a
// rebuild belongs in members of the page and not in its widgets.
void CrmPage::rebuild() {
    crmRetire(m_content);
    m_content = new QWidget(this);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    build(column);
    layout()->addWidget(m_content);
    // Shown by hand, because a child added to a parent that is already visible does not appear at
    // once by itself.
    m_content->show();
}

void CrmPage::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // Colours read during build() are read afresh this way. The check for content also keeps
    // build() from being called before the derived class has made its first content.
    if (event->type() == QEvent::PaletteChange && m_content)
        rebuild();
}

QCoro::Task<bool> CrmPage::act(CrmCall call, bool reload) {
    if (m_busy || !m_vault)
        co_return false;
    const CrmLive ticket = liveTicket();
    // Set before the first co_await, so that a second press meanwhile is turned away by the check
    // above.
    m_busy = true;
    rebuild();
    std::optional<QString> failure;
    try {
        auto task = m_vault->guard(call);
        co_await std::move(task);
    } catch (...) {
        failure = crmFailureText(std::current_exception());
    }
    // The page can be destroyed during any co_await, so its existence is checked after each one
    // before a member is touched.
    if (!ticket.page)
        co_return !failure;
    // m_busy stays set during the reload, so the buttons do not come back on top of the old data.
    if (!failure && reload && ticket.live()) {
        auto again = load();
        co_await std::move(again);
        if (!ticket.page)
            co_return true;
    }
    if (failure && ticket.live())
        toastFailure(*failure);
    // Cleared even when the vault has closed meanwhile; a page left busy would refuse every later
    // action.
    m_busy = false;
    rebuild();
    co_return !failure;
}

void CrmPage::toastFailure(const QString &message) {
    MvToastOptions options;
    options.tone = MvTone::danger;
    MvToast::show(this, message, options);
}

QString CrmPage::date(const std::optional<DateTime> &value) const {
    const DateTime now = m_clock ? m_clock->now() : DateTime::systemNow();
    return crmDate(value, crmLanguageOf(this), now);
}

QWidget *crmBackButton(const QString &key, std::function<void()> onBack) {
    auto *back = new MvIconButton(kCrmPageBackGlyph);
    back->setObjectName(key);
    back->setTooltip(QCoreApplication::translate("CrmCommon", "Back"));
    back->setOnPressed(std::move(onBack));
    return back;
}

} // namespace zidurez
