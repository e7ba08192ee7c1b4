#pragma once

#include "services/mini_programs/mini_runtime_types.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;

namespace kivo {

// The bridge's three network calls, "request", "uploadFile" and
// "downloadFile", for one page. They go through a network manager of their
// own that keeps no cookies and sends none of the API client's headers; the
// session cookie goes only to the API server's own origin (scheme, host,
// port), and a redirect away from that origin is not followed while it is
// attached. Answers, uploads and downloads are bounded; at most
// maxInFlight calls run at once, the others wait. Downloads are written to
// private files in the program's own folder, which holds at most
// maxDownloadTotalBytes, and a program can upload only files from there.
// Main thread.
class MiniBridgeNetwork : public QObject {
    Q_OBJECT
public:
    MiniBridgeNetwork(QString appId, MiniNetworkLimits limits, std::function<qint64()> nowMs,
                      QObject* parent = nullptr);
    // Calls still running end without an answer.
    ~MiniBridgeNetwork() override;

    QCoro::Task<MiniCallResult> request(QJsonObject options);
    QCoro::Task<MiniCallResult> upload(QString api, QJsonObject options);
    QCoro::Task<MiniCallResult> download(QString api, QJsonObject options);

    int inFlight() const { return m_inFlight; }

    // The address of a "request" url: http(s) as written, "/path" below the
    // API server's base, anything else below base + "/myzorq/".
    static QString resolveRequestURL(const QString& text);
    // The body of a "request" data value: a text as its UTF-8, an array or
    // object as compact JSON, a number or Boolean as its text ("1"/"0").
    static std::optional<QByteArray> requestBody(const QJsonValue& data);
    // A JSON array or object when the trimmed text is one, else the text as
    // it came.
    static QJsonValue parseResponseJSON(const QString& text);
    // The one-file multipart body; `"`, CR and LF in the names are escaped
    // as %22, %0D and %0A.
    static QByteArray multipartBody(const QByteArray& boundary, const QString& field,
                                    const QString& fileName, const QByteArray& bytes);
    // <media cache>/mini_download, which holds one folder per program.
    static QString downloadRoot();
    // The program's own download folder: the app id reduced to one folder
    // name (as its package's) below downloadRoot().
    static QString downloadFolder(const QString& appId);
    // Whether the URL has the API server's origin.
    static bool isApiOrigin(const QUrl& url);

private:
    struct Exchange;
    struct DownloadSpace;
    // Suspends a call until a slot is free.
    struct SlotWait {
        MiniBridgeNetwork* network;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) {
            network->m_waiting.push_back(waiting);
        }
        void await_resume() const noexcept {}
    };

    QCoro::Task<bool> acquire();
    void release();
    // Sends the request and waits for its end; the body is read in memory up
    // to maxBytes, or streamed into sink, within the room space leaves.
    QCoro::Task<Exchange> exchange(QNetworkRequest request, QByteArray verb, QByteArray body,
                                   qint64 maxBytes, QFile* sink,
                                   std::shared_ptr<DownloadSpace> space = nullptr);

    QString m_downloadFolder;
    MiniNetworkLimits m_limits;
    std::shared_ptr<DownloadSpace> m_space;
    // The files downloads are writing now, which a measure of the folder
    // leaves to their own count.
    QSet<QString> m_writingFiles;
    std::function<qint64()> m_nowMs;
    QNetworkAccessManager* m_network = nullptr;
    QList<QPointer<QNetworkReply>> m_replies;
    std::deque<std::coroutine_handle<>> m_waiting;
    int m_inFlight = 0;
    bool m_closing = false;
};

} // namespace kivo
