#pragma once
// The product form's card of packaging units. For a product that is not saved yet it edits the
// form's pending list and hands the whole list back after each change; for a saved product each
// change goes to the server at once, then into the device's packaging cache that the counter
// reads, and the list is loaded again.
#include "models/products/product.h"
#include "models/products/product_packaging.h"

#include <QCoroTask>
#include <QFrame>
#include <QList>
#include <functional>
#include <optional>

class LabelPrinterProvider;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;

class PackagingManagementSection final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PackagingManagementSection)

public:
    using ChangeCallback = std::function<void(const QList<ProductPackaging> &)>;

    // `product` and `printers` (the application's label printer holder) are only handed on to the
    // label dialog; without `productId` the section edits `formUnits` locally and reports every
    // change through `onChange`.
    PackagingManagementSection(LabelPrinterProvider &printers, std::optional<Product> product,
        std::optional<qint64> productId, QList<ProductPackaging> formUnits, ChangeCallback onChange,
        QWidget *parent = nullptr);
    ~PackagingManagementSection() override;

    bool isCreateMode() const { return !m_productId.has_value(); }
    bool isLoading() const { return m_isLoading; }
    int loadCount() const { return m_loadCount; }
    const QList<ProductPackaging> &packagings() const { return m_packagings; }

    // The flows, run to their end (for the buttons and the tests). `index` names the row edited
    // (none to add).
    QCoro::Task<void> loadPackagings();
    QCoro::Task<void> showPackagingDialog(std::optional<qsizetype> index);
    QCoro::Task<void> deletePackaging(qsizetype index);
    // Opens the label dialog of that unit for the product the form was opened with.
    void showPrintBarcodeDialog(qsizetype index);

private:
    void setLoading(bool loading);
    // A product not saved yet: the form's list becomes `units`, handed back at once.
    void keepLocally(QList<ProductPackaging> units);
    // The end of a saved product's change: its red failure, or its green message and a reload.
    void finishChange(const std::optional<QString> &failure, const QString &success);
    void refreshRows();
    QWidget *buildRow(qsizetype index, const ProductPackaging &unit);

    LabelPrinterProvider &m_printers;
    std::optional<Product> m_product;
    std::optional<qint64> m_productId;
    QList<ProductPackaging> m_packagings;
    ChangeCallback m_onChange;
    bool m_isLoading = false;
    int m_loadCount = 0;

    QPushButton *m_add = nullptr;
    QWidget *m_progress = nullptr;
    QVBoxLayout *m_rows = nullptr;
};
