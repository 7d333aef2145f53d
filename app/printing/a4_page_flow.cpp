/*
 * Splits rows over pages in a measuring pass, then paints each page with the final count known.
 * The result of paginate is the input of draw, and the callbacks have to be set before either
 * runs. Both methods switch the canvas's drawing state themselves: paginate leaves it off, draw
 * leaves it on.
 */
#include "printing/a4_page_flow.h"

#include "printing/pdf_canvas.h"
#include "printing/pdf_device.h"

#include <stdexcept>

QList<QList<int>> A4PageFlow::paginate(PdfCanvas &canvas) const
{
    canvas.setDrawing(false);
    const double rowsTop = header(1, 1) + gapAfterHeader;
    const double rowsBottom = pageHeight - margin - footer(0) - gapAboveFooter;
    QList<QList<int>> pages(1);
    double y = rowsTop;
    for (int i = 0; i < rowCount; ++i) {
        const double height = row(i, y);
        if (refuseOversizedRows && height > rowsBottom - rowsTop)
            throw std::runtime_error(QStringLiteral("row %1 is taller than the room between the header and the footer")
                                         .arg(i + 1)
                                         .toStdString());
        // An empty page takes its row whatever the height, so an oversized row that is allowed
        // leaves no blank page before it.
        if (y + height > rowsBottom && !pages.last().isEmpty()) {
            pages.append(QList<int>());
            y = rowsTop;
        }
        pages.last().append(i);
        y += height;
    }
    return pages;
}

void A4PageFlow::draw(PdfCanvas &canvas, PdfDevice &writer, const QList<QList<int>> &pages) const
{
    canvas.setDrawing(false);
    // Measured at 0 for its height alone, which then sets the top that makes it end at the bottom
    // margin.
    const double footerHeight = footer(0);
    canvas.setDrawing(true);
    for (int page = 0; page < pages.size(); ++page) {
        if (page > 0)
            writer.newPage();
        double y = header(page + 1, int(pages.size())) + gapAfterHeader;
        for (int index : pages.at(page))
            y += row(index, y);
        footer(pageHeight - margin - footerHeight);
    }
}
