#pragma once
// The application-wide holder of the active receipt printer (SavedPrinter, stored under
// "active_printer") and of the operating system's printer names. A stored printer that does not
// read leaves the one in memory. Created by the application root; lives as long as the
// application.
#include "core/change_notifier.h"
#include "models/shared/saved_printer.h"
#include "services/printing/print_setup.h"
#include "services/printing/printer_service.h"

#include <QCoroTask>
#include <QStringList>
#include <optional>

class PrintSettingsProvider;

class PrinterProvider final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PrinterProvider)

public:
    // The one name listed when the system has no printer.
    static inline const QString kNoPrinterFound = QStringLiteral("ไม่พบเครื่องพิมพ์");

    explicit PrinterProvider(QObject *parent = nullptr);

    const std::optional<SavedPrinter> &activePrinter() const { return m_activePrinter; }
    const QStringList &availablePrinters() const { return m_availablePrinters; }
    PrinterService &printerService() { return m_printerService; }

    // Reads "active_printer", then refreshes the system's printer names; notifies before and
    // after. Never throws.
    QCoro::Task<void> loadPrinters();
    // Makes the printer the active one (its last use now) and stores it. False (logged) when the
    // store refused it; the active printer then stays as it was.
    bool addPrinter(const SavedPrinter &printer);

private:
    void _loadAvailablePrinters();
    bool _savePrinter(const SavedPrinter &printer);

    PrinterService m_printerService;
    std::optional<SavedPrinter> m_activePrinter;
    QStringList m_availablePrinters;
};

// The loader a print reads its set-up with (ReceiptPrintService): reloads the saved printers, then
// reads the print settings and the active printer; none once either holder is gone. It keeps only
// guarded pointers to the two holders.
PrintSetupLoader printSetupOf(PrintSettingsProvider *settings, PrinterProvider *printers);
