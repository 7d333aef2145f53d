#pragma once
// The two dialogs of the count-sheet form: the counted quantity of one line (with -1, +1 and the
// system quantity as shortcuts for pieces) and the product search over the countable products
// (its text is the product holder's shared search text). Both answer through core::askDialog.
#include "core/ui/dialog_answer.h"
#include "models/stock/stock_adjustment.h"

#include <QString>
#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class StockAdjustmentFormState;

namespace stocklook {
class ProductListModel;
}

class AdjustmentCountDialog final : public core::AnswerDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AdjustmentCountDialog)

public:
    using Answer = QString; // the field's text, read by the form as a number

    AdjustmentCountDialog(const StockAdjustmentItem &line, bool isWeight, QWidget *parent = nullptr);

    std::optional<Answer> answer() const { return m_answer; }

private:
    void filterText();
    void refreshSystemButton();

    StockAdjustmentItem m_line;
    bool m_isWeight = false;
    QLineEdit *m_field = nullptr;
    QPushButton *m_system = nullptr;
    std::optional<Answer> m_answer;
};

class AdjustmentProductSearchDialog final : public core::AnswerDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AdjustmentProductSearchDialog)

public:
    using Answer = qint64; // the chosen product's id

    explicit AdjustmentProductSearchDialog(StockAdjustmentFormState &state, QWidget *parent = nullptr);

    std::optional<Answer> answer() const { return m_answer; }

private:
    void refresh();

    StockAdjustmentFormState &m_state;
    QLineEdit *m_search = nullptr;
    QStackedWidget *m_pages = nullptr;
    QListView *m_list = nullptr;
    stocklook::ProductListModel *m_model = nullptr;
    std::optional<Answer> m_answer;
};
