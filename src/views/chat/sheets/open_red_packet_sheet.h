#pragma once

// Opens a red packet from the chat: the envelope and, on the same sheet,
// the claim detail. The flow keeps the phases; the sheet shows them and
// grows to the detail's size with a spring.

#include "models/chat/chat_message.h"

#include <QDialog>

class QStackedLayout;
class QVariantAnimation;

namespace kivo {

class OpenRedPacketFlow;
class PaymentStore;
class RedPacketDetailPane;
class RedPacketEnvelopeView;

class OpenRedPacketSheet : public QDialog {
    Q_OBJECT
public:
    OpenRedPacketSheet(PaymentStore& store, ChatMessage message, QWidget* parent = nullptr);

    OpenRedPacketFlow* flow() const { return m_flow; }
    RedPacketEnvelopeView* envelope() const { return m_envelope; }
    RedPacketDetailPane* detailPane() const { return m_detail; }
    bool showsDetail() const;
    // The size the frame is heading for.
    QSize targetSize() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    OpenRedPacketFlow* m_flow = nullptr;
    QStackedLayout* m_faces = nullptr;
    RedPacketEnvelopeView* m_envelope = nullptr;
    RedPacketDetailPane* m_detail = nullptr;
    QVariantAnimation* m_resize = nullptr;
    bool m_started = false;
};

} // namespace kivo
