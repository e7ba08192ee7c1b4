/*
 * Lets the user send a location, either as a one-off point or as the start of live sharing. The
 * sheet owns a LocationHelper. Its signals, every text field and the live checkbox all call
 * refresh, which recomputes visibility, labels and whether Send is enabled from the helper's state
 * and the manual fields. A coordinate comes from the helper's fix when there is one, otherwise
 * from the typed latitude and longitude in manual mode. send passes copies of the chosen values to
 * the static sendTask coroutine, which calls the conversation store and then accepts the sheet if
 * it still exists.
 */
#include "views/chat/sheets/location_share_sheet.h"

#include "services/location/location_helper.h"
#include "services/store/conversation_store.h"
#include "views/chat/sheets/chat_info_style.h"
#include "views/common/plain_label.h"
#include "views/common/theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace kivo {

using namespace ChatInfoStyle;

namespace {

std::optional<double> locationNumberOf(const QString& typed) {
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = c.toDouble(typed.trimmed(), &ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

// A text-only button in the primary colour. It is not auto-default, so Return does not press it.
QPushButton* locationLinkButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setAutoDefault(false);
    button->setAccessibleName(text);
    QFont font = button->font();
    font.setPixelSize(kLocationButtonSize);
    font.setWeight(QFont::Medium);
    button->setFont(font);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; "
                                         "color: %1; }")
                              .arg(Theme::primary().name()));
    return button;
}

} // namespace

LocationShareSheet::LocationShareSheet(ConversationStore& conversation, LocationHelper* locator,
                                       QWidget* parent)
    : QDialog(parent)
    , m_conversation(conversation)
    , m_locator(locator) {
    // Reparenting makes the sheet own the helper and delete it along with itself; locator must not
    // be null.
    m_locator->setParent(this);
    setWindowTitle(QStringLiteral("位置"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kLocationPadding, kLocationPadding, kLocationPadding,
                               kLocationPadding);
    column->setSpacing(kLocationSpacing);
    column->setSizeConstraint(QLayout::SetFixedSize);
    // The sheet is fixed in width; its height follows the content.
    QLabel* headline = makePlainLabel(QStringLiteral("位置"), kLocationHeadlineSize,
                                      FontSizeUnit::pixel, QFont::DemiBold, Theme::text(), this);
    headline->setFixedWidth(kLocationWidth - 2 * kLocationPadding);
    column->addWidget(headline);

    // Status: the error with its buttons, the fix, or the spinner.
    m_errorBlock = new QWidget(this);
    auto* errorColumn = new QVBoxLayout(m_errorBlock);
    errorColumn->setContentsMargins(0, 0, 0, 0);
    errorColumn->setSpacing(kLocationSpacing);
    m_error = makePlainLabel(QString(), kLocationErrorSize, FontSizeUnit::pixel, QFont::Normal,
                             locationErrorColour(), m_errorBlock);
    m_error->setWordWrap(true);
    errorColumn->addWidget(m_error);
    auto* errorButtons = new QHBoxLayout;
    errorButtons->setSpacing(kLocationButtonSpacing);
    m_settings = locationLinkButton(QStringLiteral("打开定位设置"), m_errorBlock);
    m_retry = locationLinkButton(QStringLiteral("重试定位"), m_errorBlock);
    m_manualToggle = locationLinkButton(QStringLiteral("手动填写坐标"), m_errorBlock);
    for (QPushButton* button : {m_settings, m_retry, m_manualToggle})
        errorButtons->addWidget(button);
    errorButtons->addStretch();
    errorColumn->addLayout(errorButtons);
    // Where the desktop has no settings program to open, the press says so.
    m_settingsUnavailable =
        makePlainLabel(LocationHelper::settingsUnavailableText(), kLocationErrorSize,
                       FontSizeUnit::pixel, QFont::Normal, Theme::textSecondary(), m_errorBlock);
    m_settingsUnavailable->setWordWrap(true);
    m_settingsUnavailable->hide();
    errorColumn->addWidget(m_settingsUnavailable);
    column->addWidget(m_errorBlock);

    m_fixBlock = new QWidget(this);
    auto* fixColumn = new QVBoxLayout(m_fixBlock);
    fixColumn->setContentsMargins(0, 0, 0, 0);
    fixColumn->setSpacing(kLocationSpacing);
    m_coordinate = makePlainLabel(QString(), kLocationCoordinateSize, FontSizeUnit::pixel,
                                  QFont::Normal, Theme::textSecondary(), m_fixBlock);
    m_address = makePlainLabel(QString(), kLocationAddressSize, FontSizeUnit::pixel, QFont::Normal,
                               Theme::text(), m_fixBlock);
    fixColumn->addWidget(m_coordinate);
    fixColumn->addWidget(m_address);
    column->addWidget(m_fixBlock);

    m_locating = new QWidget(this);
    auto* locatingRow = new QHBoxLayout(m_locating);
    locatingRow->setContentsMargins(0, 0, 0, 0);
    auto* spinner = new QProgressBar(m_locating);
    // A range of 0 to 0 turns the progress bar into a busy indicator with no fixed end.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(60, 6);
    spinner->setAccessibleName(QStringLiteral("定位中…"));
    locatingRow->addWidget(spinner);
    locatingRow->addWidget(makePlainLabel(QStringLiteral("定位中…"), kLocationCoordinateSize,
                                          FontSizeUnit::pixel, QFont::Normal,
                                          Theme::textSecondary(), m_locating));
    locatingRow->addStretch();
    column->addWidget(m_locating);

    // The manual fields.
    m_manualBlock = new QWidget(this);
    auto* manualColumn = new QVBoxLayout(m_manualBlock);
    manualColumn->setContentsMargins(0, 0, 0, 0);
    manualColumn->setSpacing(kManualSpacing);
    manualColumn->addWidget(makePlainLabel(QStringLiteral("手动填写（无定位权限时可用）"),
                                           kManualHintSize, FontSizeUnit::pixel, QFont::Normal,
                                           Theme::textSecondary(), m_manualBlock));
    auto* pairRow = new QHBoxLayout;
    m_lat = new QLineEdit(m_manualBlock);
    m_lat->setPlaceholderText(QStringLiteral("纬度"));
    m_lat->setAccessibleName(QStringLiteral("纬度"));
    m_lng = new QLineEdit(m_manualBlock);
    m_lng->setPlaceholderText(QStringLiteral("经度"));
    m_lng->setAccessibleName(QStringLiteral("经度"));
    pairRow->addWidget(m_lat);
    pairRow->addWidget(m_lng);
    manualColumn->addLayout(pairRow);
    m_description = new QLineEdit(m_manualBlock);
    m_description->setPlaceholderText(QStringLiteral("地址描述（可选）"));
    m_description->setAccessibleName(QStringLiteral("地址描述（可选）"));
    manualColumn->addWidget(m_description);
    column->addWidget(m_manualBlock);

    m_live = new QCheckBox(QStringLiteral("实时位置共享"), this);
    m_live->setAccessibleName(QStringLiteral("实时位置共享"));
    column->addWidget(m_live);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_send = new QPushButton(QStringLiteral("发送位置"), this);
    for (QPushButton* button : {m_cancel, m_send}) {
        button->setAutoDefault(false);
        button->setDefault(false);
        buttons->addWidget(button);
    }
    column->addLayout(buttons);

    // When openLocationSettings returns false, the note about the missing settings program is
    // shown.
    connect(m_settings, &QPushButton::clicked, this,
            [this] { m_settingsUnavailable->setVisible(!LocationHelper::openLocationSettings()); });
    // Retry hides any earlier note before asking the helper for a fresh fix.
    connect(m_retry, &QPushButton::clicked, this, [this] {
        m_settingsUnavailable->hide();
        m_locator->request();
    });
    connect(m_manualToggle, &QPushButton::clicked, this, [this] {
        m_manualMode = !m_manualMode;
        refresh();
    });
    for (QLineEdit* field : {m_lat, m_lng, m_description})
        connect(field, &QLineEdit::textChanged, this, &LocationShareSheet::refresh);
    connect(m_live, &QCheckBox::toggled, this, &LocationShareSheet::refresh);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_send, &QPushButton::clicked, this, &LocationShareSheet::send);
    // Every helper change runs refresh, so the on-screen state follows the helper.
    for (auto signal : {&LocationHelper::coordinateChanged, &LocationHelper::addressChanged,
                        &LocationHelper::errorChanged, &LocationHelper::isLocatingChanged,
                        &LocationHelper::needsSettingsChanged})
        connect(m_locator, signal, this, &LocationShareSheet::refresh);
    // Sets the initial visibility and Send state before the sheet is shown.
    refresh();
}

// Both strings must parse and fall within range, bounds included: latitude up to 90 and longitude
// up to 180 in magnitude. E.g. "-33.8" and "151.2" give (-33.8, 151.2), with x as latitude; "91"
// and "0" give nothing.
std::optional<QPointF> LocationShareSheet::parseManualCoordinate(const QString& latitude,
                                                                 const QString& longitude) {
    const std::optional<double> lat = locationNumberOf(latitude);
    const std::optional<double> lng = locationNumberOf(longitude);
    if (!lat || !lng) return std::nullopt;
    if (std::abs(*lat) > 90 || std::abs(*lng) > 180) return std::nullopt;
    return QPointF(*lat, *lng);
}

std::optional<QPointF> LocationShareSheet::resolvedCoordinate() const {
    // A helper fix wins over anything typed. The manual fields count only in manual mode.
    if (m_locator->coordinate()) return m_locator->coordinate();
    if (m_manualMode) return parseManualCoordinate(m_lat->text(), m_lng->text());
    return std::nullopt;
}

QString LocationShareSheet::resolvedAddress() const {
    // A typed description is used first. Without a helper fix, the helper's fallback text is used,
    // even when a manual coordinate is set.
    const QString typed = m_description->text().trimmed();
    if (!typed.isEmpty()) return typed;
    if (!m_locator->coordinate()) return LocationHelper::fallbackAddress();
    return m_locator->address();
}

void LocationShareSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Requests a fresh fix every time the sheet appears.
    m_locator->request();
}

void LocationShareSheet::refresh() {
    const bool failed = !m_locator->error().isEmpty();
    const std::optional<QPointF> fix = m_locator->coordinate();
    // Once the manual block is on screen it keeps manual mode on.
    if (failed && !fix) m_manualMode = true;

    m_errorBlock->setVisible(failed);
    m_error->setText(m_locator->error());
    m_settings->setVisible(m_locator->needsSettings());
    const QString toggle =
        m_manualMode ? QStringLiteral("收起手动填写") : QStringLiteral("手动填写坐标");
    m_manualToggle->setText(toggle);
    m_manualToggle->setAccessibleName(toggle);

    // The fix block and the error block never show together: the fix appears only when there is no
    // error.
    m_fixBlock->setVisible(!failed && fix.has_value());
    if (fix) {
        // x holds latitude and y longitude, each printed with five decimals, e.g. 39.9 as
        // "39.90000".
        m_coordinate->setText(
            QStringLiteral("纬度 %1  经度 %2")
                .arg(QString::number(fix->x(), 'f', 5), QString::number(fix->y(), 'f', 5)));
        m_address->setText(m_locator->address());
    }
    // The busy row appears only while the helper is locating and there is neither an error nor a
    // fix.
    m_locating->setVisible(!failed && !fix && m_locator->isLocating());
    m_manualBlock->setVisible(m_manualMode);

    m_send->setText(m_live->isChecked() ? QStringLiteral("开始共享") : QStringLiteral("发送位置"));
    m_send->setAccessibleName(m_send->text());
    // Send stays disabled until a coordinate resolves, either from the helper or from valid manual
    // fields.
    m_send->setEnabled(resolvedCoordinate().has_value());
}

void LocationShareSheet::send() {
    const std::optional<QPointF> coordinate = resolvedCoordinate();
    // The same check as the Send button's enabled state, repeated here; with no coordinate,
    // nothing is sent.
    if (!coordinate) return;
    const QByteArray map = LocationHelper::mapPlaceholderPNG();
    // Only copies and a QPointer go into the static coroutine, so once it resumes it reads no
    // member of a sheet that may have been destroyed.
    sendTask(QPointer<LocationShareSheet>(this), &m_conversation, m_live->isChecked(), *coordinate,
             resolvedAddress(), map);
}

QCoro::Task<> LocationShareSheet::sendTask(QPointer<LocationShareSheet> self,
                                           ConversationStore* conversation, bool live,
                                           QPointF coordinate, QString address, QByteArray mapPNG) {
    // Live sharing passes only the coordinate; the address and map image are sent only with a
    // static location.
    if (live)
        co_await conversation->startLiveLocation(coordinate.x(), coordinate.y());
    else
        co_await conversation->sendStaticLocation(coordinate.x(), coordinate.y(),
                                                  std::move(address), std::move(mapPNG));
    // Closed whatever the outcome; the store shows a failure itself.
    if (self) self->accept();
}

} // namespace kivo
