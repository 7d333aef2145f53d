#pragma once
// The REST client of the shop server's "/sales" family, as far as the cart's calculation needs
// it: the server's calculation of a cart, asked when the device cannot calculate.
#include "models/cart_calculation.h"
#include "services/base_api_service.h"

#include <QJsonObject>
#include <QList>

class SaleService final : public BaseApiService
{
public:
    SaleService();

    // POST "/sales/calculate" with {"items": lines}; the reply's "data" read as a calculation.
    // Failures go through handleError ("คำนวณ Cart") and are thrown on.
    QCoro::Task<CartCalculation> calculateCart(QList<QJsonObject> items) const;
};
