#pragma once
// The favourites board's positions ("/product-pins"): a card per position in a grid whose columns
// follow the window's width, the filled count against 300, a search over numbers and names and an
// only-filled switch. Tapping an empty card opens the picker and pins the chosen product or group;
// tapping a filled one asks before clearing it. The body follows the shared pin holder.
#include "providers/pins/pin_management_state.h"

#include <QCoroTask>
#include <QWidget>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QModelIndex;

namespace core {
class AppScope;
}
namespace listpage {
struct StateFaces;
}

class ProductPinManagementScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductPinManagementScreen)

public:
    explicit ProductPinManagementScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~ProductPinManagementScreen() override;

    PinManagementState &state() { return m_state; }
    // The columns the grid shows now.
    int columns() const { return m_columns; }

    QCoro::Task<void> showPinProductDialog(qint64 position);
    QCoro::Task<void> showUnpinConfirmDialog(ProductPin pin);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class PinModel;

    void refresh();
    void layOutGrid();
    void tapped(const QModelIndex &index);

    PinManagementState m_state;
    PinModel *m_model = nullptr;
    std::unique_ptr<listpage::StateFaces> m_faces;
    QLabel *m_counter = nullptr;
    QLineEdit *m_search = nullptr;
    QCheckBox *m_onlyFilled = nullptr;
    QListView *m_grid = nullptr;
    int m_columns = 4;
};
