#pragma once
// The shop server's product groups: the list (plain, and with the attributes and their values),
// one group, its creation, change, picture, switching on and off, and deletion together with its
// variant products; the preview of the variants a choice of attribute values gives (named from
// the group and the value labels), their generation as products of the group, and the addition
// of one value to a generated group. The groups live in the server's database (a new one starts
// from the demo group); every write of variants and their group is one transaction; each answer counts the group's
// variant products ("variant_count") from the catalogue.
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace standin {

class StandinServer;
struct AttributeStore;

class ProductGroupRoutes final
{
public:
    ProductGroupRoutes() = delete;

    // The name of a group the server holds now, by id; none for an unknown id.
    using GroupNames = std::function<std::optional<QString>(qint64)>;

    // Registers the routes; the lookup stays valid (answering none) after the server is gone.
    static GroupNames install(StandinServer &server, std::shared_ptr<AttributeStore> attributes);
    // Stores the demo groups into a database that never held groups (the generated one with demoProduction).
    static bool ensureSeeded(const QString &connectionName, bool demoProduction, QString *error);
    // Whether the group exists and its variants are made.
    static bool isGenerated(const QString &connectionName, qint64 id);
    // The variant products of the demo's generated group (the program's demo only).
    static bool seedDemo(QSqlDatabase &db, const QString &now, QString *error);
};

} // namespace standin
