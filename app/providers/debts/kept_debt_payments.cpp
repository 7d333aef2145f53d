/*
 * Sends kept debt payments again, one after another, and words the result for the screens.
 * resendUnderFlag wraps resendKept with the screen's busy flag. settledElsewhere compares two
 * looks at the kept payments to tell when they went away without the screen's own request.
 */
#include "providers/debts/kept_debt_payments.h"

#include "providers/sales/sales_provider.h"
#include "providers/shared/kept_write_text.h"

namespace debtpay {

QCoro::Task<Outcome> resendKept(QPointer<SalesProvider> sales, QList<PendingWrite> writes)
{
    Outcome outcome;
    for (const PendingWrite &write : std::as_const(writes)) {
        if (!sales)
            co_return outcome;
        try {
            co_await sales->resendDebtPayment(write.slot);
        } catch (...) {
            outcome.message = keptwrite::failureText(std::current_exception(), write.awaitingText());
            co_return outcome;
        }
    }
    outcome.ok = true;
    outcome.message = QStringLiteral("บันทึกการชำระเงินสำเร็จ");
    co_return outcome;
}

QCoro::Task<std::optional<Outcome>> resendUnderFlag(
    core::ChangeNotifier &screen, bool &busy, QPointer<SalesProvider> sales, QList<PendingWrite> writes)
{
    if (busy || !sales)
        co_return std::nullopt;
    // busy refers to the screen's own flag, so after the await it may be written only while the
    // screen lives. Lowering it notifies nobody here.
    const QPointer<core::ChangeNotifier> alive(&screen);
    busy = true;
    screen.notifyListeners();
    const Outcome outcome = co_await resendKept(std::move(sales), std::move(writes));
    if (!alive)
        co_return std::nullopt;
    busy = false;
    co_return outcome;
}

QString failureText(const std::exception_ptr &failure, const QList<PendingWrite> &kept)
{
    return keptwrite::failureText(failure, kept.isEmpty() ? QString() : kept.last().awaitingText());
}

bool settledElsewhere(bool &hadKept, bool keptNow, bool ownRequestRunning)
{
    // True once per change, as the next call finds hadKept already false. Payments that go away
    // during the screen's own request are recorded but not reported.
    const bool settled = hadKept && !keptNow && !ownRequestRunning;
    hadKept = keptNow;
    return settled;
}

} // namespace debtpay
