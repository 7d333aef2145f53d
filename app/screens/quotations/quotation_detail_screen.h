#pragma once
// One quotation in full, read from the server each time it opens: its header with the status
// badge and validity date, the customer, the lines, the totals and the notes, with two actions:
// printing it as an A4 PDF, and loading its lines back into the counter's cart (which replaces
// this page with the counter). It never changes the quotation itself.
#include "models/quotations/quotation.h"
#include "providers/quotations/quotation_detail_state.h"
#include "widgets/list_page_kit.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class PageScaffold;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

struct QuotationPrint;

namespace core {
class AppScope;
}

class QuotationDetailScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuotationDetailScreen)

public:
    QuotationDetailScreen(core::AppScope &scope, qint64 quotationId, QWidget *parent = nullptr);
    ~QuotationDetailScreen() override;

    qint64 quotationId() const { return m_state->id(); }
    bool isLoading() const { return m_state->isLoading(); }
    bool isPrinting() const { return m_state->isPrinting(); }
    const std::optional<QString> &errorMessage() const { return m_state->errorMessage(); }
    const std::optional<Quotation> &quotation() const { return m_state->quotation(); }

    QCoro::Task<void> loadQuotation();
    QCoro::Task<void> printPdf();
    QCoro::Task<void> printDotmatrix();
    QCoro::Task<void> loadToPos();

private:
    void refresh();
    void rebuildBody();
    QCoro::Task<void> printDocument(QuotationPrint print);

    core::AppScope &m_scope;
    QuotationDetailState *m_state = nullptr;

    PageScaffold *m_scaffold = nullptr;
    QToolButton *m_barPrint = nullptr;
    listpage::StateFaces m_pages;
    QToolButton *m_barDotMatrix = nullptr;
    QWidget *m_cards = nullptr;
    QVBoxLayout *m_cardsLayout = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_dotMatrix = nullptr;
    QPushButton *m_load = nullptr;
};
