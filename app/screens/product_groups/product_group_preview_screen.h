#pragma once
// The second step of a family of variant products: the variants the server proposes for the
// group and the chosen values, as a table whose rows can be left out and whose prices and costs
// can be changed, and the confirmation that has the server create the selected ones. Pops with
// true after a generation. The rows live in a VariantPreviewState, shown through a
// VariantPreviewModel.
#include "models/product_groups/product_group.h"
#include "providers/product_groups/variant_preview_state.h"

#include <QCoroTask>
#include <QWidget>

namespace core {
class AppScope;
}
class ProductGroupProvider;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;
class VariantPreviewModel;

class ProductGroupPreviewScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductGroupPreviewScreen)

public:
    ProductGroupPreviewScreen(
        core::AppScope &scope, qint64 groupId, QList<ProductGroupAttribute> attributes, QWidget *parent = nullptr);

    const VariantPreviewState &state() const { return m_state; }
    bool isLoading() const { return m_loading; }
    bool isGenerating() const { return m_generating; }
    VariantPreviewModel *model() const { return m_model; }

    void setRowSelected(qsizetype row, bool selected);
    void toggleAll();
    QCoro::Task<void> loadPreview();
    QCoro::Task<void> onConfirmGenerate();

private:
    QWidget *buildHeader();
    void refreshCounts();
    void showPage();

    ProductGroupProvider &m_groups;
    qint64 m_groupId;
    QList<ProductGroupAttribute> m_attributes;
    VariantPreviewState m_state;
    bool m_loading = false;
    bool m_generating = false;

    QStackedWidget *m_pages = nullptr;
    QLabel *m_groupName = nullptr;
    QLabel *m_groupDescription = nullptr;
    QLabel *m_counter = nullptr;
    QLabel *m_totalChip = nullptr;
    QLabel *m_categoryChip = nullptr;
    QLabel *m_priceChip = nullptr;
    VariantPreviewModel *m_model = nullptr;
    QTableView *m_table = nullptr;
    QLabel *m_footerCount = nullptr;
    QPushButton *m_confirm = nullptr;
};
