#include "views/chat/pane_sheet_presenter.h"

#include "services/store/account_store.h"
#include "services/store/app_state.h"
#include "services/store/conversation_store.h"
#include "util/log.h"
#include "views/chat/pane_sheets.h"
#include "views/common/file_read_check.h"

#include <QCoroFuture>
#include <QDialog>
#include <QFileDialog>

namespace kivo {

namespace {

bool isImporter(PaneSheet sheet) {
    return sheet == PaneSheet::ImageImporter || sheet == PaneSheet::FileImporter;
}

} // namespace

PaneSheetPresenter::PaneSheetPresenter(AppState& state, MessagePaneState& pane,
                                       const PaneSheets& sheets, QWidget* host)
    : QObject(host)
    , m_state(state)
    , m_pane(pane)
    , m_sheets(sheets)
    , m_host(host) {
    connect(&pane, &MessagePaneState::sheetChanged, this, &PaneSheetPresenter::onSheetChanged);
}

QDialog* PaneSheetPresenter::dialog(PaneSheet sheet) const {
    return m_dialogs.value(int(sheet)).data();
}

QString PaneSheetPresenter::sheetName(PaneSheet sheet) {
    switch (sheet) {
    case PaneSheet::RecallPat:
        return QStringLiteral("confirmRecallPat");
    case PaneSheet::UserDetail:
        return QStringLiteral("openUserDetail");
    case PaneSheet::ChatInfo:
        return QStringLiteral("showChatInfo");
    case PaneSheet::Forward:
        return QStringLiteral("forwardMessage");
    case PaneSheet::VideoPlayer:
        return QStringLiteral("playingVideoURL");
    case PaneSheet::ReadUsers:
        return QStringLiteral("readUsersRequest");
    case PaneSheet::RedPacket:
        return QStringLiteral("showRedPacket");
    case PaneSheet::Transfer:
        return QStringLiteral("showTransfer");
    case PaneSheet::RelayCreate:
        return QStringLiteral("showRelayCreate");
    case PaneSheet::Location:
        return QStringLiteral("showLocation");
    case PaneSheet::CollectList:
        return QStringLiteral("showCollectList");
    case PaneSheet::MergeTarget:
        return QStringLiteral("showMergeTarget");
    case PaneSheet::JoinRelay:
        return QStringLiteral("joinRelay");
    case PaneSheet::OpenRedPacket:
        return QStringLiteral("openRedPacketMessage");
    case PaneSheet::MpAccount:
        return QStringLiteral("openMpAccount");
    case PaneSheet::MpArticle:
        return QStringLiteral("openMpArticleId");
    case PaneSheet::ImageImporter:
        return QStringLiteral("showImageImporter");
    case PaneSheet::FileImporter:
        return QStringLiteral("showFileImporter");
    }
    return {};
}

void PaneSheetPresenter::onSheetChanged(PaneSheet sheet) {
    QPointer<QDialog> shown = m_dialogs.value(int(sheet));
    if (m_pane.isSet(sheet)) {
        if (!shown) open(sheet);
        return;
    }
    m_dialogs.remove(int(sheet));
    // Closing answers `finished`, which finds the trigger already clear.
    if (shown && shown->isVisible()) shown->reject();
    if (shown) shown->deleteLater();
}

void PaneSheetPresenter::open(PaneSheet sheet) {
    QDialog* dialog = nullptr;
    if (isImporter(sheet)) {
        dialog = makeImporter(sheet);
    } else if (const PaneSheetFactory factory = m_sheets.factory(sheet)) {
        dialog = factory(m_state, m_pane, m_host);
        // A sheet with nothing to show (no chat open) is no sheet.
        if (!dialog) {
            m_pane.clear(sheet);
            return;
        }
    } else {
        logLine(QStringLiteral("[pane] no sheet registered for ") + sheetName(sheet));
        m_pane.clear(sheet);
        return;
    }
    m_dialogs.insert(int(sheet), dialog);
    dialog->setWindowModality(Qt::WindowModal);
    const QPointer<QDialog> guard(dialog);
    connect(dialog, &QDialog::finished, this, [this, sheet, guard] {
        if (m_dialogs.value(int(sheet)) == guard) m_dialogs.remove(int(sheet));
        if (guard) guard->deleteLater();
        m_pane.clear(sheet);
    });
    dialog->open();
}

QDialog* PaneSheetPresenter::makeImporter(PaneSheet sheet) {
    auto* dialog = new QFileDialog(m_host);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    if (sheet == PaneSheet::ImageImporter) {
        dialog->setWindowTitle(QStringLiteral("选择图片"));
        dialog->setNameFilter(QStringLiteral(
            "图片 (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.heic *.heif *.tif *.tiff)"));
    } else {
        dialog->setWindowTitle(QStringLiteral("选择文件"));
    }
    connect(dialog, &QFileDialog::finished, this, [this, sheet, dialog](int result) {
        if (result != QDialog::Accepted) return;
        const QStringList files = dialog->selectedFiles();
        if (!files.isEmpty() && !files.first().isEmpty()) importFile(sheet, files.first());
    });
    return dialog;
}

void PaneSheetPresenter::importFile(PaneSheet importer, const QString& path) {
    checkAndSend(QPointer<PaneSheetPresenter>(this), importer, path);
}

QString PaneSheetPresenter::readProblem(const QString& path) {
    return fileReadProblem(path);
}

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
    Q_EMIT self->importChecked(path, true);
}

} // namespace kivo
