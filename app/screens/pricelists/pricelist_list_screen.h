#pragma once
// The back-office price lists ("/pricelists"): one card per list, filtered by the search dialog's
// text, each leading to its detail and offering edit, the status switch and (unless it is the
// default) delete; the add button opens the form. The lists load again after every change and
// whenever a page opened from here closes.
#include "providers/pricelists/pricelist_list_state.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace core {
class AppScope;
struct RouteSettings;
} // namespace core
namespace listpage {
struct StateFaces;
}

class PricelistListScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PricelistListScreen)

public:
    explicit PricelistListScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~PricelistListScreen() override;

    PricelistListState &state() { return m_state; }
    QList<QFrame *> cards() const;

    QCoro::Task<void> openForm(std::optional<Pricelist> pricelist);
    QCoro::Task<void> openDetail(Pricelist pricelist);
    QCoro::Task<void> toggleStatus(Pricelist pricelist);
    QCoro::Task<void> deletePricelist(Pricelist pricelist);
    // Opens the search dialog (it stays open while the user types).
    void showSearchDialog();

private:
    void refresh();
    void rebuildCards();
    QFrame *makeCard(const Pricelist &pricelist);
    void run(QCoro::Task<void> task);
    // Opens `page` over this list and loads the lists again when it closes with an answer.
    QCoro::Task<void> openThenReload(QWidget *page, core::RouteSettings route);
    // The outcome's snack bar, then the lists again after a change that went through.
    QCoro::Task<void> tellThenReload(PricelistListState::ChangeOutcome outcome);

    core::AppScope &m_scope;
    PricelistListState m_state;
    std::unique_ptr<listpage::StateFaces> m_faces;
    QVBoxLayout *m_cardColumn = nullptr;
    QLabel *m_emptyText = nullptr;
    QPushButton *m_addButton = nullptr;
    QToolButton *m_searchButton = nullptr;
    QToolButton *m_refreshButton = nullptr;
};
