#pragma once
// The material picker of the bill of materials screen: a search over the materials the
// BomProvider offers (one request per change), a list drawn by a view (the catalogue may hold
// 100,000 products), and the quantity of the chosen material. Answers the product and quantity.
#include "core/ui/dialog_answer.h"
#include "models/products/product.h"

#include <optional>
#include <utility>

class BomProvider;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QWidget;

class BomMaterialPicker final : public core::AnswerDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BomMaterialPicker)

public:
    using Answer = std::pair<Product, double>;

    BomMaterialPicker(BomProvider &holder, QWidget *parent = nullptr);
    ~BomMaterialPicker() override;

    std::optional<Answer> answer() const { return m_answer; }
    const std::optional<Product> &selected() const { return m_selected; }

private:
    void refresh();
    void select(const QModelIndex &index);
    void confirm();

    BomProvider &m_holder;
    class MaterialModel;
    MaterialModel *m_model = nullptr;
    QLineEdit *m_search = nullptr;
    QStackedWidget *m_listPages = nullptr;
    QListView *m_list = nullptr;
    QWidget *m_quantityRow = nullptr;
    QLineEdit *m_quantity = nullptr;
    QPushButton *m_add = nullptr;
    std::optional<Product> m_selected; // kept across searches, listed or not
    std::optional<Answer> m_answer;
};
