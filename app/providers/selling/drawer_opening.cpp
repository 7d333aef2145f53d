/*
 * Asks the printer service to open the cash drawer, logs the opening if the log provider still
 * exists, and turns whichever way it ended into an outcome, so a thrown error reaches the caller
 * as text.
 */
#include "providers/selling/drawer_opening.h"

#include "providers/cctv/dubious_log_provider.h"
#include "providers/settings/settings_provider.h"
#include "providers/shifts/shift_provider.h"
#include "services/api/api_exceptions.h"
#include "services/printing/printer_service.h"

namespace draweropening {

QCoro::Task<OpeningOutcome> open(Links links, QString note)
{
    try {
        PrinterService printer;
        const bool opened = co_await printer.openCashDrawer();
        if (!opened)
            co_return OpeningOutcome { Ending::notOpened, QString() };
        // The pointer is tested after the await because the provider may have been destroyed while
        // the printer was working; without one, the opening still counts as opened.
        if (links.dubiousLogs) {
            std::optional<qint64> shiftId;
            if (links.shifts && links.shifts->currentShift())
                shiftId = links.shifts->currentShift()->id;
            const SettingsProvider *settings = links.settings.data();
            co_await links.dubiousLogs->logIfEnabled(settings, note, QStringLiteral("open_drawer"), shiftId,
                std::nullopt, std::nullopt, QStringLiteral("Failed to log open drawer: "));
        }
        co_return OpeningOutcome { Ending::opened, QString() };
    } catch (...) {
        co_return OpeningOutcome { Ending::failed, describeCurrentFailure() };
    }
}

} // namespace draweropening
