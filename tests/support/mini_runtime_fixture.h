#pragma once

#include "platform/fake_clipboard_text.h"
#include "services/mini_programs/mini_bridge.h"
#include "services/mini_programs/mini_runtime.h"
#include "services/mini_programs/mini_web_page.h"
#include "support/mini_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QWebEnginePage>

#include <functional>
#include <memory>
#include <optional>

namespace kivo::test {

// Stands in for the runtime window: records the title and close requests,
// and answers the page's dialogs as the test says (or keeps them open until
// the test answers).
struct FakeBridgeHost : MiniBridgeHost {
    QStringList titles;
    int closes = 0;
    QList<Modal> modals;
    QList<QStringList> sheets;
    QStringList clipboardAsks;
    // Answered at once when set; otherwise kept in the pending callbacks.
    std::optional<bool> modalAnswer = true;
    std::optional<std::optional<int>> sheetAnswer = std::optional<int>(0);
    std::optional<bool> clipboardAnswer = true;
    std::function<void(bool)> pendingModal;
    std::function<void(std::optional<int>)> pendingSheet;
    std::function<void(bool)> pendingClipboard;
    std::function<void()> onClose;

    void setTitle(const QString& title) override { titles.append(title); }
    void closeProgram() override {
        ++closes;
        if (onClose) onClose();
    }
    void showModal(const Modal& modal, std::function<void(bool)> done) override {
        modals.append(modal);
        if (modalAnswer)
            done(*modalAnswer);
        else
            pendingModal = std::move(done);
    }
    void showActionSheet(const QStringList& items,
                         std::function<void(std::optional<int>)> done) override {
        sheets.append(items);
        if (sheetAnswer)
            done(*sheetAnswer);
        else
            pendingSheet = std::move(done);
    }
    void askClipboardRead(const QString& name, std::function<void(bool)> done) override {
        clipboardAsks.append(name);
        if (clipboardAnswer)
            done(*clipboardAnswer);
        else
            pendingClipboard = std::move(done);
    }
};

// A page that records every reply it receives in window.replies.
inline QByteArray recordingPage(const QByteArray& body = {}) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><script>"
           "window.replies=[];document.addEventListener('MiniCallback',"
           "function(e){window.replies.push(e.detail);});</script></head><body>" +
           body + "</body></html>";
}

// One mini program's runtime (page and bridge) over a package installed in
// a private home, with the local server as the API server.
struct MiniRuntimeFixture : MiniFixture {
    static constexpr int kWait = 30000;

    FakeBridgeHost host;
    std::shared_ptr<FakeClipboardText> clipboard = std::make_shared<FakeClipboardText>();
    MiniCurrentUser user{10001, QStringLiteral("演示用户"), QStringLiteral("/avatars/1.png")};
    qint64 now = 1'700'000'000'123;
    MiniNetworkLimits limits;
    std::chrono::milliseconds pageLoadTimeout{60'000};
    std::unique_ptr<MiniRuntime> runtime;

    MiniRuntimeEnvironment environment() {
        MiniRuntimeEnvironment environment;
        environment.currentUser = [this] { return user; };
        environment.clipboard = clipboard;
        environment.nowMs = [this] { return now; };
        environment.network = limits;
        environment.pageLoadTimeout = pageLoadTimeout;
        return environment;
    }

    // Installs the entries as the app's package and opens it at pagePath,
    // waiting until the page has loaded.
    bool open(const QString& appId, const QList<fakezorq::ZipEntry>& entries,
              const std::optional<QString>& pagePath = std::nullopt) {
        const QString root = MiniPackageManager::install(fakezorq::makeZip(entries), appId, 1);
        MiniProgramItem app;
        app.appId = appId;
        app.name = QStringLiteral("测试程序");
        runtime = std::make_unique<MiniRuntime>(MiniRuntimeLaunch{app, root, pagePath},
                                                std::make_unique<MiniWebPage>(appId, root),
                                                environment(), host);
        QSignalSpy loaded(page(), &QWebEnginePage::loadFinished);
        runtime->start();
        return loaded.wait(kWait) && loaded.first().first().toBool();
    }

    QWebEnginePage* page() const { return qobject_cast<MiniWebPage*>(&runtime->page())->webPage(); }
    MiniBridge& bridge() const { return runtime->bridge(); }

    // Runs a script in the page and gives its value.
    QVariant js(const QString& script) const {
        std::optional<QVariant> result;
        page()->runJavaScript(script, [&result](const QVariant& value) { result = value; });
        if (!QTest::qWaitFor([&] { return result.has_value(); }, kWait)) return {};
        return *result;
    }

    // Posts a call as the page would and waits for its reply; nothing when
    // none came within waitMs.
    std::optional<QJsonObject> call(const QJsonObject& body, int waitMs = kWait) const {
        const QString id = body.value(QStringLiteral("id")).toString();
        post(QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact)), false);
        return replyTo(id, waitMs);
    }
    std::optional<QJsonObject> call(const QString& api, const QJsonObject& options = {},
                                    const QString& id = QStringLiteral("c1")) const {
        return call(QJsonObject{{"api", api}, {"id", id}, {"options", options}});
    }
    // Posts a text (asText) or a literal value through MiniNative.invoke.
    void post(const QString& text, bool asText) const {
        const QString argument =
            asText
                ? QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact))
                      .mid(1)
                      .chopped(1)
                : text;
        js(QStringLiteral("MiniNative.invoke(") + argument + u')');
    }
    // The reply the page received for id, waiting up to waitMs.
    std::optional<QJsonObject> replyTo(const QString& id, int waitMs = kWait) const {
        const QString script =
            QStringLiteral("JSON.stringify(window.replies.filter(function(r){return r.id===%1;}))")
                .arg(QString::fromUtf8(QJsonDocument(QJsonArray{id})
                                           .toJson(QJsonDocument::Compact)
                                           .mid(1)
                                           .chopped(1)));
        std::optional<QJsonObject> found;
        (void)QTest::qWaitFor(
            [&] {
                const QJsonArray replies =
                    QJsonDocument::fromJson(js(script).toString().toUtf8()).array();
                if (!replies.isEmpty()) found = replies.first().toObject();
                return found.has_value();
            },
            waitMs);
        return found;
    }
    int replyCount() const { return js(QStringLiteral("window.replies.length")).toInt(); }
    QString path() const { return page()->url().path(); }
};

} // namespace kivo::test
