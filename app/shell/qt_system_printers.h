#pragma once
// The operating system's printers through Qt Print Support (CUPS on Linux, the spooler on
// Windows), installed for the core's SystemPrinters by the program at start-up.
#include "services/printing/system_printers.h"

class QPrinter;

class QtSystemPrinters final : public SystemPrinters
{
public:
    // Installs one for the whole program (again is harmless).
    static void installForProgram();

    QStringList printerNames() const override;
    QString defaultPrinterName() const override;
    bool print(const QString &printerName, const QString &jobName, const PagePainter &pages) override;
    // CUPS takes one paper size for the whole job; the Windows spooler keeps each page's own.
    bool onePageSizePerJob() const override;

    // Runs one job on a printer set up by the caller: its document name, the whole page without
    // the printer's margins, the pages. True when every page was painted and the job closed.
    static bool paintJob(QPrinter &printer, const QString &jobName, const PagePainter &pages);
};
