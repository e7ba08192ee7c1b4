#pragma once

#include "views/common/web_views.h"

#include <QString>

namespace kivo {

// The web engine, as a module beside the program that is loaded when the
// first web page is needed (a call, a mini program, an article) and never
// at start-up: the engine's libraries, and Qt Quick and QML which only it
// uses, cost tens of MiB the moment they are loaded. Where the module
// cannot be loaded, each feature fails as it does when the engine cannot
// start: a call's page does not load, a mini program and an HTML article
// say so in their place.
class WebEngineModule : public WebViews {
public:
    static constexpr const char* kFileName = "kivo_web_engine.so";

    // path: the module's file; by default beside the program.
    explicit WebEngineModule(QString path = defaultPath());

    static QString defaultPath();

    // Whether the module is loaded; it stays loaded for the run.
    bool isLoaded() const { return m_engine != nullptr; }
    // Why the module could not be loaded; empty until it was tried.
    QString failure() const { return m_failure; }

    std::unique_ptr<CallPage> makeCallPage() override;
    std::unique_ptr<MiniPage> makeMiniPage(const QString& appId,
                                           const QString& packageRoot) override;
    QWidget* makeCallView(CallPage& page, QWidget* parent) override;
    QWidget* makeMiniView(MiniPage& page, QWidget* parent) override;
    ArticleDocumentView* makeArticleDocument(QWidget* parent) override;
    QWidget* makeArticleFragment(const QString& html, const std::optional<QUrl>& coverURL,
                                 double initialHeight, QWidget* parent) override;

private:
    // The module's views, loading it the first time; null where it cannot
    // be loaded (tried once).
    WebViews* engine();

    QString m_path;
    bool m_tried = false;
    WebViews* m_engine = nullptr;
    QString m_failure;
};

} // namespace kivo
