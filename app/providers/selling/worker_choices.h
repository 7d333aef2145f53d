#pragma once
// The workers the counter's worker choice offers: the active ones of the device copy when it holds
// any, else of the server's list through the workers holder.
#include "models/workers/worker.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <optional>

class WorkerProvider;

namespace workerchoices {

QList<Worker> activeOnly(const QList<Worker> &workers);
// None when both fail (the failure reaches the console) or the holder goes meanwhile.
QCoro::Task<std::optional<QList<Worker>>> load(QPointer<WorkerProvider> provider);

} // namespace workerchoices
