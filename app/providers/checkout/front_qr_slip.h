#pragma once
// The decisions of the customer-facing QR dialog: its title for the shop's QR mode, the size of
// its QR square, the amount line, whether the LINE waiting line shows, and the QR payment slip it
// prints at most once. A slip prints only while the dialog is open, only when both "front_qr_payment"
// and "enable_qr_print" are enabled, and only when there is a QR text to pay (so never after the
// gateway reported the payment, nor once the checkout closed the dialog to confirm or went away).
// Owned by the dialog.
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>

class BeamQRProvider;
class LineNotificationProvider;
class SettingsProvider;

class FrontQrSlip final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrontQrSlip)

public:
    static constexpr std::chrono::milliseconds kGatewayPrintDelay { 12'000 };

    FrontQrSlip(double amount, SettingsProvider *settings, BeamQRProvider *beam, QObject *parent = nullptr);

    static QString paymentTitle(const QString &mode); // compared without regard to case
    static int qrSide(int screenWidth); // 40 % of the width, 250 to 300
    static QString amountText(double amount); // "1,500.00 ฿"
    static bool lineWaitShown(const LineNotificationProvider *line);

    // The first frame was drawn: one attempt; in gateway mode the QR holder is watched from now.
    void start();
    // The dialog closed: no attempt prints from now on.
    void end();
    // One attempt (`_printQrSlip`): true when this attempt printed the slip.
    QCoro::Task<bool> printOnce();

    bool printed() const { return m_printed; }
    bool ended() const { return m_ended; }
    void setGatewayDelayForTests(std::chrono::milliseconds delay) { m_gatewayDelay = delay; }

Q_SIGNALS:
    // Each attempt that ran (not skipped for a slip printed, printing or closed).
    void attemptFinished(bool printed);

private:
    void onGatewayChanged();
    QCoro::Task<bool> _attempt();

    double m_amount;
    QPointer<SettingsProvider> m_settings;
    QPointer<BeamQRProvider> m_beam;
    bool m_printed = false;
    bool m_printing = false;
    bool m_ended = false;
    bool m_started = false;
    std::chrono::milliseconds m_gatewayDelay = kGatewayPrintDelay;
};
