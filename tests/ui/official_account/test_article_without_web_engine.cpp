// Where the web engine cannot start (run as root with its sandbox on), an
// HTML article says so in its place: no engine object is made, since the
// engine would end the whole program, and the reader goes on working.

#include "config/app_config.h"
#include "fakezorq/demo_official_accounts.h"
#include "platform/web_engine_start.h"
#include "services/store/official_accounts/mp_article_state.h"
#include "services/store/official_accounts_store.h"
#include "settings/user_defaults.h"
#include "support/official_accounts_fixture.h"
#include "views/official_account/mp_article_body_view.h"
#include "views/official_account/sheets/mp_article_reader_sheet.h"
#include "views/web/engine_web_views.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace kivo;
using namespace kivo::test;
using fakezorq::DemoOfficialAccounts;

namespace {

constexpr int kNoEngineWait = 20000;

} // namespace

class TestArticleWithoutWebEngine : public QObject {
    Q_OBJECT

    OfficialAccountsFixture m_oa;
    EngineWebViews m_web;

private Q_SLOTS:
    void initTestCase() {
        // The engine's own ways of turning the sandbox off are not taken here.
        qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
        qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        if (!WebEngineStart::problem())
            QSKIP("the web engine can start for this user: nothing to stand in for");
        QVERIFY(m_oa.start());
    }
    void init() { m_oa.signIn(); }
    void cleanup() { m_oa.tearDown(); }

    void anHTMLArticleSaysWhyInsteadOfStartingTheEngine_data() {
        QTest::addColumn<qint64>("article");
        QTest::newRow("document") << DemoOfficialAccounts::kDocumentArticle;
        QTest::newRow("fragment") << DemoOfficialAccounts::kFragmentArticle;
    }
    void anHTMLArticleSaysWhyInsteadOfStartingTheEngine() {
        QFETCH(qint64, article);
        MpArticleReaderSheet reader(*m_oa.store, article, std::nullopt, &m_web);
        reader.show();
        QTRY_VERIFY_WITH_TIMEOUT(reader.bodyView(), kNoEngineWait);
        QVERIFY(!reader.documentView());
        QVERIFY(!reader.bodyView()->htmlView());
        QLabel* placeholder = reader.bodyView()->placeholderLabel();
        QVERIFY(placeholder);
        QCOMPARE(placeholder->text(), MpArticleBodyView::kNoWebEngineText);
        // The rest of the reader works: a like still goes out.
        reader.likeButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(reader.state()->article()->liked, kNoEngineWait);
    }
};

QTEST_MAIN(TestArticleWithoutWebEngine)
#include "test_article_without_web_engine.moc"
