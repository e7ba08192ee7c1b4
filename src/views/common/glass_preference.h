#pragma once

#include <QObject>

namespace kivo {

// The glass look, the user-defaults Bool "kivo.sidebar.liquidGlass" (off
// when absent). The settings page turns it on and off through here, so that
// the sidebar, the window and the panes follow without a restart.
class GlassPreference : public QObject {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("kivo.sidebar.liquidGlass");

    static GlassPreference& shared();

    static bool enabled();
    static void setEnabled(bool enabled);

Q_SIGNALS:
    void changed(bool enabled);
};

} // namespace kivo
