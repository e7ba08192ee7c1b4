#pragma once

#include "storage/app_cache.h"
#include "views/settings/sheet_chrome.h"

#include <QCoroTask>
#include <QList>

class QLabel;

namespace kivo {

class DarkButton;
class DarkInfoRow;
class SettingsSwitch;

// "存储空间": the size of each local cache and their total, and clearing
// them (the mini-program packages only when asked). Measuring and clearing
// run in the background; the figures shown stay until the newest
// measurement arrives, and "清理缓存" waits while a clearing runs.
class StorageManageSheet : public SheetChrome {
    Q_OBJECT
public:
    explicit StorageManageSheet(QWidget* parent = nullptr);

    static qint64 total(const AppCache::Breakdown& breakdown);

    QList<DarkInfoRow*> rows() const { return m_rows; }
    DarkInfoRow* totalRow() const { return m_total; }
    SettingsSwitch* miniSwitch() const { return m_clearMini; }
    DarkButton* clearButton() const { return m_clear; }
    QString tip() const;
    bool clearing() const { return m_clearing; }

    void remeasure();
    QCoro::Task<> clear();

Q_SIGNALS:
    void measured();
    void cleared();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> measure(quint64 generation);
    void showBreakdown(const AppCache::Breakdown& breakdown);

    QList<DarkInfoRow*> m_rows;
    DarkInfoRow* m_total = nullptr;
    SettingsSwitch* m_clearMini = nullptr;
    QLabel* m_tip = nullptr;
    DarkButton* m_clear = nullptr;
    bool m_clearing = false;
    quint64 m_generation = 0;
};

} // namespace kivo
