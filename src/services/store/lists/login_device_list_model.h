#pragma once

#include "models/contacts/login_device.h"

#include <QAbstractListModel>
#include <QList>

namespace kivo {

// The signed-in devices in the server's order. A new answer replaces the
// whole list.
class LoginDeviceListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        SessionIdRole = Qt::UserRole + 1,
        TitleRole,  // the label, else the device text, else "未知设备"
        DetailRole, // the address and the time, those present, apart by spaces
        IsCurrentRole,
    };
    Q_ENUM(Role)

    explicit LoginDeviceListModel(QObject* parent = nullptr);

    static QString titleOf(const LoginDevice& device);
    static QString detailOf(const LoginDevice& device);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const QList<LoginDevice>& devices() const { return m_rows; }
    void setDevices(const QList<LoginDevice>& devices);

private:
    QList<LoginDevice> m_rows;
};

} // namespace kivo
