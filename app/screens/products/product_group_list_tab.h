#pragma once
// The product groups' tab of the product list: the groups of the application-wide group holder
// with a name search and a status filter, each group's row with its menu (switch on or off,
// delete), the reload of the group and product caches, and the way to the attribute management.
// The tab keeps only its search and filter; it redraws whenever the holder notifies. Its add
// buttons open the group's creation form, a row's "แก้ไข" its edit screen.
#include "models/product_groups/product_group.h"
#include "providers/product_groups/product_group_list_state.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace core {
class AppScope;
}
namespace productkit {
class ThumbnailCache;
}
class QComboBox;
class QDialog;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

class ProductGroupListTab final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductGroupListTab)

public:
    explicit ProductGroupListTab(core::AppScope &scope, QWidget *parent = nullptr);
    ~ProductGroupListTab() override;

    ProductGroupListState &state() { return m_state; }

    // The actions, run to their end (for the buttons, the rows' menus and the tests).
    QCoro::Task<void> loadData();
    QCoro::Task<void> reloadWithCache();
    QCoro::Task<void> confirmActivate(ProductGroup group);
    QCoro::Task<void> confirmDisable(ProductGroup group);
    QCoro::Task<void> confirmDelete(ProductGroup group);
    // Opens the creation form; loads again when it generated variants.
    QCoro::Task<void> navigateToCreate();
    // Opens the group's edit screen.
    QCoro::Task<void> navigateToEdit(qint64 id);
    void onSearch();
    // The action of a row's menu by its value ("edit", "disable", "activate", "delete").
    void runRowAction(const ProductGroup &group, const QString &action);

private:
    QWidget *buildSearchBar();
    QWidget *buildRow(const ProductGroup &group);
    void refreshContent();
    void showProgress(const QString &text);
    void closeProgress();
    QCoro::Task<void> confirmSwitch(ProductGroup group, bool activate);
    void run(QCoro::Task<void> task);

    core::AppScope &m_scope;
    ProductGroupListState m_state;
    productkit::ThumbnailCache *m_thumbnails = nullptr;

    QLineEdit *m_searchField = nullptr;
    QComboBox *m_statusBox = nullptr;
    QToolButton *m_clearButton = nullptr;
    QToolButton *m_refreshButton = nullptr;
    QPushButton *m_createButton = nullptr;
    QStackedWidget *m_content = nullptr;
    QWidget *m_emptyPage = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QPointer<QDialog> m_progress;
};
