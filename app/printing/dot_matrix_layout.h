#pragma once
// The pages of a sale laid onto the shop's pre-printed dot-matrix form: every text at the place
// its DotMatrixConfig gives, with no frame, logo or heading of its own (at most the table's
// column titles and a rule under them). Laid out first as a list of placed items per page, which
// the PDF then draws one to one; measured with the same fonts and device as it is drawn. Used by
// DotMatrixPdfService, which gathers the fonts, products and time first.
#include "models/dotmatrix/dot_matrix_config.h"
#include "models/sales/sale.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>

class QPaintDevice;

struct DotMatrixData final
{
    DotMatrixConfig config;
    std::optional<QString> customerAddress;
    std::optional<QString> customerName;
    std::optional<QString> customerPhone;
    std::optional<QString> customerTaxId;
    double vatRate = 0;
    Sale sale;
    bool isInvoice = false;
    // The cached products' barcodes by product id.
    QHash<qint64, QString> barcodes;
    // Printed as the sale's date when it has none.
    QDateTime now;
    // The document's face first, then the fallbacks for glyphs it lacks.
    QStringList families;
};

// One placed thing on a page.
struct DotMatrixItem final
{
    enum class Kind { text, rule };
    Kind kind = Kind::text;
    // What it shows: "billNumber", "pageNumber", "customerAddress", "title", "cell.product",
    // "grandTotalThai" and so on.
    QString field;
    // Its box in points from the page's top-left corner. A text that wraps is set in the box's
    // width; one that does not wrap is as wide as its text.
    QRectF rect;
    QString text;
    double size = 10;
    bool bold = false;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool wraps = true;
    // The most lines shown (0: all); what does not fit is cut off.
    int maxLines = 0;
};

struct DotMatrixPage final
{
    QList<DotMatrixItem> items;
};

namespace dotmatrix {

// The item rows one page holds: (maxTableHeight − 20) / 18 rounded down, at least one.
int rowsPerPage(const DotMatrixConfig &config);
// The pages of the document, one per run of rowsPerPage items (none for a sale without items).
// Measured on `device`, or on a PDF writer of the document's kind when none is given. Throws
// std::runtime_error when the grand total is to be written in words and is not finite, or is
// negative on a sale (a refund bill's negative total reads "ลบ …").
QList<DotMatrixPage> layOut(const DotMatrixData &data, QPaintDevice *device = nullptr);
// The PDF: A4 portrait pages without margins, black text. Throws std::runtime_error when the
// document cannot be laid out or written.
QByteArray render(const DotMatrixData &data);

} // namespace dotmatrix
