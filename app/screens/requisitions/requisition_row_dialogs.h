#pragma once
// The requisition form's row dialogs: the row dialog (a quantity, and a packaging unit of the
// product when it has some, with the base-unit total) to add a row for a product or edit one,
// and the product picker (a search by name or barcode over the active products) that leads into
// it. The row editor keeps the row's own unit when the product's units lack it.
#include "core/ui/dialog_answer.h"
#include "models/products/product.h"
#include "providers/requisitions/requisition_form_state.h"
#include "screens/projects/project_look.h"

#include <QCoroTask>
#include <QList>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

class RequisitionRowDialog final : public core::AnswerDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RequisitionRowDialog)

public:
    using Answer = RequisitionRow;

    // Adds a row for the product, or (with `row`) edits that row.
    RequisitionRowDialog(qint64 productId, QString productName, std::optional<RequisitionRow> row, QWidget *parent);

    std::optional<Answer> answer() const { return m_answer; }

private:
    void choose(int unit); // -1: none
    void refresh();
    void confirm();

    qint64 m_productId = 0;
    QString m_productName;
    QList<requisitionrows::Unit> m_units;
    int m_chosen = -1;
    std::optional<Answer> m_answer;
    QLineEdit *m_quantity = nullptr;
    QLabel *m_suffix = nullptr;
    QList<QPushButton *> m_chips;
    QWidget *m_summaryBox = nullptr;
    QLabel *m_summary = nullptr;
    QPushButton *m_confirm = nullptr;
};

class RequisitionProductDialog final : public core::AnswerDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RequisitionProductDialog)

public:
    using Answer = RequisitionRow;

    RequisitionProductDialog(QList<Product> products, QWidget *parent);

    std::optional<Answer> answer() const { return m_answer; }
    // The active products whose lower-case name or barcode holds the lower-case text.
    static QList<Product> matching(const QList<Product> &products, const QString &text);

private:
    void showProducts();
    QCoro::Task<void> pick(Product product);

    QList<Product> m_products;
    std::optional<Answer> m_answer;
    QLineEdit *m_search = nullptr;
    projectlook::PickerRows m_rows;
};
