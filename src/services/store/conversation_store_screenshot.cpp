// The screenshot button and shortcut: the picture goes into the open chat,
// or onto the clipboard when no chat can take it.

#include "services/store/conversation_store_p.h"

#include "services/media/screenshot_helper.h"
#include "services/media/shot_error.h"
#include "services/store/account_store.h"
#include "services/store/navigation.h"
#include "util/api_error.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPointer>

namespace kivo {

namespace {

const QString kCopiedOpenChatToast = QStringLiteral("截图已复制，打开会话后可粘贴发送");
const QString kCopiedToast = QStringLiteral("截图已复制到剪贴板");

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

void ConversationStore::handleScreenshotShortcut() {
    if (d->m_isCapturingScreenshot) return;
    // The QPointer lets the queued lambda do nothing when the store was destroyed before the event
    // loop reached it; queuing moves the capture out of the shortcut's own call.
    QPointer<ConversationStore> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self) [[maybe_unused]]
                auto task = self->captureScreenshotAndSendOrCopy();
        },
        Qt::QueuedConnection);
}

QCoro::Task<> ConversationStore::captureScreenshotAndSendOrCopy() {
    // Checked again because the queued call can run after another capture has already raised the
    // flag.
    if (d->m_isCapturingScreenshot) co_return;
    QPointer<ConversationStore> self(this);
    // Raised before the first await, so a shortcut pressed during the capture or the send returns
    // at once.
    d->set(d->m_isCapturingScreenshot, true, &ConversationStore::isCapturingScreenshotChanged);

    QByteArray png;
    std::optional<QString> failure;
    bool cancelled = false;
    try {
        // Without the desktop's capture nothing is taken, as when cancelled.
        if (!d->options.screenshots) throw ShotError::cancelled();
        auto capturing = d->options.screenshots->captureInteractive();
        png = co_await std::move(capturing);
    } catch (const ShotError& error) {
        if (error.kind() == ShotError::Kind::cancelled)
            cancelled = true;
        else
            failure = error.description();
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    // The store may have been destroyed while the desktop capture was open; nothing of it is
    // touched then.
    if (!self) co_return;
    // A cancel clears the flag without any message; only a real failure sets the error text.
    if (cancelled || failure) {
        if (failure) d->setError(*failure);
        d->set(d->m_isCapturingScreenshot, false, &ConversationStore::isCapturingScreenshotChanged);
        co_return;
    }

    // Named after the current time in whole seconds; at 1000 seconds past the epoch it is
    // "screenshot-1000.png".
    const QString name = QStringLiteral("screenshot-") +
                         QString::number(d->now().toSecsSinceEpoch()) + QStringLiteral(".png");
    const AccountStore& account = *d->peers.account;
    const bool usable = account.isLoggedIn() && !account.isAppLocked();
    // The picture is sent only when the user is signed in, the app is unlocked and a chat is
    // selected; the chat tab is shown first so the sent picture is visible.
    if (usable && selectedSession()) {
        Navigation& navigation = *d->peers.navigation;
        if (navigation.selectedTab() != Navigation::Tab::chat)
            navigation.setSelectedTab(Navigation::Tab::chat);
        auto sending = sendImageData(png, name);
        co_await std::move(sending);
        if (!self) co_return;
    } else {
        copyToClipboard(png);
        // Signed in and unlocked but with no chat selected, the toast asks the user to open a chat
        // and paste; otherwise it only says the picture was copied.
        d->toast(usable ? kCopiedOpenChatToast : kCopiedToast);
    }
    // Cleared only after the send finished, so the whole send counts as one capture.
    d->set(d->m_isCapturingScreenshot, false, &ConversationStore::isCapturingScreenshotChanged);
}

} // namespace kivo
