#pragma once
// Prints receipts, café order tickets, shift summaries and QR slips by the path the settings choose: a payment
// terminal's printer (paydevice mode; not on this desktop, so it fails at its support check), an
// operating-system printer (the active printer in windowsApi mode, rendered at 250 dpi), or the
// host's printer channel (connect, half a second for the port, then the strips). Each call holds
// the printer's turn (PrintJobQueue) from start to end, so two prints never mix on the paper.
// Made by the print callers with the loader of the print set-up; a print goes on to its end when
// its caller is gone, because the loader keeps only guarded pointers to the two application-wide
// holders.
#include "models/shared/receipt_content.h"
#include "printing/shift_summary_widget.h"
#include "services/printing/print_setup.h"

#include <QCoroTask>
#include <QImage>
#include <QString>
#include <chrono>

// How a print ended.
struct PrintOutcome final
{
    enum class Status {
        printed,
        noPrinter, // no saved printer: nothing was printed
        printerDisabled, // the saved printer is switched off: nothing was printed
        notConnected, // the channel did not open the printer's port: nothing was printed
        // a strip was sent and its answer never came: the printer may have printed it
        unconfirmed,
        failed,
    };
    Status status = Status::failed;
    QString message; // what failed, for the console and the caller's notice

    bool printed() const { return status == Status::printed; }
};

// What one receipt print does besides the receipt.
struct ReceiptPrintOptions final
{
    // Opens the cash drawer just before the receipt (checkout and the receipt preview; never a
    // reprint, a shift summary or a QR slip). Sent without waiting for it.
    bool openCashDrawer = false;
    // Café mode: the order ticket with this queue number goes first, the receipt 300 ms after it.
    std::optional<int> orderTicketQueueNumber;
};

class ReceiptPrintService final
{
public:
    static constexpr std::chrono::milliseconds kAfterConnect { 500 };
    static constexpr std::chrono::milliseconds kTicketToReceipt { 300 };
    static constexpr int kQrSlipFeedLines = 3;
    static inline const QString kPayDeviceUnsupported
        = QStringLiteral("PayDevice printer not supported on this device");
    // What a sent strip that went unanswered is reported as, to the console and the caller.
    static inline const QString kUnconfirmed = QStringLiteral("A strip was sent but the printer did not confirm it");

    explicit ReceiptPrintService(PrintSetupLoader setup);

    // Checkout's print of a recorded sale: the printers reloaded first; in café mode (a queue
    // number) the order ticket first; the drawer opened just before the receipt.
    QCoro::Task<PrintOutcome> printSaleReceipt(ReceiptContent receipt, std::optional<int> cafeQueueNumber = {});
    // Any receipt print (a reprint passes no drawer), the printers reloaded first.
    QCoro::Task<PrintOutcome> printReceipt(ReceiptContent receipt, ReceiptPrintOptions options);
    // A closed shift's summary, the printers reloaded first, no drawer: on an operating-system
    // printer at its paper ("58mm", else 80 mm) and 250 dpi; over the channel at the print
    // settings' own paper width and dpi, after a connect (notConnected when it fails). A failed
    // render is thrown to the caller.
    QCoro::Task<PrintOutcome> printShiftSummary(ShiftSummary summary);
    // A QR payment slip over the channel on the port as it was left, fed 3 lines. `qrCode` is the
    // QR picture for the amount.
    static QCoro::Task<bool> printQrSlip(QString paymentTitle, QString shopName, double amount, QImage qrCode);

private:
    static QCoro::Task<PrintOutcome> run(PrintSetupLoader setup, ReceiptContent receipt, ReceiptPrintOptions options);
    static QCoro::Task<PrintOutcome> runShiftSummary(PrintSetupLoader setup, ShiftSummary summary);

    PrintSetupLoader m_setup;
};
