/*
 * Keeps the text of one gateway QR with a flag beside it, changes the two together, and notifies
 * afterwards, so a listener reading both finds a matching pair.
 */
#include "providers/checkout/beam_qr_provider.h"

#include "core/console_log.h"
#include "utils/number_format.h"

namespace {
const core::Logger kLog { QStringLiteral("BeamQRProvider") };
}

BeamQRProvider::BeamQRProvider(QObject *parent)
    : core::ChangeNotifier(parent)
{
}

void BeamQRProvider::setQRCode(const QString &paymentId, const QString &qrCode, double amount)
{
    // A new code simply replaces the last one; no clearing is needed between.
    m_qrCode = qrCode;
    m_hasQRCode = true;
    kLog.success(QStringLiteral("QR code set, payment ID: ") + paymentId + QStringLiteral(", amount: ")
        + numfmt::formatFixed(amount, 2));
    notifyListeners();
}

void BeamQRProvider::clearQRCode()
{
    m_qrCode.reset();
    m_hasQRCode = false;
    kLog.line(core::mark::broom, QStringLiteral("QR code cleared"));
    notifyListeners();
}
