#pragma once
// The shop server's requisitions of goods ("/api/requisitions"), kept in the tables
// "requisitions" and "requisition_items", for the administrators and managers:
//   GET    "/api/requisitions" paged ("page", "per_page", "status", "type", "project_id",
//          "created_from", "created_to" on the calendar date of "created_datetime"), newest first
//   GET    "/api/requisitions/:id" with its items; POST, PUT and DELETE of drafts (the server sets
//          the status: a new requisition is a draft)
//   POST   "/api/requisitions/:id/approve": a draft becomes approved and its goods (qty times
//          quantity_per_package) leave the requisition's stock location, the default one without
//   POST   "/api/requisitions/:id/return": an approved requisition of type 2 becomes returned and
//          its goods go back into that location
//   GET    "/api/projects/:id/requisitions" ("status", "type") and
//          "/api/projects/:id/requisition-items" (each line with its requisition's status)
// A move its status does not allow is refused with 409, so stock never moves twice.
#include <QSqlDatabase>
#include <QString>

namespace standin {

class StandinServer;

class RequisitionRoutes final
{
public:
    RequisitionRoutes() = delete;

    static void install(StandinServer &server);
    // A draft and an approved returnable requisition of the first demo project (the approved
    // one's goods are out of the shop, so the opening stock does not hold them).
    static bool seed(QSqlDatabase &db, QString *error);
};

} // namespace standin
