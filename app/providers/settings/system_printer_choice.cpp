/*
 * Passes printer listing and test printing straight to WindowsPrinterService, and keeps the choice
 * of a starting printer here as a pure function of its arguments.
 */
#include "providers/settings/system_printer_choice.h"

#include <algorithm>

QList<SystemPrinterChoice::SystemPrinter> SystemPrinterChoice::listPrinters()
{
    return WindowsPrinterService::listSystemPrinters();
}

std::optional<QString> SystemPrinterChoice::chosen(
    const QList<SystemPrinter> &printers, const std::optional<QString> &selected)
{
    // Returning early for an empty list also protects constFirst() below, which needs at least one
    // element.
    if (selected || printers.isEmpty())
        return selected;
    const auto preferred = std::find_if(
        printers.cbegin(), printers.cend(), [](const SystemPrinter &printer) { return printer.isDefault; });
    return preferred != printers.cend() ? preferred->name : printers.constFirst().name;
}

bool SystemPrinterChoice::testPrint(const QString &printerName)
{
    return WindowsPrinterService::testPrint(printerName);
}
