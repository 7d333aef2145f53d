#pragma once
// The entry of expiry lots, opened from the lot management page: a lot number, a product (from
// the whole catalogue) and a date are added as rows of a table, and every row is saved at once;
// the result names the rows that failed. Unsaved rows go with the page.
#include <QCoroTask>
#include <QDate>
#include <QWidget>
#include <optional>

class ExpirationEntryState;
class FormField;
class PageScaffold;
class ProductProvider;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class BusyIndicator;

namespace core {
class AppScope;
}

class CreateExpirationScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CreateExpirationScreen)

public:
    explicit CreateExpirationScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~CreateExpirationScreen() override;

    ExpirationEntryState &state() const { return *m_state; }
    std::optional<QDate> chosenDate() const { return m_date; }
    void chooseDate(std::optional<QDate> date);

private:
    QCoro::Task<void> _selectDate();
    void _addToTable();
    void _removeEntry(int position);
    QCoro::Task<void> _saveAll();
    void refreshRows();
    void run(QCoro::Task<void> task);

    ProductProvider &m_products;
    ExpirationEntryState *m_state = nullptr;
    PageScaffold *m_scaffold = nullptr;
    FormField *m_lot = nullptr;
    QComboBox *m_product = nullptr;
    QLabel *m_productError = nullptr;
    QLabel *m_dateText = nullptr;
    QPushButton *m_add = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QPushButton *m_save = nullptr;
    BusyIndicator *m_saveSpinner = nullptr;
    std::optional<QDate> m_date;
    bool m_productChosen = false;
};
