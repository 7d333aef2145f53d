#pragma once
// The picker of the pin management screen: the products and the product groups offered for one
// empty position, in two tabs, with one search over both. Each tab is a list drawn by a view over
// the offered records and the rows the search lets through (a shop may hold 100,000 products).
// Answers the chosen item's id and type (1 a product, 2 a group) as soon as a row is tapped.
#include "core/ui/dialog_answer.h"
#include "providers/pins/pin_management_state.h"

#include <optional>
#include <utility>

class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QTabWidget;
class QWidget;

class PinItemPicker final : public core::AnswerDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PinItemPicker)

public:
    using Answer = std::pair<qint64, qint64>; // the item's id and the pin's type

    PinItemPicker(qint64 position, PinManagementState::Offer offer, QWidget *parent = nullptr);
    ~PinItemPicker() override;

    std::optional<Answer> answer() const { return m_answer; }

private:
    class ProductRows;
    class GroupRows;

    void search(const QString &text);
    void choose(qint64 id, qint64 type);

    PinManagementState::Offer m_offer;
    ProductRows *m_productRows = nullptr;
    GroupRows *m_groupRows = nullptr;
    QLineEdit *m_search = nullptr;
    QTabWidget *m_tabs = nullptr;
    QStackedWidget *m_productPages = nullptr;
    QStackedWidget *m_groupPages = nullptr;
    QListView *m_productList = nullptr;
    QListView *m_groupList = nullptr;
    std::optional<Answer> m_answer;
};
