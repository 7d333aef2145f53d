#include "schema/shop_schema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace standin {

namespace {

// Booleans are INTEGER 0/1; times are ISO-8601 UTC texts.
const char *const kStatements[] = {
    "CREATE TABLE IF NOT EXISTS stock_locations ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, address TEXT, description TEXT,"
    " is_default INTEGER NOT NULL DEFAULT 0, is_active INTEGER NOT NULL DEFAULT 1,"
    " created_at TEXT NOT NULL, updated_at TEXT NOT NULL)",

    "CREATE TABLE IF NOT EXISTS pos_terminals ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, description TEXT,"
    " stock_location_id INTEGER NOT NULL REFERENCES stock_locations(id), printer_name TEXT,"
    " is_active INTEGER NOT NULL DEFAULT 1, created_at TEXT NOT NULL, updated_at TEXT NOT NULL)",

    "CREATE TABLE IF NOT EXISTS users ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, username TEXT NOT NULL UNIQUE,"
    " password_hash TEXT NOT NULL, password_salt TEXT NOT NULL, role TEXT NOT NULL, shop_name TEXT,"
    " default_pos_terminal_id INTEGER REFERENCES pos_terminals(id), is_active INTEGER NOT NULL DEFAULT 1,"
    " created_at TEXT NOT NULL, updated_at TEXT NOT NULL, deleted_at TEXT)",

    // One row per open login; the token itself is never stored, only its SHA-256 (hex), and the
    // expiry is in milliseconds since the epoch (UTC).
    "CREATE TABLE IF NOT EXISTS sessions ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, token_hash TEXT NOT NULL UNIQUE,"
    " user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE, created_at TEXT NOT NULL,"
    " expires_at INTEGER NOT NULL)",
    "CREATE INDEX IF NOT EXISTS sessions_user ON sessions(user_id)",

    "CREATE TABLE IF NOT EXISTS categories ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, description TEXT,"
    " created_at TEXT NOT NULL, updated_at TEXT NOT NULL)",

    "CREATE TABLE IF NOT EXISTS products ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, barcode TEXT UNIQUE, sku TEXT,"
    " price REAL NOT NULL DEFAULT 0, cost REAL NOT NULL DEFAULT 0, min_stock INTEGER NOT NULL DEFAULT 0,"
    " max_stock INTEGER, use_tax INTEGER NOT NULL DEFAULT 1,"
    " category_id INTEGER NOT NULL REFERENCES categories(id), user_id INTEGER NOT NULL DEFAULT 1,"
    " description TEXT, image_url TEXT, is_active INTEGER NOT NULL DEFAULT 1,"
    " product_type INTEGER NOT NULL DEFAULT 1, has_bom INTEGER NOT NULL DEFAULT 0,"
    " has_package INTEGER NOT NULL DEFAULT 0, is_weight INTEGER NOT NULL DEFAULT 0,"
    " is_serial INTEGER NOT NULL DEFAULT 0, product_group_id INTEGER,"
    " stock_quantity REAL NOT NULL DEFAULT 0, unit TEXT NOT NULL DEFAULT 'ชิ้น',"
    " created_at TEXT NOT NULL, updated_at TEXT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS products_category ON products(category_id)",

    "CREATE TABLE IF NOT EXISTS pricelists ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, description TEXT,"
    " is_active INTEGER NOT NULL DEFAULT 1, is_default INTEGER NOT NULL DEFAULT 0,"
    " created_at TEXT NOT NULL, updated_at TEXT NOT NULL)",

    "CREATE TABLE IF NOT EXISTS product_pricelist_prices ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, product_id INTEGER NOT NULL REFERENCES products(id),"
    " pricelist_id INTEGER NOT NULL REFERENCES pricelists(id), price REAL NOT NULL DEFAULT 0,"
    " created_at TEXT NOT NULL, updated_at TEXT NOT NULL, UNIQUE(product_id, pricelist_id))",
    "CREATE INDEX IF NOT EXISTS product_pricelist_prices_list ON product_pricelist_prices(pricelist_id)",

    // Stock on hand per location; a location with rows here cannot be deleted.
    "CREATE TABLE IF NOT EXISTS location_stock ("
    " stock_location_id INTEGER NOT NULL REFERENCES stock_locations(id),"
    " product_id INTEGER NOT NULL REFERENCES products(id) ON DELETE CASCADE, quantity REAL NOT NULL DEFAULT 0,"
    " updated_at TEXT NOT NULL, PRIMARY KEY (stock_location_id, product_id))",

    "CREATE TABLE IF NOT EXISTS product_notes ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, note_message TEXT NOT NULL, sequence INTEGER NOT NULL DEFAULT 0,"
    " created_at TEXT NOT NULL, updated_at TEXT NOT NULL)",

    // One row per position of the favourites board; the position number is the client's.
    "CREATE TABLE IF NOT EXISTS product_pins ("
    " id INTEGER PRIMARY KEY, product_id INTEGER, type INTEGER NOT NULL DEFAULT 1, user_id INTEGER NOT NULL,"
    " created_at TEXT NOT NULL, updated_at TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS product_packagings ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, product_id INTEGER NOT NULL REFERENCES products(id),"
    " name TEXT NOT NULL, quantity_per_package REAL NOT NULL DEFAULT 1, price_per_package REAL NOT NULL DEFAULT 0,"
    " barcode TEXT, is_active INTEGER NOT NULL DEFAULT 1, created_at TEXT NOT NULL, updated_at TEXT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS product_packagings_product ON product_packagings(product_id)",

    "CREATE TABLE IF NOT EXISTS payment_methods ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, code TEXT,"
    " is_active INTEGER NOT NULL DEFAULT 1, is_system INTEGER NOT NULL DEFAULT 0,"
    " display_order INTEGER NOT NULL DEFAULT 0, created_at TEXT NOT NULL, updated_at TEXT NOT NULL)",

    // The bill of materials of a produced product: one row per material.
    "CREATE TABLE IF NOT EXISTS bom_items ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " produced_product_id INTEGER NOT NULL REFERENCES products(id) ON DELETE CASCADE,"
    " material_product_id INTEGER NOT NULL REFERENCES products(id) ON DELETE CASCADE, quantity REAL NOT NULL,"
    " created_at TEXT NOT NULL, updated_at TEXT NOT NULL, UNIQUE(produced_product_id, material_product_id))",
};

} // namespace

bool ShopSchema::create(QSqlDatabase &db, QString *error)
{
    QStringList statements { QStringLiteral("PRAGMA foreign_keys = ON") };
    if (db.databaseName() != QLatin1String(":memory:")) {
        statements << QStringLiteral("PRAGMA journal_mode = WAL") << QStringLiteral("PRAGMA synchronous = NORMAL");
    }
    for (const char *statement : kStatements)
        statements.append(QString::fromUtf8(statement));

    QSqlQuery query(db);
    for (const QString &statement : std::as_const(statements)) {
        if (!query.exec(statement)) {
            if (error)
                *error = query.lastError().text();
            return false;
        }
    }
    return true;
}

} // namespace standin
