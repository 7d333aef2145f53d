#pragma once
// The shop server's "/product-import": the empty workbook template and the import of a filled
// one (columns name, barcode, price, cost, category_id; a row whose barcode is known updates that
// product, any other adds one), answering {"imported", "updated", "failed", "total", "errors"}.
namespace standin {

class StandinServer;

class ProductImportRoutes final
{
public:
    ProductImportRoutes() = delete;
    static void install(StandinServer &server);
};

} // namespace standin
