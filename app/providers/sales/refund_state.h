#pragma once
// What the refund screen decides: which quantities of a recorded sale may still be refunded, the
// quantities and discounts the user picked, the server's pricing of them, the money returned,
// the default payment method, and the posting of the refund with its dubious-operation record.
// Owned by the refund screen; lives as long as it.
#include "core/change_notifier.h"
#include "models/sales/sale.h"
#include "models/selling/cart_calculation.h"
#include "models/settings/payment_method.h"
#include "providers/shared/action_key.h"
#include "providers/shared/latest_request.h"
#include "providers/shared/outcome.h"
#include "services/sales/sale_service.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <exception>
#include <memory>
#include <optional>

#include "providers/cctv/dubious_log_provider.h"
#include "providers/selling/cart_provider.h"
#include "providers/settings/settings_provider.h"
#include "providers/shifts/shift_provider.h"

class RefundState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RefundState)

public:
    // The holders the posting reads and writes through; any may be missing in a test.
    struct Links
    {
        QPointer<CartProvider> cart;
        QPointer<SettingsProvider> settings;
        QPointer<ShiftProvider> shift;
        QPointer<DubiousLogProvider> dubiousLog;
    };

    // Why the confirm button cannot go on, or none when it can.
    enum class Blocker { none, noItems, notCalculated, negativeAmount, aboveCap };

    // How a posting ended: the refund bill's number (empty when the recorded bill came without
    // one), or the failure's text as the message.
    struct RefundOutcome : ThrownOutcome
    {
        QString billNumber;
        // What the refund took off the sale's debt and what it paid out ("debt_reduced",
        // "paid_out" of the answer; an answer without them paid out the whole amount).
        double debtReduced = 0;
        double paidOut = 0;
        // "คืนเงินสำเร็จ: <bill>", and the debt's part and the paid-out part when the refund
        // lowered a debt.
        QString successText() const;
    };

    RefundState(Sale sale, Links links, QObject *parent = nullptr);

    const Sale &sale() const { return m_sale; }

    // ---- Lines
    // quantity − refunded_quantity, never below 0.
    static double refundableQuantity(const CartItem &line);
    static bool isFullyRefunded(const CartItem &line);
    // Products the stored catalogue marks as weighed (an unreadable store gives none).
    static QSet<qint64> loadWeighedProducts();
    void setWeighedProducts(QSet<qint64> weighed);
    bool isWeighed(qint64 productId) const { return m_weighed.contains(productId); }

    // ---- The quantity dialog
    // The field's first text: three decimals for a weighed product, else the whole pieces.
    QString quantityStartText(double maximum, qint64 productId) const;
    // The entered quantity when 0 < value ≤ maximum (text that does not parse counts as 0).
    static std::optional<double> acceptedQuantity(const QString &text, double maximum);
    QString quantityError(double maximum, qint64 productId) const;

    // ---- Refund quantities, by sale line (its position in the sale) in the order first chosen.
    // A line is its product in its packaging unit at its price: a carton comes back as a carton.
    const QList<QPair<qsizetype, double>> &quantities() const { return m_quantities; }
    // A new line goes to the end; a chosen one keeps its place with the new quantity.
    void setQuantity(qsizetype line, double quantity);
    void removeItem(qsizetype line);
    // The sale line at that position; none outside the sale.
    const CartItem *lineAt(qsizetype line) const;
    // The line's name as both bills show it: the product, and its packaging unit when it has one.
    static QString lineTitle(const CartItem &line);

    // ---- Discounts of the sale, keyed by id (none counts as 0). Every discount goes back in
    // its share for the lines chosen: each one is ticked, and tapping it changes nothing.
    static qint64 discountKey(const Discount &discount) { return discount.id.value_or(0); }
    bool isDiscountSelected(const Discount &) const { return true; }
    void toggleDiscount(const Discount &discount);
    // The sale's discounts, each with its share for the lines chosen (the lines' amount before
    // discounts less what they took, shared over the discounts in proportion, the remainder on
    // the last); those whose share is 0 are left out. What the refund sends as its "discounts".
    QList<Discount> selectedDiscounts() const;
    double selectedDiscountTotal() const;
    // Each of the sale's discounts' share for the lines chosen, in the sale's order (0 for none).
    QList<double> discountShares() const;

    // ---- Pricing
    const std::optional<CartCalculation> &calculation() const { return m_calculation; }
    // Whether the calculation priced the quantities as they are now (not an earlier choice).
    bool isCalculationCurrent() const { return m_calculation && m_calculatedFor == m_quantities; }
    // What the refund gives back and pays out: refundCap(); 0 before a calculation.
    double refundAmount() const;
    // What the chosen quantities give back: for each line, its share of what the sale took for it
    // (linePaid) up to the units refunded after this step less the share up to those refunded
    // before it, each rounded to the satang; the step that returns a line's last units gives back
    // the rest of it. So the steps of a whole sale give back exactly its total.
    double refundCap() const;
    // The refund's VAT, as the shop records it: the chosen lines' step share of the sale's VAT
    // (lineTax), the step that returns a line's last units taking the rest; 0 before a calculation.
    double refundTax() const;
    // The refund bill's subtotal row: refundAmount + the discount shares − refundTax, so the rows
    // read subtotal + VAT − discounts = total.
    double refundSubtotal() const;
    // What each sale line came to before the discounts, in satang: the bill before its discounts
    // (the record's total and discounts) shared over the lines in proportion to their totals.
    QList<qint64> lineGross() const;
    // What each sale line took, in satang: its total less its share of the bill's discounts, both
    // shared over the sale's lines in proportion to their totals with the rounding remainder on
    // the last line. Where VAT was added on top of the prices, a line's total carries its share
    // of it (the bill before discounts is the record's total and discounts).
    QList<qint64> linePaid() const;
    // What each sale line carried of its VAT, in satang: the record's VAT shared over its taxed
    // lines in proportion to what they took, the rounding remainder on the last taxed line.
    QList<qint64> lineTax() const;
    // notCalculated also while the calculation is of other quantities than the current ones;
    // aboveCap when the refund would pay out more than refundCap().
    Blocker blocker() const;
    // What the confirm button says when it cannot go on (the cap in the aboveCap text).
    QString blockerText(Blocker blocker) const;
    // The lines the server prices: {"product_id", "quantity", "price" of the sale line}.
    QList<QJsonObject> calculationItems() const;
    // Asks the server for the current quantities' totals; none and no request when empty. Only the
    // answer to the latest request is kept; a failure clears the calculation (it no longer fits
    // the quantities) and gives the failure's text.
    QCoro::Task<std::optional<QString>> calculate();
    // Calculates again unless the calculation is of the current quantities (an earlier answer,
    // or none yet because one is still on its way): what confirming waits for.
    QCoro::Task<std::optional<QString>> settleCalculation();

    // ---- Posting
    // The first method whose id is 1 or whose lower-case name holds "เงินสด" or "cash", else the
    // first; the built-in cash method (id 1) for an empty list. Active or not.
    static PaymentMethod defaultPaymentMethod(const QList<PaymentMethod> &methods);
    // What the refund dialog preselects for this sale: for a sale with a pay-later payment the
    // active pay-later method (its refund lowers the debt first), else defaultPaymentMethod.
    PaymentMethod preselectedMethod(const QList<PaymentMethod> &methods) const;
    static PaymentMethod builtInCash();
    // {"product_id", "quantity", "price"} and "packaging_id" for a packaging line: the sale line
    // each refund line comes from.
    QList<QJsonObject> refundItems() const;
    // Posts the refund with one payment of the refund amount in `method`; then, when the shop logs
    // dubious operations, a "cancel_bill" record whose failure only reaches the console. Refused
    // unless the calculation is of the current quantities, and, when given the amount the user
    // confirmed, unless that is still the refund amount. Once posted, the refund and its record
    // go on to their end even when this state (its screen) is destroyed meanwhile.
    // A refund whose answer was unclear is kept (isLocked) and the next process sends it again as
    // it was, under the same "Idempotency-Key", whatever is selected now.
    QCoro::Task<RefundOutcome> process(PaymentMethod method, std::optional<double> confirmedAmount = std::nullopt);
    bool isLocked() const { return m_key.isUnclear() && m_unclearPosting != nullptr; }

    SaleService &service() { return m_service; }

private:
    Sale m_sale;
    Links m_links;
    SaleService m_service;
    QSet<qint64> m_weighed;
    struct Posting;
    static QCoro::Task<RefundOutcome> post(Posting posting);
    QCoro::Task<RefundOutcome> postKept(Posting posting);
    // The refund's key and the posting it went with, kept while its answer is unclear.
    ActionKey m_key;
    std::shared_ptr<Posting> m_unclearPosting;

    // The chosen quantities' step share (refundStepShare) of the per-line satang amounts.
    qint64 _stepOf(const QList<qint64> &perLine) const;

    QList<QPair<qsizetype, double>> m_quantities;
    std::optional<CartCalculation> m_calculation;
    QList<QPair<qsizetype, double>> m_calculatedFor; // the quantities m_calculation priced
    LatestRequest m_calculationRound;
};
