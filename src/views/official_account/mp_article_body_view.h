#pragma once

// The body of an article in the reader's native column, drawn from its
// plan: an audio or video link, one picture, a self-sizing HTML fragment,
// or prose with the cover and the body's pictures. It fetches nothing but
// its pictures; its links go to the desktop (http and https only).

#include "models/official_accounts/mp_article_body_plan.h"

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;

namespace kivo {

class WebViews;

class MpArticleBodyView : public QWidget {
    Q_OBJECT
public:
    // web: the web engine's views, which show an HTML body; null: none.
    MpArticleBodyView(const MpArticleBodyPlan& plan, double htmlHeight, WebViews* web,
                      QWidget* parent = nullptr);

    const MpArticleBodyPlan& plan() const { return m_plan; }
    // The pieces, for tests: the media link, the fragment, the prose, the
    // placeholder, and the pictures' boxes.
    QPushButton* mediaLink() const { return m_mediaLink; }
    QWidget* htmlView() const { return m_html; }
    QLabel* proseLabel() const { return m_prose; }
    QLabel* placeholderLabel() const { return m_placeholder; }
    QList<QWidget*> pictureBoxes() const { return m_pictures; }

    // Shown in place of an HTML body where the web engine cannot start.
    static inline const QString kNoWebEngineText =
        QStringLiteral("网页文章无法显示：以 root 身份运行且未关闭沙盒时，网页引擎无法启动");
    // Shown there where the web engine's module could not be loaded.
    static inline const QString kNoWebModuleText =
        QStringLiteral("网页文章无法显示：网页引擎无法加载");

    // Opens a link of the body: http and https only.
    static bool openLink(const QUrl& url);

private:
    void addMediaLink(const QString& text, const QString& symbol, const QUrl& url);
    void addCover(const QUrl& url);
    void addContentImage(const QUrl& url);
    void addText(const QString& text, int size, const QColor& colour, bool selectable);

    MpArticleBodyPlan m_plan;
    QPushButton* m_mediaLink = nullptr;
    QWidget* m_html = nullptr;
    QLabel* m_prose = nullptr;
    QLabel* m_placeholder = nullptr;
    QList<QWidget*> m_pictures;
};

} // namespace kivo
