#pragma once
// The page ("/weight-barcode-print") on which an administrator or manager prints the price label
// of a weighed quantity: the weighable products as tiles, the weight read from the scale once a
// second, the preview of the label's barcode, weight and price, and the print button. Draws
// WeightLabelState, which owns the readings and the print. Owned by the navigator.
#include <QWidget>

namespace core {
class AppScope;
}
class QGridLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class WeightLabelState;

class WeightBarcodePrintScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WeightBarcodePrintScreen)

public:
    explicit WeightBarcodePrintScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~WeightBarcodePrintScreen() override;

    WeightLabelState &state() const { return *m_state; }

private:
    QWidget *_buildProductList(QWidget *parent);
    QWidget *_buildRightPanel(QWidget *parent);
    QWidget *_buildInfoSection(QWidget *parent);
    QWidget *_buildPreviewSection(QWidget *parent);
    void redraw();
    void fillGrid();

    WeightLabelState *m_state = nullptr;
    QStackedWidget *m_listStack = nullptr;
    QLabel *m_listHeader = nullptr;
    QWidget *m_gridHost = nullptr;
    QGridLayout *m_grid = nullptr;
    QList<qint64> m_tileIds;
    std::optional<qint64> m_tileSelected;
    QLabel *m_productName = nullptr;
    QLabel *m_productBarcode = nullptr;
    QLabel *m_weight = nullptr;
    QWidget *m_readingRow = nullptr;
    QWidget *m_messageCard = nullptr;
    QLabel *m_message = nullptr;
    QStackedWidget *m_previewStack = nullptr;
    QLabel *m_previewName = nullptr;
    QLabel *m_barcode = nullptr;
    QLabel *m_previewWeight = nullptr;
    QLabel *m_previewPrice = nullptr;
    QLabel *m_refusal = nullptr;
    QPushButton *m_print = nullptr;
};
