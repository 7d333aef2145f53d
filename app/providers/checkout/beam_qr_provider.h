#pragma once
// The application-wide holder of the QR text the payment gateway created for the payment under
// way, drawn by the QR view in gateway mode. Created once by the application root.
#include "core/change_notifier.h"

#include <QString>
#include <optional>

class BeamQRProvider final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BeamQRProvider)

public:
    explicit BeamQRProvider(QObject *parent = nullptr);

    // Stores the QR text and notifies; the payment id and amount go to the console only.
    void setQRCode(const QString &paymentId, const QString &qrCode, double amount);
    void clearQRCode();

    const std::optional<QString> &qrCode() const { return m_qrCode; }
    bool hasQRCode() const { return m_hasQRCode; }

private:
    std::optional<QString> m_qrCode;
    bool m_hasQRCode = false;
};
