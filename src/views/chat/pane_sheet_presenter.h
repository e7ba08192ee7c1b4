#pragma once

#include "views/chat/pane_sheet_opener.h"
#include "views/chat/pane_sheets.h"

#include <QDialog>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

class QWidget;

namespace kivo {

class AppState;
class MessagePaneState;

// Presents the conversation pane's sheets: each call opens a window-modal
// dialog over the pane (the feature's sheet from the pane's table, or a file
// dialog for the two importers), `dismiss` closes it, and a dialog that
// finishes is forgotten. One dialog per sheet: asking for a sheet that is
// open leaves it as it is.
class PaneSheetPresenter : public QObject, public PaneSheetOpener {
    Q_OBJECT
public:
    // An article opened from an account's sheet waits this long for that
    // sheet to go.
    static constexpr int kArticleHopDelayMs = 200;

    // `sheets` must outlive the presenter.
    PaneSheetPresenter(AppState& state, MessagePaneState& pane, const PaneSheets& sheets,
                       QWidget* host);

    void presentRecallPat() override;
    void presentChatInfo() override;
    void presentRedPacket() override;
    void presentTransfer() override;
    void presentRelayCreate() override;
    void presentLocation() override;
    void presentCollectList() override;
    void presentMergeTarget() override;
    void presentImageImporter() override;
    void presentFileImporter() override;
    void presentUserDetail(const UserDetailTarget& target) override;
    void presentForward(const ChatMessage& message) override;
    void presentVideo(const QUrl& url) override;
    void presentReadUsers(const GroupReadUsersRequest& request) override;
    void presentJoinRelay(const GroupRelayPayload& relay) override;
    void presentOpenRedPacket(const ChatMessage& message) override;
    void presentMpAccount(const MpAccount& account) override;
    void presentMpArticle(qint64 articleId) override;
    void presentMpArticleFromAccount(qint64 articleId) override;
    void dismiss(PaneSheet sheet) override;

    // The open dialog of a sheet; null when none is open.
    QDialog* dialog(PaneSheet sheet) const;

    // Checks that the chosen file can be read, off the GUI thread: an empty
    // text when it can, else the message the user is shown.
    static QString readProblem(const QString& path);
    static QString sheetName(PaneSheet sheet);

    // Sends a chosen file as the importer would: the read check runs on the
    // thread pool, then the store streams the file from disk.
    void importFile(PaneSheet importer, const QString& path);

Q_SIGNALS:
    // A chosen file was checked: sent to the store, or refused.
    void importChecked(const QString& path, bool readable);

private:
    template <class... Item>
    void present(PaneSheet sheet, const PaneSheetMaker<Item...>& maker, const Item&... item);
    void adopt(PaneSheet sheet, QDialog* dialog);
    void presentImporter(PaneSheet sheet);
    static QCoro::Task<> checkAndSend(QPointer<PaneSheetPresenter> self, PaneSheet importer,
                                      QString path);

    AppState& m_state;
    MessagePaneState& m_pane;
    const PaneSheets& m_sheets;
    QPointer<QWidget> m_host;
    QHash<int, QPointer<QDialog>> m_dialogs;
};

} // namespace kivo
