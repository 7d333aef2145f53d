/*
 * Shows a single shift as a column of cards: who and when, the cash balance, payments, drawer
 * movements and the sales summary. The constructor builds a stack of four faces (loading, error,
 * empty, cards) and starts the load; ShiftDetailState holds the reports and its changed signal
 * calls refresh(), which picks the face. When there is a shift to show, refresh() has buildCards()
 * make the cards anew with addCard() and addLine(). Printing also runs through the state, which
 * sends its notices back for the snack bar.
 */
#include "screens/shifts/shift_detail_screen.h"

#include "core/clock.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/printing/print_settings_provider.h"
#include "providers/printing/printer_provider.h"
#include "providers/settings/settings_provider.h"
#include "providers/shifts/shift_detail_state.h"
#include "providers/shifts/shift_provider.h"
#include "theme/app_theme.h"
#include "utils/date_time.h"
#include "utils/number_format.h"
#include "widgets/card_kit.h"
#include "widgets/detail_kit.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The name under which the detached load and print tasks run.
const QString kOwner = QStringLiteral("ShiftDetailScreen");

// The values are page indexes in m_faces, so their order must match the order in which the
// constructor adds the pages: spinner 0, error 1, empty 2, cards 3.
enum DetailFace { DetailLoading, DetailError, DetailEmpty, DetailCards };

// The currency sign goes in front of the whole formatted number, so a minus sign would end up
// behind it. The balance card therefore passes absolute amounts and puts its own "+" in front.
QString baht(double value)
{
    return QStringLiteral("฿") + numfmt::formatGrouped(value, 2);
}

// Shows a count or an id from the reports as a whole number. Anything that is not a JSON number,
// such as null, a missing key or the string "12", gives "0"; toInteger() also falls back to 0 for
// a number with a fraction, so 12.0 gives "12" but 12.5 gives "0".
QString numberText(const QJsonValue &value)
{
    return value.isDouble() ? QString::number(value.toInteger()) : QStringLiteral("0");
}

// Translates the print notices into snack bar kinds. Progress has no counterpart of its own and
// leaves the switch to become Info.
core::SnackBarHost::Kind snackKindOf(ShiftSummaryPrint::Notice::Kind kind)
{
    using Kind = ShiftSummaryPrint::Notice::Kind;
    switch (kind) {
    case Kind::success:
        return core::SnackBarHost::Kind::Success;
    case Kind::warning:
        return core::SnackBarHost::Kind::Warning;
    case Kind::error:
        return core::SnackBarHost::Kind::Error;
    case Kind::progress:
        break;
    }
    return core::SnackBarHost::Kind::Info;
}

// Gives the date and the time to the second; the time is converted with Clock::inShop() first, so
// it does not depend on the zone the value came in.
QString startEndText(const QDateTime &time)
{
    return datetime::formatDate(time) + u' ' + core::Clock::inShop(time).toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

// Builds the faces in the order DetailFace expects, connects the state and starts the first load.
// The state is a child of the page and goes with it.
ShiftDetailScreen::ShiftDetailScreen(core::AppScope &scope, qint64 shiftId, QWidget *parent)
    : QWidget(parent)
    , m_state(new ShiftDetailState(scope.get<ShiftProvider>(), shiftId, this))
{
    setObjectName(QStringLiteral("ShiftDetailScreen"));
    PageScaffold *scaffold = PageScaffold::fill(this, QStringLiteral("รายละเอียดกะที่ ") + QString::number(shiftId));
    // The scope is captured by reference and its providers are looked up at the click, so the
    // scope has to outlive this page.
    m_print = listpage::addBarButton(scaffold, QStringLiteral("print"), QStringLiteral("พิมพ์รายละเอียดกะ"),
        QStringLiteral("shiftDetailPrint"), this, [this, &scope] {
            core::runDetached(m_state->printSummary(&scope.get<SettingsProvider>(), &scope.get<PrintSettingsProvider>(),
                                  &scope.get<PrinterProvider>()),
                kOwner);
        });

    m_faces = new QStackedWidget(scaffold->body());
    listpage::addSpinnerPage(m_faces);
    auto *error = new QWidget(m_faces);
    auto *errorColumn = new QVBoxLayout(error);
    errorColumn->addStretch(1);
    errorColumn->addWidget(detailkit::bigIcon(QStringLiteral("error_outline"), AppTheme::kDanger, error));
    m_errorText = detailkit::line(QString(), QStringLiteral("errorBody"), error);
    m_errorText->setObjectName(QStringLiteral("shiftDetailError"));
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    errorColumn->addWidget(m_errorText);
    auto *retry = new QPushButton(
        QIcon(CustomIcons::materialIcon(QStringLiteral("refresh"), AppTheme::kIconSize, QColor(AppTheme::kOnPrimary))),
        QStringLiteral("ลองใหม่"), error);
    retry->setObjectName(QStringLiteral("shiftDetailRetry"));
    // Runs the same load as the opening of the page; the error face gives way as soon as the state
    // reports that it is loading.
    connect(retry, &QPushButton::clicked, this, [this] { core::runDetached(m_state->load(), kOwner); });
    errorColumn->addWidget(retry, 0, Qt::AlignCenter);
    errorColumn->addStretch(1);
    m_faces->addWidget(error);
    auto *empty = detailkit::line(QStringLiteral("ไม่พบข้อมูล"), QStringLiteral("subtitle"), m_faces);
    empty->setAlignment(Qt::AlignCenter);
    m_faces->addWidget(empty);
    const PageScaffold::Column column = PageScaffold::scrollingColumn(m_faces);
    m_cards = column.content;
    m_cardsLayout = column.layout;
    m_cardsLayout->setContentsMargins(0, 0, 0, 0);
    m_cardsLayout->setSpacing(16);
    m_faces->addWidget(column.scroll);
    scaffold->bodyLayout()->addWidget(m_faces, 1);

    // Both connections are made before the load starts, because a QCoro task runs at once up to
    // its first suspension and could emit a signal before load() returns.
    connect(m_state, &ShiftDetailState::changed, this, &ShiftDetailScreen::refresh);
    connect(m_state, &ShiftDetailState::printNotice, this, [this](const ShiftSummaryPrint::Notice &notice) {
        core::showSnack(this, notice.text, snackKindOf(notice.kind), notice.durationMs);
    });
    // Puts the print button and the visible face in line with the state as it is before anything
    // has been loaded.
    refresh();
    core::runDetached(m_state->load(), kOwner);
}

ShiftDetailScreen::~ShiftDetailScreen() = default;

// Finds a shown value by the object names that addCard() and addLine() give, so a change of naming
// there has to be made here too. An unknown card, or a line that was not built, gives an empty
// string, the same as a line whose value is empty.
QString ShiftDetailScreen::lineValue(const QString &card, const QString &label) const
{
    const QWidget *owner = m_cards->findChild<QWidget *>(card);
    const QLabel *value = owner ? owner->findChild<QLabel *>(QStringLiteral("shiftDetailValue:") + label) : nullptr;
    return value ? value->text() : QString();
}

// Picks the face in a fixed order: loading wins over an error, an error over missing data, and the
// cards come last. During a reload the spinner therefore covers the old cards, which stay built
// until the next buildCards().
void ShiftDetailScreen::refresh()
{
    m_print->setVisible(m_state->canPrint());
    if (m_state->isLoading()) {
        m_faces->setCurrentIndex(DetailLoading);
    } else if (m_state->error()) {
        m_errorText->setText(*m_state->error());
        m_faces->setCurrentIndex(DetailError);
    } else if (!m_state->reports().shiftReport) {
        m_faces->setCurrentIndex(DetailEmpty);
    } else {
        buildCards();
        m_faces->setCurrentIndex(DetailCards);
    }
}

// Adds an empty card at the end of the column and returns its layout for the caller to fill. The
// card's frame is that layout's parentWidget(), which callers use as the parent of what they add.
// The cast yields a column only if cardkit::card() uses a QVBoxLayout. An empty heading adds no
// title line, as for the first card.
QVBoxLayout *ShiftDetailScreen::addCard(const QString &heading, const QString &name)
{
    QFrame *card = cardkit::card(m_cards);
    card->setObjectName(name);
    auto *column = qobject_cast<QVBoxLayout *>(card->layout());
    if (!heading.isEmpty())
        column->addWidget(detailkit::line(heading, QStringLiteral("subtitle"), card));
    m_cardsLayout->addWidget(card);
    return column;
}

// Adds a row with the label on the left and the value on the right, and returns the value's label
// so that the caller can add to it, as the payments do with a tooltip. An empty variant means
// "strong". The layout must already belong to a widget, since that widget becomes the parent of
// both labels.
QLabel *ShiftDetailScreen::addLine(
    QVBoxLayout *card, const QString &label, const QString &value, const QString &variant)
{
    QWidget *owner = card->parentWidget();
    auto *row = new QHBoxLayout;
    auto *name = detailkit::line(label, QStringLiteral("muted"), owner);
    name->setObjectName(QStringLiteral("shiftDetailLabel"));
    name->setMinimumWidth(120);
    row->addWidget(name);
    auto *shown = detailkit::line(value, variant.isEmpty() ? QStringLiteral("strong") : variant, owner);
    // The label text is part of the name, which is how lineValue() finds the value. If two rows of
    // a card share a label, it returns just one of them.
    shown->setObjectName(QStringLiteral("shiftDetailValue:") + label);
    shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    shown->setWordWrap(true);
    row->addWidget(shown, 1);
    card->addLayout(row);
    return shown;
}

// Throws away the old cards and builds them again from the state. The info and balance cards are
// always there; payments, drawer and sales appear only when their data does, so a partly loaded
// shift still shows what it has.
void ShiftDetailScreen::buildCards()
{
    // Without this, each changed signal would add a second set of cards below the first.
    listpage::clearLayout(m_cardsLayout);
    const ShiftDetailState &s = *m_state;
    const QJsonObject record = s.shiftRecord();
    const ShiftCloseFigures figures = s.figures();

    // Who, where and when.
    QVBoxLayout *info = addCard(QString(), QStringLiteral("shiftInfoCard"));
    auto *head = new QHBoxLayout;
    // The closed flag decides the icon, its colour and the status text; whether the end time and
    // the counted cash are shown depends on those values themselves.
    const bool closed = s.isClosed();
    auto *icon = new QLabel(info->parentWidget());
    icon->setPixmap(CustomIcons::materialIcon(closed ? QStringLiteral("check_circle") : QStringLiteral("schedule"), 40,
        QColor(closed ? AppTheme::kSuccess : AppTheme::kWarning)));
    head->addWidget(icon);
    auto *titles = new QVBoxLayout;
    titles->addWidget(detailkit::line(
        QStringLiteral("กะที่ ") + numberText(record.value(u"id")), QStringLiteral("headline"), info->parentWidget()));
    auto *status = detailkit::line(closed ? QStringLiteral("ปิดกะแล้ว") : QStringLiteral("กำลังทำงาน"),
        closed ? QStringLiteral("success") : QStringLiteral("warning"), info->parentWidget());
    status->setObjectName(QStringLiteral("shiftDetailStatus"));
    titles->addWidget(status);
    head->addLayout(titles, 1);
    info->addLayout(head);
    const QString user = s.text(QStringLiteral("username"));
    addLine(info, QStringLiteral("ผู้รับผิดชอบ"), user.isEmpty() ? QStringLiteral("-") : user);
    const QString terminal = s.text(QStringLiteral("pos_terminal_name"), QStringLiteral("terminal_name"));
    addLine(info, QStringLiteral("จุดขาย"), terminal.isEmpty() ? QStringLiteral("-") : terminal);
    const QDateTime start = s.startTime().value_or(core::Clock::now());
    addLine(info, QStringLiteral("เปิดกะ"), startEndText(start));
    // The closing time and the duration need an end time, so a running shift has neither line. The
    // duration is passed in seconds: from 09:00:00 to 17:30:00 is 30600.
    if (const std::optional<QDateTime> end = s.endTime()) {
        addLine(info, QStringLiteral("ปิดกะ"), startEndText(*end));
        addLine(info, QStringLiteral("ระยะเวลาดำเนินการ"), ShiftDetailState::durationText(start.secsTo(*end)));
    }
    addLine(info, QStringLiteral("ยอดขายรวม"), baht(s.totalSales()), QStringLiteral("accentStrong"));
    const QString notes = s.text(QStringLiteral("notes"));
    if (!notes.isEmpty()) {
        info->addWidget(detailkit::line(QStringLiteral("หมายเหตุ:"), QStringLiteral("strong"), info->parentWidget()));
        info->addWidget(detailkit::line(notes, QString(), info->parentWidget()));
    }

    // The balance: the figures the close screen showed.
    QVBoxLayout *balance = addCard(QStringLiteral("ยอดเงินในกะ"), QStringLiteral("shiftBalanceCard"));
    // This card shows amounts without their sign; direction is expressed only for the discrepancy
    // below.
    addLine(balance, QStringLiteral("ยอดเงินเริ่มกะ"), baht(std::abs(figures.openingAmount())), QStringLiteral("accent"));
    addLine(balance, QStringLiteral("ยอดรับเงินสด"), baht(std::abs(figures.cashTotal())), QStringLiteral("success"));
    addLine(
        balance, QStringLiteral("ยอดเงินที่ควรจะเป็น"), baht(std::abs(figures.expectedCash())), QStringLiteral("strong"));
    // No closing balance means that the cash has not been counted yet, and a note takes the place
    // of the last two lines.
    if (const std::optional<double> closing = s.closingBalance()) {
        addLine(balance, QStringLiteral("ยอดเงินปิดกะ"), baht(std::abs(*closing)), QStringLiteral("warning"));
        // Dereferenced without a check, so discrepancy() must have a value whenever
        // closingBalance() has one.
        const double off = *s.discrepancy();
        // The sign is judged on the amount in satang, not on the raw double. Zero counts as not
        // short: an exact drawer shows "+฿0.00" and a surplus of 20 shows "+฿20.00", both as
        // success, while a shortage of 20 shows "฿20.00" with no minus and is told apart by the
        // error style.
        const bool notShort = numfmt::toSatang(off) >= 0;
        addLine(balance, QStringLiteral("ยอดเงินคลาดเคลื่อน"),
            (notShort ? QStringLiteral("+") : QString()) + baht(std::abs(off)),
            notShort ? QStringLiteral("success") : QStringLiteral("errorStrong"));
    } else {
        auto *open
            = detailkit::line(QStringLiteral("ยังไม่ปิดกะ"), QStringLiteral("mutedItalic"), balance->parentWidget());
        open->setObjectName(QStringLiteral("shiftDetailNotClosed"));
        balance->addWidget(open);
    }

    // The payments by method.
    if (s.reports().paymentsReport) {
        QVBoxLayout *paid = addCard(QStringLiteral("รายการชำระเงิน"), QStringLiteral("shiftPaymentsCard"));
        const QJsonArray payments = s.payments();
        if (payments.isEmpty())
            paid->addWidget(
                detailkit::line(QStringLiteral("ยังไม่มีรายการชำระเงิน"), QStringLiteral("muted"), paid->parentWidget()), 0,
                Qt::AlignCenter);
        for (const QJsonValue &entry : payments) {
            const QJsonObject payment = entry.toObject();
            // A method name that is null, missing or not a string is shown as "ไม่ระบุ" (not
            // specified).
            const QString name = payment.value(u"method_name").isString() ? payment.value(u"method_name").toString()
                                                                          : QStringLiteral("ไม่ระบุ");
            QLabel *amount = addLine(paid, name, baht(ShiftCloseFigures::amountOf(payment.value(u"net_amount"))),
                QStringLiteral("accentStrong"));
            amount->setToolTip(numberText(payment.value(u"transaction_count")) + QStringLiteral(" รายการ"));
            paid->addWidget(detailkit::line(numberText(payment.value(u"transaction_count")) + QStringLiteral(" รายการ"),
                QStringLiteral("caption"), paid->parentWidget()));
        }
    }

    // The drawer cash.
    const QJsonObject drawer = s.reports().drawerReport.value_or(QJsonObject {});
    const QJsonArray records = drawer.value(u"records").toArray();
    if (!records.isEmpty()) {
        QVBoxLayout *moves = addCard(QStringLiteral("รายการเงินเข้าออกลิ้นชัก"), QStringLiteral("shiftDrawerCard"));
        for (const QJsonValue &entry : records) {
            const QJsonObject move = entry.toObject();
            // A movement whose operation is not a string counts as cash in. Of the strings, only
            // "in" does; any other one is shown as cash out.
            const QString operation
                = move.value(u"operation").isString() ? move.value(u"operation").toString() : QStringLiteral("in");
            const bool in = operation == u"in";
            auto *panel = new QFrame(moves->parentWidget());
            AppTheme::setVariant(
                panel, QStringLiteral("panel"), in ? QStringLiteral("success") : QStringLiteral("error"));
            auto *panelColumn = new QVBoxLayout(panel);
            auto *top = new QHBoxLayout;
            top->addWidget(detailkit::line(
                in ? QStringLiteral("เงินเข้าลิ้นชัก") : QStringLiteral("เงินออกจากลิ้นชัก"), QStringLiteral("strong"), panel));
            top->addWidget(detailkit::line(baht(ShiftCloseFigures::amountOf(move.value(u"amount"))),
                               in ? QStringLiteral("success") : QStringLiteral("errorStrong"), panel),
                0, Qt::AlignRight);
            panelColumn->addLayout(top);
            panelColumn->addWidget(detailkit::line(move.value(u"reason").toString(), QString(), panel));
            panelColumn->addWidget(detailkit::line(ShiftDetailState::recordTime(move.value(u"date_time").toString())
                    + QStringLiteral(" โดย ") + move.value(u"username").toString(),
                QStringLiteral("caption"), panel));
            moves->addWidget(panel);
        }
        const QJsonObject summary = drawer.value(u"summary").toObject();
        // The totals come from the report's own summary and are not added up from the rows above.
        // Their sign is written in front by hand, so they are expected as positive amounts in both
        // directions.
        addLine(moves, QStringLiteral("รวมเงินเข้า:"),
            QStringLiteral("+ ฿") + numfmt::formatGrouped(ShiftCloseFigures::amountOf(summary.value(u"total_in")), 2),
            QStringLiteral("success"));
        addLine(moves, QStringLiteral("รวมเงินออก:"),
            QStringLiteral("- ฿") + numfmt::formatGrouped(ShiftCloseFigures::amountOf(summary.value(u"total_out")), 2),
            QStringLiteral("errorStrong"));
        // The net figure comes from the same ShiftCloseFigures as the balance card. It is judged
        // in satang as well, with zero taking the success style.
        const double net = figures.drawerNet();
        addLine(moves, QStringLiteral("ผลต่าง (เงินเข้า - เงินออก):"), ShiftDetailState::netChangeText(net),
            numfmt::toSatang(net) >= 0 ? QStringLiteral("success") : QStringLiteral("errorStrong"));
    }

    // The sales summary.
    if (const std::optional<QJsonObject> summary = s.summary()) {
        QVBoxLayout *sales = addCard(QStringLiteral("สรุปยอดขาย"), QStringLiteral("shiftSalesCard"));
        addLine(sales, QStringLiteral("ยอดขายรวม"), baht(ShiftCloseFigures::amountOf(summary->value(u"total_sales"))),
            QStringLiteral("success"));
        addLine(sales, QStringLiteral("จำนวนบิล"),
            numberText(summary->value(u"total_transactions")) + QStringLiteral(" บิล"));
        addLine(sales, QStringLiteral("จำนวนสินค้า"), numberText(summary->value(u"total_items")) + QStringLiteral(" ชิ้น"));
        // Both refund lines hang on the amount: with a total of 0 the refund count is not shown
        // either, whatever it holds.
        const double refunds = ShiftCloseFigures::amountOf(summary->value(u"total_refunds"));
        if (refunds > 0) {
            addLine(sales, QStringLiteral("ยอดคืนเงิน"), baht(refunds), QStringLiteral("errorStrong"));
            addLine(sales, QStringLiteral("จำนวนรายการคืนเงิน"),
                numberText(summary->value(u"refund_count")) + QStringLiteral(" รายการ"), QStringLiteral("errorStrong"));
        }
    }
    // The stretch takes up the spare height, so that a few cards stay at the top at their natural
    // size.
    m_cardsLayout->addStretch(1);
}
