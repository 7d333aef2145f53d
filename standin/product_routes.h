#pragma once
// The shop server's product routes beyond the generic resource: the barcode search, bulk
// deactivation, the workbook export and a product's stock per location, and the
// "/product-packaging" resource with its {"success", "data": {"packagings": [...]}} answers.
#include <QByteArray>
#include <QString>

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
};

} // namespace standin
