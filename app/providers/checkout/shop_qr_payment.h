#pragma once
// The shop's QR payment as its holders hold it now: the inputs of the QR view's decision
// (QrPaymentContent) and the printed slip made from them. Read by the QR view, the front QR slip
// and the cart's slip print.
#include "models/checkout/qr_payment_content.h"
#include "printing/qr_payment_slip_widget.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

class BeamQRProvider;
class SettingsProvider;

namespace shopqr {

// The configurations as the settings hold them now (none without settings), the gateway's QR (none
// without the gateway's holder) and the K SHOP fixed fields of the configuration file.
QrPaymentInputs inputs(const QString &mode, const std::optional<QString> &promptPayId, double amount,
    const SettingsProvider *settings, const BeamQRProvider *beam);

// The one PNG of the slip for the shop's QR mode, reading the settings once, before it suspends.
QCoro::Task<QList<QByteArray>> renderSlip(
    QrPaymentSlipWidget slip, const SettingsProvider &settings, const BeamQRProvider *beam);

} // namespace shopqr
