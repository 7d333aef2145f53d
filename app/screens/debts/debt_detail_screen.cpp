/*
 * Shows one debt as a column of cards built from the JSON record that DebtDetailState holds, and
 * starts its payments, PDF prints and goods document lookup. The state is the only source of data:
 * its changed signal runs rebuild(), which refreshes title, header actions, kept-payment banner
 * and face, then makes the cards anew. Clicks start coroutines through core::runDetached, so the
 * page can be destroyed while one waits; those that use the page after a co_await check a QPointer
 * first. Results of loading and paying come back through the state, not through return values.
 */
#include "screens/debts/debt_detail_screen.h"

#include "core/app_scope.h"
#include "core/clock.h"
#include "core/coro.h"
#include "core/ui/dialog_answer.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/debts/debt_detail_state.h"
#include "providers/debts/debt_print_records.h"
#include "providers/sales/sales_provider.h"
#include "providers/settings/settings_provider.h"
#include "screens/debts/debt_dialogs.h"
#include "screens/debts/debt_view_kit.h"
#include "theme/app_theme.h"
#include "widgets/kept_write_banner.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Passed along with each coroutine the page detaches and with both PDF saves, so they all run
// under one owner name.
const QString kOwner = QStringLiteral("DebtDetailScreen");

// A missing key and a JSON null both give the fallback, but an empty string is returned as it is,
// so such a field shows blank instead of "-".
QString valueOr(const QJsonValue &value, const QString &fallback = QStringLiteral("-"))
{
    if (value.isUndefined() || value.isNull())
        return fallback;
    // Goes through QVariant because QJsonValue::toString() gives an empty string for a number;
    // this way a bill number stored as 125 still reads "125".
    return value.toVariant().toString();
}

QLabel *cardTitle(const QString &text, QWidget *parent)
{
    return debtview::text(text, QStringLiteral("title"), parent);
}

} // namespace

// Order matters here: rebuild() uses the header actions, m_faces and m_kept without null checks,
// so all of them must exist before the changed signals are connected and the first rebuild() runs.
// The state is a child of the page and is destroyed with it.
DebtDetailScreen::DebtDetailScreen(core::AppScope &scope, qint64 debtId, QWidget *parent)
    : QWidget(parent)
    , m_state(new DebtDetailState(debtId, scope.get<SalesProvider>(), scope.get<SettingsProvider>(), this))
{
    setObjectName(QStringLiteral("DebtDetailScreen"));
    m_scaffold = PageScaffold::fill(this, m_state->title());
    listpage::useAppsMenuButton(m_scaffold);
    m_document = m_scaffold->addAction(QStringLiteral("description"), QStringLiteral("ดูเอกสาร"));
    m_document->setObjectName(QStringLiteral("debtDocumentAction"));
    m_pdf = m_scaffold->addAction(QStringLiteral("picture_as_pdf"), QStringLiteral("พิมพ์ PDF"));
    m_pdf->setObjectName(QStringLiteral("debtPdfAction"));
    m_dotMatrix = m_scaffold->addAction(QStringLiteral("print"), QStringLiteral("พิมพ์ Dot Matrix"));
    m_dotMatrix->setObjectName(QStringLiteral("debtDotMatrixAction"));
    // The debt again (the pull-down of a touch screen).
    QToolButton *reload = m_scaffold->addAction(QStringLiteral("refresh"), QStringLiteral("รีเฟรช"));
    reload->setObjectName(QStringLiteral("debtDetailRefresh"));
    connect(reload, &QToolButton::clicked, this, [this] { core::runDetached(_loadDebtDetails(), kOwner); });
    connect(m_document, &QToolButton::clicked, this, [this] { core::runDetached(_navigateToDocument(), kOwner); });
    connect(m_pdf, &QToolButton::clicked, this, [this] { core::runDetached(_printPdf(), kOwner); });
    connect(m_dotMatrix, &QToolButton::clicked, this, [this] { core::runDetached(_printDotMatrix(), kOwner); });

    m_faces
        = debtview::pageFaces(m_scaffold->body(), QStringLiteral("debtDetail"), QStringLiteral("ไม่พบข้อมูล"), QString());
    connect(m_faces.retry, &QPushButton::clicked, this, [this] { core::runDetached(_loadDebtDetails(), kOwner); });
    // The banner sits above the face stack, not inside it, so whether it can be seen does not
    // depend on which face is showing.
    m_kept = new KeptWriteBanner(QStringLiteral("debtPayment"), m_scaffold->body());
    connect(m_kept, &KeptWriteBanner::resendRequested, this, [this] { core::runDetached(_resendKept(), kOwner); });
    m_scaffold->bodyLayout()->addWidget(m_kept);
    m_scaffold->bodyLayout()->addWidget(m_faces.stack, 1);

    connect(m_state, &DebtDetailState::changed, this, &DebtDetailScreen::rebuild);
    // A settings change runs only the header part of the redraw, since whether the goods document
    // is offered is asked again there; the cards stay as they were built.
    connect(&scope.get<SettingsProvider>(), &SettingsProvider::changed, this, &DebtDetailScreen::rebuildActions);
    // Draws once from the state's starting values, so button visibility and the face are right
    // before the load has reported anything.
    rebuild();
    m_state->loadProductsCache();
    core::runDetached(_loadDebtDetails(), kOwner);
}

// Visibility follows the record and enabling follows printing. Hiding the print buttons without a
// record also protects print(), which reads the record without checking it. Both buttons are
// disabled together, so a PDF in progress blocks the dot matrix print too.
void DebtDetailScreen::rebuildActions()
{
    const bool held = m_state->record().has_value();
    m_document->setVisible(held && m_state->offersGoodsDocument());
    m_pdf->setVisible(held);
    m_dotMatrix->setVisible(held);
    m_pdf->setEnabled(!m_state->isPrinting());
    m_dotMatrix->setEnabled(!m_state->isPrinting());
}

// Redraws the whole page from the state and keeps nothing from the previous cards, so widgets made
// in buildCards() must not be held across a changed signal.
void DebtDetailScreen::rebuild()
{
    m_scaffold->setTitle(m_state->title());
    rebuildActions();
    m_kept->show(m_state->keptPaymentsText(), m_state->isPaying());
    const DebtDetailState::Face face = m_state->face();
    // The face goes over as a plain int, so the order of the Face values has meaning for m_faces;
    // reordering the enum changes what is shown.
    m_faces.show(int(face), m_state->error());
    listpage::clearLayout(m_faces.rows);
    // The old button belonged to the cards just cleared. buildCards() sets it again only while
    // something is left to pay, so null is a normal value here.
    m_pay = nullptr;
    if (face == DebtDetailState::Face::shown)
        buildCards(m_faces.rows);
}

// Call only in the shown face: the record is dereferenced without a check. Cards are appended in
// reading order: bill, customer, goods, totals, payments.
void DebtDetailScreen::buildCards(QVBoxLayout *column)
{
    const QJsonObject debt = *m_state->record();
    QWidget *content = column->parentWidget();
    // The time is taken at build, so a page left open across the due date gets its overdue mark
    // only at the next rebuild.
    const QDateTime now = core::Clock::now();

    // One pointer serves all the cards: each top-level debtview::card() call points it at the new
    // card's layout, so a card's rows must be added before the next card is made.
    QVBoxLayout *rows = nullptr;
    QFrame *bill = debtview::card(content, &rows);
    bill->setObjectName(QStringLiteral("debtBillCard"));
    rows->addWidget(cardTitle(QStringLiteral("ข้อมูลบิล"), bill));
    rows->addWidget(debtview::row(QStringLiteral("เลขที่บิล"), valueOr(debt.value(u"bill_number")), bill));
    rows->addWidget(debtview::row(
        QStringLiteral("วันที่"), debts::timeText(debt.value(u"created_at")).value_or(QStringLiteral("-")), bill));
    rows->addWidget(debtview::row(QStringLiteral("พนักงานขาย"), valueOr(debt.value(u"cashier_name")), bill));
    // Only a string status is translated; a missing or differently typed one shows "-".
    const QJsonValue status = debt.value(u"status");
    rows->addWidget(debtview::row(
        QStringLiteral("สถานะ"), status.isString() ? debts::statusText(status.toString()) : QStringLiteral("-"), bill));
    // A missing or null note becomes an empty string here, and then the divider, caption and text
    // are all left out.
    const QString note1 = debt.value(u"sale_note1").toVariant().toString();
    if (!note1.isEmpty()) {
        rows->addWidget(debtview::divider(bill));
        rows->addWidget(debtview::text(QStringLiteral("หมายเลข PO ลูกค้า"), QStringLiteral("caption"), bill));
        rows->addWidget(debtview::colored(note1, debtview::colorOf(debts::Tone::blue), true, bill));
    }
    const QString note2 = debt.value(u"sale_note2").toVariant().toString();
    if (!note2.isEmpty()) {
        rows->addWidget(debtview::text(QStringLiteral("หมายเหตุเพิ่มเติม"), QStringLiteral("caption"), bill));
        rows->addWidget(debtview::text(note2, QString(), bill));
    }
    // The due line appears only for a string due_date. One overdue flag drives both the badge and
    // the red date, so the two cannot disagree.
    if (debt.value(u"due_date").isString()) {
        rows->addWidget(debtview::divider(bill));
        auto *dueLine = new QWidget(bill);
        auto *dueRow = new QHBoxLayout(dueLine);
        dueRow->setContentsMargins(0, 0, 0, 0);
        dueRow->addWidget(debtview::text(QStringLiteral("วันกำหนดชำระ"), QStringLiteral("muted"), dueLine), 1);
        const bool overdue = debts::isOverdue(debt, now);
        if (overdue) {
            QLabel *mark = debtview::badge(QStringLiteral("เกินกำหนด"), debts::Tone::red, dueLine);
            mark->setObjectName(QStringLiteral("debtOverdueMark"));
            dueRow->addWidget(mark);
        }
        // If dateText() returns no value for the string, the line stays and shows "-".
        QLabel *due = debtview::colored(debts::dateText(debt.value(u"due_date")).value_or(QStringLiteral("-")),
            overdue ? debtview::colorOf(debts::Tone::red) : QColor(AppTheme::kText), true, dueLine);
        due->setObjectName(QStringLiteral("debtDueDate"));
        dueRow->addWidget(due);
        rows->addWidget(dueLine);
    }
    column->addWidget(bill);

    // A bill whose customer is null or missing gets no customer card at all, rather than a card
    // full of dashes.
    if (debt.value(u"customer").isObject()) {
        const QJsonObject customer = debt.value(u"customer").toObject();
        QFrame *card = debtview::card(content, &rows);
        card->setObjectName(QStringLiteral("debtCustomerCard"));
        rows->addWidget(cardTitle(QStringLiteral("ข้อมูลลูกค้า"), card));
        rows->addWidget(debtview::row(QStringLiteral("ชื่อ"), valueOr(customer.value(u"name")), card));
        rows->addWidget(debtview::row(QStringLiteral("เบอร์โทร"), valueOr(customer.value(u"phone")), card));
        // Unlike phone, tax id and address, an absent email drops its row instead of showing "-".
        const QString email = customer.value(u"email").toVariant().toString();
        if (!email.isEmpty())
            rows->addWidget(debtview::row(QStringLiteral("อีเมล์"), email, card));
        rows->addWidget(debtview::row(QStringLiteral("เลขประจำตัวผู้เสียภาษี"), valueOr(customer.value(u"tax_id")), card));
        rows->addWidget(debtview::row(QStringLiteral("ที่อยู่"), valueOr(customer.value(u"address")), card));
        column->addWidget(card);
    }

    QFrame *lines = debtview::card(content, &rows);
    lines->setObjectName(QStringLiteral("debtLinesCard"));
    rows->addWidget(cardTitle(QStringLiteral("รายการสินค้า"), lines));
    // A missing items key reads as an empty array, so the card then shows just its title.
    for (const QJsonValue &value : debt.value(u"items").toArray()) {
        const QJsonObject line = value.toObject();
        auto *item = new QWidget(lines);
        auto *itemRow = new QHBoxLayout(item);
        itemRow->setContentsMargins(0, 0, 0, 0);
        auto *names = new QVBoxLayout;
        names->addWidget(debtview::text(valueOr(line.value(u"product_name")), QStringLiteral("strong"), item));
        QLabel *quantity = debtview::text(
            m_state->quantityText(line) + QStringLiteral(" x ") + debts::baht(debts::toDouble(line.value(u"price"))),
            QStringLiteral("caption"), item);
        quantity->setObjectName(QStringLiteral("debtLineQuantity"));
        names->addWidget(quantity);
        itemRow->addLayout(names, 1);
        // The line total is read from the record, not worked out from quantity and price, so it
        // shows the stored figure whatever the line above says.
        itemRow->addWidget(
            debtview::text(debts::baht(debts::toDouble(line.value(u"total"))), QStringLiteral("strong"), item));
        rows->addWidget(item);
    }
    column->addWidget(lines);

    QFrame *summary = debtview::card(content, &rows);
    summary->setObjectName(QStringLiteral("debtSummaryCard"));
    rows->addWidget(cardTitle(QStringLiteral("สรุปยอด"), summary));
    rows->addWidget(
        debtview::row(QStringLiteral("ราคารวม"), debts::baht(debts::toDouble(debt.value(u"subtotal"))), summary));
    const QJsonArray discounts = debt.value(u"discounts").toArray();
    // Both conditions are needed: the flag must be the JSON value true, so a number 1 does not
    // count, and the list must have entries, otherwise the heading would stand over a zero sum.
    if (debt.value(u"has_discount") == QJsonValue(true) && !discounts.isEmpty()) {
        auto *heading
            = debtview::colored(QStringLiteral("ส่วนลด"), debtview::colorOf(debts::Tone::orange), true, summary);
        heading->setObjectName(QStringLiteral("debtDiscountHeading"));
        rows->addWidget(heading);
        // Adds up the listed discounts for the closing row only: entries of 20 and 5 give two rows
        // and a sum of 25. The grand total below comes from the record and does not use this
        // figure.
        double sum = 0;
        for (const QJsonValue &value : discounts) {
            const QJsonObject discount = value.toObject();
            const double amount = debts::toDouble(discount.value(u"amount"));
            sum += amount;
            const QString description = discount.value(u"description").toVariant().toString();
            // The minus sign is text put in front of the formatted amount, so amounts are expected
            // as positive figures. A discount without a description gets the general word for
            // discount.
            rows->addWidget(
                debtview::row(QStringLiteral("• ") + (description.isEmpty() ? QStringLiteral("ส่วนลด") : description),
                    QStringLiteral("-") + debts::baht(amount), summary, debtview::colorOf(debts::Tone::red)));
        }
        rows->addWidget(debtview::row(QStringLiteral("รวมส่วนลด"), QStringLiteral("-") + debts::baht(sum), summary,
            debtview::colorOf(debts::Tone::red), true));
    }
    rows->addWidget(debtview::row(QStringLiteral("ภาษี"), debts::baht(debts::toDouble(debt.value(u"tax"))), summary));
    rows->addWidget(debtview::divider(summary));
    rows->addWidget(debtview::row(QStringLiteral("ยอดรวมทั้งหมด"), debts::baht(debts::toDouble(debt.value(u"total"))),
        summary, debtview::colorOf(debts::Tone::green), true, AppTheme::kTitlePx));
    column->addWidget(summary);

    QFrame *payments = debtview::card(content, &rows);
    payments->setObjectName(QStringLiteral("debtPaymentsCard"));
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(cardTitle(QStringLiteral("การชำระหนี้"), payments), 1);
    // A fully paid debt gets no pay button, which leaves m_pay null from rebuild().
    if (!m_state->isFullyPaid()) {
        m_pay = new QPushButton(QStringLiteral("ชำระเงิน"), payments);
        m_pay->setObjectName(QStringLiteral("debtPayButton"));
        AppTheme::setVariant(m_pay, QStringLiteral("success"));
        m_pay->setIcon(QIcon(CustomIcons::materialIcon(QStringLiteral("payment"), AppTheme::kIconSize, Qt::white)));
        // The amount is captured when the card is built, so the dialog opens with the same
        // remaining sum the page shows; the next rebuild makes a new button with the new sum.
        const double remaining = m_state->remaining();
        connect(m_pay, &QPushButton::clicked, this,
            [this, remaining] { core::runDetached(_showPaymentDialog(remaining), kOwner); });
        titleRow->addWidget(m_pay);
    }
    rows->addLayout(titleRow);
    auto *box = new QFrame(payments);
    AppTheme::setVariant(box, QStringLiteral("panel"), QStringLiteral("neutral"));
    auto *boxRows = new QVBoxLayout(box);
    // These three figures come from the state, while the totals card above reads the record's own
    // fields directly.
    boxRows->addWidget(debtview::row(QStringLiteral("ยอดหนี้ทั้งหมด"), debts::baht(m_state->totalAmount()), box));
    boxRows->addWidget(debtview::row(
        QStringLiteral("ชำระแล้ว"), debts::baht(m_state->totalPaid()), box, debtview::colorOf(debts::Tone::green)));
    boxRows->addWidget(debtview::divider(box));
    boxRows->addWidget(debtview::row(QStringLiteral("คงเหลือ"), debts::baht(m_state->remaining()), box,
        debtview::colorOf(m_state->isFullyPaid() ? debts::Tone::green : debts::Tone::red), true, AppTheme::kTitlePx));
    rows->addWidget(box);
    // Payments are listed in the order the record holds them; with none, the history heading is
    // left out too.
    const QJsonArray history = debt.value(u"debt_payments").toArray();
    if (!history.isEmpty()) {
        rows->addWidget(debtview::text(QStringLiteral("ประวัติการชำระ"), QStringLiteral("strong"), payments));
        for (const QJsonValue &value : history) {
            const QJsonObject paid = value.toObject();
            QVBoxLayout *entryRows = nullptr;
            QFrame *entry = debtview::card(payments, &entryRows);
            entry->setObjectName(QStringLiteral("debtHistoryEntry"));
            auto *top = new QHBoxLayout;
            top->addWidget(debtview::colored(debts::baht(debts::toDouble(paid.value(u"amount"))),
                               debtview::colorOf(debts::Tone::green), true, entry),
                1);
            top->addWidget(
                debtview::badge(debts::paymentTypeText(paid.value(u"payment_type")), debts::Tone::blue, entry));
            entryRows->addLayout(top);
            entryRows->addWidget(
                debtview::text(debts::timeText(paid.value(u"created_datetime")).value_or(QStringLiteral("-")),
                    QStringLiteral("caption"), entry));
            // The name line is added only for a string, so a payment without a recorded creator
            // has no empty "by" line.
            if (paid.value(u"creator_name").isString())
                entryRows->addWidget(debtview::text(QStringLiteral("โดย: ") + paid.value(u"creator_name").toString(),
                    QStringLiteral("caption"), entry));
            rows->addWidget(entry);
        }
    }
    column->addWidget(payments);
    // Takes up the spare height so that a short set of cards stays at the top of the page.
    column->addStretch();
}

// Shared by the first load, the refresh action and the retry button. Nothing touches the page
// after the wait, so no liveness check is needed; the redraw comes from the state's changed
// signal.
QCoro::Task<void> DebtDetailScreen::_loadDebtDetails()
{
    co_await m_state->load();
}

// Asks for amount and payment type, then pays through the state. The amount passed in is the sum
// remaining when the button was built.
QCoro::Task<void> DebtDetailScreen::_showPaymentDialog(double amount)
{
    const QPointer<DebtDetailScreen> alive(this);
    auto *dialog = new DebtPaymentAmountDialog(amount, this);
    const std::optional<DebtPaymentAmountDialog::Answer> chosen = co_await core::askDialog(dialog);
    // The page may have gone while the dialog was open, and m_state is reached through it, so this
    // test must come before pay(). A dialog closed without an answer pays nothing.
    if (!alive || !chosen)
        co_return;
    co_await debtview::payBehindProgress(this, m_state->pay(chosen->first, chosen->second));
}

// Skips the amount dialog, since the state already holds what is to be sent again, and uses the
// same progress wrapper as a new payment.
QCoro::Task<void> DebtDetailScreen::_resendKept()
{
    co_await debtview::payBehindProgress(this, m_state->resendKept());
}

QCoro::Task<void> DebtDetailScreen::_printPdf()
{
    co_await print(true);
}

QCoro::Task<void> DebtDetailScreen::_printDotMatrix()
{
    co_await print(false);
}

// Does the work of both print actions: true makes the invoice PDF, false the dot matrix one. They
// differ in wording, file name and PDF source, and share the begin/end guard and the saving step.
// A record must be held, because the file name is taken from it unchecked.
QCoro::Task<void> DebtDetailScreen::print(bool invoice)
{
    // A refusal returns without calling finish, because this call began no print and must not end
    // one that is still running.
    if (!m_state->beginPrint())
        co_return;
    const QPointer<DebtDetailState> state(m_state);
    // Passed to savePdf() to release the printing flag, which otherwise would keep both buttons
    // disabled. It holds a guarded pointer to the state instead of the page, so a call after both
    // are destroyed does nothing.
    const std::function<void()> finish = [state] {
        if (state)
            state->endPrint();
    };
    const QString making = invoice ? QStringLiteral("กำลังสร้าง PDF...") : QStringLiteral("กำลังสร้าง Dot Matrix PDF...");
    debtview::PdfWords words;
    words.done = invoice ? QStringLiteral("✅ สร้าง PDF สำเร็จ") : QStringLiteral("✅ สร้าง Dot Matrix PDF สำเร็จ");
    // This text and logLead end in a colon and a space so that the error can follow directly; the
    // first is worded for the user, the second for the log.
    words.failed = invoice ? QStringLiteral("❌ เกิดข้อผิดพลาดในการสร้าง PDF: ")
                           : QStringLiteral("❌ เกิดข้อผิดพลาดในการสร้าง Dot Matrix PDF: ");
    words.logLead = invoice ? QStringLiteral("Error printing PDF: ") : QStringLiteral("Error printing Dot Matrix: ");
    // Worked out before the first co_await, so the name comes from the record as it was when the
    // button was clicked.
    const QString fileName
        = invoice ? debts::invoiceFileName(*m_state->record()) : debts::dotMatrixFileName(*m_state->record());
    core::showSnack(this, making, core::SnackKind::Info, 5000);
    if (invoice)
        co_await debtview::savePdf(
            this, m_state->invoicePdf(CustomIcons::assetRoot()), fileName, words, finish, kOwner);
    else
        co_await debtview::savePdf(
            this, m_state->dotMatrixPdf(CustomIcons::assetRoot()), fileName, words, finish, kOwner);
}

// Has three outcomes, tested in order: the lookup failed, the bill has no document yet, or the
// document's page is opened with its id.
QCoro::Task<void> DebtDetailScreen::_navigateToDocument()
{
    const QPointer<DebtDetailScreen> alive(this);
    const DebtDetailState::DocumentLookup found = co_await m_state->findGoodsDocument();
    // The lookup can outlast the page, and both the snack bars and the navigator need a living
    // widget.
    if (!alive)
        co_return;
    // Tested before the id, so a failed lookup is reported with its own message and not as a bill
    // without a document.
    if (found.failure) {
        core::showSnack(this, *found.failure, core::SnackKind::Error);
        co_return;
    }
    if (!found.documentId) {
        core::showSnack(this, QStringLiteral("ยังไม่มีเอกสารสำหรับบิลนี้"), core::SnackKind::Warning);
        co_return;
    }
    // If no navigator is found for this widget, the click ends here without a message.
    if (auto *navigator = core::Navigator::of(this))
        navigator->pushNamed(
            QStringLiteral("/document_detail"), QVariantMap { { QStringLiteral("document_id"), *found.documentId } });
}
