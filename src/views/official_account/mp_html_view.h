#pragma once

// An HTML fragment of an article inside the native column, at the height of
// its content: the view measures the loaded page (from the application's
// own script world, since page scripts never run) when the load ends, after
// 80, 320, 400 and 900 ms, and whenever the page's content size changes
// (a picture arrived), and takes each measure through applyHeight. It never
// scrolls itself; the wheel moves the column. The fragment leaves its
// background bare, and the page paints it in the colour the view's own
// background role has, so that it sits on the column without a seam.

#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <optional>

namespace kivo {

class ArticleWebPage;
class MpPassthroughWebView;

class MpHTMLView : public QWidget {
    Q_OBJECT
public:
    MpHTMLView(const QString& html, const std::optional<QUrl>& coverURL, double initialHeight,
               QWidget* parent = nullptr);

    // Loads the fragment unless it is the one loaded (same text and cover).
    void setContent(const QString& html, const std::optional<QUrl>& coverURL);
    double contentHeight() const { return m_height; }
    // Takes a reported height, later on the main thread: rounded up, padded
    // and bounded, and only when it moves by more than 1.5.
    void applyHeight(const QVariant& reported);

    ArticleWebPage* page() const { return m_page; }
    MpPassthroughWebView* webView() const { return m_view; }
    // Documents loaded so far, for tests.
    int loadCount() const { return m_loads; }

Q_SIGNALS:
    void contentHeightChanged(double height);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void matchBackdrop();
    void probe(const QString& script);
    void setHeight(double height);

    MpPassthroughWebView* m_view = nullptr;
    ArticleWebPage* m_page = nullptr;
    QString m_loadedKey;
    double m_height = 0;
    int m_loads = 0;
};

} // namespace kivo
