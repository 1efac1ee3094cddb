#pragma once

// The layout of an account's view windows: which windows are open, what each shows and where it
// stands, kept in memory by AppWindowsState and on disk one file per account.

#include "app/core/json.h"
#include "app/state/workspace_tabs.h"

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zengine {
class Value;
}

namespace zidurez {

class PrefsFolder;

// A window's place in the host's screen coordinates.
struct WindowFrame {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;

    // Windows narrower or lower than this are not restored at that size.
    static constexpr double kMinimumSide = 100;

    // {"x", "y", "w", "h"}, always floating-point numbers.
    Json toJson() const;
    // A frame only for a map of four numbers with finite coordinates and sides of at least
    // kMinimumSide; anything else (a member of another type included) gives none.
    static std::optional<WindowFrame> fromJson(const Json &value);
    // The same two forms on the host's channel.
    zengine::Value toValue() const;
    static std::optional<WindowFrame> fromValue(const zengine::Value &value);

    friend bool operator==(const WindowFrame &, const WindowFrame &) = default;
};

// What a view window shows: its tabs after the home tab, the active one (−1 for home) and the view
// of its home tab.
struct WindowSeed {
    using Tab = std::pair<WorkspaceTabKind, QString>;

    std::vector<Tab> tabs;
    int active = -1;
    std::optional<int> page;

    // Whether `page` is a view a window may reopen on (the focus board of one group is not).
    static bool isRestorablePage(qint64 page);

    static WindowSeed entity(WorkspaceTabKind kind, const QString &id);
    static WindowSeed view(int page);
    WindowSeed copyWith(std::optional<int> page) const;

    // {"active", "tabs": [{"kind", "id"}, …], "page"}, "page" only when there is one.
    Json toJson() const;
    // Skips every tab entry, active index and page that does not fit; never fails on a map.
    static WindowSeed fromJson(const Json &map);
    // The text of {"active", "tabs"}: the form a window's tab store hands to its frame.
    QString tabsJson() const;
    // The seed of the tab text with this seed's page; this seed when the text is not a JSON map.
    WindowSeed withTabsJson(const QString &text) const;

    friend bool operator==(const WindowSeed &, const WindowSeed &) = default;
};

struct WindowRecord {
    QString key;
    WindowSeed seed;
    std::optional<WindowFrame> frame;

    // {"key", "seed", "frame"}, "frame" only when there is one.
    Json toJson() const;

    friend bool operator==(const WindowRecord &, const WindowRecord &) = default;
};

// The view windows of the signed-in account, in order, and the number of the next new key.
class AppWindowsState : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxWindows = 12;

    explicit AppWindowsState(QObject *parent = nullptr);

    const std::vector<WindowRecord> &windows() const { return m_windows; }
    int nextId() const { return m_nextId; }
    const WindowRecord *byKey(const QString &key) const;

    // Appends a record without frame under the next free key "w<n>". The limit is the caller's.
    WindowRecord add(const WindowSeed &seed);
    // Replaces the given parts of the record; nothing (and no notice) for an unknown key or when
    // nothing changes.
    void update(const QString &key, std::optional<WindowFrame> frame, std::optional<WindowSeed> seed = std::nullopt);
    bool remove(const QString &key);
    // Replaces the records by those of a layout file's text; bad records and frames are dropped one
    // by one, an unreadable text gives no windows. Always notifies.
    void load(const std::optional<QString> &text);
    // The layout file's text: {"version": 1, "windows": [record, …]}.
    QString encode() const;

signals:
    void changed();

private:
    std::vector<WindowRecord> m_windows;
    int m_nextId = 1;
};

// Where the layouts are kept, one per account id. Neither call throws.
class AppWindowsStore {
public:
    virtual ~AppWindowsStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString accountId) = 0;
    virtual QCoro::Task<> write(QString accountId, QString text) = 0;
};

// The layout files "windows/<base64url of the account id>.json" in the application-support folder.
// A write replaces the file whole; writes and reads of one file go out in the order they were made.
class FileAppWindowsStore : public AppWindowsStore {
public:
    explicit FileAppWindowsStore(std::shared_ptr<PrefsFolder> folder);
    QCoro::Task<std::optional<QString>> read(QString accountId) override;
    QCoro::Task<> write(QString accountId, QString text) override;

private:
    std::shared_ptr<PrefsFolder> m_folder;
};

} // namespace zidurez
