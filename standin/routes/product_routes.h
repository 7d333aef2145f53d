#pragma once
// The shop server's product routes beyond the generic resource: the barcode search, bulk
// deactivation, the workbook export and a product's stock per location, and the
// "/product-packaging" resource with its {"success", "data": {"packagings": [...]}} answers.
#include <QByteArray>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace standin {

class StandinServer;

class ProductRoutes final
{
public:
    ProductRoutes() = delete;
    static void install(StandinServer &server);
    // A one-sheet workbook ("Products") of the given <row> elements.
    static QByteArray sheetWorkbook(const QString &rows);
    // The <c> element of a text cell at `ref` ("B2").
    static QString textCell(const QString &ref, const QString &text);

    // A product's packaging units as "/product-packaging" answers them, in creation order.
    static QJsonArray packagingsOfProduct(QSqlDatabase db, qint64 productId);
    // The units under a product body's "packagings" (a new product's), created for the product;
    // a refusal for the first unit that is not right (the write is then rolled back).
    static std::optional<QHttpServerResponse> writeNestedPackagings(
        QSqlDatabase &db, qint64 productId, const QJsonObject &body);
};

} // namespace standin
