#include "schema/shop_schema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace standin {

namespace {

// Booleans are INTEGER 0/1; times are ISO-8601 texts. Every table of the shop, each with all its
// columns, in the order a new database gets them.
const char *const kStatements[] = {
    // ---- The shop, its users and its catalogue ----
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

    // Empty in the live database; the copy a backup makes gets one row naming its shop and the
    // schema version, which a restore requires.
    "CREATE TABLE IF NOT EXISTS backup_marker ("
    " shop_name TEXT NOT NULL, schema_version INTEGER NOT NULL, created_at TEXT NOT NULL)",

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
    "CREATE INDEX IF NOT EXISTS location_stock_product ON location_stock(product_id)",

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

    // ---- Customers: their points, credit and packages ----
    "CREATE TABLE IF NOT EXISTS customers ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, phone TEXT NOT NULL DEFAULT '', email TEXT,"
    " address TEXT, birth_date TEXT, tax_id TEXT, total_points REAL NOT NULL DEFAULT 0,"
    " is_active INTEGER NOT NULL DEFAULT 1, pricelist_id INTEGER,"
    " credit_balance REAL NOT NULL DEFAULT 0, max_debt REAL, default_payment_term INTEGER,"
    " created_at TEXT NOT NULL, updated_at TEXT NOT NULL, deleted_at TEXT)",
    "CREATE TABLE IF NOT EXISTS customer_credit_transactions ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, customer_id INTEGER NOT NULL REFERENCES customers(id),"
    " amount REAL NOT NULL, payment_method_id INTEGER, sale_id INTEGER, description TEXT,"
    " balance_after REAL NOT NULL, created_at TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS customer_packages ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, customer_id INTEGER NOT NULL REFERENCES customers(id),"
    " promotion_id INTEGER NOT NULL, promotion_name TEXT, expire_date TEXT NOT NULL,"
    " useable_status INTEGER NOT NULL DEFAULT 1, status TEXT NOT NULL DEFAULT 'active',"
    " created_at TEXT NOT NULL, updated_at TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS customer_package_items ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " customer_package_id INTEGER NOT NULL REFERENCES customer_packages(id) ON DELETE CASCADE,"
    " product_id INTEGER NOT NULL, qty REAL NOT NULL DEFAULT 0, created_at TEXT NOT NULL, updated_at TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS customer_package_usages ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, customer_package_id INTEGER NOT NULL, sale_id INTEGER NOT NULL,"
    " products TEXT NOT NULL, created_at TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS customer_point_history ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, customer_id INTEGER NOT NULL REFERENCES customers(id),"
    " sale_id INTEGER, points REAL NOT NULL, type TEXT NOT NULL, description TEXT, expires_at TEXT,"
    " bill_number TEXT, created_at TEXT NOT NULL)",

    // ---- Sales, debts and the money of the day ----
    // The shift reports read "shift_id", "total_amount" and the payments per method.
    "CREATE TABLE IF NOT EXISTS sales ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, bill_number TEXT NOT NULL UNIQUE, user_id INTEGER NOT NULL,"
    " customer_id INTEGER, shift_id INTEGER, total_amount REAL NOT NULL, created_at TEXT NOT NULL,"
    " record TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS sale_payments ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, sale_id INTEGER NOT NULL,"
    " payment_method_id INTEGER, amount REAL NOT NULL, received_amount REAL NOT NULL DEFAULT 0,"
    " change_amount REAL NOT NULL DEFAULT 0)",
    // "allocations": [{"sale_id", "amount"}], the share of the payment each sale received.
    "CREATE TABLE IF NOT EXISTS debt_payments ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, debt_payment_number TEXT NOT NULL UNIQUE,"
    " payment_type INTEGER NOT NULL, amount REAL NOT NULL, sale_paid_amount REAL, creator INTEGER,"
    " creator_name TEXT, created_datetime TEXT NOT NULL, allocations TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS expenses ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, expense_number TEXT NOT NULL, category TEXT NOT NULL,"
    " description TEXT NOT NULL, amount REAL NOT NULL, expense_date TEXT NOT NULL,"
    " payment_method_id INTEGER NOT NULL, notes TEXT, receipt_image TEXT, created_by INTEGER NOT NULL,"
    " created_at TEXT NOT NULL, updated_at TEXT NOT NULL, deleted_at TEXT)",
    "CREATE INDEX IF NOT EXISTS expenses_date ON expenses(expense_date)",
    "CREATE TABLE IF NOT EXISTS shifts ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " pos_terminal_id INTEGER NOT NULL REFERENCES pos_terminals(id),"
    " user_id INTEGER NOT NULL REFERENCES users(id),"
    " start_time TEXT NOT NULL, end_time TEXT,"
    " opening_balance REAL NOT NULL DEFAULT 0, closing_balance REAL, total_sales REAL, notes TEXT,"
    " status TEXT NOT NULL DEFAULT 'open', machine_timestamp TEXT,"
    " created_at TEXT NOT NULL, updated_at TEXT NOT NULL)",
    // The database itself refuses a second open shift on a terminal.
    "CREATE UNIQUE INDEX IF NOT EXISTS shifts_open_terminal ON shifts(pos_terminal_id) WHERE status = 'open'",
    "CREATE TABLE IF NOT EXISTS drawer_cash ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, shift_id INTEGER NOT NULL,"
    " user_id INTEGER NOT NULL, operation TEXT NOT NULL, amount REAL NOT NULL,"
    " reason TEXT NOT NULL, date_time TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS dubious_logs ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER NOT NULL,"
    " operation_type TEXT NOT NULL, amount REAL, date_time TEXT NOT NULL,"
    " shift_id INTEGER, related_id INTEGER, notes TEXT, created_at TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS quotations ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, quotation_number TEXT NOT NULL UNIQUE,"
    " status TEXT NOT NULL, customer_id INTEGER, created_at TEXT NOT NULL,"
    " record TEXT NOT NULL)",

    // ---- Workers, projects and the requisitions of their goods ----
    "CREATE TABLE IF NOT EXISTS workers ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, phone TEXT NOT NULL,"
    " is_active INTEGER NOT NULL DEFAULT 1, created_at TEXT NOT NULL,"
    " updated_at TEXT NOT NULL, deleted_at TEXT)",
    "CREATE TABLE IF NOT EXISTS projects ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, description TEXT,"
    " start_date TEXT, end_date TEXT, responsible_worker_id INTEGER,"
    " created_at TEXT NOT NULL, updated_at TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS requisitions (id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " project_id INTEGER, type INTEGER NOT NULL, description TEXT, created_datetime TEXT NOT NULL,"
    " worker_id INTEGER, status TEXT NOT NULL, stock_location_id INTEGER,"
    " created_at TEXT NOT NULL, updated_at TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS requisition_items (id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " requisition_id INTEGER NOT NULL, product_id INTEGER NOT NULL, qty REAL NOT NULL,"
    " created_datetime TEXT NOT NULL, packaging_id INTEGER, packaging_name TEXT, price_per_package REAL,"
    " quantity_per_package REAL, created_at TEXT NOT NULL, updated_at TEXT NOT NULL)",

    // ---- Stock: serial numbers, lots, countings, documents, adjustments and transfers ----
    "CREATE TABLE IF NOT EXISTS serial_numbers ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, serial_number TEXT NOT NULL UNIQUE,"
    " product_id INTEGER NOT NULL REFERENCES products(id) ON DELETE CASCADE,"
    " purchase_order_id INTEGER, purchase_order_number TEXT, purchase_order_date TEXT,"
    " supplier_id INTEGER, supplier_name TEXT,"
    " sales_id INTEGER, bill_number TEXT, sales_date TEXT,"
    " customer_id INTEGER, customer_name TEXT, customer_phone TEXT,"
    " created_at TEXT NOT NULL, updated_at TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS product_expirations ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, lot_number TEXT NOT NULL,"
    " product_id INTEGER NOT NULL REFERENCES products(id) ON DELETE CASCADE, expiration_date TEXT NOT NULL,"
    " created_at TEXT NOT NULL, updated_at TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS stock_counts ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, counting_name TEXT NOT NULL DEFAULT '',"
    " status INTEGER NOT NULL DEFAULT 1, attach_document_type INTEGER, attach_document_id INTEGER,"
    " created_by INTEGER NOT NULL, created_datetime TEXT NOT NULL, created_at TEXT NOT NULL,"
    " updated_at TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS stock_count_items ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " counting_id INTEGER NOT NULL REFERENCES stock_counts(id) ON DELETE CASCADE,"
    " product_id INTEGER NOT NULL REFERENCES products(id), qty REAL NOT NULL DEFAULT 0,"
    " created_datetime TEXT NOT NULL, created_at TEXT NOT NULL, updated_at TEXT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS stock_count_items_counting ON stock_count_items(counting_id)",
    "CREATE TABLE IF NOT EXISTS goods_documents ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, document_number TEXT, document_year INTEGER,"
    " document_type INTEGER NOT NULL, reference_type TEXT NOT NULL DEFAULT '', reference_id INTEGER NOT NULL,"
    " reference_number TEXT, created_datetime TEXT NOT NULL, created_by INTEGER NOT NULL,"
    " status INTEGER NOT NULL DEFAULT 1, counting_id INTEGER, merged_at TEXT, merged_by INTEGER,"
    " created_at TEXT NOT NULL, updated_at TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS goods_document_items ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " document_id INTEGER NOT NULL REFERENCES goods_documents(id) ON DELETE CASCADE,"
    " product_id INTEGER NOT NULL, product_name TEXT NOT NULL DEFAULT '', product_barcode TEXT,"
    " prefer_qty REAL NOT NULL DEFAULT 0, count_qty REAL, created_datetime TEXT NOT NULL, created_at TEXT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS goods_document_items_document ON goods_document_items(document_id)",
    // An adjustment or a transfer is kept whole as its JSON record.
    "CREATE TABLE IF NOT EXISTS stock_adjustments"
    " (id INTEGER PRIMARY KEY AUTOINCREMENT, number TEXT NOT NULL UNIQUE, status TEXT NOT NULL,"
    " record TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS stock_transfers"
    " (id INTEGER PRIMARY KEY AUTOINCREMENT, number TEXT NOT NULL UNIQUE, status TEXT NOT NULL,"
    " record TEXT NOT NULL)",

    // ---- Resources and their bookings ----
    "CREATE TABLE IF NOT EXISTS resources ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, resource_type TEXT NOT NULL, description TEXT,"
    " color TEXT, is_active INTEGER NOT NULL DEFAULT 1, service_product_id INTEGER,"
    " display_order INTEGER NOT NULL DEFAULT 0, metadata TEXT, created_at TEXT NOT NULL, updated_at TEXT NOT NULL,"
    " deleted_at TEXT)",
    "CREATE TABLE IF NOT EXISTS bookings ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, booking_number TEXT NOT NULL, resource_id INTEGER NOT NULL,"
    " customer_id INTEGER, customer_name TEXT, customer_phone TEXT, start_time TEXT NOT NULL,"
    " end_time TEXT NOT NULL, status TEXT NOT NULL, notes TEXT, services TEXT, created_by TEXT,"
    " updated_by TEXT, created_at TEXT NOT NULL, updated_at TEXT NOT NULL, cancelled_at TEXT)",
    "CREATE INDEX IF NOT EXISTS bookings_resource_start ON bookings(resource_id, start_time)",

    // ---- Purchasing: suppliers, orders, what was received and the purchase tax ----
    "CREATE TABLE IF NOT EXISTS suppliers ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, contact_person TEXT, phone TEXT, email TEXT,"
    " address TEXT, tax_id TEXT, payment_terms TEXT, credit_limit REAL NOT NULL DEFAULT 0,"
    " is_active INTEGER NOT NULL DEFAULT 1, created_at TEXT NOT NULL, updated_at TEXT NOT NULL)",
    // Received orders count as purchase expense. The columns from supplier_id on came after the
    // first purchase reports; kAddedColumns below brings an older kept file up to them.
    "CREATE TABLE IF NOT EXISTS purchase_orders ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, po_number TEXT NOT NULL UNIQUE, supplier_name TEXT NOT NULL DEFAULT '',"
    " status TEXT NOT NULL DEFAULT 'draft', total_amount REAL NOT NULL DEFAULT 0, received_at TEXT,"
    " created_at TEXT NOT NULL, updated_at TEXT NOT NULL, supplier_id INTEGER, order_date TEXT, subtotal REAL,"
    " tax REAL, is_tax_exclusive INTEGER NOT NULL DEFAULT 1, notes TEXT, user_id INTEGER)",
    "CREATE TABLE IF NOT EXISTS purchase_order_items ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, purchase_order_id INTEGER NOT NULL REFERENCES purchase_orders(id),"
    " product_id INTEGER NOT NULL REFERENCES products(id), quantity INTEGER NOT NULL, unit_cost REAL NOT NULL,"
    " total REAL, received_quantity REAL, notes TEXT, packaging_name TEXT, price_per_package REAL,"
    " quantity_per_package REAL)",
    "CREATE TABLE IF NOT EXISTS purchase_order_receipts ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, purchase_order_id INTEGER NOT NULL,"
    " purchase_order_item_id INTEGER NOT NULL, product_id INTEGER NOT NULL, quantity REAL NOT NULL,"
    " stock_location_id INTEGER NOT NULL, received_date TEXT NOT NULL, serial_numbers TEXT,"
    " created_by INTEGER, created_at TEXT NOT NULL)",
    // The purchase invoices the purchase-tax report reads: one row per received purchase order with
    // its value before tax and its tax.
    "CREATE TABLE IF NOT EXISTS purchase_tax_invoices ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, order_number TEXT NOT NULL, supplier_name TEXT NOT NULL DEFAULT '',"
    " order_date TEXT NOT NULL, subtotal REAL NOT NULL, tax REAL NOT NULL)",

    // ---- Settings, uploads and the server's own books ----
    "CREATE TABLE IF NOT EXISTS shop_settings (id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " variable_name TEXT NOT NULL UNIQUE,"
    " user_interface_label TEXT NOT NULL DEFAULT '',"
    " variable_value TEXT NOT NULL DEFAULT '', updated_at TEXT)",
    "CREATE TABLE IF NOT EXISTS import_uploads (id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " resource TEXT NOT NULL, file_name TEXT NOT NULL, created_at TEXT NOT NULL)",
    // Records of free-form JSON, one row per record of a kind.
    "CREATE TABLE IF NOT EXISTS json_records (kind TEXT NOT NULL, id INTEGER NOT NULL, body TEXT NOT NULL,"
    " PRIMARY KEY (kind, id))",
    // The last id given per kind; a row here also marks the kind as seeded.
    "CREATE TABLE IF NOT EXISTS json_record_ids (kind TEXT PRIMARY KEY, last_id INTEGER NOT NULL)",
    // The first answer to each "Idempotency-Key", kept per shop. (An older table keyed per user may
    // remain in a kept database; it is no longer read.)
    "CREATE TABLE IF NOT EXISTS shop_idempotent_writes (key TEXT NOT NULL, shop TEXT NOT NULL,"
    " method TEXT NOT NULL, path TEXT NOT NULL, body_digest TEXT NOT NULL, status INTEGER NOT NULL,"
    " mime_type TEXT NOT NULL, answer BLOB NOT NULL, created_at TEXT NOT NULL,"
    " PRIMARY KEY (key, shop))",
};

// Columns a kept database made by an older stand-in may lack: its purchase tables were made with
// the first purchase reports' columns only. Added, once, when such a file is opened again.
const struct
{
    // Must be a table that kStatements creates, since the columns are added after those statements
    // have run. For a table that did not exist, the lookup in create() would find no columns and
    // the ALTER TABLE would fail.
    const char *table;
    // Has to be spelled as in kStatements, where a new database gets the same column. The entries
    // of each table follow the order of its CREATE TABLE, and there they are the last columns. As
    // ADD COLUMN appends at the end, an upgraded table and a new one then have the same column
    // order.
    const char *column;
    // The type and constraints as in kStatements. SQLite adds a NOT NULL column only with a
    // default that is not NULL, so is_tax_exclusive carries DEFAULT 1 and existing orders read 1.
    // The other entries have no default, so old rows hold NULL there and readers must expect it. A
    // column that is UNIQUE or a primary key cannot be added this way.
    const char *declaration;
} kAddedColumns[] = {
    { "purchase_orders", "supplier_id", "INTEGER" },
    { "purchase_orders", "order_date", "TEXT" },
    { "purchase_orders", "subtotal", "REAL" },
    { "purchase_orders", "tax", "REAL" },
    { "purchase_orders", "is_tax_exclusive", "INTEGER NOT NULL DEFAULT 1" },
    { "purchase_orders", "notes", "TEXT" },
    { "purchase_orders", "user_id", "INTEGER" },
    { "purchase_order_items", "total", "REAL" },
    { "purchase_order_items", "received_quantity", "REAL" },
    { "purchase_order_items", "notes", "TEXT" },
    { "purchase_order_items", "packaging_name", "TEXT" },
    { "purchase_order_items", "price_per_package", "REAL" },
    { "purchase_order_items", "quantity_per_package", "REAL" },
};

} // namespace

bool ShopSchema::create(QSqlDatabase &db, QString *error)
{
    QSqlQuery query(db);
    // Runs one statement and keeps the reason on failure. It captures the query by reference and
    // `error` as a pointer, which is fine because the lambda does not leave this method.
    const auto run = [&query, error](const QString &statement) {
        if (query.exec(statement))
            return true;
        // `error` may be null when the caller wants only the result. It is written on failure
        // alone, so after a success it still holds whatever the caller had in it. As the callers
        // of run stop at the first failure, the text belongs to the statement that ended the run.
        if (error)
            *error = query.lastError().text();
        return false;
    };
    // SQLite leaves foreign keys unchecked by default and keeps this setting per connection, not
    // in the file, so each connection that writes needs it. Without it the REFERENCES clauses
    // would have no effect: deleting a user would leave the sessions behind, and a category still
    // used by products could be deleted. Columns declared without REFERENCES, such as
    // sale_payments.sale_id, are not checked either way.
    if (!run(QStringLiteral("PRAGMA foreign_keys = ON")))
        return false;
    if (db.databaseName() != QLatin1String(":memory:")
        && (!run(QStringLiteral("PRAGMA journal_mode = WAL")) || !run(QStringLiteral("PRAGMA synchronous = NORMAL"))))
        return false;
    // The order matters for indexes, which need their table to exist already. An index on a column
    // from kAddedColumns cannot go into this list: in an older file it would run before the column
    // is added and fail. IF NOT EXISTS looks at the name only, so editing a CREATE TABLE changes
    // new databases and leaves kept ones as they are. A new column for an existing table therefore
    // needs an entry in both lists.
    for (const char *statement : kStatements) {
        // Decoded as UTF-8 because the statements hold Thai text, such as the default unit of a
        // product. A unique index new to a kept file is built over its existing rows:
        // shifts_open_terminal fails here if one terminal has two rows with status 'open', while
        // any number of closed shifts is fine.
        if (!run(QString::fromUtf8(statement)))
            return false;
    }
    // Only a kept file can lack one: the tables above are made with every column.
    for (const auto &added : kAddedColumns) {
        // Latin-1 is enough for these names, which are plain ASCII, unlike the statements above.
        const QString table = QString::fromLatin1(added.table);
        const QString column = QString::fromLatin1(added.column);
        // record() lists the columns the table has now, and a negative index means the column is
        // missing. An older file without supplier_id gets "ALTER TABLE purchase_orders ADD COLUMN
        // supplier_id INTEGER"; at the next opening the column is found and nothing runs. The
        // check is needed because SQLite has no IF NOT EXISTS for ADD COLUMN and would report a
        // duplicate. Table and column names cannot be bound as values, so the text is joined, from
        // the constants above only.
        if (db.record(table).indexOf(column) < 0
            && !run(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN ") + column + u' '
                + QString::fromLatin1(added.declaration)))
            return false;
    }
    // From here on the connection enforces foreign keys, and the tables have at least the columns
    // listed above. Extra tables or columns in a kept file are left alone, since nothing here
    // drops or renames.
    return true;
}

} // namespace standin
