/*
 * Turns product groups into what a list tab displays, through free functions that keep nothing
 * about the groups between calls. A caller filters its groups by status, hands both the whole and
 * the filtered list to the content choice, and asks for row lines, menu actions and question texts
 * one group at a time. The status values are plain strings, so those offered by statuses() and
 * those compared in filtered() have to stay the same.
 */
#include "providers/product_groups/product_group_list_rules.h"

#include "utils/number_format.h"

namespace grouplist {

namespace {

QString quoted(const QString &name)
{
    return u'"' + name + u'"';
}

} // namespace

const QList<Status> &statuses()
{
    static const QList<Status> all { { QStringLiteral("all"), QStringLiteral("ทั้งหมด") },
        { QStringLiteral("active"), QStringLiteral("เปิดใช้งาน") },
        { QStringLiteral("inactive"), QStringLiteral("ปิดใช้งาน") } };
    return all;
}

QList<ProductGroup> filtered(const QList<ProductGroup> &groups, const QString &status)
{
    // Anything but the two named values, "all" included, lets the whole list through, so an
    // unknown status never hides groups.
    if (status != u"active" && status != u"inactive")
        return groups;
    const bool active = status == u"active";
    QList<ProductGroup> out;
    for (const ProductGroup &group : groups)
        if (group.isActive == active)
            out.append(group);
    return out;
}

Content contentFor(bool isLoading, const QList<ProductGroup> &groups, const QList<ProductGroup> &shown)
{
    // The unfiltered list is tested first, so a load running over groups already held shows no
    // spinner. With 5 groups held and none passing the filter the answer is NoMatch.
    if (groups.isEmpty())
        return isLoading ? Content::Spinner : Content::Empty;
    return shown.isEmpty() ? Content::NoMatch : Content::List;
}

QString emptyTitle(const QString &appliedSearch)
{
    return appliedSearch.isEmpty() ? QStringLiteral("ยังไม่มีกลุ่มสินค้า") : QStringLiteral("ไม่พบกลุ่มสินค้าที่ค้นหา");
}

QString basePriceLine(const ProductGroup &group)
{
    return QStringLiteral("ราคาฐาน: ฿") + numfmt::formatGrouped(group.basePrice, 2);
}

std::optional<QString> variantLine(const ProductGroup &group)
{
    if (!group.variantCount || *group.variantCount <= 0)
        return std::nullopt;
    return QStringLiteral("สินค้าย่อย: %1 ชิ้น").arg(*group.variantCount);
}

QStringList menuActions(const ProductGroup &group)
{
    return { QStringLiteral("edit"), group.isActive ? QStringLiteral("disable") : QStringLiteral("activate"),
        QStringLiteral("delete") };
}

QuestionText activateQuestion(const ProductGroup &group)
{
    // The fields are filled by position: the empty braces are `notice`, which has to stay third,
    // before the confirm label.
    return { QStringLiteral("ยืนยันเปิดการใช้งาน"),
        QStringLiteral("คุณต้องการเปิดการใช้งานกลุ่มสินค้า ") + quoted(group.name) + QStringLiteral(" ใช่หรือไม่?"), {},
        QStringLiteral("เปิดการใช้งาน"), QStringLiteral("success") };
}

QuestionText disableQuestion(const ProductGroup &group)
{
    return { QStringLiteral("ยืนยันปิดการใช้งาน"),
        QStringLiteral("คุณต้องการปิดการใช้งานกลุ่มสินค้า ") + quoted(group.name)
            + QStringLiteral(" ใช่หรือไม่?\n\nกลุ่มสินค้านี้จะไม่แสดงในระบบจนกว่าจะเปิดใช้งานอีกครั้ง"),
        {}, QStringLiteral("ปิดการใช้งาน"), QStringLiteral("warning") };
}

QuestionText deleteQuestion(const ProductGroup &group)
{
    QString notice;
    // The count check also guards the dereference in the next statement. A generated group with 3
    // variants gets the warning; one with no count or a count of 0 gets an empty notice.
    if (group.isVariantsGenerated && group.variantCount.value_or(0) > 0)
        notice = QStringLiteral("กลุ่มนี้มีสินค้าย่อย %1 ชิ้น การลบจะลบสินค้าย่อยทั้งหมดด้วย").arg(*group.variantCount);
    return { QStringLiteral("ยืนยันการลบ"),
        QStringLiteral("คุณต้องการลบกลุ่มสินค้า ") + quoted(group.name) + QStringLiteral(" ใช่หรือไม่?"), notice,
        QStringLiteral("ลบ"), QStringLiteral("danger") };
}

QString failureText(const QString &failure)
{
    return QStringLiteral("เกิดข้อผิดพลาด: ") + failure;
}

} // namespace grouplist
