#pragma once
// The re-send of kept debt payments, shared by the debt's detail and the debt list: each kept
// payment is sent again with its own key and body, oldest first, stopping at the first that is
// still not settled. Stateless.
#include "core/change_notifier.h"
#include "providers/shared/outcome.h"
#include "services/storage/pending_write_store.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <exception>
#include <optional>

class SalesProvider;

namespace debtpay {

// Ok when every one was answered as recorded ("บันทึกการชำระเงินสำเร็จ"); else what the first
// unsettled one tells: still awaiting ("รอผลจากเซิร์ฟเวอร์: …") or refused (dropped, "เกิดข้อผิดพลาด: …").
QCoro::Task<Outcome> resendKept(QPointer<SalesProvider> sales, QList<PendingWrite> writes);
// resendKept for a screen, under the screen's busy flag (its payment's own): nothing while that
// flag is up (none at once), else the flag is up until the answers are in. A screen gone
// meanwhile is not touched again (none).
QCoro::Task<std::optional<Outcome>> resendUnderFlag(
    core::ChangeNotifier &screen, bool &busy, QPointer<SalesProvider> sales, QList<PendingWrite> writes);
// What a failed payment tells, given the payments kept for the debts it was for: the newest
// kept one's awaiting words when it was left open, else the refusal.
QString failureText(const std::exception_ptr &failure, const QList<PendingWrite> &kept);
// Whether the kept payments a screen showed were settled by someone else (not by its own payment
// or re-send, which read the debts again themselves): `hadKept` becomes `keptNow`.
bool settledElsewhere(bool &hadKept, bool keptNow, bool ownRequestRunning);

} // namespace debtpay
