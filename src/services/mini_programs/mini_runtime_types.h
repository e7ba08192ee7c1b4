#pragma once

#include "models/mini_programs/mini_program_item.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kivo {

class ClipboardText;

// One run of a mini program: the program, its installed package root and
// the page to open first (its start page when none).
struct MiniRuntimeLaunch {
    MiniProgramItem app;
    QString packageRoot;
    std::optional<QString> pagePath;

    // The app id followed by the page path, if any.
    QString identity() const { return app.appId + pagePath.value_or(QString()); }
};

// The signed-in user as the bridge tells pages about it; all empty when no
// one is signed in.
struct MiniCurrentUser {
    std::optional<qint64> id;
    std::optional<QString> nick;
    std::optional<QString> avatar;
};

// The bounds of the bridge's network calls, per page.
struct MiniNetworkLimits {
    qint64 maxAnswerBytes = 16LL << 20;
    qint64 maxDownloadBytes = 64LL << 20;
    // What all the downloads a program keeps may hold together.
    qint64 maxDownloadTotalBytes = 256LL << 20;
    // An uploaded file is one of the program's downloads.
    qint64 maxUploadBytes = 64LL << 20;
    int maxInFlight = 8;
    std::chrono::milliseconds requestTimeout{15'000};
    std::chrono::milliseconds uploadTimeout{60'000};
    std::chrono::milliseconds downloadTimeout{300'000};
    // Answers above this size are parsed on the thread pool.
    qint64 parseOnPoolBytes = 256 << 10;
};

// What a program's runtime needs from outside, handed down by the app.
struct MiniRuntimeEnvironment {
    // Read when a call arrives; empty means no one is signed in.
    std::function<MiniCurrentUser()> currentUser;
    // The desktop clipboard; none answers as an empty one.
    std::shared_ptr<ClipboardText> clipboard;
    // Milliseconds since 1970, for login codes, download names and
    // multipart boundaries.
    std::function<qint64()> nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    MiniNetworkLimits network;
    // How long a page may take to load before it is stopped and the window
    // says so.
    std::chrono::milliseconds pageLoadTimeout{60'000};
};

// The outcome of one bridge call: a success result, or a failure text.
struct MiniCallResult {
    bool ok = false;
    QJsonObject result;
    QString error;

    static MiniCallResult success(QJsonObject result) { return {true, std::move(result), {}}; }
    static MiniCallResult failure(QString error) { return {false, {}, std::move(error)}; }
};

// What the runtime window does for the bridge: its title, closing, and the
// dialogs a page may ask for. The dialogs answer through `done` once the
// user chose; a window that goes away first never calls it.
class MiniBridgeHost {
public:
    struct Modal {
        QString title;
        QString content;
        bool showCancel = true;
        QString cancelText;
        QString confirmText;
    };

    virtual ~MiniBridgeHost() = default;
    virtual void setTitle(const QString& title) = 0;
    // Closes the program's window; the bridge and its page go with it.
    virtual void closeProgram() = 0;
    virtual void showModal(const Modal& modal, std::function<void(bool confirmed)> done) = 0;
    // Nothing when the user dismissed the menu.
    virtual void showActionSheet(const QStringList& items,
                                 std::function<void(std::optional<int> index)> done) = 0;
    // Whether this program may read the clipboard.
    virtual void askClipboardRead(const QString& programName,
                                  std::function<void(bool allowed)> done) = 0;
};

} // namespace kivo
