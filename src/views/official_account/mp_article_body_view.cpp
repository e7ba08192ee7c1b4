/*
 * Builds an article body once, in the constructor, as a vertical stack of widgets chosen by the
 * plan's kind. Audio and video become a link button plus an optional summary, with video also
 * getting its cover. The image kinds become one fitted picture, and html becomes a web fragment
 * made through WebViews or a placeholder line. Prose stacks the cover, the content pictures and
 * the text. The add helpers append to the same QVBoxLayout and record each piece in the pointers
 * the header exposes, and every link click goes through openLink.
 */
#include "views/official_account/mp_article_body_view.h"

#include "platform/url_opener.h"
#include "platform/web_engine_start.h"
#include "util/log.h"
#include "views/common/plain_label.h"
#include "views/common/symbol_icon.h"
#include "views/common/theme.h"
#include "views/common/web_views.h"
#include "views/official_account/official_account_style.h"
#include "views/official_account/official_account_widgets.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kivo {

namespace {

namespace StyleBody = OfficialAccountStyle::Body;
namespace W = OfficialAccountWidgets;

// The style sheet removes the border and padding and underlines the text, so the button reads as
// an inline link in the primary colour.
QPushButton* linkButton(const QString& text, int size, QWidget* parent) {
    QPushButton* button = W::textButton(text, size, QFont::Normal, Theme::primary(), parent);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; color: %1; "
                                         "text-decoration: underline; }")
                              .arg(Theme::primary().name()));
    return button;
}

// One picture of the body fitted to the width, or where it failed a line
// with a link to the original.
class ContentImage : public QStackedWidget {
public:
    // Both pages are made up front and stacked; refit picks which one shows, so a failure that
    // arrives later only switches pages.
    ContentImage(const QUrl& url, QWidget* parent)
        : QStackedWidget(parent) {
        m_box = new W::PictureBox(url, W::PictureBox::Mode::fitWidth, StyleBody::kImageMaxH,
                                  StyleBody::kRadius, this);
        m_failure = new QWidget(this);
        auto* row = new QHBoxLayout(m_failure);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(StyleBody::kFailureSpacing);
        auto* symbol = new QLabel(m_failure);
        symbol->setPixmap(SymbolIcon::pixmap(QStringLiteral("photo"), StyleBody::kFailureSize,
                                             Theme::textSecondary(), devicePixelRatioF()));
        row->addWidget(symbol);
        row->addWidget(makePlainLabel(QStringLiteral("图片加载失败"), StyleBody::kFailureSize,
                                      FontSizeUnit::pixel, QFont::Normal, Theme::textSecondary(),
                                      m_failure));
        m_original = linkButton(QStringLiteral("打开原图"), StyleBody::kFailureSize, m_failure);
        // The URL is captured by value, so the button keeps its own copy after the constructor
        // returns.
        connect(m_original, &QPushButton::clicked, this,
                [url] { MpArticleBodyView::openLink(url); });
        row->addWidget(m_original);
        row->addStretch(1);
        addWidget(m_box);
        addWidget(m_failure);
        // Each state change of the picture re-picks the page and the height.
        connect(m_box, &W::PictureBox::stateChanged, this, [this] { refit(); });
        // Called once now so the widget has a height before the picture reports any state.
        refit();
    }

    W::PictureBox* box() const { return m_box; }

protected:
    // The fitted picture's height depends on the width, so each resize recomputes it.
    void resizeEvent(QResizeEvent* event) override {
        QStackedWidget::resizeEvent(event);
        refit();
    }

private:
    // The height is fixed because a stacked widget sizes itself for its largest page; the failure
    // row takes its hint, and the picture box its height for the current width, with the width
    // floored at 1 before the widget has been laid out.
    void refit() {
        const bool failed = m_box->state() == PictureState::failed;
        setCurrentWidget(failed ? m_failure : m_box);
        setFixedHeight(failed ? m_failure->sizeHint().height()
                              : m_box->heightForWidth(std::max(1, width())));
    }

    W::PictureBox* m_box = nullptr;
    QWidget* m_failure = nullptr;
    QPushButton* m_original = nullptr;
};

} // namespace

// Returns whatever the platform opener reports.
bool MpArticleBodyView::openLink(const QUrl& url) {
    return openExternalUrl(url);
}

MpArticleBodyView::MpArticleBodyView(const MpArticleBodyPlan& plan, double htmlHeight,
                                     WebViews* web, QWidget* parent)
    : QWidget(parent)
    , m_plan(plan) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(StyleBody::kSpacing);
    using Kind = MpArticleBodyPlan::Kind;
    switch (plan.kind) {
    case Kind::audio:
        // mediaURL is dereferenced without a check, so the plan must carry one for the audio,
        // video and image kinds.
        addMediaLink(QStringLiteral("收听音频"), QStringLiteral("headphones"), *plan.mediaURL);
        if (!plan.summaryText.isEmpty())
            addText(plan.summaryText, StyleBody::kProseSize, Theme::text(), false);
        break;
    case Kind::video:
        addMediaLink(QStringLiteral("播放视频"), QStringLiteral("play.circle.fill"),
                     *plan.mediaURL);
        if (plan.coverURL) addCover(*plan.coverURL);
        if (!plan.summaryText.isEmpty())
            addText(plan.summaryText, StyleBody::kProseSize, Theme::text(), false);
        break;
    // Both image kinds show the media URL as one content picture.
    case Kind::image:
    case Kind::singleImage:
        addContentImage(*plan.mediaURL);
        break;
    case Kind::html:
        // Asked before any engine object exists: the engine ends the program
        // rather than fail when it cannot start.
        if (const auto problem = WebEngineStart::problem()) {
            logLine(QStringLiteral("[official] no web engine for an article: ") + *problem);
            addText(kNoWebEngineText, StyleBody::kPlaceholderSize, Theme::textSecondary(), false);
            break;
        }
        // With no WebViews the fragment stays null and the module placeholder below is shown.
        m_html =
            web ? web->makeArticleFragment(plan.html, plan.coverURL, htmlHeight, this) : nullptr;
        if (!m_html) {
            logLine(QStringLiteral("[official] no web engine module for an article"));
            addText(kNoWebModuleText, StyleBody::kPlaceholderSize, Theme::textSecondary(), false);
            break;
        }
        // Only the fragment is added here; the plan's cover is handed to makeArticleFragment
        // rather than shown as a separate box.
        column->addWidget(m_html);
        break;
    case Kind::prose:
        if (plan.coverURL) addCover(*plan.coverURL);
        for (const QUrl& url : plan.contentImageURLs)
            addContentImage(url);
        // An empty prose text shows the placeholder only when the plan asks for it; otherwise the
        // prose body may hold only pictures, or nothing.
        if (!plan.proseText.isEmpty())
            addText(plan.proseText, StyleBody::kProseSize, Theme::text(), true);
        else if (plan.showPlaceholder)
            addText(QStringLiteral("暂无正文内容"), StyleBody::kPlaceholderSize,
                    Theme::textSecondary(), false);
        break;
    }
}

// The tooltip shows the full URL and a click opens it; left alignment keeps the button at its own
// width instead of stretching across the column.
void MpArticleBodyView::addMediaLink(const QString& text, const QString& symbol, const QUrl& url) {
    m_mediaLink =
        W::textButton(text, StyleBody::kLinkSize, QFont::DemiBold, Theme::primary(), this);
    m_mediaLink->setIcon(QIcon(
        SymbolIcon::pixmap(symbol, StyleBody::kLinkSize, Theme::primary(), devicePixelRatioF())));
    m_mediaLink->setToolTip(url.toString());
    connect(m_mediaLink, &QPushButton::clicked, this, [url] { openLink(url); });
    layout()->addWidget(m_mediaLink);
    // The cast holds because the constructor installs a QVBoxLayout before any add helper runs.
    static_cast<QVBoxLayout*>(layout())->setAlignment(m_mediaLink, Qt::AlignLeft);
}

// A cover is cropped to kCoverH and listed in m_pictures together with the content pictures.
void MpArticleBodyView::addCover(const QUrl& url) {
    auto* box = new W::PictureBox(url, W::PictureBox::Mode::cover, StyleBody::kCoverH,
                                  StyleBody::kRadius, this);
    m_pictures.append(box);
    layout()->addWidget(box);
}

void MpArticleBodyView::addContentImage(const QUrl& url) {
    auto* image = new ContentImage(url, this);
    // Only the inner PictureBox is recorded, not the stacked wrapper, so pictureBoxes() holds
    // picture boxes for covers and content pictures alike.
    m_pictures.append(image->box());
    layout()->addWidget(image);
}

// Sorts each label: selectable text is prose; unselectable text equal to one of the three
// placeholder strings is the placeholder; anything else, such as an audio or video summary, is
// also recorded as prose. A later label of the same sort replaces the pointer.
void MpArticleBodyView::addText(const QString& text, int size, const QColor& colour,
                                bool selectable) {
    QLabel* label = makePlainLabel(text, size, FontSizeUnit::pixel, QFont::Normal, colour, this);
    label->setWordWrap(true);
    if (selectable) {
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        m_prose = label;
    } else if (text == QStringLiteral("暂无正文内容") || text == kNoWebEngineText ||
               text == kNoWebModuleText) {
        m_placeholder = label;
    } else {
        m_prose = label;
    }
    layout()->addWidget(label);
}

} // namespace kivo
