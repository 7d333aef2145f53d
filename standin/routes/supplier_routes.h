#pragma once
// The shop server's suppliers ("/api/suppliers", a generic resource): the paged list with a
// search over name, contact and phone, "/all" filtered by "is_active", creation and change with
// field messages (VALIDATION_ERROR), and removal, refused with 409 naming the purchase orders that
// still use the supplier.
#include <QSqlDatabase>
#include <QString>

namespace standin {

class StandinServer;

class SupplierRoutes final
{
public:
    SupplierRoutes() = delete;

    static void install(StandinServer &server);
    // Three suppliers: 1 "บริษัท ไทยซัพพลาย จำกัด" and 2 "บริษัท ค้าส่งตัวอย่าง จำกัด" (active), 3 an
    // inactive one.
    static bool seed(QSqlDatabase &db, const QString &now, QString *error);
};

} // namespace standin
