#pragma once
// The form of one category, new (no category) or existing: its name, and for an existing one
// its product count and its deletion while it holds no products. Pops with true after a change.
#include "models/products/category.h"
#include "providers/shared/form_page.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class CategoryProvider;
class FormField;
class QPushButton;
class QToolButton;

namespace core {
class AppScope;
}

class CategoryFormScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CategoryFormScreen)

public:
    CategoryFormScreen(core::AppScope &scope, std::optional<Category> category, QWidget *parent = nullptr);
    ~CategoryFormScreen() override;

    bool isEditing() const { return m_category.has_value(); }
    bool isLoading() const { return m_form.isBusy(); }

    QCoro::Task<void> saveCategory();
    QCoro::Task<void> deleteCategory();

private:
    void refreshBusy();
    void run(QCoro::Task<void> task);

    CategoryProvider &m_provider;
    std::optional<Category> m_category;
    FormPage m_form;
    FormField *m_name = nullptr;
    QPushButton *m_save = nullptr;
    QToolButton *m_delete = nullptr;
};
