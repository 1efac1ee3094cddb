/*
 * Shows the other people at a shared resource as a row of overlapping circles and opens a list of
 * them on a tap. The badge joins the presence service through one handle, and sync() is the one
 * place that joins, moves to another resource or leaves when the resource stops being eligible.
 * Controller changes run sync(), service changes run rebuild() directly, and rebuild() makes a new
 * row only when the people differ. The list is copied into the tap callback, so a dialog shows the
 * people its row was built with.
 */
#include "app/presentation/documents/resource_presence_badge.h"

#include "app/core/detach.h"
#include "app/state/documents/resource_presence.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_plain_label.h"
#include "app/ui/mv_tokens.h"
#include "app/ui/zidurez_palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace zidurez {

QColor presenceColor(const PresenceUser &user) {
    if (user.color) return QColor::fromRgba(*user.color);
    // The sum depends on the id alone, so a user without a colour of their own looks the same each
    // time: "ab" gives 97 + 98 = 195, and 195 % 5 = 0 picks the first entry.
    static constexpr quint32 colors[5] = {0xFF7C3AED, 0xFF0284C7, 0xFF059669, 0xFFC026D3, 0xFFD97706};
    qint64 sum = 0;
    for (const QChar c : user.userId) sum += c.unicode();
    return QColor::fromRgba(colors[sum % 5]);
}

QString presenceCountText(int count) {
    if (count == 1) return ResourcePresenceBadge::tr("1 more person here");
    return ResourcePresenceBadge::tr("%1 more people here").arg(count);
}

namespace {

void paintPresenceCircle(QPainter &painter, const QRectF &box, const PresenceUser &user, const QColor &ring) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ring, 2));
    painter.setBrush(presenceColor(user));
    // The 2 px pen is centred on the outline, so going in by one pixel keeps the ring inside the
    // box: a 24 px box gets a 22 px ellipse whose ring ends at the edge.
    painter.drawEllipse(box.adjusted(1, 1, -1, -1));
    QFont font = painter.font();
    // A 24 px circle gives 9.12, rounded to 9. The lower bound is there because Qt does not accept
    // a pixel size of zero.
    font.setPixelSize(std::max(1, int(std::lround(box.width() * 0.38))));
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, user.initials());
    painter.restore();
}

} // namespace

PresenceInitials::PresenceInitials(PresenceUser user, int size, QWidget *parent)
    : QWidget(parent), m_user(std::move(user)), m_size(size) {
    setFixedSize(size, size);
}

void PresenceInitials::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    paintPresenceCircle(painter, QRectF(0, 0, m_size, m_size), m_user, ZidurezPalette::of(this).surface);
}

PresenceAvatars::PresenceAvatars(QList<PresenceUser> users, int maxAvatars, std::function<void()> onTap, int size,
                                 QWidget *parent)
    : MvPressable(parent), m_users(std::move(users)), m_maxAvatars(maxAvatars), m_size(size) {
    setObjectName(QStringLiteral("presence-avatars"));
    setOnTap(std::move(onTap));
    const QString label = presenceCountText(int(m_users.size()));
    setToolTip(label);
    setSemanticsLabel(label);
    setFixedSize(sizeHint());
}

int PresenceAvatars::shownCount() const { return std::min<int>(m_maxAvatars, int(m_users.size())); }

QString PresenceAvatars::moreText() const {
    const int rest = int(m_users.size()) - shownCount();
    return rest > 0 ? QStringLiteral("+%1").arg(rest) : QString();
}

QFont PresenceAvatars::moreFont() const { return MvText::caption(QColor(), QFont::DemiBold).font(this, font()); }

QSize PresenceAvatars::sizeHint() const {
    // Two people at 24 px need 16.8 + 24 = 40.8, rounded up to 41 and widened by 8 for the side
    // padding: 49 by 28. With a "+N", 4 px and the text's width are added before rounding.
    const int n = shownCount();
    double width = n > 0 ? (n - 1) * kStep + m_size : 0;
    const QString more = moreText();
    if (!more.isEmpty()) width += 4 + QFontMetrics(moreFont()).horizontalAdvance(more);
    return {int(std::ceil(width)) + 8, m_size + 4};
}

void PresenceAvatars::paintSurface(QPainter &painter, const QRectF &rect, const MvPressState &state) {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (state.hovered || state.pressed) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette.hover);
        painter.drawRoundedRect(rect, 24, 24);
    }
    const int n = shownCount();
    // Later circles cover the right edge of earlier ones by 24 - 16.8 = 7.2 px, and the ring in
    // the surface colour keeps them apart.
    for (int i = 0; i < n; ++i)
        paintPresenceCircle(painter, QRectF(rect.left() + 4 + i * kStep, rect.top() + 2, m_size, m_size), m_users.at(i),
                            palette.surface);
    const QString more = moreText();
    if (!more.isEmpty()) {
        painter.setFont(moreFont());
        painter.setPen(palette.textSecondary);
        // The same sum as in sizeHint() after the 4 px left padding, so the two must change
        // together or the label leaves the room reserved for it.
        const double x = rect.left() + 4 + (n - 1) * kStep + m_size + 4;
        painter.drawText(QRectF(x, rect.top(), rect.right() - x, rect.height()), Qt::AlignLeft | Qt::AlignVCenter, more);
    }
}

PresenceListDialog::PresenceListDialog(QList<PresenceUser> users, QWidget *parent)
    : MvDialog(tr("Who's here"), parent) {
    setObjectName(QStringLiteral("presence-list-dialog"));
    setTone(MvTone::violet);
    setMaxWidth(420);
    const ZidurezPalette palette = ZidurezPalette::of(parent ? parent : this);
    auto *body = new QWidget();
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const PresenceUser &user : users) {
        auto *row = new QWidget(body);
        row->setObjectName(QStringLiteral("presence-user-") + user.userId);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 6, 0, 6);
        rowLayout->setSpacing(10);
        rowLayout->addWidget(new PresenceInitials(user, 28, row));
        auto *texts = new QVBoxLayout();
        texts->setSpacing(0);
        texts->addWidget(mvPlainLabel(user.name.isEmpty() ? tr("Collaborator") : user.name, 13, palette.text, row, 500));
        texts->addWidget(mvPlainLabel(user.editing ? tr("Editing now") : tr("Viewing now"), 11.5, palette.textFaint, row));
        rowLayout->addLayout(texts, 1);
        layout->addWidget(row);
    }
    setBody(body);
    auto *close = new MvButton(tr("Close"));
    close->setObjectName(QStringLiteral("presence-list-close"));
    close->setVariant(MvButtonVariant::ghost);
    close->setSize(MvButtonSize::md);
    QPointer<PresenceListDialog> self(this);
    close->setOnPressed([self] {
        if (!self) return;
        if (MvDialogRoute *route = MvDialogRoute::of(self)) route->pop();
    });
    setActions({close});
}

ResourcePresenceBadge::ResourcePresenceBadge(ZidurezController *controller, QString type, QString id, bool editing,
                                             int maxAvatars, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_type(std::move(type)), m_id(std::move(id)), m_editing(editing),
      m_maxAvatars(maxAvatars) {
    setObjectName(QStringLiteral("resource-presence-badge"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setVisible(false);
    // Eligibility can come or go with the controller's state, so it is tested again at each
    // notification.
    if (m_controller) connect(m_controller.data(), &ZidurezController::changed, this, &ResourcePresenceBadge::sync);
    sync();
}

ResourcePresenceBadge::~ResourcePresenceBadge() { leave(); }

ResourcePresenceController *ResourcePresenceBadge::service() const {
    if (!m_controller) return nullptr;
    // Null when the controller has no presence object or one of another type; sync() then stays
    // unjoined and tries again the next time it runs.
    return dynamic_cast<ResourcePresenceController *>(m_controller->presence());
}

bool ResourcePresenceBadge::eligible() const {
    // The controller is tested first because the guarded pointer turns null when the controller is
    // destroyed.
    return m_controller && m_controller->user() && !m_controller->isTaskWindow() && !m_controller->isCreatePending(m_id) &&
           m_controller->isResourceShared(m_type, m_id);
}

void ResourcePresenceBadge::setResource(QString type, QString id) {
    m_type = std::move(type);
    m_id = std::move(id);
    sync();
}

void ResourcePresenceBadge::setEditing(bool editing) {
    m_editing = editing;
    sync();
}

void ResourcePresenceBadge::sync() {
    const QString key = presenceKey(m_type, m_id);
    // Leaving comes first, so that the block below finds no joined key and can join the new
    // resource in the same call.
    if (m_joinedKey && (*m_joinedKey != key || !eligible())) leave();
    if (!m_joinedKey && eligible()) {
        if (ResourcePresenceController *presence = service()) {
            m_handle = presence->join(m_type, m_id);
            // The key is set only together with a handle, so a join that returned none is tried
            // again at the next sync.
            if (m_handle) {
                m_joinedKey = key;
                // One connection for each service object: joining again on the same service must
                // not add a second one, and a former service that still exists is cut off.
                if (m_service != presence) {
                    if (m_service) disconnect(m_service, nullptr, this, nullptr);
                    m_service = presence;
                    connect(presence, &ResourcePresenceController::changed, this, &ResourcePresenceBadge::rebuild);
                }
            }
        }
    }
    // Placed after the join so that a handle obtained just now also learns the editing state.
    if (m_handle) m_handle->setEditing(m_editing);
    rebuild();
}

// Clears handle and key together, since sync() reads the key as the sign of being joined. With
// nothing joined it changes nothing, and m_service stays connected for a later join.
void ResourcePresenceBadge::leave() {
    if (m_handle) m_handle->leave();
    m_handle.reset();
    m_joinedKey.reset();
}

QList<PresenceUser> ResourcePresenceBadge::others() const {
    // After leave() the service may still be set, so the missing handle is what empties the list
    // and hides the badge.
    if (!m_handle || !m_service) return {};
    return m_service->others(m_type, m_id);
}

void ResourcePresenceBadge::rebuild() {
    const QList<PresenceUser> users = others();
    // Every controller notification lands here: the row is made again only when the people changed.
    if (users == m_shown && (m_avatars != nullptr) == !users.isEmpty()) return;
    m_shown = users;
    if (m_avatars) {
        delete m_avatars;
        m_avatars = nullptr;
    }
    setVisible(!users.isEmpty());
    if (users.isEmpty()) return;
    QPointer<ResourcePresenceBadge> self(this);
    m_avatars = new PresenceAvatars(users, m_maxAvatars, [self, users] {
        if (!self) return;
        detach(showMvDialog<bool>(self, [users](MvDialogRoute &route) -> QWidget * {
            return new PresenceListDialog(users, &route);
        }));
    }, 24, this);
    layout()->addWidget(m_avatars);
}

} // namespace zidurez
