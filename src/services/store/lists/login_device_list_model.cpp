/*
 * Presents the signed-in devices as a flat Qt list model whose rows are kept exactly as given.
 * setDevices swaps in a whole new list under a model reset, and each row's title and detail are
 * derived on every read by the static titleOf and detailOf.
 */
#include "services/store/lists/login_device_list_model.h"

namespace kivo {

LoginDeviceListModel::LoginDeviceListModel(QObject* parent)
    : QAbstractListModel(parent) {
}

// The first present of label and device text wins; with neither, a fixed placeholder is returned.
QString LoginDeviceListModel::titleOf(const LoginDevice& device) {
    if (device.displayLabel) return *device.displayLabel;
    if (device.deviceInfo) return *device.deviceInfo;
    return QStringLiteral("未知设备");
}

// Empty when neither address nor time is present; with only one of them, no separator is added.
QString LoginDeviceListModel::detailOf(const LoginDevice& device) {
    QStringList parts;
    if (device.ip) parts << *device.ip;
    if (device.time) parts << *device.time;
    return parts.join(QStringLiteral("  "));
}

int LoginDeviceListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant LoginDeviceListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size()) return {};
    const LoginDevice& device = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return titleOf(device);
    case Qt::AccessibleTextRole: {
        QString text = titleOf(device);
        // The detail is joined with a single space and skipped when empty, so a device with
        // neither reads as its title alone.
        if (const QString detail = detailOf(device); !detail.isEmpty()) text += u' ' + detail;
        if (device.isCurrent) text += QStringLiteral(" 本机");
        return text;
    }
    case SessionIdRole:
        return device.sessionId;
    case DetailRole:
        return detailOf(device);
    case IsCurrentRole:
        return device.isCurrent;
    default:
        return {};
    }
}

void LoginDeviceListModel::setDevices(const QList<LoginDevice>& devices) {
    beginResetModel();
    m_rows = devices;
    endResetModel();
}

} // namespace kivo
