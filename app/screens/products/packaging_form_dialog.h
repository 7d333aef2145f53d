#pragma once
// The editor of one packaging unit of a product: its name, pieces per unit, price, own barcode
// and active flag. Closes with the unit built from the fields, or with nothing when cancelled.
#include "core/ui/dialog_answer.h"
#include "models/products/product_packaging.h"

#include <QCoroTask>
#include <QStringList>
#include <optional>

class FormField;
class QCheckBox;
class QPushButton;

class PackagingFormDialog final : public core::AnswerDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PackagingFormDialog)

public:
    // `unit` is the unit to edit (none to add); `usedBarcodes` those of the product's other units.
    PackagingFormDialog(std::optional<ProductPackaging> unit, QStringList usedBarcodes, QWidget *parent = nullptr);

    // Opens the dialog over `parent`'s window and waits for it: the built unit, or none when it
    // was cancelled or went away unanswered.
    static QCoro::Task<std::optional<ProductPackaging>> ask(
        QWidget *parent, std::optional<ProductPackaging> unit, QStringList usedBarcodes);

    // Checks every field; when all pass, keeps the built unit and closes accepted.
    bool save();
    using Answer = ProductPackaging;
    std::optional<ProductPackaging> answer() const { return m_result; }

private:
    std::optional<ProductPackaging> m_unit;
    QStringList m_used;
    std::optional<ProductPackaging> m_result;
    FormField *m_name = nullptr;
    FormField *m_quantity = nullptr;
    FormField *m_price = nullptr;
    FormField *m_barcode = nullptr;
    QCheckBox *m_active = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
};
