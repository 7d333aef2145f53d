#pragma once
// The shop server's changes to a recorded sale:
//   PATCH "/api/sales/:id/customer" {"customer_id"}: the sale's customer set; the updated sale.
//   POST  "/api/sales/:id/refund" {"items": [{"product_id", "quantity"}], "payments", "discounts",
//         "refund_reason"}: a refund bill of its own number ("RF…", "is_refund" true, a negative
//         total) recorded for the sale; each product's quantity goes back to the stock of the
//         cashier's location, and the sale's lines carry "refunded_quantity",
//         "available_to_refund" and "is_fully_refunded", the sale its "refund_info". A quantity
//         above what is left to refund, an unknown product or a refund bill is refused, and so
//         are payments that do not come to the refund's total on whole satang. The refund is
//         taken off what a credit sale still owes first ("debt_reduced", on the sale's pay-later
//         method) and only the rest is paid out in the methods sent ("paid_out"), never on the
//         pay-later method; the refund bill's "payments" are those parts, and the sale keeps the
//         sum of its refunds' "debt_reduced". The customer's points follow the money: the
//         points the sale earned are taken back ("points_reversed") and the points it spent
//         ("deduct_points") given back ("points_returned"), each in proportion to the money
//         refunded and the rest of it with the last goods.
namespace standin {

class StandinServer;

class SaleRefundRoutes final
{
public:
    SaleRefundRoutes() = delete;
    static void install(StandinServer &server);
};

} // namespace standin
