/*
 * Checks the pure frame layer of the IM protocol with no socket involved. It covers the table of
 * known command codes and how a code and an optional JSON body become a text frame. It also covers
 * how raw WebSocket bytes, plain or gzip-wrapped, are turned back into an IMFrame or refused with
 * an APIError, and what the decoder logs when a body will not parse. The helpers at the top build
 * gzip, zlib and never-ending deflate streams with zlib directly, so the inflater can be fed
 * damaged or oversized input. Every case runs decodeWSFrame or gunzipped through errorOf, so
 * success and refusal are compared the same way.
 */
#include "fakezorq/fake_zorq_ws.h"
#include "network/gzip.h"
#include "network/im_command.h"
#include "network/im_frame.h"
#include "network/json_dictionary.h"
#include "support/log_capture.h"
#include "util/api_error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <zlib.h>

using namespace kivo;
using fakezorq::FakeZorqIM;

namespace {
// Returns an empty object when the text is not a JSON object, so a typo in a test literal shows up
// as a mismatched body rather than a crash.
QJsonObject object(const char* json) {
    return QJsonDocument::fromJson(json).object();
}

// Uses the fake server's compressor, so these tests inflate exactly the bytes the fake server
// would send.
QByteArray gzip(const QByteArray& bytes) {
    return FakeZorqIM::gzip(bytes);
}

// A deflate stream in the gzip wrapper that never reaches its last block:
// every byte of input is there, but the stream does not end.
QByteArray unendingGzip(const QByteArray& bytes) {
    // Window bits of 31 (15 plus 16) make zlib write the gzip header instead of the zlib one.
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    // The extra 1024 bytes leave room for the gzip header and for deflate's growth on input that
    // does not compress.
    QByteArray out(static_cast<qsizetype>(bytes.size()) + 1024, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    // Z_SYNC_FLUSH pushes out every input byte on a byte boundary but writes no final block and no
    // gzip trailer, so an inflater reaches the end of input with the stream still open.
    deflate(&stream, Z_SYNC_FLUSH);
    // total_out is the number of bytes deflate actually wrote, which trims the unused headroom.
    out.resize(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);
    return out;
}

QByteArray zlibWrapped(const QByteArray& bytes) {
    // qCompress puts a four-byte length in front of a zlib stream, and dropping it leaves a
    // zlib-wrapped stream whose header is not a gzip header.
    return qCompress(bytes).mid(4);
}

// An empty string means the call returned normally. A non-empty one is the text of the APIError it
// threw. Exceptions of any other type are not caught and fail the test.
QString errorOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const APIError& error) {
        return error.text();
    }
    return {};
}
} // namespace

class TestIMFrame : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every listed code must map to a command and back to the same number, and the gaps between
    // listed codes, negatives and far-off values must map to nothing.
    void commandTable() {
        const QList<int> codes = {1,   16,  599, 600, 602, 603, 604, 605, 606, 607, 608,
                                  612, 613, 620, 621, 700, 708, 709, 710, 738, 750, 760,
                                  776, 777, 800, 801, 802, 803, 804, 805, 806, 807, 808,
                                  809, 810, 811, 812, 813, 814, 815, 816, 888};
        // Guards the list itself, so a code dropped from the literal is noticed even though the
        // loop would still pass.
        QCOMPARE(codes.size(), 42);
        for (int code : codes) {
            const auto command = imCommandFromRaw(code);
            QVERIFY2(command.has_value(), qPrintable(QString::number(code)));
            QCOMPARE(rawValue(*command), code);
        }
        for (int code : {0, 2, 15, 601, 609, 799, 817, 887, 889, 900, -1, 99999}) {
            QVERIFY2(!imCommandFromRaw(code).has_value(), qPrintable(QString::number(code)));
        }
        // Pins the two named cancel commands to their codes, since names alone do not show which
        // of the adjacent codes each one takes.
        QCOMPARE(rawValue(IMCommand::call02_1CancelReq), 814);
        QCOMPARE(rawValue(IMCommand::call02_2CancelNtf), 815);
    }

    // hasBody separates "no body" from "an empty object": false writes only the five-digit code,
    // while true with an empty object appends {}.
    void encode_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<bool>("hasBody");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("heartbeat") << 1 << QJsonObject() << false << QByteArray("00001");
        QTest::newRow("group chat, no body")
            << 606 << QJsonObject() << false << QByteArray("00606");
        QTest::newRow("empty body") << 604 << QJsonObject() << true << QByteArray("00604{}");
        // Compact JSON with the forward slash escaped as \/, and no spaces between keys and
        // values.
        QTest::newRow("slash escaped, compact") << 602 << object(R"({"c":"a/b","touid":7})") << true
                                                << QByteArray(R"(00602{"c":"a\/b","touid":7})");
        QTest::newRow("utf-8 kept")
            << 606 << object(R"({"c":"你好"})") << true << QByteArray("00606{\"c\":\"你好\"}");
        // Code 888 is padded on the left to five digits, as 1 becomes 00001.
        QTest::newRow("three digits") << 888 << QJsonObject() << false << QByteArray("00888");
    }
    void encode() {
        QFETCH(int, code);
        QFETCH(QJsonObject, body);
        QFETCH(bool, hasBody);
        QFETCH(QByteArray, expected);
        const auto command = imCommandFromRaw(code);
        QVERIFY(command);
        // The ternary picks between std::optional(body) and std::nullopt, which is the only way
        // hasBody reaches the encoder.
        QCOMPARE(encodeTextFrame(*command, hasBody ? std::optional(body) : std::nullopt), expected);
    }

    // Each row gives either an error text, meaning decoding must throw it, or the expected code,
    // known-ness, body and single [IM] log line for a frame that decodes.
    void decode_data() {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("rawCode");
        QTest::addColumn<bool>("known");
        QTest::addColumn<bool>("hasBody");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("logged");

        const QByteArray chat607 = R"(00607{"c":"群消息","chatlinkid":-9,"mid":"12"})";
        const QJsonObject chat607Body = object(R"({"c":"群消息","chatlinkid":-9,"mid":"12"})");
        // A row that decodes: the error column stays empty, and a missing body is stored as
        // hasBody false with an empty object.
        const auto ok = [](const char* name, const QByteArray& frame, int code, bool known,
                           std::optional<QJsonObject> body, const QString& logged = {}) {
            QTest::newRow(name) << frame << QString() << code << known << body.has_value()
                                << body.value_or(QJsonObject()) << logged;
        };
        // A row that must throw. The other columns get placeholder values that decode never reads,
        // because it returns right after comparing the error.
        const auto fails = [](const char* name, const QByteArray& frame, const QString& error) {
            QTest::newRow(name) << frame << error << 0 << false << false << QJsonObject()
                                << QString();
        };

        ok("heartbeat", "00001", 1, true, std::nullopt);
        ok("602 with {}", "00602{}", 602, true, QJsonObject());
        // An array or scalar body still decodes, with its command, but with no body and one log
        // line that quotes the body text.
        ok("603 with an array body", "00603[1,2]", 603, true, std::nullopt,
           "[IM] body parse fail cmd=603 snippet=[1,2]");
        ok("603 with a scalar body", "00603null", 603, true, std::nullopt,
           "[IM] body parse fail cmd=603 snippet=null");
        ok("broken JSON", "00605{\"a\":", 605, true, std::nullopt,
           "[IM] body parse fail cmd=605 snippet={\"a\":");
        // 100 bytes of '[' are quoted as only the first 80 characters.
        ok("snippet cut at 80 characters", "00603" + QByteArray(100, '['), 603, true, std::nullopt,
           "[IM] body parse fail cmd=603 snippet=" + QString(80, u'['));
        // 90 copies of a three-byte character are 270 bytes, yet the quote still holds 80
        // characters, so the cut is never made inside a character.
        ok("snippet counts characters, not bytes", "00603" + QString(90, u'汉').toUtf8(), 603, true,
           std::nullopt, "[IM] body parse fail cmd=603 snippet=" + QString(80, u'汉'));
        // An unknown code such as 900 keeps its raw number and its parsed body; only the command
        // is empty.
        ok("unknown code keeps its body", "00900{\"a\":1}", 900, false, object(R"({"a":1})"));
        // The head "+0600" parses as 600, and "-0001" parses as -1, which is a code no command
        // has.
        ok("plus sign", "+0600", 600, true, std::nullopt);
        ok("minus sign", "-0001", -1, false, std::nullopt);
        ok("group notice", chat607, 607, true, chat607Body);
        // The three leading bytes are dropped before the five-character head is read, so this
        // frame is read as 600.
        ok("byte-order mark is not text",
           "\xEF\xBB\xBF"
           "00600",
           600, true, std::nullopt);

        fails("letters", "abcde{}", QStringLiteral("WS 命令码无效: abcde"));
        fails("space in the head", "0 600", QStringLiteral("WS 命令码无效: 0 600"));
        fails("lone sign", "+", QStringLiteral("WS 帧过短"));
        // A sign followed by non-digits is refused as an invalid code and not as a short frame,
        // because five characters are present.
        fails("sign without digits", "+{}{}", QStringLiteral("WS 命令码无效: +{}{}"));
        fails("fullwidth digits", "０００６０", QStringLiteral("WS 命令码无效: ０００６０"));
        // The combining mark fuses with the fifth digit into one character, so the head no longer
        // ends on a digit and is refused. The error quotes the digit together with its mark.
        fails("combining mark joins the fifth digit", "00603\xCC\x81{}",
              QStringLiteral("WS 命令码无效: 00603\u0301"));
        fails("four characters", "0060", QStringLiteral("WS 帧过短"));
        // With the mark fused onto the last digit, there are only four characters and the frame
        // counts as too short.
        fails("four characters with a combining mark", "0060\xCC\x81", QStringLiteral("WS 帧过短"));
        fails("empty", "", QStringLiteral("WS 帧过短"));
        fails("one byte", "x", QStringLiteral("WS 帧过短"));
        // Bytes that are not valid UTF-8 are refused with the same short-frame text as the
        // genuinely short frames above.
        fails("not UTF-8", QByteArray("00603{\"c\":\"\xFF\"}"), QStringLiteral("WS 帧过短"));
        // Without the two-byte marker the gzip bytes are read as text, and they fail the same way
        // invalid UTF-8 does.
        fails("bare gzip without marker", gzip(chat607), QStringLiteral("WS 帧过短"));

        // Here the two-byte marker holds an x in the first place, in the second place, or in both,
        // and each form leads to inflating the rest.
        ok("gzip after marker", "x0" + gzip(chat607), 607, true, chat607Body);
        ok("gzip, x second", "1x" + gzip(chat607), 607, true, chat607Body);
        // Inflating stops at the end of the gzip stream, so trailing bytes after it do not reach
        // the frame.
        ok("gzip, bytes after the stream ignored", "xx" + gzip(chat607) + "junk", 607, true,
           chat607Body);
        ok("gzip of an array body", "x0" + gzip("00621[{}]"), 621, true, std::nullopt,
           "[IM] body parse fail cmd=621 snippet=[{}]");
        // The number in parentheses is zlib's return code: -3 is Z_DATA_ERROR for a bad header or
        // stream, and -5 is Z_BUF_ERROR when the input ends before the stream does.
        fails("marker alone", "x0", QStringLiteral("gzip 数据为空"));
        fails("marker and no gzip", "x0not gzip at all", QStringLiteral("gzip 解压失败 (-3)"));
        // A zlib header is not accepted where a gzip header is expected.
        fails("marker and a zlib stream", "x0" + zlibWrapped(chat607),
              QStringLiteral("gzip 解压失败 (-3)"));
        // Dropping the last 9 bytes cuts into the gzip trailer, so the stream never completes.
        fails("gzip cut short", "x0" + gzip(chat607).chopped(9),
              QStringLiteral("gzip 解压失败 (-5)"));
        fails("gzip that never ends", "x0" + unendingGzip(chat607),
              QStringLiteral("gzip 解压失败 (-5)"));
        // After inflating, the text goes through the same checks as a plain frame, so three
        // characters are too short and "hello" is an invalid code.
        fails("gzip of something too short", "x0" + gzip("006"), QStringLiteral("WS 帧过短"));
        fails("gzip of non-code", "x0" + gzip("hello"), QStringLiteral("WS 命令码无效: hello"));

        // A head that is one endless character is refused from a bounded
        // prefix; the error shows no more of it than that prefix holds.
        fails("head of one endless character", "0" + QString(200'000, QChar(0x0301)).toUtf8(),
              QStringLiteral("WS 命令码无效: 0") + QString(127, QChar(0x0301)));
        // Three million characters in the body still produce the 80-character snippet.
        ok("snippet of a huge body", "00603" + QString(3'000'000, u'汉').toUtf8(), 603, true,
           std::nullopt, "[IM] body parse fail cmd=603 snippet=" + QString(80, u'汉'));
    }
    void decode() {
        QFETCH(QByteArray, frame);
        QFETCH(QString, error);
        QFETCH(int, rawCode);
        QFETCH(bool, known);
        QFETCH(bool, hasBody);
        QFETCH(QJsonObject, body);
        QFETCH(QString, logged);

        // Created before decoding so that it captures the lines decodeWSFrame logs.
        test::LogCapture log;
        IMFrame decoded;
        // The decoded frame is assigned inside the lambda, so it stays default-constructed when
        // decoding throws.
        const QString thrown = errorOf([&] { decoded = decodeWSFrame(frame); });
        QCOMPARE(thrown, error);
        if (!error.isEmpty()) return;
        QCOMPARE(decoded.rawCode, rawCode);
        QCOMPARE(decoded.command.has_value(), known);
        // Dereferencing the command is only done when the row says it is known, because an unknown
        // code leaves it empty.
        if (known) QCOMPARE(rawValue(*decoded.command), rawCode);
        QCOMPARE(decoded.body.has_value(), hasBody);
        if (hasBody) QCOMPARE(*decoded.body, body);
        // Only lines with the [IM] prefix are compared, and a row expects at most one of them.
        const QStringList lines = log.linesStartingWith(QStringLiteral("[IM]"));
        QCOMPARE(lines, logged.isEmpty() ? QStringList() : QStringList{logged});
    }

    void roundTrip() {
        // The body contains '/', '|' and commas, so the round trip proves the slash escaping is
        // undone on decode.
        const QJsonObject body = object(R"({"c":"SM4v1|a/b|c","chatlinkid":5,"at":"1,2"})");
        for (IMCommand command :
             {IMCommand::friendChatReq, IMCommand::groupChatReq, IMCommand::call05OfferSdpReq}) {
            // encodeTextFrame's output is fed straight to decodeWSFrame, so both the command and
            // the body must survive unchanged.
            const IMFrame frame = decodeWSFrame(encodeTextFrame(command, body));
            QCOMPARE(frame.command, std::optional(command));
            QCOMPARE(frame.body, std::optional(body));
        }
    }

    // Pages of history can be kept as text for the receiver to read: only
    // 605 and 621, compressed or not; every other frame is parsed as before,
    // and a page's text is handed over as it came, broken or not.
    void historyBodiesAsText() {
        const QByteArray page = R"({"chatlinkid":5,"data":[{"mid":1}]})";
        for (const QByteArray& code : {QByteArray("00605"), QByteArray("00621")}) {
            for (const bool compressed : {false, true}) {
                const QByteArray frame = code + page;
                // HistoryBodies::asText is passed as the second argument; decodeWSFrame without it
                // parses the page as usual.
                const IMFrame decoded =
                    decodeWSFrame(compressed ? "x0" + gzip(frame) : frame, HistoryBodies::asText);
                // pageText holds the body bytes exactly as sent, with the code head stripped and
                // no parse, and body stays empty.
                QCOMPARE(decoded.pageText, page);
                QVERIFY(!decoded.body);
                const IMFrame parsed = decodeWSFrame(frame);
                QVERIFY(parsed.pageText.isNull());
                // code.toInt() turns "00605" into 605, so the default decode must match
                // parseFrameBody on the same code and text.
                QCOMPARE(parsed.body, parseFrameBody(code.toInt(), page));
            }
        }
        const IMFrame broken = decodeWSFrame("00605{\"data\":[", HistoryBodies::asText);
        // Unparseable JSON is still handed over as text and is not turned into a parse failure.
        QCOMPARE(broken.pageText, QByteArray("{\"data\":["));
        const IMFrame message = decodeWSFrame("00603" + page, HistoryBodies::asText);
        QVERIFY(message.pageText.isNull());
        // Code 603 is not a history page, so the text mode leaves it parsed.
        QCOMPARE(message.body->value(QStringLiteral("chatlinkid")).toInt(), 5);
        const IMFrame bare = decodeWSFrame("00605", HistoryBodies::asText);
        // With no body at all, pageText stays null rather than empty, so a receiver can tell "no
        // page" from "an empty page".
        QVERIFY(bare.pageText.isNull());
        QVERIFY(!bare.body);
    }

    // Inflation runs over several 64 KiB passes and gives the whole frame.
    void gzipOverManyPasses() {
        // 300 KiB of one letter inflates to more than four 64 KiB passes, so the output has to
        // grow across several of them.
        const QString text(300 * 1024, u'a');
        QJsonObject body{{QStringLiteral("c"), text}};
        const QByteArray frame = "00603" + QJsonDocument(body).toJson(QJsonDocument::Compact);
        const IMFrame decoded = decodeWSFrame("x0" + gzip(frame));
        QCOMPARE(decoded.rawCode, 603);
        // Only the length is compared, since a body of 300 KiB would make a failure message
        // unreadable.
        QCOMPARE(decoded.body->value(QStringLiteral("c")).toString().size(), text.size());
        // gunzipped is also checked directly, to show the inflater alone returns every byte of the
        // frame.
        QCOMPARE(gunzipped(gzip(frame), kMaxFrameBytes), frame);
    }

    // A stream cut anywhere fails once its input is used up: it never loops
    // and never hands back part of the bytes.
    void gzipCutAnywhereFails() {
        // 200 KiB of zeros plus a frame makes a stream long enough that cuts land in the header,
        // in many deflate blocks and in the trailer.
        const QByteArray whole = gzip(QByteArray(200 * 1024, 'z') + "00603{}");
        // Every prefix shorter than the whole stream is tried, and each must fail with a zlib
        // error rather than return or hang.
        for (qsizetype length = 1; length < whole.size(); ++length) {
            const QString error = errorOf([&] { gunzipped(whole.left(length), kMaxFrameBytes); });
            QVERIFY2(error.startsWith(QStringLiteral("gzip 解压失败 (")),
                     qPrintable(QStringLiteral("length %1: %2").arg(length).arg(error)));
        }
        // Empty input is refused before zlib runs, with its own empty-data text.
        QCOMPARE(errorOf([] { gunzipped({}, kMaxFrameBytes); }), QStringLiteral("gzip 数据为空"));
    }

    // A quarter megabyte of gzip that would inflate to 256 MiB stops at the
    // cap, without holding more than the cap.
    void gzipBombStopsAtTheCap() {
        z_stream stream{};
        // Best compression of 256 MiB of the same byte is what keeps the compressed stream under 1
        // MiB.
        deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
        const QByteArray zeros(1024 * 1024, '0');
        QByteArray bomb(64 * 1024, Qt::Uninitialized);
        qsizetype written = 0;
        constexpr int kMegabytes = 256;
        for (int i = 0; i < kMegabytes; ++i) {
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
            stream.avail_in = static_cast<uInt>(zeros.size());
            do {
                // The output grows by doubling whenever less than 4096 bytes are free, starting
                // from 64 KiB.
                if (bomb.size() - written < 4096) bomb.resize(bomb.size() * 2);
                stream.next_out = reinterpret_cast<Bytef*>(bomb.data() + written);
                stream.avail_out = static_cast<uInt>(bomb.size() - written);
                // Only the last megabyte is finished with Z_FINISH, which writes the final block
                // and the gzip trailer.
                deflate(&stream, i == kMegabytes - 1 ? Z_FINISH : Z_NO_FLUSH);
                // written is the buffer size minus the space deflate left unused, so it counts
                // every byte produced so far.
                written = bomb.size() - stream.avail_out;
            } while (stream.avail_out == 0 || (i == kMegabytes - 1 && stream.avail_in > 0));
        }
        deflateEnd(&stream);
        bomb.resize(written);
        // Confirms the bomb really is small before it is fed to the decoder, and shows its size if
        // it is not.
        QVERIFY2(bomb.size() < 1024 * 1024, qPrintable(QString::number(bomb.size())));

        const QString expected = QStringLiteral("gzip 解压后超过 %1 字节").arg(kMaxFrameBytes);
        QCOMPARE(errorOf([&] { decodeWSFrame("x0" + bomb); }), expected);
        // The cap is a parameter of gunzipped, and its value appears in the error text, here 1000.
        QCOMPARE(errorOf([&] { gunzipped(bomb, 1000); }),
                 QStringLiteral("gzip 解压后超过 1000 字节"));
        // Exactly at the cap is still whole.
        QCOMPARE(gunzipped(gzip("00001"), 5), QByteArray("00001"));
    }

    void jsonReaders() {
        const QJsonObject a = object(R"({"a":1})");
        const QJsonObject b = object(R"({"b":[2]})");
        // Only the object elements are kept, in their order; numbers, strings and null between
        // them are skipped.
        QCOMPARE(jsonArrayOfDictionaries(QJsonArray{a, 3, b, QStringLiteral("x"), QJsonValue()}),
                 (QList<QJsonObject>{a, b}));
        // A value that is not an array gives an empty list instead of an error, and so do null and
        // undefined.
        QCOMPARE(jsonArrayOfDictionaries(a), QList<QJsonObject>());
        QCOMPARE(jsonArrayOfDictionaries(QJsonValue()), QList<QJsonObject>());
        QCOMPARE(jsonArrayOfDictionaries(QJsonValue(QJsonValue::Undefined)), QList<QJsonObject>());
        // jsonDictionary returns a value only for an object; an array holding an object does not
        // count.
        QCOMPARE(jsonDictionary(a), std::optional(a));
        QCOMPARE(jsonDictionary(QJsonArray{a}), std::nullopt);
        QCOMPARE(jsonDictionary(QJsonValue(QJsonValue::Undefined)), std::nullopt);
    }
};

// Runs the tests under a core application, with no GUI.
QTEST_GUILESS_MAIN(TestIMFrame)
#include "test_im_frame.moc"
