#pragma once

#include "app/models/focus_records.h"

#include <QString>
#include <qcoro/qcorotask.h>
#include <vector>

namespace zidurez {

// The tags used by the documents of one group, offered by the server and the demo repositories.
class GroupDocumentTagsApi {
public:
    virtual ~GroupDocumentTagsApi() = default;
    virtual QCoro::Task<std::vector<FocusTag>> loadGroupDocumentTags(QString groupId) = 0;
};

} // namespace zidurez
