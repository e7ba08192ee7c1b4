#pragma once

#include "services/media/voice_recorder.h"
#include "services/speech/speech_input_helper.h"
#include "services/store/account_store.h"
#include "services/store/conversation_store.h"
#include "services/store/session_store.h"
#include "support/fake_microphone.h"
#include "support/fake_pane_sheet_opener.h"
#include "support/fake_speech_recognizer.h"
#include "support/store_fixture.h"
#include "support/task_runner.h"
#include "views/chat/message_pane_state.h"

#include <QApplication>
#include <QTest>

#include <functional>
#include <memory>

namespace kivo::test {

// The composer's surroundings: the real store signed in against the local
// server with one chat open, a standalone pane state, a recorder of the
// sheets asked for, and the pane's recorder and speech helper on a stand-in microphone and
// recogniser.
struct ComposerFixture {
    StoreFixture f;
    std::unique_ptr<AppState> store;
    std::unique_ptr<MessagePaneState> pane;
    std::unique_ptr<FakePaneSheetOpener> opened;
    std::shared_ptr<MicState> mic;
    std::unique_ptr<FakeMicrophone> microphone;
    std::unique_ptr<VoiceRecorder> recorder;
    std::unique_ptr<FakeSpeechRecognizer> ownRecognizer;
    FakeSpeechRecognizer* recognizer = nullptr;
    std::unique_ptr<SpeechInputHelper> speech;

    bool start() { return f.start(); }

    // A fresh store signed in as the demo account with `chat` open (0: none);
    // `prepare` may change the server's routes before the login.
    bool open(qint64 chat, const std::function<void()>& prepare = {}) {
        teardown();
        f.reset();
        if (prepare) prepare();
        store = f.makeStore();
        runTask(store->account()->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        if (!QTest::qWaitFor([&] { return store->wsConnected(); }, 5000)) return false;
        pane = std::make_unique<MessagePaneState>();
        opened = std::make_unique<FakePaneSheetOpener>();
        mic = std::make_shared<MicState>();
        speech.reset();
        recorder.reset();
        microphone = std::make_unique<FakeMicrophone>(mic);
        recorder = std::make_unique<VoiceRecorder>(*microphone);
        ownRecognizer = std::make_unique<FakeSpeechRecognizer>();
        recognizer = ownRecognizer.get();
        speech = std::make_unique<SpeechInputHelper>(*ownRecognizer);
        return chat == 0 || select(chat);
    }

    bool select(qint64 chat) {
        const auto row = store->sessions()->list()->find(chat);
        if (!row) return false;
        store->conversation()->selectSession(*row);
        return QTest::qWaitFor(
            [&] { return store->conversation()->selectedSessionIDValue() == chat; }, 5000);
    }

    // The text messages the client sent (602 to a friend, 606 to a group).
    QStringList textFrames() const {
        QStringList out;
        for (const QString& frame : f.sentFrames())
            if (frame.startsWith(QStringLiteral("602 ")) ||
                frame.startsWith(QStringLiteral("606 ")))
                out << frame;
        return out;
    }

    // The texts of the local copies the store shows, oldest first.
    QStringList localCopies() const {
        QStringList out;
        for (int i = 0; i < store->conversation()->messages()->count(); ++i) {
            const ChatMessage& m = store->conversation()->messages()->at(i);
            if (!m.mid) out << m.c.value_or(QString());
        }
        return out;
    }

    void teardown() {
        speech.reset();
        recorder.reset();
        pane.reset();
        store.reset();
    }
};

} // namespace kivo::test
