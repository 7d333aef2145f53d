#pragma once
// The counting form ("/counting_form"): names the count, adds products by the scanner or the
// product search, takes their counts per unit in the quantity dialog, and saves the count to the
// server as a draft. A view over CountingFormState and the application-wide CountingProvider.
#include "providers/counting/counting_form_state.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class BarcodeKeyboardWidget;
class CountingLinesModel;
class FormField;
class PageScaffold;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;
class QToolButton;

namespace core {
class AppScope;
}

class CountingFormScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CountingFormScreen)

public:
    CountingFormScreen(core::AppScope &scope, std::optional<qint64> countingId, QWidget *parent = nullptr);
    ~CountingFormScreen() override;

    CountingFormState &state() { return m_state; }

    QCoro::Task<void> open();
    QCoro::Task<void> onBarcodeScanned(QString code);
    QCoro::Task<void> searchProduct();
    QCoro::Task<void> editLine(qint64 productId);
    QCoro::Task<void> save();
    // The pending document to compare with, then the comparison and its confirmation.
    QCoro::Task<void> compare();

private:
    QCoro::Task<void> askQuantities(CountingFormState::QuantityInput input);
    void refresh();

    core::AppScope &m_scope;
    CountingFormState m_state;
    BarcodeKeyboardWidget *m_wedge = nullptr;
    PageScaffold *m_scaffold = nullptr;
    QToolButton *m_compare = nullptr;
    QStackedWidget *m_pages = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_retry = nullptr;
    QPushButton *m_toggle = nullptr;
    QWidget *m_headerBody = nullptr;
    FormField *m_name = nullptr;
    QPushButton *m_search = nullptr;
    QStackedWidget *m_linePages = nullptr;
    CountingLinesModel *m_model = nullptr;
    QTableView *m_lines = nullptr;
    QLabel *m_count = nullptr;
    QPushButton *m_save = nullptr;
    QWidget *m_busyBand = nullptr;
    bool m_opened = false;
};
