#pragma once

// The conversation with one official account: its feed (pushed articles and
// texts, page 1) as bubbles, its custom menu, and the text field. Sends and
// menu clicks run to their end even after the sheet closed and may overlap;
// each appends its bubbles at the end. What the sheet adds itself lives only
// here and goes with it.

#include "models/official_accounts/mp_account.h"
#include "models/official_accounts/mp_menu_button.h"
#include "models/official_accounts/mp_session_feed_item.h"
#include "services/store/lists/mp_feed_item_list_model.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace kivo {

class OfficialAccountsStore;

class MpConversationState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged)
    Q_PROPERTY(kivo::MpFeedItemListModel* feed READ feed CONSTANT)

public:
    MpConversationState(OfficialAccountsStore& store, MpAccount account, QObject* parent);

    const MpAccount& account() const { return m_account; }
    MpFeedItemListModel* feed() const { return m_feed; }
    const QList<MpMenuButton>& menus() const { return m_menus; }
    // Set by a load, a send and a menu click alike, cleared at each one's end.
    bool busy() const { return m_busy; }
    QString draft() const { return m_draft; }
    void setDraft(const QString& text);
    // Whether "发送" can send: the draft holds more than blanks and nothing
    // else is under way.
    bool canSend() const;

    // The feed and the menu together; the feed first.
    QCoro::Task<> reload();
    // Sends the draft: the user's bubble and an empty field at once, then the
    // account's replies, or the feed again when it gave none.
    QCoro::Task<> sendText();
    // Asks the server what a leaf button does and does it: opens a link
    // (http and https only), opens an article, or shows a text.
    QCoro::Task<> clickMenu(MpMenuButton button);

    // The article a bubble opens: its articleId whatever its value, else its
    // own id above 0.
    static std::optional<qint64> articleIdOf(const MpSessionFeedItem& item);
    // A bubble the sheet adds itself: the user's text or the account's.
    static MpSessionFeedItem sentItem(qint64 id, const QString& text);
    static MpSessionFeedItem replyItem(qint64 id, const QString& text);

Q_SIGNALS:
    void busyChanged();
    void draftChanged();
    void menusChanged();
    // A menu answer names an article: the sheet opens the reader.
    void openArticleRequested(qint64 articleId);

private:
    void setBusy(bool on);

    QPointer<OfficialAccountsStore> m_store;
    MpAccount m_account;
    MpFeedItemListModel* m_feed = nullptr;
    QList<MpMenuButton> m_menus;
    QString m_draft;
    bool m_busy = false;
};

} // namespace kivo
