/*
 * Builds the local chat history dialog: a toggle whose clicks write the keep-history preference, a
 * label with the summed size of the local caches, and a clear button that asks first. Each
 * measurement runs as a coroutine tagged with a generation number. Every new measure or clear
 * bumps m_generation, so an older result that arrives late finds a different number and is dropped
 * instead of overwriting a newer label. Showing the sheet reloads the toggle from the preference
 * and measures again. Clearing goes through the session store and shows a toast, then clears the
 * cache folders here and measures once that finishes.
 */
#include "views/main/sheets/chat_history_manage_sheet.h"

#include "services/store/account_store.h"
#include "services/store/session_store.h"
#include "settings/local_prefs.h"
#include "settings/user_defaults.h"
#include "storage/app_cache.h"
#include "views/common/theme.h"
#include "views/main/sheets/sheet_parts.h"
#include "views/main/sheets/sheets_style.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

using namespace SheetsStyle;

namespace {

// Sums every byte count in the breakdown into the one figure the label shows; e.g. 100 media
// bytes, 20 avatar bytes and zero elsewhere give 120 before formatting.
qint64 total(const AppCache::Breakdown& sizes) {
    return sizes.mediaBytes + sizes.avatarBytes + sizes.miniBytes + sizes.tempBytes +
           sizes.urlCacheBytes + sizes.systemCacheBytes;
}

// Each row is reparented into the box, so callers can build rows without a parent; the footer is a
// wrapped secondary label under the rows.
QWidget* section(const QList<QWidget*>& rows, const QString& footer, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kRowPadV);
    for (QWidget* row : rows) {
        row->setParent(box);
        layout->addWidget(row);
    }
    QLabel* note = SheetParts::label(footer, kFooterSize, box, true);
    note->setWordWrap(true);
    layout->addWidget(note);
    return box;
}

} // namespace

ChatHistoryManageSheet::ChatHistoryManageSheet(AppState& state, QWidget* parent)
    : QDialog(parent)
    , m_state(state) {
    setWindowTitle(QStringLiteral("聊天记录管理"));
    setMinimumSize(kHistoryMinWidth, kHistoryMinHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_done = new QPushButton(QStringLiteral("完成"));
    m_done->setDefault(true);
    layout->addWidget(
        SheetParts::header(QStringLiteral("聊天记录管理"), {m_done}, kHeaderPad, kHeaderPad, this));
    layout->addWidget(SheetParts::divider(this));

    auto* form = new QWidget(this);
    auto* formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(kFormPadding, kFormPadding, kFormPadding, kFormPadding);
    formLayout->setSpacing(kSectionSpacing);

    m_keep = new QCheckBox(QStringLiteral("保留聊天记录"));
    m_keep->setAccessibleName(m_keep->text());
    // Only the initial value; showEvent reads the preference again, since it may change while the
    // sheet is hidden.
    m_keep->setChecked(LocalPrefs::keepChatHistory());
    auto* cacheRow = new QWidget;
    auto* cacheLayout = new QHBoxLayout(cacheRow);
    cacheLayout->setContentsMargins(0, 0, 0, 0);
    cacheLayout->addWidget(SheetParts::label(QStringLiteral("本地缓存"), kRowNameSize, cacheRow));
    cacheLayout->addStretch(1);
    // Empty until the first measurement completes; the remeasure call at the end of the
    // constructor fills it.
    m_cache = SheetParts::label(QString(), kRowNameSize, cacheRow, true);
    m_cache->setAccessibleName(QStringLiteral("本地缓存"));
    cacheLayout->addWidget(m_cache);
    formLayout->addWidget(section(
        {m_keep, cacheRow},
        QStringLiteral(
            "关闭「保留聊天记录」后，退出登录将清除本机会话列表与媒体缓存，云端记录不受影响。"),
        form));

    m_clear = new QPushButton(QStringLiteral("清空全部聊天记录"));
    m_clear->setAccessibleName(m_clear->text());
    m_clear->setAutoDefault(false);
    m_clear->setStyleSheet(QStringLiteral("color: %1;").arg(destructive().name()));
    formLayout->addWidget(section(
        {m_clear}, QStringLiteral("仅清除本机会话列表与已下载媒体，不会删除服务器上的聊天记录。"),
        form));
    formLayout->addStretch(1);
    layout->addWidget(form, 1);

    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    // Only a change by the user is written; showing the value writes nothing.
    connect(m_keep, &QCheckBox::clicked, this, [](bool on) {
        UserDefaults::setValue(QString::fromLatin1(LocalPrefs::kKeepChatHistory), on);
    });
    connect(m_clear, &QPushButton::clicked, this, &ChatHistoryManageSheet::askToClear);
    // Measures once at construction; showEvent starts another, and only the later generation may
    // write the label.
    remeasure();
}

bool ChatHistoryManageSheet::keepHistory() const {
    return m_keep->isChecked();
}

QMessageBox* ChatHistoryManageSheet::confirmation() const {
    return m_confirm.data();
}

QString ChatHistoryManageSheet::cacheLabel() const {
    return m_cache->text();
}

void ChatHistoryManageSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    m_keep->setChecked(LocalPrefs::keepChatHistory());
    remeasure();
}

void ChatHistoryManageSheet::remeasure() {
    // The returned task is dropped and the coroutine runs on its own. The prefix increment gives
    // each call a fresh number: after calls that got 3 and 4, only the one holding 4 may write.
    [[maybe_unused]] auto task = measure(++m_generation);
}

QCoro::Task<> ChatHistoryManageSheet::measure(quint64 generation) {
    // The sheet may be deleted while the await is pending; the QPointer is null then, and the
    // check below returns without touching members.
    QPointer<ChatHistoryManageSheet> self(this);
    auto measuring = AppCache::measureAsync();
    const AppCache::Breakdown sizes = co_await std::move(measuring);
    // Drops the result when the sheet is gone or a newer measure or clear has started since this
    // one.
    if (!self || generation != m_generation) co_return;
    m_cache->setText(AppCache::Breakdown::format(total(sizes)));
    Q_EMIT cacheLabelChanged(m_cache->text());
}

void ChatHistoryManageSheet::askToClear() {
    // A second click while the box is open does nothing. The box deletes itself on close, which
    // nulls m_confirm and lets a later click build a new one.
    if (m_confirm) return;
    m_confirm = new QMessageBox(this);
    m_confirm->setAttribute(Qt::WA_DeleteOnClose);
    m_confirm->setIcon(QMessageBox::Warning);
    m_confirm->setTextFormat(Qt::PlainText);
    m_confirm->setText(QStringLiteral("确定清空全部聊天记录？此操作仅清除本机缓存。"));
    QPushButton* clear = m_confirm->addButton(QStringLiteral("清空"), QMessageBox::DestructiveRole);
    m_confirm->addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    // Only the destructive button is connected; the reject-role button just closes the box without
    // clearing.
    connect(clear, &QPushButton::clicked, this, &ChatHistoryManageSheet::clearAll);
    // open() shows the box without blocking here, unlike exec().
    m_confirm->open();
}

void ChatHistoryManageSheet::clearAll() {
    m_state.sessions()->clearLocalChatHistory();
    // The store leaves the confirmation to the caller; this toast clears
    // after the store's own toast time.
    m_state.account()->showToast(QStringLiteral("已清空本地聊天记录"));
    [[maybe_unused]] auto task = clearThenMeasure();
}

QCoro::Task<> ChatHistoryManageSheet::clearThenMeasure() {
    QPointer<ChatHistoryManageSheet> self(this);
    // Taking the number before the await means any measure started meanwhile, for instance by
    // showEvent, outranks this one, and this one outranks every older measure.
    const quint64 generation = ++m_generation;
    // The store clears the folders in the background without saying when
    // it is done; clearing them here as well (again nothing but the
    // mini-program packages) lets the size be measured after the clearing
    // rather than during it.
    try {
        auto clearing = AppCache::clearAsync(false);
        co_await std::move(clearing);
    } catch (const std::exception&) {
    }
    if (!self || generation != m_generation) co_return;
    // Reuses this call's generation, so measure accepts its own result unless something newer
    // started during the clearing.
    co_await measure(generation);
}

} // namespace kivo
