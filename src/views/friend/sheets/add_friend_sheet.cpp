/*
 * A dialog that searches users by keyword and sends friend requests. search() and apply() are
 * coroutines. Each sets the shared busy flag, awaits the contacts store and then, if the sheet
 * still exists, sets the tip line and clears busy. search() also rebuilds the result rows. Each
 * row is a real widget with its own "添加" button. m_addButtons holds these buttons in result order
 * for addButton(row) and the busy toggling. updateButtons is the one place that enables buttons,
 * from busy and the keyword.
 */
#include "views/friend/sheets/add_friend_sheet.h"

#include "config/app_config.h"
#include "services/store/app_state.h"
#include "services/store/contacts_store.h"
#include "util/api_error.h"
#include "views/common/avatar_view.h"
#include "views/common/plain_label.h"
#include "views/common/theme.h"
#include "views/friend/contact_detail_parts.h"
#include "views/friend/friend_style.h"

#include <QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kivo {

using namespace FriendStyle;

AddFriendSheet::AddFriendSheet(AppState& state, QWidget* parent)
    : QDialog(parent)
    , m_state(state) {
    setWindowTitle(QStringLiteral("添加好友"));
    setFixedSize(kAddFriendWidth, kAddFriendHeight);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    m_close = ContactParts::addSheetHeader(root, QStringLiteral("添加好友"), this);

    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(kHeaderPad, kHeaderPad, kHeaderPad, kHeaderPad);
    searchRow->setSpacing(kSearchRowSpacing);
    m_keyword = new QLineEdit(this);
    m_keyword->setPlaceholderText(QStringLiteral("搜索Kivo号 / 昵称"));
    m_keyword->setAccessibleName(QStringLiteral("搜索Kivo号 / 昵称"));
    m_keyword->setStyleSheet(ContactParts::fieldStyleSheet());
    searchRow->addWidget(m_keyword, 1);
    m_search = new QPushButton(QStringLiteral("搜索"), this);
    m_search->setAccessibleName(QStringLiteral("搜索"));
    // Return in a field starts nothing: only the button searches.
    m_search->setAutoDefault(false);
    searchRow->addWidget(m_search);
    root->addLayout(searchRow);

    // The field starts with kDefaultGreet. Whatever it holds when "添加" is pressed is sent, even an
    // empty text.
    m_greet = new QLineEdit(QString::fromUtf8(kDefaultGreet), this);
    m_greet->setPlaceholderText(QStringLiteral("验证信息"));
    m_greet->setAccessibleName(QStringLiteral("验证信息"));
    m_greet->setStyleSheet(ContactParts::fieldStyleSheet());
    auto* greetRow = new QHBoxLayout;
    greetRow->setContentsMargins(kHeaderPad, 0, kHeaderPad, 0);
    greetRow->addWidget(m_greet);
    root->addLayout(greetRow);

    m_tipLabel = makePlainLabel(QString(), kTipSize, FontSizeUnit::pixel, QFont::Normal,
                                Theme::textSecondary(), this);
    m_tipLabel->setContentsMargins(kHeaderPad, kFieldPad, kHeaderPad, 0);
    m_tipLabel->setWordWrap(true);
    m_tipLabel->hide();
    root->addWidget(m_tipLabel);

    m_list = new QScrollArea(this);
    m_list->setAccessibleName(QStringLiteral("搜索结果"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setWidgetResizable(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setBackgroundRole(QPalette::Base);
    // Tab goes from one "添加" to the next; the scroll area follows it.
    m_list->setFocusPolicy(Qt::NoFocus);
    auto* rows = new QWidget(m_list);
    rows->setBackgroundRole(QPalette::Base);
    m_rows = new QVBoxLayout(rows);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    // This stretch always stays the layout's last item. It keeps rows at the top, and showResults
    // inserts above it and never removes it.
    m_rows->addStretch(1);
    m_list->setWidget(rows);
    root->addWidget(m_list, 1);

    // Only keyword edits re-check the buttons here; each busy change calls updateButtons itself.
    connect(m_keyword, &QLineEdit::textChanged, this, &AddFriendSheet::updateButtons);
    connect(m_search, &QPushButton::clicked, this, [this] { search(); });
    updateButtons();
}

QPushButton* AddFriendSheet::addButton(int row) const {
    // QList::value gives nullptr for a row outside the shown results.
    return m_addButtons.value(row);
}

void AddFriendSheet::updateButtons() {
    // A keyword of only spaces keeps search disabled, the same trimmed-empty test that search()
    // makes.
    m_search->setEnabled(!m_busy && !m_keyword->text().trimmed().isEmpty());
    for (QPushButton* add : std::as_const(m_addButtons))
        add->setEnabled(!m_busy);
}

void AddFriendSheet::setBusy(bool busy) {
    m_busy = busy;
    // A disabled button hands the focus on along the chain, past every
    // "添加" disabled with it, round to the sheet's "关闭": the keyboard
    // waits on the pressed button's row instead, and goes back to the
    // button when the row is still there.
    if (busy)
        for (QPushButton* add : std::as_const(m_addButtons))
            if (add->hasFocus()) add->parentWidget()->setFocus(Qt::OtherFocusReason);
    updateButtons();
    if (!busy)
        for (QPushButton* add : std::as_const(m_addButtons))
            if (add->parentWidget()->hasFocus()) add->setFocus(Qt::OtherFocusReason);
}

void AddFriendSheet::setTip(std::optional<QString> tip) {
    m_tip = std::move(tip);
    m_tipLabel->setText(m_tip.value_or(QString()));
    m_tipLabel->setVisible(m_tip.has_value());
}

QCoro::Task<> AddFriendSheet::search() {
    const QString keyword = m_keyword->text().trimmed();
    // search() is public, so it checks the keyword itself and does not rely on the button being
    // disabled.
    if (keyword.isEmpty()) co_return;
    // The QPointer shows whether the dialog was deleted during the await; after the await, every
    // member access sits behind that check.
    QPointer<AddFriendSheet> self(this);
    setBusy(true);
    QList<Friend> found;
    std::optional<QString> failure;
    try {
        // Any std::exception from the store becomes tip text through errorText, and the earlier
        // results stay shown.
        found = co_await m_state.contacts()->searchUsers(keyword);
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    // When the sheet is gone nothing is touched, busy included.
    if (!self) co_return;
    if (failure) {
        setTip(failure);
    } else {
        m_results = found;
        setTip(found.isEmpty() ? std::optional<QString>(QStringLiteral("未找到用户"))
                               : std::nullopt);
        // An empty result still runs showResults, which clears the old rows under the "未找到用户" tip.
        showResults();
    }
    setBusy(false);
}

QCoro::Task<> AddFriendSheet::apply(Friend user) {
    QPointer<AddFriendSheet> self(this);
    setBusy(true);
    // The store shows the toast itself, so it shows after the sheet closed.
    const std::optional<QString> failure =
        co_await m_state.contacts()->applyFriend(user.uid, m_greet->text());
    if (!self) co_return;
    setTip(failure ? failure : std::optional<QString>(QStringLiteral("已发送好友申请")));
    setBusy(false);
}

void AddFriendSheet::showResults() {
    // Rows go above the closing stretch.
    while (m_rows->count() > 1) {
        QLayoutItem* item = m_rows->takeAt(0);
        // Deleting the row widget also deletes its "添加" child, so the list of buttons is only
        // cleared afterwards, not deleted.
        delete item->widget();
        delete item;
    }
    m_addButtons.clear();
    QWidget* rows = m_list->widget();
    for (const Friend& user : std::as_const(m_results)) {
        auto* row = new QWidget(rows);
        row->setAccessibleName(user.displayName());
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(kHeaderPad, kRowPadV, kHeaderPad, kRowPadV);
        layout->setSpacing(kRowSpacing);
        layout->addWidget(
            new AvatarView(AppConfig::resolveResourceURL(user.avatar).value_or(QUrl()), kRowAvatar,
                           kRowAvatarCorner, QString(), row));
        auto* lines = new QVBoxLayout;
        lines->setSpacing(kRowLineSpacing);
        lines->addWidget(makePlainLabel(user.displayName(), kRowNameSize, FontSizeUnit::pixel,
                                        QFont::Medium, Theme::text(), row));
        lines->addWidget(makePlainLabel(QStringLiteral("ID %1").arg(user.uid), kResultIdSize,
                                        FontSizeUnit::pixel, QFont::Normal, Theme::textSecondary(),
                                        row));
        layout->addLayout(lines, 1);
        auto* add = new QPushButton(QStringLiteral("添加"), row);
        add->setAccessibleName(QStringLiteral("添加 ") + user.displayName());
        add->setAutoDefault(false);
        layout->addWidget(add);
        // The lambda captures user by value, so each button applies to its own result even after
        // m_results is replaced.
        connect(add, &QPushButton::clicked, this, [this, user] { apply(user); });
        m_addButtons.append(add);
        // count() - 1 is the stretch's index, so each new row lands just above it and the rows
        // keep result order.
        m_rows->insertWidget(m_rows->count() - 1, row);
    }
    // New buttons start enabled, and this call disables them if a request is still under way.
    updateButtons();
}

} // namespace kivo
