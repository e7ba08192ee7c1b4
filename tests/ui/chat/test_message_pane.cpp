// The conversation pane: the header per chat kind, the busy indicator, the
// chat-switch reset, the sheet presenter and the file importers.

#include "app/desktop_services.h"
#include "platform/screen_capture_backend.h"
#include "services/media/screenshot_helper.h"
#include "services/media/voice_recorder.h"
#include "views/chat/chat_home_view.h"
#include "views/chat/chat_list_view.h"
#include "views/chat/conversation_header_view.h"
#include "views/chat/message_pane_pieces.h"
#include "views/chat/message_pane_view.h"
#include "views/chat/pane_sheet_presenter.h"
#include "views/chat/pane_sheets.h"
#include "views/chat/sheets/chat_pane_sheets.h"
#include "views/chat/sheets/recall_pat_dialog.h"
#include "views/chat/sheets/video_player_sheet.h"

#include "views/common/busy_spinner.h"

#include <QFileDialog>
#include <QLabel>
#include <QMediaPlayer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <qcoro/qcorotimer.h>

#include <sys/stat.h>

#include "services/store/account_store.h"
#include "services/store/conversation_store.h"
#include "services/store/session_store.h"
#include "support/fake_pane_sheet_opener.h"
#include "support/log_capture.h"
#include "support/store_fixture.h"
#include "support/task_runner.h"

using namespace kivo;
using namespace kivo::test;

namespace {

// A screen capture that lasts until the test ends it, then is cancelled.
class FakeHeldCapture : public ScreenCaptureBackend {
public:
    // Polled by capture every 10 ms. It stays false until the test sets it, so the capture and the
    // store's isCapturingScreenshot flag stay active for as long as the test needs.
    bool released = false;

    // Waits with a coroutine sleep instead of blocking, so the event loop keeps running the rest
    // of the test while the capture is held. Once released it returns a cancelled outcome with an
    // empty second field.
    QCoro::Task<CaptureOutcome> capture(QString) override {
        while (!released)
            co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        co_return CaptureOutcome{CaptureOutcome::Kind::cancelled, {}};
    }
};

// A stand-in piece that names itself, so the test can find where it went.
QLabel* namedLabel(const QString& name, QWidget* parent) {
    // The object name is set to the same text, so findChild<QWidget*>(name) in
    // piecesComeFromTheirFactoriesInOrder can find the piece. The parent the factory passes in
    // takes ownership of the label.
    auto* label = new QLabel(name, parent);
    label->setObjectName(name);
    return label;
}

} // namespace

// Each slot builds its own logged-in AppState, because init resets the fixture before every test.
// Values changed in one test, such as a chat name or a mute flag, therefore start fresh in the
// next.
class TestMessagePane : public QObject {
    Q_OBJECT

    StoreFixture f;
    // Supplies the voice service that is handed to every MessagePaneView and ChatHomeView these
    // tests build.
    DesktopServices m_desktop;

    // Returns nullptr if the websocket is not connected and the session list is still empty after
    // 5 s, so callers fail on QVERIFY(store) instead of using a half-ready store. A screenshot
    // helper passed in must outlive the store; in the busy test it does, because the helper is
    // declared before the store.
    std::unique_ptr<AppState> loggedIn(ScreenshotHelper* screenshots = nullptr) {
        AppStateOptions options = f.options();
        options.screenshots = screenshots;
        auto store = std::make_unique<AppState>(options);
        runTask(store->account()->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        if (!QTest::qWaitFor(
                [&] { return store->wsConnected() && !store->sessions()->list()->isEmpty(); },
                5000))
            return nullptr;
        return store;
    }

    static bool open(AppState& store, qint64 chat) {
        // find(chat) is dereferenced without a check, so chat must be an id already in the session
        // list. The wait of up to 5 s covers the gap before the selected id reports the new chat.
        store.conversation()->selectSession(*store.sessions()->list()->find(chat));
        return QTest::qWaitFor(
            [&] { return store.conversation()->selectedSessionIDValue() == chat; }, 5000);
    }

    // No pieces, only the pane's own sheets.
    static SharedPanePieces paneSheetsOnly() {
        // Every piece factory keeps its default; only the sheet table is filled, by
        // addChatPaneSheets.
        auto pieces = std::make_shared<MessagePanePieces>();
        addChatPaneSheets(pieces->sheets);
        return pieces;
    }

    std::unique_ptr<MessagePaneView> shownPane(AppState& store,
                                               SharedPanePieces pieces = paneSheetsOnly()) {
        // The fixed 700×600 size leaves room for the vertical order checks. Returns nullptr when
        // the window is never exposed, so callers stop at QVERIFY(pane).
        auto pane = std::make_unique<MessagePaneView>(store, m_desktop.voice(), std::move(pieces));
        pane->resize(700, 600);
        pane->show();
        if (!QTest::qWaitForWindowExposed(pane.get())) return nullptr;
        return pane;
    }

private Q_SLOTS:
    // The fixture's server is started once for the whole run.
    void initTestCase() { QVERIFY(f.start()); }
    // Resets the fixture before every test, so edits to session rows do not leak between tests.
    void init() { f.reset(); }

    // Chat 101 is one-to-one and shows both call buttons; chat 102 is a group and shows neither.
    // The third row reuses 102 with its chatmode cleared and expects the call buttons, so a
    // missing chat mode is treated as one-to-one.
    void headerPerChatKind_data() {
        QTest::addColumn<qint64>("chat");
        QTest::addColumn<bool>("dropMode"); // the row's chatmode removed
        QTest::addColumn<bool>("calls");
        QTest::newRow("one-to-one") << qint64(101) << false << true;
        QTest::newRow("group") << qint64(102) << false << false;
        QTest::newRow("no chat mode counts as one-to-one") << qint64(102) << true << true;
    }

    void headerPerChatKind() {
        QFETCH(qint64, chat);
        QFETCH(bool, dropMode);
        QFETCH(bool, calls);
        auto store = loggedIn();
        QVERIFY(store);
        FakePaneSheetOpener opened;
        ConversationHeaderView header(*store, opened);
        header.show();
        QVERIFY(QTest::qWaitForWindowExposed(&header));
        // Nothing open: no title, mark or call buttons; the info button stays.
        QCOMPARE(header.title()->text(), QString());
        QVERIFY(!header.muteMark()->isVisible());
        QVERIFY(!header.audioCallButton()->isVisible());
        QVERIFY(header.infoButton()->isVisible());

        QVERIFY(open(*store, chat));
        // The chat mode is dropped after the chat is already open. The header must therefore react
        // to updates of the selected row, not only to a change of selection.
        if (dropMode) {
            ChatSession row = *store->sessions()->list()->find(chat);
            row.chatmode.reset();
            store->sessions()->list()->update(row);
        }
        // The expected title is read back from the conversation, so it reflects the edited row.
        const ChatSession session = *store->conversation()->selectedSession();
        QCOMPARE(header.title()->text(), session.displayName());
        // Plain text means a name containing markup is shown literally rather than rendered.
        QCOMPARE(header.title()->textFormat(), Qt::PlainText);
        QCOMPARE(header.audioCallButton()->isVisible(), calls);
        QCOMPARE(header.videoCallButton()->isVisible(), calls);
        QCOMPARE(header.audioCallButton()->toolTip(), QStringLiteral("语音通话"));
        QCOMPARE(header.videoCallButton()->toolTip(), QStringLiteral("视频通话"));
        QCOMPARE(header.infoButton()->toolTip(), QStringLiteral("聊天信息"));
        QCOMPARE(header.infoButton()->size(), QSize(28, 28));

        // A mute made elsewhere shows at once.
        ChatSession muted = session;
        // Setting msgfreeflag to 1 mutes the chat, and 0 unmutes it. The check follows the update
        // with no wait, so the header must follow session-list updates synchronously.
        muted.msgfreeflag = 1;
        store->sessions()->list()->update(muted);
        QVERIFY(header.muteMark()->isVisible());
        QCOMPARE(header.muteMark()->toolTip(), QStringLiteral("消息免打扰"));
        muted.msgfreeflag = 0;
        store->sessions()->list()->update(muted);
        QVERIFY(!header.muteMark()->isVisible());

        // The info button asks for the chat's information sheet.
        QTest::mouseClick(header.infoButton(), Qt::LeftButton);
        // The fake opener only records which sheet was asked for; no dialog is created.
        QVERIFY(opened.wasPresented(PaneSheet::ChatInfo));
    }

    // A name with line breaks and a right-to-left override: one line, in the
    // order it was written, and the header keeps its height.
    void aHostileChatNameStaysOnOneLine() {
        auto store = loggedIn();
        QVERIFY(store);
        FakePaneSheetOpener opened;
        ConversationHeaderView header(*store, opened);
        // The width is fixed before any title is set. The height recorded after opening is the
        // baseline that the edited name must not change.
        header.resize(600, header.sizeHint().height());
        header.show();
        QVERIFY(QTest::qWaitForWindowExposed(&header));
        QVERIFY(open(*store, 102));
        const int height = header.sizeHint().height();
        ChatSession row = *store->sessions()->list()->find(102);
        // Worked example: "第一行\n第二行\r\n" followed by U+202E and "fdp.exe" must display as "第一行 第二行
        // fdp.exe". The \n becomes one space, the \r\n pair also becomes a single space, and the
        // override character is dropped.
        row.name = QStringLiteral("第一行\n第二行\r\n") + QChar(0x202E) + QStringLiteral("fdp.exe");
        store->sessions()->list()->update(row);
        QCOMPARE(header.title()->text(), QStringLiteral("第一行 第二行 fdp.exe"));
        QCOMPARE(header.sizeHint().height(), height);
    }

    void busyIndicatorFollowsLoadingUploadAndCapture() {
        FakeHeldCapture capture;
        ScreenshotHelper screenshots(capture);
        auto store = loggedIn(&screenshots);
        QVERIFY(store);
        // The fake server stops answering history requests, so message loading stays in progress
        // until the store's retries run out.
        f.world->setAnswerHistory(false);
        FakePaneSheetOpener opened;
        ConversationHeaderView header(*store, opened);
        header.show();
        QVERIFY(QTest::qWaitForWindowExposed(&header));
        QVERIFY(!header.busyIndicator()->isVisible());
        QVERIFY(open(*store, 101));
        // Loading starts only after the selection takes effect, hence the retrying check.
        QTRY_VERIFY(store->conversation()->isLoadingMessages());
        QVERIFY(header.busyIndicator()->isVisible());
        // The store gives up after its retries.
        QTRY_VERIFY_WITH_TIMEOUT(!store->conversation()->isLoadingMessages(), 5000);
        QVERIFY(!header.busyIndicator()->isVisible());
        // An upload whose answer is slow, and a capture the user is still
        // making.
        f.http.delayNth(QStringLiteral("/myzorq/chat/file"), 1, 300);
        auto upload = store->conversation()->sendFileData("x", QStringLiteral("a.txt"));
        QVERIFY(store->conversation()->isUploading());
        QVERIFY(header.busyIndicator()->isVisible());
        // The capture starts while the upload is pending. FakeHeldCapture keeps it open until
        // released is set.
        auto capturing = store->conversation()->captureScreenshotAndSendOrCopy();
        QVERIFY(store->conversation()->isCapturingScreenshot());
        QTRY_VERIFY_WITH_TIMEOUT(!store->conversation()->isUploading(), 5000);
        // The upload has finished, but the indicator stays visible because the capture is still
        // active. It hides only when loading, uploading and capturing have all ended.
        QVERIFY(header.busyIndicator()->isVisible());
        // Once released, the fake returns a cancelled outcome within about one 10 ms poll, which
        // clears the last busy flag.
        capture.released = true;
        QTRY_VERIFY_WITH_TIMEOUT(!store->conversation()->isCapturingScreenshot(), 5000);
        QVERIFY(!header.busyIndicator()->isVisible());
    }

    void chatSwitchResetsOnlyWhatItShould() {
        auto store = loggedIn();
        QVERIFY(store);
        QVERIFY(open(*store, 101));
        // Plain stand-ins for the sheets the pane does not make itself.
        auto pieces = std::make_shared<MessagePanePieces>();
        addChatPaneSheets(pieces->sheets);
        const auto plainSheet = [](const PaneSheetScope& scope) {
            return new QDialog(scope.parent);
        };
        pieces->sheets.chatInfo = plainSheet;
        pieces->sheets.redPacket = plainSheet;
        auto pane = shownPane(*store, pieces);
        QVERIFY(pane);
        PaneSheetPresenter* presenter = pane->presenter();
        QVERIFY(pane->voiceRecorder() && pane->speechInput() && pane->voicePlayer());
        MessagePaneState& s = pane->paneState();
        // Set 30 s in the future, so an exact compare after the switch proves the value was kept
        // rather than recomputed.
        const QDateTime lock = QDateTime::currentDateTime().addSecs(30);
        // Sets every kind of pane state and opens the chat info, recall pat and red packet sheets.
        // A single switch can then be checked against all of them at once.
        const auto fill = [&] {
            s.setDraft(QStringLiteral("草稿"));
            s.setVoiceMode(true);
            s.setShowEmojiPicker(true);
            s.setShowAtPicker(true);
            s.setShowReeditBanner(true);
            presenter->presentChatInfo();
            presenter->presentRecallPat();
            s.selectedForwardFriends = {7};
            s.selectedForwardGroups = {8};
            s.setAtCandidates({AtGroupUser{}});
            s.sendLockedUntil = lock;
            presenter->presentRedPacket();
        };
        fill();
        // The emoji panel exists only after showEmojiPicker has been set.
        QVERIFY(pane->emojiPanel() && pane->emojiPanel()->isVisible());

        // Opening the open chat again changes nothing.
        store->conversation()->selectSession(*store->sessions()->list()->find(101));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(s.draft, QStringLiteral("草稿"));

        QVERIFY(open(*store, 102));
        QCOMPARE(s.draft, QString());
        QVERIFY(!s.voiceMode);
        QVERIFY(!s.showEmojiPicker);
        // A closed panel is gone: the next opening makes a new one.
        QVERIFY(!pane->emojiPanel());
        QVERIFY(!s.showAtPicker);
        QVERIFY(!s.showReeditBanner);
        QVERIFY(!presenter->dialog(PaneSheet::RecallPat));
        QVERIFY(!presenter->dialog(PaneSheet::ChatInfo));
        QVERIFY(!pane->voiceRecorder()->isRecording());
        // These survive.
        QCOMPARE(s.selectedForwardFriends, QSet<qint64>{7});
        QCOMPARE(s.selectedForwardGroups, QSet<qint64>{8});
        QCOMPARE(s.atCandidates.size(), 1);
        QCOMPARE(s.sendLockedUntil, lock);
        QVERIFY(presenter->dialog(PaneSheet::RedPacket));
    }

    void reeditTextShowsTheBanner() {
        auto store = loggedIn();
        QVERIFY(store);
        QVERIFY(open(*store, 101));
        auto pane = shownPane(*store);
        QVERIFY(pane);
        QVERIFY(!pane->paneState().showReeditBanner);
        store->conversation()->setReeditDraft(QStringLiteral("撤回的话"));
        QVERIFY(pane->paneState().showReeditBanner);
        store->conversation()->setReeditDraft(QString());
        QVERIFY(!pane->paneState().showReeditBanner);
    }

    void piecesComeFromTheirFactoriesInOrder() {
        auto store = loggedIn();
        QVERIFY(store);
        QVERIFY(open(*store, 101));
        MessagePanePieces pieces;
        VoicePlayer* seenPlayer = nullptr;
        // The player arrives by reference. Recording its address lets the test check that the pane
        // hands its own VoicePlayer to the list.
        pieces.list = [&](AppState&, MessagePaneState&, PaneSheetOpener&, VoicePlayer& player,
                          QWidget* parent) {
            seenPlayer = &player;
            return namedLabel(QStringLiteral("list"), parent);
        };
        pieces.banners = [](AppState&, MessagePaneState&, QWidget* parent) {
            return namedLabel(QStringLiteral("banners"), parent);
        };
        pieces.composer = [](AppState&, MessagePaneState&, PaneSheetOpener&, VoiceRecorder&,
                             SpeechInputHelper&, QWidget* parent) {
            return namedLabel(QStringLiteral("composer"), parent);
        };
        pieces.emojiPanel = [](AppState&, MessagePaneState&, QWidget* parent) {
            return namedLabel(QStringLiteral("emoji"), parent);
        };
        addChatPaneSheets(pieces.sheets);
        // The factories are copied into a shared object. The list lambda captures seenPlayer by
        // reference; seenPlayer is declared before pane, so it outlives every factory call the
        // pane makes.
        auto pane = shownPane(*store, std::make_shared<MessagePanePieces>(pieces));
        QVERIFY(pane);
        QCOMPARE(seenPlayer, pane->voicePlayer());
        // The emoji factory is not called at construction, only after setShowEmojiPicker(true).
        QVERIFY(!pane->emojiPanel());
        pane->paneState().setShowEmojiPicker(true);
        QTRY_VERIFY(pane->emojiPanel() && pane->emojiPanel()->isVisible());
        // Starting from the header's bottom edge, each piece's top must be strictly below the
        // previous piece's top. That gives the order list, emoji, banners, composer. Each check
        // retries because layout may still be settling after the panel appears.
        const QStringList order = {"list", "emoji", "banners", "composer"};
        int lastY = pane->header()->geometry().bottom();
        for (const QString& name : order) {
            auto* piece = pane->findChild<QWidget*>(name);
            QVERIFY2(piece, qPrintable(name));
            QTRY_VERIFY(piece->geometry().top() > lastY);
            lastY = piece->geometry().top();
        }
    }

    void aCallOpensItsSheetAndClosingForgetsIt() {
        auto store = loggedIn();
        QVERIFY(store);
        QVERIFY(open(*store, 101));
        auto pane = shownPane(*store);
        QVERIFY(pane);
        PaneSheetPresenter* presenter = pane->presenter();

        // The video player: made when opened, not playing, closed by "关闭".
        const QUrl video(QStringLiteral("http://127.0.0.1:9/clip.mp4"));
        // A second round proves the presenter forgets a closed dialog, so the next presentVideo
        // creates a new one.
        for (int round = 0; round < 2; ++round) {
            presenter->presentVideo(video);
            auto* sheet =
                qobject_cast<VideoPlayerSheet*>(presenter->dialog(PaneSheet::VideoPlayer));
            QVERIFY(sheet);
            QTRY_VERIFY(sheet->isVisible());
            // Window-modal: the sheet blocks only its parent window, not the whole application.
            QCOMPARE(sheet->windowModality(), Qt::WindowModal);
            QVERIFY(sheet->minimumWidth() >= 640 && sheet->minimumHeight() >= 400);
            QCOMPARE(sheet->player()->source(), video);
            QVERIFY(sheet->player()->playbackState() != QMediaPlayer::PlayingState);
            QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
            // Clicking the close button removes the dialog from the presenter synchronously, with
            // no wait.
            QVERIFY(!presenter->dialog(PaneSheet::VideoPlayer));
        }

        // The pat recall: "取消" closes it.
        presenter->presentRecallPat();
        auto* recall = qobject_cast<RecallPatDialog*>(presenter->dialog(PaneSheet::RecallPat));
        QVERIFY(recall);
        QCOMPARE(recall->text(), QStringLiteral("撤回拍一拍？"));
        QCOMPARE(recall->informativeText(), QStringLiteral("两分钟内可撤回刚才的拍一拍"));
        QCOMPARE(recall->recallButton()->text(), QStringLiteral("撤回"));
        QTRY_VERIFY(recall->isVisible());
        recall->cancelButton()->click();
        QVERIFY(!presenter->dialog(PaneSheet::RecallPat));

        // Dismissing closes the open sheet; asking again while it is open
        // keeps the one dialog.
        presenter->presentRecallPat();
        // Held in a QPointer because dismiss may delete the dialog; the pointer then reads as null
        // instead of dangling.
        QPointer<QDialog> again = presenter->dialog(PaneSheet::RecallPat);
        QVERIFY(again);
        presenter->presentRecallPat();
        // Asking for a sheet that is already open returns the existing dialog, so there is at most
        // one dialog per sheet kind.
        QCOMPARE(presenter->dialog(PaneSheet::RecallPat), again.data());
        presenter->dismiss(PaneSheet::RecallPat);
        QVERIFY(!presenter->dialog(PaneSheet::RecallPat));
        // Either deletion or hiding counts as closed.
        QTRY_VERIFY(!again || !again->isVisible());

        // A sheet nobody registered: nothing opens, one line logged.
        LogCapture log;
        presenter->presentTransfer();
        QVERIFY(!presenter->dialog(PaneSheet::Transfer));
        QCOMPARE(log.linesStartingWith(QStringLiteral("[pane] no sheet registered for ")).size(),
                 1);
    }

    void articleHopClosesTheAccountFirst() {
        auto store = loggedIn();
        QVERIFY(store);
        // A bare presenter is built here, with no pane. It gets its own sheet table holding only
        // the account and article factories, a default pane state and a host widget as parent.
        PaneSheets sheets;
        std::optional<qint64> readerOf;
        sheets.mpAccount = [](const PaneSheetScope& scope, const MpAccount&) {
            return new QDialog(scope.parent);
        };
        sheets.mpArticle = [&readerOf](const PaneSheetScope& scope, qint64 id) {
            readerOf = id;
            return new QDialog(scope.parent);
        };
        MessagePaneState s;
        QWidget host;
        PaneSheetPresenter presenter(*store, s, sheets, &host);
        presenter.presentMpAccount(MpAccount{});
        QVERIFY(presenter.dialog(PaneSheet::MpAccount));
        // The account sheet is gone as soon as this call returns, but the article is not open yet.
        // It opens later, with readerOf set to 42, so the article opens only after the account
        // sheet has closed.
        presenter.presentMpArticleFromAccount(42);
        QVERIFY(!presenter.dialog(PaneSheet::MpAccount));
        QVERIFY(!presenter.dialog(PaneSheet::MpArticle));
        QTRY_COMPARE(readerOf, std::optional<qint64>(42));
        QVERIFY(presenter.dialog(PaneSheet::MpArticle));
    }

    void importerCancelledDoesNothing() {
        auto store = loggedIn();
        QVERIFY(store);
        QVERIFY(open(*store, 101));
        auto pane = shownPane(*store);
        QVERIFY(pane);
        // importChecked carries the path at index 0 and whether the file was readable at index 1.
        QSignalSpy checked(pane->presenter(), &PaneSheetPresenter::importChecked);
        pane->presenter()->presentFileImporter();
        auto* dialog =
            qobject_cast<QFileDialog*>(pane->presenter()->dialog(PaneSheet::FileImporter));
        QVERIFY(dialog);
        // The non-native dialog is required so the test can select, accept and reject it
        // in-process.
        QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
        QTRY_VERIFY(dialog->isVisible());
        dialog->reject();
        QVERIFY(!pane->presenter()->dialog(PaneSheet::FileImporter));
        // wait(100) fails when nothing is emitted within 100 ms. A cancelled picker must emit
        // nothing and set no error.
        QVERIFY(!checked.wait(100));
        QVERIFY(store->account()->errorMessage().isEmpty());
    }

    void importerSendsAReadableFile() {
        auto store = loggedIn();
        QVERIFY(store);
        QVERIFY(open(*store, 101));
        auto pane = shownPane(*store);
        QVERIFY(pane);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("photo.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The contents are not a valid image, yet the check must report true, so only readability
        // is judged here.
        file.write("\x89PNG not really");
        file.close();
        QSignalSpy checked(pane->presenter(), &PaneSheetPresenter::importChecked);
        pane->presenter()->presentImageImporter();
        auto* dialog =
            qobject_cast<QFileDialog*>(pane->presenter()->dialog(PaneSheet::ImageImporter));
        QVERIFY(dialog);
        dialog->setDirectory(dir.path());
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
        QVERIFY(!pane->presenter()->dialog(PaneSheet::ImageImporter));
        // The check finishes some time after the dialog closes, hence the 5 s retry window.
        QTRY_COMPARE_WITH_TIMEOUT(checked.size(), 1, 5000);
        QCOMPARE(checked.first().at(0).toString(), path);
        QCOMPARE(checked.first().at(1).toBool(), true);
        QVERIFY(store->account()->errorMessage().isEmpty());
    }

    // Three paths that cannot be read as a file: one never created, a directory, and a named pipe.
    void unreadableFileGivesTheAlert_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << "missing";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("a pipe") << "pipe";
    }

    void unreadableFileGivesTheAlert() {
        QFETCH(QString, kind);
        auto store = loggedIn();
        QVERIFY(store);
        QVERIFY(open(*store, 101));
        auto pane = shownPane(*store);
        QVERIFY(pane);
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("gone.bin"));
        if (kind == "folder") {
            path = dir.filePath(QStringLiteral("folder"));
            QVERIFY(QDir().mkpath(path));
        } else if (kind == "pipe") {
            path = dir.filePath(QStringLiteral("pipe"));
            // The pipe has no writer. The check must still report false within 5 s rather than
            // hang waiting on it.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        }
        QSignalSpy checked(pane->presenter(), &PaneSheetPresenter::importChecked);
        // Calls the import step directly with a path, skipping the file dialog.
        pane->presenter()->importFile(PaneSheet::FileImporter, path);
        QTRY_COMPARE_WITH_TIMEOUT(checked.size(), 1, 5000);
        QCOMPARE(checked.first().at(1).toBool(), false);
        // The failure is reported through the account store's error message, using the prefix
        // shown here.
        QVERIFY(store->account()->errorMessage().startsWith(QStringLiteral("无法读取文件“")));
    }

    void theHomeShowsThePaneBesideTheList() {
        auto store = loggedIn();
        QVERIFY(store);
        // The {} argument is left empty; the pane uses only the pane's own sheets. No pane exists
        // until a chat is selected.
        ChatHomeView home(*store, m_desktop.voice(), {}, paneSheetsOnly());
        home.resize(1000, 700);
        home.show();
        QVERIFY(QTest::qWaitForWindowExposed(&home));
        QVERIFY(!home.pane());
        QVERIFY(open(*store, 101));
        QTRY_VERIFY(home.pane());
        MessagePaneView* pane = home.pane();
        QTRY_VERIFY(pane->isVisible());
        // The list is fixed at 292 pixels wide. The pane must start at x 293 or beyond, leaving at
        // least one pixel column between them.
        QCOMPARE(home.list()->width(), 292);
        QVERIFY(pane->geometry().left() >= 293);
        // Switching keeps the same pane.
        QVERIFY(open(*store, 102));
        // The home keeps a single pane across chat switches, which is what lets
        // chatSwitchResetsOnlyWhatItShould expect state to carry over.
        QCOMPARE(home.pane(), pane);
    }
};

// QTEST_MAIN creates the application object. The .moc include is needed because a Q_OBJECT class
// is declared in this .cpp file.
QTEST_MAIN(TestMessagePane)
#include "test_message_pane.moc"
