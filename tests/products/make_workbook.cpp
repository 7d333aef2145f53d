// Writes a workbook with libxlsxwriter for the import tests: `make_workbook <path>` reads the
// sheets from its standard input as JSON (a list of sheets, each a list of rows, each a list of
// cell texts; an empty text leaves the cell out). A process of its own: libxlsxwriter's minizip
// and QuaZip's copy of it export the same names and cannot share one program.
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <xlsxwriter.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return 3;
    const QJsonArray sheets = QJsonDocument::fromJson(input.readAll()).array();
    lxw_workbook *book = workbook_new(argv[1]);
    if (!book)
        return 4;
    for (const QJsonValue &sheet : sheets) {
        lxw_worksheet *page = workbook_add_worksheet(book, nullptr);
        const QJsonArray rows = sheet.toArray();
        for (qsizetype r = 0; r < rows.size(); ++r) {
            const QJsonArray cells = rows.at(r).toArray();
            for (qsizetype c = 0; c < cells.size(); ++c) {
                const QByteArray text = cells.at(c).toString().toUtf8();
                if (!text.isEmpty())
                    worksheet_write_string(page, lxw_row_t(r), lxw_col_t(c), text.constData(), nullptr);
            }
        }
    }
    return workbook_close(book) == LXW_NO_ERROR ? 0 : 5;
}
