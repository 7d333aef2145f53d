#pragma once
// The page ("/serial-barcode-print") on which an administrator or manager prints labels for a run
// of serial numbers of one product: the product search, the prefix, first and last running number
// and digit length, the preview of the run and the print button. Draws SerialLabelState, which
// owns the decisions and the print run. Owned by the navigator.
#include <QWidget>

namespace core {
class AppScope;
}
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class SerialLabelState;

class SerialBarcodePrintScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SerialBarcodePrintScreen)

public:
    explicit SerialBarcodePrintScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~SerialBarcodePrintScreen() override;

    SerialLabelState &state() const { return *m_state; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *_buildProductSelector(QWidget *parent);
    QWidget *_buildSerialNumberForm(QWidget *parent);
    QWidget *_buildPreview(QWidget *parent);
    QLineEdit *numberField(
        QWidget *parent, QVBoxLayout *column, const QString &label, const QString &name, QLabel *&error);
    void redraw();
    void showMatches();

    SerialLabelState *m_state = nullptr;
    QLineEdit *m_search = nullptr;
    QToolButton *m_clear = nullptr;
    QLabel *m_productError = nullptr;
    QListView *m_matchList = nullptr;
    QWidget *m_productBox = nullptr;
    QLabel *m_productName = nullptr;
    QLabel *m_productBarcode = nullptr;
    QLabel *m_productPrice = nullptr;
    QLineEdit *m_prefix = nullptr;
    QLabel *m_prefixCounter = nullptr;
    QLabel *m_prefixError = nullptr;
    QLineEdit *m_start = nullptr;
    QLabel *m_startError = nullptr;
    QLineEdit *m_end = nullptr;
    QLabel *m_endError = nullptr;
    QLineEdit *m_length = nullptr;
    QLabel *m_lengthError = nullptr;
    QWidget *m_previewCard = nullptr;
    QLabel *m_previewTitle = nullptr;
    QList<QLabel *> m_previewRows;
    QLabel *m_more = nullptr;
    QPushButton *m_print = nullptr;
};
