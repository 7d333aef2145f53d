#pragma once
// One price list as the server holds it: its general data, its status and the first five of its
// product prices (shown only). The bar edits it, switches it on or off and deletes it (unless it
// is the default); it loads again after the form closes. Pops with true after a delete.
#include "providers/pricelists/pricelist_detail_state.h"

#include <QCoroTask>
#include <QWidget>
#include <memory>

class PageScaffold;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class BusyIndicator;

namespace core {
class AppScope;
}

class PricelistDetailScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PricelistDetailScreen)

public:
    PricelistDetailScreen(core::AppScope &scope, Pricelist pricelist, QWidget *parent = nullptr);
    ~PricelistDetailScreen() override;

    PricelistDetailState &state() { return m_state; }

    QCoro::Task<void> navigateToEdit();
    QCoro::Task<void> toggleStatus();
    QCoro::Task<void> deletePricelist();

private:
    void refresh();
    void rebuildCards();
    void run(QCoro::Task<void> task);

    core::AppScope &m_scope;
    PricelistDetailState m_state;
    PageScaffold *m_scaffold = nullptr;
    QToolButton *m_edit = nullptr;
    QToolButton *m_menu = nullptr;
    BusyIndicator *m_barSpinner = nullptr;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_errorText = nullptr;
    QPushButton *m_retry = nullptr;
    QVBoxLayout *m_cards = nullptr;
};
