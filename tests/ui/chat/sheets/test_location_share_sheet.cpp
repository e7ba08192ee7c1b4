/*
 * Tests the location share sheet: parsing typed coordinates, what shows when location services are
 * off or a fix fails, and what reaches the fake server for a static location or a live share. Each
 * server-backed slot gets a logged-in store from opened(), which also selects chat kShareChat and
 * waits until its messages are loaded. makeSheet builds the sheet on a FakeLocationSource that the
 * test then drives by hand with fix and fail. The settings launcher is a static hook that one slot
 * replaces and a scope guard restores. Sending ends the sheet through QDialog::finished whether
 * the server accepts the location or refuses it.
 */
#include "services/location/location_helper.h"
#include "services/store/account_store.h"
#include "services/store/conversation_store.h"
#include "services/store/lists/message_list_model.h"
#include "services/store/session_store.h"
#include "support/fake_location_source.h"
#include "support/store_fixture.h"
#include "support/task_runner.h"
#include "views/chat/sheets/location_share_sheet.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using namespace kivo;
using fakezorq::Reply;

namespace {
// The chat every sheet sends to; the same id must come back as the chatlinkid field of each send.
constexpr qint64 kShareChat = 101;
// The static-location endpoint and the live-share start endpoint whose requests the slots inspect.
const QString kLocationPath = QStringLiteral("/myzorq/chat/location.zorq_x");
const QString kShareStartPath = QStringLiteral("/myzorq/chat/shareLocation/start.zorq_x");
} // namespace

class TestLocationShareSheet : public QObject {
    Q_OBJECT
    test::StoreFixture f;

    // Returns nullptr instead of using QVERIFY, which only works in void functions, so each caller
    // checks the result. It waits for the websocket before selecting the chat, then for a
    // non-empty message list so later message counts have a baseline.
    std::unique_ptr<AppState> opened() {
        auto store = f.makeStore();
        test::runTask(store->account()->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        if (!QTest::qWaitFor([&] { return store->wsConnected(); }, 5000)) return nullptr;
        store->conversation()->selectSession(*store->sessions()->list()->find(kShareChat));
        if (!QTest::qWaitFor([&] { return store->conversation()->messages()->count() > 0; }, 5000))
            return nullptr;
        return store;
    }

    // Pairs the owned sheet with a raw pointer to its source; the pointer stays usable after the
    // source is moved into the LocationHelper, so tests can still call fix and fail on it.
    struct Sheet {
        std::unique_ptr<LocationShareSheet> sheet;
        test::FakeLocationSource* source = nullptr;
    };
    // available = false makes the source act as if location services are off, which is what puts
    // the sheet into manual mode.
    static Sheet makeSheet(ConversationStore& conversation, bool available = true) {
        auto source = std::make_unique<test::FakeLocationSource>();
        source->available = available;
        test::FakeLocationSource* raw = source.get();
        auto* helper = new LocationHelper(std::move(source));
        return {std::make_unique<LocationShareSheet>(conversation, helper), raw};
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(f.start()); }
    void init() { f.reset(); }

    // Latitude must lie in [-90, 90] and longitude in [-180, 180], both ends included; surrounding
    // whitespace is trimmed and exponent notation is read, while letters, an empty field, a
    // decimal comma, trailing text, nan, inf and a 100000-digit number are all refused.
    void typedCoordinates_data() {
        QTest::addColumn<QString>("lat");
        QTest::addColumn<QString>("lng");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("bounds") << "90"
                                << "-180" << true;
        QTest::newRow("negative bounds") << "-90"
                                         << "180" << true;
        QTest::newRow("spaces trimmed") << "  31.2304 \n"
                                        << "\t121.47 " << true;
        QTest::newRow("exponent") << "3.1e1"
                                  << "1.2E2" << true;
        QTest::newRow("latitude too far") << "90.5"
                                          << "0" << false;
        QTest::newRow("longitude too far") << "0"
                                           << "180.0001" << false;
        QTest::newRow("letters") << "abc"
                                 << "1" << false;
        QTest::newRow("empty longitude") << "1"
                                         << "" << false;
        QTest::newRow("decimal comma") << "31,5"
                                       << "121" << false;
        QTest::newRow("trailing text") << "31.5N"
                                       << "121" << false;
        QTest::newRow("not a number") << "nan"
                                      << "1" << false;
        QTest::newRow("infinite") << "inf"
                                  << "1" << false;
        QTest::newRow("huge") << QString(100000, u'9') << "1" << false;
    }
    void typedCoordinates() {
        QFETCH(QString, lat);
        QFETCH(QString, lng);
        QFETCH(bool, accepted);
        // Only whether a coordinate comes back is checked, not its value.
        QCOMPARE(LocationShareSheet::parseManualCoordinate(lat, lng).has_value(), accepted);
    }

    // With services off, the sheet opens with the error text, the settings and retry buttons, and
    // the manual fields; sending needs both fields filled with valid numbers, and with no
    // description the address falls back to "当前位置".
    void servicesOffShowsTheTextTheButtonsAndTheManualFields() {
        auto store = opened();
        QVERIFY(store);
        auto [sheet, source] = makeSheet(*store->conversation(), false);
        sheet->show();
        QCOMPARE(sheet->errorLabel()->text(), LocationHelper::servicesOffText());
        QVERIFY(sheet->errorLabel()->isVisible());
        QVERIFY(sheet->settingsButton()->isVisible());
        QVERIFY(sheet->retryButton()->isVisible());
        QVERIFY(sheet->manualBlock()->isVisible());
        QVERIFY(sheet->manualMode());
        QCOMPARE(sheet->manualButton()->text(), QStringLiteral("收起手动填写"));
        QVERIFY(!sheet->sendButton()->isEnabled());
        sheet->latitudeField()->setText(QStringLiteral("31.5"));
        sheet->longitudeField()->setText(QStringLiteral("121.25"));
        QVERIFY(sheet->sendButton()->isEnabled());
        QCOMPARE(sheet->resolvedAddress(), QStringLiteral("当前位置"));
    }

    // Where no settings program opens (a desktop without GNOME's), the
    // sheet says so rather than leave the press without an answer.
    void aSettingsProgramThatCannotOpenIsReported_data() {
        // Each row sets what the injected launcher reports back to the sheet.
        QTest::addColumn<bool>("opens");
        QTest::newRow("opened") << true;
        QTest::newRow("none to open") << false;
    }
    void aSettingsProgramThatCannotOpenIsReported() {
        QFETCH(bool, opens);
        int launches = 0;
        // The hook is static, so it is replaced before anything is built and counts every launch
        // the sheet attempts.
        LocationHelper::setSettingsLauncher([&](const QString&, const QStringList&) {
            ++launches;
            return opens;
        });
        // The guard puts the default launcher back even when a failed check returns from the slot
        // early.
        const auto restore = qScopeGuard([] { LocationHelper::setSettingsLauncher(nullptr); });
        auto store = opened();
        QVERIFY(store);
        auto [sheet, source] = makeSheet(*store->conversation(), false);
        sheet->show();
        const QString notice = QStringLiteral(
            "无法打开系统的定位设置。请在系统设置中自行开启定位服务，或改用手动填写坐标。");
        // Looks for any visible label carrying the notice, without depending on which widget the
        // sheet uses for it.
        const auto shown = [&sheet, &notice] {
            for (const QLabel* label : sheet->findChildren<QLabel*>())
                if (label->isVisible() && label->text() == notice) return true;
            return false;
        };
        QVERIFY(!shown());
        sheet->settingsButton()->click();
        QCOMPARE(launches, 1);
        // One press must mean exactly one launch, and the notice shows only when that launch
        // fails.
        QCOMPARE(shown(), !opens);
        // A new attempt starts afresh.
        sheet->retryButton()->click();
        // Retrying hides the notice again.
        QVERIFY(!shown());
    }

    // A failure other than services off prefixes the source's text with "定位失败：", offers no
    // settings button, and turns manual mode on.
    void anOtherFailureOffersNoSettingsAndManualModeStays() {
        auto store = opened();
        QVERIFY(store);
        auto [sheet, source] = makeSheet(*store->conversation());
        sheet->show();
        QVERIFY(sheet->locatingRow()->isVisible());
        QVERIFY(!sheet->manualBlock()->isVisible());
        source->fail(LocationSource::Failure::other, QStringLiteral("没有信号"));
        QCOMPARE(sheet->errorLabel()->text(), QStringLiteral("定位失败：没有信号"));
        QVERIFY(!sheet->settingsButton()->isVisible());
        QVERIFY(sheet->manualMode());
        // A successful retry leaves the manual fields on screen.
        sheet->retryButton()->click();
        // The retry asks the source again, so the source has now had two requests, and the old
        // error is hidden while waiting.
        QCOMPARE(source->requests, 2);
        QVERIFY(!sheet->errorLabel()->isVisible());
        source->fix(31.2304, 121.4737);
        QVERIFY(sheet->manualBlock()->isVisible());
        // The fix is shown with five decimals, so 31.2304 becomes 31.23040.
        QCOMPARE(sheet->coordinateLabel()->text(), QStringLiteral("纬度 31.23040  经度 121.47370"));
        QCOMPARE(sheet->addressLabel()->text(), QStringLiteral("当前位置"));
        // A fix beats typed values; a typed description beats the address.
        sheet->latitudeField()->setText(QStringLiteral("10"));
        sheet->longitudeField()->setText(QStringLiteral("20"));
        QCOMPARE(*sheet->resolvedCoordinate(), QPointF(31.2304, 121.4737));
        // The typed description is trimmed before use, so "  外滩  " becomes "外滩".
        sheet->descriptionField()->setText(QStringLiteral("  外滩  "));
        QCOMPARE(sheet->resolvedAddress(), QStringLiteral("外滩"));
        // The manual button toggles manual mode off again.
        sheet->manualButton()->click();
        QVERIFY(!sheet->manualMode());
    }

    // A fix is sent as a multipart request holding chatlinkid, lat, lng and address, plus a part
    // named map.png whose bytes must begin with the PNG signature.
    void sendsAStaticLocationFromTheFix() {
        auto store = opened();
        QVERIFY(store);
        auto [sheet, source] = makeSheet(*store->conversation());
        sheet->show();
        source->fix(31.2304, 121.4737);
        QCOMPARE(sheet->sendButton()->text(), QStringLiteral("发送位置"));
        // The count before sending is the baseline the new message must exceed.
        const int before = store->conversation()->messages()->count();
        QSignalSpy finished(sheet.get(), &QDialog::finished);
        sheet->sendButton()->click();
        QVERIFY(finished.wait(5000));
        const auto sent = f.http.requests(kLocationPath);
        QCOMPARE(sent.size(), 1);
        const QMap<QString, QString> fields = sent.first().multipartFields();
        QCOMPARE(fields.value("chatlinkid"), QString::number(kShareChat));
        QCOMPARE(fields.value("lat").toDouble(), 31.2304);
        QCOMPARE(fields.value("lng").toDouble(), 121.4737);
        QCOMPARE(fields.value("address"), QStringLiteral("当前位置"));
        bool picture = false;
        for (const auto& part : sent.first().multipartParts())
            if (part.fileName == QStringLiteral("map.png"))
                picture = part.data.startsWith("\x89PNG");
        QVERIFY(picture);
        // The server delivers the location message to the chat.
        QTRY_VERIFY_WITH_TIMEOUT(store->conversation()->messages()->count() > before, 5000);
        const ChatMessage& last =
            store->conversation()->messages()->at(store->conversation()->messages()->count() - 1);
        // The newly arrived last message must have ct 14 and carry a location with the address
        // that was sent.
        QCOMPARE(last.ct, qint64(14));
        QCOMPARE(last.locationInfo()->address, std::optional<QString>(QStringLiteral("当前位置")));
    }

    // Under a German default locale, which writes decimals with a comma, the values must still go
    // out with a dot; " -33.5 " must also be sent trimmed. The default goes back to the C locale
    // after the send.
    void sendsTypedCoordinatesInTheCLocale() {
        auto store = opened();
        QVERIFY(store);
        QLocale::setDefault(QLocale(QLocale::German));
        auto [sheet, source] = makeSheet(*store->conversation(), false);
        sheet->show();
        sheet->latitudeField()->setText(QStringLiteral(" -33.5 "));
        sheet->longitudeField()->setText(QStringLiteral("151.25"));
        sheet->descriptionField()->setText(QStringLiteral("悉尼"));
        QSignalSpy finished(sheet.get(), &QDialog::finished);
        sheet->sendButton()->click();
        QVERIFY(finished.wait(5000));
        QLocale::setDefault(QLocale::c());
        const QMap<QString, QString> fields =
            f.http.requests(kLocationPath).first().multipartFields();
        QCOMPARE(fields.value("lat"), QStringLiteral("-33.5"));
        QCOMPARE(fields.value("lng"), QStringLiteral("151.25"));
        QCOMPARE(fields.value("address"), QStringLiteral("悉尼"));
    }

    // Turning on the live switch changes the button to "开始共享"; the send then goes to the share
    // start endpoint with query parameters, never to the static-location path, and the
    // conversation keeps the first share id the fake world hands out.
    void startsALiveShare() {
        auto store = opened();
        QVERIFY(store);
        auto [sheet, source] = makeSheet(*store->conversation());
        sheet->show();
        source->fix(1.5, 2.5);
        sheet->liveSwitch()->click();
        QCOMPARE(sheet->sendButton()->text(), QStringLiteral("开始共享"));
        QSignalSpy finished(sheet.get(), &QDialog::finished);
        sheet->sendButton()->click();
        QVERIFY(finished.wait(5000));
        const auto started = f.http.requests(kShareStartPath);
        QCOMPARE(started.size(), 1);
        QCOMPARE(started.first().param("lat"), QStringLiteral("1.5"));
        QCOMPARE(started.first().param("lng"), QStringLiteral("2.5"));
        QCOMPARE(started.first().param("chatlinkid"), QString::number(kShareChat));
        QCOMPARE(store->conversation()->liveLocationSessionId(),
                 std::optional<qint64>(fakezorq::DemoWorld::kFirstShareId));
        QCOMPARE(f.http.callCount(kLocationPath), 0);
    }

    void aRefusedSendStillClosesTheSheet() {
        auto store = opened();
        QVERIFY(store);
        // The same refusal is set on the full path and on the path without the suffix, so the send
        // is refused under either.
        f.http.setReply(kLocationPath, Reply::failure(QStringLiteral("发送失败")));
        f.http.setReply(QStringLiteral("/myzorq/chat/location"),
                        Reply::failure(QStringLiteral("发送失败")));
        auto [sheet, source] = makeSheet(*store->conversation());
        sheet->show();
        source->fix(1, 2);
        QSignalSpy finished(sheet.get(), &QDialog::finished);
        sheet->sendButton()->click();
        // Even a refused send must finish the sheet; the server's text ends up in the account
        // store's errorMessage.
        QVERIFY(finished.wait(5000));
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("发送失败"));
    }

    // The first location call is held back 200 ms and the sheet is destroyed right after the
    // click; the send still goes through, and a ct 14 message must still arrive in the chat.
    void aClosedSheetIsLeftAloneByALateAnswer() {
        auto store = opened();
        QVERIFY(store);
        f.http.delayNth(kLocationPath, 1, 200);
        auto [sheet, source] = makeSheet(*store->conversation());
        sheet->show();
        source->fix(1, 2);
        sheet->sendButton()->click();
        sheet.reset();
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(kLocationPath), 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(store->conversation()
                                         ->messages()
                                         ->at(store->conversation()->messages()->count() - 1)
                                         .ct == qint64(14),
                                 5000);
    }

    // Each show asks the source for a fix again: one request after the first show, two after
    // hiding and showing.
    void everyAppearanceAsksAgain() {
        auto store = opened();
        QVERIFY(store);
        auto [sheet, source] = makeSheet(*store->conversation());
        sheet->show();
        QCOMPARE(source->requests, 1);
        sheet->hide();
        sheet->show();
        QCOMPARE(source->requests, 2);
        // Every button must carry either visible text or an accessible name.
        for (QAbstractButton* button : sheet->findChildren<QAbstractButton*>())
            QVERIFY(!button->accessibleName().isEmpty() || !button->text().isEmpty());
    }
};

// QTEST_MAIN supplies main(); the .moc include is required for the Q_OBJECT class in this file.
QTEST_MAIN(TestLocationShareSheet)
#include "test_location_share_sheet.moc"
