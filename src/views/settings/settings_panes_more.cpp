#include "views/settings/settings_panes_more.h"

#include <QWidget>

namespace kivo {

// The general, shortcuts, notifications and privacy panes arrive later.
QWidget* makeMorePane(SettingsPane, SettingsStore&, QWidget* parent) {
    return new QWidget(parent);
}

} // namespace kivo
