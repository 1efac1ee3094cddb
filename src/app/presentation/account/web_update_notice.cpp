/*
 * Holds one content widget, taking it over as a child and stretching it across the host on each
 * resize.
 */
#include "app/presentation/account/web_update_notice.h"

namespace zidurez {

WebUpdateHost::WebUpdateHost(QWidget *content, QWidget *parent) : QWidget(parent), m_content(content) {
    setObjectName(QStringLiteral("web-update-host"));
    if (content) content->setParent(this);
}

void WebUpdateHost::resizeEvent(QResizeEvent *) {
    if (m_content) m_content->setGeometry(rect());
}

} // namespace zidurez
