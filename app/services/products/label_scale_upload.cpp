/*
 * Sends a saved product to the label scale and reports trouble as a warning with a display time.
 * An unweighed product, an unavailable scale or an empty barcode ends without a warning; a barcode
 * that yields no key code or a failed send produces one.
 */
#include "services/products/label_scale_upload.h"

#include "core/console_log.h"
#include "services/api/api_exceptions.h"
#include "services/products/scale_service.h"

#include <cmath>

namespace {

const core::Logger kLog { QStringLiteral("LabelScaleUpload") };

} // namespace

// The record and address are copied into the coroutine's frame, but `scale` is a reference and
// must outlive the await.
QCoro::Task<std::optional<LabelScaleWarning>> sendSavedProductToScale(
    Product record, std::optional<QString> scaleAddress, const ScaleService &scale)
{
    if (!record.isWeight)
        co_return std::nullopt;
    if (!ScaleService::isScaleAvailable(scaleAddress)) {
        kLog.warning(QStringLiteral("Label scale not available, skip sending packet"));
        co_return std::nullopt;
    }
    const QString barcode = record.barcode.value_or(QString());
    if (barcode.isEmpty()) {
        kLog.info(QStringLiteral("Product has no barcode, skip sending to scale"));
        co_return std::nullopt;
    }
    const std::optional<int> code = ScaleService::extractProductCodeFromBarcode(barcode);
    if (!code)
        co_return LabelScaleWarning { QStringLiteral("คำเตือน: บาร์โค้ด \"") + barcode
                + QStringLiteral("\" ไม่สามารถส่งไปเครื่องชั่งได้ (ต้องเป็นเลข 5 หลัก 00001-00224)"),
            4000 };
    // Set only when the send throws. Rounding matters for the price: 19.99 * 100.0 falls just
    // below 1999 in binary, so truncation would send 1998.
    std::optional<QString> failure;
    try {
        // Satang, half away from zero: std::llround rounds exactly that way.
        co_await scale.sendProductToScale(std::llround(record.price * 100.0), *code, record.name, *scaleAddress);
    } catch (...) {
        failure = describeCurrentFailure();
    }
    if (!failure)
        co_return std::nullopt;
    co_return LabelScaleWarning { QStringLiteral("คำเตือน: ไม่สามารถส่งข้อมูลไปเครื่องชั่งได้: ") + *failure, 3000 };
}
