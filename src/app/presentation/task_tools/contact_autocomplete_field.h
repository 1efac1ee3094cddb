#pragma once

#include "app/core/clock.h"
#include "app/models/contact_suggestion.h"

#include <QPointer>
#include <QUrl>
#include <QImage>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;
class QScrollArea;
class QVBoxLayout;

namespace zidurez {

class MvTextController;
class MvTextField;

// A suggestion's picture, cropped to a circle, or its initials while it loads and when it fails.
// Pictures come only from http(s) addresses, are read up to `maxBytes` and decoded only when their
// pixel size is within `maxPixels` per side, so a hostile address can neither flood nor exhaust memory.
class ContactAvatar : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 maxBytes = 2 * 1024 * 1024;
    static constexpr int maxPixels = 2048;

    explicit ContactAvatar(const ContactSuggestion &suggestion, double size = 28, QWidget *parent = nullptr);
    ~ContactAvatar() override;

    // The address a picture is fetched from, when the suggestion's is an http(s) URL.
    static std::optional<QUrl> pictureUrl(const ContactSuggestion &suggestion);
    // Decodes `bytes` within the limits above, scaled to cover `side` pixels; null when refused.
    static QImage decodePicture(const QByteArray &bytes, int side);

    QString initials() const { return m_initials; }
    bool hasPicture() const { return !m_picture.isNull(); }
    QSize sizeHint() const override;

signals:
    void pictureChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void fetch(const QUrl &url);
    void finished();

    QString m_initials;
    double m_size;
    QImage m_picture;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
};

// An e-mail field that suggests people from the address book after a pause in typing, and offers a
// valid new address as "Use "…"" when no suggestion carries it.
class ContactAutocompleteField : public QWidget {
    Q_OBJECT
public:
    using Suggestions = std::function<QCoro::Task<std::vector<ContactSuggestion>>(QString query, int limit)>;

    struct Options {
        Suggestions suggestions;
        QPointer<MvTextController> textController;
        QString label;
        QString hint;
        bool enabled = true;
        std::function<void(const QString &)> onChanged;
        std::function<void(const QString &)> onSubmitted;
        std::function<void(bool)> onOpenChanged;
        Duration debounce = std::chrono::milliseconds(200);
        int limit = 8;
    };

    explicit ContactAutocompleteField(Options options, QWidget *parent = nullptr);
    ~ContactAutocompleteField() override;

    void setTextController(MvTextController *controller);
    void setFieldEnabled(bool enabled);

    MvTextField *field() const { return m_field; }
    QWidget *panel() const { return m_panel; }
    bool isOpen() const { return m_wasOpen; }
    int highlight() const { return m_highlight; }
    std::vector<ContactSuggestion> visibleSuggestions() const;
    std::optional<QString> useEmail() const;
    int rowCount() const;
    double rowHeight() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString query() const;
    bool computeOpen() const;
    bool hasFocus() const;
    void onText();
    static QCoro::Task<> fetch(QPointer<ContactAutocompleteField> self, Suggestions source, QString query,
                               qint64 generation, int limit);
    void pick(int index);
    void choose(const ContactSuggestion &suggestion);
    void close();
    void sync();
    void rebuild();
    void ensureVisible();
    bool onKey(int key);
    Clock &clock() const;

    Options m_options;
    MvTextField *m_field = nullptr;
    QWidget *m_panel = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_rows = nullptr;
    std::unique_ptr<TimerHandle> m_debounce;
    std::unique_ptr<TimerHandle> m_revealTimer;
    std::unique_ptr<TimerHandle> m_scrollTimer;
    std::unique_ptr<Clock> m_ownClock;
    qint64 m_generation = 0;
    QString m_lastText;
    QString m_resultsQuery;
    std::vector<ContactSuggestion> m_results;
    int m_highlight = -1;
    bool m_dismissed = false;
    bool m_wasOpen = false;
    QMetaObject::Connection m_textConnection;
};

} // namespace zidurez
