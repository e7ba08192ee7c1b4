#pragma once

// The face of an unopened or opened red packet: the painted envelope with
// its sender, the phase's content (the coin, the amount won, or why it
// cannot be opened), the footer line, and the close button under the card.

#include "views/chat/sheets/open_red_packet_flow.h"

#include <QAbstractButton>
#include <QString>
#include <QWidget>

class QLabel;
class QPropertyAnimation;
class QPushButton;
class QStackedWidget;
class QVariantAnimation;
class QGraphicsOpacityEffect;

namespace kivo {

class AvatarView;

// The "開" coin: a painted gold button that can spin.
class RedPacketCoin : public QAbstractButton {
    Q_OBJECT
public:
    explicit RedPacketCoin(QWidget* parent = nullptr);

    void setSpinning(bool on);
    bool spinning() const;
    void setPressedLook(bool on);
    qreal angle() const { return m_angle; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVariantAnimation* m_spin = nullptr;
    qreal m_angle = 0;
    bool m_pressedLook = false;
};

class RedPacketEnvelopeView : public QWidget {
    Q_OBJECT
public:
    explicit RedPacketEnvelopeView(QWidget* parent = nullptr);

    // Redraws from the flow's state.
    void refresh(const OpenRedPacketFlow& flow);
    // The amount's entrance.
    void playOpenedMotion();
    // The card's entrance.
    void playAppear();

    static QString badgeText(bool lucky);
    // The footer line of a phase; empty where the phase shows none.
    static QString footerText(OpenRedPacketFlow::Phase phase, bool mine, bool lucky);
    static qreal footerOpacity(OpenRedPacketFlow::Phase phase);

    RedPacketCoin* coin() const { return m_coin; }
    QPushButton* closeButton() const { return m_close; }
    // The entry to the claim detail that the phase shows; null when none.
    QPushButton* visibleEntryButton() const;
    QString footerShown() const;
    QString badgeShown() const;
    QString titleShown() const;
    QString amountShown() const;
    QString statusShown() const;

Q_SIGNALS:
    void openRequested();
    void detailRequested();
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Turns the effect on for the fade, and off again when it ends.
    void runFade(QGraphicsOpacityEffect* effect, QPropertyAnimation* fade);
    QWidget* buildCard();
    QWidget* buildSealed(QWidget* parent);
    QWidget* buildOpened(QWidget* parent);
    QWidget* buildStatus(QWidget* parent);
    QPushButton* makeEntryButton(const QString& title, QWidget* parent);

    QWidget* m_card = nullptr;
    QGraphicsOpacityEffect* m_cardFade = nullptr;
    QLabel* m_badge = nullptr;
    AvatarView* m_avatar = nullptr;
    QLabel* m_title = nullptr;
    QStackedWidget* m_content = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_sealed = nullptr;
    QLabel* m_sealedBlessing = nullptr;
    QWidget* m_ownBox = nullptr;
    QPushButton* m_ownEntry = nullptr;
    RedPacketCoin* m_coin = nullptr;
    QWidget* m_opened = nullptr;
    QLabel* m_openedBlessing = nullptr;
    QWidget* m_amountRow = nullptr;
    QLabel* m_amount = nullptr;
    QLabel* m_stored = nullptr;
    QPushButton* m_openedEntry = nullptr;
    QGraphicsOpacityEffect* m_amountFade = nullptr;
    QWidget* m_status = nullptr;
    QLabel* m_statusSymbol = nullptr;
    QLabel* m_statusText = nullptr;
    QLabel* m_statusBlessing = nullptr;
    QPushButton* m_statusEntry = nullptr;
    QLabel* m_footer = nullptr;
    QPushButton* m_close = nullptr;
};

} // namespace kivo
