#pragma once

#include "services/mini_programs/mini_runtime_types.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>

#include <memory>

class QMenu;
class QMessageBox;

namespace kivo {

class IPhone16ProFrame;
class MiniCapsuleBar;
class MiniProgramsStore;
class MiniRuntime;
class WebViews;

// The window in which a mini program runs, window-modal over the main
// window: a phone on a dark backdrop, scaled to fit, with the program's web
// page on its screen (402 × 874 points, the page zoomed by the phone's
// scale) and the capsule of more, minimise and close over the screen's top
// right. "更多" offers to enter the program again (a fresh page, history and
// bridge) or to close it. The title comes from the package's "app.json"
// (read off the GUI thread) and then from the page. The window also shows
// the dialogs the page's bridge asks for. The page and its view come from
// the web engine's views (web); without them the screen says so.
class MiniRuntimeSheet : public QDialog, public MiniBridgeHost {
    Q_OBJECT
public:
    MiniRuntimeSheet(MiniProgramsStore& store, MiniRuntimeLaunch launch, WebViews* web,
                     QWidget* parent = nullptr);
    ~MiniRuntimeSheet() override;

    const MiniRuntimeLaunch& launch() const { return m_launch; }
    QString title() const { return m_title; }
    // How many pages this window has made (1 + times entered again).
    int reloadToken() const { return m_reloadToken; }
    MiniRuntime* runtime() const { return m_runtime.get(); }
    QWidget* webView() const;
    QLabel* noEngineLabel() const { return m_noEngine; }
    // Shown in the phone's screen where the web engine cannot start.
    static inline const QString kNoWebEngineText =
        QStringLiteral("小程序无法运行：以 root 身份运行且未关闭沙盒时，网页引擎无法启动");
    // Shown there where the web engine's module could not be loaded.
    static inline const QString kNoWebModuleText =
        QStringLiteral("小程序无法运行：网页引擎无法加载");
    // Shown over the page when its load ran past its time limit.
    static inline const QString kLoadTimedOutText =
        QStringLiteral("小程序页面加载超时，请重新进入");
    QLabel* loadFailureLabel() const { return m_loadFailure; }
    IPhone16ProFrame* phone() const { return m_phone; }
    MiniCapsuleBar* capsule() const { return m_capsule; }
    QMessageBox* moreDialog() const;
    QWidget* pageDialog() const { return m_pageDialog; }

    // Shows the window.
    void present();
    // "重新进入": a new page and bridge load the first page again.
    void reenter();
    // The window's own close (capsule, dialog, the page's request): tells
    // the store, then goes.
    void closeProgram() override;
    // Goes without the store's close (the store already knows).
    void dismiss();
    void showMore();

    // MiniBridgeHost
    void setTitle(const QString& title) override;
    void showModal(const Modal& modal, std::function<void(bool confirmed)> done) override;
    void showActionSheet(const QStringList& items,
                         std::function<void(std::optional<int> index)> done) override;
    void askClipboardRead(const QString& programName,
                          std::function<void(bool allowed)> done) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Notes the user's presses over the page (links open only after one).
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void buildRuntime();
    void dropRuntime();
    void applyScale(qreal scale);
    void loadTitle();
    void showNoEngine(const QString& text);
    void showLoadFailure();
    // A plain, centred text filling the phone's screen.
    QLabel* makeScreenNotice(const QString& text);

    MiniProgramsStore& m_store;
    MiniRuntimeLaunch m_launch;
    WebViews* m_web = nullptr;
    QString m_title;
    int m_reloadToken = 0;
    bool m_closing = false;
    IPhone16ProFrame* m_phone = nullptr;
    QWidget* m_screen = nullptr;
    MiniCapsuleBar* m_capsule = nullptr;
    QPointer<QWidget> m_webView;
    // In the web view's place where the web engine cannot start.
    QPointer<QLabel> m_noEngine;
    // Over the page whose load was stopped for taking too long.
    QPointer<QLabel> m_loadFailure;
    std::unique_ptr<MiniRuntime> m_runtime;
    QPointer<QMessageBox> m_moreDialog;
    // The dialog the page asked for, closed unanswered when the page goes.
    QPointer<QWidget> m_pageDialog;
};

} // namespace kivo
