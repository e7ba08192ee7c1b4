// What the information sheet's cells, entries, switches and alerts do.

#include "views/chat/sheets/chat_info_sheet.h"

#include "services/store/contacts_store.h"
#include "services/store/lists/friend_list_model.h"
#include "services/store/session_store.h"
#include "util/log.h"
#include "views/chat/sheets/chat_history_search_sheet.h"
#include "views/chat/sheets/remark_editor_sheet.h"
#include "views/common/toggle_switch.h"

#include <QMessageBox>
#include <QPushButton>

namespace kivo {

namespace {

// Opens a sheet over the information sheet, window-modal, deleted on close.
void presentOverChatInfo(QDialog* dialog) {
    // Deleting on close clears the QPointer members that track these sheets, letting them be
    // opened again. open() returns at once instead of running a nested loop.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
}

QMessageBox* chatInfoConfirm(QWidget* parent, const QString& title, const QString& message,
                             const QString& action) {
    // Plain text keeps titles and messages from being read as markup.
    auto* box = new QMessageBox(parent);
    box->setIcon(QMessageBox::NoIcon);
    box->setTextFormat(Qt::PlainText);
    box->setWindowTitle(title);
    box->setText(title);
    box->setInformativeText(message);
    // The confirm button's destructive role is what the click handlers test for before acting.
    QPushButton* confirm = box->addButton(action, QMessageBox::DestructiveRole);
    confirm->setAccessibleName(action);
    QPushButton* cancel = box->addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    cancel->setAccessibleName(QStringLiteral("取消"));
    // Cancel is both the default and the escape button, so Enter and Esc both dismiss the alert
    // without acting.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    return box;
}

} // namespace

// Defined in this file, where QMessageBox is a complete type for the QPointer members.
ChatInfoSheet::~ChatInfoSheet() = default;

std::optional<qint64> ChatInfoSheet::peerId() const {
    // For a group row this returns whatever bizid holds; callers here check isGroup themselves.
    return liveSession().bizid;
}

void ChatInfoSheet::openPartner() {
    const ChatSession live = liveSession();
    // Only a one-to-one chat whose row carries a partner id opens a profile.
    if (live.isGroup() || !live.bizid) return;
    const UserDetailTarget target{*live.bizid, live.name, live.avatar};
    const ProfileSheetFactory& factory = m_links.profile;
    // With no factory, or a factory that returns null, only a log line is written.
    QDialog* dialog = factory ? factory(target, this) : nullptr;
    if (!dialog) {
        logLine(QStringLiteral("[chat] no sheet registered: UserDetailSheet"));
        return;
    }
    m_profileSheet = dialog;
    presentOverChatInfo(dialog);
}

void ChatInfoSheet::openCreateGroup() {
    const ChatSession live = liveSession();
    QList<qint64> preselected;
    // A one-to-one chat preselects its partner. A group chat, or a row without bizid, opens with
    // an empty list.
    if (!live.isGroup() && live.bizid) preselected.append(*live.bizid);
    const CreateGroupSheetFactory& factory = m_links.createGroup;
    QDialog* dialog = factory ? factory(preselected, this) : nullptr;
    if (!dialog) {
        logLine(QStringLiteral("[chat] no sheet registered: CreateGroupSheet"));
        return;
    }
    m_createGroupSheet = dialog;
    presentOverChatInfo(dialog);
}

void ChatInfoSheet::openSearch() {
    // Only one search sheet at a time; while the QPointer is non-null, clicks do nothing.
    if (m_searchSheet) return;
    // The search belongs to the chat as it was opened.
    auto* sheet =
        new ChatHistorySearchSheet(*m_stores.conversation, *m_stores.account, m_session, this);
    m_searchSheet = sheet;
    presentOverChatInfo(sheet);
}

void ChatInfoSheet::openRemarkEditor() {
    if (m_remarkEditor) return;
    const ChatSession live = liveSession();
    std::optional<Friend> found;
    if (!live.isGroup() && live.bizid) found = m_stores.contacts->friends()->find(*live.bizid);
    // The draft is the friend's remark when it is non-empty, else the chat's name, else an empty
    // string.
    if (found && found->remarkname && !found->remarkname->isEmpty())
        m_remarkDraft = *found->remarkname;
    else
        m_remarkDraft = live.name.value_or(QString());
    const QPointer<ChatInfoSheet> self(this);
    auto* editor = new RemarkEditorSheet(
        m_session.displayName(), m_remarkDraft,
        [self](const QString& text) {
            if (self) self->saveRemark(text);
        },
        this);
    // Every edit is copied into m_remarkDraft, which remarkDraft() exposes while the editor is
    // open.
    connect(editor, &RemarkEditorSheet::draftEdited, this,
            [this](const QString& text) { m_remarkDraft = text; });
    m_remarkEditor = editor;
    presentOverChatInfo(editor);
}

void ChatInfoSheet::saveRemark(const QString& text) {
    const ChatSession live = liveSession();
    // Group chats and rows without a partner id are ignored; the remark task is started but not
    // awaited.
    if (live.isGroup() || !live.bizid) return;
    remarkTask(QPointer<ChatInfoSheet>(this), m_stores.contacts, *live.bizid, text);
}

QCoro::Task<> ChatInfoSheet::remarkTask(QPointer<ChatInfoSheet> self, ContactsStore* contacts,
                                        qint64 uid, QString remark) {
    // The task is static and takes a QPointer, so it never dereferences a sheet deleted while it
    // waited.
    co_await contacts->updateFriendRemark(uid, std::move(remark));
    // Closed whatever the outcome; the store shows a failure itself.
    if (self) self->accept();
}

void ChatInfoSheet::confirmReport() {
    // One report alert at a time; the QPointer clears when the alert is deleted on close.
    if (m_reportConfirm) return;
    QMessageBox* box =
        chatInfoConfirm(this, QStringLiteral("投诉该聊天？"), QStringLiteral("我们会尽快核实处理"),
                        QStringLiteral("提交投诉"));
    m_reportConfirm = box;
    connect(box, &QMessageBox::buttonClicked, this, [this, box](QAbstractButton* button) {
        // Cancel and any non-destructive button end the handler without reporting.
        if (box->buttonRole(button) != QMessageBox::DestructiveRole) return;
        // The sheet stays open; the store answers with a toast or an alert.
        m_stores.sessions->reportSession(liveSession().id);
    });
    presentOverChatInfo(box);
}

void ChatInfoSheet::confirmClear() {
    if (m_clearConfirm) return;
    QMessageBox* box = chatInfoConfirm(this, QStringLiteral("清空聊天记录？"),
                                       QStringLiteral("将清空此会话的聊天记录，但不会删除会话本身"),
                                       QStringLiteral("清空"));
    m_clearConfirm = box;
    connect(box, &QMessageBox::buttonClicked, this, [this, box](QAbstractButton* button) {
        if (box->buttonRole(button) != QMessageBox::DestructiveRole) return;
        // The chat id is read from the live row at click time, not when the alert was opened.
        clearTask(QPointer<ChatInfoSheet>(this), m_stores.sessions, liveSession().id);
    });
    presentOverChatInfo(box);
}

QCoro::Task<> ChatInfoSheet::clearTask(QPointer<ChatInfoSheet> self, SessionStore* sessions,
                                       qint64 chatId) {
    co_await sessions->clearChatHistory(chatId);
    // The information sheet closes only after the clear has completed, and only if it still
    // exists.
    if (self) self->accept();
}

void ChatInfoSheet::flipMute(bool on) {
    // The local flag changes before the store call, and nothing reverts it if the store fails.
    m_muted = on;
    // Turning do-not-disturb off hides the fold row at once; its value
    // follows when the store has answered.
    updateFoldRow();
    muteTask(QPointer<ChatInfoSheet>(this), m_stores.sessions, liveSession(), on);
}

QCoro::Task<> ChatInfoSheet::muteTask(QPointer<ChatInfoSheet> self, SessionStore* sessions,
                                      ChatSession session, bool on) {
    co_await sessions->setSessionMuted(std::move(session), on);
    // Turning do-not-disturb on keeps the fold state. Turning it off resets the fold flag and
    // switch locally, without a separate store call.
    if (!self || on) co_return;
    self->m_folded = false;
    self->m_foldSwitch->setChecked(false);
}

void ChatInfoSheet::flipFold(bool on) {
    // Fold, pin and reminder follow the same rule: the local flag takes the user's value first,
    // and the store call is started with the live row's id.
    m_folded = on;
    m_stores.sessions->setSessionFolded(liveSession().id, on);
}

void ChatInfoSheet::flipPin(bool on) {
    m_pinned = on;
    m_stores.sessions->setSessionPinned(liveSession().id, on);
}

void ChatInfoSheet::flipRemind(bool on) {
    m_remindOn = on;
    m_stores.sessions->setSessionRemind(liveSession().id, on);
}

} // namespace kivo
