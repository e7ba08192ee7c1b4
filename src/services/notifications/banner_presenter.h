#pragma once

#include <QString>

#include <optional>

namespace kivo {

// The application's own message banner, shown instead of the desktop's
// while the application is in front. The shell registers the widget that
// draws it with DesktopNotify::setBannerPresenter.
class BannerPresenter {
public:
    virtual ~BannerPresenter() = default;
    // Replaces any banner on screen. On the GUI thread.
    virtual void present(const QString& title, const QString& body,
                         std::optional<qint64> sessionId) = 0;
};

} // namespace kivo
