#pragma once
// The closing dialog of the shop sign-up: the new shop, the first administrator's login and where
// the access details were mailed. Its one button, "ไปหน้า Login", accepts it; nothing else closes
// it. Opened with open() by the sign-up page, deleted when closed.
#include <QDialog>
#include <QJsonObject>

class ShopCreatedDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShopCreatedDialog)

public:
    // `message` and `shop` come from the verification's "data"; the phone number is the first
    // administrator's password.
    ShopCreatedDialog(const QString &message, const QJsonObject &shop, const QString &phoneNumber, const QString &email,
        QWidget *parent = nullptr);

public Q_SLOTS:
    void reject() override; // no way out but the button
};
