#pragma once
// The bill of materials of one produced product ("/bom-management"): its lines with their
// quantities, the material picker, and a save that replaces the whole bill on the server. Every
// edit goes through the application's BomProvider.
#include "models/products/bom_item.h"
#include "models/products/product.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

class BomProvider;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace core {
class AppScope;
}

class BomManagementScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BomManagementScreen)

public:
    BomManagementScreen(core::AppScope &scope, Product product, QWidget *parent = nullptr);

    const Product &product() const { return m_product; }

private:
    QCoro::Task<void> _loadBomItems();
    QCoro::Task<void> _saveBom();
    QCoro::Task<void> _showAddMaterialDialog();
    QCoro::Task<void> _confirmDelete(int index);
    void refresh();
    void rebuildLines();
    QWidget *_buildBomItemCard(const BomItem &item, int index, QWidget *parent);
    QWidget *_buildProductHeader(QWidget *parent);
    QWidget *_buildEmptyState(QWidget *parent);

    BomProvider &m_holder;
    Product m_product;
    QPushButton *m_save = nullptr;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_banner = nullptr;
    QLabel *m_bannerText = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_lines = nullptr;
    QPushButton *m_add = nullptr;
    // The lines the cards were built for (material and line ids): a quantity typed into a card
    // changes the holder without rebuilding the cards, so the field keeps its focus.
    QList<QPair<qint64, qint64>> m_shownLines;
    bool m_linesShown = false;
};
