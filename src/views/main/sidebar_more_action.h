#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace kivo {

// The secondary actions of the sidebar's more menu, in menu order.
enum class SidebarMoreAction { chatFiles, chatHistory, lock, feedback, settings };

namespace SidebarMoreActions {

// Every action in menu order.
QList<SidebarMoreAction> allCases();
// "chatFiles", "chatHistory", "lock", "feedback", "settings".
QString rawValue(SidebarMoreAction action);
// Exactly the five raw values give an action.
std::optional<SidebarMoreAction> fromRawValue(const QString& raw);
// The row title: "聊天文件", "聊天记录管理", "锁定", "意见反馈", "设置".
QString title(SidebarMoreAction action);

} // namespace SidebarMoreActions

} // namespace kivo
