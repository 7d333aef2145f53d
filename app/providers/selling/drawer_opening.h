#pragma once
// Opens the cash drawer outside a sale through the receipt printer's channel and, once it opened,
// records the opening in the dubious-operation log when the shop keeps one. Runs to its end even
// when the dialog that started it is closed meanwhile; a drawer that did not open is never recorded.
#include "providers/shared/outcome.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

class DubiousLogProvider;
class SettingsProvider;
class ShiftProvider;

namespace draweropening {

enum class Ending { opened, notOpened, failed };
// How an opening ended; a failure's message is its text.
using OpeningOutcome = EndedOutcome<Ending, Ending::opened>;

struct Links
{
    QPointer<ShiftProvider> shifts;
    QPointer<DubiousLogProvider> dubiousLogs;
    QPointer<SettingsProvider> settings;
};

// `note` is the record's text, taken when the user asked.
QCoro::Task<OpeningOutcome> open(Links links, QString note);

} // namespace draweropening
