#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QPointF>
#include <QPointer>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QWidget;

namespace kivo {

class ConversationStore;
class LocationHelper;

// Shares a location into the open chat: the fix its locator finds, else a
// coordinate typed by hand, sent once ("发送位置", with the placeholder map)
// or as a live share ("开始共享"). A fix beats typed coordinates; a typed
// description beats the found address. Once the manual fields have shown
// they stay until the user folds them away. The sheet closes when the
// store has answered, whatever the outcome.
class LocationShareSheet : public QDialog {
    Q_OBJECT
public:
    // Takes ownership of the locator.
    LocationShareSheet(ConversationStore& conversation, LocationHelper* locator,
                       QWidget* parent = nullptr);

    // A typed coordinate read in the C locale: both numbers whole, latitude
    // within ±90 and longitude within ±180; nothing otherwise.
    static std::optional<QPointF> parseManualCoordinate(const QString& latitude,
                                                        const QString& longitude);

    // The coordinate and description a press would send now.
    std::optional<QPointF> resolvedCoordinate() const;
    QString resolvedAddress() const;
    bool manualMode() const { return m_manualMode; }
    LocationHelper* locator() const { return m_locator; }

    QLabel* errorLabel() const { return m_error; }
    QPushButton* settingsButton() const { return m_settings; }
    // Shown after "打开定位设置" found no settings program to open.
    QLabel* settingsUnavailableLabel() const { return m_settingsUnavailable; }
    QPushButton* retryButton() const { return m_retry; }
    QPushButton* manualButton() const { return m_manualToggle; }
    QLabel* coordinateLabel() const { return m_coordinate; }
    QLabel* addressLabel() const { return m_address; }
    QWidget* locatingRow() const { return m_locating; }
    QWidget* manualBlock() const { return m_manualBlock; }
    QLineEdit* latitudeField() const { return m_lat; }
    QLineEdit* longitudeField() const { return m_lng; }
    QLineEdit* descriptionField() const { return m_description; }
    QCheckBox* liveSwitch() const { return m_live; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* sendButton() const { return m_send; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void send();
    static QCoro::Task<> sendTask(QPointer<LocationShareSheet> self,
                                  ConversationStore* conversation, bool live, QPointF coordinate,
                                  QString address, QByteArray mapPNG);

    ConversationStore& m_conversation;
    LocationHelper* m_locator = nullptr;
    bool m_manualMode = false;

    QWidget* m_errorBlock = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_settings = nullptr;
    QLabel* m_settingsUnavailable = nullptr;
    QPushButton* m_retry = nullptr;
    QPushButton* m_manualToggle = nullptr;
    QWidget* m_fixBlock = nullptr;
    QLabel* m_coordinate = nullptr;
    QLabel* m_address = nullptr;
    QWidget* m_locating = nullptr;
    QWidget* m_manualBlock = nullptr;
    QLineEdit* m_lat = nullptr;
    QLineEdit* m_lng = nullptr;
    QLineEdit* m_description = nullptr;
    QCheckBox* m_live = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_send = nullptr;
};

} // namespace kivo
