#pragma once
// The back-office category list ("/categories"): pages of categories with a name search, and
// the category form for a new or a chosen category; a category without products may be deleted.
#include "models/products/category.h"
#include "providers/products/category_list_state.h"
#include "widgets/list_page_kit.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class FloatingButtonAnchor;
class PaginationControls;
class QLineEdit;

namespace core {
class AppScope;
}

class CategoryListScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CategoryListScreen)

public:
    explicit CategoryListScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~CategoryListScreen() override;

    CategoryListState &state() { return m_state; }

    QCoro::Task<void> loadCategories();
    QCoro::Task<void> deleteCategory(Category category);
    QCoro::Task<void> openForm(std::optional<Category> category);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override; // a tap on a row edits it

private:
    void refresh();
    QWidget *buildRow(const Category &category, QWidget *parent);
    void onSearchChanged();
    void run(QCoro::Task<void> task);

    core::AppScope &m_scope;
    CategoryListState m_state;

    QLineEdit *m_searchField = nullptr;
    listpage::StateFaces m_faces;
    listpage::RowsArea m_rows;
    PaginationControls *m_paging = nullptr;
    FloatingButtonAnchor *m_addAnchor = nullptr;
};
