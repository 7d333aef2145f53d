/*
 * Shows a count beside its document in a modal table and lets the user confirm it.
 * CountingComparison holds the data and does the loading and confirming; its changed signal calls
 * refresh, which sets the page, texts and buttons from it. The constructor draws once and then
 * starts load, while the confirm button starts confirm, which puts a question to the user before
 * sending. Both coroutines hold a QPointer, because the dialog may be gone when they resume.
 * Failures are reported on the parent widget and leave the dialog open.
 */
#include "screens/counting/counting_comparison_dialog.h"

#include "core/coro.h"
#include "core/ui/dialog_end.h"
#include "core/ui/dialog_frame.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "screens/counting/counting_look.h"
#include "theme/app_theme.h"
#include "utils/number_format.h"
#include "widgets/busy_indicator.h"
#include "widgets/detail_kit.h"
#include "widgets/dialogs/comparison_table_model.h"
#include "widgets/list_page_kit.h"
#include "widgets/question_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

} // namespace

CountingComparisonDialog::CountingComparisonDialog(DocumentProvider &documents, const CountingProvider &counting,
    qint64 documentId, std::optional<qint64> countingId, QWidget *parent)
    : core::AnswerDialog(parent)
    , m_comparison(documents, counting, documentId, countingId)
{
    setObjectName(QStringLiteral("CountingComparisonDialog"));
    setModal(true);
    const QSize window = countinglook::windowSize(parent);
    const bool upright = window.height() > window.width();
    // An upright window of 800 by 1280 gives a dialog of about 760 by 1024, a wide one of 1280 by
    // 800 about 1024 by 640.
    resize(int(window.width() * (upright ? 0.95 : 0.8)), int(window.height() * 0.8));
    core::DialogFrame frame(this, QStringLiteral("เปรียบเทียบการนับกับเอกสาร"));
    frame.setIcon(QStringLiteral("compare_arrows"), QColor(AppTheme::kPrimary), 24);
    frame.addCloseButton(QStringLiteral("comparisonClose"));
    m_number = detailkit::line(QString(), QStringLiteral("muted"), this);
    m_number->setObjectName(QStringLiteral("comparisonDocumentNumber"));
    frame.column()->addWidget(m_number);

    m_pages = new QStackedWidget(this);
    // The order of adding is the page number that refresh uses: 0 for the spinner, 1 for the empty
    // text, 2 for the table. A page inserted between them would shift those numbers.
    listpage::addSpinnerPage(m_pages);
    QLabel *empty = detailkit::plain(QStringLiteral("ไม่พบข้อมูลเปรียบเทียบ"), QStringLiteral("muted"), m_pages);
    empty->setObjectName(QStringLiteral("comparisonEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    m_pages->addWidget(empty);
    m_model = new ComparisonTableModel(this);
    m_model->setCompact(upright);
    m_table = new QTableView(m_pages);
    m_table->setObjectName(QStringLiteral("comparisonTable"));
    m_table->setModel(m_model);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(true);
    m_table->setTextElideMode(Qt::ElideRight);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->resizeSection(ComparisonTableModel::ProductColumn, upright ? 120 : 200);
    // Runs up to ColumnCount, so a column added after ExpectedColumn gets a width without a change
    // here.
    for (int column = ComparisonTableModel::ExpectedColumn; column < ComparisonTableModel::ColumnCount; ++column)
        m_table->horizontalHeader()->resizeSection(column, upright ? 90 : 160);
    // Upright columns are narrower, 90 against 160, so text wraps onto more lines and the rows
    // need the extra height.
    m_table->verticalHeader()->setDefaultSectionSize(upright ? 88 : 48);
    m_pages->addWidget(m_table);
    frame.column()->addWidget(m_pages, 1);

    // Counted products the document lacks are not sent: the user sees them before confirming.
    m_notInDocumentWarning = detailkit::plain(CountingComparison::notInDocumentWarning, QStringLiteral("panel"), this);
    AppTheme::setVariant(m_notInDocumentWarning, QStringLiteral("panel"), QStringLiteral("warning"));
    m_notInDocumentWarning->setObjectName(QStringLiteral("comparisonNotInDocumentWarning"));
    frame.column()->addWidget(m_notInDocumentWarning);
    m_notInDocument = detailkit::plain(QString(), QStringLiteral("muted"), this);
    m_notInDocument->setObjectName(QStringLiteral("comparisonNotInDocument"));
    frame.column()->addWidget(m_notInDocument);

    auto *confirmRow = new QHBoxLayout();
    m_confirm = new QPushButton(QStringLiteral("ยืนยันการนับ"), this);
    m_confirm->setObjectName(QStringLiteral("comparisonConfirm"));
    AppTheme::setVariant(m_confirm, QStringLiteral("success"));
    m_confirm->setIcon(
        CustomIcons::materialIcon(QStringLiteral("check"), AppTheme::kIconSize, QColor(AppTheme::kOnPrimary)));
    connect(m_confirm, &QPushButton::clicked, this,
        [this] { core::runDetached(confirm(), QStringLiteral("CountingComparisonDialog")); });
    confirmRow->addWidget(m_confirm, 1);
    m_spinner = new BusyIndicator(QColor(AppTheme::kSuccess), 20, this);
    confirmRow->addWidget(m_spinner);
    frame.column()->addLayout(confirmRow);

    // Connected before load starts, so the changes that loading reports reach refresh.
    connect(&m_comparison, &CountingComparison::changed, this, &CountingComparisonDialog::refresh);
    refresh();
    // Comes last because a coroutine can run its first part at once, and a change it signals then
    // needs all the widgets in place.
    core::runDetached(load(), QStringLiteral("CountingComparisonDialog"));
}

// Success needs no handling here, since the new rows arrive through the changed signal; a failure
// gives a message of four seconds.
QCoro::Task<void> CountingComparisonDialog::load()
{
    const QPointer<CountingComparisonDialog> alive(this);
    const std::optional<QString> failure = co_await m_comparison.load();
    if (!alive)
        co_return;
    if (failure)
        core::showSnack(
            parentWidget(), QStringLiteral("โหลดข้อมูลล้มเหลว: ") + *failure, core::SnackBarHost::Kind::Error, 4000);
}

void CountingComparisonDialog::refresh()
{
    const std::optional<Document> &document = m_comparison.document();
    // A missing document and a document without a number both give an empty text, and the line is
    // then hidden so that it leaves no gap.
    m_number->setText(document && document->documentNumber ? *document->documentNumber : QString());
    m_number->setVisible(!m_number->text().isEmpty());
    m_model->setRows(m_comparison.rows());
    // Loading is tested first, so the spinner shows even if rows are already there.
    m_pages->setCurrentIndex(m_comparison.isLoading() ? 0 : (m_comparison.rows().isEmpty() ? 1 : 2));
    const bool confirming = m_comparison.isConfirming();
    QStringList apart;
    // One line for each product, its name followed by the counted quantity.
    for (const ComparisonItem &product : m_comparison.notInDocument())
        apart.append(product.productName + QStringLiteral(": ") + numfmt::formatFixed(product.counted, 2));
    // Kept hidden during loading, so the warning does not appear beside the spinner.
    const bool showApart = !m_comparison.isLoading() && !apart.isEmpty();
    m_notInDocumentWarning->setVisible(showApart);
    m_notInDocument->setText(apart.join(u'\n'));
    m_notInDocument->setVisible(showApart);
    // Follows the table page: with no rows there is no button, even when products outside the
    // document were counted.
    m_confirm->setVisible(!m_comparison.isLoading() && !m_comparison.rows().isEmpty());
    // While the confirmation runs the button stays visible but disabled, with its text changed and
    // the spinner beside it.
    m_confirm->setEnabled(!confirming);
    m_confirm->setText(confirming ? QStringLiteral("กำลังยืนยัน...") : QStringLiteral("ยืนยันการนับ"));
    m_spinner->setVisible(confirming);
    setBusy(confirming);
}

QCoro::Task<void> CountingComparisonDialog::confirm()
{
    // Checked before the question is asked, so a further click during a running confirmation opens
    // no second question.
    if (!m_comparison.canConfirm() || m_comparison.isConfirming())
        co_return;
    const QPointer<CountingComparisonDialog> alive(this);
    questionkit::Question question
        = questionkit::confirmQuestion(QStringLiteral("confirmCountingDialog"), QStringLiteral("ยืนยันการนับ"),
            QStringLiteral("คุณต้องการยืนยันการนับและอัปเดตสต็อกหรือไม่?\nหลังยืนยันแล้วสต็อกจะถูกปรับตามจำนวนที่นับได้"),
            QStringLiteral("ยืนยัน"));
    question.icon = QStringLiteral("fact_check");
    question.confirmVariant = QStringLiteral("success");
    auto *dialog = new QuestionDialog(question, this);
    const std::optional<bool> yes = co_await core::askDialog(dialog);
    if (!alive || !yes)
        co_return;
    // Both outcomes are reported on the parent and not on this dialog, which closes on success and
    // would take the message with it.
    QWidget *window = parentWidget();
    const std::optional<QString> failure = co_await m_comparison.confirm();
    if (!alive)
        co_return;
    // The dialog stays open with m_confirmed unchanged, so a failed attempt does not count as a
    // confirmation.
    if (failure) {
        core::showSnack(window, QStringLiteral("เกิดข้อผิดพลาด: ") + *failure, core::SnackBarHost::Kind::Error, 4000);
        co_return;
    }
    // Set before accept, which emits its signals at once, so a listener to them already finds the
    // flag true.
    m_confirmed = true;
    const QList<ComparisonItem> leftOut = m_comparison.notInDocument();
    // With products left out the message stays for 6 seconds instead of 3, giving time to read
    // about them.
    core::showSnack(window, CountingComparison::confirmedText(leftOut), core::SnackBarHost::Kind::Success,
        leftOut.isEmpty() ? 3000 : 6000);
    accept();
}
