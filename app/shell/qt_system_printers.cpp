/*
 * Answers questions about printers from QPrinterInfo, and prints by building a high-resolution
 * QPrinter for the named printer and handing it to paintJob, which sets the document name and
 * full-page mode before the pages are painted.
 */
#include "shell/qt_system_printers.h"

#include <QPrinter>
#include <QPrinterInfo>

void QtSystemPrinters::installForProgram()
{
    if (!std::dynamic_pointer_cast<QtSystemPrinters>(SystemPrinters::installed()))
        SystemPrinters::install(std::make_shared<QtSystemPrinters>());
}

QStringList QtSystemPrinters::printerNames() const
{
    return QPrinterInfo::availablePrinterNames();
}

QString QtSystemPrinters::defaultPrinterName() const
{
    return QPrinterInfo::defaultPrinterName();
}

bool QtSystemPrinters::onePageSizePerJob() const
{
#ifdef Q_OS_WIN
    return false;
#else
    return true;
#endif
}

bool QtSystemPrinters::print(const QString &printerName, const QString &jobName, const PagePainter &pages)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
    // A name the system does not know exactly is refused before a QPrinter exists, so no job is
    // started for it.
    if (info.isNull() || info.printerName() != printerName)
        return false;
    QPrinter printer(info, QPrinter::HighResolution);
    return paintJob(printer, jobName, pages);
}

bool QtSystemPrinters::paintJob(QPrinter &printer, const QString &jobName, const PagePainter &pages)
{
    printer.setDocName(jobName);
    printer.setFullPage(true);
    if (!pages(printer))
        return false;
    return printer.printerState() != QPrinter::Error && printer.printerState() != QPrinter::Aborted;
}
