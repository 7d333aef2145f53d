/*
 * Connects the paged list to the category provider: each page request is passed on with its page,
 * size and search text, and a failed one is worded here for the list. Deletion goes to the
 * provider too; the caller has to ask deleteRefusal first, as deleteCategory itself does not look
 * at the product count.
 */
#include "providers/products/category_list_state.h"

#include "providers/products/category_provider.h"
#include "services/api/api_exceptions.h"

CategoryListState::CategoryListState(CategoryProvider &categories, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_categories(categories)
    , m_list([this](PageRequest request) {
        return m_categories.getCategories(request.page, request.perPage, request.search);
    })
{
    m_list.setFailureText([](const std::exception_ptr &failure) -> QString {
        return QStringLiteral("เกิดข้อผิดพลาดในการโหลดข้อมูล: ") + describeFailure(failure);
    });
}

QCoro::Task<PagedListBase::Reply> CategoryListState::load()
{
    return m_list.load();
}

std::optional<QString> CategoryListState::deleteRefusal(const Category &category)
{
    if (category.productCount > 0)
        return QStringLiteral("ไม่สามารถลบหมวดหมู่ที่มีสินค้าได้");
    return std::nullopt;
}

QString CategoryListState::deleteQuestion(const Category &category)
{
    return QStringLiteral("คุณต้องการลบหมวดหมู่ \"") + category.name + QStringLiteral("\" หรือไม่?");
}

QCoro::Task<void> CategoryListState::deleteCategory(qint64 id)
{
    // Neither this nor the provider touches m_list, so the deleted row stays there until the list
    // is loaded again.
    co_await m_categories.deleteCategory(id);
}

QString CategoryListState::deleteFailureText(const std::exception_ptr &failure)
{
    return QStringLiteral("เกิดข้อผิดพลาดในการลบหมวดหมู่: ") + describeFailure(failure);
}
