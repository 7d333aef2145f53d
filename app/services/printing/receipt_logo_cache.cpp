/*
 * Answers a logo request from a map in memory keyed by the exact address text, or else downloads,
 * decodes and stores the picture. A refused address, a failed download or an answer that does not
 * decode is logged and ends in a null picture.
 */
#include "services/printing/receipt_logo_cache.h"

#include "core/console_log.h"
#include "services/api/api_transport.h"

#include <QHash>
#include <QUrl>

namespace {

const core::Logger kLog { QStringLiteral("ReceiptLogoCache") };

QHash<QString, QImage> &cache()
{
    static QHash<QString, QImage> pictures;
    return pictures;
}

} // namespace

QCoro::Task<QImage> ReceiptLogoCache::load(QString url)
{
    if (const auto found = cache().constFind(url); found != cache().constEnd())
        co_return *found;
    const QUrl address(url);
    // An address without a scheme, such as "logo.png", is turned away here and never reaches the
    // network.
    if (!address.isValid() || (address.scheme() != u"http" && address.scheme() != u"https")) {
        kLog.warning(QStringLiteral("The logo address is not a web address; the receipt prints without it"));
        co_return QImage();
    }
    ApiCall call;
    call.path = url;
    call.options.rawBytes = true;
    call.options.maxBodyBytes = kMaxBytes;
    call.options.connectTimeout = std::chrono::seconds(10);
    call.options.receiveTimeout = std::chrono::seconds(10);
    call.options.deadline = std::chrono::seconds(20);
    try {
        const ApiResponse answer = co_await ApiTransport::send(std::move(call));
        QImage picture = QImage::fromData(answer.rawBody);
        if (picture.isNull()) {
            kLog.warning(QStringLiteral("The logo is not a picture; the receipt prints without it"));
            co_return QImage();
        }
        // Two loads of a new address that overlap both download it, and the later one replaces the
        // entry.
        cache().insert(url, picture);
        co_return picture;
    } catch (const std::exception &error) {
        kLog.warning(QStringLiteral("The logo could not be loaded: ") + QString::fromUtf8(error.what()));
    }
    co_return QImage();
}

void ReceiptLogoCache::clear()
{
    cache().clear();
}
