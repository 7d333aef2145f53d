#pragma once
// What the print settings' operating-system path decides: the system's printers, which one is
// chosen when none was (the default one, else the first), and the fixed test print on the chosen
// one. The section of the printer tab shows it.
#include "services/printing/windows_printer_service.h"

#include <QList>
#include <QString>
#include <optional>

class SystemPrinterChoice final
{
public:
    SystemPrinterChoice() = delete;

    using SystemPrinter = WindowsPrinterService::SystemPrinter;

    static QList<SystemPrinter> listPrinters();
    // The chosen name: `selected` when there is one (even a name the system no longer lists),
    // else the default printer, else the first; none for an empty list.
    static std::optional<QString> chosen(const QList<SystemPrinter> &printers, const std::optional<QString> &selected);
    // False on any failure.
    static bool testPrint(const QString &printerName);
};
