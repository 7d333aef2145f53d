#pragma once
// The create-quotation dialog of the counter: the cart's lines as they are, with a customer, a
// validity date, a responsible worker (in worker mode) and notes chosen here, sent to the server
// as a draft quotation. The dialog never changes the cart; open() is what the counter's tool
// button does: it shows the dialog and clears the cart once a quotation was created.
#include "core/ui/dialog_answer.h"
#include "models/quotations/quotation.h"
#include "providers/quotations/create_quotation_dialog_state.h"

#include <QCoroTask>
#include <QHash>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QWidget;

namespace core {
class AppScope;
}

class CreateQuotationDialog final : public core::AnswerDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CreateQuotationDialog)

public:
    using Answer = Quotation;

    explicit CreateQuotationDialog(core::AppScope &scope, QWidget *parent = nullptr);
    ~CreateQuotationDialog() override;

    // The counter's action: shows the dialog over `parent`, waits for it, and with a created
    // quotation clears the cart and says so in green. Completes with the quotation, or none when
    // the dialog was closed without one.
    static QCoro::Task<std::optional<Quotation>> open(core::AppScope &scope, QWidget *parent);

    const CreateQuotationDialogState &state() const { return *m_state; }
    // The created quotation; while it is being created the dialog cannot be closed.
    std::optional<Quotation> answer() const { return m_result; }
    bool isCreating() const { return m_creating; }
    bool isLoadingCustomers() const { return m_loadingCustomers; }
    bool isLoadingWorkers() const { return m_loadingWorkers; }

    QCoro::Task<void> loadCustomers();
    QCoro::Task<void> loadWorkers();
    QCoro::Task<void> selectDate();
    QCoro::Task<void> createQuotation();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuildCustomers();
    void rebuildWorkers();
    void refresh();

    core::AppScope &m_scope;
    CreateQuotationDialogState *m_state = nullptr;
    std::optional<Quotation> m_result;
    bool m_creating = false;
    bool m_loadingCustomers = false;
    bool m_loadingWorkers = false;

    QScrollArea *m_scroll = nullptr;
    QLineEdit *m_search = nullptr;
    QComboBox *m_customers = nullptr;
    QWidget *m_customersBusy = nullptr;
    QHash<int, QPushButton *> m_chips;
    QPushButton *m_date = nullptr;
    QComboBox *m_workers = nullptr;
    QWidget *m_workersBusy = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_create = nullptr;
};
