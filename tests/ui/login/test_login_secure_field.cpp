/*
 * Qt Test cases for LoginSecureField, a password line edit whose typed text is written to a bound
 * value later rather than on each keystroke. Every case builds a fresh Form: a shown window
 * holding the field and a second line edit, so that focus has somewhere to go. The cases check
 * several things: the field echoes bullets and reports a zero caret width, and a burst of keys
 * produces one boundTextChanged only after the event loop turns. Return flushes that write before
 * the submit callback runs, a LiveTextValue follows every keystroke at once, and a value set by
 * the program waits until focus leaves.
 */
#include "views/login/login_secure_field.h"

#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>

using namespace kivo;

class TestLoginSecureField : public QObject {
    Q_OBJECT

    struct Form {
        // The window owns field and other through Qt parenting, so the raw pointers die with it
        // when Form goes out of scope.
        QWidget window;
        LoginSecureField* field = nullptr;
        QLineEdit* other = nullptr;
        Form() {
            auto* layout = new QVBoxLayout(&window);
            field = new LoginSecureField(u"请输入密码"_qs, &window);
            other = new QLineEdit(&window);
            layout->addWidget(field);
            layout->addWidget(other);
            window.show();
            // Focus goes to the field after show() so key clicks sent without an explicit target
            // still land in it.
            field->setFocus();
        }
    };

private Q_SLOTS:
    void showsBulletsAndHidesTheStockCaret() {
        Form form;
        QCOMPARE(form.field->echoMode(), QLineEdit::Password);
        QCOMPARE(form.field->placeholderText(), u"请输入密码"_qs);
        // The caret width is asked of the style with the field as the widget, so the zero applies
        // to this field and not to line edits in general.
        QCOMPARE(form.field->style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, form.field),
                 0);
    }

    void burstOfKeysWritesOnce() {
        Form form;
        QSignalSpy writes(form.field, &LoginSecureField::boundTextChanged);
        QTest::keyClicks(form.field, u"abc"_qs);
        // keyClicks delivers all three keys synchronously, and the write is expected only after
        // the event loop runs, which QTRY_COMPARE then does.
        QCOMPARE(writes.size(), 0); // nothing before the next turn
        QTRY_COMPARE(writes.size(), 1);
        QCOMPARE(writes.first().first().toString(), u"abc"_qs);
        QCOMPARE(form.field->boundText(), u"abc"_qs);
    }

    void returnWritesThenSubmits() {
        Form form;
        int submits = 0;
        QString seen;
        // Captures by reference are safe because form, submits and seen all outlive the field and
        // its callback within this test.
        form.field->setOnSubmit([&] {
            ++submits;
            seen = form.field->boundText();
        });
        QTest::keyClicks(form.field, u"pw1"_qs);
        // Return before the keystrokes' write has run: the submit still sees it all.
        QTest::keyClick(form.field, Qt::Key_Return);
        QTRY_COMPARE(submits, 1);
        QCOMPARE(seen, u"pw1"_qs);
        // Unchanged text: Return still submits, once.
        QTest::keyClick(form.field, Qt::Key_Enter);
        QTRY_COMPARE(submits, 2);
    }

    void liveTextHoldsEachKeystroke() {
        Form form;
        LiveTextValue live;
        form.field->setLiveText(&live);
        QTest::keyClick(form.field, Qt::Key_A);
        QCOMPARE(live.value, u"a"_qs);
        // No event loop turn has run yet, so the bound text is still empty while the live value
        // already holds the key.
        QCOMPARE(form.field->boundText(), QString());
        QTest::keyClick(form.field, Qt::Key_B);
        QCOMPARE(live.value, u"ab"_qs);
    }

    void programValueWaitsForEditingToEnd() {
        Form form;
        // The window must be active for focus to move, and the held value is only applied when
        // focus leaves the field.
        form.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form.window));
        form.field->setFocus();
        QTest::keyClicks(form.field, u"typed"_qs);
        QTRY_COMPARE(form.field->boundText(), u"typed"_qs);
        form.field->setBoundText(u"reset"_qs);
        // While the field has focus, setBoundText leaves the visible text as the user typed it.
        QCOMPARE(form.field->text(), u"typed"_qs);
        form.other->setFocus();
        QTRY_COMPARE(form.field->text(), u"reset"_qs);
    }

    void tabDoesNotSubmit() {
        Form form;
        form.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form.window));
        form.field->setFocus();
        int submits = 0;
        form.field->setOnSubmit([&] { ++submits; });
        QTest::keyClick(form.field, Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), form.other);
        // Any queued submit gets a chance to run before the count is checked, so the zero is not
        // just a result of timing.
        QCoreApplication::processEvents();
        QCOMPARE(submits, 0);
    }
};

QTEST_MAIN(TestLoginSecureField)
#include "test_login_secure_field.moc"
