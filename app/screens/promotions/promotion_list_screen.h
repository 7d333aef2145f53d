#pragma once
// The back office's list of promotions as its PromotionListState shows it (the cached list, the
// server's first page or a search result): search, switch on and off, delete, and the promotion
// form to create one or edit one; each return from the form loads the list again.
#include "models/promotions/promotion.h"

#include <QCoroTask>
#include <QWidget>
#include <functional>
#include <optional>

namespace core {
class AppScope;
}
class PromotionListState;
namespace questionkit {
struct Question;
}
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

class PromotionListScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PromotionListScreen)

public:
    explicit PromotionListScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~PromotionListScreen() override;

    QCoro::Task<void> loadPromotions();
    QCoro::Task<void> searchPromotions(QString text);
    QCoro::Task<void> navigateToForm(std::optional<Promotion> promotion);
    QCoro::Task<void> togglePromotionStatus(qint64 id, QString name, bool enabled);
    QCoro::Task<void> deletePromotion(qint64 id, QString name);

private:
    void refresh();
    QWidget *buildCard(const Promotion &promotion);
    // Asks `question`; on a yes runs `change` and tells its outcome (`outcome` of its answer), while
    // the list is still open.
    QCoro::Task<void> confirmThenChange(questionkit::Question question, std::function<QCoro::Task<bool>()> change,
        std::function<QString(bool)> outcome);

    core::AppScope &m_scope;
    PromotionListState *m_state = nullptr;
    QLineEdit *m_search = nullptr;
    QToolButton *m_clear = nullptr;
    QLabel *m_total = nullptr;
    QStackedWidget *m_pages = nullptr;
    QLabel *m_error = nullptr;
    QVBoxLayout *m_cards = nullptr;
    QPushButton *m_create = nullptr;
};
