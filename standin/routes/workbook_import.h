#pragma once
// What the shop server's workbook imports share: the template of a header row, and the upload
// that reads the workbook's "file" part and saves its data rows one by one, answering
// {"imported", "updated", "failed", "total", "errors"}. Each upload's file name is kept in
// "import_uploads" (resource, file_name, created_at).
#include <QHttpServerResponse>
#include <QSqlDatabase>
#include <QStringList>

#include <functional>

namespace standin {

class RequestContext;

// Saves one data row: an empty text when it was saved (`updated` set when it changed a record
// the shop had), else why not.
using RowImporter = std::function<QString(QSqlDatabase &db, const QStringList &cells, bool *updated)>;

struct WorkbookImport
{
    QString resource; // "product-import"
    QStringList columns; // the template's header row
    bool allSheets = false; // every sheet's rows, or the first sheet's only
    RowImporter importRow;
};

// The template workbook, served as an attachment named `fileName`.
QHttpServerResponse templateResponse(const WorkbookImport &import, const QByteArray &fileName);
QHttpServerResponse uploadWorkbook(QSqlDatabase db, const RequestContext &context, const WorkbookImport &import);

} // namespace standin
