/*
 * Turns what the web editor page sends into checked structs, or into nullopt when a required rule
 * fails. An editor message goes through accept, acceptPayload, acceptKind and, for an open menu,
 * parseMenu; of these only acceptPayload changes the bridge. The state is the last accepted
 * sequence number and whether the page is ready and editable. The first message to be accepted has
 * to be "ready", since the other kinds are refused before it. Layout reports and mention queries
 * have const methods of their own and leave that state alone.
 */
#include "app/editor/editor_bridge.h"

#include <QRegularExpression>

#include "app/core/json.h"

#include <cmath>
#include <limits>

namespace zidurez {

namespace {

// JSON numbers keep whether they were written as integers: "3" reads as an integer, "3.0" does not.
bool isInteger(const QVariant &value) {
    // A missing map key gives an invalid QVariant, which matches no case here, so an absent field
    // fails just as a wrong type does. The other type tests below behave the same way.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

bool isNumber(const QVariant &value) { return isInteger(value) || value.typeId() == QMetaType::Double; }

// Takes integers as well as doubles. Infinity and NaN give nullopt, so the sizes and caret
// positions built from this are finite.
std::optional<double> finite(const QVariant &value) {
    if (!isNumber(value)) return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number)) return std::nullopt;
    return number;
}

bool isString(const QVariant &value) { return value.typeId() == QMetaType::QString; }
bool isBool(const QVariant &value) { return value.typeId() == QMetaType::Bool; }
bool isList(const QVariant &value) { return value.typeId() == QMetaType::QVariantList; }
bool isMap(const QVariant &value) { return value.typeId() == QMetaType::QVariantMap; }

// A string within `limit` characters.
std::optional<QString> text(const QVariant &value, int limit) {
    if (!isString(value)) return std::nullopt;
    QString out = value.toString();
    // size() counts UTF-16 units, so a character above U+FFFF uses up two. The limit itself is
    // allowed: with a limit of 200, 200 units pass and 201 do not.
    if (out.size() > limit) return std::nullopt;
    return out;
}

// A list of at most `count` strings of at most `length` characters each.
std::optional<QStringList> textList(const QVariant &value, int count, int length) {
    if (!isList(value)) return std::nullopt;
    const QVariantList list = value.toList();
    // The count is checked before the items are visited, so an overlong list costs no work per
    // item. After that one bad entry refuses the whole list; nothing is cut short or left out.
    if (list.size() > count) return std::nullopt;
    QStringList out;
    out.reserve(list.size());
    for (const QVariant &item : list) {
        std::optional<QString> entry = text(item, length);
        if (!entry) return std::nullopt;
        out << *entry;
    }
    return out;
}

// An empty list passes here, and the callers add their own rule: "ready" with editable true needs
// it empty, while "pasteRejected" and "incompatibleChange" need at least one entry.
std::optional<QStringList> issues(const QVariant &value) {
    return textList(value, SyntheticEditorBridge::kMaxIssues, SyntheticEditorBridge::kMaxIssueLength);
}

const QString kType = QStringLiteral("type");

// Depth is bounded by the parser, so one call per level is safe here.
QVariant variantOf(const Json &value) {
    switch (value.type()) {
    // JSON null becomes a QVariant of type Nullptr, not an invalid one, so acceptKind can tell a
    // null "href" from a missing one.
    case Json::value_t::null: return QVariant::fromValue(nullptr);
    case Json::value_t::boolean: return value.get<bool>();
    case Json::value_t::number_integer: return qlonglong(value.get<qint64>());
    // The parser reads an integer without a minus sign as unsigned, so "3" arrives here as
    // ULongLong, while "-3" becomes LongLong and "3.0" Double. That is why isInteger has to know
    // the unsigned types too.
    case Json::value_t::number_unsigned: return qulonglong(value.get<quint64>());
    case Json::value_t::number_float: return value.get<double>();
    case Json::value_t::string: return toQString(value.get<std::string>());
    case Json::value_t::array: {
        QVariantList out;
        out.reserve(qsizetype(value.size()));
        for (const Json &item : value) out << variantOf(item);
        return out;
    }
    case Json::value_t::object: {
        QVariantMap out;
        for (auto it = value.begin(); it != value.end(); ++it) out.insert(toQString(it.key()), variantOf(it.value()));
        return out;
    }
    default: return {};
    }
}

} // namespace

// Only a "state" message fills these fields. For another type the map holds the defaults: empty
// lists, heading 0 and focused false.
QVariantMap EditorMessage::stateMap() const {
    return {{QStringLiteral("active"), active},
            {QStringLiteral("disabled"), disabled},
            {QStringLiteral("heading"), heading},
            {QStringLiteral("focused"), focused}};
}

// The sequence starts at 0 and both flags at false, and no method sets them back, so a new
// session, revision or epoch needs a new bridge.
SyntheticEditorBridge::SyntheticEditorBridge(QString session, qint64 revision, QUrl origin, QString resourceId,
                                             qint64 epoch, QString documentPath)
    : m_session(std::move(session)), m_revision(revision), m_origin(std::move(origin)),
      m_resourceId(std::move(resourceId)), m_epoch(epoch), m_documentPath(std::move(documentPath)) {}

bool SyntheticEditorBridge::isTrustedUri(const QUrl &uri) const {
    // Ports are compared as written: QUrl gives -1 when none is named, so an address that spells
    // out port 443 does not match an origin that leaves it out. A user name or password before the
    // host is refused even when all the rest matches.
    return uri.isValid() && uri.scheme() == m_origin.scheme() && uri.host() == m_origin.host() &&
           uri.port() == m_origin.port() && uri.userInfo().isEmpty();
}

bool SyntheticEditorBridge::isTrustedDocumentUri(const QUrl &uri) const {
    // A bare "?" or "#" at the end is refused too, because Qt reports an empty query or fragment
    // as present.
    if (!isTrustedUri(uri) || uri.hasQuery() || uri.hasFragment()) return false;
    const QString path = uri.path();
    // QUrl leaves the path empty when the address stops after the host. That form stands for "/",
    // so it passes only when the document path is "/"; with "/editor" it is refused.
    return path == m_documentPath || (path.isEmpty() && m_documentPath == QLatin1String("/"));
}

// An origin has no path of its own, so only an empty path or a single slash passes; m_documentPath
// plays no part here.
bool SyntheticEditorBridge::isTrustedOriginUri(const QUrl &uri) const {
    if (!isTrustedUri(uri) || uri.hasQuery() || uri.hasFragment()) return false;
    const QString path = uri.path();
    return path.isEmpty() || path == QLatin1String("/");
}

bool SyntheticEditorBridge::isTrustedDocumentText(const QString &text) const {
    // StrictMode makes Qt reject malformed text instead of repairing it; the resulting invalid URL
    // then fails the isValid test in isTrustedUri.
    const QUrl uri(text, QUrl::StrictMode);
    return !text.isEmpty() && isTrustedDocumentUri(uri);
}

bool SyntheticEditorBridge::isTrustedOriginText(const QString &text) const {
    const QUrl uri(text, QUrl::StrictMode);
    return !text.isEmpty() && isTrustedOriginUri(uri);
}

std::optional<EditorMessage> SyntheticEditorBridge::accept(bool mainFrame, const QString &origin, const QString &url,
                                                           const QVariantList &arguments) {
    // The two addresses answer different questions: `origin` must name just the site, `url` the
    // editor document itself, so another page of the same site is refused. The payload is not read
    // and no sequence number is used up until all three tests pass.
    if (!mainFrame || !isTrustedOriginText(origin) || !isTrustedDocumentText(url)) return std::nullopt;
    return acceptPayload(arguments);
}

// Knows nothing of the sender: frame and addresses are checked in accept, so a direct caller has
// to have settled them first.
std::optional<EditorMessage> SyntheticEditorBridge::acceptPayload(const QVariantList &arguments) {
    if (arguments.size() != 1 || !isMap(arguments.first())) return std::nullopt;
    const QVariantMap message = arguments.first().toMap();

    const QVariant version = message.value(QStringLiteral("version"));
    // Version, revision and epoch are compared as doubles, so 1 and 1.0 are equally good. The
    // sequence number below must be written as an integer.
    if (!isNumber(version) || version.toDouble() != 1.0) return std::nullopt;
    const QVariant session = message.value(QStringLiteral("session"));
    // Session, revision, resource and epoch must equal the values given at construction, so a late
    // message that belongs to another session or revision is not applied to this one.
    if (!isString(session) || session.toString() != m_session) return std::nullopt;
    const QVariant revision = message.value(QStringLiteral("revision"));
    if (!isNumber(revision) || revision.toDouble() != double(m_revision)) return std::nullopt;
    const QVariant resourceId = message.value(QStringLiteral("resourceId"));
    if (!isString(resourceId) || resourceId.toString() != m_resourceId) return std::nullopt;
    const QVariant epoch = message.value(QStringLiteral("epoch"));
    if (!isNumber(epoch) || epoch.toDouble() != double(m_epoch)) return std::nullopt;
    const QVariant type = message.value(kType);
    if (!isString(type)) return std::nullopt;
    const QVariant sequence = message.value(QStringLiteral("sequence"));
    // Despite its name, m_expectedSequence holds the last accepted number. It starts at 0, so the
    // first message must carry 1. After 4 is accepted only 5 passes; a repeated 4 or a jump to 6
    // is refused.
    if (!isInteger(sequence) || sequence.toLongLong() != m_expectedSequence + 1) return std::nullopt;

    std::optional<EditorMessage> out = acceptKind(type.toString(), message);
    if (!out) return std::nullopt;
    // The number is used up only once the kind and its fields have passed. If message 5 is refused
    // for a bad field, the bridge still waits for 5.
    ++m_expectedSequence;
    // The flags are set here and not in acceptKind, which is const, so a refused "ready" leaves
    // the page not ready.
    if (out->type == QLatin1String("ready")) {
        m_ready = true;
        m_editable = out->editable;
    }
    return out;
}

std::optional<EditorMessage> SyntheticEditorBridge::acceptKind(const QString &type, const QVariantMap &message) const {
    EditorMessage out;
    out.type = type;
    // The order of the branches is the gate: "ready" first, then "open" and "escape", which a
    // read-only page may send too, then the kinds that need an editable page. A new kind placed
    // above the `editing` test is not covered by it.
    const bool editing = m_ready && m_editable;
    if (type == QLatin1String("ready")) {
        // A second "ready" is refused, so a page that declared itself read-only stays so for the
        // life of this bridge.
        if (m_ready) return std::nullopt;
        const QVariant editable = message.value(QStringLiteral("editable"));
        if (!isBool(editable)) return std::nullopt;
        std::optional<QStringList> list = issues(message.value(QStringLiteral("issues")));
        if (!list) return std::nullopt;
        // A page that cannot edit safely says so with editable false and its reasons.
        if (editable.toBool() && !list->isEmpty()) return std::nullopt;
        out.editable = editable.toBool();
        out.issues = *list;
        return out;
    }
    if (type == QLatin1String("open")) {
        if (!m_ready) return std::nullopt;
        std::optional<QString> id = text(message.value(QStringLiteral("id")), kMaxIdLength);
        // Only the forms record ids take (server ids and temporary ids): the id is handed on to
        // open a screen, and nothing the page wrote into a stored mention may ride along.
        static const QRegularExpression recordId(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]+")));
        // The pattern is anchored because a loose one would accept "a/b" on the strength of its
        // "a". It also refuses an empty id, which the length limit alone lets through.
        if (!id || !recordId.match(*id).hasMatch()) return std::nullopt;
        const QVariant mentionType = message.value(QStringLiteral("mentionType"));
        // Not the same list as in acceptMentionQuery: "sprint" can be opened but not asked for,
        // and "all" can be asked for but not opened.
        static const QStringList kinds{QStringLiteral("task"), QStringLiteral("document"), QStringLiteral("group"),
                                       QStringLiteral("sprint")};
        if (!isString(mentionType) || !kinds.contains(mentionType.toString())) return std::nullopt;
        out.id = *id;
        out.mentionType = mentionType.toString();
        return out;
    }
    if (type == QLatin1String("escape")) {
        // A read-only page is dismissed as an editable one is.
        if (!m_ready) return std::nullopt;
        return out;
    }
    if (!editing) return std::nullopt;
    if (type == QLatin1String("state")) {
        std::optional<QStringList> active = textList(message.value(QStringLiteral("active")), kMaxStateIds,
                                                     kMaxStateIdLength);
        std::optional<QStringList> disabled = textList(message.value(QStringLiteral("disabled")), kMaxStateIds,
                                                       kMaxStateIdLength);
        const QVariant heading = message.value(QStringLiteral("heading"));
        const QVariant focused = message.value(QStringLiteral("focused"));
        if (!active || !disabled || !isInteger(heading) || !isBool(focused)) return std::nullopt;
        const qint64 level = heading.toLongLong();
        // A heading of 4 refuses the whole message, its lists included. The range also makes the
        // cast to int below exact.
        if (level < 0 || level > 3) return std::nullopt;
        out.active = *active;
        out.disabled = *disabled;
        out.heading = int(level);
        out.focused = focused.toBool();
        return out;
    }
    if (type == QLatin1String("menu")) {
        const QVariant open = message.value(QStringLiteral("open"));
        if (!isBool(open)) return std::nullopt;
        out.open = open.toBool();
        // For a closed menu `menu` stays nullopt and the other fields are not looked at. For an
        // open one a single failure in parseMenu refuses the message.
        if (out.open) {
            out.menu = parseMenu(message);
            if (!out.menu) return std::nullopt;
        }
        return out;
    }
    if (type == QLatin1String("dirty")) {
        const QVariant dirty = message.value(QStringLiteral("dirty"));
        if (!isBool(dirty)) return std::nullopt;
        out.dirty = dirty.toBool();
        return out;
    }
    if (type == QLatin1String("askLink")) {
        // The page asks for the address of a link (Ctrl+K, its toolbar): "href" is the link at the
        // selection, null where there is none.
        const QVariant href = message.value(QStringLiteral("href"));
        // Only an explicit null leaves out.href absent. A missing key is an invalid QVariant,
        // which fails in text() and refuses the message; an empty string passes and is kept as a
        // present but empty address.
        if (href.typeId() == QMetaType::Nullptr) return out;
        std::optional<QString> current = text(href, kMaxLinkLength);
        if (!current) return std::nullopt;
        out.href = *current;
        return out;
    }
    if (type == QLatin1String("pasteRejected")) {
        std::optional<QStringList> list = issues(message.value(QStringLiteral("issues")));
        // A refused paste has to come with at least one reason.
        if (!list || list->isEmpty()) return std::nullopt;
        out.issues = *list;
        return out;
    }
    if (type == QLatin1String("incompatibleChange") || type == QLatin1String("change")) {
        // Html over the limit is refused whole, not shortened, so the host does not receive a
        // truncated document as the new content. An empty string passes, a missing key does not.
        std::optional<QString> html = text(message.value(QStringLiteral("html")), kMaxHtmlLength);
        if (!html) return std::nullopt;
        if (type == QLatin1String("incompatibleChange")) {
            std::optional<QStringList> list = issues(message.value(QStringLiteral("issues")));
            if (!list || list->isEmpty()) return std::nullopt;
            out.issues = *list;
        }
        out.html = *html;
        return out;
    }
    // An unknown kind ends here, and acceptPayload then leaves the sequence where it was.
    return std::nullopt;
}

std::optional<QVariantList> SyntheticEditorBridge::argumentsFromJson(const QString &json) {
    const QByteArray bytes = json.toUtf8();
    const Json parsed = tryParseJson(bytes);
    if (parsed.is_discarded() || !parsed.is_array()) return std::nullopt;
    // "[]" gives an empty list, not nullopt; acceptPayload refuses it later because it wants
    // exactly one argument.
    return variantOf(parsed).toList();
}

std::optional<EditorMenuData> SyntheticEditorBridge::parseMenu(const QVariantMap &message) {
    const QVariant kind = message.value(QStringLiteral("kind"));
    if (!isString(kind) || (kind.toString() != QLatin1String("slash") && kind.toString() != QLatin1String("mention")))
        return std::nullopt;
    EditorMenuData menu;
    const QVariant selected = message.value(QStringLiteral("selected"));
    // The upper bound keeps the cast below exact: 2147483647 passes and 2147483648 does not.
    if (!isInteger(selected) || selected.toLongLong() < 0 || selected.toLongLong() > std::numeric_limits<int>::max()) return std::nullopt;
    menu.selected = int(selected.toLongLong());

    const QVariant items = message.value(QStringLiteral("items"));
    if (!isList(items) || items.toList().size() > kMaxMenuItems) return std::nullopt;
    // One bad entry refuses the whole menu, so menu.items has as many entries as the page sent, in
    // the same order.
    for (const QVariant &entry : items.toList()) {
        if (!isMap(entry)) return std::nullopt;
        const QVariantMap item = entry.toMap();
        std::optional<QString> key = text(item.value(QStringLiteral("key")), 140);
        std::optional<QString> icon = text(item.value(QStringLiteral("icon")), 32);
        std::optional<QString> title = text(item.value(QStringLiteral("title")), 200);
        std::optional<QString> detail = text(item.value(QStringLiteral("detail")), 120);
        std::optional<QString> meta = text(item.value(QStringLiteral("meta")), 60);
        // The key may be left out, which gives an empty string. Once it is there it must hold a
        // valid text: null or 33 characters refuse the menu. The "icon" of a tab follows the same
        // rule with its own limit.
        std::optional<QString> statusIcon = item.contains(QStringLiteral("statusIcon"))
                                                ? text(item.value(QStringLiteral("statusIcon")), 32)
                                                : std::optional<QString>(QString());
        if (!key || !icon || !title || !detail || !meta || !statusIcon) return std::nullopt;
        // The values go in by position and are all strings, so swapping two of them would still
        // compile.
        menu.items.append({*key, *icon, *title, *meta, *statusIcon});
    }

    const QVariant tabs = message.value(QStringLiteral("tabs"));
    if (!isList(tabs) || tabs.toList().size() > kMaxMenuTabs) return std::nullopt;
    for (const QVariant &entry : tabs.toList()) {
        if (!isMap(entry)) return std::nullopt;
        const QVariantMap tab = entry.toMap();
        std::optional<QString> value = text(tab.value(QStringLiteral("value")), 16);
        std::optional<QString> label = text(tab.value(QStringLiteral("label")), 24);
        std::optional<QString> icon = tab.contains(QStringLiteral("icon")) ? text(tab.value(QStringLiteral("icon")), 16)
                                                                            : std::optional<QString>(QString());
        if (!value || !label || !icon) return std::nullopt;
        menu.tabs.append({*icon, *label, *value});
    }

    const QVariant caret = message.value(QStringLiteral("caret"));
    if (!isMap(caret)) return std::nullopt;
    const std::optional<double> left = finite(caret.toMap().value(QStringLiteral("left")));
    const std::optional<double> top = finite(caret.toMap().value(QStringLiteral("top")));
    const std::optional<double> bottom = finite(caret.toMap().value(QStringLiteral("bottom")));
    if (!left || !top || !bottom) return std::nullopt;
    // The caret is a rectangle without width: left 10, top 20 and bottom 38 give x 10, y 20, width
    // 0 and height 18. QRectF::isEmpty is therefore true for it, so it cannot serve as a test for
    // a missing caret.
    menu.caret = QRectF(QPointF(*left, *top), QPointF(*left, *bottom));

    const QVariant viewport = message.value(QStringLiteral("viewport"));
    if (!isMap(viewport)) return std::nullopt;
    const std::optional<double> width = finite(viewport.toMap().value(QStringLiteral("width")));
    const std::optional<double> height = finite(viewport.toMap().value(QStringLiteral("height")));
    // A width or height of zero refuses the menu, so code that divides by the viewport size does
    // not meet a zero.
    if (!width || !height || *width <= 0 || *height <= 0) return std::nullopt;
    menu.viewport = QSizeF(*width, *height);

    // Both keys must be present, though an empty string will do for either.
    std::optional<QString> empty = text(message.value(QStringLiteral("empty")), 80);
    std::optional<QString> activeTab = text(message.value(QStringLiteral("activeTab")), 16);
    if (!empty || !activeTab) return std::nullopt;
    menu.empty = *empty;
    menu.activeTab = *activeTab;
    return menu;
}

std::optional<EditorLayoutReport> SyntheticEditorBridge::acceptLayout(bool mainFrame, const QString &origin,
                                                                      const QVariantList &arguments) const {
    if (!mainFrame || !isTrustedOriginText(origin)) return std::nullopt;
    if (arguments.size() != 1 || !isMap(arguments.first())) return std::nullopt;
    const QVariantMap report = arguments.first().toMap();
    // From here on nothing refuses the report: each bad or missing number is simply absent, and a
    // "focused" that is not a boolean counts as false. An empty map thus gives an empty report,
    // not nullopt.
    EditorLayoutReport out;
    out.height = finite(report.value(QStringLiteral("height")));
    out.width = finite(report.value(QStringLiteral("width")));
    const QVariant focused = report.value(QStringLiteral("focused"));
    out.focused = isBool(focused) && focused.toBool();
    out.caretTop = finite(report.value(QStringLiteral("caretTop")));
    out.caretBottom = finite(report.value(QStringLiteral("caretBottom")));
    return out;
}

std::optional<EditorMentionQuery> SyntheticEditorBridge::acceptMentionQuery(bool mainFrame, const QString &origin,
                                                                           const QVariantList &arguments) const {
    if (!mainFrame || !isTrustedOriginText(origin)) return std::nullopt;
    if (arguments.size() != 1 || !isMap(arguments.first())) return std::nullopt;
    const QVariantMap call = arguments.first().toMap();
    const QVariant session = call.value(QStringLiteral("session"));
    const QVariant query = call.value(QStringLiteral("query"));
    const QVariant kind = call.value(QStringLiteral("kind"));
    // The session is the one envelope field checked here. As no sequence number is used up, a
    // query can arrive between two editor messages without upsetting their order.
    if (!isString(session) || session.toString() != m_session) return std::nullopt;
    if (!isString(query) || query.toString().size() > kMaxMentionQueryLength) return std::nullopt;
    static const QStringList kinds{QStringLiteral("all"), QStringLiteral("task"), QStringLiteral("document"),
                                   QStringLiteral("group")};
    if (!isString(kind) || !kinds.contains(kind.toString())) return std::nullopt;
    return EditorMentionQuery{query.toString(), kind.toString()};
}

} // namespace zidurez
