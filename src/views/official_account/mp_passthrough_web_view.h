#pragma once

#include <QWebEngineView>

namespace kivo {

class ArticleWebPage;

// A web view that never scrolls itself: the scroll wheel over it moves the
// scroll area around it, so that a long article scrolls as one column.
class MpPassthroughWebView : public QWebEngineView {
    Q_OBJECT
public:
    explicit MpPassthroughWebView(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Hands a wheel event to the nearest scroll area around the view;
    // without one the event is dropped.
    void passOn(QEvent* event);
};

} // namespace kivo
