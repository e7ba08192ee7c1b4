/*
 * Opens and tracks the conversation pane's sheets. Most present calls look up the maker for their
 * PaneSheet kind, build the dialog with the pane's state and host, and adopt it, so m_dialogs
 * records at most one dialog per kind. An adopted dialog opens window-modal, and when it finishes
 * it drops its own entry and is deleted later. The two importers are file pickers built here
 * rather than by makers. An accepted pick is checked for readability in a coroutine and then
 * handed to the conversation store to send.
 */
#include "views/chat/pane_sheet_presenter.h"

#include "services/store/account_store.h"
#include "services/store/app_state.h"
#include "services/store/conversation_store.h"
#include "util/log.h"
#include "views/chat/pane_sheets.h"
#include "util/file_read_check.h"

#include <QCoroFuture>
#include <QDialog>
#include <QFileDialog>
#include <QTimer>

namespace kivo {

// The presenter is parented to the host widget, so Qt deletes it with the host unless it is
// deleted first.
PaneSheetPresenter::PaneSheetPresenter(AppState& state, MessagePaneState& pane,
                                       const PaneSheets& sheets, QWidget* host)
    : QObject(host)
    , m_state(state)
    , m_pane(pane)
    , m_sheets(sheets)
    , m_host(host) {
}

// A kind never adopted, or already taken out by dismiss, yields a default entry whose data() is
// null, so it reads as not shown.
QDialog* PaneSheetPresenter::dialog(PaneSheet sheet) const {
    return m_dialogs.value(int(sheet)).data();
}

// Used only to name the kind in the log line when no maker is registered.
QString PaneSheetPresenter::sheetName(PaneSheet sheet) {
    switch (sheet) {
    case PaneSheet::RecallPat:
        return QStringLiteral("RecallPat");
    case PaneSheet::UserDetail:
        return QStringLiteral("UserDetail");
    case PaneSheet::ChatInfo:
        return QStringLiteral("ChatInfo");
    case PaneSheet::Forward:
        return QStringLiteral("Forward");
    case PaneSheet::VideoPlayer:
        return QStringLiteral("VideoPlayer");
    case PaneSheet::ReadUsers:
        return QStringLiteral("ReadUsers");
    case PaneSheet::RedPacket:
        return QStringLiteral("RedPacket");
    case PaneSheet::Transfer:
        return QStringLiteral("Transfer");
    case PaneSheet::RelayCreate:
        return QStringLiteral("RelayCreate");
    case PaneSheet::Location:
        return QStringLiteral("Location");
    case PaneSheet::CollectList:
        return QStringLiteral("CollectList");
    case PaneSheet::MergeTarget:
        return QStringLiteral("MergeTarget");
    case PaneSheet::JoinRelay:
        return QStringLiteral("JoinRelay");
    case PaneSheet::OpenRedPacket:
        return QStringLiteral("OpenRedPacket");
    case PaneSheet::MpAccount:
        return QStringLiteral("MpAccount");
    case PaneSheet::MpArticle:
        return QStringLiteral("MpArticle");
    case PaneSheet::ImageImporter:
        return QStringLiteral("ImageImporter");
    case PaneSheet::FileImporter:
        return QStringLiteral("FileImporter");
    }
    // Reached only for a value outside the enumerators, such as a cast integer.
    return {};
}

// The steps run in a fixed order: an open sheet of this kind wins, then a missing maker is logged,
// and only then is the maker called. For example, two presentForward calls with different messages
// leave the first forward sheet and its message in place.
template <class... Item>
void PaneSheetPresenter::present(PaneSheet sheet, const PaneSheetMaker<Item...>& maker,
                                 const Item&... item) {
    if (dialog(sheet)) return;
    if (!maker) {
        logLine(QStringLiteral("[pane] no sheet registered for ") + sheetName(sheet));
        return;
    }
    const PaneSheetScope scope{m_state, m_pane, *this, m_host};
    // A sheet with nothing to show (no chat open) is no sheet.
    if (QDialog* made = maker(scope, item...)) adopt(sheet, made);
}

// The dialog is recorded before open() so that a present call made while it is showing finds it.
// open() returns at once and does not block like exec().
void PaneSheetPresenter::adopt(PaneSheet sheet, QDialog* dialog) {
    m_dialogs.insert(int(sheet), dialog);
    dialog->setWindowModality(Qt::WindowModal);
    const QPointer<QDialog> guard(dialog);
    connect(dialog, &QDialog::finished, this, [this, sheet, guard] {
        // Removes the entry only if it still names this dialog. If dismiss took it and a new
        // dialog of the same kind was adopted since, the newer entry stays.
        if (m_dialogs.value(int(sheet)) == guard) m_dialogs.remove(int(sheet));
        if (guard) guard->deleteLater();
    });
    dialog->open();
}

// Does nothing when no sheet of this kind is recorded. A hidden dialog is not rejected, so it
// emits no finished from here, but it is still deleted later.
void PaneSheetPresenter::dismiss(PaneSheet sheet) {
    // Forgotten first: closing answers `finished`, and a sheet's own close
    // handler may ask to dismiss it again.
    const QPointer<QDialog> shown = m_dialogs.take(int(sheet));
    if (shown && shown->isVisible()) shown->reject();
    if (shown) shown->deleteLater();
}

void PaneSheetPresenter::presentRecallPat() {
    present(PaneSheet::RecallPat, m_sheets.recallPat);
}

void PaneSheetPresenter::presentChatInfo() {
    present(PaneSheet::ChatInfo, m_sheets.chatInfo);
}

void PaneSheetPresenter::presentRedPacket() {
    present(PaneSheet::RedPacket, m_sheets.redPacket);
}

void PaneSheetPresenter::presentTransfer() {
    present(PaneSheet::Transfer, m_sheets.transfer);
}

void PaneSheetPresenter::presentRelayCreate() {
    present(PaneSheet::RelayCreate, m_sheets.relayCreate);
}

void PaneSheetPresenter::presentLocation() {
    present(PaneSheet::Location, m_sheets.location);
}

void PaneSheetPresenter::presentCollectList() {
    present(PaneSheet::CollectList, m_sheets.collectList);
}

void PaneSheetPresenter::presentMergeTarget() {
    present(PaneSheet::MergeTarget, m_sheets.mergeTarget);
}

void PaneSheetPresenter::presentImageImporter() {
    presentImporter(PaneSheet::ImageImporter);
}

void PaneSheetPresenter::presentFileImporter() {
    presentImporter(PaneSheet::FileImporter);
}

void PaneSheetPresenter::presentUserDetail(const UserDetailTarget& target) {
    present(PaneSheet::UserDetail, m_sheets.userDetail, target);
}

void PaneSheetPresenter::presentForward(const ChatMessage& message) {
    present(PaneSheet::Forward, m_sheets.forward, message);
}

void PaneSheetPresenter::presentVideo(const QUrl& url) {
    present(PaneSheet::VideoPlayer, m_sheets.video, url);
}

void PaneSheetPresenter::presentReadUsers(const GroupReadUsersRequest& request) {
    present(PaneSheet::ReadUsers, m_sheets.readUsers, request);
}

void PaneSheetPresenter::presentJoinRelay(const GroupRelayPayload& relay) {
    present(PaneSheet::JoinRelay, m_sheets.joinRelay, relay);
}

void PaneSheetPresenter::presentOpenRedPacket(const ChatMessage& message) {
    present(PaneSheet::OpenRedPacket, m_sheets.openRedPacket, message);
}

void PaneSheetPresenter::presentMpAccount(const MpAccount& account) {
    present(PaneSheet::MpAccount, m_sheets.mpAccount, account);
}

void PaneSheetPresenter::presentMpArticle(qint64 articleId) {
    present(PaneSheet::MpArticle, m_sheets.mpArticle, articleId);
}

// If the account sheet is not open, the dismiss does nothing and the article still opens after the
// delay. If an article sheet is already open when the timer fires, present keeps it.
void PaneSheetPresenter::presentMpArticleFromAccount(qint64 articleId) {
    dismiss(PaneSheet::MpAccount);
    // The timer belongs to the presenter, so it ends with the pane.
    QTimer::singleShot(kArticleHopDelayMs, this,
                       [this, articleId] { presentMpArticle(articleId); });
}

// Follows the same one-per-kind rule as present. Both pickers accept a single existing file; the
// image picker filters by extension, while the file picker takes any file.
void PaneSheetPresenter::presentImporter(PaneSheet sheet) {
    if (dialog(sheet)) return;
    auto* picker = new QFileDialog(m_host);
    picker->setOption(QFileDialog::DontUseNativeDialog);
    picker->setFileMode(QFileDialog::ExistingFile);
    picker->setAcceptMode(QFileDialog::AcceptOpen);
    if (sheet == PaneSheet::ImageImporter) {
        picker->setWindowTitle(QStringLiteral("选择图片"));
        picker->setNameFilter(QStringLiteral(
            "图片 (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.heic *.heif *.tif *.tiff)"));
    } else {
        picker->setWindowTitle(QStringLiteral("选择文件"));
    }
    // This handler is connected before adopt's, so it runs first and the picker is still alive. An
    // empty first path is treated like a cancel.
    connect(picker, &QFileDialog::finished, this, [this, sheet, picker](int result) {
        if (result != QDialog::Accepted) return;
        const QStringList files = picker->selectedFiles();
        if (!files.isEmpty() && !files.first().isEmpty()) importFile(sheet, files.first());
    });
    adopt(sheet, picker);
}

// Starts the check and returns without waiting for it. The guarded pointer lets the coroutine see
// whether the presenter was deleted while it waited.
void PaneSheetPresenter::importFile(PaneSheet importer, const QString& path) {
    checkAndSend(QPointer<PaneSheetPresenter>(this), importer, path);
}

QString PaneSheetPresenter::readProblem(const QString& path) {
    return fileReadProblem(path);
}

// Takes the presenter and path by value because the coroutine outlives the caller. After the
// await, it reaches members only through self. An empty problem text means the file passed: for
// example, an unreadable path sets the account's error message, emits false and sends nothing.
QCoro::Task<> PaneSheetPresenter::checkAndSend(QPointer<PaneSheetPresenter> self,
                                               PaneSheet importer, QString path) {
    QFuture<QString> check = checkFileReadable(path);
    const QString problem = co_await check;
    // The pane closed meanwhile: the chat it was for is no longer open.
    if (!self) co_return;
    if (!problem.isEmpty()) {
        self->m_state.account()->setErrorMessage(problem);
        Q_EMIT self->importChecked(path, false);
        co_return;
    }
    // The store reads the file from disk as it uploads and reports its own
    // failures.
    if (importer == PaneSheet::ImageImporter)
        self->m_state.conversation()->sendImageFromPath(path);
    else
        self->m_state.conversation()->sendFileFromPath(path);
    // Only the check has passed at this point; upload failures come from the store.
    Q_EMIT self->importChecked(path, true);
}

} // namespace kivo
