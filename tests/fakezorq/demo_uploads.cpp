/*
 * Parses multipart uploads as they stream in and serves back the files it keeps. install registers
 * a streamed handler that picks a sink per request: a RefusingSink for an unknown sender or a
 * missing boundary, otherwise a Sink. The Sink moves from preamble through head and body, part
 * after part, to done, searching m_carry for the delimiter and giving body bytes to the current
 * part. Its finish records an Upload in the owner's list and, when the file stayed within the keep
 * limit, serves its bytes under kServedPrefix.
 */
#include "fakezorq/demo_uploads.h"

#include "fakezorq/fake_zorq.h"

#include <QJsonObject>
#include <QMimeDatabase>
#include <QUrl>

namespace fakezorq {

namespace {

// A part head longer than this is refused as malformed.
constexpr qsizetype kMaxPartHead = 16 * 1024;
// Text fields are kept up to this size each.
constexpr qsizetype kMaxFieldText = 64 * 1024;

// The 9 skips "boundary="; `multipart/form-data; boundary="abc"; x=1` gives abc.
QByteArray boundaryOf(const QByteArray& contentType) {
    const qsizetype at = contentType.indexOf("boundary=");
    if (at < 0) return {};
    QByteArray boundary = contentType.mid(at + 9);
    const qsizetype end = boundary.indexOf(';');
    if (end >= 0) boundary.truncate(end);
    boundary = boundary.trimmed();
    if (boundary.startsWith('"') && boundary.endsWith('"') && boundary.size() >= 2)
        boundary = boundary.mid(1, boundary.size() - 2);
    return boundary;
}

// The value of `key="..."` in a Content-Disposition header.
std::optional<QString> dispositionParam(const QByteArray& header, const QByteArray& key) {
    // Only quoted values are found. In `form-data; filename="a"; name="f"` the first `name="` sits
    // inside filename after an e, so it is skipped and the later one gives f.
    const QByteArray marker = key + "=\"";
    qsizetype at = 0;
    while ((at = header.indexOf(marker, at)) >= 0) {
        // "name" must not match the tail of "filename".
        if (at == 0 || header.at(at - 1) == ' ' || header.at(at - 1) == ';') {
            const qsizetype start = at + marker.size();
            const qsizetype end = header.indexOf('"', start);
            // A value whose quote is never closed counts as absent.
            if (end < 0) return std::nullopt;
            return QString::fromUtf8(header.mid(start, end - start));
        }
        at += marker.size();
    }
    return std::nullopt;
}

// Drops a body it will not read and answers with a refusal.
class RefusingSink : public BodySink {
public:
    // Takes every body byte and keeps none, then gives the stored refusal.
    explicit RefusingSink(Reply reply)
        : m_reply(std::move(reply)) {}
    void consume(QByteArrayView) override {}
    Reply finish(const RecordedRequest&) override { return m_reply; }

private:
    Reply m_reply;
};

} // namespace

// Reads a multipart body as it arrives: it holds only the bytes that might
// still be the start of a boundary, plus one part head.
class DemoUploads::Sink : public BodySink {
public:
    // The carry starts with "\r\n", so a body that opens with "--boundary" matches the delimiter
    // at once.
    Sink(DemoUploads& owner, QByteArray boundary, qint64 viewer)
        : m_owner(owner)
        // The first boundary follows no line break; one is assumed before it.
        , m_delimiter("\r\n--" + boundary)
        , m_carry("\r\n") {
        m_upload.viewer = viewer;
    }

    void consume(QByteArrayView bytes) override {
        // Bytes after a failure or after the closing boundary are ignored.
        if (m_failed || m_state == State::done) return;
        m_carry.append(bytes.data(), bytes.size());
        process();
    }

    Reply finish(const RecordedRequest&) override {
        // Fails when parsing failed, the closing boundary never came, or no part carried a file
        // name.
        if (m_failed || m_state != State::done || m_upload.fileName.isEmpty())
            return Reply::failure(QStringLiteral("上传失败"));
        m_upload.complete = true;
        const qsizetype index = m_owner.m_uploads.size();
        // The first recorded upload is served at /demo/uploads/1/<name>, with the name
        // percent-encoded, so "a b.txt" becomes a%20b.txt.
        if (m_keep) {
            const QString path = QString::fromLatin1(kServedPrefix) + QString::number(index + 1) +
                                 u'/' +
                                 QString::fromUtf8(QUrl::toPercentEncoding(m_upload.fileName));
            QByteArray type = m_upload.contentType;
            // A missing or generic type is guessed from the file name's extension.
            if (type.isEmpty() || type == "application/octet-stream")
                type = QMimeDatabase()
                           .mimeTypeForFile(m_upload.fileName, QMimeDatabase::MatchExtension)
                           .name()
                           .toUtf8();
            m_owner.m_http->setReply(path, Reply::raw(200, m_kept, type));
            m_upload.url = m_owner.m_http->baseUrl().toString() + path;
        }
        m_owner.m_uploads.append(m_upload);
        // A file that was not kept is answered with its size alone.
        if (m_upload.url.isEmpty()) return Reply::success(QJsonObject{{"size", m_upload.size}});
        return Reply::success(QJsonObject{{"url", m_upload.url}, {"size", m_upload.size}});
    }

private:
    enum class State { preamble, head, body, done };

    void process() {
        while (!m_failed && m_state != State::done) {
            if (m_state == State::preamble || m_state == State::body) {
                const qsizetype at = m_carry.indexOf(m_delimiter);
                if (at < 0) {
                    // Keep what could still be the start of the delimiter.
                    const qsizetype safe = m_carry.size() - (m_delimiter.size() - 1);
                    if (safe > 0) {
                        if (m_state == State::body) takeBody(QByteArrayView(m_carry).first(safe));
                        m_carry.remove(0, safe);
                    }
                    return;
                }
                if (m_state == State::body) takeBody(QByteArrayView(m_carry).first(at));
                // The delimiter's line ends with "\r\n", or "--" closes the body.
                if (m_carry.size() < at + m_delimiter.size() + 2) {
                    // Bytes before the delimiter have already gone to the part, so they are
                    // dropped to avoid taking them twice when more data arrives.
                    m_carry.remove(0, at);
                    return;
                }
                const QByteArray tail = m_carry.mid(at + m_delimiter.size(), 2);
                m_carry.remove(0, at + m_delimiter.size() + 2);
                if (m_state == State::body) endPart();
                if (tail == "--") {
                    m_state = State::done;
                    m_carry.clear();
                    return;
                }
                // Anything else after a delimiter counts as a malformed body.
                if (tail != "\r\n") {
                    m_failed = true;
                    return;
                }
                m_state = State::head;
            }
            if (m_state == State::head) {
                const qsizetype end = m_carry.indexOf("\r\n\r\n");
                if (end < 0) {
                    // A head still without its blank line after 16 KiB fails the upload.
                    if (m_carry.size() > kMaxPartHead) m_failed = true;
                    return;
                }
                beginPart(m_carry.left(end));
                // The part's data starts here; the next delimiter ends it.
                m_carry.remove(0, end + 4);
                m_state = State::body;
            }
        }
    }

    // Resets the per-part state. Only a part with a file name replaces the upload's file fields,
    // so if there are several file parts the last one wins.
    void beginPart(const QByteArray& head) {
        m_partName.clear();
        m_partFile.reset();
        m_partType.clear();
        m_partText.clear();
        // Splitting on \n and trimming drops the \r; lines with no colon, or one at the start, are
        // skipped.
        for (const QByteArray& rawLine : head.split('\n')) {
            const QByteArray line = rawLine.trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0) continue;
            const QByteArray key = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (key == "content-disposition") {
                m_partName = dispositionParam(value, "name").value_or(QString());
                m_partFile = dispositionParam(value, "filename");
            } else if (key == "content-type") {
                m_partType = value;
            }
        }
        if (m_partFile) {
            m_upload.fieldName = m_partName;
            m_upload.fileName = *m_partFile;
            m_upload.contentType = m_partType;
            m_upload.size = 0;
            m_kept.clear();
            m_keep = true;
        }
    }

    void takeBody(QByteArrayView bytes) {
        if (bytes.isEmpty()) return;
        // A text chunk that would take the field past 64 KiB is skipped whole.
        if (!m_partFile) {
            if (m_partText.size() + bytes.size() <= kMaxFieldText)
                m_partText.append(bytes.data(), bytes.size());
            return;
        }
        // The size counts every byte even when nothing is kept. With a limit of 10 and two chunks
        // of 6 bytes, the total reaches 12, so the kept bytes are dropped and keeping stays off
        // for this file.
        m_upload.size += bytes.size();
        if (m_keep && m_upload.size <= m_owner.m_keepLimit) {
            m_kept.append(bytes.data(), bytes.size());
        } else {
            m_keep = false;
            m_kept.clear();
        }
    }

    void endPart() {
        // Text parts are stored by name, and a repeated name overwrites the earlier value; file
        // parts are recorded in finish.
        if (!m_partFile) m_upload.fields.insert(m_partName, QString::fromUtf8(m_partText));
    }

    DemoUploads& m_owner;
    const QByteArray m_delimiter;
    // Unread bytes: a possible start of the delimiter, or the head being gathered.
    QByteArray m_carry;
    State m_state = State::preamble;
    bool m_failed = false;
    QString m_partName;
    std::optional<QString> m_partFile;
    QByteArray m_partType;
    QByteArray m_partText;
    QByteArray m_kept;
    // Turns false for good once the file passes the keep limit.
    bool m_keep = false;
    Upload m_upload;
};

void DemoUploads::install(FakeZorq& http, ViewerOf viewerOf) {
    // Kept for Sink::finish, which serves the kept files through this server.
    m_http = &http;
    m_viewerOf = std::move(viewerOf);
    http.setStreamedHandler(
        QString::fromLatin1(kPath),
        [this](const RecordedRequest& head) -> std::unique_ptr<BodySink> {
            const QByteArray boundary = boundaryOf(head.header("Content-Type"));
            // With no viewerOf set, every upload is refused as not signed in.
            const std::optional<qint64> viewer = m_viewerOf ? m_viewerOf(head) : std::nullopt;
            if (!viewer)
                return std::make_unique<RefusingSink>(
                    Reply::envelope(false, 1001, QStringLiteral("未登录")));
            if (boundary.isEmpty())
                return std::make_unique<RefusingSink>(Reply::failure(QStringLiteral("上传失败")));
            return std::make_unique<Sink>(*this, boundary, *viewer);
        });
}

} // namespace fakezorq
