#pragma once
// The pages of an A4 document whose header and footer repeat on every page ("หน้า n/N" in the
// header), with its rows flowing between them: a row is laid out whole and goes to the next page
// when it does not fit, never split. Laid out twice with the same drawing code: once measuring,
// to count the pages, once drawing. Used by the A4 receipt and the A4 document frame.
#include <QList>

#include <functional>

class PdfCanvas;
class PdfDevice;

struct A4PageFlow final
{
    // Draws (or measures) the header of page `page` of `pages`; answers the y under it.
    std::function<double(int page, int pages)> header;
    // Draws (or measures) row `index` from `y`; answers its height.
    std::function<double(int index, double y)> row;
    // Draws (or measures) the footer from `top`; answers its height.
    std::function<double(double top)> footer;
    int rowCount = 0;
    double pageHeight = 841.89;
    double margin = 20;
    double gapAfterHeader = 0; // above the first row of a page
    double gapAboveFooter = 0; // kept free between the last row and the footer
    // A row taller than a whole page's room fails the document (else it overflows its own page).
    bool refuseOversizedRows = false;

    // The rows of each page, by index; at least one page. Throws std::runtime_error for an
    // oversized row when refused.
    QList<QList<int>> paginate(PdfCanvas &canvas) const;
    void draw(PdfCanvas &canvas, PdfDevice &writer, const QList<QList<int>> &pages) const;
};
