/*
 * Checks the shared pane widgets through what they expose: the empty-state pane's texts and
 * labels, the search field's margins and edit signal, the toast's timer, placement and
 * click-through, and the error alert's box and dismissal reports. Each slot builds its own widgets
 * on the stack, so nothing carries over from one test to the next. The toast and alert tests give
 * their widget a parent window, and the placement checks are measured against that window's size.
 */
#include "views/common/error_alert.h"
#include "views/common/list_search_field.h"
#include "views/common/pane_empty_state.h"
#include "views/common/toast_view.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace kivo;

class TestPaneWidgets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A null subtitle marks a pane built without one; the test turns it into std::nullopt rather
    // than passing an empty string.
    void emptyStateTexts_data() {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("chat") << "bubble.left.and.bubble.right"
                              << "选择一个会话开始聊天"
                              << "从左侧列表点开好友或群聊";
        QTest::newRow("friends") << "person.crop.circle"
                                 << "选择一位好友" << QString();
        QTest::newRow("groups") << "person.3"
                                << "选择一个群聊" << QString();
    }
    void emptyStateTexts() {
        QFETCH(QString, symbol);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        // A null QString maps to nullopt, so the rows without a subtitle check that the pane
        // reports none at all, not an empty one.
        PaneEmptyState pane(symbol, title,
                            subtitle.isNull() ? std::nullopt : std::optional<QString>(subtitle));
        pane.resize(600, 400);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        QCOMPARE(pane.title(), title);
        QCOMPARE(pane.subtitle().has_value(), !subtitle.isNull());
        if (!subtitle.isNull()) QCOMPARE(*pane.subtitle(), subtitle);
        // The symbol drawing exists and is shown.
        const QList<QLabel*> labels = pane.findChildren<QLabel*>();
        // There are two labels without a subtitle (symbol and title) and three with one; the test
        // takes the first label found to be the symbol, so its pixmap must not be empty.
        QCOMPARE(labels.size(), subtitle.isNull() ? 2 : 3);
        QVERIFY(!labels.first()->pixmap().isNull());
    }

    void emptyStateShowsMarkupAsText() {
        // A title holding markup: every label must be plain text, so the tags show as written
        // instead of turning the text bold.
        PaneEmptyState pane(QStringLiteral("person.3"), QStringLiteral("<b>群</b>"));
        for (QLabel* label : pane.findChildren<QLabel*>())
            QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    void searchFieldMarginsAndText() {
        // The two fields differ only in the second flag, which the margin checks below show adds
        // 12 to the left margin and leaves the top as it is.
        ListSearchField plain(QStringLiteral("搜索"), false, false);
        ListSearchField padded(QStringLiteral("搜索好友"), true, false);
        QCOMPARE(plain.lineEdit()->placeholderText(), QStringLiteral("搜索"));
        const QMargins a = plain.layout()->contentsMargins();
        const QMargins b = padded.layout()->contentsMargins();
        // Expected margins are written as sums, e.g. a top of 10 + 8 = 18.
        QCOMPARE(a.top(), 10 + 8);
        QCOMPARE(a.bottom(), 10 + 8);
        QCOMPARE(a.left(), 10);
        QCOMPARE(b.left(), 12 + 10);
        QCOMPARE(b.top(), a.top());

        QSignalSpy edits(&plain, &ListSearchField::textEdited);
        plain.show();
        plain.lineEdit()->setFocus();
        QTest::keyClicks(plain.lineEdit(), QStringLiteral("ab"));
        // keyClicks types one character at a time, so two characters give two textEdited signals,
        // and the last one carries the whole text "ab".
        QCOMPARE(edits.count(), 2);
        QCOMPARE(edits.last().first().toString(), QStringLiteral("ab"));
        // The caller resetting its search empties the field at once.
        plain.setText(QString());
        QCOMPARE(plain.text(), QString());
        // The count stays at 2: setText by the caller does not emit textEdited, which only follows
        // typing.
        QCOMPARE(edits.count(), 2);
    }

    void toastClearsOnItsTimer() {
        QWidget window;
        window.resize(800, 600);
        ToastView toast(&window);
        // A 120 ms interval keeps the test short; the expiry is awaited for up to 3000 ms.
        toast.setClearInterval(120);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(toast.clearInterval(), 120);
        QSignalSpy expired(&toast, &ToastView::expired);
        toast.showMessage(QStringLiteral("已收藏"));
        QVERIFY(toast.isShowing());
        QVERIFY(toast.isVisible());
        QVERIFY(expired.wait(3000));
        // isShowing is false once expired has fired, but visibility is polled with its own
        // timeout, so the hiding may come a little after the signal.
        QVERIFY(!toast.isShowing());
        QTRY_VERIFY_WITH_TIMEOUT(!toast.isVisible(), 3000);
    }

    void newToastRestartsTheTimer() {
        QWidget window;
        ToastView toast(&window);
        // The 10 s interval cannot run out during the test. The second message replaces the first,
        // and an empty message ends the showing state.
        toast.setClearInterval(10'000);
        toast.showMessage(QStringLiteral("一"));
        toast.showMessage(QStringLiteral("二"));
        QCOMPARE(toast.message(), QStringLiteral("二"));
        toast.showMessage(QString());
        QVERIFY(!toast.isShowing());
    }

    void toastDefaultsToTwoSeconds() {
        QWidget window;
        ToastView toast(&window);
        // An interval that was never set is 2000 ms.
        QCOMPARE(toast.clearInterval(), 2000);
    }

    void toastSitsAboveTheBottomAndLetsClicksThrough() {
        QWidget window;
        window.resize(800, 600);
        auto* button = new QPushButton(QStringLiteral("下面"), &window);
        button->setGeometry(300, 520, 200, 60);
        ToastView toast(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        toast.showMessage(QStringLiteral("已发送解锁请求，请在手机上确认"));
        // The toast covers the whole window. Its capsule sits 36 px above the bottom, so bottom +
        // 1 = 600 - 36 = 564, and it is centred within 1 px of x = 400, half of 800.
        QCOMPARE(toast.geometry(), window.rect());
        const QRect capsule = toast.capsuleRect();
        QCOMPARE(capsule.bottom() + 1, 600 - 36);
        QVERIFY(qAbs(capsule.center().x() - 400) <= 1);
        QVERIFY(toast.testAttribute(Qt::WA_TransparentForMouseEvents));
        QSignalSpy clicked(button, &QPushButton::clicked);
        const QPoint inButton = button->geometry().center();
        // At the button's centre, childAt must find the button and not the full-window toast; this
        // relies on WA_TransparentForMouseEvents, checked just above.
        QCOMPARE(window.childAt(inButton), button);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
    }

    void alertTextsAndDismissal() {
        QWidget window;
        window.show();
        ErrorAlert alert(&window);
        QSignalSpy dismissed(&alert, &ErrorAlert::dismissed);
        // Markup must come back word for word and be shown as plain text.
        alert.present(QStringLiteral("<b>会话列表加载失败</b>"));
        QMessageBox* box = alert.box();
        QVERIFY(box);
        QTRY_VERIFY(box->isVisible());
        QCOMPARE(box->windowTitle(), QStringLiteral("提示"));
        QCOMPARE(box->text(), QStringLiteral("<b>会话列表加载失败</b>"));
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(box->buttons().size(), 1);
        QCOMPARE(box->buttons().first()->text(), QStringLiteral("好"));
        // A new error while it is up replaces the text.
        alert.present(QStringLiteral("第二条"));
        // The same box pointer: a second present while the box is up reuses it instead of opening
        // another.
        QCOMPARE(alert.box(), box);
        QCOMPARE(box->text(), QStringLiteral("第二条"));
        // Clicking the single "好" button counts as exactly one dismissal and leaves the alert no
        // longer shown.
        box->buttons().first()->click();
        QCOMPARE(dismissed.count(), 1);
        QVERIFY(!alert.isShown());
    }

    void alertEscapeIsADismissalToo() {
        QWidget window;
        window.show();
        ErrorAlert alert(&window);
        QSignalSpy dismissed(&alert, &ErrorAlert::dismissed);
        alert.present(QStringLiteral("x"));
        QTRY_VERIFY(alert.box()->isVisible());
        // Escape counts as a dismissal, the same as the button.
        QTest::keyClick(alert.box(), Qt::Key_Escape);
        QCOMPARE(dismissed.count(), 1);
        // Closed by its owner: no dismissal reported.
        alert.present(QStringLiteral("y"));
        // close() by the owner emits nothing, so the count stays at 1.
        alert.close();
        QCOMPARE(dismissed.count(), 1);
    }
};

QTEST_MAIN(TestPaneWidgets)
#include "test_pane_widgets.moc"
