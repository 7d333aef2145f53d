#pragma once
// What a print reads of the application's print set-up, and how it reads it: the holders of the
// print settings and of the printers live above the services, so their owner hands a print the
// loader (printSetupOf, providers/printing/printer_provider.h).
#include "models/settings/print_settings.h"
#include "models/shared/saved_printer.h"

#include <QCoroTask>
#include <functional>
#include <optional>

// The print settings and the active printer, read after the saved printers were reloaded.
struct PrintSetup final
{
    PrintSettings settings;
    std::optional<SavedPrinter> printer;
};

// Reloads the saved printers and reads the set-up; none once its holders are gone. Kept by value,
// so a print goes on to its end when its caller is gone.
using PrintSetupLoader = std::function<QCoro::Task<std::optional<PrintSetup>>()>;
