#pragma once
// The shop server's product groups: the list (plain, and with the attributes and their values),
// one group, its creation, change, picture, switching on and off, and deletion together with its
// variant products; the preview of the variants a choice of attribute values gives (named from
// the group and the value labels), their generation as products of the group, and the addition
// of one value to a generated group. The groups live in memory for the life of the server, starting from the demo
// group; each answer counts the group's variant products ("variant_count") from the catalogue.
#include <memory>

namespace standin {

class StandinServer;
struct AttributeStore;

class ProductGroupRoutes final
{
public:
    ProductGroupRoutes() = delete;

    static void install(StandinServer &server, std::shared_ptr<AttributeStore> attributes);
};

} // namespace standin
