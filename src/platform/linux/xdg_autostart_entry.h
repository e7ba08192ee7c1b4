#pragma once

#include "platform/login_item_service.h"

#include <QString>

namespace kivo {

// Launch at login through the XDG autostart folder: registering writes
// "<config home>/autostart/<name>.desktop" that starts the executable;
// unregistering removes it.
class XdgAutostartEntry : public LoginItemService {
public:
    inline static const QString kDefaultEntryName = QStringLiteral("kivo");

    // An empty executable means this program's own path.
    explicit XdgAutostartEntry(QString executable = {}, QString entryName = kDefaultEntryName);

    std::optional<QString> registerItem() override;
    std::optional<QString> unregisterItem() override;

    // $XDG_CONFIG_HOME/autostart (or ~/.config/autostart).
    static QString autostartDir();
    QString entryPath() const;
    // The whole desktop entry text.
    QString entryText() const;
    // One argument of an Exec line: quoted, with the characters that the
    // quoting and the string escapes give meaning to escaped, and "%" doubled
    // so it is not read as a field code.
    static QString quoteExecArgument(const QString& argument);

private:
    QString m_executable;
    QString m_entryName;
};

} // namespace kivo
