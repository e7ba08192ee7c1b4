/*
 * Presses one key in a ComposerTextEdit that holds two characters with the caret at the end, in
 * either send mode. Each press either emits sendRequested exactly once and leaves the text alone,
 * or emits nothing and lets the line break through. Each row of keys_data gives the mode, the key,
 * its modifiers and the expected outcome.
 */
#include "views/chat/composer/composer_text_edit.h"

#include <QSignalSpy>
#include <QTest>

using namespace kivo;

// The send key of the composer's field in both modes: Enter, or Ctrl+Enter
// with Return breaking the line.
class TestComposerSendKey : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Shift stops a send in both modes, so the Ctrl+Shift row expects a line break even though
    // Ctrl alone sends.
    void keys_data() {
        QTest::addColumn<bool>("returnSends");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("sends");
        const int ctrl = int(Qt::ControlModifier);
        const int shift = int(Qt::ShiftModifier);
        QTest::newRow("enter mode: Return") << true << int(Qt::Key_Return) << 0 << true;
        QTest::newRow("enter mode: keypad Enter") << true << int(Qt::Key_Enter) << 0 << true;
        QTest::newRow("enter mode: Shift+Return") << true << int(Qt::Key_Return) << shift << false;
        QTest::newRow("ctrl mode: Return") << false << int(Qt::Key_Return) << 0 << false;
        QTest::newRow("ctrl mode: Ctrl+Return") << false << int(Qt::Key_Return) << ctrl << true;
        QTest::newRow("ctrl mode: Ctrl+Enter") << false << int(Qt::Key_Enter) << ctrl << true;
        QTest::newRow("ctrl mode: Ctrl+Shift+Return")
            << false << int(Qt::Key_Return) << (ctrl | shift) << false;
    }
    void keys() {
        QFETCH(bool, returnSends);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, sends);
        ComposerTextEdit edit;
        edit.setReturnSends(returnSends);
        edit.show();
        edit.setPlainText(u"你好"_qs);
        // With the caret at the end, a press that does not send appends its break after the text,
        // which gives the expected text plus a newline.
        edit.moveCursor(QTextCursor::End);
        QSignalSpy sent(&edit, &ComposerTextEdit::sendRequested);
        QTest::keyClick(&edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(sent.count(), sends ? 1 : 0);
        QCOMPARE(edit.toPlainText(), sends ? u"你好"_qs : u"你好\n"_qs);
    }
};

QTEST_MAIN(TestComposerSendKey)
#include "test_composer_send_key.moc"
