/*
 * Keeps the active receipt printer and the system's printer names, and builds the set-up a print
 * starts from. loadPrinters takes the active printer from the stored text or, when none is stored,
 * from an environment variable, and then refreshes the names. The loader made by printSetupOf runs
 * loadPrinters each time, so it picks up a newly stored printer, while the print settings are
 * taken from memory as they stand.
 */
#include "providers/printing/printer_provider.h"

#include "core/console_log.h"
#include "providers/printing/print_settings_provider.h"
#include "services/storage/preference_store.h"
#include "services/storage/storage_service.h"

#include <QJsonDocument>
#include <QPointer>

namespace {

const core::Logger kLog { QStringLiteral("PrinterProvider") };

// The guarded pointers are taken by value, so the coroutine has its own copies and does not depend
// on the loader that started it.
QCoro::Task<std::optional<PrintSetup>> loadPrintSetup(
    QPointer<PrintSettingsProvider> settings, QPointer<PrinterProvider> printers)
{
    if (settings && printers)
        co_await printers->loadPrinters();
    // Tested again because either holder can be destroyed during the wait above.
    if (!settings || !printers)
        co_return std::nullopt;
    PrintSetup setup;
    setup.settings = settings->settings();
    // This may be empty: a set-up without a printer means none is active, whereas std::nullopt
    // means a holder is gone.
    setup.printer = printers->activePrinter();
    co_return setup;
}

} // namespace

PrintSetupLoader printSetupOf(PrintSettingsProvider *settings, PrinterProvider *printers)
{
    return [settings = QPointer<PrintSettingsProvider>(settings), printers = QPointer<PrinterProvider>(printers)] {
        return loadPrintSetup(settings, printers);
    };
}

PrinterProvider::PrinterProvider(QObject *parent)
    : core::ChangeNotifier(parent)
{
}

QCoro::Task<void> PrinterProvider::loadPrinters()
{
    notifyListeners();
    try {
        const std::optional<QString> text = PreferenceStore::string(StorageService::Keys::activePrinter);
        // An unset variable reads as an empty string, and trimming makes one holding only spaces
        // count as unset too.
        const QString demoAddress = qEnvironmentVariable("ORDELO_RECEIPT_PRINTER").trimmed();
        if (!text && !demoAddress.isEmpty()) {
            // A device set up by the demo script: its receipts go to this network printer
            // until one is saved in the printer settings.
            m_activePrinter = SavedPrinter(QStringLiteral("Demo printer"), PrinterConnectionType::lan, demoAddress);
            kLog.given(core::mark::check, QStringLiteral("Using the demo printer at ") + demoAddress);
        } else if (!text) {
            // A printer already in memory stays active; this branch does not clear it.
            kLog.given(QStringLiteral("No active printer found"));
        } else {
            QJsonParseError parseError;
            const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &parseError);
            // An empty stored text ends here as well, since only a missing value counts as no
            // printer. The throw leaves m_activePrinter as it was.
            if (!document.isObject())
                throw std::runtime_error(parseError.error != QJsonParseError::NoError
                        ? parseError.errorString().toStdString()
                        : std::string("the stored printer is not a JSON object"));
            m_activePrinter = SavedPrinter::fromJson(document.object());
            kLog.given(core::mark::check, QStringLiteral("Loaded active printer: ") + m_activePrinter->name());
        }
        _loadAvailablePrinters();
    } catch (const std::exception &error) {
        kLog.given(core::mark::cross, QStringLiteral("Error loading printer: ") + QString::fromUtf8(error.what()));
    }
    notifyListeners();
    co_return;
}

void PrinterProvider::_loadAvailablePrinters()
{
    try {
        const QStringList names = m_printerService.getWindowsPrinters();
        // After a refresh the list is never empty, so "no printer" has to be recognised by
        // comparing with kNoPrinterFound.
        m_availablePrinters = names.isEmpty() ? QStringList { kNoPrinterFound } : names;
        notifyListeners();
    } catch (const std::exception &error) {
        kLog.given(QStringLiteral("Error loading available printers: ") + QString::fromUtf8(error.what()));
        // No signal is sent on this path; the one at the end of loadPrinters covers it.
        m_availablePrinters = QStringList { kNoPrinterFound };
    }
}

bool PrinterProvider::addPrinter(const SavedPrinter &printer)
{
    return _savePrinter(printer.copyWith());
}

bool PrinterProvider::_savePrinter(const SavedPrinter &printer)
{
    try {
        // Stored before it is taken: when this throws, the active printer stays the previous one
        // and listeners hear nothing.
        PreferenceStore::setValue(StorageService::Keys::activePrinter,
            QString::fromUtf8(QJsonDocument(printer.toJson()).toJson(QJsonDocument::Compact)));
    } catch (const std::exception &error) {
        kLog.given(core::mark::cross, QStringLiteral("Error saving printer: ") + QString::fromUtf8(error.what()));
        return false;
    }
    m_activePrinter = printer;
    notifyListeners();
    return true;
}
