/*
 * Turns a WorkbookImport description into two answers: a template workbook with its header row,
 * and an upload that feeds each data row to importRow. The upload runs in a fixed order: find the
 * file part, record its name, copy it to disk, read the sheets, then import row by row. A failure
 * before the rows refuses the whole request, while a failing row is only counted and reported.
 */
#include "routes/workbook_import.h"

#include "../../app/utils/workbook_rows.h"
#include "json_reply.h"
#include "multipart_form.h"
#include "request_context.h"
#include "resource_sql.h"
#include "routes/product_routes.h"

#include <QJsonArray>
#include <QSqlQuery>
#include <QTemporaryFile>

namespace standin {

namespace {

// A flat "error" text with status 400, used for each refusal of the upload as a whole.
QHttpServerResponse importRefusal(const QString &error)
{
    return JsonReply::object(QJsonObject { { QStringLiteral("success"), false }, { QStringLiteral("error"), error } },
        HttpStatus::BadRequest);
}

} // namespace

QHttpServerResponse templateResponse(const WorkbookImport &import, const QByteArray &fileName)
{
    QString row = QStringLiteral("<row r=\"1\">");
    // Column i gets the letter i places after A: 0 gives cell A1, 2 gives C1. One letter reaches
    // Z, so the template must have at most 26 columns.
    for (int i = 0; i < import.columns.size(); ++i)
        row += ProductRoutes::textCell(QChar(u'A' + i) + QStringLiteral("1"), import.columns.at(i));
    QHttpServerResponse response("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
        ProductRoutes::sheetWorkbook(row + QStringLiteral("</row>")));
    response.setHeader("Content-Disposition", "attachment; filename=\"" + fileName + '"');
    return response;
}

QHttpServerResponse uploadWorkbook(QSqlDatabase db, const RequestContext &context, const WorkbookImport &import)
{
    std::optional<FormPart> file;
    // A plain field called "file" carries no file name and is passed over. The part is copied out
    // because the parsed list is gone once the loop ends.
    for (const FormPart &part : parseMultipart(context))
        if (part.name == "file" && !part.fileName.isEmpty()) {
            file = part;
            break;
        }
    if (!file)
        return importRefusal(QStringLiteral("ไม่พบไฟล์"));
    // The name is recorded before the workbook is read, so a file that turns out unreadable has
    // its row too.
    QSqlQuery query(db);
    if (!ResourceSql::run(query,
            QStringLiteral("INSERT INTO import_uploads (resource, file_name, created_at) VALUES (?, ?, ?)"),
            { import.resource, QString::fromUtf8(file->fileName), ResourceSql::nowText() }))
        return importRefusal(QStringLiteral("บันทึกไฟล์ไม่ได้"));
    // The reader takes a path, so the bytes must be on disk first. Without the flush it could see
    // a short file; the temporary file is removed when `copy` goes out of scope.
    QTemporaryFile copy;
    if (!copy.open() || copy.write(file->body) != file->body.size() || !copy.flush())
        return importRefusal(QStringLiteral("บันทึกไฟล์ไม่ได้"));
    QList<workbook::SheetRows> sheets;
    try {
        sheets = workbook::readSheets(copy.fileName());
    } catch (const workbook::ReadError &error) {
        return importRefusal(QString::fromStdString(error.what()));
    }
    // mid() on an empty list is empty as well, so a workbook without sheets ends with all counts
    // at 0.
    if (!import.allSheets)
        sheets = sheets.mid(0, 1);
    qint64 imported = 0, updated = 0, failed = 0, total = 0;
    QJsonArray errors;
    for (qsizetype s = 0; s < sheets.size(); ++s) {
        for (const workbook::SheetRow &row : std::as_const(sheets.at(s).rows)) {
            // Row 1 is the header row.
            if (row.number <= 1 || row.isBlank())
                continue;
            ++total;
            // Declared inside the loop so that one row's update flag cannot carry over to the
            // next. It counts only when the row was saved.
            bool wasUpdate = false;
            const QString problem = import.importRow(db, row.texts(int(import.columns.size())), &wasUpdate);
            if (!problem.isEmpty()) {
                ++failed;
                // The sheet is named only when several are read: row 5 of the second sheet gives
                // "ชีต 2 แถว 5", otherwise "แถว 5".
                const QString where = sheets.size() > 1 ? QStringLiteral("ชีต %1 แถว %2").arg(s + 1).arg(row.number)
                                                        : QStringLiteral("แถว %1").arg(row.number);
                errors.append(QString(where + QStringLiteral(": ") + problem));
            } else if (wasUpdate) {
                ++updated;
            } else {
                ++imported;
            }
        }
    }
    // The answer is a success even when every row failed. Blank rows and the header are left out,
    // so total = imported + updated + failed.
    return JsonReply::success(QJsonObject { { QStringLiteral("imported"), imported },
        { QStringLiteral("updated"), updated }, { QStringLiteral("failed"), failed },
        { QStringLiteral("total"), total }, { QStringLiteral("errors"), errors } });
}

} // namespace standin
