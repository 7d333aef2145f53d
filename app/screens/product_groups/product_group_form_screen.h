#pragma once
// The first step of a family of variant products: the group's name, description, category and
// base price, and the attribute cards (an attribute and its chosen values each). The preview
// button creates the group on the server and opens the variant preview for it; the form pops
// with true once variants were generated there, and keeps its entries when the preview closes
// without them. The entries and rules live in a ProductGroupFormState.
#include "providers/product_groups/product_group_form_state.h"

#include <QCoroTask>
#include <QWidget>

namespace core {
class AppScope;
}
class AttributeProvider;
class CategoryProvider;
class FormField;
class ProductGroupProvider;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

class ProductGroupFormScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductGroupFormScreen)

public:
    explicit ProductGroupFormScreen(core::AppScope &scope, QWidget *parent = nullptr);

    const ProductGroupFormState &state() const { return m_state; }
    bool isLoading() const { return m_loading; }

    // A card's choices, as its dropdown and chips make them.
    void chooseAttribute(qsizetype card, qint64 attributeId);
    void setValueChosen(qsizetype card, qint64 valueId, bool chosen);
    QCoro::Task<void> onPreview();

private:
    QWidget *buildForm();
    QWidget *buildCard(qsizetype index);
    void rebuildCards();
    void refreshCategories();
    void refreshPreviewButton();
    QCoro::Task<void> loadData();

    core::AppScope &m_scope;
    AttributeProvider &m_attributes;
    CategoryProvider &m_categories;
    ProductGroupProvider &m_groups;
    ProductGroupFormState m_state;
    bool m_loading = false;

    QStackedWidget *m_pages = nullptr;
    FormField *m_name = nullptr;
    FormField *m_description = nullptr;
    FormField *m_category = nullptr;
    FormField *m_price = nullptr;
    QVBoxLayout *m_cards = nullptr;
    QPushButton *m_addCard = nullptr;
    QPushButton *m_preview = nullptr;
};
