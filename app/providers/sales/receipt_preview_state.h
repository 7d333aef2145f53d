#pragma once
// What the receipt preview shows and prints: the shop's logo, name, address and phone as the shop
// settings hold them, the fixed sample sale drawn with the current print settings, and the test
// print of that sample on the saved receipt printer. Owned by the preview page.
#include "core/change_notifier.h"
#include "services/printing/receipt_print_service.h"

#include <QCoroTask>
#include <QImage>
#include <QPointer>
#include <QString>
#include <optional>

class PrintSettingsProvider;
class PrinterProvider;
class SettingsProvider;

class ReceiptPreviewState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReceiptPreviewState)

public:
    struct Links
    {
        QPointer<PrintSettingsProvider> printSettings;
        QPointer<PrinterProvider> printers;
        QPointer<SettingsProvider> shop;
    };

    explicit ReceiptPreviewState(Links links, QObject *parent = nullptr);

    bool isPrinting() const { return m_printing; }
    // The sample as the screen shows it (with the shop's VAT rate), drawn as the printer would.
    QImage picture() const;
    // Reads the four shop settings; notifies once all came. A failure only reaches the console.
    QCoro::Task<void> loadShopInfo();
    // The translation key of why a print cannot start ("please_configure_printer" without a saved
    // printer, "printer_disabled" for one switched off); none when it can.
    std::optional<QString> printBlocker() const;
    // Prints the sample (no cashier, payment, change or points; the drawer opens). Notifies as it
    // starts and ends; a failed print reaches the console too.
    QCoro::Task<PrintOutcome> print();

private:
    ReceiptContent sample(std::optional<double> onScreenVatRate) const;

    Links m_links;
    std::optional<QString> m_logo;
    std::optional<QString> m_shopName;
    std::optional<QString> m_address;
    std::optional<QString> m_phone;
    bool m_printing = false;
};
