#pragma once

#include "app/core/prefs_file.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

namespace zidurez {

// One recently created or opened item: a kind ("task", "document", "group") and an id.
struct RecentItem {
    QString kind;
    QString id;
    friend bool operator==(const RecentItem &a, const RecentItem &b) { return a.kind == b.kind && a.id == b.id; }
};

// The last eight tasks, documents and groups created or opened on this device, newest first, kept
// in "recent_items.json" as [{"kind", "id"}, …]. Quick open lists them first. Readers take a copy;
// the holder notifies nobody. One per engine.
class RecentItems : public QObject {
    Q_OBJECT
public:
    static constexpr const char *fileName = "recent_items.json";
    static constexpr int maxItems = 8;

    explicit RecentItems(std::shared_ptr<PrefsFolder> folder, QObject *parent = nullptr);

    // Reads the file once; every caller waits for the same read. Stored entries go after those
    // added before the read ended.
    QCoro::Task<> load();
    bool isLoaded() const { return m_file.isLoaded(); }

    QList<RecentItem> items() const { return m_items; }

    // Puts (kind, id) first, dropping an older copy and the entries past the eighth.
    void add(const QString &kind, const QString &id);
    // The server confirmed an item created under `tmpId`: it keeps its place under `id`. Nothing
    // happens when the temporary id is not listed.
    void replaceId(const QString &kind, const QString &tmpId, const QString &id);
    void remove(const QString &kind, const QString &id);
    // Empties the list and deletes the file.
    QCoro::Task<> clear();

    Json toJson() const;

private:
    void apply(const Json &value);
    void changed();

    QList<RecentItem> m_items;
    PrefsHolderFile m_file;
};

} // namespace zidurez
