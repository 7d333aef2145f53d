/*
 * Places the texts of a dot matrix bill at configured positions and paints them into a PDF. Layout
 * and painting are separate steps: the first yields pages of items with finished rectangles, the
 * second draws each item as it stands. Both take their fonts from the same metrics class, which is
 * what makes the measured rectangles fit the painted text. The header and the table are made for
 * each page, while the footer is made once and copied. A bill without items takes neither step and
 * gets a fixed document with no pages.
 */
#include "printing/dot_matrix_layout.h"

#include "core/clock.h"

#include "printing/a4_style.h"
#include "printing/pdf_canvas.h"
#include "printing/pdf_device.h"
#include "utils/number_format.h"
#include "utils/thai_baht_text.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace {

constexpr double kBoxWidth = 280;
constexpr double kNarrowWidth = 250; // the address and the second note, two lines at most
constexpr double kLineGap = 2;
constexpr double kRowGap = 3;
constexpr double kTitleGap = 4;
constexpr double kFooterGap = 8;

bool has(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

// With labels off only the bare value is printed, in the same place.
QString labelled(bool labels, const QString &label, const QString &value)
{
    return labels ? label + value : value;
}

QString amount(double value)
{
    return numfmt::formatGrouped(value, 2);
}

// The total in words: a sale's must be at least zero; a refund bill's is the money paid back.
QString totalInWords(const Sale &sale)
{
    return sale.isRefund ? thaitext::numberToThaiText(sale.total) : thaitext::documentTotalInWords(sale.total);
}

// Weighed goods keep three decimals, so 1.25 reads "1.250 kg"; others are printed without
// decimals.
QString quantityText(const CartItem &item)
{
    if (item.isWeight)
        return numfmt::formatFixed(item.quantity, 3) + QStringLiteral(" kg");
    return numfmt::formatFixed(item.quantity, 0);
}

// Measures texts as the document's device sets them.
class Metrics
{
public:
    Metrics(QPaintDevice *device, QStringList families)
        : m_device(device)
        , m_families(std::move(families))
    {
    }

    // paint() takes its fonts from here too; a font built elsewhere could differ from the one the
    // rectangles were measured with.
    QFont font(double size, bool bold) const
    {
        QFont font;
        font.setFamilies(m_families);
        font.setPointSizeF(size);
        font.setBold(bold);
        font.setStyleStrategy(QFont::PreferOutline);
        return font;
    }

    // The height of the text set `width` wide (an empty text still takes a line).
    double height(const DotMatrixItem &item) const
    {
        // Passing the device makes Qt resolve the point size at that device's resolution rather
        // than the screen's.
        const QFontMetricsF metrics(font(item.size, item.bold), m_device);
        const auto measure = [&](const QString &text) {
            if (!item.wraps)
                return metrics.boundingRect(QRectF(0, 0, 1e6, 1e6), Qt::TextSingleLine, text).height();
            // The width is kept at 1 or more, so a column configured as 0 wide still gives Qt a
            // usable rectangle to wrap in. The 1e6 stands for unlimited room.
            return metrics.boundingRect(QRectF(0, 0, std::max(item.rect.width(), 1.0), 1e6), Qt::TextWordWrap, text)
                .height();
        };
        const double full = measure(item.text.isEmpty() ? QStringLiteral(" ") : item.text);
        if (item.maxLines <= 0)
            return full;
        QStringList lines;
        for (int i = 0; i < item.maxLines; ++i)
            lines << QStringLiteral("X");
        return std::min(full, measure(lines.join(u'\n')));
    }

    double width(const DotMatrixItem &item) const
    {
        return QFontMetricsF(font(item.size, item.bold), m_device).horizontalAdvance(item.text);
    }

private:
    QPaintDevice *m_device;
    QStringList m_families;
};

// A column of lines, each placed its y below the bottom of the line shown above it (or below the
// column's top when none is); lines not shown take no room.
class LineColumn
{
public:
    // `width` 0: lines do not wrap and are as wide as their texts.
    LineColumn(const Metrics &metrics, QList<DotMatrixItem> &out, QPointF origin, double width)
        : m_metrics(metrics)
        , m_out(out)
        , m_origin(origin)
        , m_width(width)
        , m_cursor(origin.y())
    {
    }

    // Places one line `y` below the cursor and moves the cursor to its bottom. From 100, a line
    // with `y` 2 and height 12 covers 102 to 114, and the next one with a gap of 2 starts at 116.
    // An empty text still takes a line's height. A `width` of 0 means up to the column's right
    // edge.
    void add(const QString &field, double x, double y, const QString &text, double size, bool bold = false,
        double width = 0, int maxLines = 0)
    {
        DotMatrixItem item;
        item.field = field;
        item.text = text;
        item.size = size;
        item.bold = bold;
        item.maxLines = maxLines;
        item.wraps = m_width > 0;
        item.rect = QRectF(m_origin.x() + x, m_cursor + y, width > 0 ? width : m_width - x, 0);
        // In a column that does not wrap the width above is meaningless and is replaced by the
        // text's own.
        if (!item.wraps)
            item.rect.setWidth(m_metrics.width(item));
        // The width must be final before this call, because a wrapping text's height depends on
        // it.
        item.rect.setHeight(m_metrics.height(item));
        m_cursor = item.rect.bottom();
        m_out << item;
    }

    // Moves the cursor even if no line has been added yet.
    void skip(double height) { m_cursor += height; }

private:
    const Metrics &m_metrics;
    QList<DotMatrixItem> &m_out;
    QPointF m_origin;
    double m_width;
    double m_cursor;
};

// `field` is the key by which cellText() picks the cell's value, and it also forms the item names
// "cell.…" and "title.…".
struct TableColumn
{
    QString field;
    double width;
    QString title;
    Qt::Alignment alignment;
};

// Turns the data into placed items without painting. It holds references to the data and the
// metrics, which must both outlive it, and its functions only append to the list they are given.
// The column list is set up once, so titles and cells share widths and order.
class Layout
{
public:
    Layout(const DotMatrixData &data, const Metrics &metrics)
        : m_data(data)
        , m_config(data.config)
        , m_metrics(metrics)
    {
        const DotMatrixConfig &c = m_config;
        if (c.showColumnNo)
            m_columns << TableColumn { QStringLiteral("no"), c.colNoWidth, QStringLiteral("ลำดับ"), Qt::AlignHCenter };
        if (c.showColumnBarcode)
            m_columns << TableColumn { QStringLiteral("barcode"), c.colBarcodeWidth, QStringLiteral("บาร์โค้ด"),
                Qt::AlignHCenter };
        // These four are present whatever the settings say. The order of insertion is the order
        // from left to right.
        m_columns
            << TableColumn { QStringLiteral("product"), c.colProductWidth, QStringLiteral("รายการ"), Qt::AlignLeft }
            << TableColumn { QStringLiteral("quantity"), c.colQtyWidth, QStringLiteral("จำนวน"), Qt::AlignHCenter }
            << TableColumn { QStringLiteral("price"), c.colPriceWidth, QStringLiteral("ราคา/หน่วย"), Qt::AlignRight }
            << TableColumn { QStringLiteral("total"), c.colTotalWidth, QStringLiteral("ยอดรวม"), Qt::AlignRight };
    }

    void header(QList<DotMatrixItem> &out, int page, int pages) const
    {
        const DotMatrixConfig &c = m_config;
        const Sale &sale = m_data.sale;
        const bool labels = c.showLabels;
        // The configured y of the bill number applies only when that line is shown. If it is
        // switched off, the next line moves up to kLineGap below the box's top.
        LineColumn bill(m_metrics, out, QPointF(c.billBoxX, c.billBoxY), kBoxWidth);
        if (c.showBillNumber)
            bill.add(QStringLiteral("billNumber"), c.billNumberX, c.billNumberY,
                labelled(labels, QStringLiteral("เลขที่: "), sale.billNumber.value_or(QString())), 10);
        if (c.showDateTime) {
            const QDateTime when = sale.createdAt ? core::Clock::inShop(*sale.createdAt) : m_data.now;
            bill.add(QStringLiteral("dateTime"), c.dateTimeX, kLineGap,
                labelled(labels, QStringLiteral("วันที่: "), A4Style::dateTime(when)), 10);
        }
        // A missing cashier prints a dash and keeps its line, whereas a missing due date or
        // payment below takes no room and lets the later lines move up.
        if (c.showCashier)
            bill.add(QStringLiteral("cashier"), c.cashierX, kLineGap,
                labelled(labels, QStringLiteral("พนักงาน: "),
                    has(sale.cashierName) ? *sale.cashierName : QStringLiteral("-")),
                10);
        if (c.showDueDate && m_data.isInvoice && sale.dueDate)
            bill.add(QStringLiteral("dueDate"), c.dueDateX, kLineGap,
                labelled(labels, QStringLiteral("กำหนดชำระ: "), A4Style::date(core::Clock::inShop(*sale.dueDate))), 10);
        if (!m_data.isInvoice && c.showPaymentMethod && !sale.payments.isEmpty()) {
            QStringList methods;
            for (const Payment &payment : sale.payments)
                methods << payment.methodName;
            bill.add(QStringLiteral("paymentMethods"), c.paymentMethodX, kLineGap,
                labelled(labels, QStringLiteral("ชำระ: "), methods.join(QStringLiteral(", "))), 10);
        }
        if (c.showPageNumber)
            bill.add(QStringLiteral("pageNumber"), c.pageNumberX, kLineGap,
                labelled(labels, QStringLiteral("หน้า: "), QString::number(page) + u'/' + QString::number(pages)), 10);

        // Has its own cursor, so the number of bill lines does not move the customer lines.
        LineColumn customer(m_metrics, out, QPointF(c.customerBoxX, c.customerBoxY), kBoxWidth);
        if (c.showCustomerName)
            customer.add(QStringLiteral("customerName"), c.customerNameX, c.customerNameY,
                labelled(labels, QStringLiteral("ลูกค้า: "),
                    has(m_data.customerName) ? *m_data.customerName : QStringLiteral("-")),
                10);
        if (c.showCustomerPhone && has(m_data.customerPhone))
            customer.add(QStringLiteral("customerPhone"), c.customerPhoneX, kLineGap,
                labelled(labels, QStringLiteral("โทร: "), *m_data.customerPhone), 10);
        // Limited to two lines at the narrower width, so a long address pushes the tax number down
        // by a known amount at most.
        if (c.showCustomerAddress && has(m_data.customerAddress))
            customer.add(QStringLiteral("customerAddress"), c.customerAddressX, kLineGap,
                labelled(labels, QStringLiteral("ที่อยู่: "), *m_data.customerAddress), 9, false, kNarrowWidth, 2);
        if (c.showCustomerTaxId && has(m_data.customerTaxId))
            customer.add(QStringLiteral("customerTaxId"), c.customerTaxIdX, kLineGap,
                labelled(labels, QStringLiteral("Tax ID: "), *m_data.customerTaxId), 10);

        // The notes stand by themselves, placed from the bill box's corner.
        if (c.showSaleNote1 && has(sale.saleNote1)) {
            // Width 0 makes this a single unwrapped line. Each note gets a column of its own, so
            // neither depends on the bill lines or on the other note, but moving the bill box
            // moves them both.
            LineColumn note(m_metrics, out, QPointF(c.billBoxX, c.billBoxY), 0);
            note.add(QStringLiteral("saleNote1"), c.saleNote1X, c.saleNote1Y,
                labelled(labels, QStringLiteral("PO: "), *sale.saleNote1), 10);
        }
        if (c.showSaleNote2 && has(sale.saleNote2)) {
            LineColumn note(m_metrics, out, QPointF(c.billBoxX, c.billBoxY), kNarrowWidth);
            note.add(QStringLiteral("saleNote2"), c.saleNote2X, c.saleNote2Y,
                labelled(labels, QStringLiteral("หมายเหตุ: "), *sale.saleNote2), 9, false, kNarrowWidth, 2);
        }
    }

    // The table of the items from `first` (counted from 0) up to `end`.
    void table(QList<DotMatrixItem> &out, qsizetype first, qsizetype end) const
    {
        const DotMatrixConfig &c = m_config;
        double y = c.bodyY;
        if (c.showLabels) {
            // The titles are held back in a list because their vertical place depends on the
            // tallest one, known only after the loop.
            QList<DotMatrixItem> titles;
            double rowHeight = 0;
            double x = c.bodyX;
            for (const TableColumn &column : m_columns) {
                DotMatrixItem title = cell(column, x, y, column.title);
                title.field = QStringLiteral("title.") + column.field;
                title.size = 10;
                title.bold = true;
                // Measured after the size and weight have been changed from the cell defaults;
                // measured earlier, it would give the height of the smaller body font.
                title.rect.setHeight(m_metrics.height(title));
                rowHeight = std::max(rowHeight, title.rect.height());
                titles << title;
                x += column.width;
            }
            // Centres each title in the row: with heights of 14 and 28 the lower one moves down by
            // 7.
            for (DotMatrixItem &title : titles)
                title.rect.moveTop(y + (rowHeight - title.rect.height()) / 2);
            out << titles;
            y += rowHeight + kTitleGap;
            DotMatrixItem rule;
            rule.kind = DotMatrixItem::Kind::rule;
            rule.field = QStringLiteral("rule");
            // After the loop `x` is the right edge of the last column, so the rule spans exactly
            // the configured columns.
            rule.rect = QRectF(c.bodyX, y, x - c.bodyX, 1);
            out << rule;
            y += 1 + kTitleGap;
        }
        // Cells are top-aligned and the tallest one sets the step to the next row. The loop does
        // not compare `y` with the table's height; how many rows a page gets is decided by the
        // caller's range. Without labels the first row starts directly at bodyY.
        for (qsizetype index = first; index < end; ++index) {
            const CartItem &item = m_data.sale.items.at(index);
            double x = c.bodyX;
            double rowHeight = 0;
            for (const TableColumn &column : m_columns) {
                DotMatrixItem one = cell(column, x, y, cellText(column.field, item, index));
                one.rect.setHeight(m_metrics.height(one));
                rowHeight = std::max(rowHeight, one.rect.height());
                out << one;
                x += column.width;
            }
            y += rowHeight + kRowGap;
        }
    }

    void footer(QList<DotMatrixItem> &out) const
    {
        const DotMatrixConfig &c = m_config;
        const Sale &sale = m_data.sale;
        const bool labels = c.showLabels;
        // Does not wrap, so the amount in words stays on one line however long it is.
        LineColumn lines(m_metrics, out, QPointF(c.footerX, c.footerY), 0);
        if (c.showSubtotal)
            lines.add(QStringLiteral("subtotal"), c.subtotalX, c.subtotalY,
                labelled(labels, QStringLiteral("ยอดรวม: "), amount(sale.amountBeforeVat())), 10);
        // Printed even when the discount is zero, unlike the two tax lines, which need a tax other
        // than zero in satang.
        if (c.showDiscount)
            lines.add(QStringLiteral("discount"), c.discountX, kLineGap,
                labelled(labels, QStringLiteral("ส่วนลด: "), amount(sale.totalDiscount())), 10);
        if (c.showTax && numfmt::toSatang(sale.tax) != 0)
            lines.add(QStringLiteral("tax"), c.taxX, kLineGap,
                labelled(labels, QStringLiteral("ภาษี: "), amount(sale.tax)), 10);
        if (c.showVatRate && numfmt::toSatang(sale.tax) != 0)
            lines.add(QStringLiteral("vatRate"), c.vatRateX, kLineGap,
                labelled(labels, QStringLiteral("อัตราภาษี: "), numfmt::formatFixed(m_data.vatRate, 0) + u'%'), 10);
        // Sets the grand total apart. The gap is added whether or not the lines above were shown.
        lines.skip(kFooterGap);
        if (c.showGrandTotal)
            lines.add(QStringLiteral("grandTotal"), c.grandTotalX, 0,
                labelled(labels, QStringLiteral("ยอดรวมทั้งสิ้น: "), amount(sale.total)), 11, true);
        if (c.showGrandTotalThai) {
            const QString words = totalInWords(sale);
            lines.add(QStringLiteral("grandTotalThai"), c.grandTotalThaiX, kLineGap,
                labels ? QStringLiteral("(") + words + u')' : words, 10);
        }
    }

private:
    // Returns a cell with height 0; the caller has to measure it, after making any change to its
    // text, size or weight.
    DotMatrixItem cell(const TableColumn &column, double x, double y, const QString &text) const
    {
        DotMatrixItem item;
        item.field = QStringLiteral("cell.") + column.field;
        item.text = text;
        item.size = 9;
        item.alignment = column.alignment;
        item.rect = QRectF(x, y, column.width, 0);
        return item;
    }

    // Unknown fields fall through to the line total, so a new column needs its own branch before
    // the last return. A product without a known barcode gives an empty text, which paints nothing
    // but still counts as one line in the row's height.
    QString cellText(const QString &field, const CartItem &item, qsizetype index) const
    {
        if (field == u"no")
            return QString::number(index + 1);
        if (field == u"barcode")
            return m_data.barcodes.value(item.productId);
        if (field == u"product")
            return item.productName;
        if (field == u"quantity")
            return quantityText(item);
        if (field == u"price")
            return amount(item.price);
        return amount(item.total());
    }

    const DotMatrixData &m_data;
    const DotMatrixConfig &m_config;
    const Metrics &m_metrics;
    QList<TableColumn> m_columns;
};

// A PDF without pages, as the PDF device always starts one.
QByteArray emptyPdf()
{
    QByteArray pdf = "%PDF-1.4\n";
    // Each object's byte offset is noted just before it is appended, as the cross-reference table
    // must point at its first byte. The first one starts after the nine bytes of the version line
    // and is written as 0000000009.
    QList<qsizetype> offsets;
    offsets << pdf.size();
    pdf += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    offsets << pdf.size();
    pdf += "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n";
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 3\n0000000000 65535 f \n";
    // Every entry has to be exactly 20 bytes: ten digits, a space, five digits, a space, the
    // letter, a space and the line end. The count 3 above and the Size below include the free
    // entry 0, so another object means changing both.
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size 3 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// Draws one item at its measured rectangle and leaves the painter as it found it.
void paint(QPainter &painter, const Metrics &metrics, const DotMatrixItem &item)
{
    if (item.kind == DotMatrixItem::Kind::rule) {
        painter.fillRect(item.rect, Qt::black);
        return;
    }
    if (item.text.isEmpty())
        return;
    // The save and restore pair keeps a clip set for one item from cutting off the items after it.
    painter.save();
    painter.setFont(metrics.font(item.size, item.bold));
    painter.setPen(Qt::black);
    const int flags = int(item.alignment | Qt::AlignTop) | (item.wraps ? Qt::TextWordWrap : Qt::TextSingleLine);
    if (item.maxLines > 0) {
        // A limited text is laid out in a tall rectangle but clipped to the measured one, so lines
        // beyond the limit are cut away. Other texts may run past their rectangle, which keeps
        // small rounding differences from shaving off glyphs.
        painter.setClipRect(item.rect);
        painter.drawText(QRectF(item.rect.topLeft(), QSizeF(item.rect.width(), 1e5)), flags, item.text);
    } else {
        painter.drawText(item.rect, flags | Qt::TextDontClip, item.text);
    }
    painter.restore();
}

// Only a finite amount of at least zero has Thai words, except a refund bill's total, which is
// money paid back and reads "ลบ …" as on its A4 copy: checked before any page is laid out.
void checkTotalInWords(const DotMatrixData &data)
{
    // The words themselves are dropped; footer() forms them again when it needs them. With that
    // line switched off the total is not checked.
    if (data.config.showGrandTotalThai)
        totalInWords(data.sale);
}

} // namespace

int dotmatrix::rowsPerPage(const DotMatrixConfig &config)
{
    // A table height of 400 gives 380 / 18 = 21.1, so 21 rows.
    const double rows = std::floor((config.maxTableHeight - 20) / 18);
    // Too small a table still prints a row on each page.
    if (!(rows >= 1))
        return 1;
    // The cap comes before the conversion, because converting a double outside the range of int is
    // undefined.
    return rows > 1e6 ? 1000000 : int(rows);
}

// Without a device the texts are measured on a temporary PDF device. A bill without items yields
// no pages.
QList<DotMatrixPage> dotmatrix::layOut(const DotMatrixData &data, QPaintDevice *device)
{
    const qsizetype count = data.sale.items.size();
    if (count == 0)
        return {};
    checkTotalInWords(data);
    // Declared before the metrics, which keep a bare pointer to the device, so it is destroyed
    // after them.
    std::unique_ptr<PdfDevice> scratch;
    if (!device) {
        scratch = std::make_unique<PdfDevice>(QPageSize(QPageSize::A4).size(QPageSize::Point), QString(), QString());
        device = scratch.get();
    }
    const Metrics metrics(device, data.families);
    const Layout layout(data, metrics);
    // The footer does not depend on the page number, so one layout serves for all pages.
    QList<DotMatrixItem> footer;
    layout.footer(footer);
    const int rows = rowsPerPage(data.config);
    // Division rounded up: 45 items at 21 rows give (45 + 20) / 21 = 3 pages. The third starts at
    // index 42, and the smaller of 45 and 63 ends it at 45.
    const int pages = int((count + rows - 1) / rows);
    QList<DotMatrixPage> result;
    for (int page = 1; page <= pages; ++page) {
        DotMatrixPage one;
        layout.header(one.items, page, pages);
        const qsizetype first = qsizetype(page - 1) * rows;
        layout.table(one.items, first, std::min(count, first + rows));
        one.items << footer;
        result << one;
    }
    return result;
}

QByteArray dotmatrix::render(const DotMatrixData &data)
{
    if (data.sale.items.isEmpty())
        return emptyPdf();
    // Done here so that a total without words stops the run before the PDF is started; layOut()
    // repeats it for callers that use it directly.
    checkTotalInWords(data);
    return renderA4Pdf(
        QStringLiteral("Dot Matrix"), data.families, [&](PdfCanvas &, QPainter &painter, PdfDevice &writer) {
            // Measured on the very device that is painted on, so the rectangles fit the text as it
            // is set there.
            const QList<DotMatrixPage> pages = layOut(data, painter.device());
            const Metrics metrics(painter.device(), data.families);
            for (qsizetype i = 0; i < pages.size(); ++i) {
                // The first page is already open when the callback runs, so only the later ones
                // are turned to.
                if (i > 0 && !writer.newPage())
                    throw std::runtime_error("the PDF document could not turn its page");
                for (const DotMatrixItem &item : pages.at(i).items)
                    paint(painter, metrics, item);
            }
        });
}
