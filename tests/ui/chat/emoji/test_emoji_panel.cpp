// The emoji panel and the favourites sheet, offscreen against the demo
// world: emoji insert and keep the panel, stickers send then close, an empty
// path does nothing, a reopened panel starts afresh, the texts of "mine",
// the store's search and install button, and the favourites' rows, failure
// line and deletes.

#include "app/desktop_services.h"
#include "config/app_config.h"
#include "fakezorq/demo_emotions.h"
#include "services/avatars/remote_picture_loader.h"
#include "services/store/app_state.h"
#include "services/store/conversation_store.h"
#include "services/store/emotion_store.h"
#include "services/store/emotions/collect_list_state.h"
#include "services/store/emotions/emoji_panel_state.h"
#include "services/store/session_store.h"
#include "settings/user_defaults.h"
#include "support/store_fixture.h"
#include "views/chat/emoji/emoji_mine_page.h"
#include "views/chat/emoji/emoji_panel_view.h"
#include "views/chat/emoji/emoji_style.h"
#include "views/chat/emoji/emotion_pane_pieces.h"
#include "views/chat/emoji/sticker_store_page.h"
#include "views/chat/message_pane_pieces.h"
#include "views/chat/message_pane_state.h"
#include "views/chat/message_pane_view.h"
#include "views/chat/sheets/collect_list_sheet.h"
#include "views/common/card_grid_view.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QToolButton>

using namespace kivo;
using namespace kivo::test;
using fakezorq::DemoEmotions;
using fakezorq::Reply;
using Tab = EmojiPanelState::Tab;

namespace {

// Timeout in milliseconds for every polled check in this file.
constexpr int kWait = 5000;

// Puts the path between the common prefix and suffix, so each constant below names one endpoint as
// the recorded requests see it.
QString panelRoute(const char* path) {
    return QStringLiteral("/myzorq") + QLatin1StringView(path) + QStringLiteral(".zorq_x");
}
const QString kCollectsRoute = panelRoute("/collect/emotionList");
const QString kMyPacksRoute = panelRoute("/emj/myPacks");
const QString kStoreRoute = panelRoute("/emj/storeList");
const QString kDetailRoute = panelRoute("/emj/packDetail");
const QString kInstallRoute = panelRoute("/emj/install");
const QString kMsgListRoute = panelRoute("/collect/msgList");
const QString kDeleteRoute = panelRoute("/collect/deleteMsg");

// Clicks the centre of the row's cell in the view's viewport. An empty rectangle fails the test
// before any click.
void clickCell(QAbstractItemView* view, int row) {
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    QVERIFY(!rect.isEmpty());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
}

// Every button and list under the widget has a name a screen reader can say.
QStringList unnamedPanelControls(QWidget* root) {
    // A button counts as named by any of its accessible name, text or tooltip; line edits and item
    // views count only by accessible name. The class names of the unnamed ones are returned, so an
    // empty list passes.
    QStringList out;
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
        if (button->accessibleName().isEmpty() && button->text().isEmpty() &&
            button->toolTip().isEmpty())
            out.append(QString::fromLatin1(button->metaObject()->className()));
    for (QWidget* field : root->findChildren<QWidget*>())
        if ((qobject_cast<QLineEdit*>(field) || qobject_cast<QAbstractItemView*>(field)) &&
            field->accessibleName().isEmpty())
            out.append(QString::fromLatin1(field->metaObject()->className()));
    return out;
}

} // namespace

class TestEmojiPanel : public QObject {
    Q_OBJECT

    StoreFixture f;
    // Supplies the voice service that MessagePaneView is built with.
    DesktopServices m_desktop;
    std::unique_ptr<AppState> m_app;
    // The shared loader: it outlives the downloads a test leaves running.
    RemotePictureLoader* m_pictures = &RemotePictureLoader::shared();
    QStringList m_events; // what the panel told its host, in order

    // Builds an EmojiPanelView whose three callbacks record insert, send and close as text in
    // m_events, so tests compare what the host was asked to do. Returns null when the panel is
    // never exposed, which callers check with QVERIFY.
    std::unique_ptr<EmojiPanelView> shownPanel() {
        auto panel = std::make_unique<EmojiPanelView>(
            *m_app->emotions(),
            [this](const QString& text) { m_events.append(QStringLiteral("insert ") + text); },
            [this](int kind, const QString& emotion, int w, int h) {
                // A send records kind, emotion path and size, for example "send 1
                // /demo/emj/fav-2.png 96x96".
                m_events.append(
                    QStringLiteral("send %1 %2 %3x%4").arg(kind).arg(emotion).arg(w).arg(h));
            },
            [this] { m_events.append(QStringLiteral("close")); }, m_pictures);
        panel->resize(480, panel->height());
        panel->show();
        if (!QTest::qWaitForWindowExposed(panel.get())) return nullptr;
        return panel;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(f.start()); }
    // Each test calls f.reset() and f.signedIn(), points the resource target setting at f.http's
    // base URL, and clears events and recorded requests, so every call count starts at zero.
    void init() {
        f.reset();
        m_app = f.signedIn();
        UserDefaults::setValue(QString::fromLatin1(AppConfig::kResTargetKey),
                               f.http.baseUrl().toString());
        m_events.clear();
        f.http.clearRequests();
    }
    void cleanup() { m_app.reset(); }

    // --- The panel -------------------------------------------------------------------

    void anEmojiInsertsItsCodeAndKeepsThePanel() {
        auto panel = shownPanel();
        QVERIFY(panel);
        QCOMPARE(panel->state()->tab(), Tab::emoji);
        // The emoji grid holds 60 cells. Two clicks on cell 0 give two inserts and no close, so
        // the panel stays open.
        QCOMPARE(panel->emojiGrid()->model()->rowCount(), 60);
        clickCell(panel->emojiGrid(), 0);
        clickCell(panel->emojiGrid(), 0);
        QCOMPARE(m_events, (QStringList{"insert [微笑]", "insert [微笑]"}));
        QCOMPARE(panel->emojiGrid()->model()->index(0, 0).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("[微笑]"));
    }

    // A machine without a colour emoji font draws empty boxes: the set-up
    // installs one, and the grid's first emoji paints in colour.
    void anEmojiPaintsInColour() {
        auto panel = shownPanel();
        QVERIFY(panel);
        // Paints cell 0 through the grid's own delegate into a white image one cell square.
        QImage cell(EmojiStyle::Grid::kEmojiCell, EmojiStyle::Grid::kEmojiCell,
                    QImage::Format_ARGB32);
        cell.fill(Qt::white);
        {
            QPainter painter(&cell);
            QStyleOptionViewItem option;
            option.initFrom(panel->emojiGrid());
            option.rect = cell.rect();
            panel->emojiGrid()->itemDelegate()->paint(&painter, option,
                                                      panel->emojiGrid()->model()->index(0, 0));
        }
        // Counts pixels with an HSV saturation over 120. More than 40 of them means colour rather
        // than grey glyphs or an empty box.
        int coloured = 0;
        for (int y = 0; y < cell.height(); ++y)
            for (int x = 0; x < cell.width(); ++x)
                if (QColor(cell.pixel(x, y)).hsvSaturation() > 120) ++coloured;
        QVERIFY2(coloured > 40, qPrintable(QStringLiteral("%1 coloured pixels").arg(coloured)));
    }

    // The first showing loads collects and packs once each. The second collect, a 96x96 sticker,
    // sends, and then the panel asks to close.
    void aStickerIsSentThenThePanelAsksToClose() {
        auto panel = shownPanel();
        QVERIFY(panel);
        // The first showing asks for "mine" once, whatever the tab.
        QTRY_COMPARE_WITH_TIMEOUT(panel->state()->collects()->count(), 2, kWait);
        QCOMPARE(f.http.callCount(kCollectsRoute), 1);
        QCOMPARE(f.http.callCount(kMyPacksRoute), 1);
        panel->tabButton(Tab::mine)->click();
        QTRY_VERIFY_WITH_TIMEOUT(!panel->state()->loading(), kWait);
        clickCell(panel->minePage()->collectGrid(), 1);
        QCOMPARE(m_events, (QStringList{"send 1 /demo/emj/fav-2.png 96x96", "close"}));
    }

    void aStickerWithoutAPathDoesNothing() {
        // The first pack-detail reply holds one item with an empty thumb_url, and clicking it must
        // record no event.
        f.http.replyNth(kDetailRoute, 1,
                        Reply::success(QJsonObject{
                            {"items", QJsonArray{QJsonObject{{"id", 1}, {"thumb_url", ""}}}}}));
        auto panel = shownPanel();
        QVERIFY(panel);
        panel->tabButton(Tab::store)->click();
        // The store lists four packs, and cell 1 is the pack whose first detail reply is replaced.
        QTRY_COMPARE_WITH_TIMEOUT(panel->state()->storePacks()->count(), 4, kWait);
        clickCell(panel->storePage()->packGrid(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(panel->state()->storeItems()->count(), 1, kWait);
        QVERIFY(panel->storePage()->showingDetail());
        clickCell(panel->storePage()->itemGrid(), 0);
        QVERIFY(m_events.isEmpty());
    }

    void aStickerOfAPackNotInstalledCanBeSent() {
        auto panel = shownPanel();
        QVERIFY(panel);
        panel->tabButton(Tab::store)->click();
        QTRY_COMPARE_WITH_TIMEOUT(panel->state()->storePacks()->count(), 4, kWait);
        clickCell(panel->storePage()->packGrid(), 1); // the cat pack
        QTRY_COMPARE_WITH_TIMEOUT(panel->state()->storeItems()->count(), 6, kWait);
        QCOMPARE(panel->storePage()->titleLabel()->text(), QStringLiteral("猫咪表情"));
        QCOMPARE(panel->storePage()->installButton()->text(), QStringLiteral("安装"));
        clickCell(panel->storePage()->itemGrid(), 0);
        QCOMPARE(m_events, (QStringList{"send 1 /demo/emj/cat-1.png 120x120", "close"}));
    }

    // The close button records only close: the tab stays on the store, so closing keeps the
    // panel's state.
    void theCloseButtonOnlyAsksToClose() {
        auto panel = shownPanel();
        QVERIFY(panel);
        panel->tabButton(Tab::store)->click();
        panel->closeButton()->click();
        QCOMPARE(m_events, QStringList{"close"});
        QCOMPARE(panel->state()->tab(), Tab::store);
        QCOMPARE(panel->closeButton()->toolTip(), QStringLiteral("收起"));
    }

    void mineWithNeitherReadsLoadingThenTheHint() {
        // Delaying the first collects reply by 300 ms keeps the state loading long enough to read
        // the loading text. With both lists empty, the hint then shows the empty text, and the
        // heading and grid stay hidden.
        f.http.delayNth(kCollectsRoute, 1, 300);
        f.http.replyNth(kCollectsRoute, 1, Reply::success(QJsonArray()));
        f.http.replyNth(kMyPacksRoute, 1, Reply::success(QJsonArray()));
        auto panel = shownPanel();
        QVERIFY(panel);
        EmojiMinePage* mine = panel->minePage();
        QVERIFY(panel->state()->loading());
        // isVisibleTo is measured against the page, so the check holds even though the mine tab is
        // not selected.
        QVERIFY(mine->hintLabel()->isVisibleTo(mine));
        QCOMPARE(mine->hintLabel()->text(), EmojiMinePage::loadingText());
        QTRY_VERIFY_WITH_TIMEOUT(!panel->state()->loading(), kWait);
        QCOMPARE(mine->hintLabel()->text(), EmojiMinePage::emptyText());
        QVERIFY(mine->hintLabel()->isVisibleTo(mine));
        QVERIFY(!mine->installedHeading()->isVisibleTo(mine));
        QVERIFY(!mine->collectGrid()->isVisibleTo(mine));
    }

    void mineWithPacksOnlyShowsTheRowAndAnEmptyGrid() {
        // Collects come back empty for both loads: the one at first showing and the one the tab
        // click makes. Packs keep the default reply, which gives one card.
        for (int call = 1; call <= 2; ++call)
            f.http.replyNth(kCollectsRoute, call, Reply::success(QJsonArray()));
        auto panel = shownPanel();
        QVERIFY(panel);
        panel->tabButton(Tab::mine)->click();
        QTRY_VERIFY_WITH_TIMEOUT(f.http.callCount(kMyPacksRoute) == 2 && !panel->state()->loading(),
                                 kWait);
        EmojiMinePage* mine = panel->minePage();
        QTRY_VERIFY_WITH_TIMEOUT(mine->installedHeading()->isVisible(), kWait);
        QVERIFY(mine->packRow()->isVisible());
        QVERIFY(mine->collectGrid()->isVisible());
        QVERIFY(!mine->hintLabel()->isVisible());
        QCOMPARE(mine->packRow()->model()->rowCount(), 1);

        // A card opens the pack in place; the back button leaves it.
        clickCell(mine->packRow(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(mine->browsing(), kWait);
        QCOMPARE(mine->backButton()->text(), QStringLiteral("← 小熊日常"));
        QTRY_COMPARE_WITH_TIMEOUT(mine->packGrid()->model()->rowCount(), 8, kWait);
        mine->backButton()->click();
        QVERIFY(!mine->browsing());
        // Leaving the pack clears its items in the state.
        QVERIFY(panel->state()->packItems()->isEmpty());
    }

    // Typing updates the keyword at once but searches nothing. Return searches with the keyword
    // trimmed, as the query keyword=cat shows, and each Return searches again even for the same
    // text.
    void searchRunsOnlyOnReturn() {
        auto panel = shownPanel();
        QVERIFY(panel);
        panel->tabButton(Tab::store)->click();
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(kStoreRoute), 1, kWait);
        QLineEdit* field = panel->storePage()->searchField();
        QCOMPARE(field->placeholderText(), QStringLiteral("搜索表情包"));
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral(" cat"));
        QCOMPARE(panel->state()->keyword(), QStringLiteral(" cat"));
        // A short wait gives any search triggered by typing a chance to fire before the count is
        // checked.
        QTest::qWait(50);
        QCOMPARE(f.http.callCount(kStoreRoute), 1);
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(kStoreRoute), 2, kWait);
        QCOMPARE(f.http.requests(kStoreRoute).last().query, QByteArray("keyword=cat"));
        QTRY_VERIFY_WITH_TIMEOUT(panel->storePage()->emptyLabel()->isVisible(), kWait);
        QCOMPARE(panel->storePage()->emptyLabel()->text(), QStringLiteral("暂无表情包"));
        // The same text again searches again.
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(kStoreRoute), 3, kWait);
    }

    void theInstallButtonWaitsForItsToggle() {
        auto panel = shownPanel();
        QVERIFY(panel);
        panel->tabButton(Tab::store)->click();
        QTRY_COMPARE_WITH_TIMEOUT(panel->state()->storePacks()->count(), 4, kWait);
        clickCell(panel->storePage()->packGrid(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(panel->state()->storeItems()->count(), 6, kWait);
        QPushButton* install = panel->storePage()->installButton();
        // The first install reply is delayed 300 ms so the button can be seen disabled. The second
        // click lands while it is disabled and adds no call. Afterwards the button shows the
        // uninstall text and my packs grows to 2.
        f.http.delayNth(kInstallRoute, 1, 300);
        install->click();
        QVERIFY(!install->isEnabled());
        install->click(); // a second tap while it runs does nothing
        QTRY_VERIFY_WITH_TIMEOUT(install->isEnabled(), kWait);
        QCOMPARE(f.http.callCount(kInstallRoute), 1);
        QCOMPARE(install->text(), QStringLiteral("卸载"));
        QCOMPARE(panel->state()->myPacks()->count(), 2);
        // Back to the list: the card carries the badge now.
        panel->storePage()->backButton()->click();
        QVERIFY(!panel->storePage()->showingDetail());
        QVERIFY(panel->state()->storePacks()->find(DemoEmotions::kCatPack)->installed);
    }

    // Beyond finding no unnamed control, the store tab's accessible name is checked.
    void everyControlHasAName() {
        auto panel = shownPanel();
        QVERIFY(panel);
        QCOMPARE(unnamedPanelControls(panel.get()), QStringList());
        QCOMPARE(panel->tabButton(Tab::store)->accessibleName(), QStringLiteral("商店"));
    }

    // --- In the conversation pane -----------------------------------------------------

    void thePaneHostsANewPanelEachOpening() {
        // The pane builds its emoji panel through this factory each time it opens, so each opening
        // gets a new panel.
        auto pieces = std::make_shared<MessagePanePieces>();
        pieces->emojiPanel = [](AppState& state, MessagePaneState& pane, QWidget* parent) {
            return makePaneEmojiPanel(*state.emotions(), *state.conversation(), pane, parent);
        };
        // Waits for the session list, selects session 101, and waits until it is the selected
        // session before the pane is built.
        QTRY_VERIFY_WITH_TIMEOUT(!m_app->sessions()->list()->isEmpty(), kWait);
        m_app->conversation()->selectSession(*m_app->sessions()->list()->find(101));
        QTRY_COMPARE_WITH_TIMEOUT(m_app->conversation()->selectedSessionIDValue(), 101, kWait);
        MessagePaneView pane(*m_app, m_desktop.voice(), pieces);
        pane.resize(700, 700);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        MessagePaneState& state = pane.paneState();
        state.setShowEmojiPicker(true);
        // Held in a QPointer so that the panel reads as null once the sticker send has deleted it.
        QPointer<EmojiPanelView> first = qobject_cast<EmojiPanelView*>(pane.emojiPanel());
        QVERIFY(first);
        QTRY_VERIFY_WITH_TIMEOUT(first->isVisible(), kWait);

        // An emoji goes to the end of the draft and focuses the input.
        state.setDraft(QStringLiteral("你好"));
        clickCell(first->emojiGrid(), 0);
        // The emoji code is appended to the end of the existing draft.
        QCOMPARE(state.draft, QStringLiteral("你好[微笑]"));
        QVERIFY(state.inputFocused);
        QVERIFY(state.showEmojiPicker);

        // A sticker goes to the open chat and the panel closes.
        first->tabButton(Tab::mine)->click();
        QTRY_COMPARE_WITH_TIMEOUT(first->state()->collects()->count(), 2, kWait);
        const QString sendRoute = QStringLiteral("/myzorq/chat/emotion.zorq_x");
        clickCell(first->minePage()->collectGrid(), 0);
        QVERIFY(!state.showEmojiPicker);
        QTRY_VERIFY_WITH_TIMEOUT(!first, kWait);
        // The sticker goes out on the chat emotion route with the first collect's path, type 1 and
        // width 120.
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(sendRoute), 1, kWait);
        const fakezorq::RecordedRequest sent = f.http.requests(sendRoute).first();
        QCOMPARE(sent.param(QStringLiteral("emotion")), QStringLiteral("/demo/emj/fav-1.png"));
        QCOMPARE(sent.param(QStringLiteral("type")), QStringLiteral("1"));
        QCOMPARE(sent.param(QStringLiteral("width")), QStringLiteral("120"));

        // Reopened: a new panel on the emoji tab, which asks for "mine" again.
        const int collectsBefore = f.http.callCount(kCollectsRoute);
        state.setShowEmojiPicker(true);
        auto* second = qobject_cast<EmojiPanelView*>(pane.emojiPanel());
        QVERIFY(second);
        QCOMPARE(second->state()->tab(), Tab::emoji);
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(kCollectsRoute), collectsBefore + 1, kWait);
    }

    // --- The favourites sheet ---------------------------------------------------------

    void favouritesListTheirRows() {
        // The sheet loads its list when first shown. Three rows come back, and the accessible text
        // of the third row is checked.
        CollectListSheet sheet(*m_app->emotions(), m_pictures);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QTRY_COMPARE_WITH_TIMEOUT(sheet.list()->model()->rowCount(), 3, kWait);
        QVERIFY(!sheet.errorLabel()->isVisible());
        // The sheet must show at 420 by 480.
        QCOMPARE(sheet.size(), QSize(420, 480));
        QCOMPARE(sheet.list()->model()->index(2, 0).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("一段没有时间的收藏"));
        QCOMPARE(unnamedPanelControls(&sheet), QStringList());
        // Shown once more: no second load.
        sheet.hide();
        sheet.show();
        // After hiding and showing again, a short wait confirms there is no second list request.
        QTest::qWait(20);
        QCOMPARE(f.http.callCount(kMsgListRoute), 1);
    }

    void aFailedLoadShowsItsTextInRed() {
        // The server's failure text appears as plain text in the error label, and the list stays
        // empty. The close button then hides the sheet.
        f.http.replyNth(kMsgListRoute, 1, Reply::failure(QStringLiteral("收藏服务暂不可用")));
        CollectListSheet sheet(*m_app->emotions(), m_pictures);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QTRY_VERIFY_WITH_TIMEOUT(sheet.errorLabel()->isVisible(), kWait);
        QCOMPARE(sheet.errorLabel()->text(), QStringLiteral("收藏服务暂不可用"));
        QCOMPARE(sheet.errorLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(sheet.list()->model()->rowCount(), 0);
        sheet.closeButton()->click();
        QVERIFY(!sheet.isVisible());
    }

    void deleteFromTheContextMenu_data() {
        // A refused delete keeps all three rows and an accepted one leaves two. No error label
        // shows in either case.
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("rowsAfter");
        QTest::newRow("accepted") << true << 2;
        QTest::newRow("refused") << false << 3;
    }
    void deleteFromTheContextMenu() {
        QFETCH(bool, accepted);
        QFETCH(int, rowsAfter);
        if (!accepted) f.http.replyNth(kDeleteRoute, 1, Reply::failure(QStringLiteral("删除失败")));
        CollectListSheet sheet(*m_app->emotions(), m_pictures);
        sheet.show();
        QTRY_COMPARE_WITH_TIMEOUT(sheet.list()->model()->rowCount(), 3, kWait);
        // makeContextMenu(0) builds the menu for row 0 directly, with its single delete action, so
        // no real right-click is needed.
        QMenu* menu = sheet.makeContextMenu(0);
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("删除"));
        menu->actions().first()->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(kDeleteRoute), 1, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(sheet.list()->model()->rowCount(), rowsAfter, kWait);
        // The 50 ms wait and second check make sure the row count does not change again after
        // settling.
        QTest::qWait(50);
        QCOMPARE(sheet.list()->model()->rowCount(), rowsAfter);
        QVERIFY(!sheet.errorLabel()->isVisible());
    }
};

QTEST_MAIN(TestEmojiPanel)
#include "test_emoji_panel.moc"
