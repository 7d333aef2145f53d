#pragma once
// The back-office form of one product, new (no product) or existing: master data, picture,
// price-list prices and, for a new product, its packaging units; saved through the catalogue
// holder. An existing product's title bar adds its stock per location, its bill of materials and
// its deletion. Pops with true after a save or a deletion.
#include "models/pricelists/pricelist.h"
#include "models/products/product.h"
#include "providers/products/product_form_state.h"
#include "widgets/server_field_errors.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>
#include <optional>

class CategoryProvider;
class FormField;
class PackagingManagementSection;
class SettingsProvider;
class QButtonGroup;
class QCheckBox;
class QFormLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QVBoxLayout;
class ToggleSwitch;

namespace core {
class AppScope;
}
namespace productkit {
class ThumbnailCache;
}

class ProductFormScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductFormScreen)

public:
    ProductFormScreen(core::AppScope &scope, std::optional<Product> product, QWidget *parent = nullptr);
    ~ProductFormScreen() override;

    bool isEditing() const { return m_product.has_value(); }
    bool isLoading() const { return m_isLoading; }
    bool pricelistsReady() const { return m_pricelistsReady; }
    const QList<Pricelist> &activePricelists() const { return m_activePricelists; }
    qint64 productType() const { return m_productType; }
    const ServerFieldErrors &fieldErrors() const { return m_fieldErrors; }

    const QList<ProductPackaging> &pendingPackagings() const { return m_packagings; }

    // Every field's check at once; true when all pass.
    bool validateForm();
    // The flows, run to their end (for the buttons and the tests).
    QCoro::Task<void> saveProduct();
    QCoro::Task<void> pickImage();
    void removeImage();
    QCoro::Task<void> showStockLevels();
    QCoro::Task<void> deleteProduct();
    // The label dialog of the product as the form was opened with it (unsaved edits aside).
    QCoro::Task<void> showPrintDialog();

private:
    // A title-bar action's start: the focused entry lets go, and a short pause lets the tap end
    // before a dialog opens. False when the form went meanwhile.
    QCoro::Task<bool> settleBeforeAction();
    void buildFields(QVBoxLayout *column);
    QWidget *buildImageCard();
    void refreshImage();
    void refreshBusy();
    void refreshTypeActions();
    void refreshBarcodeRules();
    void fillCategories();
    void addPricelistFields(const QList<Pricelist> &lists);
    QCoro::Task<void> loadAfterFirstFrame();

    core::AppScope &m_scope;
    ProductFormState m_state;
    CategoryProvider &m_categories;
    SettingsProvider &m_settings;
    std::optional<Product> m_product;

    bool m_useTax = false;
    qint64 m_productType = Product::kGeneral;
    bool m_isLoading = false;
    std::optional<QString> m_selectedImage; // the picked file's path
    bool m_imageChanged = false;
    productkit::ThumbnailCache *m_pictures = nullptr; // the edited product's stored picture
    QList<ProductPackaging> m_packagings;
    QList<Pricelist> m_activePricelists;
    bool m_pricelistsReady = false;
    ServerFieldErrors m_fieldErrors;

    QLabel *m_preview = nullptr;
    QWidget *m_noImage = nullptr; // the no-picture face inside the preview
    QPushButton *m_removeImage = nullptr;
    FormField *m_name = nullptr;
    FormField *m_barcode = nullptr;
    FormField *m_price = nullptr;
    FormField *m_cost = nullptr;
    QWidget *m_pricelistSection = nullptr;
    QVBoxLayout *m_pricelistLayout = nullptr;
    QMap<qint64, FormField *> m_pricelistFields;
    FormField *m_minStock = nullptr;
    FormField *m_maxStock = nullptr;
    QPlainTextEdit *m_description = nullptr;
    FormField *m_category = nullptr;
    QButtonGroup *m_typeGroup = nullptr;
    QWidget *m_bomTypes = nullptr;
    ToggleSwitch *m_tax = nullptr;
    QCheckBox *m_weight = nullptr;
    QCheckBox *m_serial = nullptr;
    PackagingManagementSection *m_packagingSection = nullptr;
    QPushButton *m_submit = nullptr;
    QToolButton *m_stockButton = nullptr;
    QToolButton *m_bomButton = nullptr;
    QToolButton *m_labelButton = nullptr;
    QToolButton *m_deleteButton = nullptr;
};
