#pragma once
// The shop server's product routes beyond the generic resource: the barcode search, bulk
// deactivation, the workbook export and a product's stock per location, and the
// "/product-packaging" resource with its {"success", "data": {"packagings": [...]}} answers.
namespace standin {

class StandinServer;

class ProductRoutes final
{
public:
    ProductRoutes() = delete;
    static void install(StandinServer &server);
};

} // namespace standin
