#pragma once
// The stand-in outside barcode database under "/barcode-db/api": GET "/barcode/search/{code}"
// answers {"product_name","price","barcode"} for a few known codes and the ones registered since
// (404 otherwise), POST "/barcode/add" registers {"product_name","barcode","price"}. No token.
#include <QString>

namespace standin {

class Router;

class BarcodeLookupRoutes final
{
public:
    BarcodeLookupRoutes() = delete;

    static void install(Router &router);

    // A code the database knows from the start (public for tests): "8851234500017", a drinking
    // water at "7.00".
    static QString knownCode();
};

} // namespace standin
