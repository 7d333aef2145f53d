#pragma once
// The product groups' tab of the product list: the way to the attribute management and to a new
// group. The groups' own list, search and switches come with the product-group subsystem.
#include <QWidget>

namespace core {
class AppScope;
}

class ProductGroupListTab final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductGroupListTab)

public:
    explicit ProductGroupListTab(core::AppScope &scope, QWidget *parent = nullptr);

    // Opens the group form in create mode ("/product-group-form").
    void navigateToCreate();
};
