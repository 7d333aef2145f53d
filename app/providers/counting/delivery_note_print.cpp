/*
 * Builds the delivery note in two awaited steps, first the shop's header and then the drawing,
 * which needs the layout, logo and address from it.
 */
#include "providers/counting/delivery_note_print.h"

#include "providers/shared/document_details.h"
#include "services/counting/delivery_note_pdf_service.h"
#include "services/printing/receipt_pdf_service.h"

// Both parameters are taken by value, so the coroutine frame owns them while it is suspended.
QCoro::Task<QByteArray> deliverynote::pdf(Document document, QString assetRoot)
{
    const docdetails::ShopDocumentHeader shop
        = co_await docdetails::shopDocumentHeader(QStringLiteral("DocumentDetailScreen"));
    const DeliveryNotePdfService notes(assetRoot);
    co_return co_await notes.generateDeliveryNotePdf(
        shop.layout, std::move(document), shop.logo, shop.address, shop.shopName, shop.phone, shop.taxId);
}

QString deliverynote::fileName(const Document &document)
{
    return ReceiptPdfService::documentFileName(QStringLiteral("delivery_note_"), document.displayNumber());
}
