#pragma once

#include "models/official_accounts/mp_account.h"
#include "services/store/lists/feed_list_model.h"

#include <QList>

namespace kivo {

// Official accounts in the server's order (the hub's recommended and
// followed lists), with the two lines a card shows computed per row.
class MpAccountListModel : public FeedListModel<MpAccount, MpAccountListModel> {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        AvatarRole,
        VerifiedRole,
        FollowedRole,
        DescriptionRole, // the intro, else "企业号" or "个人号"
        FollowLineRole,  // "已关注", else the follower count and " 关注"
        AccountRole,     // the whole MpAccount
    };
    Q_ENUM(Role)

    explicit MpAccountListModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<MpAccount>& accounts() const { return m_rows; }

    static QString descriptionLine(const MpAccount& account);
    static QString followLine(const MpAccount& account);
    static QList<int> changedRoles(const MpAccount& before, const MpAccount& after);
};

} // namespace kivo
