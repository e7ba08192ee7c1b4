// Every text input of the themed application shows the caret in the accent
// colour, not only the composer and the password field, which draw their
// own and get no second one.

#include "views/chat/composer/composer_text_edit.h"
#include "views/common/accent_caret.h"
#include "views/common/theme.h"
#include "views/login/login_secure_field.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace kivo;

namespace {

// How many pixels of the input's surface have the accent colour.
int accentPixels(QWidget* surface) {
    const QImage shot = surface->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb accent = Theme::primary().rgb();
    int count = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if ((shot.pixel(x, y) & 0xFFFFFF) == (accent & 0xFFFFFF)) ++count;
    return count;
}

// QPlainTextEdit and QTextEdit paint their text and caret on the viewport child, so the count is
// taken there and the editor's frame is left out; a QLineEdit paints on itself.
QWidget* surfaceOf(QWidget* input) {
    if (auto* plain = qobject_cast<QPlainTextEdit*>(input)) return plain->viewport();
    if (auto* rich = qobject_cast<QTextEdit*>(input)) return rich->viewport();
    return input;
}

} // namespace

class TestAccentCaret : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The theme is applied to the whole application once, before any test function runs, and
    // accentPixels compares against the same Theme::primary().
    void initTestCase() { Theme::apply(*qApp); }

    // Each row runs everyInputGetsTheAccentCaret once, and "kind" picks which input class is
    // built.
    void everyInputGetsTheAccentCaret_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("line edit") << QStringLiteral("line");
        QTest::newRow("plain text edit") << QStringLiteral("plain");
        QTest::newRow("text edit") << QStringLiteral("rich");
    }
    void everyInputGetsTheAccentCaret() {
        QFETCH(QString, kind);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        // A second line edit holds the focus away from the input under test, so the count can be
        // taken before, during and after the input has focus.
        auto* other = new QLineEdit(&window);
        QWidget* input = nullptr;
        if (kind == u"line")
            input = new QLineEdit(QStringLiteral("名字"), &window);
        else if (kind == u"plain")
            input = new QPlainTextEdit(QStringLiteral("一段话"), &window);
        else
            input = new QTextEdit(QStringLiteral("一段话"), &window);
        layout->addWidget(other);
        layout->addWidget(input);
        window.resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        // With the focus elsewhere there are no accent pixels, so the input's own text and frame
        // never match exactly, and any count after focusing comes from the caret.
        QCOMPARE(accentPixels(surfaceOf(input)), 0);

        input->setFocus();
        QTRY_VERIFY(input->hasFocus());
        // The attachment is there as soon as focus arrives, but the caret is drawn on a later
        // paint, so the pixel count is retried under QTRY until its timeout.
        QVERIFY(AccentCaret::isAttached(input));
        QTRY_VERIFY(accentPixels(surfaceOf(input)) >= 8);
        // The caret leaves with the focus.
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        // The repaint after focus leaves is asynchronous, so the count is polled until it falls
        // back to 0.
        QTRY_COMPARE(accentPixels(surfaceOf(input)), 0);
    }

    // These two draw their own caret, which may be accent coloured too, so only the attachment is
    // checked and no pixels are counted.
    void inputsWithTheirOwnCaretAreLeftAlone() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* composer = new ComposerTextEdit(&window);
        auto* password = new LoginSecureField(QStringLiteral("密码"), &window);
        layout->addWidget(composer);
        layout->addWidget(password);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Each input takes the focus in turn, so any attachment made on focus would have had its
        // chance.
        composer->setFocus();
        QTRY_VERIFY(composer->hasFocus());
        password->setFocus();
        QTRY_VERIFY(password->hasFocus());
        QVERIFY(!AccentCaret::isAttached(composer));
        QVERIFY(!AccentCaret::isAttached(password));
    }
};

QTEST_MAIN(TestAccentCaret)
#include "test_accent_caret.moc"
