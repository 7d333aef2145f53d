/*
 * Turns one goods document into an A4Document and renders that to PDF bytes.
 * generateDeliveryNotePdf fills in style, logo, shop, details, rows, summary and signers in its
 * own coroutine, then moves the finished note to a worker for layout and drawing. The static
 * helpers supply the texts, colours and sums it puts in. deliverySummary runs later, during the
 * render, through a closure stored in the note, so it works only with values copied beforehand.
 */
#include "services/counting/delivery_note_pdf_service.h"

#include "core/aside.h"
#include "core/console_log.h"
#include "printing/a4_document_frame.h"
#include "printing/pdf_canvas.h"
#include "services/printing/a4_logo.h"

#include <cmath>

namespace {

const core::Logger kLog { QStringLiteral("DeliveryNotePdfService") };
constexpr double kSummaryWidth = 250;
const QColor kNoteOrange { 0xFF, 0x98, 0x00 };
const QColor kNoteRed { 0xF4, 0x43, 0x36 };
const QColor kNoteGreen { 0x4C, 0xAF, 0x50 };
const QColor kNoteBlue { 0x21, 0x96, 0xF3 };
const QColor kNotePurple { 0x9C, 0x27, 0xB0 };

// The box at the right with the number of lines and of pieces of the whole document.
double deliverySummary(PdfCanvas &canvas, double top, const A4Style &style, qsizetype lines, double pieces)
{
    using a4document::kMargin;
    using a4document::kWidth;
    // Puts the right edge of the box on the right edge of the content area, kMargin + kWidth.
    const double x = kMargin + kWidth - kSummaryWidth;
    const auto content = [&](double y) {
        double at = y + 5;
        at += a4document::labelValueLine(canvas, x + 5, at, kSummaryWidth - 10, QStringLiteral("จำนวนรายการทั้งหมด:"),
            QString::number(lines) + QStringLiteral(" รายการ"), 10, true);
        at += 3;
        at += a4document::labelValueLine(canvas, x + 5, at, kSummaryWidth - 10, QStringLiteral("จำนวนสินค้าทั้งหมด:"),
            A4Style::amount(pieces) + QStringLiteral(" ชิ้น"), 10);
        return at + 5 - y;
    };
    // The box has to be painted before its text, or its fill would cover the text, yet its height
    // is known only once the text is laid out. So the content runs once with drawing off to be
    // measured and again to be drawn. The earlier flag is put back, not set to true, so a caller
    // that is itself only measuring stays in that mode.
    const bool drawing = canvas.drawing();
    canvas.setDrawing(false);
    const double height = content(top);
    canvas.setDrawing(drawing);
    canvas.box(QRectF(x, top, kSummaryWidth, height), style.tint, style.theme, 1, 8);
    content(top);
    return height;
}

} // namespace

DeliveryNotePdfService::DeliveryNotePdfService(QString assetRoot)
    : m_assetRoot(std::move(assetRoot))
{
}

QString DeliveryNotePdfService::numberText(const Document &document)
{
    // Only an absent number falls back to the id: without one, id 42 gives "DOC-42".
    if (document.documentNumber)
        return *document.documentNumber;
    return QStringLiteral("DOC-") + QString::number(document.id);
}

QColor DeliveryNotePdfService::statusColor(int status)
{
    // The status is a plain int from the record, so a value outside the four known ones gets grey
    // instead of failing the note.
    switch (status) {
    case Document::Pending:
        return kNoteOrange;
    case Document::Processed:
        return kNoteGreen;
    case Document::LinkedToCounting:
        return kNoteBlue;
    case Document::Confirmed:
        return kNotePurple;
    default:
        return A4Style::kGrey;
    }
}

std::optional<double> DeliveryNotePdfService::difference(const DocumentItem &item)
{
    // A count of zero is still a count: expected 5 and counted 0 gives -5, while a line without a
    // count gives no difference.
    if (!item.countQty)
        return std::nullopt;
    return *item.countQty - item.preferQty;
}

QColor DeliveryNotePdfService::differenceColor(const DocumentItem &item)
{
    const std::optional<double> diff = difference(item);
    // Rounding to hundredths before taking the sign keeps floating-point residue from colouring a
    // line: 0.004 becomes 0 and stays grey, -0.006 becomes -1 and turns red.
    const qint64 satang = diff ? std::llround(*diff * 100) : 0;
    if (satang > 0)
        return kNoteOrange;
    if (satang < 0)
        return kNoteRed;
    return A4Style::kGrey;
}

double DeliveryNotePdfService::totalPieces(const QList<DocumentItem> &items)
{
    double total = 0;
    // Expected 10 and counted 8, plus an uncounted line expecting 5, makes 13. A line counted as
    // zero adds nothing.
    for (const DocumentItem &item : items)
        total += item.countQty.value_or(item.preferQty);
    return total;
}

QCoro::Task<QByteArray> DeliveryNotePdfService::generateDeliveryNotePdf(std::optional<A4ReceiptConfig> config,
    Document document, std::optional<QString> logo, std::optional<QString> shopAddress, QString shopName,
    std::optional<QString> shopPhone, std::optional<QString> shopTaxId) const
{
    // The parameters are taken by value, so they live in the coroutine frame and stay valid across
    // the awaits below.
    const A4ReceiptConfig look = config.value_or(A4ReceiptConfig());
    A4Document note;
    note.style = A4Style::make(look, m_assetRoot, QStringLiteral(" may not support Thai, using NotoSansThai instead"),
        QStringLiteral("✅ Loaded font for delivery note: "));
    note.logo = co_await A4Logo::load(logo, QStringLiteral("DeliveryNotePdfService"));
    note.shop = A4Party { shopName, shopAddress, shopPhone, shopTaxId };
    note.footerText = look.footerText;
    note.title = QStringLiteral("ใบส่งสินค้า / DELIVERY NOTE");

    note.details.heading = QStringLiteral("รายละเอียดเอกสาร");
    note.details.lines = { { QStringLiteral("เลขที่: ") + numberText(document) },
        { QStringLiteral("วันที่: ") + A4Style::dateTime(document.createdDatetime) },
        { QStringLiteral("ประเภท: ") + Document::typeLabel(document.documentType) },
        { QStringLiteral("สถานะ: ") + Document::statusLabel(document.status), statusColor(document.status), true } };
    // Appended between the fixed lines and the creator, so the order holds whether or not there is
    // a reference.
    if (document.referenceNumber)
        note.details.lines << A4Text { QStringLiteral("อ้างอิง: ") + *document.referenceNumber };
    note.details.lines << A4Text { QStringLiteral("สร้างโดย: ") + document.createdByUsername };
    note.party = A4Box { QStringLiteral("ข้อมูลผู้รับ"), { { QStringLiteral("-"), A4Style::kGrey } },
        A4Style::kNoCustomerFill, A4Style::kNoCustomerBorder };

    // The cells of each row below follow this column order; a column added or moved here needs the
    // same change there.
    note.columns = { { QStringLiteral("รายการสินค้า"), 4, 10, Qt::AlignLeft },
        { QStringLiteral("จำนวนที่คาดหวัง"), 2, 9, Qt::AlignHCenter },
        { QStringLiteral("จำนวนจริง"), 2, 9, Qt::AlignHCenter }, { QStringLiteral("ส่วนต่าง"), 2, 9, Qt::AlignHCenter } };
    // A document without a line list still yields a note, with no rows and a summary of 0 lines
    // and 0 pieces.
    const QList<DocumentItem> lines = document.items.value_or(QList<DocumentItem>());
    note.rows.reserve(lines.size());
    for (const DocumentItem &item : lines) {
        // An uncounted line shows a grey dash in both the counted and the difference column.
        const std::optional<double> diff = difference(item);
        note.rows << QList<A4Text> { { item.productName }, { A4Style::amount(item.preferQty) },
            item.countQty ? A4Text { A4Style::amount(*item.countQty) } : A4Text { QStringLiteral("-"), A4Style::kGrey },
            { diff ? A4Style::amount(*diff) : QStringLiteral("-"), differenceColor(item), true } };
    }

    // Copied out because the closure is stored in `note`, which is moved to the worker below; a
    // reference to the local note would point at a moved-from object.
    const A4Style style = note.style;
    const qsizetype count = lines.size();
    const double pieces = totalPieces(lines);
    note.summary = [style, count, pieces](
                       PdfCanvas &canvas, double top) { return deliverySummary(canvas, top, style, count, pieces); };
    note.signatureGap = 12;
    note.leftSigner = A4Signer { QStringLiteral("ผู้ส่ง"),
        QStringLiteral("(") + document.createdByUsername + QStringLiteral(")"), true };
    note.rightSigner = A4Signer { QStringLiteral("ผู้รับ"), A4Style::signatureName(std::nullopt), true };
    // Laid out and drawn on a worker (a thousand lines make 47 pages); the fonts were loaded above.
    QFuture<core::Aside<QByteArray>> drawing
        = core::runAside([note = std::move(note)] { return a4document::render(note); });
    core::Aside<QByteArray> drawn = co_await drawing;
    const QByteArray bytes = drawn.take();
    kLog.success(
        QStringLiteral("Delivery note PDF generated (") + QString::number(bytes.size()) + QStringLiteral(" bytes)"));
    co_return bytes;
}
