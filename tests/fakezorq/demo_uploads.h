#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

namespace fakezorq {

class FakeZorq;
struct RecordedRequest;

// The generic file upload of the demo world ("/upload/file"): a multipart
// body read as it streams in, its file part counted and, up to a limit,
// kept and served back at the address the answer gives. Nothing of the body
// is buffered beyond one network read and one part head.
class DemoUploads {
public:
    using ViewerOf = std::function<std::optional<qint64>(const RecordedRequest&)>;

    static constexpr const char* kPath = "/myzorq/upload/file";
    // Where kept files are served: <prefix><n>/<file name>.
    static constexpr const char* kServedPrefix = "/demo/uploads/";

    struct Upload {
        qint64 viewer = 0;
        QString fieldName;             // the file part's name
        QString fileName;              // as the part named it
        QByteArray contentType;        // the file part's type
        qint64 size = 0;               // bytes of the file part
        QMap<QString, QString> fields; // the text parts
        QString url;                   // the served address; empty when not kept
        bool complete = false;         // the body ended with its closing boundary
    };

    void install(FakeZorq& http, ViewerOf viewerOf);

    // Files above this size are counted and dropped (not served).
    void setKeepLimit(qint64 bytes) { m_keepLimit = bytes; }
    qint64 keepLimit() const { return m_keepLimit; }

    const QList<Upload>& uploads() const { return m_uploads; }

private:
    class Sink;
    friend class Sink;

    FakeZorq* m_http = nullptr;
    ViewerOf m_viewerOf;
    QList<Upload> m_uploads;
    qint64 m_keepLimit = 64LL * 1024 * 1024;
};

} // namespace fakezorq
