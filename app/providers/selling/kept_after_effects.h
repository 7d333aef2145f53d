#pragma once
// The after-effects of a recorded sale whose last answer left them open (a credit top-up or
// deduction, a customer package, a package use): each is kept on the device with its own key and call, listed
// for the cashier as awaiting the server ("รอผลจากเซิร์ฟเวอร์: …", never as failed, so nobody does
// it again by hand), and sent again with its key at the next start of the counter until the
// server answers it for sure. Stateless.
#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <exception>
#include <memory>

class CustomerPackageService;
class CustomerService;

namespace keptafter {

// What a step lists for a request that ended without success: `name` for a refusal; for an
// unclear end "รอผลจากเซิร์ฟเวอร์: " + `name`, the request kept (`call` holds its "kind" and
// arguments, `label` what it was) to be sent again under `key`.
QString ended(const std::exception_ptr &failure, const QString &name, const QString &key, const QJsonObject &call,
    const QString &label);
// Whether an entry of the after-effect list awaits the server rather than failed.
bool isAwaiting(const QString &entry);
// Sends every kept after-effect again with its key; answers the entries still not done (a refusal
// by its label, an unclear one as awaiting).
QCoro::Task<QStringList> settleAll(
    std::shared_ptr<CustomerService> customers, std::shared_ptr<CustomerPackageService> packages);

} // namespace keptafter
