#pragma once
// The two dialogs of the transfer form: one line's quantity, note and packaging unit (entered in a
// unit, kept in base units), and the choice of a product for a new line with its quantity and note.
// Both answer the line through core::askDialog.
#include "core/ui/dialog_answer.h"
#include "models/products/product.h"
#include "providers/stock/transfer_line_edit.h"

#include <QList>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;

namespace stocklook {
class ProductListModel;
}

class TransferLineDialog final : public core::AnswerDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TransferLineDialog)

public:
    using Answer = StockTransferItemData;

    // `units`: the product's packaging units from the device copy.
    TransferLineDialog(
        const StockTransferItemData &line, const QList<ProductPackaging> &units, QWidget *parent = nullptr);

    std::optional<Answer> answer() const { return m_answer; }
    const TransferLineEdit &edit() const { return m_edit; }

private:
    void refresh();
    void save();

    TransferLineEdit m_edit;
    QComboBox *m_units = nullptr;
    QLabel *m_label = nullptr;
    QLineEdit *m_quantity = nullptr;
    QLabel *m_suffix = nullptr;
    QLabel *m_guidance = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    std::optional<Answer> m_answer;
};

class TransferProductDialog final : public core::AnswerDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TransferProductDialog)

public:
    using Answer = StockTransferItemData;

    // `offered`: the products of types 1 and 5 not on the transfer yet, in the list's order.
    explicit TransferProductDialog(QList<Product> offered, QWidget *parent = nullptr);

    std::optional<Answer> answer() const { return m_answer; }
    const std::optional<Product> &selected() const { return m_selected; }
    void select(const Product &product);

private:
    void refreshUnit();
    void save();

    QList<Product> m_offered;
    QLineEdit *m_search = nullptr;
    QListView *m_list = nullptr;
    stocklook::ProductListModel *m_model = nullptr;
    QLineEdit *m_quantity = nullptr;
    QLabel *m_suffix = nullptr;
    QLabel *m_guidance = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    std::optional<Product> m_selected;
    std::optional<Answer> m_answer;
};
