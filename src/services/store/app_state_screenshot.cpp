// The screenshot button and shortcut: the picture goes into the open chat,
// or onto the clipboard when no chat can take it.

#include "services/store/app_state.h"

#include "services/media/screenshot_helper.h"
#include "services/media/shot_error.h"
#include "util/api_error.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

namespace kivo {

namespace {

// Shown when a logged-in, unlocked user has no chat selected, so the user is told to open a chat
// and paste the picture there.
const QString kCopiedOpenChatToast = QStringLiteral("截图已复制，打开会话后可粘贴发送");
const QString kCopiedToast = QStringLiteral("截图已复制到剪贴板");

// Puts the PNG on the clipboard twice: as raw "image/png" bytes and, when the bytes decode, as an
// image, so a target that reads either form can paste it. The clipboard takes ownership of the
// mime object. With no clipboard, nothing is copied.
void copyToClipboard(const QByteArray& png) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return;
    clipboard->clear();
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("image/png"), png);
    QImage image;
    if (image.loadFromData(png, "PNG")) mime->setImageData(image);
    clipboard->setMimeData(mime);
}

} // namespace

void AppState::setCapturingScreenshot(bool on) {
    if (m_isCapturingScreenshot == on) return;
    m_isCapturingScreenshot = on;
    Q_EMIT isCapturingScreenshotChanged();
}

void AppState::handleScreenshotShortcut() {
    // A capture already running makes the shortcut do nothing.
    if (m_isCapturingScreenshot) return;
    QPointer<AppState> self(this);
    // Queued, so the capture starts on a later event-loop turn and not inside the shortcut's
    // handler. The QPointer skips the capture if the state was destroyed in between.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self) [[maybe_unused]]
                auto task = self->captureScreenshotAndSendOrCopy();
        },
        Qt::QueuedConnection);
}

QCoro::Task<> AppState::captureScreenshotAndSendOrCopy() {
    // The method can also be called directly, so this second guard makes a call return at once
    // while a capture is under way.
    if (m_isCapturingScreenshot) co_return;
    QPointer<AppState> self(this);
    setCapturingScreenshot(true);

    QByteArray png;
    std::optional<QString> failure;
    bool cancelled = false;
    try {
        auto capturing = ScreenshotHelper::captureInteractive();
        png = co_await std::move(capturing);
    } catch (const ShotError& error) {
        // A cancelled capture is not an error: it only resets the capturing flag and shows no
        // message.
        if (error.kind() == ShotError::Kind::cancelled)
            cancelled = true;
        else
            failure = error.description();
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    // The state may have been destroyed during the await; from here on nothing may be touched, not
    // even the capturing flag.
    if (!self) co_return;
    if (cancelled || failure) {
        if (failure) setErrorMessage(*failure);
        setCapturingScreenshot(false);
        co_return;
    }

    // The name uses whole seconds, so a capture at epoch second 12345 is named
    // "screenshot-12345.png", and two captures in the same second get the same name.
    const QString name = QStringLiteral("screenshot-") + QString::number(now().toSecsSinceEpoch()) +
                         QStringLiteral(".png");
    // The picture is sent only when the user is logged in, the app is unlocked and a chat is
    // selected. The tab switches to the chat so the sent picture is visible.
    if (m_isLoggedIn && !m_isAppLocked && selectedSession()) {
        if (m_selectedTab != Tab::chat) setSelectedTab(Tab::chat);
        auto sending = sendImageData(png, name);
        co_await std::move(sending);
        if (!self) co_return;
    } else {
        copyToClipboard(png);
        showToast(m_isLoggedIn && !m_isAppLocked ? kCopiedOpenChatToast : kCopiedToast);
    }
    // Reached on both paths; on the sending path it runs only if the state survived the send.
    setCapturingScreenshot(false);
}

} // namespace kivo
