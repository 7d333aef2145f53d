#pragma once
// The QR code turned towards the customer while a QR payment waits at checkout: a card over the
// window with the mode's title, the QR for the amount, the amount, and the LINE waiting line
// when the listener can confirm. It prints the QR payment slip once (FrontQrSlip). A tap outside
// the card or its close button closes it; the checkout closes it itself before it confirms.
#include <QDialog>
#include <QPointer>

class FrontQrSlip;
class LineNotificationProvider;
class QLabel;
class QPushButton;
class UniversalQRCode;

namespace core {
class AppScope;
} // namespace core

class FrontQRCodeDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrontQRCodeDialog)

public:
    FrontQRCodeDialog(double amount, core::AppScope &scope, QWidget *parent);
    ~FrontQRCodeDialog() override;

    // Shows the dialog over `over`'s window for `amount` (the checkout and the counter's tool
    // panel call this); it deletes itself when closed.
    static FrontQRCodeDialog *open(QWidget *over, core::AppScope &scope, double amount);

    double amount() const { return m_amount; }
    FrontQrSlip &slip() const { return *m_slip; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void refreshLineWait();
    void fitQrToHeight();
    void compactForLowWindow(QWidget *body);

    double m_amount;
    QPointer<LineNotificationProvider> m_line;
    FrontQrSlip *m_slip = nullptr;
    QWidget *m_card = nullptr;
    UniversalQRCode *m_qr = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_amountLabel = nullptr;
    QWidget *m_lineWait = nullptr;
    QPushButton *m_close = nullptr;
    bool m_shownOnce = false;
};
