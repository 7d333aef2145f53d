#pragma once
// The back-office page of the product groups: the groups of the application-wide holder with
// their search, status filter, row menus and cache reload (the product list's group tab, shared),
// under the page's own title bar, with the floating button that opens the creation form.
#include <QWidget>

namespace core {
class AppScope;
}
class ProductGroupListTab;
class QPushButton;

class ProductGroupListScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductGroupListScreen)

public:
    explicit ProductGroupListScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~ProductGroupListScreen() override;

private:
    ProductGroupListTab *m_list = nullptr;
    QPushButton *m_create = nullptr;
};
