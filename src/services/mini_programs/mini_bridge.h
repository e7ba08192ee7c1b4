#pragma once

#include "services/mini_programs/mini_runtime_types.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace kivo {

class MiniBridgeNetwork;
class MiniPage;

// The native end of a mini-program page's "MiniNative" calls: it reads each
// call ({"api", "id", "options"}), answers it from the fixed API table and
// replies with {"id", "ok", "api", "result"} through the page's
// "MiniCallback" event.
//
// A call counts only while the page shows its own origin
// (zorq-mp://<host>/) and its text is at most kMaxMessageChars long; other
// calls get nothing. Replies to a page that is gone are dropped. The page
// history that the navigation calls use lives here, as long as the page.
class MiniBridge : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype kMaxMessageChars = 1'000'000;
    // The bounds of the texts a page puts into the window and its dialogs.
    static constexpr qsizetype kMaxTitleChars = 64;
    static constexpr qsizetype kMaxDialogChars = 2000;
    static constexpr qsizetype kMaxButtonChars = 16;
    static constexpr qsizetype kMaxMenuItems = 20;

    MiniBridge(MiniPage& page, MiniProgramItem app, MiniRuntimeEnvironment environment,
               MiniBridgeHost& host, QObject* parent = nullptr);
    ~MiniBridge() override;

    // One message the page posted, as text.
    void receive(const QString& text);

    const QStringList& history() const { return m_history; }
    MiniBridgeNetwork& network() { return *m_network; }

    // The fixed answers of "getSystemInfo" and
    // "getMenuButtonBoundingClientRect".
    static QJsonObject systemInfo();
    static QJsonObject menuButtonRect();
    // The login code: "zorq_" + app id + "_" + user id + "_" + milliseconds.
    static QString loginCode(const QString& appId, qint64 userId, qint64 ms);

private:
    enum class Clipboard { unasked, allowed, denied };

    void dispatch(const QString& api, const QString& id, const QJsonObject& options);
    // The answers that need nothing but local state; nothing for the
    // others.
    std::optional<MiniCallResult> answerAtOnce(const QString& api, const QJsonObject& options);
    std::optional<MiniCallResult> answerStorage(const QString& api, const QJsonObject& options);
    QCoro::Task<> runNetwork(QString api, QString id, QJsonObject options);
    QCoro::Task<> navigate(QString api, QString id, QJsonObject options);
    void showModal(const QString& id, const QJsonObject& options);
    void showActionSheet(const QString& id, const QJsonObject& options);
    void readClipboard(const QString& id);
    void closeProgram(const QString& api, const QString& id);
    void reply(const QString& id, const QString& api, const MiniCallResult& result);
    bool dialogBusy(const QString& api, const QString& id);

    QPointer<MiniPage> m_page;
    MiniProgramItem m_app;
    MiniRuntimeEnvironment m_environment;
    MiniBridgeHost& m_host;
    std::unique_ptr<MiniBridgeNetwork> m_network;
    QStringList m_history;
    Clipboard m_clipboard = Clipboard::unasked;
    bool m_dialogOpen = false;
    bool m_closing = false;
};

} // namespace kivo
