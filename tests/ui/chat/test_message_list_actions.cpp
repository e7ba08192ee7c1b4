// What the message list's bubble actions do against the real store and the
// local server: cards, read receipts, relays, profiles, forwarding, selection
// and opening received files.

#include "network/read_limit.h"
#include "platform/desktop_url_handler.h"
#include "platform/fake_file_revealer.h"
#include "platform/file_revealer.h"
#include "platform/linux/qt_audio_clip_player.h"
#include "services/media/voice_player.h"
#include "services/store/account_store.h"
#include "services/store/contacts_store.h"
#include "services/store/conversation_store.h"
#include "services/store/session_store.h"
#include "support/fake_pane_sheet_opener.h"
#include "support/store_fixture.h"
#include "support/task_runner.h"
#include "views/chat/message_list_actions.h"
#include "views/chat/message_pane_state.h"

#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace kivo;
using namespace kivo::test;

namespace {

// Upper bound in milliseconds for every wait on the store or the local server; a test that times
// out fails instead of hanging.
constexpr int kWait = 5000;

// Serialises an object compactly into the text form a message carries in its content field, as the
// relay test does for its relay body.
QString json(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Builds a message from the peer user 10002 with the fixed mid 501, which the read-receipt and
// selection tests expect back; only the content kind and the content vary.
ChatMessage text(std::optional<qint64> ct, const QString& c) {
    ChatMessage m;
    m.mid = 501;
    m.ct = ct;
    m.c = c;
    m.uid = 10002;
    m.nick = QStringLiteral("李雷");
    m.avatar = QStringLiteral("/avatar/lilei.png");
    return m;
}

} // namespace

// Each slot runs on a freshly reset fixture and a newly signed-in store built by init, and cleanup
// tears the objects down before the next one.
class TestMessageListActions : public QObject {
    Q_OBJECT

    StoreFixture f;
    // Owned by the test so that cleanup can destroy it after the objects that hold references into
    // it.
    std::unique_ptr<AppState> store;
    std::unique_ptr<MessagePaneState> pane;
    // Records what the actions asked to present (sheets, profiles, videos and so on), so tests can
    // check what was opened and what was not.
    std::unique_ptr<FakePaneSheetOpener> opened;
    std::unique_ptr<VoicePlayer> player;
    // A value member handed to the actions by reference; init assigns a fresh one so each test
    // starts with no recorded reveals.
    FakeFileRevealer revealer;
    // Holds references to the store, pane, opener, player and revealer, so it has to be destroyed
    // before any of them.
    std::unique_ptr<MessageListActions> actions;

    // Returns false instead of failing directly, so that init can wrap it in QVERIFY; the actions
    // are built last because they take references to everything made before them.
    bool signIn() {
        store = f.makeStore();
        runTask(store->account()->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        // Login runs to completion, but being logged in is observed separately and polled up to
        // kWait.
        if (!QTest::qWaitFor([&] { return store->account()->isLoggedIn(); }, kWait)) return false;
        pane = std::make_unique<MessagePaneState>();
        opened = std::make_unique<FakePaneSheetOpener>();
        // The player gets a factory, so it can make a new clip player each time it needs one
        // rather than sharing one instance.
        player =
            std::make_unique<VoicePlayer>([] { return std::make_unique<QtAudioClipPlayer>(); });
        actions = std::make_unique<MessageListActions>(*store, *pane, *opened, *player, revealer);
        return true;
    }

    // Dereferences the session lookup, so the chat must already be in the session list; then waits
    // until the conversation reports that chat as selected.
    bool openChat(qint64 chat) {
        store->conversation()->selectSession(*store->sessions()->list()->find(chat));
        return QTest::qWaitFor(
            [&] { return store->conversation()->selectedSessionIDValue() == chat; }, kWait);
    }

private Q_SLOTS:
    // The local server is started once for the whole class; init only resets it between tests.
    void initTestCase() { QVERIFY(f.start()); }
    void init() {
        f.reset();
        // Assigning a new revealer drops whatever reveals the previous test recorded.
        revealer = FakeFileRevealer();
        QVERIFY(signIn());
    }
    void cleanup() {
        // Actions go first since they refer to the player, pane and store; the opener is replaced
        // in the next signIn.
        actions.reset();
        player.reset();
        pane.reset();
        store.reset();
    }

    // Each row pairs a bad id with a card type; types 4 and 5 open an account and an article
    // elsewhere, so rejection here has to come from the id alone: non-digits, empty, zero,
    // negative or absent.
    void invalidCardIds_data() {
        QTest::addColumn<std::optional<QString>>("bizid");
        QTest::addColumn<qint64>("cardtype");
        QTest::newRow("letters") << std::optional<QString>(QStringLiteral("abc")) << qint64(4);
        QTest::newRow("empty") << std::optional<QString>(QString()) << qint64(5);
        QTest::newRow("zero") << std::optional<QString>(QStringLiteral("0")) << qint64(1);
        QTest::newRow("negative") << std::optional<QString>(QStringLiteral("-3")) << qint64(4);
        QTest::newRow("absent") << std::optional<QString>() << qint64(2);
    }
    void invalidCardIds() {
        QFETCH(std::optional<QString>, bizid);
        QFETCH(qint64, cardtype);
        MsgCardInfo card;
        card.bizid = bizid;
        card.cardtype = cardtype;
        // runTask drives the coroutine to its end before the error text is checked.
        runTask(actions->openChatCard(card));
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("名片信息无效"));
        // A rejected card must neither look up an account nor open the article reader.
        QVERIFY(!opened->mpAccount);
        QVERIFY(!opened->mpArticle);
    }

    void officialAccountCardOpensTheLookedUpAccount() {
        // The same account reply is set on both the plain path and its suffixed variant, so the
        // lookup gets it whichever of the two it requests.
        f.http.setReply(
            QStringLiteral("/myzorq/mp/app/detail"),
            fakezorq::Reply::success(QJsonObject{
                {"account", QJsonObject{{"id", 88}, {"name", "Kivo 官方"}, {"fanCount", 12}}}}));
        f.http.setReply(
            QStringLiteral("/myzorq/mp/app/detail.zorq_x"),
            fakezorq::Reply::success(QJsonObject{
                {"account", QJsonObject{{"id", 88}, {"name", "Kivo 官方"}, {"fanCount", 12}}}}));
        MsgCardInfo card;
        card.bizid = QStringLiteral("88");
        // Type 4 is the card kind these tests treat as an official account.
        card.cardtype = 4;
        runTask(actions->openChatCard(card));
        QVERIFY(opened->mpAccount);
        QCOMPARE(opened->mpAccount->name, QStringLiteral("Kivo 官方"));
        QCOMPARE(opened->mpAccount->fanCount, qint64(12));
    }

    // With a card name, the fallback account takes that name; without one, it takes the generic
    // label expected in the second row.
    void failedAccountLookupFallsBackSilently_data() {
        QTest::addColumn<std::optional<QString>>("bizname");
        QTest::addColumn<QString>("name");
        QTest::newRow("named card") << std::optional<QString>(QStringLiteral("小店")) << "小店";
        QTest::newRow("unnamed card") << std::optional<QString>() << "公众号";
    }
    void failedAccountLookupFallsBackSilently() {
        QFETCH(std::optional<QString>, bizname);
        QFETCH(QString, name);
        // Both lookup paths fail, so the account has to be built from the card alone.
        f.http.setReply(QStringLiteral("/myzorq/mp/app/detail"),
                        fakezorq::Reply::failure("不存在"));
        f.http.setReply(QStringLiteral("/myzorq/mp/app/detail.zorq_x"),
                        fakezorq::Reply::failure("不存在"));
        MsgCardInfo card;
        // The spaces around the id are allowed: the fallback account still gets id 42.
        card.bizid = QStringLiteral(" 42 ");
        card.bizname = bizname;
        card.bizavatar = QStringLiteral("/mp/a.png");
        card.cardtype = 4;
        runTask(actions->openChatCard(card));
        QVERIFY(opened->mpAccount);
        QCOMPARE(opened->mpAccount->id, qint64(42));
        QCOMPARE(opened->mpAccount->name, name);
        QCOMPARE(opened->mpAccount->avatar, card.bizavatar);
        // The fallback is a type-1 account that is not followed, and no error is shown for the
        // failed lookup.
        QCOMPARE(opened->mpAccount->accountType, qint64(1));
        QVERIFY(!opened->mpAccount->followed);
        QVERIFY(store->account()->errorMessage().isEmpty());
    }

    // Destroys the actions while the account lookup is still waiting on the server, and checks
    // that the task ends without presenting anything.
    void accountAnswerForAClosedListIsDropped() {
        f.http.setReply(QStringLiteral("/myzorq/mp/app/detail"), fakezorq::Reply::failure("x"));
        f.http.setReply(QStringLiteral("/myzorq/mp/app/detail.zorq_x"),
                        fakezorq::Reply::failure("x"));
        // Holds back the first answer on each path, so the lookup is still in flight when the
        // actions are reset.
        f.http.delayNth(QStringLiteral("/myzorq/mp/app/detail.zorq_x"), 1, 300);
        f.http.delayNth(QStringLiteral("/myzorq/mp/app/detail"), 1, 300);
        MsgCardInfo card;
        card.bizid = QStringLiteral("42");
        card.cardtype = 4;
        // The list goes while the lookup is out; the lookup still runs to its end.
        auto opening = actions->openChatCard(card);
        actions.reset();
        // The task object outlives the actions it came from; finished proves it ran to its end
        // rather than being left suspended.
        QVERIFY(runTask(std::move(opening)).finished);
        QCOMPARE(opened->presented.size(), 0);
        QVERIFY(!opened->mpAccount);
    }

    // Type 5 opens the reader with the parsed id 7, while types 1, 2, 3 and 8, even with a valid
    // id, open nothing and show no error.
    void articleCardOpensTheReaderAndOtherCardsNothing() {
        MsgCardInfo article;
        article.bizid = QStringLiteral("7");
        article.cardtype = 5;
        runTask(actions->openChatCard(article));
        QCOMPARE(opened->mpArticle, std::optional<qint64>(7));
        for (qint64 kind : {1, 2, 3, 8}) {
            MsgCardInfo other;
            other.bizid = QStringLiteral("9");
            other.cardtype = kind;
            // Counting before each card keeps the earlier article presentation out of the
            // comparison.
            const qsizetype before = opened->presented.size();
            runTask(actions->openChatCard(other));
            QCOMPARE(opened->presented.size(), before);
        }
        QVERIFY(store->account()->errorMessage().isEmpty());
    }

    // With no chat open, the group comes from the message's g (555); once group chat 102 is open,
    // its group 20001 wins over the message's own value.
    void readUsersTakeTheGroupFromTheChatElseTheMessage() {
        ChatMessage m = text(1, QStringLiteral("x"));
        m.g = 555;
        actions->openReadUsers(m);
        QCOMPARE(opened->readUsers, (GroupReadUsersRequest{555, 501}));
        QVERIFY(openChat(102));
        actions->openReadUsers(m);
        QCOMPARE(opened->readUsers, (GroupReadUsersRequest{20001, 501}));
    }

    // Neither no group nor no mid may open the sheet; clearing the error between the two calls
    // keeps the second check from passing on the first error.
    void readUsersNeedAGroupAndAMid() {
        ChatMessage m = text(1, QStringLiteral("x"));
        actions->openReadUsers(m);
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("无法查看已读详情"));
        store->account()->clearErrorMessage();
        m.g = 555;
        m.mid.reset();
        actions->openReadUsers(m);
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("无法查看已读详情"));
        QVERIFY(!opened->readUsers);
    }

    // Only kinds that are known and not text are refused here: text, a missing kind and the
    // unknown kind 77 all open the relay, while image (6) and file (3) do not.
    void relaysOpenOnlyFromTextLikeMessages_data() {
        QTest::addColumn<std::optional<qint64>>("ct");
        QTest::addColumn<bool>("opens");
        QTest::newRow("text") << std::optional<qint64>(1) << true;
        QTest::newRow("no ct") << std::optional<qint64>() << true;
        QTest::newRow("unknown kind") << std::optional<qint64>(77) << true;
        QTest::newRow("image") << std::optional<qint64>(6) << false;
        QTest::newRow("file") << std::optional<qint64>(3) << false;
    }
    void relaysOpenOnlyFromTextLikeMessages() {
        QFETCH(std::optional<qint64>, ct);
        QFETCH(bool, opens);
        // The relay body is the JSON content of the message; relayid r9 is what the opened relay
        // must carry.
        actions->openRelay(
            text(ct, json({{"groupRelay", true}, {"relayid", "r9"}, {"title", "报名"}})));
        QCOMPARE(opened->joinRelay.has_value(), opens);
        if (opens) QCOMPARE(opened->joinRelay->relayid, QStringLiteral("r9"));
    }

    // An absent uid (with f still set to 10002, so f is not used instead) and a uid of 0 both open
    // nothing; uid 10002 opens the profile with the message's avatar.
    void profileNeedsAUid() {
        ChatMessage m = text(1, QStringLiteral("x"));
        m.uid.reset();
        m.f = 10002;
        actions->openProfile(m);
        QVERIFY(!opened->userDetail);
        m.uid = 0;
        actions->openProfile(m);
        QVERIFY(!opened->userDetail);
        m.uid = 10002;
        actions->openProfile(m);
        QVERIFY(opened->userDetail);
        QCOMPARE(opened->userDetail->avatar, m.avatar);
    }

    // Even with empty friend and group lists, forwarding opens the sheet at once, clears the
    // earlier group pick and asks the server for the contact list.
    void forwardingWithNoContactsRefreshesThemAndOpensAtOnce() {
        store->contacts()->friends()->clear();
        store->contacts()->groups()->clear();
        pane->selectedForwardGroups = {3};
        // Clearing the recorded requests first means the path check can only be satisfied by a
        // request made by forward.
        f.http.clearRequests();
        actions->forward(text(1, QStringLiteral("x")));
        QVERIFY(opened->forward);
        QVERIFY(pane->selectedForwardGroups.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(f.paths().contains(QStringLiteral("/chat/mailList")), kWait);
    }

    // perform dispatches on the action kind: a red packet is handed the whole message, and a video
    // is handed the action's own url.
    void pickerBodiesAndPaneFields() {
        const ChatMessage m = text(12, json({{"id", 1}}));
        BodyAction red;
        red.kind = BodyAction::Kind::OpenRedPacket;
        actions->perform(red, m);
        QCOMPARE(opened->openRedPacket, std::optional<ChatMessage>(m));
        BodyAction video;
        video.kind = BodyAction::Kind::PlayVideo;
        video.url = QUrl(QStringLiteral("https://res.example/v.mp4"));
        actions->perform(video, m);
        QCOMPARE(opened->video, std::optional<QUrl>(video.url));
    }

    // Selection is keyed by mid: a second toggle removes 501 again, and a message without a mid is
    // ignored.
    void selectionTogglesByMid() {
        ChatMessage m = text(1, QStringLiteral("x"));
        actions->toggleSelected(m);
        QCOMPARE(store->conversation()->selectedMessageMids(), QSet<qint64>{501});
        actions->toggleSelected(m);
        QVERIFY(store->conversation()->selectedMessageMids().isEmpty());
        m.mid.reset();
        actions->toggleSelected(m);
        QVERIFY(store->conversation()->selectedMessageMids().isEmpty());
    }

    // After sign-in no chat is selected, so loading earlier must neither enter the loading state
    // nor send a frame.
    void loadEarlierWithoutAChatDoesNothing() {
        const int frames = int(f.sentFrames().size());
        actions->loadEarlier();
        QVERIFY(!store->conversation()->isLoadingMessages());
        QCOMPARE(int(f.sentFrames().size()), frames);
    }

    // The recorder stands in for the desktop opener and reports success, so the test sees the
    // local file url it would have been handed.
    void receivedFileOpensWithItsApplication() {
        QList<QUrl> handed;
        setDesktopUrlHandler([&](const QUrl& url) {
            handed.append(url);
            return true;
        });
        f.http.setReply(QStringLiteral("/files/plan.pdf"),
                        fakezorq::Reply::raw(200, "%PDF-1.4 plan", "application/pdf"));
        // Resolving against the server's base url gives an absolute address on the local server.
        const QUrl url = f.http.baseUrl().resolved(QUrl(QStringLiteral("/files/plan.pdf")));
        runTask(actions->openRemoteFile(url, QStringLiteral("周末计划.pdf")));
        // The recorder is removed before any assertion, so a failing check cannot leave a handler
        // that captures this stack frame installed.
        setDesktopUrlHandler({});
        QCOMPARE(handed.size(), 1);
        QVERIFY(handed.first().isLocalFile());
        QFile file(handed.first().toLocalFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("%PDF-1.4 plan"));
        QVERIFY(store->account()->errorMessage().isEmpty());
    }

    // A shell script is revealed in its folder once, and the desktop opener is never given a .sh
    // file.
    void receivedScriptIsShownNeverRun() {
        QList<QUrl> handed;
        setDesktopUrlHandler([&](const QUrl& url) {
            handed.append(url);
            return true;
        });
        f.http.setReply(QStringLiteral("/files/setup.sh"),
                        fakezorq::Reply::raw(200, "#!/bin/sh\necho hi\n", "text/plain"));
        const QUrl url = f.http.baseUrl().resolved(QUrl(QStringLiteral("/files/setup.sh")));
        runTask(actions->openRemoteFile(url, QStringLiteral("setup.sh")));
        setDesktopUrlHandler({});
        QCOMPARE(revealer.revealed().size(), 1);
        // The loop variable hides the member of the same name; it only walks the recorded urls.
        for (const QUrl& opened : handed)
            QVERIFY(!opened.toLocalFile().endsWith(QStringLiteral(".sh")));
        QVERIFY(store->account()->errorMessage().isEmpty());
    }

    // Opening a file is held to the size its message declared: a body that
    // runs on past it is cut and reported, and nothing is opened.
    void aFileOpenedIsHeldToItsDeclaredSize() {
        QList<QUrl> handed;
        setDesktopUrlHandler([&](const QUrl& url) {
            handed.append(url);
            return true;
        });
        // The first request on this path gets a body that keeps coming, so only the size limit can
        // end the download.
        f.http.endlessNth(QStringLiteral("/files/endless.pdf"), 1);
        const QUrl url = f.http.baseUrl().resolved(QUrl(QStringLiteral("/files/endless.pdf")));
        // The message is parsed from server JSON, so that its declared size of 1000 travels with
        // it into perform.
        const std::optional<ChatMessage> message = ChatMessage::from(
            QJsonObject{{"mid", 7001},
                        {"ct", 3},
                        {"c", QStringLiteral(R"({"url":"%1","size":1000,"filename":"计划.pdf"})")
                                  .arg(url.toString())}});
        QVERIFY(message);
        BodyAction open;
        open.kind = BodyAction::Kind::OpenFile;
        open.url = url;
        open.name = QStringLiteral("计划.pdf");
        actions->perform(open, *message);
        // A longer wait than kWait, since the download has to read past the limit before it fails.
        QTRY_VERIFY_WITH_TIMEOUT(!store->account()->errorMessage().isEmpty(), 30000);
        setDesktopUrlHandler({});
        // The reported limit is the declared size plus the allowance, that is, 1000 +
        // kDeclaredSizeAllowance bytes.
        QCOMPARE(store->account()->errorMessage(),
                 QStringLiteral("打开文件失败：服务器返回的内容超过 %1 字节")
                     .arg(1000 + kDeclaredSizeAllowance));
        QVERIFY(handed.isEmpty());
    }

    // A 404 has to surface as an error carrying the file-open failure prefix.
    void failedDownloadSaysSo() {
        f.http.setReply(QStringLiteral("/files/missing.pdf"), fakezorq::Reply::raw(404, "no"));
        const QUrl url = f.http.baseUrl().resolved(QUrl(QStringLiteral("/files/missing.pdf")));
        runTask(actions->openRemoteFile(url, QStringLiteral("报告.pdf")));
        QVERIFY(store->account()->errorMessage().startsWith(QStringLiteral("打开文件失败：")));
    }
};

// The moc include is needed because a Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestMessageListActions)
#include "test_message_list_actions.moc"
