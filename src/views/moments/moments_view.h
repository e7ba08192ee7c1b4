#pragma once

// The moments tab: the header bar (back to the whole feed, the title, the
// loading indicator, the cover, refresh and publish buttons), then either
// the feed (cover banner, cards, paging footer) or, when the feed is empty
// and not loading, the empty state with its own banner. It loads the first
// page each time the tab is entered (restoring the minimised window enters
// nothing) and each time the feed's focus changes; the feed itself lives in
// the store.

#include "views/moments/moments_cover_banner.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>

class QDialog;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace kivo {

class AppState;
class BusySpinner;
class MomentListView;
class RemotePictureLoader;

class MomentsView : public QWidget {
    Q_OBJECT
public:
    // Makes the composer sheet behind "发布"; none: the button opens nothing.
    using ComposerFactory = std::function<QDialog*(AppState& state, QWidget* parent)>;

    // Pictures come through `pictures`, else the shared loader.
    explicit MomentsView(AppState& state, RemotePictureLoader* pictures = nullptr,
                         ComposerFactory composer = {}, QWidget* parent = nullptr);
    ~MomentsView() override;

    // Whether the feed shown is the signed-in user's own (no focus, or a
    // focus on them).
    bool isOwnFeed() const;
    QString headerTitle() const;
    QString bannerName() const;
    std::optional<QUrl> bannerAvatarURL() const;

    // A new cover from a local file: checked, uploaded streamed from the
    // disk, then saved through the store. Failures go to the error message.
    QCoro::Task<> changeCover(QString path);

    // The pieces, for tests and accessibility.
    QPushButton* backButton() const { return m_back; }
    QLabel* titleLabel() const { return m_title; }
    BusySpinner* loadingIndicator() const { return m_spinner; }
    QToolButton* coverButton() const { return m_cover; }
    QToolButton* refreshButton() const { return m_refresh; }
    QPushButton* publishButton() const { return m_publish; }
    MomentListView* list() const { return m_list; }
    QWidget* emptyState() const { return m_empty; }
    bool showsList() const;
    MomentsCoverBanner* emptyBanner() const { return m_emptyBanner; }
    QLabel* emptyHint() const { return m_emptyHint; }
    QPushButton* reloadButton() const { return m_reload; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeEmptyState();
    void refresh();
    void load();
    void pickCover();
    void openComposer();

    AppState& m_state;
    ComposerFactory m_makeComposer;
    RemotePictureLoader& m_pictures;
    bool m_shown = false;
    // The focus changed while a page was loading: the new focus loads once
    // that load ends.
    bool m_reloadWhenIdle = false;

    QPushButton* m_back = nullptr;
    QLabel* m_title = nullptr;
    BusySpinner* m_spinner = nullptr;
    QToolButton* m_cover = nullptr;
    QToolButton* m_refresh = nullptr;
    QPushButton* m_publish = nullptr;
    QStackedWidget* m_stack = nullptr;
    MomentListView* m_list = nullptr;
    QWidget* m_empty = nullptr;
    MomentsCoverBanner* m_emptyBanner = nullptr;
    QLabel* m_emptyHint = nullptr;
    QPushButton* m_reload = nullptr;
};

} // namespace kivo
