#pragma once

#include "models/mini_programs/mini_program_item.h"
#include "services/mini_programs/mini_package_manager.h"
#include "services/mini_programs/mini_runtime_types.h"
#include "services/store/lists/mini_program_list_model.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace kivo {

class MiniPage;
class MiniRuntime;

// The mini-program tab's state and operations: the programs on offer and
// those opened recently (list models updated in place), the program being
// opened, and the run whose window is shown. Opening makes sure the
// program's package is installed and current, remembers the program as
// recently used and sets `runtime`; the window then asks for the program's
// runtime (its web page and bridge). Failures are reported through
// errorOccurred, for the app's alert. Main thread.
class MiniProgramsStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // Empty while no program is being opened.
    Q_PROPERTY(QString openingId READ openingId NOTIFY openingIdChanged)
    Q_PROPERTY(bool hasRuntime READ hasRuntime NOTIFY runtimeChanged)
    Q_PROPERTY(kivo::MiniProgramListModel* items READ items CONSTANT)
    Q_PROPERTY(kivo::MiniProgramListModel* recent READ recent CONSTANT)
public:
    // How many recently used programs the tab shows.
    static constexpr int kRecentShown = 12;

    struct Options {
        MiniRuntimeEnvironment runtime;
        MiniPackageManager::InstallLimits limits;
    };

    explicit MiniProgramsStore(Options options, QObject* parent = nullptr);
    ~MiniProgramsStore() override;

    bool loading() const { return m_loading; }
    QString openingId() const { return m_openingId.value_or(QString()); }
    bool isOpening() const { return m_openingId.has_value(); }
    MiniProgramListModel* items() const { return m_items; }
    MiniProgramListModel* recent() const { return m_recent; }
    bool hasRuntime() const { return m_runtime.has_value(); }
    // The run whose window is shown.
    const std::optional<MiniRuntimeLaunch>& runtime() const { return m_runtime; }
    // Who pages are told is signed in, as the app hands it in now.
    MiniCurrentUser currentUser() const;

    // Reads the recent list, then the programs on offer; a failure keeps
    // the previous list and reports "小程序列表加载失败：" + its text.
    QCoro::Task<> reload();
    // Re-reads the recent list from the device.
    void refreshRecent();
    // Installs or updates the program, records it as recently used and
    // sets `runtime`. Does nothing while another program is being opened.
    QCoro::Task<> open(MiniProgramItem item);

    // The window's own close: clears `runtime` and re-reads the recent list.
    void closeRuntime();
    // The window went away some other way: clears `runtime` only.
    void dismissRuntime();
    // The user signed out: the open program closes and the server's list,
    // which was that user's, goes. The recent list belongs to the device.
    void signOut();

    // The bridge of one run over its page, for the window that shows it.
    std::unique_ptr<MiniRuntime> makeRuntime(const MiniRuntimeLaunch& launch,
                                             std::unique_ptr<MiniPage> page,
                                             MiniBridgeHost& host) const;
    // The window's first title, read from the package off the GUI thread.
    static QCoro::Task<QString> windowTitle(MiniRuntimeLaunch launch);

Q_SIGNALS:
    void loadingChanged();
    void openingIdChanged();
    void runtimeChanged();
    void errorOccurred(const QString& message);

private:
    void setLoading(bool loading);
    void setOpeningId(std::optional<QString> id);

    Options m_options;
    MiniProgramListModel* m_items = nullptr;
    MiniProgramListModel* m_recent = nullptr;
    bool m_loading = false;
    int m_reloads = 0;
    std::optional<QString> m_openingId;
    std::optional<MiniRuntimeLaunch> m_runtime;
};

} // namespace kivo
