/*
 * Builds a modal window whose stacked pages show a spinner, an empty notice or one tappable card
 * per document. The constructor lays out the pages, draws once and starts load(), which fetches
 * through the shared provider and keeps its own copy of the result in m_offered. refresh() redraws
 * from m_loading and m_offered, so both must be set before it is called. A tap leads to choose(),
 * which stores the answer and closes the dialog.
 */
#include "screens/counting/document_selection_dialog.h"

#include "core/coro.h"
#include "core/ui/dialog_frame.h"
#include "core/ui/snack_bar_host.h"
#include "providers/counting/document_provider.h"
#include "screens/counting/counting_look.h"
#include "services/api/api_exceptions.h"
#include "theme/app_theme.h"
#include "widgets/card_kit.h"
#include "widgets/detail_kit.h"
#include "widgets/list_page_kit.h"
#include "widgets/tap_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

DocumentSelectionDialog::DocumentSelectionDialog(DocumentProvider &documents, QWidget *parent)
    : core::AnswerDialog(parent)
    , m_documents(documents)
{
    setObjectName(QStringLiteral("DocumentSelectionDialog"));
    setModal(true);
    const QSize window = countinglook::windowSize(parent);
    // Sized from the window behind the dialog: 1000 x 800 gives 800 x 560.
    resize(int(window.width() * 0.8), int(window.height() * 0.7));
    core::DialogFrame frame(this, QStringLiteral("เลือกเอกสารเพื่อเปรียบเทียบ"));
    frame.setIcon(QStringLiteral("description"), QColor(AppTheme::kPrimary), 24);
    frame.addCloseButton(QStringLiteral("documentSelectionClose"));
    m_pages = new QStackedWidget(this);
    listpage::addSpinnerPage(m_pages);
    QLabel *empty = detailkit::plain(QStringLiteral("ไม่พบเอกสารที่รอดำเนินการ"), QStringLiteral("muted"), m_pages);
    empty->setObjectName(QStringLiteral("documentSelectionEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    m_pages->addWidget(empty);
    const listpage::RowsArea area = listpage::makeRowsArea(m_pages);
    m_rows = area.layout;
    m_pages->addWidget(area.scroll);
    frame.column()->addWidget(m_pages, 1);
    refresh();
    core::runDetached(load(), QStringLiteral("DocumentSelectionDialog"));
}

void DocumentSelectionDialog::choose(const Document &document)
{
    // Stored before accept(), so answer() already holds the document when the dialog reports that
    // it has finished.
    m_chosen = document;
    accept();
}

QCoro::Task<void> DocumentSelectionDialog::load()
{
    // The coroutine can outlive the dialog; after the await no member may be touched until this
    // pointer has been checked.
    const QPointer<DocumentSelectionDialog> alive(this);
    m_loading = true;
    refresh();
    std::optional<QString> failure;
    try {
        co_await m_documents.loadDocuments(Document::Pending, std::nullopt, 100);
    } catch (...) {
        // Kept in a local, which stays valid even if the dialog is gone, and reported after the
        // handler.
        failure = describeCurrentFailure();
    }
    if (!alive)
        co_return;
    m_loading = false;
    if (failure)
        core::showSnack(
            parentWidget(), QStringLiteral("โหลดเอกสารล้มเหลว: ") + *failure, core::SnackBarHost::Kind::Error);
    else
        m_offered = m_documents.documents();
    refresh();
}

void DocumentSelectionDialog::refresh()
{
    listpage::clearLayout(m_rows);
    for (const Document &document : std::as_const(m_offered)) {
        // The lambda holds its own copy of the document, because the loop reference would dangle
        // once m_offered is replaced.
        auto *card = new TapRow([this, document] { choose(document); }, m_rows->parentWidget());
        card->setObjectName(QStringLiteral("documentSelectionCard"));
        card->setCursor(Qt::PointingHandCursor);
        QVBoxLayout *column = cardkit::column(card, 4);
        QLabel *type = detailkit::line(Document::typeLabel(document.documentType), QStringLiteral("chip"), card);
        AppTheme::setVariant(type, QStringLiteral("chip"), QStringLiteral("primary"));
        column->addWidget(type, 0, Qt::AlignLeft);
        if (document.documentNumber)
            column->addWidget(detailkit::plain(QStringLiteral("เลขที่: ") + *document.documentNumber, QString(), card));
        column->addWidget(detailkit::plain(
            QStringLiteral("อ้างอิง: ") + countinglook::documentReference(document), QStringLiteral("muted"), card));
        column->addWidget(detailkit::plain(
            QStringLiteral("รายการ: ") + QString::number(document.totalItems) + QStringLiteral(" รายการ"),
            QStringLiteral("muted"), card));
        m_rows->addWidget(card);
    }
    m_rows->addStretch(1);
    // The numbers follow the order in which the constructor adds the pages: 0 spinner, 1 empty
    // notice, 2 rows.
    m_pages->setCurrentIndex(m_loading ? 0 : (m_offered.isEmpty() ? 1 : 2));
}
