/*
 * Turns window layouts into JSON text and back, and keeps the list of window records in memory.
 * Reading is lenient: an entry that does not fit is dropped by itself and the rest is kept. Text
 * from the store goes through load into records, add, update and remove change them and signal it,
 * and encode gives the text to write back. The store only moves text to and from an account's file
 * and does not look inside it.
 */
#include "app/windows/app_windows.h"

#include "app/core/prefs_file.h"
#include "app/state/account/local_account_data_cleaner.h"
#include "app/state/workspace_tab_store.h"
#include "engine/encodable_value.h"

#include <algorithm>
#include <cmath>

namespace zidurez {

namespace {

// Key numbers above this do not move the counter, so a hand-edited "w99999999999" cannot make
// the next key overflow.
constexpr qint64 kMaxKeyNumber = 999'999'999;

std::optional<WindowFrame> frameOf(const std::optional<double> (&n)[4])
{
    for (const std::optional<double> &v : n)
        if (!v) return std::nullopt;
    const WindowFrame frame{*n[0], *n[1], *n[2], *n[3]};
    if (!std::isfinite(frame.x) || !std::isfinite(frame.y)) return std::nullopt;
    // NaN and infinite sides are no sizes either.
    if (!(frame.w >= WindowFrame::kMinimumSide) || !(frame.h >= WindowFrame::kMinimumSide)) return std::nullopt;
    // Infinity passes the minimum check above, so it needs a test of its own.
    if (!std::isfinite(frame.w) || !std::isfinite(frame.h)) return std::nullopt;
    return frame;
}

constexpr const char *kFrameKeys[4] = {"x", "y", "w", "h"};

// The number n of a key "w<n>" (digits only), when it is small enough to count with.
std::optional<int> keyNumber(const QString &key)
{
    // At most nine digits may follow the "w", which keeps the number within an int. "w12" gives
    // 12, while "w", "x3" and "w1a" give none.
    if (key.size() < 2 || key.size() > 10 || key.at(0) != u'w') return std::nullopt;
    qint64 n = 0;
    for (qsizetype i = 1; i < key.size(); ++i) {
        const QChar c = key.at(i);
        if (c < u'0' || c > u'9') return std::nullopt;
        n = n * 10 + (c.unicode() - u'0');
    }
    if (n > kMaxKeyNumber) return std::nullopt;
    return int(n);
}

// {"active", "tabs"}, the tab list in the form the workspace tabs store it.
Json tabsValue(const WindowSeed &seed)
{
    // The page is left out here; WindowSeed::toJson adds it for the layout file.
    Json list = Json::array();
    for (const WindowSeed::Tab &tab : seed.tabs)
        list.push_back(Json{{"kind", workspaceTabKindName(tab.first).toStdString()}, {"id", tab.second.toStdString()}});
    Json json = Json::object();
    json["active"] = seed.active;
    json["tabs"] = std::move(list);
    return json;
}

} // namespace

// ---- WindowFrame ----------------------------------------------------------------------------------

Json WindowFrame::toJson() const
{
    Json json = Json::object();
    json["x"] = x;
    json["y"] = y;
    json["w"] = w;
    json["h"] = h;
    return json;
}

std::optional<WindowFrame> WindowFrame::fromJson(const Json &value)
{
    if (!value.is_object()) return std::nullopt;
    std::optional<double> n[4];
    for (int i = 0; i < 4; ++i) {
        const auto at = value.find(kFrameKeys[i]);
        // A missing member or one of another type leaves its place empty, and frameOf then refuses
        // the frame.
        if (at != value.end() && at->is_number()) n[i] = at->get<double>();
    }
    return frameOf(n);
}

zengine::Value WindowFrame::toValue() const
{
    return zengine::Value(zengine::ValueMap{{zengine::Value("x"), zengine::Value(x)},
                                            {zengine::Value("y"), zengine::Value(y)},
                                            {zengine::Value("w"), zengine::Value(w)},
                                            {zengine::Value("h"), zengine::Value(h)}});
}

std::optional<WindowFrame> WindowFrame::fromValue(const zengine::Value &value)
{
    if (!value.isMap()) return std::nullopt;
    std::optional<double> n[4];
    for (int i = 0; i < 4; ++i) {
        const zengine::Value *entry = value.toMap().find(QString::fromLatin1(kFrameKeys[i]));
        // The channel tells integers from doubles, so a whole number such as 800 may arrive as
        // either and both are taken.
        if (entry && entry->isDouble()) n[i] = entry->toDouble();
        else if (entry && entry->isInt()) n[i] = double(entry->toInt());
    }
    return frameOf(n);
}

// ---- WindowSeed -----------------------------------------------------------------------------------

bool WindowSeed::isRestorablePage(qint64 page) { return page >= 0 && page <= 9 && page != 2; }

WindowSeed WindowSeed::entity(WorkspaceTabKind kind, const QString &id)
{
    WindowSeed seed;
    seed.tabs.emplace_back(kind, id);
    // Index 0 is the first tab after home, here the entity's own.
    seed.active = 0;
    return seed;
}

WindowSeed WindowSeed::view(int page)
{
    WindowSeed seed;
    // A page that cannot be reopened is left unset: view(2) gives a seed without page or tabs.
    if (isRestorablePage(page)) seed.page = page;
    return seed;
}

WindowSeed WindowSeed::copyWith(std::optional<int> page) const
{
    WindowSeed seed = *this;
    // Replaces the page even when the argument is none, so this can also clear it.
    seed.page = page;
    return seed;
}

Json WindowSeed::toJson() const
{
    Json json = tabsValue(*this);
    if (page) json["page"] = *page;
    return json;
}

WindowSeed WindowSeed::fromJson(const Json &map)
{
    WindowSeed seed;
    if (!map.is_object()) return seed;
    const auto tabs = map.find("tabs");
    if (tabs != map.end() && tabs->is_array()) {
        for (const Json &entry : *tabs) {
            if (!entry.is_object()) continue;
            const auto kind = entry.find("kind");
            const auto id = entry.find("id");
            if (kind == entry.end() || id == entry.end() || !kind->is_string() || !id->is_string()) continue;
            const std::optional<WorkspaceTabKind> parsed = workspaceTabKindFromName(jsonString(*kind));
            const QString entityId = jsonString(*id);
            // The home tab is implied in every window and is not listed among the tabs, so an
            // entry for it is skipped like an unknown kind or an empty id.
            if (!parsed || *parsed == WorkspaceTabKind::home || entityId.isEmpty()) continue;
            const Tab tab{*parsed, entityId};
            // A repeated tab keeps its first position.
            if (std::find(seed.tabs.begin(), seed.tabs.end(), tab) == seed.tabs.end()) seed.tabs.push_back(tab);
        }
    }
    const auto active = map.find("active");
    if (active != map.end() && active->is_number_integer()) {
        // A huge unsigned number could turn negative when cast to a signed one. It is capped at
        // 2^30 first.
        const qint64 index = active->is_number_unsigned() ? qint64(std::min<quint64>(active->get<quint64>(), 1u << 30))
                                                          : active->get<qint64>();
        // With three tabs kept, 0 to 2 are taken; any other value leaves the default of −1, the
        // home tab.
        if (index >= 0 && index < qint64(seed.tabs.size())) seed.active = int(index);
    }
    const auto page = map.find("page");
    if (page != map.end() && page->is_number_integer()) {
        const qint64 value = page->is_number_unsigned() ? qint64(std::min<quint64>(page->get<quint64>(), 1u << 30))
                                                        : page->get<qint64>();
        // The capped value is far above the highest page, so an oversized number is refused here
        // too.
        if (isRestorablePage(value)) seed.page = int(value);
    }
    return seed;
}

QString WindowSeed::tabsJson() const { return jsonQText(tabsValue(*this)); }

WindowSeed WindowSeed::withTabsJson(const QString &text) const
{
    Json json = tryParseJson(text.toUtf8());
    if (json.is_discarded() || !json.is_object()) return *this;
    // This seed's page wins over one in the text; when it has none, a page in the text is removed
    // before parsing.
    if (page) json["page"] = *page;
    else json.erase("page");
    return fromJson(json);
}

// ---- WindowRecord ---------------------------------------------------------------------------------

Json WindowRecord::toJson() const
{
    Json json = Json::object();
    json["key"] = key.toStdString();
    json["seed"] = seed.toJson();
    if (frame) json["frame"] = frame->toJson();
    return json;
}

// ---- AppWindowsState ------------------------------------------------------------------------------

AppWindowsState::AppWindowsState(QObject *parent) : QObject(parent) {}

// The pointer goes into the vector, so it holds only until the records are next added, removed or
// loaded.
const WindowRecord *AppWindowsState::byKey(const QString &key) const
{
    for (const WindowRecord &record : m_windows)
        if (record.key == key) return &record;
    return nullptr;
}

WindowRecord AppWindowsState::add(const WindowSeed &seed)
{
    // The counter moves on with each key tried, so a removed window's key is not handed out again
    // while this object lives.
    QString key = QStringLiteral("w%1").arg(m_nextId++);
    while (byKey(key)) key = QStringLiteral("w%1").arg(m_nextId++);
    WindowRecord record{key, seed, std::nullopt};
    m_windows.push_back(record);
    emit changed();
    // Returns a copy, which stays valid whatever the listeners do to the list.
    return record;
}

void AppWindowsState::update(const QString &key, std::optional<WindowFrame> frame, std::optional<WindowSeed> seed)
{
    for (WindowRecord &record : m_windows) {
        if (record.key != key) continue;
        WindowRecord next = record;
        // None means "keep", so a frame once set cannot be cleared through this call.
        if (frame) next.frame = frame;
        if (seed) next.seed = *seed;
        // An equal record ends the call without a signal, so listeners hear only of real changes.
        if (next == record) return;
        record = std::move(next);
        emit changed();
        // Leaves the loop right after the signal, because a listener may have changed the list
        // being walked.
        return;
    }
}

bool AppWindowsState::remove(const QString &key)
{
    const auto gone = std::remove_if(m_windows.begin(), m_windows.end(),
                                     [&](const WindowRecord &record) { return record.key == key; });
    // An unknown key changes nothing and sends no signal.
    if (gone == m_windows.end()) return false;
    m_windows.erase(gone, m_windows.end());
    emit changed();
    return true;
}

void AppWindowsState::load(const std::optional<QString> &text)
{
    m_windows.clear();
    // No text gives a null value, which is not an object and so yields no windows.
    const Json root = text ? tryParseJson(text->toUtf8()) : Json();
    const auto list = root.is_object() ? root.find("windows") : root.end();
    if (root.is_object() && list != root.end() && list->is_array()) {
        for (const Json &entry : *list) {
            if (!entry.is_object()) continue;
            const auto key = entry.find("key");
            const auto seed = entry.find("seed");
            if (key == entry.end() || seed == entry.end() || !key->is_string() || !seed->is_object()) continue;
            const QString name = jsonString(*key);
            // The first record of a key stands, and records beyond the limit are dropped.
            if (byKey(name) || int(m_windows.size()) >= kMaxWindows) continue;
            const auto frame = entry.find("frame");
            // A bad frame costs only that window's place, never the windows after it.
            m_windows.push_back(WindowRecord{name, WindowSeed::fromJson(*seed),
                                             frame != entry.end() ? WindowFrame::fromJson(*frame) : std::nullopt});
            // Moves the counter past the loaded keys: after "w3" and "w7" the next new key is
            // "w8". It is never lowered, not even by loading another layout.
            if (const std::optional<int> n = keyNumber(name); n && *n >= m_nextId) m_nextId = *n + 1;
        }
    }
    // Sent once, after the whole list is in place, so listeners do not see a half-loaded layout.
    emit changed();
}

// The key counter is not written; load works it out again from the keys of the records.
QString AppWindowsState::encode() const
{
    Json list = Json::array();
    for (const WindowRecord &record : m_windows) list.push_back(record.toJson());
    Json json = Json::object();
    json["version"] = 1;
    json["windows"] = std::move(list);
    return jsonQText(json);
}

// ---- FileAppWindowsStore --------------------------------------------------------------------------

FileAppWindowsStore::FileAppWindowsStore(std::shared_ptr<PrefsFolder> folder) : m_folder(std::move(folder)) {}

QCoro::Task<std::optional<QString>> FileAppWindowsStore::read(QString accountId)
{
    // The account id is needed only to form the file name, which is done before the task is
    // returned.
    return readAccountFile(m_folder, windowLayoutFileName(accountId));
}

QCoro::Task<> FileAppWindowsStore::write(QString accountId, QString text)
{
    // A complete text replaces the file, so a failed write leaves the last layout in place.
    return writeAccountFile(m_folder, windowLayoutFileName(accountId), std::move(text));
}

} // namespace zidurez
