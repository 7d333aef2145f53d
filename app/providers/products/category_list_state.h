#pragma once
// What the back-office category list decides without widgets: its pages of categories with the
// name search (asked of the application-wide CategoryProvider; only the latest answer is taken,
// and a failure reads "เกิดข้อผิดพลาดในการโหลดข้อมูล: " and its text), and the deletion of a
// category, refused while it has products. Owned by its screen.
#include "core/change_notifier.h"
#include "models/products/category.h"
#include "providers/shared/paged_list.h"

#include <QCoroTask>
#include <QString>
#include <exception>
#include <optional>

class CategoryProvider;

class CategoryListState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CategoryListState)

public:
    explicit CategoryListState(CategoryProvider &categories, QObject *parent = nullptr);

    PagedList<Category> &list() { return m_list; }
    const PagedList<Category> &list() const { return m_list; }

    // The page the request names.
    QCoro::Task<PagedListBase::Reply> load();

    // Why `category` may not be deleted; none when it may.
    static std::optional<QString> deleteRefusal(const Category &category);
    // The question before deleting it.
    static QString deleteQuestion(const Category &category);
    // Deletes it; a failure is thrown.
    QCoro::Task<void> deleteCategory(qint64 id);
    // The failure of a deletion as the page tells it.
    static QString deleteFailureText(const std::exception_ptr &failure);

private:
    CategoryProvider &m_categories;
    PagedList<Category> m_list;
};
