#pragma once
// The shop server's "/api/sales/calculate": subtotal and VAT of a list of lines, worked out as the
// shop records a sale (its "vat_rate" and "price_includes_tax", each product's "use_tax", VAT
// rounded per line), in the reply form the counter checks.
namespace standin {

class StandinServer;

class SaleCalculationRoutes final
{
public:
    SaleCalculationRoutes() = delete;
    static void install(StandinServer &server);
};

} // namespace standin
