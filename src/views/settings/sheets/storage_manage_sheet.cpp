/*
 * Shows the cache size per category from AppCache::measureAsync, and clears the cache through
 * AppCache::clearAsync. Each measurement carries a number taken from m_generation and is shown
 * only if no newer measurement or clearing began meanwhile. Measurements start on construction, on
 * every show and after each clearing. The measured and cleared signals report when results reach
 * the view.
 */
#include "views/settings/sheets/storage_manage_sheet.h"

#include "views/settings/settings_controls.h"
#include "views/settings/settings_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace kivo {

using namespace SettingsStyle;

// Adds the six byte counts; the sum is shown, formatted, in the "合计" row.
qint64 StorageManageSheet::total(const AppCache::Breakdown& b) {
    return b.mediaBytes + b.avatarBytes + b.miniBytes + b.tempBytes + b.urlCacheBytes +
           b.systemCacheBytes;
}

StorageManageSheet::StorageManageSheet(QWidget* parent)
    : SheetChrome(QStringLiteral("存储空间"), parent) {
    auto* details = new SettingsSection(QStringLiteral("缓存明细"), this);
    // Row labels come from a default Breakdown, which fixes the row count and order here; later
    // measurements fill values by index.
    const auto pairs = AppCache::Breakdown().rows();
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        if (i > 0) details->addDivider();
        // Empty until the first measurement arrives.
        auto* row = new DarkInfoRow(pairs.at(i).first, QString());
        m_rows.append(row);
        details->addRow(row);
    }
    details->addDivider();
    m_total = new DarkInfoRow(QStringLiteral("合计"), QString());
    details->addRow(m_total);
    content()->addWidget(details);

    auto* clean = new SettingsSection(QStringLiteral("清理"), this);
    auto* switchRow = new QWidget(clean);
    auto* switchBox = new QHBoxLayout(switchRow);
    switchBox->setContentsMargins(kRowPadH, kRowPadH, kRowPadH, kRowPadH);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(
        settingsLabel(QStringLiteral("同时清理小程序安装包"), kRowTitleSize, false, switchRow));
    texts->addWidget(settingsLabel(QStringLiteral("勾选后下次打开小程序需重新下载"), kSmallTextSize,
                                   true, switchRow));
    switchBox->addLayout(texts);
    switchBox->addStretch(1);
    m_clearMini = new SettingsSwitch(QStringLiteral("同时清理小程序安装包"), switchRow);
    switchBox->addWidget(m_clearMini);
    clean->addRow(switchRow);
    auto* actionRow = new QWidget(clean);
    auto* actionBox = new QHBoxLayout(actionRow);
    actionBox->setContentsMargins(kRowPadH, kRowPadH, kRowPadH, kRowPadH);
    m_tip = settingsLabel(QString(), kRowValueSize, true, actionRow);
    m_tip->setAccessibleName(QStringLiteral("清理结果"));
    actionBox->addWidget(m_tip, 1);
    m_clear = new DarkButton(QStringLiteral("清理缓存"), false, actionRow);
    actionBox->addWidget(m_clear);
    clean->addRow(actionRow);
    content()->addWidget(clean);

    QLabel* note = settingsLabel(
        QStringLiteral(
            "缓存包括聊天下载文件、语音、网络图片与小程序包。清理不会删除云端聊天记录。"),
        kSmallTextSize, true, this);
    note->setWordWrap(true);
    content()->addWidget(note);

    connect(m_clear, &QPushButton::clicked, this, [this] { [[maybe_unused]] auto task = clear(); });
    remeasure();
}

QString StorageManageSheet::tip() const {
    return m_tip->text();
}

void StorageManageSheet::showEvent(QShowEvent* event) {
    SheetChrome::showEvent(event);
    remeasure();
}

void StorageManageSheet::remeasure() {
    // The pre-increment gives each call a number larger than any measurement still in flight.
    [[maybe_unused]] auto task = measure(++m_generation);
}

QCoro::Task<> StorageManageSheet::measure(quint64 generation) {
    QPointer<StorageManageSheet> self(this);
    auto measuring = AppCache::measureAsync();
    const AppCache::Breakdown breakdown = co_await std::move(measuring);
    // Example: measure(3) is pending when a clearing sets m_generation to 4. When 3 returns, it
    // differs from 4 and is dropped; the clearing's measure(4) shows instead.
    if (!self || generation != m_generation) co_return;
    showBreakdown(breakdown);
}

void StorageManageSheet::showBreakdown(const AppCache::Breakdown& breakdown) {
    const auto pairs = breakdown.rows();
    // The index is bounded by both lists, so a breakdown with more or fewer rows than were built
    // fills only the rows they share.
    for (qsizetype i = 0; i < pairs.size() && i < m_rows.size(); ++i)
        m_rows.at(i)->setValue(pairs.at(i).second);
    m_total->setValue(AppCache::Breakdown::format(total(breakdown)));
    Q_EMIT measured();
}

QCoro::Task<> StorageManageSheet::clear() {
    // m_clearing and the disabled button together keep a second clearing from starting.
    if (m_clearing) co_return;
    QPointer<StorageManageSheet> self(this);
    m_clearing = true;
    m_clear->setEnabled(false);
    // A measurement begun before the clearing must not show afterwards.
    const quint64 generation = ++m_generation;
    QString summary;
    // A std::exception thrown by clearAsync puts its what() text in the tip in place of a summary.
    try {
        auto clearing = AppCache::clearAsync(m_clearMini->isChecked());
        summary = co_await std::move(clearing);
    } catch (const std::exception& error) {
        summary = QString::fromUtf8(error.what());
    }
    if (!self) co_return;
    m_tip->setText(summary);
    m_clearing = false;
    m_clear->setEnabled(true);
    Q_EMIT cleared();
    // Measures with the clearing's own number. If the sheet was shown again during the clearing,
    // that show took a newer number, so this result is dropped and the show's result is shown.
    auto measuring = measure(generation);
    co_await std::move(measuring);
}

} // namespace kivo
