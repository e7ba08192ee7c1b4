#pragma once

#include "models/chat/chat_session.h"
#include "models/contacts/user_detail_target.h"
#include "views/chat/sheets/chat_history_search_sheet.h"
#include "views/chat/sheets/remark_editor_sheet.h"

#include <QCoroTask>
#include <QDialog>
#include <QList>
#include <QPointer>

#include <functional>
#include <optional>

class QLabel;
class QMessageBox;
class QPushButton;
class QWidget;

namespace kivo {

class AccountStore;
class AvatarView;
class ContactsStore;
class ConversationStore;
class SessionStore;
class ToggleSwitch;

// The information sheet of one chat: who it is with, a search of its loaded
// messages, its switches (do-not-disturb, fold, pin, reminders), the
// friend's remark, a report and clearing. Every change goes through a
// store; the switches stay as the user set them whatever the store answers.
// The cards follow the chat's row in the list while it is there, else the
// row the sheet was opened with.
class ChatInfoSheet : public QDialog {
    Q_OBJECT
public:
    struct Stores {
        SessionStore* sessions = nullptr;
        ContactsStore* contacts = nullptr;
        ConversationStore* conversation = nullptr;
        AccountStore* account = nullptr;
    };
    // The profile and group-creation sheets come from the contacts feature;
    // without a factory the cells only log a line.
    using ProfileSheetFactory = std::function<QDialog*(const UserDetailTarget&, QWidget* parent)>;
    using CreateGroupSheetFactory =
        std::function<QDialog*(const QList<qint64>& preselectedUids, QWidget* parent)>;
    struct Links {
        ProfileSheetFactory profile;
        CreateGroupSheetFactory createGroup;
    };

    ChatInfoSheet(Stores stores, ChatSession session, Links links = {}, QWidget* parent = nullptr);
    ~ChatInfoSheet() override;

    // The chat's row in the list now, else the one the sheet was opened with.
    ChatSession liveSession() const;

    bool muted() const { return m_muted; }
    bool pinned() const { return m_pinned; }
    bool folded() const { return m_folded; }
    bool remindOn() const { return m_remindOn; }
    QString remarkDraft() const { return m_remarkDraft; }

    // Controls, for tests and automation.
    QPushButton* closeButton() const { return m_close; }
    QPushButton* memberCell() const { return m_member; }
    QLabel* memberTitle() const { return m_memberTitle; }
    QPushButton* addCell() const { return m_add; }
    QPushButton* searchEntry() const { return m_search; }
    ToggleSwitch* muteSwitch() const { return m_muteSwitch; }
    ToggleSwitch* foldSwitch() const { return m_foldSwitch; }
    QWidget* foldRow() const { return m_foldRow; }
    ToggleSwitch* pinSwitch() const { return m_pinSwitch; }
    ToggleSwitch* remindSwitch() const { return m_remindSwitch; }
    QWidget* extraCard() const { return m_extraCard; }
    QPushButton* remarkEntry() const { return m_remark; }
    QPushButton* reportEntry() const { return m_report; }
    QPushButton* clearButton() const { return m_clear; }
    // The sheets and alerts it has open; null when none is.
    ChatHistorySearchSheet* searchSheet() const { return m_searchSheet; }
    RemarkEditorSheet* remarkEditor() const { return m_remarkEditor; }
    QMessageBox* clearConfirm() const { return m_clearConfirm; }
    QMessageBox* reportConfirm() const { return m_reportConfirm; }

    // What a saved remark does (the remark editor's onSave).
    void saveRemark(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildHeader(QWidget* host);
    QWidget* buildMembersCard(QWidget* host);
    QWidget* buildOpsCard(QWidget* host);
    QWidget* buildExtraCard(QWidget* host);
    void refreshCards();
    void updateFoldRow();
    QCoro::Task<> bootstrap();

    void openPartner();
    void openCreateGroup();
    void openSearch();
    void openRemarkEditor();
    void confirmReport();
    void confirmClear();
    void flipMute(bool on);
    void flipFold(bool on);
    void flipPin(bool on);
    void flipRemind(bool on);
    static QCoro::Task<> muteTask(QPointer<ChatInfoSheet> self, SessionStore* sessions,
                                  ChatSession session, bool on);
    static QCoro::Task<> clearTask(QPointer<ChatInfoSheet> self, SessionStore* sessions,
                                   qint64 chatId);
    static QCoro::Task<> remarkTask(QPointer<ChatInfoSheet> self, ContactsStore* contacts,
                                    qint64 uid, QString remark);
    std::optional<qint64> peerId() const;

    Stores m_stores;
    Links m_links;
    ChatSession m_session;
    bool m_muted = false;
    bool m_pinned = false;
    bool m_folded = false;
    bool m_remindOn = true;
    QString m_remarkDraft;
    quint64 m_loadGeneration = 0;

    QPushButton* m_close = nullptr;
    QPushButton* m_member = nullptr;
    AvatarView* m_avatar = nullptr;
    QLabel* m_memberTitle = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_search = nullptr;
    ToggleSwitch* m_muteSwitch = nullptr;
    QWidget* m_foldRow = nullptr;
    QWidget* m_foldDivider = nullptr;
    ToggleSwitch* m_foldSwitch = nullptr;
    ToggleSwitch* m_pinSwitch = nullptr;
    ToggleSwitch* m_remindSwitch = nullptr;
    QWidget* m_extraCard = nullptr;
    QPushButton* m_remark = nullptr;
    QPushButton* m_report = nullptr;
    QPushButton* m_clear = nullptr;
    QPointer<ChatHistorySearchSheet> m_searchSheet;
    QPointer<RemarkEditorSheet> m_remarkEditor;
    QPointer<QMessageBox> m_clearConfirm;
    QPointer<QMessageBox> m_reportConfirm;
    QPointer<QDialog> m_profileSheet;
    QPointer<QDialog> m_createGroupSheet;
};

} // namespace kivo
