#pragma once

#include "app/core/prefs_file.h"

#include <QObject>

#include <memory>

namespace zidurez {

// The Flow view's zen-mode preferences of this device, in "workflow_zen.json". One per engine; the
// workspace frame loads it when it starts. Every save goes through the file's write chain, so two
// quick changes reach the disk one after the other, each with the values of its turn.
class WorkflowZenPrefs : public QObject {
    Q_OBJECT
public:
    static constexpr const char *fileName = "workflow_zen.json";

    explicit WorkflowZenPrefs(std::shared_ptr<PrefsFolder> folder, QObject *parent = nullptr);

    // Reads the file once; every caller waits for the same read. A missing or unreadable file
    // keeps the defaults. Values set before the read ended are not saved and may be replaced.
    QCoro::Task<> load();
    bool loaded() const { return m_file.isLoaded(); }

    int limit() const { return m_limit; }
    bool showTimer() const { return m_showTimer; }
    bool showSubtasks() const { return m_showSubtasks; }
    bool listSubtasks() const { return m_listSubtasks; }
    bool cardsSubtasks() const { return m_cardsSubtasks; }

    // A limit below 1 is stored as 1.
    void setLimit(int limit);
    void setShowTimer(bool value);
    void setShowSubtasks(bool value);
    void setListSubtasks(bool value);
    void setCardsSubtasks(bool value);

    // Completes when every save asked for so far has ended.
    QCoro::Task<> settled();

signals:
    void changed();

private:
    void apply(const Json &value);
    Json stored() const;
    void set(bool &field, bool value);
    void changedByUser();

    int m_limit = 3;
    bool m_showTimer = true;
    bool m_showSubtasks = false;
    bool m_listSubtasks = false;
    bool m_cardsSubtasks = false;
    std::shared_ptr<PrefsFolder> m_folder;
    PrefsHolderFile m_file;
};

} // namespace zidurez
