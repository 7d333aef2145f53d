/*
 * Collects what the dot-matrix layout needs into one data record, renders it and returns the PDF
 * bytes. The body awaits nothing, so font loading and rendering run straight through on the
 * calling thread, and a failure reaches the caller through the awaited task.
 */
#include "services/dotmatrix/dot_matrix_pdf_service.h"

#include "core/clock.h"
#include "core/console_log.h"
#include "printing/a4_style.h"
#include "printing/dot_matrix_layout.h"
#include "services/printing/receipt_pdf_service.h"

#include <stdexcept>

namespace {

const core::Logger kLog { QStringLiteral("DotMatrixPdfService") };

} // namespace

DotMatrixPdfService::DotMatrixPdfService(QString assetRoot)
    : m_assetRoot(std::move(assetRoot))
{
}

QCoro::Task<QByteArray> DotMatrixPdfService::generateDotMatrixPdf(std::optional<DotMatrixConfig> config,
    std::optional<QString> customerAddress, std::optional<QString> customerName, std::optional<QString> customerPhone,
    std::optional<QString> customerTaxId, double vatRate, Sale sale, DotMatrixPdfOptions options) const
{
    DotMatrixData data;
    // A shop without a stored configuration prints with the default field positions.
    data.config = config.value_or(DotMatrixConfig::defaultConfig());
    const QString family = A4Style::loadFace(m_assetRoot, QStringLiteral("NotoSansThai"));
    // Stops here because rendering would otherwise go on with a substitute face.
    if (family.isEmpty())
        throw std::runtime_error("the font assets/fonts/NotoSansThai-Regular.ttf could not be loaded");
    // The loaded face comes first; the second family is the fallback for characters it lacks.
    data.families = QStringList { family, QStringLiteral("Noto Sans") };
    // The count is filled in by the call below and serves only the log line.
    qsizetype products = 0;
    data.barcodes = ReceiptPdfService::cachedBarcodes(&products);
    kLog.info(QStringLiteral("Loaded ") + QString::number(products) + QStringLiteral(" products for barcodes"));
    data.customerAddress = std::move(customerAddress);
    data.customerName = std::move(customerName);
    data.customerPhone = std::move(customerPhone);
    data.customerTaxId = std::move(customerTaxId);
    data.vatRate = vatRate;
    data.sale = std::move(sale);
    data.isInvoice = options.isInvoice;
    // Read once, so the whole document is rendered with the same time.
    data.now = core::Clock::now();
    const QByteArray bytes = dotmatrix::render(data);
    kLog.success(
        QStringLiteral("Dot matrix PDF generated (") + QString::number(bytes.size()) + QStringLiteral(" bytes)"));
    co_return bytes;
}
