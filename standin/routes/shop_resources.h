#pragma once
// The shop server's generic resources: categories, products (with their price-list prices),
// price lists, payment methods and POS terminals. Each definition is public so later routes can
// start from it, change it and register it again.
#include "resource_def.h"

namespace standin {

class ResourceRegistry;

class ShopResources final
{
public:
    ShopResources() = delete;

    static void install(ResourceRegistry &registry);

    static ResourceDef categories();
    static ResourceDef products();
    static ResourceDef pricelists();
    static ResourceDef paymentMethods();
    static ResourceDef posTerminals();
};

} // namespace standin
