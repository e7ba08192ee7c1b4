/*
 * Maps each settings pane to its raw key, its sidebar title and its symbol name through one
 * constant table, and names the account pane's sheets. Every lookup by pane goes through info(),
 * which indexes the table by the enum's numeric value. The table's rows must therefore stay in the
 * enum's order. visible() returns the rows in table order, which is the sidebar's order.
 */
#include "views/settings/settings_pane.h"

#include <array>

namespace kivo::SettingsPanes {

namespace {

// One table row. All three texts are string literals; the title is read as UTF-8 and the other two
// as Latin-1.
struct PaneInfo {
    SettingsPane pane;
    const char* raw;
    const char* title;
    const char* symbol;
};

constexpr std::array<PaneInfo, 7> kPanes{{
    {SettingsPane::account, "account", "账号与存储", "person"},
    {SettingsPane::general, "general", "通用", "gearshape"},
    {SettingsPane::shortcuts, "shortcuts", "快捷键", "keyboard"},
    {SettingsPane::notifications, "notifications", "通知", "bell"},
    {SettingsPane::privacy, "privacy", "隐私", "hand.raised"},
    {SettingsPane::plugins, "plugins", "插件", "lightbulb"},
    {SettingsPane::about, "about", "关于Kivo", "info.circle"},
}};

// kPanes.at throws std::out_of_range for a value past the seven rows instead of reading beyond the
// table.
const PaneInfo& info(SettingsPane pane) {
    return kPanes.at(static_cast<size_t>(pane));
}

} // namespace

QList<SettingsPane> visible() {
    QList<SettingsPane> panes;
    for (const PaneInfo& entry : kPanes)
        panes.append(entry.pane);
    return panes;
}

QString rawValue(SettingsPane pane) {
    return QString::fromLatin1(info(pane).raw);
}

// A linear scan over the raw keys. The match is exact and case-sensitive, so "Account" gives
// nullopt.
std::optional<SettingsPane> fromRawValue(const QString& raw) {
    for (const PaneInfo& entry : kPanes)
        if (raw == QLatin1StringView(entry.raw)) return entry.pane;
    return std::nullopt;
}

// fromUtf8 is needed because the titles hold non-Latin-1 text.
QString title(SettingsPane pane) {
    return QString::fromUtf8(info(pane).title);
}

QString symbol(SettingsPane pane) {
    return QString::fromLatin1(info(pane).symbol);
}

QString identity(SettingsSheet sheet) {
    switch (sheet) {
    case SettingsSheet::profile:
        return QStringLiteral("profile");
    case SettingsSheet::changePassword:
        return QStringLiteral("pwd");
    case SettingsSheet::devices:
        return QStringLiteral("devices");
    case SettingsSheet::storage:
        return QStringLiteral("storage");
    }
    // Reached only for a value outside the four enumerators, and it gives an empty string.
    return {};
}

} // namespace kivo::SettingsPanes
