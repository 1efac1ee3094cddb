#pragma once

#include "app/editor/editor_chrome.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <optional>

namespace zidurez {

// One message of the web editor page that the bridge believed, in the form the host acts on.
struct EditorMessage {
    QString type;
    bool editable = false;            // ready
    QStringList issues;               // ready, pasteRejected, incompatibleChange
    QStringList active;               // state
    QStringList disabled;             // state
    int heading = 0;                  // state
    bool focused = false;             // state
    bool open = false;                // menu
    std::optional<EditorMenuData> menu; // menu, when open
    QString id;                       // open
    QString mentionType;              // open
    bool dirty = false;               // dirty
    QString html;                     // change, incompatibleChange
    std::optional<QString> href;      // askLink: the link at the selection, none outside a link

    // The map the chrome's applyState takes.
    QVariantMap stateMap() const;
};

// What the page reports of its layout in flow layout; absent numbers are not finite numbers.
struct EditorLayoutReport {
    std::optional<double> height;
    std::optional<double> width;
    bool focused = false;
    std::optional<double> caretTop;
    std::optional<double> caretBottom;
};

// What the page's mention menu asks the host for: the candidates of `kind` ("all", "task",
// "document" or "group") that match `query`.
struct EditorMentionQuery {
    QString query;
    QString kind;
};

// The one place that decides whether a message of the web editor page is believed: who sent it,
// which session and revision it belongs to, its order, its kind and the size of every field. A
// refused message changes nothing, so the page must send the refused number again.
class SyntheticEditorBridge {
public:
    static constexpr int kMaxIssues = 100;
    static constexpr int kMaxIssueLength = 200;
    static constexpr int kMaxIdLength = 128;
    static constexpr int kMaxHtmlLength = 1000000;
    static constexpr int kMaxStateIds = 40;
    static constexpr int kMaxStateIdLength = 24;
    static constexpr int kMaxMenuItems = 50;
    static constexpr int kMaxMenuTabs = 4;
    static constexpr int kMaxProjectionLength = 2000000;
    static constexpr int kMaxLinkLength = 65536;
    static constexpr int kMaxMentionQueryLength = 200;

    SyntheticEditorBridge(QString session, qint64 revision, QUrl origin, QString resourceId, qint64 epoch,
                          QString documentPath = QStringLiteral("/"));

    const QString &session() const { return m_session; }
    qint64 revision() const { return m_revision; }
    const QUrl &origin() const { return m_origin; }
    const QString &resourceId() const { return m_resourceId; }
    qint64 epoch() const { return m_epoch; }
    const QString &documentPath() const { return m_documentPath; }
    qint64 expectedSequence() const { return m_expectedSequence; }
    bool ready() const { return m_ready; }
    bool editable() const { return m_editable; }

    bool isTrustedUri(const QUrl &uri) const;
    bool isTrustedDocumentUri(const QUrl &uri) const;
    bool isTrustedOriginUri(const QUrl &uri) const;
    // The same on texts; a text that does not parse is not trusted.
    bool isTrustedDocumentText(const QString &text) const;
    bool isTrustedOriginText(const QString &text) const;

    // A call of the page's "zidurezEditor" handler: from the main frame, a trusted origin and
    // document URL, then acceptPayload.
    std::optional<EditorMessage> accept(bool mainFrame, const QString &origin, const QString &url,
                                        const QVariantList &arguments);
    std::optional<EditorMessage> acceptPayload(const QVariantList &arguments);
    // A call of the "zidurezLayout" handler (flow layout): no envelope and no sequence.
    std::optional<EditorLayoutReport> acceptLayout(bool mainFrame, const QString &origin,
                                                   const QVariantList &arguments) const;

    // A call of the "zidurezMentions" handler: from the main frame and a trusted origin, one map
    // with this bridge's "session", a "query" of at most kMaxMentionQueryLength characters and a
    // known "kind". A question with no effect: no envelope and no sequence.
    std::optional<EditorMentionQuery> acceptMentionQuery(bool mainFrame, const QString &origin,
                                                         const QVariantList &arguments) const;

    // The argument list of a page call from its JSON text, numbers written as integers kept apart
    // from the others ("3" from "3.0"); none when the text is not a JSON array.
    static std::optional<QVariantList> argumentsFromJson(const QString &json);

    // An open slash or mention menu; none when any rule fails.
    static std::optional<EditorMenuData> parseMenu(const QVariantMap &message);

private:
    std::optional<EditorMessage> acceptKind(const QString &type, const QVariantMap &message) const;

    QString m_session;
    qint64 m_revision;
    QUrl m_origin;
    QString m_resourceId;
    qint64 m_epoch;
    QString m_documentPath;
    qint64 m_expectedSequence = 0;
    bool m_ready = false;
    bool m_editable = false;
};

} // namespace zidurez
