/*
 * Keeps the applied search text and the status filter of one tab and combines them with the groups
 * held by the shared provider. The search is sent along with a load and narrows what the provider
 * holds, while the status filter is applied here whenever the shown groups are asked for. Changes
 * travel back through the provider's signal, which this object passes on to its own listeners.
 * Requests are coroutines that may outlast this object, so the loads check a guarded pointer
 * before touching its members again.
 */
#include "providers/product_groups/product_group_list_state.h"

#include "providers/product_groups/product_group_provider.h"
#include "providers/products/product_provider.h"
#include "utils/number_format.h"

#include <QPointer>

namespace {

QString quoted(const QString &name)
{
    return u'"' + name + u'"';
}

} // namespace

const QList<ProductGroupListState::Status> &ProductGroupListState::statuses()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const QList<Status> all { { QStringLiteral("all"), QStringLiteral("ทั้งหมด") },
        { QStringLiteral("active"), QStringLiteral("เปิดใช้งาน") },
        { QStringLiteral("inactive"), QStringLiteral("ปิดใช้งาน") } };
    return all;
}

QList<ProductGroup> ProductGroupListState::filtered(const QList<ProductGroup> &groups, const QString &status)
{
    // "all" and any unknown value take this way out and return the groups unfiltered.
    if (status != u"active" && status != u"inactive")
        return groups;
    const bool active = status == u"active";
    QList<ProductGroup> out;
    for (const ProductGroup &group : groups)
        if (group.isActive == active)
            out.append(group);
    return out;
}

ProductGroupListState::Content ProductGroupListState::contentFor(
    bool isLoading, const QList<ProductGroup> &groups, const QList<ProductGroup> &shown)
{
    // Spinner and Empty both require that no groups are held; once there are some, a load in
    // progress no longer affects the answer.
    if (groups.isEmpty())
        return isLoading ? Content::Spinner : Content::Empty;
    return shown.isEmpty() ? Content::NoMatch : Content::List;
}

QString ProductGroupListState::emptyTitle(const QString &appliedSearch)
{
    return appliedSearch.isEmpty() ? QStringLiteral("ยังไม่มีกลุ่มสินค้า") : QStringLiteral("ไม่พบกลุ่มสินค้าที่ค้นหา");
}

QString ProductGroupListState::basePriceLine(const ProductGroup &group)
{
    return QStringLiteral("ราคาฐาน: ฿") + numfmt::formatGrouped(group.basePrice, 2);
}

std::optional<QString> ProductGroupListState::variantLine(const ProductGroup &group)
{
    // A missing count and a count of 0 are treated alike: the row gets no variant line rather than
    // one that says 0.
    if (!group.variantCount || *group.variantCount <= 0)
        return std::nullopt;
    return QStringLiteral("สินค้าย่อย: %1 ชิ้น").arg(*group.variantCount);
}

QStringList ProductGroupListState::menuActions(const ProductGroup &group)
{
    return { QStringLiteral("edit"), group.isActive ? QStringLiteral("disable") : QStringLiteral("activate"),
        QStringLiteral("delete") };
}

ProductGroupListState::QuestionText ProductGroupListState::activateQuestion(const ProductGroup &group)
{
    return { QStringLiteral("ยืนยันเปิดการใช้งาน"),
        QStringLiteral("คุณต้องการเปิดการใช้งานกลุ่มสินค้า ") + quoted(group.name) + QStringLiteral(" ใช่หรือไม่?"), {},
        QStringLiteral("เปิดการใช้งาน"), QStringLiteral("success") };
}

ProductGroupListState::QuestionText ProductGroupListState::disableQuestion(const ProductGroup &group)
{
    // The name is joined by concatenation rather than put in with arg(), so a "%1" inside a
    // group's name stays literal text.
    return { QStringLiteral("ยืนยันปิดการใช้งาน"),
        QStringLiteral("คุณต้องการปิดการใช้งานกลุ่มสินค้า ") + quoted(group.name)
            + QStringLiteral(" ใช่หรือไม่?\n\nกลุ่มสินค้านี้จะไม่แสดงในระบบจนกว่าจะเปิดใช้งานอีกครั้ง"),
        {}, QStringLiteral("ปิดการใช้งาน"), QStringLiteral("warning") };
}

ProductGroupListState::QuestionText ProductGroupListState::deleteQuestion(const ProductGroup &group)
{
    QString notice;
    // Both the generated flag and a positive count are needed; a group with a count of 4 but no
    // flag gets no warning.
    if (group.isVariantsGenerated && group.variantCount.value_or(0) > 0)
        notice = QStringLiteral("กลุ่มนี้มีสินค้าย่อย %1 ชิ้น การลบจะลบสินค้าย่อยทั้งหมดด้วย").arg(*group.variantCount);
    return { QStringLiteral("ยืนยันการลบ"),
        QStringLiteral("คุณต้องการลบกลุ่มสินค้า ") + quoted(group.name) + QStringLiteral(" ใช่หรือไม่?"), notice,
        QStringLiteral("ลบ"), QStringLiteral("danger") };
}

QString ProductGroupListState::failureText(const QString &failure)
{
    return QStringLiteral("เกิดข้อผิดพลาด: ") + failure;
}

ProductGroupListState::ProductGroupListState(ProductGroupProvider &groups, ProductProvider &products, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_groups(groups)
    , m_products(products)
{
    // Forwards each change of the shared provider, whoever caused it, so listeners of this object
    // needn't know the provider. The connection ends when either object is destroyed.
    connect(&m_groups, &ProductGroupProvider::changed, this, &ProductGroupListState::notifyListeners);
}

bool ProductGroupListState::isLoading() const
{
    return m_groups.isLoading();
}

QList<ProductGroup> ProductGroupListState::shownGroups() const
{
    // Computed afresh on every call, so it follows both the provider's list and the current status
    // without a copy to keep in step.
    return filtered(m_groups.productGroups(), m_status);
}

ProductGroupListState::Content ProductGroupListState::content() const
{
    return contentFor(m_groups.isLoading(), m_groups.productGroups(), shownGroups());
}

void ProductGroupListState::applySearch(const QString &text)
{
    // Listeners aren't notified here; the text takes effect with the next load. Trimming turns a
    // search of blanks into an empty one, which searchOrNone() then reports as none.
    m_appliedSearch = text.trimmed();
}

void ProductGroupListState::setStatusFilter(const QString &status)
{
    // Takes effect at the next shownGroups() or content() call, without a new request and without
    // a notification.
    m_status = status;
}

std::optional<QString> ProductGroupListState::searchOrNone() const
{
    return m_appliedSearch.isEmpty() ? std::nullopt : std::optional<QString>(m_appliedSearch);
}

QCoro::Task<void> ProductGroupListState::load()
{
    // Turns null when this object is destroyed during the wait, which is the sign not to touch
    // m_loadCount.
    const QPointer<ProductGroupListState> alive(this);
    const std::optional<QString> search = searchOrNone();
    ProductGroupProvider &groups = m_groups;
    try {
        co_await groups.loadProductGroups(search);
    } catch (...) {
        // Counted before rethrowing, so that whoever waits on loadCount() is released by a failed
        // load too.
        if (alive)
            ++m_loadCount;
        throw;
    }
    if (alive)
        ++m_loadCount;
}

QCoro::Task<void> ProductGroupListState::reloadWithCache()
{
    const QPointer<ProductGroupListState> alive(this);
    const std::optional<QString> search = searchOrNone();
    // The holders outlive the state; the steps go on when it has gone.
    ProductGroupProvider &groups = m_groups;
    // Bound to a local because the second request starts after a suspension, when m_products can
    // no longer be read through a destroyed state.
    ProductProvider &products = m_products;
    try {
        co_await groups.reloadProductGroupsWithCache(search);
        // Reached only if the group reload succeeded; its failure skips both the signal and the
        // product reload, and the whole run still counts as one load.
        if (alive)
            Q_EMIT productsReloading();
        co_await products.reloadAllProducts();
    } catch (...) {
        if (alive)
            ++m_loadCount;
        throw;
    }
    if (alive)
        ++m_loadCount;
}

QCoro::Task<void> ProductGroupListState::switchGroup(qint64 id, bool activate)
{
    // No member is used after the wait, so no guard is needed here.
    if (activate)
        co_await m_groups.activateProductGroup(id);
    else
        co_await m_groups.disableProductGroup(id);
}

QCoro::Task<void> ProductGroupListState::deleteGroup(qint64 id)
{
    co_await m_groups.deleteProductGroup(id);
}
