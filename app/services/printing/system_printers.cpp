/*
 * Holds the one installed printer implementation in a process-wide pointer; names and defaultName
 * forward to it and give empty results until install has run.
 */
#include "services/printing/system_printers.h"

namespace {
std::shared_ptr<SystemPrinters> &slot()
{
    static std::shared_ptr<SystemPrinters> printers;
    return printers;
}
} // namespace

void SystemPrinters::install(std::shared_ptr<SystemPrinters> printers)
{
    slot() = std::move(printers);
}

std::shared_ptr<SystemPrinters> SystemPrinters::installed()
{
    return slot();
}

QStringList SystemPrinters::names()
{
    // The local copy keeps the implementation alive during the call, even if install replaces it.
    const std::shared_ptr<SystemPrinters> printers = slot();
    return printers ? printers->printerNames() : QStringList();
}

QString SystemPrinters::defaultName()
{
    const std::shared_ptr<SystemPrinters> printers = slot();
    return printers ? printers->defaultPrinterName() : QString();
}
