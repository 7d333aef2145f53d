/*
 * Opens the display window and passes it the cart and the QR code, each wrapped in a JSON envelope
 * and addressed to the window id remembered from the latest opening. Opening has to come first,
 * because it is what sets the id; until then both senders return without sending. Once a window is
 * known, the senders turn exceptions into log lines, so a display that cannot be reached does not
 * interrupt the caller. The payment and idle calls only log and touch neither the id nor the
 * window.
 */
#include "services/selling/customer_display_manager.h"

#include "core/console_log.h"
#include "core/window_host.h"
#include "core/window_messenger.h"
#include "services/api/api_exceptions.h"
#include "utils/number_format.h"

#include <QCoroTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRect>

namespace {
const core::Logger kLog { QStringLiteral("CustomerDisplayManager") };

} // namespace

CustomerDisplayManager &CustomerDisplayManager::instance()
{
    static CustomerDisplayManager manager;
    return manager;
}

// For "cart_update" the array text is ["cart_update"]; mid(1) drops the opening bracket and
// chopped(1) the closing one, which leaves the method quoted and escaped. With data {"a":1} the
// whole text becomes {"type":"cart_update","data":{"a":1}}.
QString CustomerDisplayManager::envelope(const QString &method, const QJsonObject &data)
{
    // "type" before "data": the JSON writer sorts an object's keys, so the outer object is joined
    // by hand from the quoted method (an array's one element) and the data's text.
    const QByteArray quoted = QJsonDocument(QJsonArray { method }).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    const QByteArray dataText = QJsonDocument(data).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(
        QByteArrayLiteral("{\"type\":") + quoted + QByteArrayLiteral(",\"data\":") + dataText + QByteArrayLiteral("}"));
}

void CustomerDisplayManager::_openDesktopWindow()
{
    core::WindowHost *host = core::WindowHost::installed();
    // Thrown before an id is stored, so a failed opening here leaves the earlier window id in
    // place.
    if (!host)
        throw core::WindowMessageError(core::WindowMessenger::kNotFoundCode, core::WindowMessenger::kNotFoundMessage);
    const QString argument = QString::fromUtf8(
        QJsonDocument(QJsonObject { { QStringLiteral("route"), kRoute } }).toJson(QJsonDocument::Compact));
    const int id = host->createWindow(argument);
    // Each opening overwrites the id, so later messages go to the newest window only.
    m_windowId = id;
    host->setFrame(id, QRect(100, 100, 1024, 768));
    host->center(id);
    host->setTitle(id, kTitle);
    host->show(id);
}

QCoro::Task<void> CustomerDisplayManager::openCustomerDisplay(ErrorNotice showError, QJsonObject cart)
{
    QString failure;
    try {
        _openDesktopWindow();
        kLog.success(QStringLiteral("Customer display window opened"));
    } catch (const std::exception &error) {
        failure = describeFailure(error);
    }
    if (failure.isEmpty()) {
        // The first cart waits kFirstCartDelay (500 ms) after the window is shown. `cart` is a
        // by-value parameter, so the coroutine still owns it when it resumes.
        co_await QCoro::sleepFor(kFirstCartDelay);
        sendCartUpdate(cart);
        co_return;
    }
    kLog.failure(QStringLiteral("Error opening customer display: ") + failure);
    if (showError)
        showError(QStringLiteral("ไม่สามารถเปิดจอลูกค้าได้: ") + failure, 4000);
}

// Reads the id without testing it, so a caller must check m_windowId first. A failure of the
// messenger is thrown on to that caller, which logs it.
void CustomerDisplayManager::_send(const QString &method, const QJsonObject &data)
{
    core::WindowMessenger::send(*m_windowId, method, envelope(method, data));
}

void CustomerDisplayManager::sendCartUpdate(const QJsonObject &cart)
{
    if (!m_windowId)
        return;
    try {
        _send(kCartUpdate, cart);
    } catch (const std::exception &error) {
        kLog.failure(QStringLiteral("Error sending cart update: ") + describeFailure(error));
    }
}

void CustomerDisplayManager::showBeamQRCode(const QString &qrCodeData, double amount)
{
    // Only the length of the QR data is logged, not its content. The two decimals are for this
    // line; the message below carries the amount as a plain number.
    kLog.info(QStringLiteral("Beam QR for the display: amount ") + numfmt::formatFixed(amount, 2)
        + QStringLiteral(", QR data length ") + QString::number(qrCodeData.size()));
    if (!m_windowId) {
        kLog.warning(QStringLiteral("Customer display is not open - Beam QR not sent"));
        return;
    }
    try {
        _send(kBeamQrCode,
            QJsonObject { { QStringLiteral("qrCodeData"), qrCodeData }, { QStringLiteral("amount"), amount } });
        kLog.success(QStringLiteral("Beam QR sent to the customer display"));
    } catch (const std::exception &error) {
        kLog.failure(QStringLiteral("Error sending Beam QR code: ") + describeFailure(error));
    }
}

void CustomerDisplayManager::showPayment()
{
    kLog.info(QStringLiteral("showPayment: the display shows the payment from the next cart update"));
}

void CustomerDisplayManager::hidePayment()
{
    kLog.info(QStringLiteral("hidePayment: the display leaves the payment by itself"));
}

void CustomerDisplayManager::hideIdleScreen()
{
    kLog.info(QStringLiteral("hideIdleScreen: the display leaves its idle picture by itself"));
}

void CustomerDisplayManager::sendIdleConfig()
{
    kLog.info(QStringLiteral("sendIdleConfig: the display reads its idle picture from the shop settings"));
}
