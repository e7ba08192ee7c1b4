#pragma once

#include "services/notifications/banner_presenter.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

class QLabel;
class QWidget;

namespace kivo {

class DesktopNotify;

// The application's own message banner: a borderless panel that does not
// take focus, 16 pixels in from the top-right corner of the primary screen,
// hidden after 4.2 s. A message that comes while the banner is on screen
// takes its place in the same window and starts the countdown again; a click
// opens its chat (when it has an id above 0), activates the application and
// hides the banner.
class RoundedDesktopBanner : public QObject, public BannerPresenter {
    Q_OBJECT
public:
    // notify carries out a click; the shell gives the banner to it with
    // DesktopNotify::setBannerPresenter.
    explicit RoundedDesktopBanner(DesktopNotify& notify, QObject* parent = nullptr);
    ~RoundedDesktopBanner() override;

    void present(const QString& title, const QString& body,
                 std::optional<qint64> sessionId) override;
    void dismiss();

    // The panel on screen, or null.
    QWidget* panel() const { return m_panel; }
    // "sid:<id>" or "sid:" of the panel on screen.
    QString identifier() const { return m_identifier; }
    int hideDelayMs() const { return m_hideWork.interval(); }
    // Until the banner hides; -1 while none is on screen.
    int remainingMs() const { return m_hideWork.remainingTime(); }

    // Where the panel goes on a screen with this available area.
    static QRect panelGeometry(const QRect& availableScreen);

private:
    void clicked();

    DesktopNotify& m_notify;
    QPointer<QWidget> m_panel;
    QString m_identifier;
    QTimer m_hideWork;
};

} // namespace kivo
