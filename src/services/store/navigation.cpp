/*
 * Holds the selected tab and notifies only when it actually changes.
 */
#include "services/store/navigation.h"

namespace kivo {

void Navigation::setSelectedTab(Tab tab) {
    if (m_selectedTab == tab) return;
    m_selectedTab = tab;
    Q_EMIT selectedTabChanged();
}

} // namespace kivo
