#include "network/im_frame.h"

#include "json/json_text.h"
#include "network/gzip.h"
#include "network/json_dictionary.h"
#include "util/api_error.h"
#include "util/log.h"
#include "util/text_util.h"

#include <algorithm>

namespace kivo {

namespace {
constexpr qsizetype kHeadLength = 5;
constexpr qsizetype kSnippetLength = 80;
// Enough bytes for five (or eighty) characters of any ordinary text.
constexpr qsizetype kHeadProbeBytes = 256;
constexpr qsizetype kSnippetProbeBytes = 1024;
constexpr QByteArrayView kUtf8Bom = "\xEF\xBB\xBF";

// The head marks a compressed frame when its two bytes are text holding "x".
// A multi-byte sequence cannot contain 0x78, so both bytes must be ASCII.
bool hasGzipMarker(const QByteArray& bytes) {
    if (bytes.size() < 2) return false;
    const auto a = static_cast<unsigned char>(bytes[0]);
    const auto b = static_cast<unsigned char>(bytes[1]);
    return a < 0x80 && b < 0x80 && (a == 'x' || b == 'x');
}

// A code is an optional sign followed by ASCII digits only.
std::optional<int> parseCode(QStringView head) {
    qsizetype i = 0;
    bool negative = false;
    if (!head.isEmpty() && (head[0] == u'+' || head[0] == u'-')) {
        negative = head[0] == u'-';
        i = 1;
    }
    if (i == head.size()) return {};
    int value = 0;
    for (; i < head.size(); ++i) {
        const char16_t c = head[i].unicode();
        if (c < u'0' || c > u'9') return {};
        value = value * 10 + (c - u'0');
    }
    return negative ? -value : value;
}

// The first five user-perceived characters and their length in bytes, or
// nothing when the text has fewer. Five ASCII bytes followed by ASCII (or by
// nothing) always end on a character boundary, save CR LF, which is one
// character; anything else goes through full segmentation.
struct Head {
    QString text;
    qsizetype bytes = 0;
};

// At most `maxBytes` of UTF-8, cut back to the start of a character.
QByteArrayView utf8Prefix(const QByteArray& data, qsizetype maxBytes) {
    if (data.size() <= maxBytes) return data;
    qsizetype end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(data[end]) & 0xC0) == 0x80)
        --end;
    return QByteArrayView(data.constData(), end);
}

std::optional<Head> readHead(const QByteArray& data) {
    if (data.size() >= kHeadLength) {
        bool plain = true;
        const qsizetype probe = std::min(data.size(), kHeadLength + 1);
        for (qsizetype i = 0; i < probe && plain; ++i) {
            const auto c = static_cast<unsigned char>(data[i]);
            plain = c < 0x80 && c != '\r';
        }
        if (plain) return Head{QString::fromLatin1(data.constData(), kHeadLength), kHeadLength};
    }
    // Only a bounded prefix is segmented: a frame of megabytes is never
    // copied to wide text for its five characters. When the prefix is cut and
    // holds no sixth character, its first five may still grow (one endless run
    // of combining marks); no code looks like that, so the prefix's five
    // stand for the head, which the caller then refuses.
    const QByteArrayView probe = utf8Prefix(data, kHeadProbeBytes);
    const QString text = QString::fromUtf8(probe);
    const QString head = graphemePrefix(text, kHeadLength);
    if (probe.size() == data.size() && graphemeCount(head) < kHeadLength) return {};
    return Head{head, head.toUtf8().size()};
}

} // namespace

std::optional<QJsonObject> parseFrameBody(int code, const QByteArray& bodyBytes) {
    if (auto body = parseJsonText(bodyBytes)) {
        if (auto object = jsonDictionary(*body)) return object;
    }
    logLine(QStringLiteral("[IM] body parse fail cmd=%1 snippet=%2")
                .arg(code)
                .arg(graphemePrefix(QString::fromUtf8(utf8Prefix(bodyBytes, kSnippetProbeBytes)),
                                    kSnippetLength)));
    return {};
}

QByteArray encodeTextFrame(IMCommand command, const std::optional<QJsonObject>& body) {
    QByteArray frame = QByteArray::number(rawValue(command)).rightJustified(kHeadLength, '0');
    if (body) {
        const QByteArray json = writeJson(*body, SlashStyle::Escaped);
        if (isValidUtf8(json)) frame.append(json);
    }
    if (!isValidUtf8(frame)) throw APIError::server(QStringLiteral("WS 编码失败"));
    return frame;
}

IMFrame decodeWSFrame(const QByteArray& bytes, HistoryBodies historyBodies, QString* refusal) {
    const bool inflated = hasGzipMarker(bytes);
    QByteArray data = inflated ? gunzipped(bytes.mid(2), kMaxFrameBytes) : bytes;
    // Both refusals below carry the protocol's one text; the log learns
    // which it was.
    if (const qsizetype bad = firstInvalidUtf8Byte(data); bad >= 0) {
        if (refusal)
            *refusal = QStringLiteral("not UTF-8 text: byte %1 of %2%3 is no part of a character")
                           .arg(bad)
                           .arg(data.size())
                           .arg(inflated ? QStringLiteral(" after inflating") : QString());
        throw APIError::server(QStringLiteral("WS 帧过短"));
    }
    // A byte-order mark is not part of the text, as the platform's UTF-8
    // decoder reads it.
    if (data.startsWith(kUtf8Bom)) data.remove(0, 3);

    const std::optional<Head> head = readHead(data);
    if (!head) {
        if (refusal) *refusal = QStringLiteral("shorter than the five characters of a code");
        throw APIError::server(QStringLiteral("WS 帧过短"));
    }
    const std::optional<int> code = parseCode(head->text);
    if (!code) throw APIError::server(QStringLiteral("WS 命令码无效: ") + head->text);

    IMFrame frame;
    frame.rawCode = *code;
    frame.command = imCommandFromRaw(*code);
    if (head->bytes >= data.size()) return frame;
    const bool page =
        frame.command == IMCommand::friendMsgResp || frame.command == IMCommand::groupMsgResp;
    if (page && historyBodies == HistoryBodies::asText)
        frame.pageText = data.mid(head->bytes);
    else
        frame.body = parseFrameBody(*code, data.mid(head->bytes));
    return frame;
}

} // namespace kivo
