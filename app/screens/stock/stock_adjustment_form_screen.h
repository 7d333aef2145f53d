#pragma once
// The count-sheet form: create mode (a new draft for the first location, the next number in the
// header) or an existing sheet (editable while not confirmed). The folding header with the
// location and notes, the invisible scanner field, the lines with their counted quantities, the
// search and counted-quantity dialogs, and save, confirm (after saving what it shows) and delete.
// Back asks before unsaved changes are lost. A view of StockAdjustmentFormState.
#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <memory>
#include <optional>

class PageScaffold;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class StockAdjustmentFormState;
struct StockAdjustmentItem;

namespace core {
class AppScope;
}

class StockAdjustmentFormScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StockAdjustmentFormScreen)

public:
    StockAdjustmentFormScreen(core::AppScope &scope, std::optional<qint64> adjustmentId, QWidget *parent = nullptr);
    ~StockAdjustmentFormScreen() override;

    StockAdjustmentFormState &state() const { return *m_state; }

    // The title bar's back: closes at once, or after asking when changes are unsaved.
    QCoro::Task<void> leave();
    QCoro::Task<void> showProductSearch();
    QCoro::Task<void> editCount(int index);
    QCoro::Task<void> deleteLine(int index);
    QCoro::Task<void> saveAdjustment();
    QCoro::Task<void> confirmAdjustment();
    QCoro::Task<void> deleteAdjustment();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void rebuildLocations();
    void rebuildLines();
    void fitHeaderBand();
    QFrame *lineCard(int index, const StockAdjustmentItem &line);
    QWidget *buildHeader(QWidget *parent);
    QCoro::Task<void> handleScan(QString code);
    void focusScanner();

    core::AppScope &m_scope;
    std::unique_ptr<StockAdjustmentFormState> m_state;
    bool m_opened = false;
    bool m_notesFilled = false;
    PageScaffold *m_scaffold = nullptr;
    QToolButton *m_confirmButton = nullptr;
    QStackedWidget *m_pages = nullptr;
    QPushButton *m_headerToggle = nullptr;
    QWidget *m_headerBody = nullptr;
    QWidget *m_numberRow = nullptr;
    QLabel *m_numberValue = nullptr;
    QWidget *m_dateRow = nullptr;
    QLabel *m_dateValue = nullptr;
    QComboBox *m_location = nullptr;
    QLabel *m_locationText = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QToolButton *m_searchButton = nullptr;
    QWidget *m_creatorRow = nullptr;
    QLabel *m_creatorValue = nullptr;
    QLineEdit *m_scanner = nullptr;
    bool m_scannerFocusedOnLoad = false;
    QStackedWidget *m_linePages = nullptr;
    QLabel *m_emptyHint = nullptr;
    QVBoxLayout *m_lineColumn = nullptr;
    QWidget *m_actions = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QPushButton *m_saveButton = nullptr;
};
