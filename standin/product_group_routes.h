#pragma once
// The shop server's product groups: the list (plain, and with the attributes and their values),
// a group's creation, switching it on and off, and its deletion together with its variant
// products. The groups live in memory for the life of the server, starting from the demo group;
// each answer counts the group's variant products ("variant_count") from the catalogue.
namespace standin {

class StandinServer;

class ProductGroupRoutes final
{
public:
    ProductGroupRoutes() = delete;

    static void install(StandinServer &server);
};

} // namespace standin
