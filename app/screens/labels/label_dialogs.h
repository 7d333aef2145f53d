#pragma once
// The two small modal dialogs that print a chosen number of identical labels: PrintBarcodeDialog
// for one product and PrintPackagingBarcodeDialog for one packaging unit of a product. Both take
// the label printer setting held by the application's LabelPrinterProvider (loading it first
// when it holds none) and leave drawing and printing to LabelBarcodeService. Each deletes itself
// when it closes; a print it started runs to its end even then, and its outcome is dropped.
#include "models/labels/label_printer_settings.h"
#include "models/products/product.h"
#include "models/products/product_packaging.h"
#include "providers/labels/label_print_dialog_state.h"

#include <QCoroTask>
#include <QDialog>

class BusyIndicator;
class FormField;
class LabelPrinterProvider;
class QLabel;
class QPushButton;
class QStackedWidget;

// Opened by the product form for the product on it; modal, a tap outside does not close it.
// `printers` is the application's holder, handed on by the opener from the scope it was built
// with, so a form hosted outside the main window still prints with the application's setting.
void showPrintBarcodeDialog(QWidget *parent, LabelPrinterProvider &printers, const Product &product);
// Opened by the form's packaging section for one of the product's units.
void showPrintPackagingBarcodeDialog(
    QWidget *parent, LabelPrinterProvider &printers, const Product &product, const ProductPackaging &unit);

// What both dialogs share: the loading view, the record box, the count field, the buttons and
// the print run.
class LabelPrintDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LabelPrintDialog)

public:
    bool isLoading() const { return m_loading; }
    bool isPrinting() const { return m_printing; }

protected:
    struct Texts
    {
        QString title;
        QString fieldLabel;
        QString hint;
        QString fieldIcon;
        QString note; // empty: none
    };
    // Takes `state` (the product's or the packaging unit's) as its child.
    LabelPrintDialog(LabelPrintDialogState *state, QWidget *parent);
    // Builds the dialog around the record lines; starts loading the settings.
    void build(const Texts &texts, QWidget *recordBox);

    const LabelPrintDialogState &state() const { return *m_state; }

private:
    QCoro::Task<void> _loadSettings();
    QCoro::Task<void> _printBarcode();
    void setPrinting(bool printing);

    LabelPrintDialogState *m_state = nullptr;
    QStackedWidget *m_pages = nullptr;
    FormField *m_count = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_print = nullptr;
    QLabel *m_printIcon = nullptr;
    QLabel *m_printText = nullptr;
    BusyIndicator *m_printSpinner = nullptr;
    bool m_loading = true;
    bool m_printing = false;
};

class PrintBarcodeDialog final : public LabelPrintDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PrintBarcodeDialog)

public:
    PrintBarcodeDialog(LabelPrinterProvider &provider, Product product, QWidget *parent = nullptr);
};

class PrintPackagingBarcodeDialog final : public LabelPrintDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PrintPackagingBarcodeDialog)

public:
    PrintPackagingBarcodeDialog(
        LabelPrinterProvider &provider, Product product, ProductPackaging unit, QWidget *parent = nullptr);
};
