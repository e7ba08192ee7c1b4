/*
 * Builds the logged-out screen over a tinted gradient: a brand header, a white card and a server
 * label. The card holds a mode picker, a password form and a QR form. The form's fields feed
 * canLogin, which drives the button's ready and enabled states through updateLoginButton. The
 * button, or Return in the password box, calls doLogin, which starts the runLogin coroutine
 * against the account store. The QR form mirrors QRLoginFlow through updateQR, called on the
 * flow's changed signal and the store's loginBusyChanged. setMode shows one form at a time, and
 * hiding or destroying the view stops the QR polling.
 */
#include "views/login/login_view.h"

#include "config/app_config.h"
#include "services/store/account_store.h"
#include "settings/user_defaults.h"
#include "views/common/plain_label.h"
#include "views/common/segmented_control.h"
#include "views/common/theme.h"
#include "views/login/login_button.h"
#include "views/login/login_field_box.h"
#include "views/login/login_secure_field.h"
#include "views/login/login_style.h"
#include "views/login/qr_code_box.h"
#include "views/login/qr_login_flow.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

using namespace LoginStyle;

namespace {

// Fixes the unit to pixels for every label on this screen.
QLabel* makeLabel(const QString& text, int pixelSize, QFont::Weight weight, const QColor& colour,
                  QWidget* parent) {
    return makePlainLabel(text, pixelSize, FontSizeUnit::pixel, weight, colour, parent);
}

QGraphicsDropShadowEffect* makeShadow(QColor colour, qreal opacity, int blur, int dy,
                                      QObject* parent) {
    auto* shadow = new QGraphicsDropShadowEffect(parent);
    // The opacity becomes the shadow colour's alpha, so 0.35 on the accent gives 35% alpha. The
    // shadow is offset straight down by dy.
    colour.setAlphaF(float(opacity));
    shadow->setColor(colour);
    shadow->setBlurRadius(blur);
    shadow->setOffset(0, dy);
    return shadow;
}

// The brand tile: "K" on the accent gradient.
class LogoTile : public QWidget {
public:
    explicit LogoTile(QWidget* parent)
        : QWidget(parent) {
        setFixedSize(kLogoSize, kLogoSize);
        setGraphicsEffect(
            makeShadow(Theme::primary(), kLogoShadowOpacity, kLogoShadowBlur, kLogoShadowY, this));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The gradient runs diagonally, from the accent at the top-left to the darker accent at
        // the bottom-right.
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, Theme::primary());
        gradient.setColorAt(1, Theme::primaryDark());
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), kLogoRadius, kLogoRadius);
        painter.fillPath(path, gradient);
        QFont font = this->font();
        font.setPixelSize(kLogoGlyphSize);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("K"));
    }
};

// The white card that holds the forms.
class Card : public QWidget {
public:
    explicit Card(QWidget* parent)
        : QWidget(parent) {
        setFixedWidth(kCardWidth);
        setGraphicsEffect(
            makeShadow(Qt::black, kCardShadowOpacity, kCardShadowBlur, kCardShadowY, this));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), kCardRadius, kCardRadius);
        // Only the rounded shape is filled, so the background shows at the corners outside the 18
        // px radius.
        painter.fillPath(path, Qt::white);
    }
};

// A caption over its input box.
QWidget* makeGroup(const QString& caption, QWidget* box, QWidget* parent) {
    // The caption sits 6 px above the box, with no outer margins, so the form's own spacing sets
    // the gaps between groups.
    auto* group = new QWidget(parent);
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kGroupSpacing);
    layout->addWidget(
        makeLabel(caption, kCaptionSize, QFont::Medium, Theme::textSecondary(), group));
    layout->addWidget(box);
    return group;
}

// Only space and tab count as blank for canLogin, so any other character, including other
// whitespace, makes the name non-empty.
bool isSpaceOrTab(QChar c) {
    return c == u' ' || c == u'\t';
}

} // namespace

LoginView::LoginView(AppState& state, QWidget* parent, std::chrono::milliseconds qrPollInterval)
    : QWidget(parent)
    , m_state(state) {
    // The QR flow is created before the card is built, because buildQRForm connects the refresh
    // button to m_qr.
    m_qr = new QRLoginFlow(state, this, qrPollInterval);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Theme::text());
    setPalette(palette);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A fixed 32 px top space comes first. Stretch factors 1 and 2 around the header and card then
    // split spare height one third above and two thirds below: 300 px spare gives 100 above and
    // 200 below.
    layout->addSpacing(kTopSpaceMin);
    layout->addStretch(1);
    layout->addWidget(buildHeader(), 0, Qt::AlignHCenter);
    layout->addSpacing(kHeaderBottom);
    layout->addWidget(buildCard(), 0, Qt::AlignHCenter);
    layout->addStretch(2);
    m_server =
        makeLabel(serverText(), kServerLabelSize, QFont::Normal, Theme::textTertiary(), this);
    // The server label uses a monospace face, asked for both by style hint and by family name.
    QFont mono = m_server->font();
    mono.setStyleHint(QFont::Monospace);
    mono.setFamily(QStringLiteral("monospace"));
    m_server->setFont(mono);
    layout->addWidget(m_server, 0, Qt::AlignHCenter);
    layout->addSpacing(kServerLabelBottom);

    // A busy change in the store affects both the login button and the QR refresh button.
    connect(state.account(), &AccountStore::loginBusyChanged, this, [this] {
        updateLoginButton();
        updateQR();
    });
    connect(m_qr, &QRLoginFlow::changed, this, &LoginView::updateQR);
    // Initial states are set once every widget exists. setMode(password) with m_mode already
    // password only sets visibility, so startup neither refreshes the QR code nor stops polling.
    updateLoginButton();
    updateQR();
    setMode(Mode::password);
}

LoginView::~LoginView() {
    // m_qr is a child and still alive in the destructor body, so its polling can be stopped here.
    m_qr->stopPoll();
}

QString LoginView::serverText() {
    const QString key = QString::fromLatin1(AppConfig::kApiTargetKey);
    // The stored target is used whenever the key exists, and only an absent key falls back to the
    // built-in default.
    const QString server = UserDefaults::contains(key)
                               ? UserDefaults::stringValue(key)
                               : QString::fromLatin1(AppConfig::kDefaultServer);
    return QStringLiteral("服务器 ") + server;
}

QWidget* LoginView::buildHeader() {
    auto* header = new QWidget(this);
    auto* layout = new QVBoxLayout(header);
    // Margins as wide as the logo shadow's blur, on the top and sides, keep space around the tile
    // for its shadow.
    layout->setContentsMargins(kLogoShadowBlur, kLogoShadowBlur, kLogoShadowBlur, 0);
    layout->setSpacing(kHeaderSpacing);
    layout->addWidget(new LogoTile(header), 0, Qt::AlignHCenter);
    auto* name =
        makeLabel(QStringLiteral("Kivo"), kBrandNameSize, QFont::Bold, Theme::text(), header);
    layout->addWidget(name, 0, Qt::AlignHCenter);
    layout->addWidget(makeLabel(QStringLiteral("即时通讯 · Linux"), kSubtitleSize, QFont::Medium,
                                Theme::textSecondary(), header),
                      0, Qt::AlignHCenter);
    return header;
}

QWidget* LoginView::buildCard() {
    auto* card = new Card(this);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    layout->setSpacing(kCardSpacing);
    // Index 0 is the password form and index 1 the QR form. setMode and the lambda below rely on
    // this order.
    m_picker = new SegmentedControl({QStringLiteral("密码登录"), QStringLiteral("扫码登录")}, card);
    layout->addWidget(m_picker);
    m_passwordForm = buildPasswordForm(card);
    m_qrForm = buildQRForm(card);
    layout->addWidget(m_passwordForm);
    layout->addWidget(m_qrForm);
    connect(m_picker, &SegmentedControl::currentIndexChanged, this,
            [this](int index) { setMode(index == 1 ? Mode::qr : Mode::password); });
    return card;
}

QWidget* LoginView::buildPasswordForm(QWidget* parent) {
    auto* form = new QWidget(parent);
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kPasswordFormSpacing);

    // The account box uses the same text size, transparent base and fixed height as the password
    // field, so both boxes match.
    m_username = new QLineEdit(form);
    m_username->setPlaceholderText(QStringLiteral("手机号 / 账号"));
    m_username->setAccessibleName(QStringLiteral("账号"));
    m_username->setFrame(false);
    QFont font = m_username->font();
    font.setPixelSize(kFieldTextSize);
    m_username->setFont(font);
    QPalette palette = m_username->palette();
    palette.setColor(QPalette::Text, Theme::text());
    palette.setColor(QPalette::Base, Qt::transparent);
    m_username->setPalette(palette);
    m_username->setFixedHeight(kSecureFieldHeight);
    layout->addWidget(makeGroup(QStringLiteral("账号"), new LoginFieldBox(m_username, form), form));

    m_password = new LoginSecureField(QStringLiteral("请输入密码"), form);
    layout->addWidget(makeGroup(QStringLiteral("密码"), new LoginFieldBox(m_password, form), form));

    m_loginButton = new LoginButton(form);
    layout->addWidget(m_loginButton);

    // Return in the account box only moves on to the password.
    connect(m_username, &QLineEdit::returnPressed, m_password,
            [this] { m_password->setFocus(Qt::TabFocusReason); });
    // The account box updates the button on every text change. The password updates it only on its
    // bound value, which lags typing by one event-loop turn.
    connect(m_username, &QLineEdit::textChanged, this, &LoginView::updateLoginButton);
    connect(m_password, &LoginSecureField::boundTextChanged, this, &LoginView::updateLoginButton);
    // Return in the password box reaches doLogin through the submit action, after the typed text
    // has been written.
    m_password->setOnSubmit([this] { doLogin(); });
    connect(m_loginButton, &QAbstractButton::clicked, this, &LoginView::doLogin);
    return form;
}

QWidget* LoginView::buildQRForm(QWidget* parent) {
    auto* form = new QWidget(parent);
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kQRFormSpacing);
    m_qrBox = new QRCodeBox(form);
    layout->addWidget(m_qrBox, 0, Qt::AlignHCenter);
    m_qrStatus = makeLabel(QString(), kQRStatusSize, QFont::Normal, Theme::textSecondary(), form);
    m_qrStatus->setAlignment(Qt::AlignCenter);
    m_qrStatus->setWordWrap(true);
    layout->addWidget(m_qrStatus);
    m_refresh = new QPushButton(QStringLiteral("刷新二维码"), form);
    m_refresh->setAccessibleName(m_refresh->text());
    m_refresh->setCursor(Qt::PointingHandCursor);
    const QColor accent = Theme::primary();
    // Accent text and border that switch to the tertiary colour when disabled. The numbers fill in
    // radius, padding and font size.
    m_refresh->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %1;"
                       " border-radius: %2px; padding: %3px %4px; font-size: %5px; }"
                       "QPushButton:disabled { color: %6; border-color: %6; }")
            .arg(accent.name())
            .arg(kRefreshButtonRadius)
            .arg(kRefreshButtonPadV)
            .arg(kRefreshButtonPadH)
            .arg(kRefreshButtonTextSize)
            .arg(Theme::textTertiary().name()));
    layout->addWidget(m_refresh, 0, Qt::AlignHCenter);
    // A click asks the flow for a new code, and the flow reports back through changed and
    // updateQR.
    connect(m_refresh, &QPushButton::clicked, m_qr, &QRLoginFlow::refresh);
    return form;
}

void LoginView::setMode(Mode mode) {
    // Visibility and the picker index are applied on every call, but the QR flow is touched only
    // when the mode actually changes.
    const bool changed = mode != m_mode;
    m_mode = mode;
    m_picker->setCurrentIndex(mode == Mode::qr ? 1 : 0);
    m_passwordForm->setVisible(mode == Mode::password);
    m_qrForm->setVisible(mode == Mode::qr);
    if (!changed) return;
    // Every switch to the QR form fetches a fresh code; the password form
    // stops the poll but leaves the last code drawn.
    if (mode == Mode::qr)
        m_qr->refresh();
    else
        m_qr->stopPoll();
}

bool LoginView::canLogin() const {
    const QString name = m_username->text();
    // hasName holds when any character is neither a space nor a tab, so "  a " passes and " \t "
    // fails.
    const bool hasName =
        std::any_of(name.cbegin(), name.cend(), [](QChar c) { return !isSpaceOrTab(c); });
    // The password's bound value is checked, not its live text, so a just-typed password counts
    // once its queued write lands.
    return hasName && !m_password->boundText().isEmpty();
}

void LoginView::doLogin() {
    // A login already on its way is not sent again (Return in the password
    // box as well as the button).
    if (!canLogin() || m_loginRunning || m_state.account()->loginBusy()) return;
    // The flag is set before the store is called, so a second doLogin during this login returns
    // early even while the store does not report busy.
    m_loginRunning = true;
    updateLoginButton();
    // The account name is trimmed of surrounding whitespace and the password is sent as bound. The
    // task is not kept, and runLogin clears the running flag itself.
    [[maybe_unused]] auto task = runLogin(m_username->text().trimmed(), m_password->boundText());
}

QCoro::Task<> LoginView::runLogin(QString username, QString password) {
    QPointer<LoginView> self(this);
    co_await m_state.account()->login(std::move(username), std::move(password));
    // The view may be destroyed while the login is awaited, and the QPointer check keeps the
    // resumed coroutine from touching it.
    if (!self) co_return;
    m_loginRunning = false;
    updateLoginButton();
}

void LoginView::updateLoginButton() {
    // Enabled needs a complete form and no login from either source. Ready reflects only
    // completeness, so a complete form keeps its full colour while disabled.
    const bool busy = m_state.account()->loginBusy() || m_loginRunning;
    m_loginButton->setReady(canLogin());
    m_loginButton->setBusy(m_state.account()->loginBusy());
    m_loginButton->setEnabled(canLogin() && !busy);
}

void LoginView::updateQR() {
    m_qrBox->setPayload(m_qr->payload());
    m_qrBox->setBusy(m_qr->busy());
    m_qrStatus->setText(m_qr->statusText());
    // Refresh stays disabled while the QR flow is fetching or any login runs.
    m_refresh->setEnabled(!m_qr->busy() && !m_state.account()->loginBusy());
}

void LoginView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The account box gets focus on show only in password mode.
    if (m_mode == Mode::password) m_username->setFocus(Qt::OtherFocusReason);
}

void LoginView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Polling stops whenever the view is hidden, whichever form is showing.
    m_qr->stopPoll();
}

void LoginView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    QColor accent = Theme::primary();
    accent.setAlphaF(float(kBackgroundAccentOpacity));
    // The accent tint over the window colour, so the gradient stays opaque.
    QColor first = Theme::bg();
    // Each channel is bg × (1 − a) + accent × a with a = 0.14, so a background red of 1.0 under an
    // accent red of 0.0 gives 0.86. The colour keeps the background's own alpha.
    first.setRedF(first.redF() * (1 - accent.alphaF()) + accent.redF() * accent.alphaF());
    first.setGreenF(first.greenF() * (1 - accent.alphaF()) + accent.greenF() * accent.alphaF());
    first.setBlueF(first.blueF() * (1 - accent.alphaF()) + accent.blueF() * accent.alphaF());
    gradient.setColorAt(0, first);
    // The gradient runs from the tinted start through the plain background at the middle to the
    // fixed pale end colour.
    gradient.setColorAt(0.5, Theme::bg());
    gradient.setColorAt(1, backgroundEnd());
    painter.fillRect(rect(), gradient);
}

} // namespace kivo
