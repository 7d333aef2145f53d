#pragma once
// The completion of the sale in progress: the checks before posting, the post through the
// pending sale with its after-effects, and the clearing of the cart; one completion at a time.
// A part of CartProvider.
#include "models/sales/sale.h"
#include "models/selling/sale_request.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

class CartProvider;
struct CartState;

class CartCompletion final
{
public:
    CartCompletion(CartProvider &cart, CartState &state);

    bool isProcessing() const { return m_isProcessing; }
    const QStringList &afterEffectFailures() const { return m_afterEffectFailures; }

    QCoro::Task<bool> validateCreditBalance();
    QCoro::Task<std::optional<Sale>> completeSale(std::optional<qint64> shiftId);

    // Begins a run that no other completion may overlap: false while one is under way.
    bool begin();
    void end() { m_isProcessing = false; }
    void setAfterEffectFailures(QStringList failed) { m_afterEffectFailures = std::move(failed); }

private:
    std::optional<QString> _checkPromotionPackageBeforeCheckout() const;
    std::optional<QString> _refusalBeforeSale(double total, double received) const;
    SaleRequest _saleRequest(std::optional<qint64> shiftId, double total, double received) const;

    CartProvider &m_cart;
    CartState &m_state;
    bool m_isProcessing = false;
    QStringList m_afterEffectFailures;
};
