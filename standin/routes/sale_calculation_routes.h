#pragma once
// The shop server's "/api/sales/calculate": subtotal and VAT of a list of lines, with prices that
// include 7 % VAT and every line taxed, in the reply form the counter checks.
namespace standin {

class Router;

class SaleCalculationRoutes final
{
public:
    SaleCalculationRoutes() = delete;
    static void install(Router &router);
};

} // namespace standin
