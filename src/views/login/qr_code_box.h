#pragma once

#include <QImage>
#include <QWidget>

namespace kivo {

class BusySpinner;

// The white box that holds the login code: the code when there is one,
// else a spinner while one is fetched, else "点击刷新二维码". The code is
// drawn without smoothing so its modules stay crisp.
class QRCodeBox : public QWidget {
    Q_OBJECT
public:
    explicit QRCodeBox(QWidget* parent = nullptr);

    // Draws the code of the payload (nothing when it cannot be drawn).
    void setPayload(const QString& payload);
    void setBusy(bool busy);

    bool showsCode() const { return !m_image.isNull(); }
    bool showsSpinner() const;
    bool showsHint() const { return !showsCode() && !m_busy; }
    const QImage& image() const { return m_image; }

    static QString hintText() { return QStringLiteral("点击刷新二维码"); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateSpinner();

    QString m_payload;
    QImage m_image;
    bool m_busy = false;
    BusySpinner* m_spinner = nullptr;
};

} // namespace kivo
