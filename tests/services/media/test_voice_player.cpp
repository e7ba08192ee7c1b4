/*
 * Tests VoicePlayer with a factory that makes a FakeClipPlayer per clip and tracks each through a
 * QPointer, while a fake HTTP server serves clips under /voice/. The tests emit started, finished
 * and failed on the fakes to move the player along. playingURL is expected to be set only once a
 * player has started, and cleared by its end, by a stop, or by a failure. Failures in download or
 * playback must print a "[voice]" log line and leave nothing playing. The last two tests use the
 * real QtAudioClipPlayer and skip when the machine has no media framework for the clip.
 */
#include "platform/linux/qt_audio_clip_player.h"
#include "services/media/voice_player.h"
#include "support/log_capture.h"
#include "support/test_env.h"

#include <fakezorq/fake_zorq.h>

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>

#include <cmath>

using namespace kivo;
using fakezorq::Reply;

namespace {

// Players the test drives: each remembers what it was given, and the test
// says when it starts, fails or ends.
class FakeClipPlayer : public AudioClipPlayer {
public:
    // The last clip handed to play.
    QByteArray data;
    bool stopped = false;
    void play(const QByteArray& clip) override { data = clip; }
    // Set when VoicePlayer stops this player; tests accept either this or the player having been
    // destroyed.
    void stop() override { stopped = true; }
};

// A mono 16-bit WAV clip of a tone.
QByteArray wavClip(int milliseconds) {
    // At 16 kHz, samples = 16000 * ms / 1000. So 300 ms gives 4800 samples, or 9600 PCM bytes.
    constexpr int kRate = 16'000;
    const int samples = kRate * milliseconds / 1000;
    QByteArray pcm(samples * 2, '\0');
    for (int i = 0; i < samples; ++i) {
        // A 440 Hz sine at amplitude 6000, well inside the qint16 range.
        const auto sample = qint16(6000 * std::sin(2 * M_PI * 440 * i / kRate));
        qToLittleEndian(sample, pcm.data() + 2 * i);
    }
    QByteArray header;
    const auto u32 = [&header](quint32 v) {
        char bytes[4];
        qToLittleEndian(v, bytes);
        header.append(bytes, 4);
    };
    const auto u16 = [&header](quint16 v) {
        char bytes[2];
        qToLittleEndian(v, bytes);
        header.append(bytes, 2);
    };
    // A 44-byte PCM header: the RIFF size is 36 plus the data size, which is 9636 for 300 ms. Then
    // come the 16-byte fmt body, format 1, one channel, the sample rate, a byte rate of rate * 2,
    // a block align of 2 and 16 bits.
    header.append("RIFF");
    u32(quint32(36 + pcm.size()));
    header.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    header.append("data");
    u32(quint32(pcm.size()));
    return header + pcm;
}

} // namespace

class TestVoicePlayer : public QObject {
    Q_OBJECT

    test::TestEnvironment m_env;
    fakezorq::FakeZorq m_server;
    // QPointer goes null if VoicePlayer destroys a player, so tests can tell a stopped player from
    // a deleted one.
    QList<QPointer<FakeClipPlayer>> m_players;
    std::unique_ptr<VoicePlayer> m_voice;

    QUrl clipURL(const QString& name) const {
        return m_server.baseUrl().resolved(QUrl(QStringLiteral("/voice/") + name));
    }

    // By default serves 500 bytes with an audio/mp4 type.
    void serve(const QString& name, const QByteArray& body = QByteArray(500, 'm')) {
        m_server.setReply(QStringLiteral("/voice/") + name, Reply::raw(200, body, "audio/mp4"));
    }

private Q_SLOTS:
    // One server for all tests; init only clears its routes and requests.
    void initTestCase() { QVERIFY(m_server.start()); }

    void init() {
        m_server.clearRoutes();
        m_server.clearRequests();
        m_players.clear();
        // The factory records each new player before handing over ownership, so tests can reach
        // players VoicePlayer creates.
        m_voice = std::make_unique<VoicePlayer>([this] {
            auto player = std::make_unique<FakeClipPlayer>();
            m_players.append(player.get());
            return player;
        });
    }

    // Expects exactly two changes, one on start and one on end, and a download request that
    // carries neither of the two checked headers.
    void aDownloadedClipPlaysAndEnds() {
        serve(QStringLiteral("a.m4a"), "clip bytes");
        QSignalSpy changed(m_voice.get(), &VoicePlayer::playingURLChanged);
        m_voice->playRemote(clipURL(QStringLiteral("a.m4a")));
        QTRY_COMPARE(m_players.size(), 1);
        QCOMPARE(m_players[0]->data, QByteArray("clip bytes"));
        // Downloaded but not yet playing: no bubble shows it.
        QCOMPARE(m_voice->playingURL(), std::nullopt);
        Q_EMIT m_players[0]->started();
        QCOMPARE(m_voice->playingURL(), std::optional(clipURL(QStringLiteral("a.m4a"))));
        Q_EMIT m_players[0]->finished(true);
        QTRY_COMPARE(m_voice->playingURL(), std::nullopt);
        QCOMPARE(changed.size(), 2);
        const auto request = m_server.requests().first();
        QVERIFY(!request.hasHeader("Cookie"));
        QVERIFY(!request.hasHeader("zorq-imei"));
    }

    // A second tap on the playing URL stops it at once, and the server still sees only the first
    // request.
    void tappingThePlayingClipStopsItWithoutADownload() {
        serve(QStringLiteral("a.m4a"));
        m_voice->playRemote(clipURL(QStringLiteral("a.m4a")));
        QTRY_COMPARE(m_players.size(), 1);
        Q_EMIT m_players[0]->started();
        m_voice->playRemote(clipURL(QStringLiteral("a.m4a")));
        QCOMPARE(m_voice->playingURL(), std::nullopt);
        QVERIFY(m_players[0].isNull() || m_players[0]->stopped);
        QCOMPARE(m_server.requests().size(), 1);
    }

    // Tapping another clip clears playingURL and stops the first right away. The second only shows
    // once its own player starts.
    void anotherClipStopsThePlayingOneAtOnce() {
        serve(QStringLiteral("a.m4a"));
        serve(QStringLiteral("b.m4a"));
        m_voice->playRemote(clipURL(QStringLiteral("a.m4a")));
        QTRY_COMPARE(m_players.size(), 1);
        Q_EMIT m_players[0]->started();
        QPointer<FakeClipPlayer> first = m_players[0];
        m_voice->playRemote(clipURL(QStringLiteral("b.m4a")));
        QCOMPARE(m_voice->playingURL(), std::nullopt);
        QVERIFY(first.isNull() || first->stopped);
        QTRY_COMPARE(m_players.size(), 2);
        Q_EMIT m_players[1]->started();
        QCOMPARE(m_voice->playingURL(), std::optional(clipURL(QStringLiteral("b.m4a"))));
    }

    // The slow clip's first request is held back 300 ms, so fast arrives first and takes
    // m_players[0].
    void aSecondTapDuringADownloadDoesNotCancelIt() {
        serve(QStringLiteral("slow.m4a"), "slow");
        serve(QStringLiteral("fast.m4a"), "fast");
        m_server.delayNth(QStringLiteral("/voice/slow.m4a"), 1, 300);
        m_voice->playRemote(clipURL(QStringLiteral("slow.m4a")));
        m_voice->playRemote(clipURL(QStringLiteral("fast.m4a")));
        QTRY_COMPARE(m_players.size(), 2);
        QCOMPARE(m_players[0]->data, QByteArray("fast"));
        QCOMPARE(m_players[1]->data, QByteArray("slow"));
        Q_EMIT m_players[0]->started();
        Q_EMIT m_players[1]->started();
        // Whichever is ready last plays; the other was stopped.
        QCOMPARE(m_voice->playingURL(), std::optional(clipURL(QStringLiteral("slow.m4a"))));
        QVERIFY(m_players[0].isNull() || m_players[0]->stopped);
        // The end of the replaced clip changes nothing.
        if (m_players[0]) Q_EMIT m_players[0]->finished(true);
        // Lets queued events run before checking that the replaced player's end was ignored.
        QTest::qWait(0);
        QCOMPARE(m_voice->playingURL(), std::optional(clipURL(QStringLiteral("slow.m4a"))));
    }

    // A 404 and a body one byte over kMaxClipBytes fail before any player exists. The HTML reply
    // reaches a player, which then reports failed.
    void failuresArePrintedAndLeaveNothingPlaying_data() {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<bool>("playerFails");
        QTest::newRow("404") << Reply::raw(404, "gone") << false;
        QTest::newRow("too large")
            << Reply::raw(200, QByteArray(VoicePlayer::kMaxClipBytes + 1, 'x')) << false;
        QTest::newRow("not audio") << Reply::raw(200, "<html>error</html>", "text/html") << true;
    }

    void failuresArePrintedAndLeaveNothingPlaying() {
        QFETCH(Reply, reply);
        QFETCH(bool, playerFails);
        m_server.setReply(QStringLiteral("/voice/x.m4a"), reply);
        test::LogCapture log;
        m_voice->playRemote(clipURL(QStringLiteral("x.m4a")));
        if (playerFails) {
            QTRY_COMPARE(m_players.size(), 1);
            Q_EMIT m_players[0]->failed(QStringLiteral("not audio"));
        }
        // Waits because the download and the failure arrive later.
        QTRY_VERIFY(log.anyStartsWith(QStringLiteral("[voice] download/play failed ")));
        QCOMPARE(m_voice->playingURL(), std::nullopt);
        // Download failures must create no player at all.
        if (!playerFails) QCOMPARE(m_players.size(), 0);
    }

    // The desktop player on a real clip: where the media framework has no
    // output it still runs the clip to its end.
    void theDesktopPlayerPlaysAGeneratedClip() {
        serve(QStringLiteral("tone.wav"), wavClip(300));
        VoicePlayer voice([] { return std::make_unique<QtAudioClipPlayer>(); });
        test::LogCapture log;
        QSignalSpy changed(&voice, &VoicePlayer::playingURLChanged);
        voice.playRemote(clipURL(QStringLiteral("tone.wav")));
        // Waits up to 15 s for either the first change or any "[voice]" line. A log line means
        // playback failed, so the test skips.
        QTRY_VERIFY_WITH_TIMEOUT(
            changed.size() >= 1 || log.anyStartsWith(QStringLiteral("[voice]")), 15000);
        if (!log.linesStartingWith(QStringLiteral("[voice]")).isEmpty())
            QSKIP("no media framework for this clip on this machine");
        // Start and end give two changes even where there is no audio output.
        QTRY_COMPARE_WITH_TIMEOUT(changed.size(), 2, 15000);
        QCOMPARE(voice.playingURL(), std::nullopt);
    }

    void theDesktopPlayerRefusesBytesThatAreNoAudio() {
        serve(QStringLiteral("page.m4a"), "<html><body>error page</body></html>");
        VoicePlayer voice([] { return std::make_unique<QtAudioClipPlayer>(); });
        test::LogCapture log;
        voice.playRemote(clipURL(QStringLiteral("page.m4a")));
        // The real player must refuse HTML bytes and log the same failure line.
        QTRY_VERIFY_WITH_TIMEOUT(log.anyStartsWith(QStringLiteral("[voice] download/play failed ")),
                                 15000);
        QCOMPARE(voice.playingURL(), std::nullopt);
    }
};

// A full application object, since the real audio player is used here.
QTEST_MAIN(TestVoicePlayer)
#include "test_voice_player.moc"
