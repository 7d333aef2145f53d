#pragma once
// The back office's terminal list ("/terminals", administrators): one page of the shop's POS
// terminals narrowed by a search over that page, paging under the list, the form to add or edit
// one (the page reloads when it returns true) and the removal of one after a question.
#include "models/terminals/pos_terminal.h"
#include "widgets/list_page_kit.h"

#include <QCoroTask>
#include <QWidget>

class PaginationControls;
class QLabel;
class QLineEdit;
class QStackedWidget;
class TerminalListState;

namespace core {
class AppScope;
}

class POSTerminalListScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(POSTerminalListScreen)

public:
    explicit POSTerminalListScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~POSTerminalListScreen() override;

    TerminalListState &state() const { return *m_state; }

    QCoro::Task<void> loadTerminals();
    QCoro::Task<void> openForm(std::optional<POSTerminal> terminal);
    QCoro::Task<void> confirmDelete(POSTerminal terminal);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void run(QCoro::Task<void> task);
    QWidget *buildCard(const POSTerminal &terminal, QWidget *parent);

    core::AppScope &m_scope;
    TerminalListState *m_state = nullptr;
    QLineEdit *m_searchField = nullptr;
    QLabel *m_errorBox = nullptr;
    QStackedWidget *m_content = nullptr;
    listpage::RowsArea m_rows;
    PaginationControls *m_paging = nullptr;
    listpage::FloatingAdd m_add;
};
