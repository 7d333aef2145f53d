/*
 * Turns a promotion's type, status, dates and enabled flag into the Thai texts and tone names used
 * by the list. The functions keep no state and read only their arguments. The question, success
 * and failure texts of a status switch all take their verb from actionWord, so they agree as long
 * as the caller passes the same flag to each.
 */
#include "providers/promotions/promotion_list_rules.h"

namespace promolist {

QString typeLabel(qint64 type)
{
    static const QString kLabels[] = { QStringLiteral("แต้มแลกสินค้า"), QStringLiteral("ส่วนลดตามเงื่อนไขยอดซื้อ"),
        QStringLiteral("ส่วนลดเงื่อนไขสินค้า"), QStringLiteral("ส่วนลดเงื่อนไขกลุ่มสินค้า"), QStringLiteral("แต้มแลกส่วฤลดอย่างเดียว"),
        QStringLiteral("ส่วนลดตามหมวดหมู่สินค้า"), QStringLiteral("ส่วนลดตามการจัดเซต") };
    // The range check protects the zero-based table: type 3 reads kLabels[2], while 0 and 8 get
    // the fallback text. A further label also needs the bound 7 raised.
    return type >= 1 && type <= 7 ? kLabels[type - 1] : QStringLiteral("ไม่ระบุ");
}

QString statusTone(const QString &status, bool enabled)
{
    if (!enabled)
        return QStringLiteral("warning");
    const QString s = status.toLower();
    if (s == u"active")
        return QStringLiteral("success");
    if (s == u"upcoming")
        return QStringLiteral("primary");
    if (s == u"deleted")
        return QStringLiteral("error");
    return QStringLiteral("neutral");
}

QString dateRange(const Promotion &promotion)
{
    const QString format = QStringLiteral("dd/MM/yyyy");
    return promotion.startDate.toString(format) + QStringLiteral(" - ") + promotion.endDate.toString(format);
}

QString actionWord(bool enabled)
{
    return enabled ? QStringLiteral("ปิดการใช้งาน") : QStringLiteral("เปิดการใช้งาน");
}

QString toggleQuestion(const QString &name, bool enabled)
{
    return QStringLiteral("คุณต้องการ") + actionWord(enabled) + QStringLiteral("โปรโมชั่น \"") + name
        + QStringLiteral("\" หรือไม่?");
}

QString deleteQuestion(const QString &name)
{
    return QStringLiteral("คุณต้องการลบโปรโมชั่น \"") + name + QStringLiteral("\" หรือไม่?");
}

QString toggleOutcome(bool ok, const std::optional<QString> &error, bool enabled)
{
    // enabled is the flag from before the switch: true gives the word for turning off, so a flag
    // read again after a successful switch would tell the opposite.
    if (ok)
        return actionWord(enabled) + QStringLiteral("โปรโมชั่นสำเร็จ");
    return error && !error->isEmpty() ? *error : actionWord(enabled) + QStringLiteral("โปรโมชั่นไม่สำเร็จ");
}

QString deleteOutcome(bool ok, const std::optional<QString> &error)
{
    if (ok)
        return QStringLiteral("ลบโปรโมชั่นสำเร็จ");
    return error && !error->isEmpty() ? *error : QStringLiteral("ลบโปรโมชั่นไม่สำเร็จ");
}

} // namespace promolist
