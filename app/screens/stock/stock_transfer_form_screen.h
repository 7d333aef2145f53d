#pragma once
// The transfer form: a new transfer (its number from the server) or a listed one, editable while
// it is a draft. The information card with the two location choices, the lines card (a scanned
// code, the product selection and edit-line dialogs, a removal, the count and total), the notes,
// and save and confirm in the title bar. The whole page listens to the barcode scanner. A view of
// StockTransferFormState.
#include "models/stock/stock_transfer.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class BarcodeKeyboardWidget;
class PageScaffold;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTableWidget;
class QToolButton;
class StockTransferFormState;

namespace core {
class AppScope;
}

class StockTransferFormScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StockTransferFormScreen)

public:
    StockTransferFormScreen(core::AppScope &scope, std::optional<StockTransfer> transfer, QWidget *parent = nullptr);
    ~StockTransferFormScreen() override;

    StockTransferFormState &state() const { return *m_state; }

    void handleBarcodeScanned(const QString &code);
    QCoro::Task<void> addItem();
    QCoro::Task<void> editItem(int index);
    QCoro::Task<void> saveTransfer();
    QCoro::Task<void> confirmTransfer();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildInfoCard(QWidget *parent);
    QWidget *buildLinesCard(QWidget *parent);
    void refresh();
    void rebuildChoices();
    void rebuildTable();
    QCoro::Task<void> openUp();
    void scrollToBottom();

    core::AppScope &m_scope;
    std::unique_ptr<StockTransferFormState> m_state;
    bool m_opened = false;
    bool m_notesFilled = false;
    PageScaffold *m_scaffold = nullptr;
    BarcodeKeyboardWidget *m_wedge = nullptr;
    QToolButton *m_saveAction = nullptr;
    QToolButton *m_confirmAction = nullptr;
    QLabel *m_number = nullptr;
    QComboBox *m_source = nullptr;
    QComboBox *m_destination = nullptr;
    QLabel *m_sourceProblem = nullptr;
    QLabel *m_destinationProblem = nullptr;
    QPushButton *m_addButton = nullptr;
    QStackedWidget *m_linePages = nullptr;
    QTableWidget *m_table = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_total = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QPointer<QScrollArea> m_page;
};
