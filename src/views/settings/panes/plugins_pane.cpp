/*
 * Builds the plugins page: an entry row whose button asks the store to show the mini programs, and
 * a recently-used section. reload reads up to kRecentShown items from MiniProgramRecentStore, and
 * rebuildRows empties the section and recreates its rows, icons, buttons and the clear button.
 * Both the constructor and each show call reload. clearRecent removes the stored list and rebuilds
 * with nothing in it. Icons load in the background from the shared avatar image cache and repaint
 * when they arrive.
 */
#include "views/settings/panes/plugins_pane.h"

#include "config/app_config.h"
#include "services/avatars/avatar_image_cache.h"
#include "services/store/settings_store.h"
#include "settings/user_defaults.h"
#include "storage/mini_program_recent_store.h"
#include "views/common/theme.h"
#include "views/settings/settings_controls.h"
#include "views/settings/settings_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <QCoroTask>

namespace kivo {

using namespace SettingsStyle;

namespace {

// A mini program's icon: a grey rounded square until (and unless) the
// picture arrives.
class MiniIconView : public QWidget {
public:
    // With no URL, no load starts and the view keeps painting the grey placeholder.
    MiniIconView(const std::optional<QUrl>& url, QWidget* parent)
        : QWidget(parent) {
        setFixedSize(kMiniIconSize, kMiniIconSize);
        if (url) {
            [[maybe_unused]] auto task = load(*url);
        }
    }

protected:
    // Both the placeholder and the picture are shaped by the same rounded rectangle. A null image
    // means nothing has loaded yet.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), kMiniIconRadius, kMiniIconRadius);
        if (m_image.isNull()) {
            painter.fillPath(clip, Theme::settingsButton());
            return;
        }
        painter.setClipPath(clip);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(rect()), m_image);
    }

private:
    QCoro::Task<> load(QUrl url) {
        QPointer<MiniIconView> self(this);
        // Asks the cache for an image at twice the on-screen size, and drawImage scales it into
        // the widget's rect.
        auto pending = AvatarImageCache::shared().image(url, kMiniIconSize * 2);
        const QImage image = co_await std::move(pending);
        // A failed load gives a null image, which keeps the placeholder. The QPointer skips work
        // on a view already destroyed.
        if (!self || image.isNull()) co_return;
        m_image = image;
        update();
    }

    QImage m_image;
};

// Shared row layout: horizontal padding from the style, with vertical padding chosen by the
// caller.
QHBoxLayout* rowLayout(QWidget* row, int padV) {
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(kRowPadH, padV, kRowPadH, padV);
    return layout;
}

} // namespace

PluginsPane::PluginsPane(SettingsStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kDetailSpacing);

    auto* centre = new SettingsSection(QStringLiteral("小程序"), this);
    auto* row = new QWidget(centre);
    QHBoxLayout* rowBox = rowLayout(row, kNavRowPadV);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(settingsLabel(QStringLiteral("小程序中心"), kRowTitleSize, false, row));
    texts->addWidget(
        settingsLabel(QStringLiteral("浏览、搜索与打开已上架小程序"), kSmallTextSize, true, row));
    rowBox->addLayout(texts);
    rowBox->addStretch(1);
    m_open = new DarkButton(QStringLiteral("打开"), true, row);
    m_open->setAccessibleName(QStringLiteral("打开小程序中心"));
    rowBox->addWidget(m_open);
    centre->addRow(row);
    layout->addWidget(centre);
    connect(m_open, &QPushButton::clicked, this, [this] { m_store.showMiniPrograms(); });

    // Kept as a member because rebuildRows empties and refills this section on each reload.
    m_recentSection = new SettingsSection(QStringLiteral("最近使用"), this);
    layout->addWidget(m_recentSection);
    reload();
}

void PluginsPane::reload() {
    m_recent = MiniProgramRecentStore::recent(kRecentShown);
    rebuildRows();
}

// Removes the whole stored list under kKey, not only the shown items, then rebuilds from the
// emptied copy.
void PluginsPane::clearRecent() {
    UserDefaults::remove(QString::fromLatin1(MiniProgramRecentStore::kKey));
    m_recent.clear();
    rebuildRows();
}

// Re-reading on each show picks up programs opened since the pane was last visible.
void PluginsPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    reload();
}

void PluginsPane::rebuildRows() {
    // m_rowButtons is emptied together with the section, so it lists only the buttons built below.
    m_recentSection->clearRows();
    m_rowButtons.clear();
    // With an empty list, a placeholder label takes the rows' place. The loop adds nothing, but
    // the clear button is still added.
    if (m_recent.isEmpty()) {
        QLabel* none = settingsLabel(QStringLiteral("暂无最近使用的小程序"), kRowValueSize, true,
                                     m_recentSection);
        none->setContentsMargins(kRowPadH, kRowPadH, kRowPadH, kRowPadH);
        m_recentSection->addRow(none);
    }
    for (qsizetype i = 0; i < m_recent.size(); ++i) {
        const MiniProgramItem& item = m_recent.at(i);
        // Dividers go only between rows, so three items get two dividers.
        if (i > 0) m_recentSection->addDivider();
        auto* row = new QWidget(m_recentSection);
        QHBoxLayout* box = rowLayout(row, kPaneRowPadV);
        box->setSpacing(10);
        // resolveResourceURL gives an optional URL, and an empty one leaves the icon as the grey
        // square.
        box->addWidget(new MiniIconView(AppConfig::resolveResourceURL(item.iconURL), row));
        box->addWidget(settingsLabel(item.name, kRowTitleSize, false, row));
        box->addStretch(1);
        auto* open = new DarkButton(QStringLiteral("打开"), true, row);
        open->setAccessibleName(QStringLiteral("打开 ") + item.name);
        connect(open, &QPushButton::clicked, this, [this] { m_store.showMiniPrograms(); });
        box->addWidget(open);
        m_rowButtons.append(open);
        m_recentSection->addRow(row);
    }
    // A divider always precedes the clear button, including after the placeholder.
    m_recentSection->addDivider();
    auto* clear = new QPushButton(QStringLiteral("清空最近使用"), m_recentSection);
    clear->setAccessibleName(clear->text());
    clear->setFlat(true);
    clear->setCursor(Qt::PointingHandCursor);
    // A flat, left-aligned text button in the destructive colour, padded like a navigation row.
    clear->setStyleSheet(QStringLiteral("QPushButton { color: %1; text-align: left; border: none;"
                                        " background: transparent; padding: %2px %3px;"
                                        " font-size: %4px; }")
                             .arg(destructive().name(QColor::HexArgb))
                             .arg(kNavRowPadV)
                             .arg(kRowPadH)
                             .arg(kRowTitleSize));
    connect(clear, &QPushButton::clicked, this, &PluginsPane::clearRecent);
    // Replaced on each rebuild, so clearButton() returns the current button.
    m_clear = clear;
    m_recentSection->addRow(clear);
}

} // namespace kivo
