// The sticker entry rule: what a tile shows and what its tap sends, for a
// favourite and for a pack sticker, present-but-empty fields included.

#include "config/app_config.h"
#include "models/stickers/sticker_entry.h"
#include "settings/user_defaults.h"
#include "support/test_env.h"

#include <QTest>

using namespace kivo;

namespace {

// init stores this base with a trailing slash; the expected addresses show a single slash between
// base and path, whether the path starts with one or not.
const QString kRes = QStringLiteral("https://res.example");

std::optional<QString> field(const QString& text) {
    if (text == u"<none>") return std::nullopt;
    return text;
}

QString shown(const std::optional<QUrl>& url) {
    return url ? url->toString() : QStringLiteral("<none>");
}

} // namespace

class TestStickerEntry : public QObject {
    Q_OBJECT
    test::TestEnvironment m_env;

private Q_SLOTS:
    // Defaults are reset before each test, then the resource target is set so that every relative
    // path resolves against kRes.
    void init() {
        m_env.resetDefaults();
        UserDefaults::setValue(QString::fromLatin1(AppConfig::kResTargetKey), kRes + u'/');
    }

    void packSticker_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("thumb");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("emotion");
        // The tile shows the thumb when there is one, but a tap sends the file path.
        QTest::newRow("both") << "/f.png"
                              << "/t.png" << kRes + "/t.png"
                              << "/f.png";
        QTest::newRow("file only") << "/f.png"
                                   << "<none>" << kRes + "/f.png"
                                   << "/f.png";
        QTest::newRow("thumb only") << "<none>"
                                    << "t.png" << kRes + "/t.png"
                                    << "t.png";
        // A present but empty thumb is still chosen over the file, so no url is shown even though
        // the file is still sent.
        QTest::newRow("empty thumb shows the placeholder, sends the file") << "/f.png"
                                                                           << ""
                                                                           << "<none>"
                                                                           << "/f.png";
        // An empty file path is still chosen for sending, which leaves nothing sendable even
        // though the thumb shows.
        QTest::newRow("empty file is still sent over the thumb") << ""
                                                                 << "/t.png" << kRes + "/t.png"
                                                                 << "";
        QTest::newRow("neither") << "<none>"
                                 << "<none>"
                                 << "<none>"
                                 << "";
        // A full address is used as given and is not joined to the resource base.
        QTest::newRow("full address kept") << "https://cdn.example/f.gif"
                                           << "<none>"
                                           << "https://cdn.example/f.gif"
                                           << "https://cdn.example/f.gif";
    }
    void packSticker() {
        QFETCH(QString, file);
        QFETCH(QString, thumb);
        QFETCH(QString, url);
        QFETCH(QString, emotion);
        EmjItem item;
        item.id = 1;
        item.fileURL = field(file);
        item.thumbURL = field(thumb);
        item.width = 240;
        item.height = 180;
        const StickerEntry entry = StickerEntry::of(item);
        QCOMPARE(shown(entry.url), url);
        QCOMPARE(entry.emotion, emotion);
        // Whether the entry can be sent follows only from whether its emotion text is empty.
        QCOMPARE(entry.sendable(), !emotion.isEmpty());
        // Sizes go through unscaled.
        QCOMPARE(entry.w, 240);
        QCOMPARE(entry.h, 180);
    }

    void favouriteSendsItsOwnPath() {
        CollectEmotion emotion;
        emotion.id = 7;
        emotion.url = QStringLiteral("upload/e.png");
        emotion.width = 96;
        emotion.height = 64;
        const StickerEntry entry = StickerEntry::of(emotion);
        // A favourite shows its own path joined to the base and sends the relative path unchanged.
        QCOMPARE(shown(entry.url), kRes + QStringLiteral("/upload/e.png"));
        QCOMPARE(entry.emotion, QStringLiteral("upload/e.png"));
        QCOMPARE(entry.w, 96);
        QCOMPARE(entry.h, 64);
    }
};

QTEST_GUILESS_MAIN(TestStickerEntry)
#include "test_sticker_entry.moc"
