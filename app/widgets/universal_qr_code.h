#pragma once
// The QR code to pay an amount in the shop's QR mode, filling the space its caller gives it: a
// QR code, the PromptPay panel, or the loading, not-configured or unsupported state. Placed by the
// customer-facing QR dialog, the customer display and the checkout. It reads the shop's
// configurations when it is made (and when refresh() is called); in gateway mode it follows the
// gateway's QR holder.
#include "models/checkout/qr_payment_content.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class BeamQRProvider;
class SettingsProvider;

class UniversalQRCode final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UniversalQRCode)

public:
    // `mode` and `promptPayId` are normally SettingsProvider::qrCodeMode() and promptPayId().
    UniversalQRCode(QString mode, std::optional<QString> promptPayId, double amount, SettingsProvider *settings,
        BeamQRProvider *beam, QWidget *parent = nullptr);

    // The mode, id and configurations as the settings hold them now.
    static UniversalQRCode *forSettings(
        double amount, SettingsProvider &settings, BeamQRProvider *beam, QWidget *parent = nullptr);
    const QrPaymentContent &content() const { return m_content; }
    void refresh();

    QSize sizeHint() const override { return QSize(280, 280); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_mode;
    std::optional<QString> m_promptPayId;
    double m_amount;
    QPointer<SettingsProvider> m_settings;
    QPointer<BeamQRProvider> m_beam;
    QrPaymentContent m_content;
};
