#pragma once
// Creates a promotion or edits one: its name, type, the product that sells a package, the days
// and hours of use, the dates, and the condition editor of the chosen type (rows of types 1 to
// 7, or the package of type 8) with their pickers. In edit mode the title bar switches the
// promotion on or off. Closes after a successful save or switch. The work lives in a
// PromotionFormState.
#include "models/promotions/promotion.h"

#include <QCoroTask>
#include <QHash>
#include <QWidget>
#include <memory>
#include <optional>

namespace core {
class AppScope;
}
class FormField;
class PromotionFormState;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

class PromotionFormScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PromotionFormScreen)

public:
    PromotionFormScreen(core::AppScope &scope, std::optional<Promotion> promotion, QWidget *parent = nullptr);
    ~PromotionFormScreen() override;

    PromotionFormState &state() const { return *m_state; }
    // The message shown under a field of the condition editor (by PromotionFormState's keys).
    std::optional<QString> fieldMessage(const QString &key) const;

    QCoro::Task<void> submit();
    QCoro::Task<void> toggleStatus();
    QCoro::Task<void> selectSellProduct();
    QCoro::Task<void> selectDate(bool start);
    QCoro::Task<void> selectTime(bool start);
    // The row pickers: `which` is "item", "action" or "set" for a condition row.
    QCoro::Task<void> selectForRow(int row, QString which);
    QCoro::Task<void> addPackageProduct();

private:
    void refresh();
    void rebuildConditions();
    void buildConditionRows(QVBoxLayout *column);
    void buildPackage(QVBoxLayout *column);
    QLineEdit *numberField(QVBoxLayout *column, const QString &label, const QString &unit, const QString &text,
        const QString &errorKey, std::function<void(const QString &)> store);
    // The outcome's snack bar; the form closes when it is done.
    void closeWith(bool done, const QString &message);

    std::unique_ptr<PromotionFormState> m_state;
    QHash<QString, QString> m_errors;
    QStackedWidget *m_pages = nullptr;
    FormField *m_name = nullptr;
    FormField *m_type = nullptr;
    QWidget *m_sellRow = nullptr;
    QLabel *m_sellText = nullptr;
    QToolButton *m_sellClear = nullptr;
    QRadioButton *m_anytime = nullptr;
    QRadioButton *m_select = nullptr;
    QWidget *m_selectBox = nullptr;
    QList<QWidget *> m_dayBoxes;
    QLabel *m_startTimeText = nullptr;
    QLabel *m_endTimeText = nullptr;
    QLabel *m_startDateText = nullptr;
    QLabel *m_endDateText = nullptr;
    QWidget *m_conditions = nullptr;
    QPushButton *m_save = nullptr;
    QToolButton *m_status = nullptr;
};
