/*
 * Shows the earlier versions of a task or document in a dialog and puts a chosen version's content
 * back. The dialog keeps its state in a few fields; a step changes them and then builds the whole
 * body anew, picking one view in a fixed order: loading, load failure, confirmation, list, empty.
 * Loading and restoring run as detached coroutines that hold the dialog weakly and look again
 * after each wait, because it can be closed meanwhile. A restore passes from a row through the
 * confirmation to the repository, which sends it as the controller's guarded action; on success
 * the controller is refreshed and the dialog closes.
 */
#include "app/presentation/documents/resource_history.h"

#include "app/core/detach.h"
#include "app/core/errors.h"
#include "app/data/zidurez_exception.h"
#include "app/l10n/formatting.h"
#include "app/presentation/common/list_view_parts.h"
#include "app/presentation/documents/tag_manager_dialog.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_plain_label.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_toast.h"
#include "app/ui/mv_wrap_layout.h"
#include "app/ui/zidurez_palette.h"

#include <QAccessible>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace zidurez {

namespace {

// The top byte is alpha, which QColor::fromRgba reads, so this is an opaque red. It stays the same
// in every palette.
constexpr quint32 kHistoryErrorRed = 0xFFD0443A;
// The sizes of the kit's body, small and caption styles (MvText), which the dialog's texts take.
constexpr double kBodySize = 13.5;
constexpr double kSmallSize = 12.5;
constexpr double kCaptionSize = 11.5;

// The parent may be null, as for the Close button, which is handed to setActions instead of being
// placed in a layout here.
MvButton *historyButton(const QString &text, MvButtonVariant variant, MvButtonSize size, std::function<void()> run,
                        QWidget *parent) {
    auto *button = new MvButton(text, parent);
    button->setVariant(variant);
    button->setSize(size);
    button->setOnPressed(std::move(run));
    return button;
}

// A 20 px progress circle.
class HistorySpinner : public QWidget {
public:
    explicit HistorySpinner(QWidget *parent) : QWidget(parent), m_ticker(this) {
        setFixedSize(20, 20);
        m_ticker.setRunning(true);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The angle follows the environment's monotonic clock, not a counter kept here, so a
        // spinner built anew by a rebuild does not start over. Without an environment the time is
        // a constant zero.
        MvEnvironment *env = MvEnvironment::of(this);
        mvPaintSpinner(painter, QRectF(1, 1, 18, 18), ZidurezPalette::of(this).accent, 2,
                       env ? env->clock().monotonic() : Duration{0});
    }

private:
    MvTicker m_ticker;
};

// The restore as the controller's guarded action; a controller gone meanwhile restores nothing.
QCoro::Task<Json> guardedRestore(QPointer<ZidurezController> controller, QString key, QString path, Json body) {
    // This is a coroutine, so the exception does not leave the call itself: it comes out where the
    // task is awaited. A vanished controller therefore counts as a failed restore, never as a
    // silent success.
    if (!controller) throw StateError(QStringLiteral("No server client"));
    auto action = controller->performGuardedAction(std::move(key), std::move(path), std::move(body));
    co_return co_await std::move(action);
}

// Shared by the two ways a restore can fail without a message of its own: no update time to send,
// and an error that carries no usable text.
QString historyRestoreFailureText() {
    return ResourceHistoryDialog::tr("Couldn't restore; the item may have changed. Close and reopen the history.");
}

} // namespace

// Leaves the year out when it is the current one. Both sides are converted to local time before
// the years are compared: a version saved at 23:30 UTC on 31 December belongs to the new year for
// a reader at UTC+2, where it is 01:30 on 1 January.
QString formatVersionDate(const DateTime &savedAt, Language language) {
    const DateTime local = savedAt.toLocal();
    if (local.year() == DateTime::systemNow().toLocal().year()) return formatDayMonthTime(local, language);
    return formatShortDate(local, language, true) + QStringLiteral(", ") + formatTime(local, language);
}

ResourceHistoryDialog::ResourceHistoryDialog(Options options, QWidget *parent)
    : MvDialog(tr("Version history"), parent), m_options(std::move(options)) {
    setObjectName(QStringLiteral("resource-history-dialog"));
    // The history glyph of the icon font.
    setIcon(MvGlyph{0xE1F5});
    setTone(MvTone::violet);
    setMaxWidth(520);
    m_visible = m_options.pageSize;
    QPointer<ResourceHistoryDialog> self(this);
    // Must be created before reload(), because rebuild() uses m_close without a null check.
    m_close = historyButton(tr("Close"), MvButtonVariant::ghost, MvButtonSize::md, [self] {
        if (!self) return;
        if (MvDialogRoute *route = MvDialogRoute::of(self)) route->pop();
    }, nullptr);
    m_close->setObjectName(QStringLiteral("history-close"));
    setActions({m_close});
    reload();
}

Language ResourceHistoryDialog::language() const { return pageLanguageOf(this); }

// Serves both the first load and Retry. The flags are set before rebuild() so that the spinner is
// what gets drawn, and a pending choice or an old error is dropped so that neither shows up once
// the load ends.
void ResourceHistoryDialog::reload() {
    m_loading = true;
    m_loadFailed = false;
    m_restoreError.reset();
    m_pending.reset();
    rebuild();
    detach(loadStep(QPointer<ResourceHistoryDialog>(this)));
}

QCoro::Task<> ResourceHistoryDialog::loadStep(QPointer<ResourceHistoryDialog> self) {
    // A shared copy held by the coroutine keeps the repository alive during the wait, even if the
    // dialog and its options are destroyed.
    std::shared_ptr<ResourceHistoryRepository> repository = self->m_options.repository;
    // An empty page is the only sign of failure: a missing repository and any exception both leave
    // it empty and lead to the Retry view. A page with no versions is a success and shows the
    // empty text.
    std::optional<ResourceHistoryPage> page;
    try {
        if (repository) {
            auto loading = repository->load(self->m_options.type, self->m_options.id);
            page = co_await std::move(loading);
        }
    } catch (...) {
    }
    // The dialog may have been closed during the wait; no member may be touched before this check.
    if (!self) co_return;
    self->m_loading = false;
    if (page) {
        self->m_page = std::move(page);
        self->m_visible = self->m_options.pageSize;
    } else {
        self->m_loadFailed = true;
    }
    self->rebuild();
}

// The version is copied into m_pending before the rebuild, which replaces the list holding the
// pressed button. A set m_pending is what makes rebuild() show the confirmation instead of the
// list.
void ResourceHistoryDialog::choose(const ResourceVersion &version) {
    if (m_loading || m_restoring) return;
    m_pending = version;
    rebuild();
}

// Clears the error along with the choice; otherwise the failure of one version would appear in the
// panel of the next one chosen.
void ResourceHistoryDialog::cancelRestore() {
    if (m_restoring) return;
    m_pending.reset();
    m_restoreError.reset();
    rebuild();
}

void ResourceHistoryDialog::showMore() {
    // May run past the number of versions; rebuild() caps it.
    m_visible += m_options.pageSize;
    rebuild();
}

void ResourceHistoryDialog::confirmRestore() {
    if (!m_pending || m_restoring) return;
    // restoreStep dereferences both the page and its update time unchecked, so a restore must not
    // start without them.
    if (!m_page || !m_page->updatedAt) {
        m_restoreError = historyRestoreFailureText();
        rebuild();
        return;
    }
    // Set before the rebuild, so the new buttons come up disabled, and it also turns away a second
    // confirm, a cancel or another choice while the request runs.
    m_restoring = true;
    m_restoreError.reset();
    rebuild();
    detach(restoreStep(QPointer<ResourceHistoryDialog>(this)));
}

QCoro::Task<> ResourceHistoryDialog::restoreStep(QPointer<ResourceHistoryDialog> self) {
    std::shared_ptr<ResourceHistoryRepository> repository = self->m_options.repository;
    bool ok = false;
    // The server's refusal (a stale update time, a guard of the queue) says what happened; anything
    // else keeps the general text.
    std::optional<QString> refusal;
    try {
        if (repository) {
            // Sends the update time seen when the history was loaded, not a fresh one, so that a
            // change made since then can be noticed and refused.
            auto restore = repository->restore(self->m_options.type, self->m_options.id,
                                               self->m_pending->versionKey, *self->m_page->updatedAt);
            co_await std::move(restore);
            // Reached only when the awaited restore did not throw; a missing repository leaves ok
            // false and ends in the general failure text.
            ok = true;
        }
    } catch (const ZidurezException &error) {
        // A blank message is ignored, so the user gets the general text rather than an empty error
        // line.
        if (!error.message().trimmed().isEmpty()) refusal = error.message();
    } catch (...) {
    }
    if (!self) co_return;
    if (ok) {
        // The toast uses the dialog as its context, so it is shown before the route is popped.
        // m_restoring stays true on this path, which keeps further restores out until the dialog
        // is gone.
        if (self->m_options.onRestored) self->m_options.onRestored();
        MvToastOptions toast;
        toast.tone = MvTone::success;
        MvToast::show(self, tr("Content restored"), toast);
        if (MvDialogRoute *route = MvDialogRoute::of(self)) route->pop();
        co_return;
    }
    // m_pending is kept, so the confirmation stays open with the error and the user can try again
    // or cancel.
    self->m_restoring = false;
    self->m_restoreError = refusal.value_or(historyRestoreFailureText());
    self->rebuild();
}

std::optional<QString> ResourceHistoryDialog::actorText(const ResourceVersion &version,
                                                        const std::optional<QString> &currentUserId) {
    // A matching id wins over the name. With no current user id, a user's own version is shown by
    // name like anyone else's, and with no name either the part is left out.
    if (version.actorId && currentUserId && *version.actorId == *currentUserId) return tr("by you");
    if (version.actorName) return tr("by %1").arg(*version.actorName);
    return std::nullopt;
}

// An unknown status gives an empty string, which versionRow drops, so a new status value never
// appears untranslated. Both spellings of "in progress" are accepted.
QString ResourceHistoryDialog::statusText(const std::optional<QString> &status) {
    if (!status) return {};
    if (*status == QLatin1String("completed")) return tr("Completed");
    if (*status == QLatin1String("in_progress") || *status == QLatin1String("in-progress")) return tr("In progress");
    if (*status == QLatin1String("pending")) return tr("Pending");
    if (*status == QLatin1String("blocked")) return tr("Blocked");
    return {};
}

QWidget *ResourceHistoryDialog::versionRow(const ResourceVersion &version, QWidget *parent) {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    auto *row = new QFrame(parent);
    row->setObjectName(QStringLiteral("history-version-") + version.versionKey);
    row->setFrameShape(QFrame::StyledPanel);
    // The selector names this one frame. QLabel derives from QFrame, so a plain QFrame rule would
    // also draw the border around the labels inside.
    mvFollowStyleSheet(row, [name = row->objectName()](const ZidurezPalette &p) {
        return QStringLiteral("QFrame#%1 { border: 1px solid %2; border-radius: 8px; }").arg(name, p.border.name());
    });
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 10, 8, 10);
    layout->setSpacing(8);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    const QString date = formatVersionDate(version.savedAt, language());
    const QString title = version.title.trimmed().isEmpty() ? tr("Untitled") : version.title;
    QLabel *titleLabel = mvPlainLabel(title, 13, palette.text, row, 500);
    // Room for two lines plus 2 px: with a line spacing of 17 the limit is 36. A longer title is
    // cut off instead of stretching the row.
    titleLabel->setMaximumHeight(titleLabel->fontMetrics().lineSpacing() * 2 + 2);
    texts->addWidget(titleLabel);
    // Optional parts are added only when present, so no stray separator appears: "date · by you ·
    // Completed", or just the date.
    QStringList detail{date};
    if (const std::optional<QString> actor = actorText(version, m_options.currentUserId)) detail << *actor;
    if (const QString status = statusText(version.status); !status.isEmpty()) detail << status;
    QLabel *detailLabel = mvPlainLabel(detail.join(QStringLiteral(" · ")), kCaptionSize, palette.textFaint, row);
    detailLabel->setObjectName(QStringLiteral("history-detail"));
    detailLabel->setWordWrap(false);
    texts->addWidget(detailLabel);
    row->setAccessibleName(tr("Version from %1").arg(date));
    layout->addLayout(texts, 1);
    QPointer<ResourceHistoryDialog> self(this);
    // The button keeps its own copy, so it does not depend on a reference into the loaded page.
    const ResourceVersion chosen = version;
    MvButton *recover = historyButton(tr("Recover content"), MvButtonVariant::secondary, MvButtonSize::sm, [self, chosen] {
        if (self) self->choose(chosen);
    }, row);
    recover->setObjectName(QStringLiteral("history-recover-") + version.versionKey);
    recover->setActionEnabled(!m_loading && !m_restoring);
    layout->addWidget(recover, 0, Qt::AlignVCenter);
    return row;
}

// Draws only from the fields, so callers must change them first. The body starts without a parent
// and is handed over by setBody at the end; the widgets made here are its descendants.
void ResourceHistoryDialog::rebuild() {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    auto *body = new QWidget();
    body->setObjectName(QStringLiteral("history-body"));
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(mvPlainLabel(tr("Recover earlier content from periodic restore points, not every keystroke. "
                                      "Before restoring we also keep the current content."),
                                   kSmallSize, palette.textSecondary, body));
    layout->addSpacing(12);
    QPointer<ResourceHistoryDialog> self(this);
    if (m_loading) {
        layout->addSpacing(24);
        auto *spinner = new HistorySpinner(body);
        spinner->setObjectName(QStringLiteral("history-loading"));
        layout->addWidget(spinner, 0, Qt::AlignHCenter);
        layout->addSpacing(24);
    } else if (m_loadFailed) {
        QLabel *failed = mvPlainLabel(tr("Couldn't load the history."), kSmallSize, QColor::fromRgba(kHistoryErrorRed), body);
        failed->setObjectName(QStringLiteral("history-load-failed"));
        layout->addWidget(failed);
        layout->addSpacing(8);
        MvButton *retry = historyButton(tr("Retry"), MvButtonVariant::secondary, MvButtonSize::sm, [self] {
            if (self) self->reload();
        }, body);
        retry->setObjectName(QStringLiteral("history-retry"));
        layout->addWidget(retry, 0, Qt::AlignLeft);
    } else if (m_pending) {
        auto *panel = new QFrame(body);
        panel->setObjectName(QStringLiteral("history-confirm"));
        mvFollowStyleSheet(panel, [](const ZidurezPalette &p) {
            return QStringLiteral("QFrame#history-confirm { border: 1px solid %1; border-radius: 8px; }").arg(p.border.name());
        });
        auto *panelLayout = new QVBoxLayout(panel);
        panelLayout->setContentsMargins(14, 14, 14, 14);
        panelLayout->setSpacing(0);
        panelLayout->addWidget(mvPlainLabel(
            tr("Restore the content from before the change on %1? The title, status, permissions and links are not changed.")
                .arg(formatVersionDate(m_pending->savedAt, language())),
            kBodySize, palette.text, panel));
        if (m_restoreError) {
            panelLayout->addSpacing(8);
            QLabel *error = mvPlainLabel(*m_restoreError, kSmallSize, QColor::fromRgba(kHistoryErrorRed), panel);
            error->setObjectName(QStringLiteral("history-restore-error"));
            panelLayout->addWidget(error);
            // The error appears without the focus moving to it, so an alert is raised for screen
            // readers.
            QAccessibleEvent announce(error, QAccessible::Alert);
            QAccessible::updateAccessibility(&announce);
        }
        panelLayout->addSpacing(12);
        auto *buttons = new QWidget(panel);
        auto *wrap = new MvWrapLayout(buttons, 8, 8);
        wrap->setContentsMargins(0, 0, 0, 0);
        MvButton *cancel = historyButton(tr("Cancel"), MvButtonVariant::secondary, MvButtonSize::sm, [self] {
            if (self) self->cancelRestore();
        }, buttons);
        cancel->setObjectName(QStringLiteral("history-cancel"));
        cancel->setActionEnabled(!m_restoring);
        MvButton *confirm = historyButton(tr("Confirm restore"), MvButtonVariant::primary, MvButtonSize::sm, [self] {
            if (self) self->confirmRestore();
        }, buttons);
        confirm->setObjectName(QStringLiteral("history-confirm-restore"));
        // Busy and disabled both come from m_restoring, which is why starting and failing a
        // restore each need a rebuild.
        confirm->setBusy(m_restoring);
        confirm->setActionEnabled(!m_restoring);
        wrap->addWidget(cancel);
        wrap->addWidget(confirm);
        panelLayout->addWidget(buttons);
        layout->addWidget(panel);
    } else if (m_page && !m_page->versions.isEmpty()) {
        // Caps the count at what exists. With a page size of 10 and 25 versions, the list shows
        // 10, 20, then 25, while the button reads 15, then 5, then disappears.
        const int shown = std::min<int>(m_visible, int(m_page->versions.size()));
        for (int i = 0; i < shown; ++i) {
            layout->addWidget(versionRow(m_page->versions.at(i), body));
            layout->addSpacing(8);
        }
        const int rest = int(m_page->versions.size()) - shown;
        if (rest > 0) {
            // The loop has already left 8 px after the last row, so 6 - 8 = -2 brings the gap
            // above the button to 6.
            layout->addSpacing(6 - 8);
            MvButton *more = historyButton(tr("Show more (%1)").arg(rest), MvButtonVariant::ghost, MvButtonSize::sm,
                                           [self] {
                                               if (self) self->showMore();
                                           },
                                           body);
            more->setObjectName(QStringLiteral("history-show-more"));
            layout->addWidget(more, 0, Qt::AlignLeft);
        }
    } else {
        QLabel *empty = mvPlainLabel(tr("There are no earlier versions yet."), kSmallSize, palette.textFaint, body);
        empty->setObjectName(QStringLiteral("history-empty"));
        layout->addWidget(empty);
    }
    // The Close button outlives each body, so its state has to be set again here; it is disabled
    // while a restore runs.
    m_close->setActionEnabled(!m_restoring);
    setBody(body);
    // The route sizes the card to its body: a new body (the list after the spinner, the panel after
    // the list) takes its own height.
    refitDialog(this);
}

void ResourceHistoryDialog::changeEvent(QEvent *event) {
    MvDialog::changeEvent(event);
    // The labels were given plain colours from the palette when they were made, so a theme change
    // needs a new body to recolour them.
    if (event->type() == QEvent::PaletteChange) rebuild();
}

// Tells whether the history can be offered at all. The null check comes first because the later
// conditions call the controller, and an item whose creation is still pending is refused.
bool canShowResourceHistory(ZidurezController *controller, const QString &type, const QString &id, bool enabled) {
    if (!enabled || !controller) return false;
    if (type != QLatin1String("task") && type != QLatin1String("document")) return false;
    if (controller->isTaskWindow() || controller->isCreatePending(id)) return false;
    return controller->guardedApiClient() != nullptr;
}

QCoro::Task<> showResourceHistory(QWidget *context, ZidurezController *controller, QString id, QString type) {
    // Only the context, the controller and the client are checked here. The type, the task window
    // and a pending creation are left to canShowResourceHistory.
    if (!context || !controller) co_return;
    std::shared_ptr<ZidurezApiClient> client = controller->guardedApiClient();
    if (!client) co_return;
    ResourceHistoryDialog::Options options;
    QPointer<ZidurezController> actor(controller);
    options.repository = std::make_shared<ResourceHistoryRepository>(
        std::move(client), [actor](QString key, QString path, Json body) {
            return guardedRestore(actor, std::move(key), std::move(path), std::move(body));
        });
    options.type = type;
    options.id = id;
    // With no signed-in user the id stays empty and no version is marked "by you".
    if (controller->user()) options.currentUserId = controller->user()->id();
    QPointer<ZidurezController> owner(controller);
    options.onRestored = [owner] {
        if (owner) detach(owner->refresh());
    };
    // The options are captured by value, so the builder does not depend on this function's local
    // copy, and the dialog becomes a child of its route.
    auto shown = showMvDialog<bool>(context, [options](MvDialogRoute &route) -> QWidget * {
        return new ResourceHistoryDialog(options, &route);
    });
    co_await std::move(shown);
}

} // namespace zidurez
