/*
 * Shows one debt payment as a column of cards and saves its receipt as a PDF. The state object
 * loads the payment and signals each change; rebuild() answers by choosing the face to show and,
 * when there is a payment, making the cards anew. The first load, the refresh button and the retry
 * button share one load method. Printing is bracketed by beginPrint() and endPrint() on the state,
 * the latter called through a callback handed to debtview::savePdf().
 */
#include "screens/debts/debt_payment_detail_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/debts/debt_payment_detail_state.h"
#include "providers/debts/debt_print_records.h"
#include "providers/sales/sales_provider.h"
#include "providers/settings/settings_provider.h"
#include "screens/debts/debt_view_kit.h"
#include "theme/app_theme.h"
#include "widgets/busy_indicator.h"
#include "widgets/detail_kit.h"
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

const QString kOwner = QStringLiteral("DebtPaymentDetailScreen");

QLabel *paymentCardTitle(const QString &text, QWidget *parent)
{
    return debtview::text(text, QStringLiteral("title"), parent);
}

// An amount line: the label and "฿" with the amount, both in the same look.
QWidget *amountRow(const QString &label, double amount, QWidget *parent, std::optional<QColor> color = std::nullopt,
    bool isTotal = false, bool isFinal = false)
{
    auto *line = new QWidget(parent);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    // Without a colour of its own the line takes the normal text colour.
    const QColor shown = color.value_or(QColor(AppTheme::kText));
    // isFinal changes only the size, to that of a subtitle; isTotal is passed on to
    // debtview::colored() for label and amount alike.
    const int size = isFinal ? AppTheme::kSubtitlePx : AppTheme::kBodyPx;
    row->addWidget(debtview::colored(label, shown, isTotal, line, size), 1);
    QLabel *value = debtview::colored(debts::baht(amount), shown, isTotal, line, size);
    // Amount lines share this object name, so the accessible name, which is the label, tells one
    // from another.
    value->setObjectName(QStringLiteral("debtValue"));
    value->setAccessibleName(label);
    row->addWidget(value);
    return line;
}

} // namespace

// The state is a child of the screen and goes with it. The title is read from it once, here;
// rebuild() does not set it again.
DebtPaymentDetailScreen::DebtPaymentDetailScreen(core::AppScope &scope, qint64 paymentId, QWidget *parent)
    : QWidget(parent)
    , m_state(new DebtPaymentDetailState(paymentId, scope.get<SalesProvider>(), scope.get<SettingsProvider>(), this))
{
    setObjectName(QStringLiteral("DebtPaymentDetailScreen"));
    PageScaffold *scaffold = PageScaffold::fill(this, m_state->title());
    listpage::useAppsMenuLook(scaffold);
    // The payment again (the pull-down of a touch screen).
    QToolButton *reload = scaffold->addAction(QStringLiteral("refresh"), QStringLiteral("รีเฟรช"));
    reload->setObjectName(QStringLiteral("debtPaymentDetailRefresh"));
    connect(reload, &QToolButton::clicked, this, [this] { core::runDetached(_loadPaymentDetail(), kOwner); });
    m_print = scaffold->addAction(QStringLiteral("print"), QStringLiteral("พิมพ์ใบเสร็จ PDF"));
    m_print->setObjectName(QStringLiteral("debtPaymentPrint"));
    connect(m_print, &QToolButton::clicked, this, [this] { core::runDetached(_printPaymentReceipt(), kOwner); });

    m_faces = debtview::pageFaces(
        scaffold->body(), QStringLiteral("debtPaymentDetail"), QStringLiteral("ไม่พบข้อมูล"), QString());
    connect(m_faces.retry, &QPushButton::clicked, this, [this] { core::runDetached(_loadPaymentDetail(), kOwner); });
    scaffold->bodyLayout()->addWidget(m_faces.stack, 1);

    // Connected and drawn once before the load starts, so the page has a face from the beginning
    // and no change made by the load is missed.
    connect(m_state, &DebtPaymentDetailState::changed, this, &DebtPaymentDetailScreen::rebuild);
    rebuild();
    core::runDetached(_loadPaymentDetail(), kOwner);
}

// Runs on each change of the state and draws the page from it, keeping nothing from the last run.
void DebtPaymentDetailScreen::rebuild()
{
    // The button needs a loaded payment to print from, and it is hidden while a print runs so that
    // a second one is not started from it.
    m_print->setVisible(m_state->record().has_value() && !m_state->isPrinting());
    const DebtPaymentDetailState::Face face = m_state->face();
    // The face travels as its number, so the order of the Face enum and that of the faces in
    // debtview must stay the same.
    m_faces.show(int(face), m_state->error());
    // Done for each face and before any card is added, or a reload would put a second set of cards
    // under the first.
    listpage::clearLayout(m_faces.rows);
    if (face == DebtPaymentDetailState::Face::shown)
        buildCards(m_faces.rows);
}

// The state must hold a record, as the optional is read without a test; rebuild() calls this for
// the shown face only.
void DebtPaymentDetailScreen::buildCards(QVBoxLayout *column)
{
    const QJsonObject payment = *m_state->record();
    QWidget *content = column->parentWidget();
    QVBoxLayout *rows = nullptr;

    // debtview::card() points `rows` at the layout of the new card. The variable is reused for the
    // cards that follow, so a row goes into whichever card was made last.
    QFrame *info = debtview::card(content, &rows);
    info->setObjectName(QStringLiteral("debtPaymentInfoCard"));
    auto *top = new QHBoxLayout;
    top->addWidget(paymentCardTitle(QStringLiteral("ข้อมูลการชำระ"), info), 1);
    QLabel *type = debtview::badge(debts::paymentTypeText(payment.value(u"payment_type")),
        debts::paymentTypeTone(payment.value(u"payment_type")), info);
    type->setObjectName(QStringLiteral("debtPaymentType"));
    top->addWidget(type);
    rows->addLayout(top);
    rows->addWidget(debtview::divider(info));
    rows->addWidget(debtview::row(QStringLiteral("เลขที่ใบเสร็จรับเงิน"), debts::receiptNumberOf(payment), info));
    // A time that cannot be given as text shows as "-", so the row is there in either case.
    rows->addWidget(debtview::row(QStringLiteral("วันที่-เวลา"),
        debts::timeText(payment.value(u"created_datetime")).value_or(QStringLiteral("-")), info));
    rows->addWidget(debtview::divider(info));
    rows->addWidget(debtview::row(QStringLiteral("ยอดชำระ"), debts::baht(debts::paidAmountOf(payment)), info,
        debtview::colorOf(debts::Tone::green), true, AppTheme::kHeadlinePx));
    column->addWidget(info);

    // The customer comes in separately from the payment: a waiting card while it loads, the
    // customer's card once it is there, and no card at all if there is none.
    if (m_state->isLoadingCustomer()) {
        QFrame *loading = debtview::card(content, &rows);
        auto *line = new QHBoxLayout;
        line->addWidget(new BusyIndicator(QColor(AppTheme::kPrimary), 20, loading));
        line->addWidget(debtview::text(QStringLiteral("กำลังโหลดข้อมูลลูกค้า..."), QStringLiteral("muted"), loading), 1);
        rows->addLayout(line);
        column->addWidget(loading);
    } else if (const std::optional<Customer> &customer = m_state->customer()) {
        QFrame *card = debtview::card(content, &rows);
        card->setObjectName(QStringLiteral("debtPaymentCustomerCard"));
        auto *head = new QHBoxLayout;
        head->addWidget(detailkit::iconLabel(QStringLiteral("person"), 24, AppTheme::kPrimary, card));
        head->addWidget(paymentCardTitle(QStringLiteral("ข้อมูลลูกค้า"), card), 1);
        rows->addLayout(head);
        rows->addWidget(debtview::divider(card));
        rows->addWidget(debtview::row(QStringLiteral("ชื่อ"), customer->name, card));
        rows->addWidget(debtview::row(QStringLiteral("เบอร์โทร"), customer->phone, card));
        // Captures `rows` by value, so these lines stay with the customer card even though the
        // variable is pointed at another card later. A missing or empty value adds no line, while
        // the name and the phone above are shown regardless.
        const auto optionalRow = [card, rows](const QString &label, const std::optional<QString> &value) {
            if (value && !value->isEmpty())
                rows->addWidget(debtview::row(label, *value, card));
        };
        optionalRow(QStringLiteral("อีเมล์"), customer->email);
        optionalRow(QStringLiteral("เลขประจำตัวผู้เสียภาษี"), customer->taxId);
        optionalRow(QStringLiteral("ที่อยู่"), customer->address);
        column->addWidget(card);
    }

    QFrame *sales = debtview::card(content, &rows);
    sales->setObjectName(QStringLiteral("debtPaymentSalesCard"));
    rows->addWidget(paymentCardTitle(QStringLiteral("บิลที่ชำระ"), sales));
    rows->addWidget(debtview::divider(sales));
    // A missing field, or one that is no array, gives an empty array: the message is shown and the
    // loop below does not run.
    const QJsonArray details = payment.value(u"sales_details").toArray();
    if (details.isEmpty())
        rows->addWidget(debtview::centred(QStringLiteral("ไม่มีข้อมูลการขาย"), QString(), sales));
    for (const QJsonValue &value : details) {
        const QJsonObject sale = value.toObject();
        QVBoxLayout *boxRows = nullptr;
        QFrame *box = debtview::card(sales, &boxRows);
        box->setObjectName(QStringLiteral("debtPaymentSaleBox"));
        auto *head = new QHBoxLayout;
        // The bill number may come as a string or as a number. Going through a variant writes
        // both, so 1024 and "1024" look the same, whereas toString() on the JSON number alone
        // would give an empty text.
        const QJsonValue bill = sale.value(u"bill_number");
        head->addWidget(
            debtview::colored(bill.isUndefined() || bill.isNull() ? QStringLiteral("-") : bill.toVariant().toString(),
                debtview::colorOf(debts::Tone::blue), true, box),
            1);
        head->addWidget(debtview::text(
            QStringLiteral("#") + sale.value(u"sale_id").toVariant().toString(), QStringLiteral("muted"), box));
        boxRows->addLayout(head);
        const QJsonValue name = sale.value(u"customer_name");
        // A name of "-" is treated like a missing one, and the line with its divider is left out.
        if (name.isString() && name.toString() != u"-") {
            boxRows->addWidget(debtview::divider(box));
            auto *who = new QHBoxLayout;
            who->addWidget(detailkit::iconLabel(QStringLiteral("person"), 16, AppTheme::kTextHint, box));
            who->addWidget(debtview::text(name.toString(), QString(), box), 1);
            boxRows->addLayout(who);
        }
        boxRows->addWidget(debtview::divider(box));
        boxRows->addWidget(amountRow(QStringLiteral("ยอดย่อย"), debts::toDouble(sale.value(u"subtotal")), box));
        boxRows->addWidget(amountRow(QStringLiteral("ภาษี"), debts::toDouble(sale.value(u"tax")), box));
        // The sale carries the discount and the total after it, so the total before is added up
        // here. With a discount of 50 and 950 after it, the lines read 1000, 50 and 950. With no
        // discount the one line "ยอดรวม" shows 950.
        const double discount = debts::toDouble(sale.value(u"discount_amount"));
        const double after = debts::toDouble(sale.value(u"total_after_discount"));
        if (discount > 0) {
            boxRows->addWidget(amountRow(QStringLiteral("ยอดก่อนส่วนลด"), after + discount, box, std::nullopt, true));
            boxRows->addWidget(amountRow(QStringLiteral("ส่วนลด"), discount, box, debtview::colorOf(debts::Tone::red)));
            boxRows->addWidget(amountRow(QStringLiteral("ยอดหลังส่วนลด"), after, box, std::nullopt, true, true));
        } else {
            boxRows->addWidget(amountRow(QStringLiteral("ยอดรวม"), after, box, std::nullopt, true, true));
        }
        // Unlike the payment's own time, a bill without a readable time gets no line instead of a
        // "-".
        if (const std::optional<QString> created = debts::timeText(sale.value(u"created_at")))
            boxRows->addWidget(
                debtview::text(QStringLiteral("วันที่สร้างบิล: ") + *created, QStringLiteral("caption"), box));
        rows->addWidget(box);
    }
    column->addWidget(sales);

    QFrame *creator = debtview::card(content, &rows);
    creator->setObjectName(QStringLiteral("debtPaymentCreatorCard"));
    rows->addWidget(paymentCardTitle(QStringLiteral("ผู้บันทึก"), creator));
    rows->addWidget(debtview::divider(creator));
    // A user number of 7 shows as "#7"; a missing or null one shows as "-" without the "#".
    const QJsonValue creatorId = payment.value(u"creator");
    rows->addWidget(debtview::row(QStringLiteral("User ID"),
        creatorId.isUndefined() || creatorId.isNull() ? QStringLiteral("-")
                                                      : QStringLiteral("#") + creatorId.toVariant().toString(),
        creator));
    const QJsonValue creatorName = payment.value(u"creator_name");
    rows->addWidget(debtview::row(QStringLiteral("ชื่อผู้ใช้"),
        creatorName.isUndefined() || creatorName.isNull() ? QStringLiteral("-") : creatorName.toVariant().toString(),
        creator));
    column->addWidget(creator);
    // Takes up the spare height, so that a few cards stay at the top instead of being spread out.
    column->addStretch();
}

// Hands nothing back: the payment or the error ends up in the state, and the page learns of it
// through rebuild().
QCoro::Task<void> DebtPaymentDetailScreen::_loadPaymentDetail()
{
    co_await m_state->load();
}

QCoro::Task<void> DebtPaymentDetailScreen::_printPaymentReceipt()
{
    // Refused by the state, the method ends before `finish` exists, so endPrint() is not called
    // for a print that this call did not begin.
    if (!m_state->beginPrint())
        co_return;
    // The callback may run after the screen is closed, and the state is deleted with the screen.
    // The guarded pointer is then null and endPrint() is skipped.
    const QPointer<DebtPaymentDetailState> state(m_state);
    const std::function<void()> finish = [state] {
        if (state)
            state->endPrint();
    };
    debtview::PdfWords words;
    words.logLead = QStringLiteral("Error printing payment receipt: ");
    words.done = QStringLiteral("✅ สร้าง PDF สำเร็จ");
    words.failed = QStringLiteral("❌ เกิดข้อผิดพลาด: ");
    // Like `words` and `finish`, a local of the coroutine, so it lives until savePdf() has ended.
    const QString fileName = m_state->receiptFileName();
    core::showSnack(this, QStringLiteral("กำลังสร้าง PDF..."), core::SnackKind::Info, 1000);
    // savePdf() gets `finish` to end the print, so endPrint() is not called here as well. Nothing
    // of the screen is used after this wait; code added below it must first check that the screen
    // still exists.
    co_await debtview::savePdf(this, m_state->receiptPdf(CustomIcons::assetRoot()), fileName, words, finish, kOwner);
}
