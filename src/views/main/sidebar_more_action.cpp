/*
 * Maps the five more-menu actions to their list order, a string key and a Chinese row title.
 * fromRawValue walks allCases and compares each rawValue with the input, so it always stays in
 * step with rawValue. Any other string gives nullopt.
 */
#include "views/main/sidebar_more_action.h"

namespace kivo::SidebarMoreActions {

QList<SidebarMoreAction> allCases() {
    return {SidebarMoreAction::chatFiles, SidebarMoreAction::chatHistory, SidebarMoreAction::lock,
            SidebarMoreAction::feedback, SidebarMoreAction::settings};
}

QString rawValue(SidebarMoreAction action) {
    switch (action) {
    case SidebarMoreAction::chatFiles:
        return QStringLiteral("chatFiles");
    case SidebarMoreAction::chatHistory:
        return QStringLiteral("chatHistory");
    case SidebarMoreAction::lock:
        return QStringLiteral("lock");
    case SidebarMoreAction::feedback:
        return QStringLiteral("feedback");
    case SidebarMoreAction::settings:
        return QStringLiteral("settings");
    }
    // This is reached only if the action holds a value outside the five enumerators, and it then
    // returns an empty string.
    return {};
}

std::optional<SidebarMoreAction> fromRawValue(const QString& raw) {
    for (const SidebarMoreAction action : allCases())
        if (rawValue(action) == raw) return action;
    return std::nullopt;
}

QString title(SidebarMoreAction action) {
    switch (action) {
    case SidebarMoreAction::chatFiles:
        return QStringLiteral("聊天文件");
    case SidebarMoreAction::chatHistory:
        return QStringLiteral("聊天记录管理");
    case SidebarMoreAction::lock:
        return QStringLiteral("锁定");
    case SidebarMoreAction::feedback:
        return QStringLiteral("意见反馈");
    case SidebarMoreAction::settings:
        return QStringLiteral("设置");
    }
    // As with rawValue, this gives an empty title only for a value outside the enum's cases.
    return {};
}

} // namespace kivo::SidebarMoreActions
