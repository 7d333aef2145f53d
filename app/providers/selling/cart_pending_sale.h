#pragma once
// The pending sale of the cart: one checkout ends as exactly one sale, across lost answers and
// restarts. It is written to the device before the post and settled by the answer (a refusal
// drops it, a recorded sale keeps it until its after-effects and receipt are done, an answer that
// leaves it open is posted again with the same key and body), and settled at the next start when
// the program stopped in between. Against a server not (yet) seen to honour keys the sale is
// looked up by its content instead, among the sales created after its record was written. A part
// of CartProvider.
#include "models/sales/sale.h"
#include "models/selling/held_bill.h"
#include "models/selling/pending_sale.h"
#include "models/selling/sale_request.h"
#include "services/sales/sale_service.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>

class CartAfterEffects;
class CartHeldBills;
class CartHost;
class CartPricing;
class SaleService;
struct CartState;

class CartPendingSale final
{
public:
    enum class Outcome { None, Recorded, Restored, Unresolved };

    CartPendingSale(CartHost &host, CartState &state, std::shared_ptr<SaleService> sales,
        std::chrono::seconds clockDrift, CartAfterEffects &afterEffects, CartHeldBills &heldBills,
        CartPricing &pricing);

    bool hasPending() const { return m_pending.has_value(); }
    // The cart on the counter is the pending sale's own (its record keeps it).
    bool holdsThisCart() const { return m_pending.has_value() && m_pendingIsThisCart; }
    // The after-effects of earlier sales that the last resolve sent again and the server refused
    // (their labels), for the cashier to follow up.
    const QStringList &keptRefused() const { return m_keptRefused; }
    // The lines of the pending sale while it is not known to be recorded (none without one).
    QList<CartItem> openLines();
    const std::optional<Sale> &recoveredSale() const { return m_recoveredSale; }
    void forgetRecoveredSale() { m_recoveredSale.reset(); }
    const std::optional<QString> &saleNotice() const { return m_saleNotice; }
    void forgetNotice() { m_saleNotice.reset(); }
    // The cart on the counter is no longer the pending sale's (a pending sale stays).
    void cartCleared() { m_pendingIsThisCart = false; }

    QCoro::Task<Sale> post(SaleRequest request);
    QCoro::Task<QStringList> runAfterEffects();
    // Settles the pending sale at the start of the counter. A sale the server refuses because its
    // shift was closed meanwhile waits ("ขายไว้ในกะที่ปิดแล้ว เปิดกะใหม่เพื่อบันทึก") until a shift is
    // open on this terminal (`openShift`), and is then posted into that shift once, under a new key.
    QCoro::Task<Outcome> resolve(std::optional<qint64> openShift = std::nullopt);
    void finish();

private:
    // One post of the pending sale with its own key and body.
    struct PostResult
    {
        std::optional<Sale> sale;
        SalePostFailure::Kind kind = SalePostFailure::Kind::Ambiguous;
        QString failure;
        bool shiftClosed = false; // refused: the sale's shift was closed
    };
    QCoro::Task<PostResult> _postOnce();
    QCoro::Task<Sale> _postWithKey(bool unclearBefore);
    QCoro::Task<std::optional<Sale>> _lookUp(PendingSale pending);
    QCoro::Task<Outcome> _settle(std::optional<qint64> openShift);
    // A pending sale not known to be recorded, at start or before the next sale: posted again
    // with its key where the server honours keys, else looked up by its content.
    QCoro::Task<Outcome> _settleOpen(std::optional<qint64> openShift);
    // The pending sale was refused as its shift is closed: posted into the open shift under a new
    // key, or kept until one is open.
    QCoro::Task<Outcome> _intoOpenShift(std::optional<qint64> openShift);
    // What one post's answer makes of the pending sale: recorded, still open, refused (its cart
    // back) or refused for its closed shift (then moved by _intoOpenShift when asked).
    QCoro::Task<Outcome> _readPost(PostResult result, bool moveIfClosed, std::optional<qint64> openShift);
    // Drops the pending sale and gives its cart back (keeping its key for the same sale paid
    // again, when asked).
    QCoro::Task<void> _restoreCart(bool keepKey);
    void _noteRecorded(const Sale &sale);
    static bool _serverHonoursKeys();
    void _drop();
    void _load();

    CartHost &m_host;
    CartState &m_state;
    std::shared_ptr<SaleService> m_saleService;
    std::chrono::seconds m_clockDrift;
    CartAfterEffects &m_afterEffects;
    CartHeldBills &m_heldBills;
    CartPricing &m_pricing;
    std::optional<PendingSale> m_pending;
    bool m_pendingLoaded = false;
    bool m_pendingIsThisCart = false; // the cart on the counter is the pending sale's, untouched since
    std::optional<Sale> m_recoveredSale;
    QStringList m_keptRefused;
    std::optional<QString> m_saleNotice;
};
