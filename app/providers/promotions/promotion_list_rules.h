#pragma once
// What the promotion list decides about its cards and questions: the type's label (type 8 has
// none of its own), the status tag's tone, the dates line, and the texts of the status switch
// and the delete with their outcomes.
#include "models/promotions/promotion.h"

#include <QString>

namespace promolist {

QString typeLabel(qint64 type);
// "warning" while switched off; else by the status (any case): "success" active, "primary"
// upcoming, "error" deleted, "neutral" expired and anything else.
QString statusTone(const QString &status, bool enabled);
QString dateRange(const Promotion &promotion); // "01/01/2025 - 31/01/2025"
// "ปิดการใช้งาน" for an enabled promotion, "เปิดการใช้งาน" for a disabled one.
QString actionWord(bool enabled);
QString toggleQuestion(const QString &name, bool enabled);
QString deleteQuestion(const QString &name);
// The snack bar's text after the call: the success text, or the error (or a default).
QString toggleOutcome(bool ok, const std::optional<QString> &error, bool enabled);
QString deleteOutcome(bool ok, const std::optional<QString> &error);

} // namespace promolist
