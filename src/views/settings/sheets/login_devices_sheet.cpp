/*
 * Loads the account's login devices through SettingsStore into a LoginDeviceListModel and draws
 * each row with a custom delegate. Every row except the current device's gets an overlaid "下线"
 * button. The first show starts reload(false); the refresh button and each successful sign-out
 * start reload(true). m_loading and the model's row count together choose between the spinner, the
 * list and the empty text. The list is sized to hold all its rows, so the sheet's own scroll area
 * does the scrolling.
 */
#include "views/settings/sheets/login_devices_sheet.h"

#include "services/store/account_store.h"
#include "services/store/lists/login_device_list_model.h"
#include "services/store/settings_store.h"
#include "views/common/busy_spinner.h"
#include "views/common/symbol_icon.h"
#include "views/common/theme.h"
#include "views/settings/settings_controls.h"
#include "views/settings/settings_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace kivo {

using namespace SettingsStyle;

namespace {

constexpr int kTitleSize = 13;
constexpr int kDetailSize = 11;
constexpr int kSymbolSize = 16;

QFont sized(QFont font, int pixels, QFont::Weight weight = QFont::Normal) {
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

// One device row: the computer symbol, the title over the address and time,
// and "本机" at the right of this device's row. "下线" is a button placed
// over the row by the sheet.
class DeviceRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The height is both vertical paddings, plus the title line, a 3-pixel gap and the detail
    // line. For example, with padding 10, a 16-pixel title and a 14-pixel detail, it is 20 + 16 +
    // 3 + 14 = 53. sizeHint and updatePlaceholders both use it, so the fixed list height matches
    // the painted rows.
    static int rowHeight(const QFont& font) {
        return 2 * kDeviceRowPadV + QFontMetrics(sized(font, kTitleSize)).height() + 3 +
               QFontMetrics(sized(font, kDetailSize)).height();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), rowHeight(option.font)};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // save() and restore() keep this row's font and pen changes from reaching the next row
        // painted with the same painter.
        painter->save();
        const QRect r = option.rect;
        // A divider goes above each row except the first, starting kDividerIndent pixels in from
        // the left edge.
        if (index.row() > 0)
            painter->fillRect(
                QRect(r.left() + kDividerIndent, r.top(), r.width() - kDividerIndent, 1),
                Theme::settingsDivider());
        const QPixmap symbol =
            SymbolIcon::pixmap(QStringLiteral("desktopcomputer"), kSymbolSize, Theme::primary(),
                               painter->device()->devicePixelRatioF());
        const int left = r.left() + kRowPadH;
        const int top = r.top() + kDeviceRowPadV;
        // If the symbol is missing, its space stays blank and the text still starts at the same x.
        if (!symbol.isNull()) painter->drawPixmap(QPoint(left, top + 2), symbol);
        const int textLeft = left + kSymbolSize + 10;
        const bool current = index.data(LoginDeviceListModel::IsCurrentRole).toBool();
        // 48 pixels at the right stay free for "本机" or the overlaid "下线" button, so neither text
        // line runs under them.
        const int textRight = r.right() - kRowPadH - 48;
        const QFont title = sized(option.font, kTitleSize, QFont::Medium);
        painter->setFont(title);
        painter->setPen(Theme::settingsText());
        const int titleHeight = QFontMetrics(title).height();
        // Only the title is elided with an ellipsis; the detail text is simply cut off at its
        // rectangle.
        painter->drawText(
            QRect(textLeft, top, textRight - textLeft, titleHeight),
            Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(title).elidedText(index.data(LoginDeviceListModel::TitleRole).toString(),
                                           Qt::ElideRight, textRight - textLeft));
        const QFont detail = sized(option.font, kDetailSize);
        painter->setFont(detail);
        painter->setPen(Theme::settingsSecondary());
        painter->drawText(QRect(textLeft, top + titleHeight + 3, textRight - textLeft,
                                QFontMetrics(detail).height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          index.data(LoginDeviceListModel::DetailRole).toString());
        // "本机" is drawn right-aligned in the reserved strip, on the title line.
        if (current) {
            painter->setFont(sized(option.font, kDetailSize, QFont::DemiBold));
            painter->setPen(Theme::primary());
            painter->drawText(QRect(textRight, top, r.right() - kRowPadH - textRight, titleHeight),
                              Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("本机"));
        }
        painter->restore();
    }
};

} // namespace

LoginDevicesSheet::LoginDevicesSheet(SettingsStore& store, QWidget* parent)
    : SheetChrome(QStringLiteral("登录设备"), parent)
    , m_store(store) {
    m_spinner = new BusySpinner(20, Theme::settingsSecondary(), this);
    m_spinner->setAccessibleName(QStringLiteral("加载中"));
    auto* spinnerRow = new QWidget(this);
    auto* spinnerBox = new QHBoxLayout(spinnerRow);
    spinnerBox->setContentsMargins(24, 24, 24, 24);
    spinnerBox->addWidget(m_spinner, 0, Qt::AlignCenter);
    content()->addWidget(spinnerRow);
    // spinnerRow is the context object, so the connection ends when it is destroyed. On every
    // loading change, its visibility is recomputed from spinnerShown().
    connect(this, &LoginDevicesSheet::loadingChanged, spinnerRow,
            [this, spinnerRow] { spinnerRow->setVisible(spinnerShown()); });

    auto* section = new SettingsSection(QStringLiteral("设备"), this);
    m_model = new LoginDeviceListModel(this);
    m_list = new QListView(section);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new DeviceRowDelegate(m_list));
    m_list->setAccessibleName(QStringLiteral("设备"));
    m_list->setFrameShape(QFrame::NoFrame);
    // No selection and no focus: the rows only display data, and the overlaid buttons are the only
    // interactive parts.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Uniform sizes hold because every row reports the same rowHeight.
    m_list->setUniformItemSizes(true);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    section->addRow(m_list);
    m_empty = settingsLabel(QStringLiteral("暂无设备记录"), kRowTitleSize, true, section);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setContentsMargins(20, 20, 20, 20);
    section->addRow(m_empty);
    content()->addWidget(section);

    m_refresh = new DarkButton(QStringLiteral("刷新"), false, this);
    auto* actions = new QWidget(this);
    auto* actionBox = new QHBoxLayout(actions);
    actionBox->setContentsMargins(0, 0, 0, 0);
    actionBox->addStretch(1);
    actionBox->addWidget(m_refresh);
    content()->addWidget(actions);
    connect(m_refresh, &QPushButton::clicked, this,
            [this] { [[maybe_unused]] auto task = reload(true); });
    // At this point there are no rows and no load is running, so the empty text shows until the
    // first load begins.
    updatePlaceholders();
}

bool LoginDevicesSheet::spinnerShown() const {
    // The spinner shows only while a load runs with no rows yet. A refresh over an existing list
    // keeps the rows visible instead.
    return m_loading && m_model->rowCount() == 0;
}

bool LoginDevicesSheet::emptyTextShown() const {
    return !m_loading && m_model->rowCount() == 0;
}

QPushButton* LoginDevicesSheet::signOutButton(int row) const {
    // A row without an index widget gives nullptr. This is the current device's row, or any row
    // before the buttons are placed.
    QWidget* holder = m_list->indexWidget(m_model->index(row));
    return holder ? holder->findChild<QPushButton*>() : nullptr;
}

void LoginDevicesSheet::showEvent(QShowEvent* event) {
    SheetChrome::showEvent(event);
    // m_appeared limits the automatic load to the first show; later shows keep the list already
    // loaded.
    if (m_appeared) return;
    m_appeared = true;
    // Bound to the sheet: closing it drops the outcome without an alert.
    [[maybe_unused]] auto task = reload(false);
}

void LoginDevicesSheet::setLoading(bool loading) {
    // m_loading is assigned before loadingChanged fires, so the spinner slot reads the new state
    // through spinnerShown().
    m_loading = loading;
    updatePlaceholders();
    Q_EMIT loadingChanged(loading);
}

void LoginDevicesSheet::updatePlaceholders() {
    m_empty->setVisible(emptyTextShown());
    m_list->setVisible(m_model->rowCount() > 0);
    // The height is rows times rowHeight, for example 3 × 53 = 159, and 0 when empty. With both
    // scroll bars off, every row stays visible inside the sheet's scroll area.
    m_list->setFixedHeight(m_model->rowCount() * DeviceRowDelegate::rowHeight(m_list->font()));
}

void LoginDevicesSheet::placeSignOutButtons() {
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QModelIndex index = m_model->index(row);
        if (index.data(LoginDeviceListModel::IsCurrentRole).toBool()) continue;
        // The holder is created without a parent; setIndexWidget hands it to the view, which
        // deletes any widget it replaces at that index.
        auto* holder = new QWidget;
        holder->setAttribute(Qt::WA_TranslucentBackground);
        auto* box = new QHBoxLayout(holder);
        box->setContentsMargins(0, 0, kRowPadH, 0);
        box->addStretch(1);
        auto* button = new QPushButton(QStringLiteral("下线"), holder);
        button->setAccessibleName(QStringLiteral("下线 ") +
                                  index.data(LoginDeviceListModel::TitleRole).toString());
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none;"
                                             " background: transparent; font-size: 12px; }")
                                  .arg(destructive().name(QColor::HexArgb)));
        // The session id is copied into the lambda. Each button signs out the session its row had
        // when the buttons were placed.
        const QString sessionId = index.data(LoginDeviceListModel::SessionIdRole).toString();
        connect(button, &QPushButton::clicked, this,
                [this, sessionId] { [[maybe_unused]] auto task = signOut(sessionId); });
        box->addWidget(button, 0, Qt::AlignVCenter);
        m_list->setIndexWidget(index, holder);
    }
}

QCoro::Task<> LoginDevicesSheet::reload(bool reportWhenGone) {
    // A second QPointer watches the account store. A failure can then still be reported when the
    // sheet is gone but the account store lives.
    QPointer<LoginDevicesSheet> self(this);
    QPointer<AccountStore> account(&m_store.account());
    setLoading(true);
    auto loading = m_store.loginDevices();
    const SettingsStore::DeviceList result = co_await std::move(loading);
    if (!self) {
        // With the sheet gone, only loads started with reportWhenGone still raise the alert. The
        // load started on the first show drops its error.
        if (reportWhenGone && result.error && account) account->setErrorMessage(*result.error);
        co_return;
    }
    // On an error the model keeps its previous devices, so the list shown does not change.
    if (result.error) {
        m_store.account().setErrorMessage(*result.error);
    } else {
        m_model->setDevices(result.devices);
        // Buttons are placed after setDevices, so they attach to the model's new indexes.
        placeSignOutButtons();
    }
    // Loading ends after the model update, so updatePlaceholders and spinnerShown see the final
    // row count.
    setLoading(false);
}

QCoro::Task<> LoginDevicesSheet::signOut(QString sessionId) {
    QPointer<LoginDevicesSheet> self(this);
    auto removing = m_store.removeLoginDevice(sessionId);
    const std::optional<QString> failure = co_await std::move(removing);
    // The list is reloaded only when the removal succeeded and the sheet still exists. A failure
    // ends here without touching the list.
    if (!self || failure) co_return;
    auto reloading = reload(true);
    co_await std::move(reloading);
}

} // namespace kivo
