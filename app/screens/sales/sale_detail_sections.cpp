// The sections of the sale detail's body: header, customer, lines, payments and the summary.
#include "screens/sales/sale_detail_sections.h"

#include "providers/sales/sales_history.h"
#include "theme/app_theme.h"
#include "utils/number_format.h"
#include "utils/translation_provider.h"
#include "widgets/card_kit.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace saledetail {

namespace {

QString saleDetailBaht(double amount)
{
    return numfmt::formatBaht(amount);
}

// A section's card with the style's own margins; a toned section is a panel of that tone instead,
// which keeps the panel look of its own.
QFrame *saleDetailCard(QWidget *parent, QVBoxLayout **layout, const QString &tone = QString())
{
    auto *frame = new QFrame(parent);
    // Both branches write `*layout`, so callers can start with a null pointer and use it right
    // after the call. The layout belongs to the returned frame.
    if (tone.isEmpty()) {
        *layout = cardkit::column(frame, -1, cardkit::Padding::style);
        return frame;
    }
    AppTheme::setVariant(frame, QStringLiteral("panel"), tone);
    *layout = new QVBoxLayout(frame);
    return frame;
}

// A label on the left and an amount on the right, both in the row's colour variant.
QWidget *saleDetailRow(const QString &label, const QString &amount, QWidget *parent, const QString &variant = QString(),
    bool total = false)
{
    auto *line = new QWidget(parent);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    // A given variant wins and `total` is then ignored. With no variant, `total` picks the strong
    // look: the summary's total row passes an empty variant and true, its subtotal row passes
    // neither and gets plain text.
    const QString look = variant.isEmpty() ? (total ? QStringLiteral("valueStrong") : QStringLiteral("text")) : variant;
    // The stretch gives the label all the spare width, which pushes the amount to the right edge
    // and lets a long label wrap.
    layout->addWidget(text(label, line, look), 1);
    QLabel *value = text(amount, line, look);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(value);
    return line;
}

// Puts a heading above `content` and takes the content over. The callers therefore build their
// content without a parent and pass the real parent here.
QWidget *section(const QString &heading, QWidget *content, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text(heading, box, QStringLiteral("section")));
    content->setParent(box);
    layout->addWidget(content);
    return box;
}

} // namespace

// Builds the labels of all sections. Plain text is forced because names and notes come from
// recorded data: a product called `A<b>` must appear as typed and not as markup. Without a variant
// the tone has no effect, since both are set in the same call.
QLabel *text(const QString &value, QWidget *parent, const QString &variant, const QString &tone)
{
    auto *label = new QLabel(value, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (!variant.isEmpty())
        AppTheme::setVariant(label, variant, tone);
    return label;
}

// Returns a bare card, without the outer heading that section() adds, so it is given its parent
// directly. Optional fields without a value leave no gap, because their labels are not created at
// all.
QWidget *header(const Sale &sale, QWidget *parent)
{
    QVBoxLayout *layout = nullptr;
    QFrame *frame = saleDetailCard(parent, &layout);
    frame->setObjectName(QStringLiteral("saleHeader"));
    auto *top = new QHBoxLayout;
    auto *bill = new QVBoxLayout;
    bill->addWidget(text(TranslationExtension::tr(QStringLiteral("bill_number")), frame, QStringLiteral("caption")));
    bill->addWidget(text(saleshistory::billTitle(sale), frame, QStringLiteral("headline")));
    top->addLayout(bill, 1);
    // The badge has two tones only: a status that isSuccessStatus() does not accept is shown as a
    // warning, whatever it is. The top alignment keeps the badge level with the caption when the
    // bill title wraps.
    top->addWidget(
        text(saleshistory::statusText(sale.status), frame, QStringLiteral("badge"),
            saleshistory::isSuccessStatus(sale.status) ? QStringLiteral("success") : QStringLiteral("warning")),
        0, Qt::AlignTop);
    layout->addLayout(top);
    if (sale.createdAt)
        layout->addWidget(
            text(QStringLiteral("🕒 ") + saleshistory::detailTimeText(*sale.createdAt), frame, QStringLiteral("muted")));
    // Needs the id as well as the name: a name without a cashier id is not shown.
    if (sale.cashierId && sale.cashierName)
        layout->addWidget(text(QStringLiteral("พนักงานขาย: ") + *sale.cashierName, frame, QStringLiteral("muted")));
    // The first note is presented as the customer's purchase order number and the second as a free
    // remark, so the two cannot be swapped without changing what the user reads.
    if (sale.saleNote1 && !sale.saleNote1->isEmpty()) {
        layout->addWidget(text(QStringLiteral("หมายเลข PO ลูกค้า"), frame, QStringLiteral("caption")));
        layout->addWidget(text(*sale.saleNote1, frame, QStringLiteral("accent")));
    }
    if (sale.saleNote2 && !sale.saleNote2->isEmpty()) {
        layout->addWidget(text(QStringLiteral("หมายเหตุเพิ่มเติม"), frame, QStringLiteral("caption")));
        layout->addWidget(text(*sale.saleNote2, frame));
    }
    return frame;
}

// Meant for a sale that has a customer; the page checks that before calling. A missing name would
// still give an empty label instead of failing.
QWidget *customer(const Sale &sale, QWidget *parent)
{
    QVBoxLayout *layout = nullptr;
    QFrame *frame = saleDetailCard(nullptr, &layout);
    frame->setObjectName(QStringLiteral("saleCustomer"));
    layout->addWidget(text(sale.customerName.value_or(QString()), frame, QStringLiteral("accentTitle")));
    layout->addWidget(
        text(TranslationExtension::tr(QStringLiteral("customer_name")), frame, QStringLiteral("caption")));
    // An absent and an empty phone are treated alike and give the Thai word for "none". The same
    // text fills the `phone` placeholder of the caption, so the two lines agree.
    const QString phone
        = sale.customerPhone && !sale.customerPhone->isEmpty() ? *sale.customerPhone : QStringLiteral("ไม่มี");
    layout->addWidget(text(phone, frame));
    layout->addWidget(
        text(TranslationExtension::tr(QStringLiteral("customer_phone"), { { QStringLiteral("phone"), phone } }), frame,
            QStringLiteral("caption")));
    // Points are stored with a fraction but shown whole; llround() rounds halves away from zero,
    // so 12.5 reads as 13. No points, zero or a negative number leave the badge out.
    if (sale.pointsEarned && *sale.pointsEarned > 0)
        layout->addWidget(
            text(QStringLiteral("⭐ ") + QString::number(std::llround(*sale.pointsEarned)) + QStringLiteral(" แต้ม"),
                frame, QStringLiteral("panel"), QStringLiteral("warning")));
    return section(
        QStringLiteral("👤 ") + TranslationExtension::tr(QStringLiteral("customer_information")), frame, parent);
}

// Lays the lines out as a grid of four columns with the headings in row 0. `weighed` holds the ids
// of products known to be sold by weight.
QWidget *items(const Sale &sale, const QSet<qint64> &weighed, QWidget *parent)
{
    QVBoxLayout *layout = nullptr;
    QFrame *frame = saleDetailCard(nullptr, &layout);
    frame->setObjectName(QStringLiteral("saleItems"));
    auto *grid = new QGridLayout;
    const QStringList heads { TranslationExtension::tr(QStringLiteral("product")),
        TranslationExtension::tr(QStringLiteral("qty")), TranslationExtension::tr(QStringLiteral("price")),
        TranslationExtension::tr(QStringLiteral("total")) };
    for (int c = 0; c < heads.size(); ++c) {
        QLabel *head = text(heads.at(c), frame, QStringLiteral("fieldLabel"));
        // Must match the alignment of the cells below: names to the left, quantities centred, both
        // money columns to the right.
        head->setAlignment(c == 0 ? Qt::AlignLeft : (c == 1 ? Qt::AlignHCenter : Qt::AlignRight));
        grid->addWidget(head, 0, c);
    }
    for (qsizetype i = 0; i < sale.items.size(); ++i) {
        const CartItem &line = sale.items.at(i);
        // The stored catalogue knows best whether a product is weighed; else the line says so. A
        // quantity with a fraction keeps it whatever the flags say, so quantity × price still reads
        // as the line's total.
        const bool isWeight
            = weighed.contains(line.productId) || line.isWeight || std::llround(line.quantity * 1000) % 1000 != 0;
        // The fraction test works in thousandths: 1.5 becomes 1500, which leaves 500 and counts as
        // a weight, while 2 becomes 2000, leaves 0 and follows the flags. A negative quantity
        // works too, as -1.25 leaves -250. Rounding first removes binary noise, so 2.9999999
        // counts as 3.
        QString quantity = numfmt::formatQuantity(line.quantity, isWeight);
        // The unit is added only when the packaging id is at least 1 and a name is present; a
        // quantity of 2 with a packaging named "box" then reads "2 box".
        if (line.packagingId >= 1 && line.packagingName)
            quantity += QStringLiteral(" ") + *line.packagingName;
        // Shifted by one because row 0 holds the headings: the first line of the sale goes to row
        // 1.
        const int r = int(i) + 1;
        grid->addWidget(text(line.productName, frame), r, 0);
        QLabel *q = text(quantity, frame);
        q->setAlignment(Qt::AlignHCenter);
        grid->addWidget(q, r, 1);
        QLabel *p = text(saleDetailBaht(line.price), frame);
        p->setAlignment(Qt::AlignRight);
        grid->addWidget(p, r, 2);
        QLabel *t = text(saleDetailBaht(line.total()), frame, QStringLiteral("strong"));
        t->setAlignment(Qt::AlignRight);
        grid->addWidget(t, r, 3);
    }
    // Spare width is shared in the ratio 3:1:1:1, so the name column gets half of it. If the
    // columns are added to or reordered, this, the headings and the alignments have to change
    // together.
    grid->setColumnStretch(0, 3);
    for (int c = 1; c < 4; ++c)
        grid->setColumnStretch(c, 1);
    layout->addLayout(grid);
    // The number in the heading counts lines, not pieces: two lines of five pieces each give
    // "(2)".
    return section(TranslationExtension::tr(QStringLiteral("items")) + QStringLiteral(" (")
            + QString::number(sale.items.size()) + QStringLiteral(")"),
        frame, parent);
}

// Gives each payment a card of its own in recorded order. A sale without payments still gets the
// heading, above an empty box.
QWidget *payments(const Sale &sale, QWidget *parent)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("salePayments"));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const Payment &payment : sale.payments) {
        QVBoxLayout *inner = nullptr;
        QFrame *frame = saleDetailCard(box, &inner);
        auto *line = new QHBoxLayout;
        auto *left = new QVBoxLayout;
        left->addWidget(text(payment.methodName, frame, QStringLiteral("strong")));
        left->addWidget(
            text(TranslationExtension::tr(QStringLiteral("amount_received")), frame, QStringLiteral("caption")));
        line->addLayout(left, 1);
        auto *right = new QVBoxLayout;
        QLabel *amount = text(saleDetailBaht(payment.amount), frame, QStringLiteral("accentTitle"));
        amount->setAlignment(Qt::AlignRight);
        right->addWidget(amount);
        QLabel *received = text(TranslationExtension::tr(QStringLiteral("received")), frame, QStringLiteral("caption"));
        received->setAlignment(Qt::AlignRight);
        right->addWidget(received);
        line->addLayout(right);
        inner->addLayout(line);
        layout->addWidget(frame);
    }
    // A single payment card already shows the whole amount, so the total panel appears from two
    // payments on. Its label carries the number of payments: three of them by the same method
    // still count as 3.
    if (sale.payments.size() >= 2) {
        QVBoxLayout *inner = nullptr;
        QFrame *frame = saleDetailCard(box, &inner, QStringLiteral("info"));
        frame->setObjectName(QStringLiteral("saleTotalReceived"));
        inner->addWidget(saleDetailRow(TranslationExtension::tr(QStringLiteral("total_received")) + QStringLiteral(" (")
                + QString::number(sale.payments.size()) + QStringLiteral(" ")
                + TranslationExtension::tr(QStringLiteral("methods")) + QStringLiteral(")"),
            saleDetailBaht(saleshistory::totalReceived(sale)), frame, QStringLiteral("valueStrong")));
        layout->addWidget(frame);
    }
    return section(TranslationExtension::tr(QStringLiteral("payment_methods")), box, parent);
}

QWidget *summary(const Sale &sale, double vatRate, QWidget *parent)
{
    QVBoxLayout *layout = nullptr;
    QFrame *frame = saleDetailCard(parent, &layout);
    frame->setObjectName(QStringLiteral("saleSummary"));
    layout->addWidget(text(TranslationExtension::tr(QStringLiteral("summary")), frame, QStringLiteral("section")));
    // The rows read subtotal − discounts + VAT = total: the subtotal is the amount before VAT and
    // before the discounts that are listed under it. A refund bill's discounts are what it gives
    // back less, so they are added to its negative subtotal, as on the refund screen.
    const double subtotal = sale.hasDiscount ? sale.amountBeforeVatAndDiscounts() : sale.amountBeforeVat();
    // The rows are not added up here; tax and total are the sale's own figures, so they only agree
    // if the subtotal is the right one. For example, a subtotal of 1000.00 less 100.00 discount
    // plus 63.00 tax must meet a stored total of 963.00.
    layout->addWidget(
        saleDetailRow(TranslationExtension::tr(QStringLiteral("subtotal")), saleDetailBaht(subtotal), frame));
    if (sale.hasDiscount) {
        layout->addWidget(text(QStringLiteral("ส่วนลด"), frame, QStringLiteral("warningStrong")));
        // The sign is written by hand in front of the amount: a discount of 50 reads -฿50.00 on a
        // sale and +฿50.00 on a refund bill.
        for (const Discount &discount : sale.discounts)
            layout->addWidget(saleDetailRow(QStringLiteral("  • ") + discount.description,
                (sale.isRefund ? QStringLiteral("+฿") : QStringLiteral("-฿")) + numfmt::formatFixed(discount.amount, 2),
                frame, QStringLiteral("error")));
        layout->addWidget(saleDetailRow(TranslationExtension::tr(QStringLiteral("total_discount")),
            saleDetailBaht(sale.totalDiscount()), frame, QStringLiteral("error")));
    }
    // The shop's own VAT rate names the tax row.
    layout->addWidget(saleDetailRow(
        numfmt::taxLabel(TranslationExtension::tr(QStringLiteral("tax")), vatRate), saleDetailBaht(sale.tax), frame));
    // The empty variant is needed to reach the last argument, which selects the strong look for
    // this row. The VAT rate has no part in the amount; it only names the tax row above.
    layout->addWidget(saleDetailRow(
        TranslationExtension::tr(QStringLiteral("total")), saleDetailBaht(sale.total), frame, QString(), true));
    layout->addWidget(
        text(TranslationExtension::tr(QStringLiteral("payment_details")), frame, QStringLiteral("section")));
    layout->addWidget(saleDetailRow(TranslationExtension::tr(QStringLiteral("received_amount")),
        saleDetailBaht(sale.receivedAmount), frame, QStringLiteral("success")));
    // With 1000 received and 37 change, the change and the net amount get a row each. With a
    // change of 0 both would add nothing, and the exact-payment panel takes their place.
    if (sale.changeAmount > 0) {
        layout->addWidget(saleDetailRow(TranslationExtension::tr(QStringLiteral("change_amount")),
            saleDetailBaht(sale.changeAmount), frame, QStringLiteral("warning")));
        layout->addWidget(saleDetailRow(TranslationExtension::tr(QStringLiteral("net_collected")),
            saleDetailBaht(saleshistory::netCollected(sale)), frame, QStringLiteral("valueStrong")));
    } else {
        layout->addWidget(
            text(QStringLiteral("✔ ") + TranslationExtension::tr(QStringLiteral("exact_payment_no_change")), frame,
                QStringLiteral("panel"), QStringLiteral("success")));
    }
    // The credit block depends on the flag, and the rows inside it on their own values, so a sale
    // on credit may show the heading with only some of them.
    if (sale.isDebt) {
        layout->addWidget(text(QStringLiteral("ข้อมูลเครดิต/หนี้"), frame, QStringLiteral("warningStrong")));
        if (sale.dueDate)
            layout->addWidget(saleDetailRow(
                QStringLiteral("วันกำหนดชำระ"), sale.dueDate->toString(QStringLiteral("dd/MM/yyyy")), frame));
        if (sale.paidAmount)
            layout->addWidget(saleDetailRow(
                QStringLiteral("จำนวนเงินที่ชำระ"), saleDetailBaht(*sale.paidAmount), frame, QStringLiteral("success")));
        // Tests that a value is present, not its size: a remaining amount of 0 still gets its row.
        if (sale.remainingAmount)
            layout->addWidget(saleDetailRow(QStringLiteral("⚠ จำนวนเงินคงค้าง"), saleDetailBaht(*sale.remainingAmount),
                frame, QStringLiteral("error")));
    }
    return frame;
}

} // namespace saledetail
