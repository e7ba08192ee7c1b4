/*
 * Serves official accounts to views: data() reads the row's MpAccount, which sits in m_rows held
 * by the FeedListModel base, and answers each role. The card's description and follow lines come
 * from the two static helpers, and the accessible text joins both after the name. changedRoles
 * lists the roles to announce when a row's record is replaced.
 */
#include "services/store/lists/mp_account_list_model.h"

namespace kivo {

MpAccountListModel::MpAccountListModel(QObject* parent)
    : FeedListModel(parent) {
}

// The account's own intro wins whenever it is present, even if it is empty. Otherwise kEnterprise
// gives 企业号 and any other account type gives 个人号.
QString MpAccountListModel::descriptionLine(const MpAccount& account) {
    if (account.intro) return *account.intro;
    return account.accountType == MpAccount::kEnterprise ? QStringLiteral("企业号")
                                                         : QStringLiteral("个人号");
}

// A followed account shows 已关注 alone; otherwise the fan count is shown, so 1200 fans read "1200
// 关注".
QString MpAccountListModel::followLine(const MpAccount& account) {
    if (account.followed) return QStringLiteral("已关注");
    return QString::number(account.fanCount) + QStringLiteral(" 关注");
}

QVariant MpAccountListModel::data(const QModelIndex& index, int role) const {
    // An invalid or out-of-range index yields an empty QVariant instead of reading past m_rows.
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size()) return {};
    const MpAccount& a = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return a.name;
    case Qt::AccessibleTextRole:
        // The name, description and follow line are joined with a full-width comma, so a screen
        // reader hears the whole card as one line.
        return a.name + QStringLiteral("，") + descriptionLine(a) + QStringLiteral("，") +
               followLine(a);
    case IdRole:
        return a.id;
    case AvatarRole:
        return a.avatar.value_or(QString());
    case VerifiedRole:
        return a.verified;
    case FollowedRole:
        return a.followed;
    case DescriptionRole:
        return descriptionLine(a);
    case FollowLineRole:
        return followLine(a);
    case AccountRole:
        return QVariant::fromValue(a);
    default:
        return {};
    }
}

QHash<int, QByteArray> MpAccountListModel::roleNames() const {
    return {{IdRole, "accountId"},          {NameRole, "name"},
            {AvatarRole, "avatar"},         {VerifiedRole, "verified"},
            {FollowedRole, "followed"},     {DescriptionRole, "description"},
            {FollowLineRole, "followLine"}, {AccountRole, "account"}};
}

QList<int> MpAccountListModel::changedRoles(const MpAccount& before, const MpAccount& after) {
    // Several roles are derived from more than one field, so any difference announces every role
    // the row paints. Identical records announce none.
    if (before == after) return {};
    return {Qt::DisplayRole, Qt::AccessibleTextRole, NameRole,       AvatarRole, VerifiedRole,
            FollowedRole,    DescriptionRole,        FollowLineRole, AccountRole};
}

} // namespace kivo
