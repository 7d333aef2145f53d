#pragma once
// The shop sign-up page, pushed over the login screen: the shop's name, phone number and e-mail,
// a one-time code sent by SMS, and its verification, after which the central service creates the
// shop and its first administrator. Returns to the login screen when done.
#include "providers/login/register_shop_state.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QWidget>
#include <optional>

class BusyIndicator;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace core {
class AppScope;
}

class RegisterShopScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RegisterShopScreen)

public:
    explicit RegisterShopScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~RegisterShopScreen() override;

    static constexpr int kOtpLength = RegisterShopState::kOtpLength;

    // ---- Read by tests
    int step() const { return m_state->step(); } // 0: the shop's data, 1: the code
    bool isSending() const { return m_state->isSending(); }
    bool isVerifying() const { return m_state->isVerifying(); }
    const std::optional<QString> &message() const { return m_state->message(); }
    const std::optional<QString> &referenceCode() const { return m_state->referenceCode(); }

private:
    // One entry of the shop-data step with its label, help line and error line.
    struct Field
    {
        QLineEdit *edit = nullptr;
        QLabel *error = nullptr;
    };

    void buildUi();
    QWidget *buildStepIndicator();
    QWidget *buildDataStep();
    QWidget *buildCodeStep();
    Field addField(
        QWidget *parent, const QString &name, const QString &label, const QString &help, const QString &hint);
    void refresh();
    bool validate();
    RegisterShopState::Shop enteredShop() const;

    void startSendOtp();
    QCoro::Task<void> _sendOtp();
    void goBack();
    void startVerify();
    QCoro::Task<void> _verifyOtpAndCreateShop();
    void showResultDialog(const QJsonObject &data);

    RegisterShopState *m_state = nullptr;

    QLabel *m_heading = nullptr;
    QLabel *m_subheading = nullptr;
    QLabel *m_circleTwo = nullptr;
    QFrame *m_stepLine = nullptr;
    QStackedWidget *m_steps = nullptr;
    Field m_shopName;
    Field m_phone;
    Field m_email;
    QLineEdit *m_code = nullptr;
    QLabel *m_sentTo = nullptr;
    QLabel *m_refLine = nullptr;
    QFrame *m_messagePanel = nullptr;
    QLabel *m_messageText = nullptr;
    QPushButton *m_send = nullptr;
    BusyIndicator *m_sendSpinner = nullptr;
    QPushButton *m_verify = nullptr;
    BusyIndicator *m_verifySpinner = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_resend = nullptr;
};
