// The input bar: sending with its lock and Return rules, the text field's
// plain text and caret, the tool row, hold-to-talk and speech input.

#include "support/composer_fixture.h"
#include "views/chat/composer/composer_text_edit.h"
#include "views/chat/composer/composer_toolbar.h"
#include "views/chat/composer/composer_view.h"
#include "views/chat/composer/hold_to_talk_bar.h"
#include "views/common/theme.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>

#include "services/store/account_store.h"
#include "services/store/contacts_store.h"
#include "services/store/conversation_store.h"
#include "storage/app_cache.h"

using namespace kivo;
using namespace kivo::test;

namespace {

// Chat ids passed to fx.open. The tool-row rows label 101 one-to-one and 102 a group, and make()
// opens 101 by default.
constexpr qint64 kPrivateChat = 101;
constexpr qint64 kGroupChat = 102;

// Builds one synthetic mouse event and sends it straight to the widget, with the global point
// mapped from the local one. A press and a move report the left button as held and a release
// reports none. The event's own button is the left one for a press and a release, and none for a
// move.
void mouse(QWidget* target, QEvent::Type type, QPoint at) {
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    // sendEvent delivers at once, so the bar's state can be checked on the very next line.
    QApplication::sendEvent(target, &event);
}

// Lists the files in the cache's voice folder. The hold-to-talk tests expect it to be empty once a
// recording is sent, cancelled or dropped.
QStringList voiceFiles() {
    return QDir(AppCache::voiceDir()).entryList(QDir::Files);
}

} // namespace

class TestComposerView : public QObject {
    Q_OBJECT

    ComposerFixture fx;
    // Rebuilt by make() for each test, and reset in cleanup() before fx.teardown(), so it is gone
    // before the objects it was built on are torn down.
    std::unique_ptr<ComposerView> view;
    // The view's clock reads this field, so a test moves time by editing it, and the send lock is
    // compared against it.
    QDateTime now = QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);

    // Drops any earlier view first, then opens the chat through fx.open, which runs prepare so a
    // test can install an HTTP handler before loading. Then it builds a shown, active
    // ComposerView. It returns false when the open fails or the window never becomes active, and
    // callers turn that into a failed QVERIFY.
    bool make(qint64 chat = kPrivateChat, const std::function<void()>& prepare = {}) {
        view.reset();
        if (!fx.open(chat, prepare)) return false;
        view = std::make_unique<ComposerView>(*fx.store, *fx.pane, *fx.opened, *fx.recorder,
                                              *fx.speech);
        // The lambda captures this, so later changes to now are seen without rebuilding the view.
        view->setClock([this] { return now; });
        view->resize(720, 200);
        view->show();
        view->activateWindow();
        // Key clicks and focus checks rely on an active window, so make() reports failure if
        // activation never arrives.
        return QTest::qWaitForWindowActive(view.get());
    }

    ComposerTextEdit* edit() const { return view->textField(); }
    QToolButton* tool(ComposerToolbar::Tool t) const { return view->toolbar()->button(t); }

    // All three target the hold-to-talk bar and take points in its own coordinates. A smaller y is
    // higher up, which is what the slide-to-cancel rows use.
    void press(QPoint at) { mouse(view->holdToTalkBar(), QEvent::MouseButtonPress, at); }
    void moveTo(QPoint at) { mouse(view->holdToTalkBar(), QEvent::MouseMove, at); }
    void release(QPoint at) { mouse(view->holdToTalkBar(), QEvent::MouseButtonRelease, at); }

    // Holds the bar for `seconds` of microphone time.
    void holdFor(double seconds) {
        // Sets the mic's clock, then waits until the recorder reports that time or has stopped.
        // That way a recording that ends on its own, as the 61-second rows expect, ends the wait
        // early instead of timing out.
        fx.mic->time = seconds;
        QTRY_VERIFY_WITH_TIMEOUT(fx.recorder->elapsed() == seconds || !fx.recorder->isRecording(),
                                 3000);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(fx.start()); }
    void cleanup() {
        view.reset();
        fx.teardown();
    }

    // --- Sending ------------------------------------------------------------

    void sending_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("enterToSend");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("draftAfter");

        // Only spaces and breaks: trimmed, it is empty, so the button stays disabled. Neither a
        // click nor Return sends, and the draft is left as typed.
        const QString blank = QStringLiteral("  \n \n ");
        QTest::newRow("blank text is not sent")
            << blank << "button" << true << QStringList() << blank;
        QTest::newRow("blank text on Return")
            << blank << "return" << true << QStringList() << blank;
        // Sending trims both ends but keeps the inner line break, and a sent draft is cleared to
        // an empty string.
        QTest::newRow("trimmed, inner breaks kept")
            << "  早上好\n大家 \n"
            << "button" << true << QStringList{"早上好\n大家"} << "";
        QTest::newRow("Return sends") << "hello"
                                      << "return" << true << QStringList{"hello"} << "";
        QTest::newRow("Enter sends") << "hello"
                                     << "enter" << true << QStringList{"hello"} << "";
        // With the account's enter-to-send setting off, Return inserts a break instead, while the
        // button still sends.
        QTest::newRow("Return breaks the line when off")
            << "hello"
            << "return" << false << QStringList() << "hello\n";
        QTest::newRow("the button sends when off")
            << "hello"
            << "button" << false << QStringList{"hello"} << "";
        QTest::newRow("Shift+Return breaks the line")
            << "hello"
            << "shiftReturn" << true << QStringList() << "hello\n";
        QTest::newRow("Shift+Return breaks the line when off")
            << "hello"
            << "shiftReturn" << false << QStringList() << "hello\n";
        // The two lock rows press Return on "one", advance the clock, set the draft to "two" and
        // press again. At 300 ms the second press is dropped and "two" stays as the draft; at 450
        // ms it sends too. So the lock ends more than 300 and at most 450 ms after a send.
        QTest::newRow("a press inside the lock is dropped")
            << "one"
            << "twiceIn300ms" << true << QStringList{"one"} << "two";
        QTest::newRow("a press after the lock sends")
            << "one"
            << "twiceIn450ms" << true << QStringList{"one", "two"} << "";
    }

    void sending() {
        QFETCH(QString, typed);
        QFETCH(QString, action);
        QFETCH(bool, enterToSend);
        QFETCH(QStringList, sent);
        QFETCH(QString, draftAfter);
        QVERIFY(make());
        // Turns enter-to-send off by having the current-user route answer with a flag value the
        // account reads as off, then refreshing the settings. The next check confirms the mode
        // before any key is pressed.
        if (!enterToSend) {
            fx.f.http.setHandler(QStringLiteral("/myzorq/user/curr"), [](const auto&) {
                return fakezorq::Reply::success(
                    QJsonObject{{"id", 10001}, {"nick", "演示用户"}, {"entertosendflag", 2}});
            });
            runTask(fx.store->account()->refreshUserSettings(true));
            QVERIFY(!fx.store->account()->enterToSend());
        }
        // Counts are taken first so that only what this row sends is compared, whatever copies and
        // frames earlier steps left.
        const QStringList copiesBefore = fx.localCopies();
        const int framesBefore = int(fx.textFrames().size());
        edit()->setFocus();
        // The draft set through fx.pane must show in the field, and the button is enabled exactly
        // when the trimmed draft is not empty.
        fx.pane->setDraft(typed);
        QCOMPARE(edit()->toPlainText(), typed);
        QCOMPARE(view->sendButton()->isEnabled(), !typed.trimmed().isEmpty());

        if (action == u"button") {
            QTest::mouseClick(view->sendButton(), Qt::LeftButton);
        } else if (action == u"return" || action == u"enter") {
            QTest::keyClick(edit(), action == u"return" ? Qt::Key_Return : Qt::Key_Enter);
        } else if (action == u"shiftReturn") {
            QTest::keyClick(edit(), Qt::Key_Return, Qt::ShiftModifier);
        } else {
            QTest::keyClick(edit(), Qt::Key_Return);
            now = now.addMSecs(action == u"twiceIn300ms" ? 300 : 450);
            fx.pane->setDraft(QStringLiteral("two"));
            QTest::keyClick(edit(), Qt::Key_Return);
        }
        // Both the pane's draft and the field's text must match, so a send clears both and a line
        // break reaches both.
        QCOMPARE(fx.pane->draft, draftAfter);
        QCOMPARE(edit()->toPlainText(), draftAfter);
        // Any send arms the lock past the current clock.
        if (!sent.isEmpty()) QVERIFY(fx.pane->sendLockedUntil > now);
        QCOMPARE(fx.localCopies().mid(copiesBefore.size()), sent);
        // Frames arrive asynchronously, so their count is polled until it has grown by the number
        // of texts sent.
        QTRY_COMPARE_WITH_TIMEOUT(fx.textFrames().size() - framesBefore, sent.size(), 5000);
    }

    // sendDraft, called directly rather than through a key or the button, also hides the @ picker
    // and empties the draft.
    void sendingClosesTheAtPicker() {
        QVERIFY(make());
        fx.pane->setShowAtPicker(true);
        fx.pane->setDraft(QStringLiteral("hi"));
        view->sendDraft();
        QVERIFY(!fx.pane->showAtPicker);
        QVERIFY(fx.pane->draft.isEmpty());
    }

    // The button tracks the draft as it is typed. Typed keys reach fx.pane's draft, and a draft of
    // only whitespace disables the button again.
    void theSendButtonFollowsTheDraft() {
        QVERIFY(make());
        QVERIFY(!view->sendButton()->isEnabled());
        edit()->setFocus();
        QTest::keyClicks(edit(), QStringLiteral("ab"));
        QCOMPARE(fx.pane->draft, QStringLiteral("ab"));
        QVERIFY(view->sendButton()->isEnabled());
        fx.pane->setDraft(QStringLiteral(" \n"));
        QVERIFY(!view->sendButton()->isEnabled());
    }

    // --- The text field --------------------------------------------------------

    void pastedRichTextKeepsOnlyItsText_data() {
        // One clipboard holds both HTML and plain text, the other HTML alone; both must paste the
        // same plain characters.
        QTest::addColumn<bool>("withPlain");
        QTest::newRow("html with a plain form") << true;
        QTest::newRow("html alone") << false;
    }

    void pastedRichTextKeepsOnlyItsText() {
        QFETCH(bool, withPlain);
        QVERIFY(make());
        // QClipboard::setMimeData takes ownership of the QMimeData, so it is not deleted here.
        auto* mime = new QMimeData;
        mime->setHtml(QStringLiteral("<b>粗体</b><span style='color:red'>文字</span>"));
        if (withPlain) mime->setText(QStringLiteral("粗体文字"));
        QApplication::clipboard()->setMimeData(mime);
        edit()->setFocus();
        edit()->paste();
        QCOMPARE(fx.pane->draft, QStringLiteral("粗体文字"));
        const QTextBlock block = edit()->document()->firstBlock();
        // Every fragment of the first block is checked, so no bold weight and no text colour from
        // the HTML may survive the paste.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QVERIFY(it.fragment().charFormat().fontWeight() != QFont::Bold);
            QVERIFY(!it.fragment().charFormat().hasProperty(QTextFormat::ForegroundBrush));
        }
    }

    // A Return while an input method is composing belongs to the input method: it neither sends
    // nor arms the lock. Once the composed text is committed, the next Return sends the whole
    // draft.
    void returnWhileComposingBelongsToTheInputMethod() {
        QVERIFY(make());
        fx.pane->setDraft(QStringLiteral("你"));
        edit()->setFocus();
        // Preedit text with no attributes puts the field into the composing state.
        QInputMethodEvent composing(QStringLiteral("hao"), {});
        QApplication::sendEvent(edit(), &composing);
        QTest::keyClick(edit(), Qt::Key_Return);
        QVERIFY(!fx.pane->draft.isEmpty());
        // An invalid lock time shows that no send was attempted.
        QVERIFY(!fx.pane->sendLockedUntil.isValid());
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("好"));
        QApplication::sendEvent(edit(), &commit);
        QCOMPARE(fx.pane->draft, QStringLiteral("你好"));
        QTest::keyClick(edit(), Qt::Key_Return);
        QVERIFY(fx.pane->draft.isEmpty());
    }

    // Grabs the viewport and reads the pixel at the centre of the caret rectangle, scaled by the
    // device pixel ratio. That pixel must be the theme's primary colour.
    void theCaretIsDrawnInTheAccentColour() {
        QVERIFY(make());
        fx.pane->setDraft(QStringLiteral("字"));
        fx.pane->setInputFocused(true);
        QTRY_VERIFY(edit()->hasFocus());
        QVERIFY(edit()->caretShown());
        const QRect caret = edit()->caretRect();
        const QImage shot = edit()->viewport()->grab().toImage();
        const QPoint at = caret.center() * shot.devicePixelRatio();
        QCOMPARE(shot.pixelColor(at).rgb(), Theme::primary().rgb());
        QCOMPARE(edit()->cursorWidth(), 0); // nothing of Qt's own on top
    }

    // Five lines must make the field taller than its starting height. With twelve lines, the
    // height plus 20 must lie between 56 and 120.
    void theFieldGrowsFromThreeToEightLines() {
        QVERIFY(make());
        const int three = edit()->height();
        fx.pane->setDraft(QStringLiteral("1\n2\n3\n4\n5"));
        QTRY_VERIFY(edit()->height() > three);
        fx.pane->setDraft(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12"));
        QTRY_VERIFY(edit()->height() + 20 <= 120);
        QVERIFY(edit()->height() + 20 >= 56);
    }

    // Focus goes both ways: the pane's inputFocused flag moves focus into and out of the field,
    // and focusing the field sets the flag.
    void focusFollowsThePane() {
        QVERIFY(make());
        fx.pane->setInputFocused(true);
        QTRY_VERIFY(edit()->hasFocus());
        fx.pane->setInputFocused(false);
        QTRY_VERIFY(!edit()->hasFocus());
        edit()->setFocus();
        QTRY_VERIFY(fx.pane->inputFocused);
    }

    // --- The tool row ------------------------------------------------------------

    void theSeventhToolFollowsTheChat_data() {
        // A one-to-one chat shows the transfer tool and hides relay; a group, and a chat id of 0,
        // show relay instead.
        QTest::addColumn<qint64>("chat");
        QTest::addColumn<bool>("transfer");
        QTest::newRow("one-to-one") << kPrivateChat << true;
        QTest::newRow("group") << kGroupChat << false;
        QTest::newRow("no chat") << qint64(0) << false;
    }

    void theSeventhToolFollowsTheChat() {
        QFETCH(qint64, chat);
        QFETCH(bool, transfer);
        QVERIFY(make(chat));
        QCOMPARE(tool(ComposerToolbar::Tool::transfer)->isVisible(), transfer);
        QCOMPARE(tool(ComposerToolbar::Tool::relay)->isVisible(), !transfer);
        QTest::mouseClick(
            tool(transfer ? ComposerToolbar::Tool::transfer : ComposerToolbar::Tool::relay),
            Qt::LeftButton);
        // Clicking whichever of the two tools is visible must present its sheet through fx.opened.
        QVERIFY(fx.opened->wasPresented(transfer ? PaneSheet::Transfer : PaneSheet::RelayCreate));
    }

    void toolsRaiseTheirSheets_data() {
        // Tools and sheets are stored as ints in the table and cast back in the test body.
        QTest::addColumn<int>("tool");
        QTest::addColumn<int>("sheet");
        QTest::newRow("图片") << int(ComposerToolbar::Tool::image) << int(PaneSheet::ImageImporter);
        QTest::newRow("文件") << int(ComposerToolbar::Tool::file) << int(PaneSheet::FileImporter);
        QTest::newRow("位置") << int(ComposerToolbar::Tool::location) << int(PaneSheet::Location);
        QTest::newRow("红包") << int(ComposerToolbar::Tool::redPacket) << int(PaneSheet::RedPacket);
        QTest::newRow("收藏") << int(ComposerToolbar::Tool::collect) << int(PaneSheet::CollectList);
    }

    void toolsRaiseTheirSheets() {
        QFETCH(int, tool);
        QFETCH(int, sheet);
        QVERIFY(make());
        QTest::mouseClick(this->tool(ComposerToolbar::Tool(tool)), Qt::LeftButton);
        QVERIFY(fx.opened->wasPresented(PaneSheet(sheet)));
        // One click presents exactly one sheet.
        QCOMPARE(fx.opened->presented.size(), 1);
    }

    // Each tool's tooltip doubles as its accessible name, and each tool must have an icon,
    // including whichever of transfer and relay is hidden.
    void tooltipsAndAccessibleNames() {
        QVERIFY(make());
        using T = ComposerToolbar::Tool;
        const QList<QPair<T, QString>> tips{
            {T::emoji, "表情"},        {T::screenshot, "截图"},
            {T::image, "图片"},        {T::file, "文件"},
            {T::location, "位置"},     {T::redPacket, "红包"},
            {T::transfer, "转账"},     {T::relay, "接龙"},
            {T::burn, "阅后即焚"},     {T::multiSelect, "多选合并转发"},
            {T::collect, "收藏"},      {T::speech, "语音输入（转文字）"},
            {T::voiceMode, "切换语音"}};
        for (const auto& [t, tip] : tips) {
            QCOMPARE(tool(t)->toolTip(), tip);
            QCOMPARE(tool(t)->accessibleName(), tip);
            QVERIFY(!tool(t)->icon().isNull());
        }
    }

    // The burn tool switches to the filled flame once burn-after-read is on. Multi-select mode
    // fills and colours its tool and shows the merge-forward tool. That tool stays disabled until
    // a message is selected, and then presents the merge target sheet.
    void burnAndMultiSelectShowTheirState() {
        QVERIFY(make());
        using T = ComposerToolbar::Tool;
        QCOMPARE(view->toolbar()->symbolName(T::burn), QStringLiteral("flame"));
        QTest::mouseClick(tool(T::burn), Qt::LeftButton);
        QVERIFY(fx.store->conversation()->burnAfterReadEnabled());
        QCOMPARE(view->toolbar()->symbolName(T::burn), QStringLiteral("flame.fill"));
        QVERIFY(!tool(T::mergeForward)->isVisible());
        fx.store->conversation()->setMultiSelectMode(true);
        QCOMPARE(view->toolbar()->symbolName(T::multiSelect),
                 QStringLiteral("checkmark.circle.fill"));
        QCOMPARE(view->toolbar()->symbolColour(T::multiSelect), Theme::primary());
        QVERIFY(tool(T::mergeForward)->isVisible());
        QVERIFY(!tool(T::mergeForward)->isEnabled());
        fx.store->conversation()->setSelectedMessageMids({5001});
        QVERIFY(tool(T::mergeForward)->isEnabled());
        QTest::mouseClick(tool(T::mergeForward), Qt::LeftButton);
        QVERIFY(fx.opened->wasPresented(PaneSheet::MergeTarget));
    }

    void mergeForwardLoadsContactsWhenNoneAreKnown_data() {
        QTest::addColumn<bool>("known");
        QTest::newRow("none known") << false;
        QTest::newRow("contacts known") << true;
    }

    // With no friends and no groups known, merge-forward loads the contact list again. With
    // contacts already known, it must not call the list route within 300 ms.
    void mergeForwardLoadsContactsWhenNoneAreKnown() {
        QFETCH(bool, known);
        const QString mailList = QStringLiteral("/myzorq/chat/mailList");
        // For the none-known row, the prepare hook answers the list route with empty friend and
        // group arrays before the chat opens. The check below confirms that the default reply
        // leaves contacts known.
        QVERIFY(make(kPrivateChat, [&] {
            if (known) return;
            fx.f.http.setHandler(mailList, [](const auto&) {
                return fakezorq::Reply::success(
                    QJsonObject{{"fd", QJsonArray()}, {"group", QJsonArray()}});
            });
        }));
        QCOMPARE(fx.store->contacts()->friends()->isEmpty() &&
                     fx.store->contacts()->groups()->isEmpty(),
                 !known);
        fx.store->conversation()->setMultiSelectMode(true);
        fx.store->conversation()->setSelectedMessageMids({5001});
        // Counted here so that only loads caused by the click are counted.
        const int calls = fx.f.http.callCount(mailList);
        QTest::mouseClick(tool(ComposerToolbar::Tool::mergeForward), Qt::LeftButton);
        QVERIFY(fx.opened->wasPresented(PaneSheet::MergeTarget));
        if (known) {
            QVERIFY(!QTest::qWaitFor([&] { return fx.f.http.callCount(mailList) > calls; }, 300));
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(fx.f.http.callCount(mailList) > calls, 5000);
        }
    }

    // Opening the emoji panel takes focus from the field and stops speech input.
    void theEmojiToolDropsFocusAndStopsListening() {
        QVERIFY(make());
        fx.pane->setInputFocused(true);
        QTRY_VERIFY(edit()->hasFocus());
        // Speech input is started first so the test can see the emoji tool stop it.
        runTask(view->toggleSpeechInput());
        QVERIFY(fx.speech->isListening());
        QTest::mouseClick(tool(ComposerToolbar::Tool::emoji), Qt::LeftButton);
        QVERIFY(fx.pane->showEmojiPicker);
        QCOMPARE(view->toolbar()->symbolColour(ComposerToolbar::Tool::emoji), Theme::primary());
        QVERIFY(!fx.pane->inputFocused);
        QVERIFY(!edit()->hasFocus());
        QVERIFY(!fx.speech->isListening());
        // Closing the panel does not give the focus back.
        QTest::mouseClick(tool(ComposerToolbar::Tool::emoji), Qt::LeftButton);
        QVERIFY(!fx.pane->showEmojiPicker);
        QVERIFY(!fx.pane->inputFocused);
    }

    // Voice mode stops listening, swaps the field for the hold-to-talk bar, and turns the mode
    // tool into a keyboard toggle with its own tooltip and symbol.
    void voiceModeSwapsTheRowAndStopsListening() {
        QVERIFY(make());
        runTask(view->toggleSpeechInput());
        QVERIFY(fx.speech->isListening());
        QTest::mouseClick(tool(ComposerToolbar::Tool::voiceMode), Qt::LeftButton);
        QVERIFY(fx.pane->voiceMode);
        QVERIFY(!fx.speech->isListening());
        QVERIFY(view->holdToTalkBar()->isVisible());
        QVERIFY(!edit()->isVisible());
        QCOMPARE(tool(ComposerToolbar::Tool::voiceMode)->toolTip(), QStringLiteral("切换键盘"));
        QCOMPARE(view->toolbar()->symbolName(ComposerToolbar::Tool::voiceMode),
                 QStringLiteral("keyboard"));
    }

    // --- Hold to talk --------------------------------------------------------------

    void holdToTalk_data() {
        // rise is how far up the pointer moves before release, and clipBytes is the size of the
        // mic's content. A 0.4 s hold fails with an error, a 61-point rise cancels silently while
        // 60 still sends, and a 50-byte clip fails. A 61 s hold still sends when its clip is
        // usable.
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("rise");
        QTest::addColumn<int>("clipBytes");
        QTest::addColumn<QString>("error");
        QTest::newRow("released after 0.4 s") << 0.4 << 0 << 400 << "说话时间太短";
        QTest::newRow("slid up 61 points cancels") << 2.0 << 61 << 400 << "";
        QTest::newRow("slid up 60 points sends") << 2.0 << 60 << 400 << "";
        QTest::newRow("no usable clip") << 2.0 << 0 << 50 << "录音失败，请检查麦克风权限后重试";
        QTest::newRow("held past the limit sends") << 61.0 << 0 << 400 << "";
        QTest::newRow("past the limit without a clip")
            << 61.0 << 0 << 50 << "录音失败，请检查麦克风权限后重试";
    }

    void holdToTalk() {
        QFETCH(double, seconds);
        QFETCH(int, rise);
        QFETCH(int, clipBytes);
        QFETCH(QString, error);
        QVERIFY(make());
        fx.pane->setVoiceMode(true);
        // The mic returns this many bytes: the 50-byte rows expect the failure message and the
        // 400-byte rows a send.
        fx.mic->content = QByteArray(clipBytes, 'a');
        QCOMPARE(view->holdLabel(), QStringLiteral("按住 说话"));
        const QPoint origin(100, 30);
        press(origin);
        QVERIFY(fx.recorder->isRecording());
        // The pane keeps the press point so that a later move can be measured against it.
        QCOMPARE(fx.pane->pressOrigin, std::optional<QPoint>(origin));
        holdFor(seconds);
        moveTo(origin - QPoint(0, rise));
        // The cancel is armed only for a rise over 60 points. From y 30, a rise of 61 reaches -31
        // and arms it; a rise of 60 reaches -30 and does not.
        QCOMPARE(fx.pane->cancelBySlide, rise > 60);
        release(origin - QPoint(0, rise));
        // Release clears both the press point and the cancel flag, whatever the outcome.
        QVERIFY(!fx.pane->pressOrigin);
        QVERIFY(!fx.pane->cancelBySlide);
        // With no error expected, the voice folder must become empty and no error may appear
        // within 200 ms.
        if (error.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(voiceFiles().isEmpty(), 3000);
            QVERIFY(!QTest::qWaitFor([&] { return !fx.store->account()->errorMessage().isEmpty(); },
                                     200));
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(fx.store->account()->errorMessage(), error, 3000);
        }
        QVERIFY(!fx.recorder->isRecording());
        QCOMPARE(view->holdLabel(), QStringLiteral("按住 说话"));
    }

    // The caption shows whole seconds, so 3.7 s shows 3. Moving from y 30 to -40 is a 70-point
    // rise that arms the cancel; moving back to 0 is a 30-point rise and disarms it.
    void captionsDuringAPress() {
        QVERIFY(make());
        fx.pane->setVoiceMode(true);
        HoldToTalkBar* bar = view->holdToTalkBar();
        QCOMPARE(bar->caption(), QStringLiteral("按住 说话"));
        QCOMPARE(bar->look(), HoldToTalkBar::Look::idle);
        press({100, 30});
        holdFor(3.7);
        QCOMPARE(bar->caption(), QStringLiteral("松开 发送 3″"));
        QCOMPARE(bar->look(), HoldToTalkBar::Look::recording);
        moveTo({100, -40});
        QCOMPARE(bar->caption(), QStringLiteral("松开取消"));
        QCOMPARE(bar->look(), HoldToTalkBar::Look::cancelArmed);
        moveTo({100, 0}); // back down: the cancel is disarmed
        QCOMPARE(bar->caption(), QStringLiteral("松开 发送 3″"));
        release({100, 0});
        QTRY_COMPARE(bar->caption(), QStringLiteral("按住 说话"));
    }

    // With permission denied, the press reports its reason at once, and the release must not
    // replace it with another message within 200 ms.
    void aRecorderThatWillNotStartKeepsItsReason() {
        QVERIFY(make());
        fx.pane->setVoiceMode(true);
        fx.mic->permission = AudioCaptureDevice::Permission::denied;
        press({100, 30});
        QCOMPARE(fx.store->account()->errorMessage(),
                 QStringLiteral("未获得麦克风权限，请在系统设置中开启"));
        release({100, 30});
        QVERIFY(!QTest::qWaitFor(
            [&] {
                return fx.store->account()->errorMessage() !=
                       QStringLiteral("未获得麦克风权限，请在系统设置中开启");
            },
            200));
    }

    void aPressWithoutARelease_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("bar hidden") << "hidden";
        QTest::newRow("chat switched") << "switch";
        QTest::newRow("window deactivated") << "deactivated";
    }

    // Each row ends a held press without a release: leaving voice mode hides the bar, another chat
    // is selected, or another window is activated. Each case must stop the recorder, clear the
    // press point and leave no voice file.
    void aPressWithoutARelease() {
        QFETCH(QString, how);
        QVERIFY(make());
        fx.pane->setVoiceMode(true);
        press({100, 30});
        holdFor(2.0);
        QVERIFY(fx.recorder->isRecording());
        // Declared outside the branches so that it stays alive, and active, until the test ends.
        QWidget other;
        if (how == u"hidden") {
            fx.pane->setVoiceMode(false);
        } else if (how == u"switch") {
            QVERIFY(fx.select(kGroupChat));
        } else {
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
        }
        QTRY_VERIFY(!fx.recorder->isRecording());
        QVERIFY(!fx.pane->pressOrigin);
        QTRY_VERIFY(voiceFiles().isEmpty());
        // A late release ends nothing and says nothing.
        release({100, 30});
        QVERIFY(
            !QTest::qWaitFor([&] { return !fx.store->account()->errorMessage().isEmpty(); }, 200));
    }

    // --- Speech input ----------------------------------------------------------------

    void speechFollowsTheDraftWithoutASeparator() {
        // Speech starts from the current draft, kept as speechBase, and leaves voice mode. Each
        // partial result replaces what follows the base rather than appending to it, so 你好 with
        // 世界和平 gives 你好世界和平. The final result restores focus and hides the listening row.
        QVERIFY(make());
        fx.pane->setVoiceMode(true);
        fx.pane->setDraft(QStringLiteral("你好"));
        runTask(view->toggleSpeechInput());
        QVERIFY(fx.speech->isListening());
        QCOMPARE(fx.pane->speechBase, QStringLiteral("你好"));
        QVERIFY(!fx.pane->voiceMode);
        QVERIFY(view->listeningRow()->isVisible());
        QCOMPARE(view->listeningText()->text(), QStringLiteral("正在听…"));
        Q_EMIT fx.recognizer->recognized(QStringLiteral("世界"), false);
        QCOMPARE(fx.pane->draft, QStringLiteral("你好世界"));
        QCOMPARE(view->listeningText()->text(), QStringLiteral("世界"));
        Q_EMIT fx.recognizer->recognized(QStringLiteral("世界和平"), false);
        QCOMPARE(fx.pane->draft, QStringLiteral("你好世界和平"));
        // Focus stays off while partial results arrive.
        QVERIFY(!fx.pane->inputFocused);
        Q_EMIT fx.recognizer->recognized(QStringLiteral("世界和平。"), true);
        QCOMPARE(fx.pane->draft, QStringLiteral("你好世界和平。"));
        QVERIFY(fx.pane->inputFocused);
        QVERIFY(!view->listeningRow()->isVisible());
    }

    // The done button stops listening and keeps the partial text as the draft. Toggling speech
    // input then starts another session and stops it again.
    void doneKeepsTheTextSoFar() {
        QVERIFY(make());
        runTask(view->toggleSpeechInput());
        Q_EMIT fx.recognizer->recognized(QStringLiteral("一二三"), false);
        // findChild takes the first push button under the listening row, and the text check
        // confirms it is the done button.
        auto* done = view->listeningRow()->findChild<QPushButton*>();
        QVERIFY(done);
        QCOMPARE(done->text(), QStringLiteral("完成"));
        QTest::mouseClick(done, Qt::LeftButton);
        QVERIFY(!fx.speech->isListening());
        QCOMPARE(fx.pane->draft, QStringLiteral("一二三"));
        // The tool itself stops a running session too.
        runTask(view->toggleSpeechInput());
        QVERIFY(fx.speech->isListening());
        runTask(view->toggleSpeechInput());
        QVERIFY(!fx.speech->isListening());
    }

    void speechErrorsReachTheAlert_data() {
        QTest::addColumn<bool>("authorized");
        QTest::addColumn<bool>("available");
        QTest::newRow("not allowed") << false << true;
        QTest::newRow("unavailable") << true << false;
    }

    // With recognition refused or unavailable, starting fails without listening, and the speech
    // service's error text is copied into the account's error message.
    void speechErrorsReachTheAlert() {
        QFETCH(bool, authorized);
        QFETCH(bool, available);
        QVERIFY(make());
        fx.recognizer->authorized = authorized;
        fx.recognizer->available = available;
        runTask(view->toggleSpeechInput());
        QVERIFY(!fx.speech->isListening());
        QVERIFY(!fx.speech->errorMessageText().isEmpty());
        QCOMPARE(fx.store->account()->errorMessage(), fx.speech->errorMessageText());
    }
};

QTEST_MAIN(TestComposerView)
#include "test_composer_view.moc"
