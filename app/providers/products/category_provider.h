#pragma once
// The application-wide holder of the category list: from the device cache whenever one exists
// (it has no age limit), else from the server; creation, change and deletion keep that cache in
// step when it exists, or drop it when it cannot follow (the change on the server stands).
#include "core/change_notifier.h"
#include "models/products/category.h"
#include "models/shared/pagination.h"
#include "services/products/category_service.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>

class CategoryProvider final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CategoryProvider)

public:
    explicit CategoryProvider(QObject *parent = nullptr);
    ~CategoryProvider() override;

    const QList<Category> &categories() const { return m_categories; }
    bool isLoading() const { return m_isLoading; }
    CategoryService &service() { return m_service; }

    // Never fails: a failure leaves an empty list.
    QCoro::Task<void> loadCategories();
    QCoro::Task<PaginationResponse<Category>> getCategories(int page, int perPage, QString search = {});
    // These let failures through and change no state of the holder.
    QCoro::Task<Category> createCategory(QJsonObject body);
    QCoro::Task<Category> updateCategory(qint64 id, QJsonObject body);
    QCoro::Task<void> deleteCategory(qint64 id);

private:
    CategoryService m_service;
    QList<Category> m_categories;
    bool m_isLoading = false;
};
