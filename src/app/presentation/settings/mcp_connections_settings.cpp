#include "app/presentation/settings/mcp_connections_settings.h"

#include "app/core/detach.h"
#include "app/data/zidurez_exception.h"
#include "app/l10n/formatting.h"
#include "app/presentation/common/list_view_parts.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_chip.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_pressable.h"
#include "app/ui/mv_select.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_text_run.h"
#include "app/ui/mv_toast.h"
#include "app/ui/mv_toggle.h"
#include "app/ui/mv_wrap_layout.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace zidurez {

namespace {

QString mcpTx(const char *source) { return QCoreApplication::translate("McpConnectionsSettings", source); }

constexpr MvGlyph kMcpCopyGlyph{0xE09E};
constexpr MvGlyph kMcpCopiedGlyph{0xE06C};
constexpr MvGlyph kMcpAddGlyph{0xE13D};
constexpr MvGlyph kMcpRefreshGlyph{0xE144};
constexpr MvGlyph kMcpEmptyGlyph{0xE158};
constexpr MvGlyph kMcpOAuthGlyph{0xE1FF};
constexpr MvGlyph kMcpTokenGlyph{0xE181};
constexpr MvGlyph kMcpCreatedGlyph{0xE226};
constexpr int kMcpNameLimit = 80;

struct McpScopeEntry {
    const char *scope;
    const char *label;
    const char *description;
};

const QList<McpScopeEntry> &mcpScopeTexts() {
    static const QList<McpScopeEntry> list = {
        {"read", QT_TRANSLATE_NOOP("McpConnectionsSettings", "Read"),
         QT_TRANSLATE_NOOP("McpConnectionsSettings", "View tasks, documents, groups, sprints, roadmaps, portals and memories.")},
        {"tasks:write", QT_TRANSLATE_NOOP("McpConnectionsSettings", "Tasks"),
         QT_TRANSLATE_NOOP("McpConnectionsSettings", "Create and update tasks and subtasks.")},
        {"documents:write", QT_TRANSLATE_NOOP("McpConnectionsSettings", "Documents"),
         QT_TRANSLATE_NOOP("McpConnectionsSettings", "Create and edit documents.")},
        {"groups:write", QT_TRANSLATE_NOOP("McpConnectionsSettings", "Groups"),
         QT_TRANSLATE_NOOP("McpConnectionsSettings", "Create and update task groups.")},
        {"cards:write", QT_TRANSLATE_NOOP("McpConnectionsSettings", "Cards"),
         QT_TRANSLATE_NOOP("McpConnectionsSettings", "Create, edit, sort and review shared cards.")},
        {"sprints:write", QT_TRANSLATE_NOOP("McpConnectionsSettings", "Sprints"),
         QT_TRANSLATE_NOOP("McpConnectionsSettings", "Manage sprints and move tasks.")},
        {"roadmaps:write", QT_TRANSLATE_NOOP("McpConnectionsSettings", "Roadmaps"),
         QT_TRANSLATE_NOOP("McpConnectionsSettings", "Create and update roadmaps, phases and publishing.")},
        {"portals:write", QT_TRANSLATE_NOOP("McpConnectionsSettings", "Portals"),
         QT_TRANSLATE_NOOP("McpConnectionsSettings", "Create and update public client portals.")},
        {"memory:write", QT_TRANSLATE_NOOP("McpConnectionsSettings", "Memory"),
         QT_TRANSLATE_NOOP("McpConnectionsSettings", "View and update personal memory.")},
        {"notes:write", QT_TRANSLATE_NOOP("McpConnectionsSettings", "Notes"),
         QT_TRANSLATE_NOOP("McpConnectionsSettings", "Create and update notes on workflow items.")},
        {"admin:delete", QT_TRANSLATE_NOOP("McpConnectionsSettings", "Delete"),
         QT_TRANSLATE_NOOP("McpConnectionsSettings", "Delete resources. Use only when necessary.")},
    };
    return list;
}

const McpScopeEntry *mcpScopeText(const QString &scope) {
    for (const McpScopeEntry &entry : mcpScopeTexts())
        if (scope == QLatin1String(entry.scope)) return &entry;
    return nullptr;
}

// A line of status text.
SettingsText *mcpStatusLine(const QString &text, SettingsInk ink, QWidget *parent) {
    return new SettingsText(text, MvText::small(QColor()), ink, 0, parent);
}

void mcpWriteClipboard(const QString &text) {
    if (QClipboard *clipboard = QGuiApplication::clipboard()) clipboard->setText(text, QClipboard::Clipboard);
}

// A small rounded square in the hover fill holding a glyph in the secondary colour.
class McpTileBadge : public QWidget {
public:
    McpTileBadge(MvGlyph glyph, QWidget *parent) : QWidget(parent), m_glyph(glyph) { setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); }
    // The badge zooms with the interface.
    QSize sizeHint() const override {
        const int side = int(std::lround(MvTokens::px(this, 32)));
        return {side, side};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ZidurezPalette palette = ZidurezPalette::of(this);
        p.setPen(Qt::NoPen);
        p.setBrush(palette.hover);
        p.drawRoundedRect(QRectF(rect()), MvTokens::px(this, 8), MvTokens::px(this, 8));
        p.setPen(palette.textSecondary);
        p.setFont(mvIconFont(this, 16));
        mvDrawGlyph(p, rect(), m_glyph);
    }

private:
    MvGlyph m_glyph;
};

// A 1-px line in the row line colour.
class McpRowDivider : public QWidget {
public:
    explicit McpRowDivider(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), ZidurezPalette::of(this).rowLine()); }
};

// One permission: a pressable box with its checkbox, label and description.
class McpScopeOptionBox : public MvPressable {
public:
    McpScopeOptionBox(const QString &scope, QWidget *parent) : MvPressable(parent), m_scope(scope) {
        setObjectName(QStringLiteral("mcp-scope-option-") + scope);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(10);
        m_box = new MvCheckbox(false, this);
        m_box->setObjectName(QStringLiteral("mcp-scope-") + scope);
        row->addWidget(m_box, 0, Qt::AlignTop);
        auto *texts = new QWidget(this);
        auto *column = new QVBoxLayout(texts);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        column->addWidget(new SettingsText(McpScopeOption::labelFor(scope), MvText::label(QColor()), SettingsInk::text, 1, texts));
        column->addWidget(new SettingsText(McpScopeOption::descriptionFor(scope), MvText::caption(QColor()), SettingsInk::faint, 0, texts));
        row->addWidget(texts, 1, Qt::AlignTop);
        texts->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    MvCheckbox *checkbox() const { return m_box; }
    void bind(bool selected, std::function<void(bool)> onChanged) {
        m_selected = selected;
        m_box->setValue(selected);
        m_box->setOnChanged(onChanged);
        if (onChanged) setOnTap([onChanged, selected] { onChanged(!selected); });
        else setOnTap(nullptr);
        update();
    }
    bool hasHeightForWidth() const override { return layout()->hasHeightForWidth(); }
    int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }

protected:
    void paintSurface(QPainter &p, const QRectF &rect, const MvPressState &state) override {
        const ZidurezPalette palette = ZidurezPalette::of(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(m_selected ? palette.borderStrong() : palette.border, 1));
        p.setBrush(state.hovered ? palette.hover : palette.surface);
        p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }

private:
    QString m_scope;
    MvCheckbox *m_box;
    bool m_selected = false;
};

// The permission options in one column, or two from 440 px.
class McpScopeGrid : public QWidget {
public:
    using QWidget::QWidget;
    void add(McpScopeOptionBox *box) {
        box->setParent(this);
        m_boxes << box;
        updateGeometry();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    QSize sizeHint() const override { return QSize(480, heightForWidth(480)); }
    QSize minimumSizeHint() const override { return QSize(120, 0); }

protected:
    void resizeEvent(QResizeEvent *) override { place(width(), true); }

private:
    int place(int width, bool apply) const {
        const bool two = width >= 440;
        const int w = two ? (width - 8) / 2 : width;
        int y = 0;
        for (int i = 0; i < m_boxes.size(); i += two ? 2 : 1) {
            int rowHeight = 0;
            for (int j = 0; j < (two ? 2 : 1) && i + j < m_boxes.size(); ++j)
                rowHeight = std::max(rowHeight, m_boxes[i + j]->heightForWidth(w));
            for (int j = 0; j < (two ? 2 : 1) && i + j < m_boxes.size(); ++j)
                if (apply) m_boxes[i + j]->setGeometry(j * (w + 8), y, w, rowHeight);
            y += rowHeight + 8;
        }
        return std::max(0, y - 8);
    }
    QList<McpScopeOptionBox *> m_boxes;
};

} // namespace

// ---- catalogue and dates -------------------------------------------------------------------------

QList<McpScopeOption> McpScopeOption::catalogue() {
    QList<McpScopeOption> out;
    for (const QString &scope : mcpScopeCatalogue()) out << McpScopeOption{scope};
    return out;
}

QString McpScopeOption::labelFor(const QString &scope) {
    const McpScopeEntry *entry = mcpScopeText(scope);
    return entry ? mcpTx(entry->label) : scope;
}

QString McpScopeOption::descriptionFor(const QString &scope) {
    const McpScopeEntry *entry = mcpScopeText(scope);
    return entry ? mcpTx(entry->description) : QString();
}

QString mcpDate(const std::optional<DateTime> &date, Language language) {
    if (!date) return QString();
    return formatShortDate(date->toLocal(), language, true);
}

// ---- copy box --------------------------------------------------------------------------------------

McpCopyBox::McpCopyBox(const QString &value, const QString &tooltip, std::function<void()> onCopy, bool selectable,
                       QWidget *parent)
    : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 6, 6);
    row->setSpacing(8);
    if (selectable) {
        // A secret the user may want to select by hand: a plain selectable label, wrapped.
        m_selectable = new QLabel(this);
        m_selectable->setObjectName(QStringLiteral("mcp-copy-text"));
        // The server's text, shown as the characters it holds.
        m_selectable->setTextFormat(Qt::PlainText);
        m_selectable->setText(value);
        m_selectable->setWordWrap(true);
        m_selectable->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        m_selectable->setFont(MvText::small(QColor()).font(this, font()));
        restyle();
        row->addWidget(m_selectable, 1, Qt::AlignVCenter);
    } else {
        m_text = new SettingsText(value, MvText::small(QColor()), SettingsInk::text, 1, this);
        m_text->setObjectName(QStringLiteral("mcp-copy-text"));
        row->addWidget(m_text, 1, Qt::AlignVCenter);
    }
    m_copy = new MvIconButton(kMcpCopyGlyph, this);
    m_copy->setTooltip(tooltip);
    m_copy->setTone(MvTone::neutral);
    m_copy->setIconSize(16);
    m_copy->setOnPressed(std::move(onCopy));
    row->addWidget(m_copy, 0, Qt::AlignVCenter);
}

void McpCopyBox::setValue(const QString &value) {
    if (m_text) m_text->setTextIfChanged(value);
    if (m_selectable) m_selectable->setText(value);
}

QString McpCopyBox::value() const { return m_text ? m_text->text() : m_selectable->text(); }

void McpCopyBox::restyle() {
    if (!m_selectable) return;
    QPalette palette = m_selectable->palette();
    palette.setColor(QPalette::WindowText, ZidurezPalette::of(this).text);
    m_selectable->setPalette(palette);
}

void McpCopyBox::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) restyle();
}

void McpCopyBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    p.setPen(QPen(palette.border, 1));
    p.setBrush(palette.surfaceAlt);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

// ---- connection tile -----------------------------------------------------------------------------

QString McpConnectionTile::detailsLine(const McpConnection &connection, Language language) {
    QStringList parts;
    parts << (connection.createdAt ? QCoreApplication::translate("McpConnectionsSettings", "Created %1").arg(mcpDate(connection.createdAt, language)) : QCoreApplication::translate("McpConnectionsSettings", "Created recently"));
    parts << (connection.lastUsedAt ? QCoreApplication::translate("McpConnectionsSettings", "Used %1").arg(mcpDate(connection.lastUsedAt, language)) : QCoreApplication::translate("McpConnectionsSettings", "Not used yet"));
    if (connection.expiresAt) parts << QCoreApplication::translate("McpConnectionsSettings", "Expires %1").arg(mcpDate(connection.expiresAt, language));
    return parts.join(QStringLiteral(" · "));
}

McpConnectionTile::McpConnectionTile(const McpConnection &connection, bool revoking, std::function<void()> onRevoke,
                                     Language language, QWidget *parent)
    : QWidget(parent), m_revoking(revoking) {
    setObjectName(QStringLiteral("mcp-token-") + connection.id);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 10, 0, 10);
    row->setSpacing(12);
    row->addWidget(new McpTileBadge(connection.isOAuth() ? kMcpOAuthGlyph : kMcpTokenGlyph, this), 0, Qt::AlignTop);
    auto *column = new QWidget(this);
    auto *lines = new QVBoxLayout(column);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(3);
    auto *name = new SettingsText(connection.name, MvText::label(QColor()), SettingsInk::text, 1, column);
    lines->addWidget(name);
    if (!connection.prefix.isEmpty()) {
        auto *prefix = new SettingsText(connection.prefix + QStringLiteral("…"), MvText::caption(QColor()), SettingsInk::faint, 1, column);
        lines->addWidget(prefix);
    }
    auto *details = mcpStatusLine(detailsLine(connection, language), SettingsInk::secondary, column);
    details->setObjectName(QStringLiteral("mcp-token-details"));
    lines->addWidget(details);
    if (!connection.scopes.isEmpty()) {
        auto *chips = new QWidget(column);
        auto *wrap = new MvWrapLayout(chips, 6, 6);
        for (const QString &scope : connection.scopes) {
            auto *chip = new MvChip(scope, chips);
            chip->setDense(true);
            chip->setTone(MvTone::neutral);
            wrap->addWidget(chip);
        }
        lines->addWidget(chips);
    }
    row->addWidget(column, 1);
    if (revoking) {
        row->addWidget(new SettingsSpinner(16, this), 0, Qt::AlignTop);
    } else {
        m_revoke = new MvIconButton(MvGlyphs::trash, this);
        m_revoke->setObjectName(QStringLiteral("mcp-revoke-") + connection.id);
        m_revoke->setTooltip(QCoreApplication::translate("McpConnectionsSettings", "Revoke connection"));
        m_revoke->setTone(MvTone::neutral);
        m_revoke->setIconSize(16);
        m_revoke->setOnPressed(std::move(onRevoke));
        row->addWidget(m_revoke, 0, Qt::AlignTop);
    }
}

// ---- create dialog --------------------------------------------------------------------------------

McpCreateConnectionDialog::McpCreateConnectionDialog(std::shared_ptr<McpTokensApi> api,
                                                     std::function<void(McpConnection)> onCreated, QWidget *parent)
    : QWidget(parent), m_api(std::move(api)), m_onCreated(std::move(onCreated)),
      m_nameController(new MvTextController(QString(), this)), m_scopes({QStringLiteral("read")}) {
    setObjectName(QStringLiteral("mcp-create-dialog"));
    setFocusPolicy(Qt::StrongFocus);
    showForm();
}

McpCreateConnectionDialog::~McpCreateConnectionDialog() { m_token.reset(); }

QString McpCreateConnectionDialog::name() const { return m_nameController->text(); }

void McpCreateConnectionDialog::setFace(MvDialog *face) {
    if (m_face) m_face->deleteLater();
    m_face = face;
    face->setParent(this);
    face->setGeometry(rect());
    face->show();
    place();
}

void McpCreateConnectionDialog::place() {
    // The route placed the page once, for its first face; a new face or a new line needs another height.
    QWidget *route = parentWidget();
    if (!route) return;
    const int w = std::min(sizeHint().width(), route->width());
    const int h = std::min(heightForWidth(w), route->height());
    setGeometry((route->width() - w) / 2, (route->height() - h) / 2, w, h);
}

void McpCreateConnectionDialog::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (QWidget *route = parentWidget()) route->installEventFilter(this);
}

void McpCreateConnectionDialog::showForm() {
    auto *dialog = new MvDialog(QCoreApplication::translate("McpConnectionsSettings", "New connection"));
    dialog->setObjectName(QStringLiteral("mcp-create"));
    dialog->setIcon(kMcpTokenGlyph);
    dialog->setTone(MvTone::violet);
    dialog->setMaxWidth(560);
    auto *body = new QWidget();
    auto *column = settingsColumn(body, 12);
    QPointer<McpCreateConnectionDialog> self(this);
    MvTextFieldOptions options;
    options.controller = m_nameController;
    options.label = QCoreApplication::translate("McpConnectionsSettings", "Connection name");
    options.hint = QCoreApplication::translate("McpConnectionsSettings", "E.g. Codex on my laptop");
    options.maxLines = 1;
    options.autofocus = true;
    options.inputAction = MvInputAction::done;
    options.inputFormatters << [](const QString &text) { return text.left(kMcpNameLimit); };
    options.onChanged = [self](const QString &) { if (self) self->refreshForm(); };
    options.onSubmitted = [self](const QString &) { if (self) detach(self->submit()); };
    m_nameField = new MvTextField(options, body);
    m_nameField->setObjectName(QStringLiteral("mcp-name"));
    column->addWidget(m_nameField);
    QList<MvMenuItem> items;
    for (const McpExpiryOption &option : mcpExpiryOptionsFor()) items << MvMenuItem::of(option.days, option.label);
    m_expiry = new MvSelect(items, body);
    m_expiry->setObjectName(QStringLiteral("mcp-expiry"));
    m_expiry->setLabel(QCoreApplication::translate("McpConnectionsSettings", "Expiration"));
    m_expiry->setValue(m_days);
    m_expiry->setOnChanged([self](const QVariant &value) { if (self) self->setDays(value.toInt()); });
    column->addWidget(m_expiry);
    MvTextStyle permissions = MvText::small(QColor(), 500);
    permissions.size = 12.5;
    column->addWidget(new SettingsText(QCoreApplication::translate("McpConnectionsSettings", "Permissions"), permissions, SettingsInk::secondary, 1, body));
    auto *grid = new McpScopeGrid(body);
    grid->setObjectName(QStringLiteral("mcp-scopes"));
    m_options.clear();
    for (const McpScopeOption &option : McpScopeOption::catalogue()) {
        auto *box = new McpScopeOptionBox(option.scope, grid);
        grid->add(box);
        m_options << qMakePair(option.scope, static_cast<QWidget *>(box));
    }
    column->addWidget(grid);
    m_errorLine = mcpStatusLine(QString(), SettingsInk::danger, body);
    m_errorLine->setObjectName(QStringLiteral("mcp-create-error"));
    column->addWidget(m_errorLine);
    dialog->setBody(body);
    m_cancel = new MvButton(QCoreApplication::translate("McpConnectionsSettings", "Cancel"));
    m_cancel->setObjectName(QStringLiteral("mcp-create-cancel"));
    m_cancel->setVariant(MvButtonVariant::secondary);
    m_cancel->setSize(MvButtonSize::md);
    m_submit = new MvButton(QCoreApplication::translate("McpConnectionsSettings", "Create connection"));
    m_submit->setObjectName(QStringLiteral("mcp-create-submit"));
    m_submit->setSize(MvButtonSize::md);
    m_submit->setIcon(kMcpAddGlyph);
    dialog->setActions({m_cancel, m_submit});
    setFace(dialog);
    refreshForm();
}

void McpCreateConnectionDialog::refreshForm() {
    if (m_token || !m_submit) return;
    QPointer<McpCreateConnectionDialog> self(this);
    m_nameField->setFieldEnabled(!m_submitting);
    m_expiry->setEnabledField(!m_submitting);
    m_expiry->setValue(m_days);
    for (const auto &[scope, widget] : m_options) {
        auto *box = static_cast<McpScopeOptionBox *>(widget);
        std::function<void(bool)> change;
        if (!m_submitting && scope != QLatin1String("read"))
            change = [self, scope = scope](bool value) { if (self) self->setScope(scope, value); };
        box->bind(m_scopes.contains(scope), change);
    }
    m_errorLine->setVisible(m_error.has_value());
    m_errorLine->setTextIfChanged(m_error.value_or(QString()));
    m_cancel->setOnPressed(m_submitting ? std::function<void()>() : std::function<void()>([self] { if (self) self->close(); }));
    m_submit->setLabel(m_submitting ? QCoreApplication::translate("McpConnectionsSettings", "Creating…") : QCoreApplication::translate("McpConnectionsSettings", "Create connection"));
    m_submit->setBusy(m_submitting);
    const bool ready = !m_submitting && !name().trimmed().isEmpty();
    m_submit->setOnPressed(ready ? std::function<void()>([self] { if (self) detach(self->submit()); }) : std::function<void()>());
    if (m_face) m_face->updateGeometry();
    if (isVisible()) place();
}

void McpCreateConnectionDialog::setScope(const QString &scope, bool selected) {
    if (m_submitting || scope == QLatin1String("read")) return;
    if (selected) m_scopes.insert(scope);
    else m_scopes.remove(scope);
    refreshForm();
}

void McpCreateConnectionDialog::setDays(int days) {
    if (m_submitting) return;
    m_days = days;
    refreshForm();
}

QCoro::Task<> McpCreateConnectionDialog::submit() {
    if (m_submitting || m_token || name().trimmed().isEmpty() || !m_api) co_return;
    QPointer<McpCreateConnectionDialog> self(this);
    m_submitting = true;
    m_error.reset();
    refreshForm();
    std::shared_ptr<McpTokensApi> api = m_api;
    std::optional<CreatedMcpToken> created;
    std::optional<QString> failure;
    try {
        auto run = api->create(m_days, name(), m_scopes);
        created = co_await std::move(run);
    } catch (const ZidurezException &e) {
        failure = e.message();
    } catch (...) {
        failure = QCoreApplication::translate("McpConnectionsSettings", "Couldn't create the connection.");
    }
    if (!self) co_return;
    m_submitting = false;
    if (created) {
        if (m_onCreated) m_onCreated(created->connection);
        if (!self) co_return;
        m_token = created->token;
        showToken();
        co_return;
    }
    m_error = failure;
    refreshForm();
}

void McpCreateConnectionDialog::showToken() {
    auto *dialog = new MvDialog(QCoreApplication::translate("McpConnectionsSettings", "Connection created"));
    dialog->setObjectName(QStringLiteral("mcp-token-created"));
    dialog->setIcon(kMcpCreatedGlyph);
    dialog->setTone(MvTone::success);
    dialog->setMaxWidth(520);
    auto *body = new QWidget();
    auto *column = settingsColumn(body, 12);
    column->addWidget(new SettingsText(QCoreApplication::translate("McpConnectionsSettings", "Save this token now. It won't be shown again."), MvText::body(QColor()),
                                       SettingsInk::secondary, 0, body));
    QPointer<McpCreateConnectionDialog> self(this);
    m_tokenBox = new McpCopyBox(m_token.value_or(QString()), QCoreApplication::translate("McpConnectionsSettings", "Copy token"), [self] { if (self) self->copyToken(); }, true, body);
    m_tokenBox->setObjectName(QStringLiteral("mcp-token-value"));
    column->addWidget(m_tokenBox);
    dialog->setBody(body);
    m_copy = new MvButton(QCoreApplication::translate("McpConnectionsSettings", "Copy"));
    m_copy->setObjectName(QStringLiteral("mcp-token-copy"));
    m_copy->setVariant(MvButtonVariant::secondary);
    m_copy->setSize(MvButtonSize::md);
    m_copy->setIcon(kMcpCopyGlyph);
    m_copy->setOnPressed([self] { if (self) self->copyToken(); });
    auto *done = new MvButton(QCoreApplication::translate("McpConnectionsSettings", "Done"));
    done->setObjectName(QStringLiteral("mcp-token-done"));
    done->setSize(MvButtonSize::md);
    done->setOnPressed([self] { if (self) self->close(); });
    dialog->setActions({m_copy, done});
    m_nameField = nullptr;
    m_expiry = nullptr;
    m_errorLine = nullptr;
    m_cancel = nullptr;
    m_submit = nullptr;
    setFace(dialog);
}

void McpCreateConnectionDialog::copyToken() {
    if (!m_token) return;
    mcpWriteClipboard(*m_token);
    m_copied = true;
    if (m_copy) {
        m_copy->setLabel(QCoreApplication::translate("McpConnectionsSettings", "Copied"));
        m_copy->setIcon(kMcpCopiedGlyph);
    }
}

void McpCreateConnectionDialog::close() {
    m_token.reset();
    if (m_tokenBox) m_tokenBox->setValue(QString());
    if (MvDialogRoute *route = MvDialogRoute::of(this)) route->pop(QVariant(true));
}

QSize McpCreateConnectionDialog::sizeHint() const { return m_face ? m_face->sizeHint() : QSize(600, 400); }

int McpCreateConnectionDialog::heightForWidth(int width) const { return m_face ? m_face->heightForWidth(width) : 400; }

void McpCreateConnectionDialog::resizeEvent(QResizeEvent *) {
    if (m_face) m_face->setGeometry(rect());
}

void McpCreateConnectionDialog::keyPressEvent(QKeyEvent *event) {
    // Only the dialog's buttons close it: a token on screen must not vanish by a stray key.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool McpCreateConnectionDialog::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        event->accept();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- card ------------------------------------------------------------------------------------------

McpConnectionsCard::McpConnectionsCard(std::shared_ptr<McpTokensApi> api, QString url, QWidget *parent)
    : SettingsCard(QCoreApplication::translate("McpConnectionsSettings", "MCP assistants"),
                   QCoreApplication::translate("McpConnectionsSettings", "Connect external assistants to Zidurez with limited permissions. Tokens work like passwords."), parent),
      m_api(std::move(api)), m_url(std::move(url)) {
    setObjectName(QStringLiteral("mcp-card"));
    QPointer<McpConnectionsCard> self(this);
    auto *address = new QWidget(this);
    auto *addressColumn = settingsColumn(address, 10);
    addressColumn->setContentsMargins(0, 12, 0, 12);
    auto *box = new McpCopyBox(m_url, QCoreApplication::translate("McpConnectionsSettings", "Copy MCP URL"), [self] { if (self) self->copyUrl(); }, false, address);
    box->setObjectName(QStringLiteral("mcp-url"));
    addressColumn->addWidget(box);
    addressColumn->addWidget(mcpStatusLine(QCoreApplication::translate("McpConnectionsSettings", "Paste this URL into your assistant as a connector and sign in (OAuth). The token is only needed for clients that ask for a header."),
                                        SettingsInk::secondary, address));
    if (!m_api) {
        auto *line = mcpStatusLine(QCoreApplication::translate("McpConnectionsSettings", "Available when you sign in with your account."), SettingsInk::secondary, address);
        line->setObjectName(QStringLiteral("mcp-signed-out"));
        addressColumn->addWidget(line);
    } else {
        auto *add = new MvButton(QCoreApplication::translate("McpConnectionsSettings", "New connection"), address);
        add->setObjectName(QStringLiteral("mcp-new"));
        add->setSize(MvButtonSize::sm);
        add->setIcon(kMcpAddGlyph);
        add->setOnPressed([self] { if (self) detach(self->create()); });
        addressColumn->addWidget(add, 0, Qt::AlignLeft);
    }
    addChild(address);
    if (!m_api) return;

    m_listBlock = new QWidget(this);
    m_listBlock->setObjectName(QStringLiteral("mcp-list"));
    auto *list = settingsColumn(m_listBlock, 8);
    list->setContentsMargins(0, 12, 0, 4);
    auto *header = new QWidget(m_listBlock);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    auto *overline = new SettingsText(QCoreApplication::translate("McpConnectionsSettings", "ACTIVE CONNECTIONS"), MvText::overline(QColor()), SettingsInk::faint, 1, header);
    headerRow->addWidget(overline, 1, Qt::AlignVCenter);
    m_refresh = new MvIconButton(kMcpRefreshGlyph, header);
    m_refresh->setObjectName(QStringLiteral("mcp-refresh"));
    m_refresh->setTooltip(QCoreApplication::translate("McpConnectionsSettings", "Refresh connections"));
    m_refresh->setTone(MvTone::neutral);
    m_refresh->setIconSize(16);
    headerRow->addWidget(m_refresh);
    list->addWidget(header);
    m_errorLine = mcpStatusLine(QString(), SettingsInk::danger, m_listBlock);
    m_errorLine->setObjectName(QStringLiteral("mcp-error"));
    list->addWidget(m_errorLine);
    m_loadingLine = mcpStatusLine(QCoreApplication::translate("McpConnectionsSettings", "Loading connections…"), SettingsInk::secondary, m_listBlock);
    m_loadingLine->setObjectName(QStringLiteral("mcp-loading"));
    list->addWidget(m_loadingLine);
    m_empty = new QWidget(m_listBlock);
    m_empty->setObjectName(QStringLiteral("mcp-empty"));
    auto *empty = settingsColumn(m_empty, 4);
    empty->setContentsMargins(0, 12, 0, 12);
    empty->addWidget(new SettingsGlyph(kMcpEmptyGlyph, 22, SettingsInk::faint, m_empty), 0, Qt::AlignHCenter);
    auto *emptyTitle = new SettingsText(QCoreApplication::translate("McpConnectionsSettings", "No active connections"), MvText::label(QColor()), SettingsInk::secondary, 1, m_empty);
    emptyTitle->setAlignment(Qt::AlignHCenter);
    empty->addWidget(emptyTitle);
    auto *emptyLine = mcpStatusLine(QCoreApplication::translate("McpConnectionsSettings", "Create one to connect Codex or another MCP client."), SettingsInk::faint, m_empty);
    emptyLine->setAlignment(Qt::AlignHCenter);
    empty->addWidget(emptyLine);
    list->addWidget(m_empty);
    m_tiles = new QWidget(m_listBlock);
    m_tiles->setObjectName(QStringLiteral("mcp-tiles"));
    auto *tiles = new QVBoxLayout(m_tiles);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(0);
    list->addWidget(m_tiles);
    addChild(m_listBlock);
    rebuild();
    detach(load());
}

Language McpConnectionsCard::language() const { return pageLanguageOf(this); }

void McpConnectionsCard::rebuild() {
    if (!m_listBlock) return;
    QPointer<McpConnectionsCard> self(this);
    m_refresh->setOnPressed(m_loading ? std::function<void()>() : std::function<void()>([self] { if (self) detach(self->load()); }));
    m_errorLine->setVisible(m_error.has_value());
    m_errorLine->setTextIfChanged(m_error.value_or(QString()));
    m_loadingLine->setVisible(m_loading && !m_connections);
    m_empty->setVisible(m_connections && m_connections->isEmpty());
    // The tiles are few and cheap: they are made again whenever the list or a flag changes.
    while (QLayoutItem *item = m_tiles->layout()->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    m_tiles->setVisible(m_connections && !m_connections->isEmpty());
    if (!m_connections) return;
    static const QRegularExpression tokenId(QStringLiteral("^[a-f0-9]{16}$"));
    bool first = true;
    for (const McpConnection &connection : *m_connections) {
        if (!first) m_tiles->layout()->addWidget(new McpRowDivider(m_tiles));
        first = false;
        std::function<void()> onRevoke;
        if (tokenId.match(connection.id).hasMatch() && !m_revoking)
            onRevoke = [self, connection] { if (self) detach(self->revoke(connection)); };
        m_tiles->layout()->addWidget(new McpConnectionTile(connection, m_revoking == connection.id, onRevoke, language(), m_tiles));
    }
}

QCoro::Task<> McpConnectionsCard::load() {
    if (!m_api) co_return;
    QPointer<McpConnectionsCard> self(this);
    std::shared_ptr<McpTokensApi> api = m_api;
    m_loading = true;
    m_error.reset();
    rebuild();
    try {
        auto run = api->list();
        QList<McpConnection> list = co_await std::move(run);
        if (!self) co_return;
        m_connections = std::move(list);
    } catch (...) {
        if (!self) co_return;
        m_error = QCoreApplication::translate("McpConnectionsSettings", "Couldn't load the MCP assistants.");
    }
    m_loading = false;
    rebuild();
}

void McpConnectionsCard::copyUrl() {
    mcpWriteClipboard(m_url);
    MvToastOptions options;
    options.icon = kMcpCopiedGlyph;
    MvToast::show(this, QCoreApplication::translate("McpConnectionsSettings", "MCP URL copied."), options);
}

QCoro::Task<> McpConnectionsCard::create() {
    if (!m_api) co_return;
    QPointer<McpConnectionsCard> self(this);
    auto created = std::make_shared<bool>(false);
    std::shared_ptr<McpTokensApi> api = m_api;
    auto onCreated = [self, created](McpConnection connection) {
        *created = true;
        if (!self) return;
        if (connection.id.isEmpty()) {
            detach(self->load());
            return;
        }
        QList<McpConnection> list = self->m_connections.value_or(QList<McpConnection>());
        list.prepend(connection);
        self->m_connections = list;
        self->rebuild();
    };
    MvDialogRoute::Builder builder = [api, onCreated](MvDialogRoute &) -> QWidget * {
        return new McpCreateConnectionDialog(api, onCreated);
    };
    auto shown = showMvDialog<bool>(this, builder, false);
    co_await std::move(shown);
    if (*created || !self) co_return;
    auto reload = load();
    co_await std::move(reload);
}

QCoro::Task<> McpConnectionsCard::revoke(McpConnection connection) {
    if (!m_api || m_revoking) co_return;
    QPointer<McpConnectionsCard> self(this);
    std::shared_ptr<McpTokensApi> api = m_api;
    MvConfirmOptions options;
    options.destructive = true;
    const QString name = connection.name;
    auto ask = showMvConfirm(this, [name] {
        return MvConfirmTexts{QCoreApplication::translate("McpConnectionsSettings", "Revoke “%1”").arg(name),
                              QCoreApplication::translate("McpConnectionsSettings", "This connection will lose access immediately."),
                              QCoreApplication::translate("McpConnectionsSettings", "Yes, revoke")};
    }, options);
    const bool confirmed = co_await std::move(ask);
    if (!confirmed || !self || m_revoking) co_return;
    m_revoking = connection.id;
    m_error.reset();
    rebuild();
    bool reload = false;
    try {
        auto run = api->revoke(connection.id);
        co_await std::move(run);
        if (!self) co_return;
        if (m_connections) {
            QList<McpConnection> kept;
            for (const McpConnection &c : *m_connections)
                if (c.id != connection.id) kept << c;
            m_connections = kept;
        }
        MvToastOptions toast;
        toast.icon = kMcpCopiedGlyph;
        MvToast::show(this, QCoreApplication::translate("McpConnectionsSettings", "Connection revoked."), toast);
    } catch (const ZidurezException &e) {
        if (!self) co_return;
        m_error = e.message();
        reload = e.outcomeUnknown();
    } catch (...) {
        if (!self) co_return;
        m_error = QCoreApplication::translate("McpConnectionsSettings", "Couldn't revoke the connection.");
    }
    if (reload) {
        // The server may have revoked it: the list says what is left.
        auto again = load();
        co_await std::move(again);
        if (!self) co_return;
    }
    m_revoking.reset();
    rebuild();
}

} // namespace zidurez
