#include "providers/counting/delivery_note_print.h"

#include "providers/quotations/quotation_documents.h"
#include "services/counting/delivery_note_pdf_service.h"
#include "services/printing/receipt_pdf_service.h"

QCoro::Task<QByteArray> deliverynote::pdf(Document document, QString assetRoot)
{
    const quotationdocs::ShopDocumentHeader shop
        = co_await quotationdocs::shopDocumentHeader(QStringLiteral("DocumentDetailScreen"));
    const DeliveryNotePdfService notes(assetRoot);
    co_return co_await notes.generateDeliveryNotePdf(
        shop.layout, std::move(document), shop.logo, shop.address, shop.shopName, shop.phone, shop.taxId);
}

QString deliverynote::fileName(const Document &document)
{
    return ReceiptPdfService::documentFileName(QStringLiteral("delivery_note_"), document.displayNumber());
}
