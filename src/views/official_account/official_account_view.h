#pragma once

// The official-accounts tab: recommended accounts, followed accounts and
// articles in three segments, each loaded (page 1) when shown. Cards open an
// account's profile, rows open the reader; the profile hands over to the
// reader or the conversation by closing first and opening the next sheet a
// moment later, so that two sheets are never up at once.

#include "models/official_accounts/mp_account.h"
#include "models/official_accounts/mp_article.h"
#include "services/store/official_accounts_store.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <functional>

class QPushButton;
class QStackedWidget;

namespace kivo {

class CardGridView;
class MpRowListView;
class SegmentedControl;
class WebViews;

class OfficialAccountView : public QWidget {
    Q_OBJECT
public:
    using HubTab = OfficialAccountsStore::HubTab;

    // web: the web engine's views, which show HTML articles; null: none.
    OfficialAccountView(OfficialAccountsStore& store, WebViews* web, QWidget* parent = nullptr);

    // What the content area shows.
    enum class Content {
        largeSpinner,
        discoverGrid,
        followedGrid,
        followedEmpty,
        articleList,
        articlesEmpty,
    };
    Content content() const;

    SegmentedControl* segments() const { return m_segments; }
    QPushButton* scanButton() const { return m_scan; }
    QPushButton* refreshButton() const { return m_refresh; }
    QWidget* smallSpinner() const { return m_smallSpinner; }
    CardGridView* discoverGrid() const { return m_discover; }
    CardGridView* followedGrid() const { return m_followed; }
    MpRowListView* articleList() const { return m_articles; }
    // The sheet up now; null when none.
    QDialog* presentedSheet() const { return m_sheet; }

    void openAccount(const MpAccount& account);
    void openArticle(const MpArticle& article);
    void openSession(const MpAccount& account);
    void openScan();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeEmptyState(const QString& title, const QString& symbol);
    CardGridView* makeGrid(MpAccountListModel* model);
    void render();
    void present(QDialog* sheet);
    // Closes the sheet up now, then runs `next` once it has gone.
    void handOver(std::function<void()> next);

    OfficialAccountsStore& m_store;
    WebViews* m_web = nullptr;
    bool m_loadedOnce = false;
    SegmentedControl* m_segments = nullptr;
    QPushButton* m_scan = nullptr;
    QPushButton* m_refresh = nullptr;
    QWidget* m_smallSpinner = nullptr;
    QStackedWidget* m_content = nullptr;
    CardGridView* m_discover = nullptr;
    CardGridView* m_followed = nullptr;
    MpRowListView* m_articles = nullptr;
    QPointer<QDialog> m_sheet;
};

} // namespace kivo
