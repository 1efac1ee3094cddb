#pragma once

// The account blocks of the settings and the sign-in screens: the links to the legal pages of the
// product's website, the notice under the main button of the account forms, the entry to account
// deletion and the Profile section that holds them.

#include "app/presentation/settings/settings_sections.h"
#include "app/ui/mv_pressable.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <qcoro/qcorotask.h>

namespace zidurez {

class MvButton;
class ZidurezController;

// A page of the product's website (a setting of the build): "/terms", "/privacy", "/account/delete".
QUrl legalPageUrl(const QString &path);
// The support e-mail address of the build.
QString supportEmailAddress();

// Opens the page in the system browser; when the browser cannot, copies the address and says so in
// a toast. Never fails.
QCoro::Task<> openLegalLink(QWidget *context, QUrl url);

// "Privacy Policy" and "Terms of Service" as two small buttons, wrapping when narrow.
class LegalLinks : public QWidget {
    Q_OBJECT
public:
    explicit LegalLinks(QWidget *parent = nullptr);
};

// One link inside a sentence: accent, weight 600, underlined while hovered or focused.
class LegalInlineLink : public MvPressable {
    Q_OBJECT
public:
    LegalInlineLink(const QString &label, std::function<void()> onTap, QWidget *parent = nullptr);
    QString label() const { return m_label; }
    QSize sizeHint() const override;

protected:
    void paintSurface(QPainter &painter, const QRectF &rect, const MvPressState &state) override;

private:
    QString m_label;
};

// "By continuing you agree to the Terms of Service and the Privacy Policy.", centred, with the two
// names as links.
class LegalNotice : public QWidget {
    Q_OBJECT
public:
    // One piece of the sentence: plain text, or a link ("t" terms, "p" privacy).
    struct Piece {
        QString text;
        QChar link; // null for plain text
    };
    // The template split at its markers (U+0000, "t" or "p", U+0000); empty texts are dropped.
    static QList<Piece> split(const QString &templ);
    static QString localizedTemplate();

    explicit LegalNotice(QWidget *parent = nullptr);
    // The sentence as shown, links by their labels.
    QString sentence() const;
    QList<LegalInlineLink *> links() const { return m_links; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

private:
    QList<LegalInlineLink *> m_links;
    QString m_sentence;
};

// The last box of the Profile section: deletion is offered to a signed-in account on the server;
// the demo (and a signed-out controller) explains it cannot be deleted.
class AccountDangerZone : public QWidget {
    Q_OBJECT
public:
    AccountDangerZone(ZidurezController *controller, bool demo, QWidget *parent = nullptr);
    static bool offered(ZidurezController *controller, bool demo);
    void refresh();
    MvButton *button() const { return m_button; }

private:
    QPointer<ZidurezController> m_controller;
    bool m_demo;
    SettingsText *m_description = nullptr;
    MvButton *m_button = nullptr;
};

// The Profile section: who is signed in, the legal links and the deletion entry.
class ProfileSettingsPanel : public SettingsPanel {
    Q_OBJECT
public:
    ProfileSettingsPanel(ZidurezController *controller, bool demo, QWidget *parent = nullptr);
    void refresh() override;

private:
    QPointer<ZidurezController> m_controller;
    bool m_demo;
    SettingsText *m_name = nullptr;
    SettingsText *m_email = nullptr;
    SettingsText *m_state = nullptr;
    AccountDangerZone *m_danger = nullptr;
};

} // namespace zidurez
