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

class CartAfterEffects;
class CartHost;
class CartPendingSale;
struct CartState;

class CartCompletion final
{
public:
    CartCompletion(CartHost &host, CartState &state, CartAfterEffects &afterEffects, CartPendingSale &pending);

    bool isProcessing() const;
    const QStringList &afterEffectFailures() const;

    QCoro::Task<bool> validateCreditBalance();
    QCoro::Task<std::optional<Sale>> completeSale(std::optional<qint64> shiftId);

private:
    std::optional<QString> _checkPromotionPackageBeforeCheckout() const;
    std::optional<QString> _refusalBeforeSale(double total, double received) const;
    SaleRequest _saleRequest(std::optional<qint64> shiftId, double total, double received) const;

    CartHost &m_host;
    CartState &m_state;
    CartAfterEffects &m_afterEffects;
    CartPendingSale &m_pending;
};
