/*
 * Fetches a picture's bytes from the web or a local file and lets QImage work out the format. Both
 * ways meet at one null check, and a failure ends in a null image, so the caller can go on without
 * a logo.
 */
#include "services/printing/a4_logo.h"

#include "core/console_log.h"
#include "services/api/api_transport.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <exception>

namespace {

// 8,388,608 bytes, used for both the download and the file read.
constexpr qint64 kMaxA4LogoBytes = 8 * 1024 * 1024;

} // namespace

QCoro::Task<QImage> A4Logo::load(std::optional<QString> location, QString className)
{
    const core::Logger log { className };
    // A blank location returns without a log line, since having no logo is not a failure.
    if (!location || location->trimmed().isEmpty())
        co_return QImage();
    const QUrl address(*location);
    // Anything but these two schemes is treated as a file path, including "C:/logo.png", which
    // QUrl reads as having the scheme "c".
    const bool web = address.scheme() == u"http" || address.scheme() == u"https";
    try {
        QImage picture;
        if (web) {
            ApiCall call;
            call.path = *location;
            call.options.rawBytes = true;
            call.options.maxBodyBytes = kMaxA4LogoBytes;
            call.options.connectTimeout = std::chrono::seconds(10);
            call.options.receiveTimeout = std::chrono::seconds(10);
            call.options.deadline = std::chrono::seconds(20);
            call.options.anyStatusIsAnswer = true;
            const ApiResponse answer = co_await ApiTransport::send(std::move(call));
            if (answer.statusCode != 200) {
                log.warning(QStringLiteral("Logo answer status ") + QString::number(answer.statusCode)
                    + QStringLiteral("; the document has no logo"));
                co_return QImage();
            }
            picture = QImage::fromData(answer.rawBody);
        } else {
            QFile file(*location);
            if (!QFileInfo(*location).isFile() || !file.open(QIODevice::ReadOnly)) {
                log.warning(QStringLiteral("Logo file not found; the document has no logo"));
                co_return QImage();
            }
            // A longer file is cut at the limit, not refused; the null check below judges what
            // could be decoded from it.
            picture = QImage::fromData(file.read(kMaxA4LogoBytes));
        }
        if (picture.isNull()) {
            log.warning(QStringLiteral("The logo is not a picture; the document has no logo"));
            co_return QImage();
        }
        log.success(QStringLiteral("Logo loaded"));
        co_return picture;
    } catch (const std::exception &error) {
        log.warning(QStringLiteral("Could not load the logo: ") + QString::fromUtf8(error.what()));
    }
    co_return QImage();
}
