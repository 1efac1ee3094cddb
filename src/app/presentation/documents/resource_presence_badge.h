#pragma once

#include "app/features/presence_repository.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_pressable.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace zidurez {

class PresenceHandle;
class ResourcePresenceController;
class ZidurezController;

// A user's colour: the one the presence record carries, else one of five by the sum of the UTF-16
// code units of the user id.
QColor presenceColor(const PresenceUser &user);
// "1 more person here" or "N more people here".
QString presenceCountText(int count);

// One user's initials in a circle of their colour.
class PresenceInitials : public QWidget {
    Q_OBJECT
public:
    PresenceInitials(PresenceUser user, int size, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PresenceUser m_user;
    int m_size;
};

// The overlapping circles of the first users and "+N" for the rest; a tap opens the list.
class PresenceAvatars : public MvPressable {
    Q_OBJECT
public:
    static constexpr double kStep = 16.8;

    PresenceAvatars(QList<PresenceUser> users, int maxAvatars, std::function<void()> onTap, int size = 24,
                    QWidget *parent = nullptr);
    QSize sizeHint() const override;
    int shownCount() const;
    // "+N", or empty when everyone is drawn.
    QString moreText() const;

protected:
    void paintSurface(QPainter &painter, const QRectF &rect, const MvPressState &state) override;

private:
    // "+N" in the caption style at weight 600, as the text scale here shows it.
    QFont moreFont() const;

    QList<PresenceUser> m_users;
    int m_maxAvatars;
    int m_size;
};

// "Who's here": every user with whether they are editing or viewing.
class PresenceListDialog : public MvDialog {
    Q_OBJECT
public:
    explicit PresenceListDialog(QList<PresenceUser> users, QWidget *parent = nullptr);
};

// Who else is looking at a shared task or document right now. While shown for an eligible resource
// it holds a join on the presence service (which makes this user visible to the others) and passes
// on whether this window is editing.
class ResourcePresenceBadge : public QWidget {
    Q_OBJECT
public:
    ResourcePresenceBadge(ZidurezController *controller, QString type, QString id, bool editing, int maxAvatars = 2,
                          QWidget *parent = nullptr);
    ~ResourcePresenceBadge() override;

    void setResource(QString type, QString id);
    void setEditing(bool editing);
    bool joined() const { return bool(m_handle); }
    const std::optional<QString> &joinedKey() const { return m_joinedKey; }
    PresenceAvatars *avatars() const { return m_avatars; }
    QList<PresenceUser> others() const;

private:
    bool eligible() const;
    void sync();
    void leave();
    void rebuild();
    ResourcePresenceController *service() const;

    QPointer<ZidurezController> m_controller;
    QString m_type;
    QString m_id;
    bool m_editing;
    int m_maxAvatars;
    std::unique_ptr<PresenceHandle> m_handle;
    std::optional<QString> m_joinedKey;
    QPointer<ResourcePresenceController> m_service;
    PresenceAvatars *m_avatars = nullptr;
    QList<PresenceUser> m_shown;
};

} // namespace zidurez
