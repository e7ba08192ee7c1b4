// Scrolling the open chat: GUI-thread time to lay out and paint one screen of
// message bodies, for a chat of 10,000 mixed media messages against one of
// 10,000 text messages. Pictures come from the remote-picture loader over
// loopback and are decoded on the thread pool before the timing starts; the
// timed loop only looks them up, as a row does once its picture has arrived.

#include "services/avatars/remote_picture_loader.h"
#include "views/chat/bubbles/body_paint.h"
#include "views/chat/bubbles/message_body.h"
#include "widget_bench_main.h"

#include <fakezorq/fake_zorq.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QEventLoop>
#include <QImage>
#include <QJsonDocument>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace {

using namespace kivo;

// Length of each chat. paintScreen takes row indices modulo this value, so scrolling wraps back to
// the first message and never runs out.
constexpr int kMessages = 10'000;
// picture(i) takes i % kPictures, so all 10,000 messages share these 50 addresses.
constexpr int kPictures = 50;
// paintScreen keeps adding rows until their tops pass this height.
constexpr QSize kScreen(520, 800);
constexpr int kRowGap = 10;

// When ct is 1 and the content has a "text" key, the body is that plain string. Otherwise it is
// the whole content object serialised as compact JSON. Every text-chat row takes the first branch,
// while the ct 1 row built in case 7 has no "text" key and so gets JSON.
ChatMessage make(qint64 mid, qint64 ct, const QJsonObject& content) {
    QJsonObject object{{"mid", mid}, {"t", "2025-03-01 12:00:00"}, {"ct", ct}, {"uid", mid % 3}};
    object.insert("c",
                  ct == 1 && content.contains("text")
                      ? content.value("text").toString()
                      : QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact)));
    return *ChatMessage::from(object);
}

// The hue is seed * 37 % 360, so nearby seeds get different colours: seed 1 gives 37, and seed 10
// gives 370 % 360 = 10.
QByteArray png(int w, int h, int seed) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(seed * 37 % 360, 160, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A single set shared by every benchmark in the process: a temporary home, the fake server, the
// loader, and the two chats.
struct World {
    QTemporaryDir home;
    std::unique_ptr<fakezorq::FakeZorq> server;
    std::unique_ptr<RemotePictureLoader> loader;
    QList<ChatMessage> media;
    QList<ChatMessage> texts;

    // For example, i = 123 gives /p/23.png, resolved against the fake server's base address.
    QString picture(int i) const {
        return server->baseUrl()
            .resolved(QUrl(QStringLiteral("/p/%1.png").arg(i % kPictures)))
            .toString();
    }

    World() {
        // Set before the server and loader are created, so the standard data and cache locations
        // looked up afterwards fall inside the temporary directory.
        qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
        qputenv("XDG_CACHE_HOME", home.filePath("cache").toUtf8());
        server = std::make_unique<fakezorq::FakeZorq>();
        server->start();
        // Every picture is served with status 200 as a 1200 by 900 PNG.
        for (int i = 0; i < kPictures; ++i)
            server->setReply(QStringLiteral("/p/%1.png").arg(i),
                             fakezorq::Reply::raw(200, png(1200, 900, i), "image/png"));
        loader = std::make_unique<RemotePictureLoader>();
        // Both chats give message i the mid i + 1. The text chat is all ct 1 plain text, while the
        // media chat cycles through twelve shapes by i % 12. Four of these shapes (cases 0, 1, 3
        // and the default) point at a server picture.
        for (int i = 0; i < kMessages; ++i) {
            const QString text = QStringLiteral("第 %1 条消息：明天上午十点在三楼会议室开会，"
                                                "记得带上季度报告。")
                                     .arg(i);
            texts.append(make(i + 1, 1, {{"text", text}}));
            switch (i % 12) {
            case 0:
                media.append(make(i + 1, 6, {{"url", picture(i)}}));
                break;
            case 1:
                media.append(
                    make(i + 1, 15, {{"emotion", picture(i)}, {"width", 240}, {"height", 180}}));
                break;
            case 2:
                media.append(
                    make(i + 1, 4, {{"url", "https://r.example/v.amr"}, {"seconds", i % 60}}));
                break;
            case 3:
                media.append(
                    make(i + 1, 5, {{"url", "https://r.example/v.mp4"}, {"coverurl", picture(i)}}));
                break;
            case 4:
                media.append(make(
                    i + 1, 3,
                    {{"url", "https://r.example/f"}, {"filename", "报告.pdf"}, {"size", 123456}}));
                break;
            case 5:
                media.append(make(i + 1, 12, {{"text", "恭喜发财"}, {"mode", 2}}));
                break;
            case 6:
                media.append(make(i + 1, 16, {{"amount", 8800}, {"status", 1}}));
                break;
            case 7:
                media.append(make(i + 1, 1,
                                  {{"groupRelay", true},
                                   {"relayid", QString::number(i)},
                                   {"title", "午饭"},
                                   {"example", "1. 张三"},
                                   {"itemCount", 3}}));
                break;
            case 8:
                media.append(make(i + 1, 14,
                                  {{"title", "人民广场"},
                                   {"address", "上海市黄浦区"},
                                   {"lat", 31.2},
                                   {"lng", 121.4}}));
                break;
            case 9:
                media.append(make(i + 1, 11, {{"duration", 65000}}));
                break;
            case 10:
                media.append(
                    make(i + 1, 17,
                         {{"title", "聊天记录"}, {"summary", "张三：好\n李四：行"}, {"count", 2}}));
                break;
            default:
                media.append(make(
                    i + 1, 9, {{"bizname", "Kivo"}, {"bizavatar", picture(i)}, {"cardtype", 4}}));
                break;
            }
        }
    }
};

// A function-local static, built on the first call. Callers reach it outside the timed loops, so
// building it is never timed.
World& world() {
    static World w;
    return w;
}

// The delegate's own text body, as a stand-in: wrapped plain text.
QSize textSize(const ChatMessage& m, int width) {
    const QFont font = BodyPaint::font(14);
    const QStringList lines = BodyPaint::wrapped(m.c.value_or(QString()), font, width, 1000);
    return {width, int(lines.size()) * BodyPaint::lineHeight(font)};
}
// Wraps the text with the same font and width as textSize, so the painted lines fill exactly the
// rectangle that was measured.
void paintText(QPainter* p, const QRect& rect, const ChatMessage& m) {
    const QFont font = BodyPaint::font(14);
    BodyPaint::drawLines(p, rect.topLeft(),
                         BodyPaint::wrapped(m.c.value_or(QString()), font, rect.width(), 1000),
                         font, Qt::black);
}

// Paints the screen that starts at row `first`; returns the next screen's row.
int paintScreen(QImage& screen, const QList<ChatMessage>& rows, int first) {
    QPainter painter(&screen);
    screen.fill(Qt::white);
    BodyContext context;
    // The shared loader, so painting only looks up pictures that warmPictures has already fetched.
    context.pictures = world().loader.get();
    context.maxWidth = 360;
    int y = 0;
    int row = first;
    // Rows are stacked from y = 0 until the next top would reach the screen height, and the last
    // row may run past the bottom. The return value is the first row not painted. For example,
    // rows 60 px tall plus the 10 px gap advance 70 px each, so 12 rows are painted and first + 12
    // is returned.
    while (y < kScreen.height()) {
        // The modulo means rows must hold at least kMessages entries.
        const ChatMessage& m = rows[row % kMessages];
        context.rowKey = row;
        context.isMine = row % 2;
        // A null result means no registered body, so the row falls back to the plain wrapped text.
        const MessageBody* body = messageBodyFor(m);
        const QSize size = body ? body->sizeFor(m, context) : textSize(m, context.maxWidth);
        const QRect rect(QPoint(80, y), size);
        if (body)
            body->paint(&painter, rect, m, context);
        else
            paintText(&painter, rect, m);
        y += size.height() + kRowGap;
        ++row;
    }
    return row;
}

// Every picture asked for and decoded before the timing starts.
void warmPictures() {
    QImage screen(kScreen, QImage::Format_ARGB32_Premultiplied);
    QEventLoop loop;
    QTimer idle;
    idle.setSingleShot(true);
    QObject::connect(&idle, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(world().loader.get(), &RemotePictureLoader::picturesArrived, &loop,
                     [&idle] { idle.start(500); });
    for (int round = 0; round < 3; ++round) {
        for (int row = 0; row < 12 * kPictures;)
            row = paintScreen(screen, world().media, row);
        idle.start(3000);
        loop.exec();
    }
}

void scroll(benchmark::State& state, const QList<ChatMessage>& rows) {
    QImage screen(kScreen, QImage::Format_ARGB32_Premultiplied);
    int row = 0;
    for (auto _ : state) {
        row = paintScreen(screen, rows, row);
        benchmark::DoNotOptimize(screen.constBits());
    }
}

void BM_ScrollMediaChat(benchmark::State& state) {
    // The comma expression runs warmPictures once per process, even though the benchmark function
    // is called for several runs.
    static const bool warmed = (warmPictures(), true);
    benchmark::DoNotOptimize(warmed);
    scroll(state, world().media);
    // How many of the pictures were decoded before the timing: all of them.
    int decoded = 0;
    // Counts how many of the 50 addresses have a known natural size after the run.
    for (int i = 0; i < kPictures; ++i)
        decoded += world().loader->naturalSize(QUrl(world().picture(i))).has_value();
    state.counters["pictures"] = decoded;
}
BENCHMARK(BM_ScrollMediaChat)->Unit(benchmark::kMicrosecond);

// world() is evaluated before the timed loop, so building the world when this benchmark runs alone
// is not timed. Nothing is warmed, because the text rows ask for no pictures.
void BM_ScrollTextChat(benchmark::State& state) {
    scroll(state, world().texts);
}
BENCHMARK(BM_ScrollTextChat)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return kivo::bench::runWidgetBenchmarks(argc, argv);
}
