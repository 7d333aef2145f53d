#pragma once
// The modal list a promotion form picks a product, group or category from: a title, a scrolling
// list of two-line entries over a PromotionPickerModel (so the whole catalogue scrolls without a
// widget per product), a centred notice instead when nothing can be chosen, and an optional
// "ยกเลิก". Tapping an entry closes it with that entry's row; closing it otherwise answers none.
#include "core/ui/dialog_answer.h"
#include "models/products/product.h"

#include <QCoroTask>
#include <optional>

class PromotionPickerModel;
class QLabel;
class QListView;
class QPushButton;

class PromotionPickerDialog final : public core::AnswerDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PromotionPickerDialog)

public:
    using Answer = int;

    struct Options
    {
        QString title;
        QString emptyText; // shown instead of the list when it has no entries
        bool withCancel = false;
        bool wide = false; // as wide as the window allows instead of 400 x 500
        bool loading = false; // a progress indicator instead of the list
    };

    // Takes `model` as its child.
    PromotionPickerDialog(PromotionPickerModel *model, Options options, QWidget *parent);

    std::optional<int> answer() const { return m_chosen; }
    PromotionPickerModel *model() const { return m_model; }
    // Chooses the entry of `row` as a tap does.
    void choose(int row);

    // Opens the dialog over a products model and completes with the chosen product.
    static QCoro::Task<std::optional<Product>> pickProduct(
        QWidget *parent, PromotionPickerModel *model, Options options);

private:
    PromotionPickerModel *m_model = nullptr;
    QListView *m_list = nullptr;
    std::optional<int> m_chosen;
};
