// Record parsing of a 100-message history answer and a 1,000-row session
// list, beside the bare JSON parse of the same text; with the decryption
// cache warm and, as on a first load, empty.

#include "crypto/p2p_sm_crypto.h"
#include "models/chat/chat_message.h"
#include "models/chat/chat_session.h"
#include "models/chat/message_page.h"
#include "json/json_readers.h"
#include "json/json_text.h"
#include "json/list_answer.h"
#include "settings/user_defaults.h"

#include <benchmark/benchmark.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

using namespace kivo;

// Builds a 100-message history answer and a 1,000-row session list in memory, then times three
// things on each: the bare JSON parse, the parse followed by turning rows into records, and the
// record step alone on rows parsed beforehand. The first-load variants clear the decryption cache
// before each iteration, outside the timed part, so every encrypted text is decrypted again. The
// history is also wrapped as a 605 frame body read by MessagePage::read, and the session list is
// also read straight from its text by scanListAnswer. Each counted benchmark stops with an error
// when fewer records come out than were built.
QString cipher(const QString& plain) {
    // When encryption gives no value the plain text is used, so the row is still built, only
    // unencrypted.
    return P2pSmCrypto::encryptText(plain).value_or(plain);
}

// A mix of kinds as a chat history holds them: texts (one-to-one ones
// encrypted), pictures, files, voice clips, quotes, stickers and red packets.
QByteArray historyAnswer() {
    QJsonArray list;
    for (int i = 0; i < 100; ++i) {
        QJsonObject m{{"mid", 880000000 + i},
                      {"chatlinkid", 4211},
                      {"uid", i % 2 ? 10001 : 10002},
                      {"touid", i % 2 ? 10002 : 10001},
                      {"nick", i % 2 ? QStringLiteral("张三") : QStringLiteral("Alice")},
                      {"avatar", "/upload/avatar/2024/05/01/a" + QString::number(i % 7) + ".png"},
                      {"t", "2024-05-01 12:" + QString::number(10 + i % 50) + ":00"},
                      {"readflag", 1},
                      {"sendbysys", 2},
                      {"encryptver", 1}};
        const QString text =
            QStringLiteral("第 %1 条消息，周末一起去爬山吗？see you at 8am").arg(i);
        // The kind follows i % 10, so of the 100 messages 30 are encrypted texts, 20 plain texts,
        // and 10 each pictures, files, voice clips, quotes and slot nine.
        switch (i % 10) {
        case 0:
        case 1:
        case 2:
            m.insert("ct", 1);
            m.insert("c", cipher(text));
            m.insert("encryptflag", 1);
            break;
        case 3:
        case 4:
            m.insert("ct", 1);
            m.insert("c", text);
            break;
        case 5:
            m.insert("ct", 6);
            m.insert(
                "c",
                QStringLiteral(
                    R"({"url":"/upload/img/2024/05/01/p%1.jpg","width":1080,"height":720,"size":204800})")
                    .arg(i));
            break;
        case 6:
            m.insert("ct", 3);
            m.insert(
                "c",
                QStringLiteral(
                    R"({"url":"/upload/file/r%1.pdf","filename":"季度报告.pdf","size":1048576})")
                    .arg(i));
            break;
        case 7:
            m.insert("ct", 4);
            m.insert("c", QStringLiteral(R"({"url":"/upload/voice/v%1.amr","seconds":7})").arg(i));
            break;
        case 8:
            m.insert("ct", 1);
            m.insert("c", text);
            // The quote points at the previous message; case 8 first occurs at i = 8, so the
            // quoted mid is always one of the list's own.
            m.insert("frommsgid", 880000000 + i - 1);
            m.insert(
                "operbizdata",
                QStringLiteral(
                    R"(zorq_quote:{"ct":1,"content":"上一条","mid":"%1","msgType":1,"nick":"Alice","uid":"10002"})")
                    .arg(880000000 + i - 1));
            break;
        default:
            // Slot nine splits once more: i = 9, 29, 49, 69 and 89 give stickers, i = 19, 39, 59,
            // 79 and 99 give red packets, five of each.
            if (i % 20 == 9) {
                m.insert("ct", 15);
                m.insert(
                    "faceEmotion",
                    QJsonObject{{"url", "/upload/emotion/e.gif"}, {"width", 240}, {"height", 240}});
            } else {
                m.insert("red", QJsonObject{{"serialnumber", "RP2024050100" + QString::number(i)},
                                            {"text", "恭喜发财"},
                                            {"mode", 2},
                                            {"status", "SEND"}});
            }
        }
        list.append(m);
    }
    return QJsonDocument(
               QJsonObject{{"ok", true}, {"code", 0}, {"data", QJsonObject{{"list", list}}}})
        .toJson(QJsonDocument::Compact);
}

QByteArray sessionList() {
    QJsonArray rows;
    for (int i = 0; i < 1000; ++i) {
        // Every third row is a group (334 of the 1,000, counting row 0); every fiftieth is pinned
        // with topflag 1, the rest carry 2.
        const bool group = i % 3 == 0;
        QJsonObject row{{"id", 4000 + i},
                        {"name", group ? QStringLiteral("项目群 %1").arg(i)
                                       : QStringLiteral("联系人 %1").arg(i)},
                        {"avatar", "/upload/avatar/s" + QString::number(i) + ".png"},
                        {"chatmode", group ? 2 : 1},
                        {"bizid", 10000 + i},
                        {"bizrole", 1},
                        {"notreadcount", i % 5},
                        {"topflag", i % 50 == 0 ? 1 : 2},
                        {"msgfreeflag", 2},
                        {"linkflag", 1},
                        {"sendtime", "2024-05-01 09:" + QString::number(10 + i % 50) + ":00"},
                        {"lastmsgid", 880000000 + i},
                        {"lastmsguid", 10000 + i},
                        {"ct", i % 7 == 0 ? 6 : 1},
                        {"toreadflag", 1},
                        {"atreadflag", 1},
                        {"sysflag", 0},
                        {"fromnick", "成员" + QString::number(i)}};
        const QString text = QStringLiteral("好的，明天见 %1").arg(i);
        // Only odd one-to-one rows get an encrypted preview: 500 odd rows less the 167 odd
        // multiples of three leaves 333 encrypted, the other 667 plain.
        if (!group && i % 2) {
            row.insert("msgresume", cipher(text));
            row.insert("encryptflag", 1);
        } else {
            row.insert("msgresume", text);
        }
        rows.append(row);
    }
    return QJsonDocument(QJsonObject{{"ok", true}, {"code", 0}, {"data", rows}})
        .toJson(QJsonDocument::Compact);
}

// For the history this value is an object holding "list", for the session list the array itself;
// both go to parseListJSON as they are.
QJsonValue dataOf(const QByteArray& text) {
    return QJsonDocument::fromJson(text).object().value(QLatin1StringView("data"));
}

// Measures QJsonDocument::fromJson alone, the floor against which the record benchmarks are read.
void bareFromJson(benchmark::State& state, const QByteArray& text) {
    for (auto _ : state) {
        QJsonDocument document = QJsonDocument::fromJson(text);
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}

void history_fromJson(benchmark::State& state) {
    bareFromJson(state, historyAnswer());
}

// The decryption cache is never cleared here, unlike in firstLoad, so every iteration after the
// first runs with whatever earlier ones left in it.
void history_records(benchmark::State& state) {
    const QByteArray text = historyAnswer();
    for (auto _ : state) {
        const QList<QJsonObject> rows = parseListJSON(dataOf(text));
        QList<ChatMessage> messages;
        messages.reserve(rows.size());
        for (const QJsonObject& row : rows)
            if (auto m = ChatMessage::from(row)) messages.append(std::move(*m));
        benchmark::DoNotOptimize(messages);
        if (messages.size() != 100) state.SkipWithError("lost messages");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}

// The whole road on a first load: no text of the answer is in the
// decryption cache yet, so every encrypted one is decrypted.
template <class Record>
void firstLoad(benchmark::State& state, const QByteArray& text, qsizetype expected) {
    for (auto _ : state) {
        // Pausing around the reset keeps the cache clearing out of the measured time while still
        // emptying it before every pass.
        state.PauseTiming();
        P2pSmCrypto::resetCacheForTests();
        state.ResumeTiming();
        const QList<QJsonObject> rows = parseListJSON(dataOf(text));
        QList<Record> records;
        records.reserve(rows.size());
        for (const QJsonObject& row : rows)
            if (auto r = Record::from(row)) records.append(std::move(*r));
        benchmark::DoNotOptimize(records);
        // The expected count is what the builder made, 100 messages or 1,000 sessions, so any
        // record lost to from() shows as an error rather than a faster time.
        if (records.size() != expected) state.SkipWithError("lost records");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}

void history_firstLoad(benchmark::State& state) {
    firstLoad<ChatMessage>(state, historyAnswer(), 100);
}

// The body of a history frame (605) holding the same 100 messages, as the
// program reads it: straight from the text into the page's records.
QByteArray historyFrameBody() {
    // The frame body reuses the answer's list unchanged, so this and the history benchmarks read
    // the same 100 messages.
    const QJsonValue list = dataOf(historyAnswer()).toObject().value(QLatin1StringView("list"));
    return QJsonDocument(QJsonObject{{"chatlinkid", 4211}, {"lastPage", false}, {"data", list}})
        .toJson(QJsonDocument::Compact);
}

void history_frameFromJson(benchmark::State& state) {
    bareFromJson(state, historyFrameBody());
}

void history_frameFirstLoad(benchmark::State& state) {
    const QByteArray text = historyFrameBody();
    for (auto _ : state) {
        state.PauseTiming();
        P2pSmCrypto::resetCacheForTests();
        state.ResumeTiming();
        // The page is read straight from the text, so its time includes the parse and compares
        // with history_frameFromJson rather than with the record step alone.
        auto page = MessagePage::read(text);
        benchmark::DoNotOptimize(page);
        if (!page || page->messages.size() != 100) state.SkipWithError("lost messages");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}

void sessions_fromJson(benchmark::State& state) {
    bareFromJson(state, sessionList());
}

void sessions_firstLoad(benchmark::State& state) {
    firstLoad<ChatSession>(state, sessionList(), 1000);
}

// The chat-list answer as the program reads it: straight from the text.
void sessions_answerFirstLoad(benchmark::State& state) {
    const QByteArray text = sessionList();
    for (auto _ : state) {
        state.PauseTiming();
        P2pSmCrypto::resetCacheForTests();
        state.ResumeTiming();
        // The session list is scanned from the raw text with SessionKeys naming its fields, with
        // no QJsonDocument built first.
        auto sessions = scanListAnswer<ChatSession, SessionKeys>(text);
        benchmark::DoNotOptimize(sessions);
        if (!sessions || sessions->size() != 1000) state.SkipWithError("lost sessions");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}

void sessions_records(benchmark::State& state) {
    const QByteArray text = sessionList();
    for (auto _ : state) {
        const QList<QJsonObject> rows = parseListJSON(dataOf(text));
        QList<ChatSession> sessions;
        sessions.reserve(rows.size());
        for (const QJsonObject& row : rows)
            if (auto s = ChatSession::from(row)) sessions.append(std::move(*s));
        benchmark::DoNotOptimize(sessions);
        if (sessions.size() != 1000) state.SkipWithError("lost sessions");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}

// The record step alone, on rows parsed once beforehand.
template <class Record> void recordsOnly(benchmark::State& state, const QByteArray& text) {
    // Rows are parsed once before the loop; these runs set no byte count and check no record
    // count, so they report time per iteration only.
    const QList<QJsonObject> rows = parseListJSON(dataOf(text));
    for (auto _ : state) {
        QList<Record> records;
        records.reserve(rows.size());
        for (const QJsonObject& row : rows)
            if (auto r = Record::from(row)) records.append(std::move(*r));
        benchmark::DoNotOptimize(records);
    }
}

void history_recordsOnly(benchmark::State& state) {
    recordsOnly<ChatMessage>(state, historyAnswer());
}
void sessions_recordsOnly(benchmark::State& state) {
    recordsOnly<ChatSession>(state, sessionList());
}

// Registration order is the order the library runs and reports them in.
BENCHMARK(history_fromJson);
BENCHMARK(history_records);
BENCHMARK(history_firstLoad);
BENCHMARK(history_frameFromJson);
BENCHMARK(history_frameFirstLoad);
BENCHMARK(sessions_fromJson);
BENCHMARK(sessions_records);
BENCHMARK(sessions_firstLoad);
BENCHMARK(sessions_answerFirstLoad);
BENCHMARK(history_recordsOnly);
BENCHMARK(sessions_recordsOnly);

} // namespace

int main(int argc, char** argv) {
    // Keep the user's own defaults out of the run.
    QTemporaryDir home;
    // The temporary directory lives until main returns, so the defaults file stays in place for
    // every benchmark and is removed with the directory afterwards.
    kivo::UserDefaults::useFile(home.filePath(QStringLiteral("defaults.json")));
    benchmark::Initialize(&argc, argv);
    // An argument the library does not know ends the run with status 1 before any benchmark
    // starts.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
