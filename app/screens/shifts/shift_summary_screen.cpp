/*
 * Shows the figures of one shift, compares the cash counted by the user with the expected cash,
 * and closes the shift. The constructor builds the closing card once and schedules _loadReports(),
 * whose result lands in m_reports; rebuildCards() then makes the info, payments and drawer cards
 * anew from it. Amounts that depend on both the shift and the reports come from figures(), which
 * is computed afresh on each call, so nothing derived is cached. Typing a count runs
 * refreshClosingCard(), and the close button runs _closeShift(), which sends the count, hands over
 * the summary and resets navigation to "/shift-open".
 */
#include "screens/shifts/shift_summary_screen.h"

#include "core/clock.h"

#include "core/app_scope.h"
#include "core/console_log.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/settings/settings_provider.h"
#include "providers/shifts/shift_close_state.h"
#include "providers/shifts/shift_form_rules.h"
#include "providers/shifts/shift_provider.h"
#include "theme/app_theme.h"
#include "utils/date_time.h"
#include "utils/number_format.h"
#include "widgets/barcode_keyboard_widget.h"
#include "widgets/busy_indicator.h"
#include "widgets/form_field.h"
#include "widgets/page_scaffold.h"
#include "widgets/shift_widgets.h"

#include <QFrame>
#include <QGridLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

const core::Logger kLog { QStringLiteral("ShiftSummaryScreen") };
// The leading space belongs to the suffix, so it can be appended directly to a formatted amount.
const QString kBaht = QStringLiteral(" บาท");

QString moneyBaht(double value)
{
    return shifttext::money(value) + kBaht;
}

// The fallback is used for a missing key, a null, a value that is not a string and an empty string
// alike. A payment without "method_name", for instance, is listed as "ไม่ระบุ".
QString textOf(const QJsonValue &value, const QString &fallback)
{
    return value.isString() && !value.toString().isEmpty() ? value.toString() : fallback;
}

// Reads amounts through the same function that ShiftCloseFigures offers, so the tables and the
// calculated figures interpret a JSON value in the same way.
double numberOf(const QJsonObject &object, const QString &key)
{
    return ShiftCloseFigures::amountOf(object.value(key));
}

// "#0.0" and "%".
QString percent(double share)
{
    // The share is not multiplied by 100 here, so it must already be a percentage: 62.5 becomes
    // "62.5%", whereas 0.625 would not.
    return numfmt::formatFixed(share, 1) + u'%';
}

// Wrapping is switched off so that a table text breaks only at newlines it contains, as in the
// two-line column headings. Amount columns pass `right` to line up their digits.
QLabel *cell(const QString &text, QWidget *parent, const QString &variant = QString(), bool right = false)
{
    QLabel *label = shiftui::label(text, variant, parent);
    label->setWordWrap(false);
    if (right)
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

// The providers are kept as references and must therefore outlive the screen, while the shift is
// an own copy that later changes in ShiftProvider do not reach.
ShiftSummaryScreen::ShiftSummaryScreen(core::AppScope &scope, Shift shift, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_shifts(scope.get<ShiftProvider>())
    , m_settings(scope.get<SettingsProvider>())
    , m_shift(std::move(shift))
{
    setObjectName(QStringLiteral("ShiftSummaryScreen"));
    PageScaffold *scaffold = PageScaffold::fill(this, QStringLiteral("สรุปยอดกะ"));

    m_pages = new QStackedWidget(scaffold->body());
    scaffold->bodyLayout()->addWidget(m_pages);
    m_loadingPage = new QWidget(m_pages);
    auto *loading = new QVBoxLayout(m_loadingPage);
    loading->addWidget(new BusyIndicator(QColor(AppTheme::kPrimary), 40, m_loadingPage), 0, Qt::AlignCenter);
    // The loading page has to be added first and the scrolling content second: rebuildCards()
    // selects them by index, 0 and 1.
    m_pages->addWidget(m_loadingPage);

    const PageScaffold::Column formColumn = PageScaffold::scrollingColumn(m_pages);
    QScrollArea *scroll = formColumn.scroll;
    m_content = formColumn.content;
    m_content->setObjectName(QStringLiteral("shiftSummaryContent"));
    m_cards = formColumn.layout;
    m_pages->addWidget(scroll);

    // The closing card is built once, ahead of rebuildCards(), which refreshes its labels and
    // would otherwise meet null pointers. The stretch after it keeps the cards at the top when the
    // page is taller than they are.
    m_cards->addWidget(buildClosingCard());
    m_cards->addStretch(1);
    rebuildCards();
    // The zero timer holds the loading back until control returns to the event loop, by which time
    // the constructor is done and openForCurrentShift() has pushed the page. With `this` as
    // context the call is dropped if the screen is gone by then.
    QTimer::singleShot(0, this, [this] { core::runDetached(_loadReports(), kLog.className()); });
}

ShiftSummaryScreen::~ShiftSummaryScreen() = default;

// Returns null when there is no current shift, after telling the user, and also when `from` has no
// navigator. Otherwise the result is the page just pushed.
ShiftSummaryScreen *ShiftSummaryScreen::openForCurrentShift(core::AppScope &scope, QWidget *from)
{
    const std::optional<Shift> shift = scope.get<ShiftProvider>().currentShift();
    if (!shift) {
        core::showSnack(from, QStringLiteral("ไม่พบข้อมูลกะที่เปิดอยู่"), core::SnackBarHost::Kind::Error, 4000);
        return nullptr;
    }
    core::Navigator *nav = core::Navigator::of(from);
    // Checked before the screen is created, because a screen without a parent would have no owner
    // if it could not be pushed.
    if (!nav)
        return nullptr;
    auto *screen = new ShiftSummaryScreen(scope, *shift);
    nav->push(screen, core::RouteSettings { QStringLiteral("/shift-summary"), {} });
    return screen;
}

// Fetches the reports and rebuilds the cards whatever the outcome. An empty failure text means
// success; on failure m_reports keeps its former content and the text goes to the log and a snack
// bar.
QCoro::Task<void> ShiftSummaryScreen::_loadReports()
{
    // Leaving the page during the request destroys the screen, so the pointer is checked after the
    // wait before any member is used.
    const QPointer<ShiftSummaryScreen> alive(this);
    m_loading = true;
    m_pages->setCurrentWidget(m_loadingPage);
    const qint64 id = m_shift.id;
    const ShiftCloseState::Loaded loaded = co_await ShiftCloseState::loadReports(m_shifts, id);
    if (!alive)
        co_return;
    // Must be cleared before rebuildCards(), which reads the flag to decide between the loading
    // page and the content.
    m_loading = false;
    const QString &failure = loaded.failure;
    if (failure.isEmpty()) {
        m_reports = loaded.reports;
    } else {
        kLog.given(QStringLiteral("🔴 Error loading reports: ") + failure);
        core::showSnack(this, QStringLiteral("ไม่สามารถโหลดข้อมูลได้: ") + failure, core::SnackBarHost::Kind::Error);
    }
    rebuildCards();
}

// Replaces the report-dependent cards as one block and leaves the closing card alone, so a count
// already typed and its field survive a reload.
void ShiftSummaryScreen::rebuildCards()
{
    // Deleting the container takes its cards with it and removes it from the layout; on the first
    // call the pointer is null and nothing happens. The drawer card was one of its children, so
    // m_drawerCard is reset too and does not dangle.
    delete m_dataCards;
    m_drawerCard = nullptr;
    // Assigned before the builders run, since they use m_dataCards as the parent of their cards.
    m_dataCards = new QWidget(m_content);
    auto *column = new QVBoxLayout(m_dataCards);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppTheme::kGapLarge);
    column->addWidget(buildInfoCard());
    column->addWidget(buildPaymentsCard());
    if (QFrame *drawer = buildDrawerCard())
        column->addWidget(m_drawerCard = drawer);
    // Index 0 puts the block back above the closing card, which the constructor added earlier.
    m_cards->insertWidget(0, m_dataCards);
    // The expected cash depends on the reports as well, so the closing card has to follow whenever
    // they may have changed.
    refreshClosingCard();
    m_pages->setCurrentIndex(m_loading ? 0 : 1);
}

// Shows a placeholder line as long as there is no shift report. With one, its own values come
// first and those of m_shift fill the gaps.
QFrame *ShiftSummaryScreen::buildInfoCard()
{
    QFrame *card = shiftui::card(QStringLiteral("shiftInfoCard"), m_dataCards);
    QVBoxLayout *column = shiftui::column(card);
    column->addWidget(shiftui::heading(QStringLiteral("info"), QStringLiteral("สรุปข้อมูลกะ"), card));
    if (!m_reports.shiftReport) {
        column->addWidget(shiftui::label(QStringLiteral("กำลังโหลดข้อมูล..."), QStringLiteral("muted"), card));
        return card;
    }
    const QJsonObject &report = *m_reports.shiftReport;
    const QDateTime started = datetime::parseIso(report.value(QStringLiteral("started_at")).toString());
    const ShiftCloseFigures figures = this->figures();
    // Three steps of fallback: the name in the report, then the one stored with the shift, then
    // "N/A".
    column->addWidget(shiftui::row(QStringLiteral("จุดขาย:"),
        textOf(report.value(QStringLiteral("terminal_name")), m_shift.posTerminalName.value_or(QStringLiteral("N/A"))),
        card));
    // A missing or unreadable "started_at" gives an invalid date, and the start time of the shift
    // is shown in its place.
    column->addWidget(shiftui::row(
        QStringLiteral("เปิดกะ:"), shifttext::dateTime(started.isValid() ? started : m_shift.startTime), card));
    column->addWidget(shiftui::row(QStringLiteral("ผู้รับผิดชอบ:"),
        textOf(report.value(QStringLiteral("username")), m_shift.username.value_or(QStringLiteral("N/A"))), card));
    column->addWidget(shiftui::row(QStringLiteral("ยอดเงินเปิดกะ:"), moneyBaht(figures.openingAmount()), card));
    column->addWidget(shiftui::row(QStringLiteral("ยอดขายรวม:"), moneyBaht(figures.salesTotal()), card));
    const QJsonValue hours = report.value(QStringLiteral("duration_hours"));
    // The row is left out for a missing or null duration. A number is written with up to 15
    // significant digits and no trailing zeros, so 7.5 gives "7.5", 8 gives "8" and
    // 0.30000000000000004 gives "0.3"; a value of another type is shown as text.
    if (!hours.isUndefined() && !hours.isNull())
        column->addWidget(shiftui::row(QStringLiteral("ระยะเวลาทำงาน:"),
            (hours.isDouble() ? QString::number(hours.toDouble(), 'g', 15) : hours.toVariant().toString())
                + QStringLiteral(" ชั่วโมง"),
            card));
    return card;
}

// An empty object stands in for an absent report, so no separate branch is needed: the payments
// array is then empty too, and the card ends with the "no sales yet" line.
QFrame *ShiftSummaryScreen::buildPaymentsCard()
{
    QFrame *card = shiftui::card(QStringLiteral("paymentsCard"), m_dataCards);
    QVBoxLayout *column = shiftui::column(card);
    column->addWidget(shiftui::heading(QStringLiteral("payments"), QStringLiteral("วิธีการชำระเงิน"), card));
    const QJsonObject report = m_reports.paymentsReport.value_or(QJsonObject());
    const QJsonObject summary = report.value(QStringLiteral("summary")).toObject();

    auto *totals = new QFrame(card);
    AppTheme::setVariant(totals, QStringLiteral("panel"), QStringLiteral("info"));
    auto *totalsColumn = new QVBoxLayout(totals);
    // JSON numbers arrive as doubles; the cast to an integer makes a count of 12.0 read "12".
    totalsColumn->addWidget(shiftui::row(QStringLiteral("ยอดขายรวม: ")
            + QString::number(qint64(numberOf(summary, QStringLiteral("total_transactions"))))
            + QStringLiteral(" รายการ"),
        moneyBaht(numberOf(summary, QStringLiteral("total_amount"))), totals));
    totalsColumn->addWidget(shiftui::row(QStringLiteral("เงินที่รับมาทั้งหมด:"),
        moneyBaht(numberOf(summary, QStringLiteral("total_received_amount"))), totals, nullptr,
        QStringLiteral("success")));
    totalsColumn->addWidget(shiftui::row(QStringLiteral("เงินทอนทั้งหมด:"),
        moneyBaht(numberOf(summary, QStringLiteral("total_change_amount"))), totals, nullptr,
        QStringLiteral("warning")));
    const double refunds = numberOf(summary, QStringLiteral("total_refund_amount"));
    // The cancelled-bills row appears only when there is something to show, unlike the other
    // totals, which are listed even at zero.
    if (refunds != 0)
        totalsColumn->addWidget(
            shiftui::row(QStringLiteral("ยอดยกเลิกบิล:"), moneyBaht(refunds), totals, nullptr, QStringLiteral("error")));
    totalsColumn->addWidget(shiftui::label(QString(), QStringLiteral("divider"), totals));
    totalsColumn->addWidget(shiftui::row(QStringLiteral("เงินสดที่เก็บได้จริง:"),
        moneyBaht(numberOf(summary, QStringLiteral("net_cash_collected"))), totals, nullptr,
        QStringLiteral("valueStrong")));
    column->addWidget(totals);

    const QJsonArray payments = report.value(QStringLiteral("payments")).toArray();
    // The shares are worked out over the whole array, hidden payments included, so the list must
    // hold one entry per payment in the same order.
    const QList<double> shares = ShiftCloseFigures::paymentShares(payments);
    auto *table = new QWidget(card);
    table->setObjectName(QStringLiteral("paymentsTable"));
    auto *grid = new QGridLayout(table);
    const QStringList headings { QStringLiteral("วิธีการชำระ"), QStringLiteral("จำนวน\nบิล"),
        QStringLiteral("เงินที่รับ\n(บาท)"), QStringLiteral("ยกเลิก\n(บาท)"), QStringLiteral("สุทธิ\n(บาท)"),
        QStringLiteral("%") };
    for (int c = 0; c < headings.size(); ++c)
        grid->addWidget(cell(headings.at(c), table, QStringLiteral("strong"), c > 0), 0, c);
    // Row 0 holds the headings. The counter advances only for payments that are shown, which lets
    // the value 1 after the loop mean that none were.
    int row = 1;
    // Two positions run side by side: `at` indexes the array and the shares, `row` the grid. If
    // the second of three payments is hidden, the third lands in grid row 2 but still takes
    // shares.at(2).
    for (qsizetype at = 0; at < payments.size(); ++at) {
        const QJsonObject payment = payments.at(at).toObject();
        if (!ShiftCloseFigures::paymentShown(payment))
            continue;
        const double sales = numberOf(payment, QStringLiteral("sales_amount"));
        const double count = numberOf(payment, QStringLiteral("transaction_count"));
        const double refund = numberOf(payment, QStringLiteral("refund_amount"));
        grid->addWidget(
            cell(textOf(payment.value(QStringLiteral("method_name")), QStringLiteral("ไม่ระบุ")), table), row, 0);
        grid->addWidget(cell(QString::number(qint64(count)), table, QString(), true), row, 1);
        grid->addWidget(cell(shifttext::money(sales), table, QString(), true), row, 2);
        // A zero refund is drawn as a faint dash so that real refunds, in the error tone, stand
        // out.
        grid->addWidget(refund == 0 ? cell(QStringLiteral("-"), table, QStringLiteral("hint"), true)
                                    : cell(shifttext::money(refund), table, QStringLiteral("error"), true),
            row, 3);
        grid->addWidget(
            cell(shifttext::money(numberOf(payment, QStringLiteral("net_amount"))), table, QString(), true), row, 4);
        grid->addWidget(cell(percent(shares.at(at)), table, QString(), true), row, 5);
        ++row;
    }
    if (row == 1) {
        // The table is already a child of the card although no layout holds it yet; it must be
        // deleted, or it would show up unplaced on top of the card.
        delete table;
        column->addWidget(shiftui::label(QStringLiteral("ยังไม่มีรายการขายในกะนี้"), QStringLiteral("mutedItalic"), card));
    } else {
        column->addWidget(table);
    }
    return card;
}

// Returns null when there is no drawer report or it has no records; rebuildCards() then adds no
// card and m_drawerCard stays null.
QFrame *ShiftSummaryScreen::buildDrawerCard()
{
    if (!m_reports.drawerReport)
        return nullptr;
    const QJsonArray records = m_reports.drawerReport->value(QStringLiteral("records")).toArray();
    if (records.isEmpty())
        return nullptr;
    QFrame *card = shiftui::card(QStringLiteral("drawerCashCard"), m_dataCards);
    QVBoxLayout *column = shiftui::column(card);
    column->addWidget(
        shiftui::heading(QStringLiteral("account_balance_wallet"), QStringLiteral("รายการเงินเข้าออกลิ้นชัก"), card));
    auto *table = new QWidget(card);
    auto *grid = new QGridLayout(table);
    // The first three columns get a minimum width and the last one takes the remaining space, as
    // reasons vary most in length.
    grid->setColumnMinimumWidth(0, 90);
    grid->setColumnMinimumWidth(1, 80);
    grid->setColumnMinimumWidth(2, 100);
    grid->setColumnStretch(3, 1);
    grid->addWidget(cell(QStringLiteral("เวลา"), table, QStringLiteral("strong")), 0, 0);
    grid->addWidget(cell(QStringLiteral("ประเภท"), table, QStringLiteral("strong")), 0, 1);
    grid->addWidget(cell(QStringLiteral("จำนวน"), table, QStringLiteral("strong"), true), 0, 2);
    grid->addWidget(cell(QStringLiteral("เหตุผล"), table, QStringLiteral("strong")), 0, 3);
    int row = 1;
    for (const QJsonValue &entry : records) {
        const QJsonObject record = entry.toObject();
        const QJsonValue time = record.value(QStringLiteral("date_time"));
        const QDateTime parsed = datetime::parseIso(time.toString());
        // A readable time is converted to the shop's time zone and cut to the clock time. Anything
        // else is shown as it came, so the record keeps some indication of when it happened.
        const QString timeText = parsed.isValid() ? core::Clock::inShop(parsed).toString(QStringLiteral("HH:mm:ss"))
                                                  : time.toVariant().toString();
        const QJsonValue operation = record.value(QStringLiteral("operation"));
        // A record with no operation, or a null one, counts as money in. Of the values present
        // only the exact string "in" does; a different one is shown as money out.
        const bool in = operation.isUndefined() || operation.isNull() || operation == QJsonValue(QStringLiteral("in"));
        const QString tone = in ? QStringLiteral("success") : QStringLiteral("error");
        grid->addWidget(cell(timeText, table), row, 0);
        grid->addWidget(cell(in ? QStringLiteral("+ เข้า") : QStringLiteral("- ออก"), table, tone), row, 1);
        grid->addWidget(cell(shifttext::money(numberOf(record, QStringLiteral("amount"))), table, tone, true), row, 2);
        QLabel *reason = shiftui::label(record.value(QStringLiteral("reason")).toString(), QString(), table);
        // Long reasons are limited to two text lines so one record cannot stretch the table: a
        // line spacing of 18 allows 36 pixels.
        reason->setMaximumHeight(reason->fontMetrics().lineSpacing() * 2);
        grid->addWidget(reason, row, 3);
        ++row;
    }
    column->addWidget(table);

    const QJsonObject summary = m_reports.drawerReport->value(QStringLiteral("summary")).toObject();
    // The totals below are taken from the report's summary and are not added up from the rows
    // above.
    const double net = numberOf(summary, QStringLiteral("net_change"));
    column->addWidget(shiftui::row(QStringLiteral("รวมเงินเข้า:"),
        QStringLiteral("+ ") + moneyBaht(numberOf(summary, QStringLiteral("total_in"))), card, nullptr,
        QStringLiteral("success")));
    // The minus sign is written here, so "total_out" is expected as a positive amount. For the net
    // below, the sign comes from the value itself, and zero counts as success.
    column->addWidget(shiftui::row(QStringLiteral("รวมเงินออก:"),
        QStringLiteral("- ") + moneyBaht(numberOf(summary, QStringLiteral("total_out"))), card, nullptr,
        QStringLiteral("error")));
    column->addWidget(shiftui::label(QString(), QStringLiteral("divider"), card));
    column->addWidget(shiftui::row(QStringLiteral("ผลต่าง (เข้า-ออก):"), shifttext::signedMoney(net, true) + kBaht, card,
        nullptr, net >= 0 ? QStringLiteral("success") : QStringLiteral("error")));
    return card;
}

// The card hangs on m_content, not on m_dataCards, and so outlives a rebuild. Its amounts start
// empty: shiftui::row() hands back the value labels through the pointer arguments, and
// refreshClosingCard() fills them in.
QFrame *ShiftSummaryScreen::buildClosingCard()
{
    QFrame *card = shiftui::card(QStringLiteral("closingCard"), m_content);
    QVBoxLayout *column = shiftui::column(card);
    column->addWidget(shiftui::heading(QStringLiteral("lock"), QStringLiteral("ปิดกะ"), card));

    auto *expected = new QFrame(card);
    expected->setObjectName(QStringLiteral("expectedCashBox"));
    AppTheme::setVariant(expected, QStringLiteral("panel"), QStringLiteral("info"));
    auto *box = new QVBoxLayout(expected);
    box->addWidget(shiftui::label(QStringLiteral("💰 การคำนวณเงินสดที่คาดหวัง"), QStringLiteral("strong"), expected));
    box->addWidget(shiftui::row(QStringLiteral("เงินเปิดกะ:"), QString(), expected, &m_openingValue));
    box->addWidget(shiftui::row(
        QStringLiteral("เงินสดที่เก็บได้จริง (เฉพาะ Cash):"), QString(), expected, &m_cashValue, QStringLiteral("success")));
    // The whole row is kept as well as its value label, because refreshClosingCard() hides caption
    // and amount together when the drawer movements cancel out.
    m_drawerNetRow = shiftui::row(QStringLiteral("เงินเข้าออกลิ้นชัก (สุทธิ):"), QString(), expected, &m_drawerNetValue);
    m_drawerNetRow->setObjectName(QStringLiteral("drawerNetRow"));
    box->addWidget(m_drawerNetRow);
    box->addWidget(shiftui::label(QString(), QStringLiteral("divider"), expected));
    box->addWidget(shiftui::row(
        QStringLiteral("เงินสดที่คาดหวัง:"), QString(), expected, &m_expectedValue, QStringLiteral("valueStrong")));
    m_expectedValue->setObjectName(QStringLiteral("expectedCashValue"));
    column->addWidget(expected);

    m_counted = new FormField(FormField::Kind::Text, QStringLiteral("ยอดเงินสดที่นับได้จริง (บาท)"), card);
    m_counted->setObjectName(QStringLiteral("countedCashField"));
    m_counted->setIcon(QStringLiteral("payments"));
    m_counted->setNote(QStringLiteral("กรุณานับเงินสดในลิ้นชักและกรอกยอดที่นับได้"));
    m_counted->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The cash count is typed in one go: "1269" is money, never a scanned code.
    BarcodeKeyboardWidget::keepKeysFrom(m_counted->lineEdit());
    m_counted->setRule(&shiftrules::closingAmountError);
    // The slot also uses the difference panel, which is created further down, so the field's text
    // must not be set before those widgets exist.
    connect(m_counted->lineEdit(), &QLineEdit::textChanged, this, &ShiftSummaryScreen::refreshClosingCard);
    column->addWidget(m_counted);

    m_differencePanel = new QFrame(card);
    m_differencePanel->setObjectName(QStringLiteral("differencePanel"));
    auto *panel = new QVBoxLayout(m_differencePanel);
    m_differenceText = shiftui::label(QString(), QStringLiteral("strong"), m_differencePanel);
    m_differenceText->setObjectName(QStringLiteral("differenceText"));
    panel->addWidget(m_differenceText);
    column->addWidget(m_differencePanel);

    m_closeButton = new QPushButton(QStringLiteral("ปิดกะ"), card);
    m_closeButton->setObjectName(QStringLiteral("closeShiftButton"));
    m_closeButton->setMinimumHeight(AppTheme::kProminentButtonHeight);
    AppTheme::setVariant(m_closeButton, QStringLiteral("danger"));
    connect(m_closeButton, &QPushButton::clicked, this, [this] { core::runDetached(_closeShift(), kLog.className()); });
    column->addWidget(m_closeButton);
    return card;
}

// Runs after a rebuild and on each change of the counted text. It needs the labels of
// buildClosingCard() but copes with reports that are not loaded yet, since figures() accepts them
// in that state.
void ShiftSummaryScreen::refreshClosingCard()
{
    const ShiftCloseFigures figures = this->figures();
    m_openingValue->setText(moneyBaht(figures.openingAmount()));
    m_cashValue->setText(moneyBaht(figures.cashTotal()));
    // Compared in whole satang, a hundredth of a baht, so that rounding residue does not bring up
    // the row: 0.1 + 0.2 - 0.3 leaves about 0.00000000000000006 as a double, which is 0 satang.
    m_drawerNetRow->setVisible(numfmt::toSatang(figures.drawerNet()) != 0);
    m_drawerNetValue->setText(shifttext::signedMoney(figures.drawerNet(), true) + kBaht);
    AppTheme::setVariant(
        m_drawerNetValue, figures.drawerNet() >= 0 ? QStringLiteral("success") : QStringLiteral("error"));
    m_expectedValue->setText(moneyBaht(figures.expectedCash()));

    const QString text = m_counted->value();
    // An empty field means that nothing has been counted yet, which differs from a counted 0: the
    // first hides the panel, the second compares 0 with the expected cash.
    m_differencePanel->setVisible(!text.isEmpty());
    if (text.isEmpty())
        return;
    // Text that cannot be read as an amount is compared as 0 while typing. Closing with it is a
    // separate matter, decided by validate() in _closeShift().
    const double counted = shiftrules::parseAmount(text).value_or(0.0);
    m_differenceText->setText(shifttext::balanceText(figures, counted));
    switch (figures.balanceOf(counted)) {
    case ShiftCloseFigures::Balance::matches:
        AppTheme::setVariant(m_differencePanel, QStringLiteral("panel"), QStringLiteral("success"));
        break;
    // The enumerator ends in an underscore because `short` is a C++ keyword. A shortage gets the
    // error tone, a surplus the milder warning tone.
    case ShiftCloseFigures::Balance::short_:
        AppTheme::setVariant(m_differencePanel, QStringLiteral("panel"), QStringLiteral("error"));
        break;
    case ShiftCloseFigures::Balance::over:
        AppTheme::setVariant(m_differencePanel, QStringLiteral("panel"), QStringLiteral("warning"));
        break;
    }
}

// Changes the flag, the button and its label in one step. The idle label repeats the one given in
// buildClosingCard(), so the two texts have to be changed together.
void ShiftSummaryScreen::setClosing(bool closing)
{
    m_closing = closing;
    m_closeButton->setEnabled(!closing);
    m_closeButton->setText(closing ? QStringLiteral("กำลังปิดกะ...") : QStringLiteral("ปิดกะ"));
}

QCoro::Task<void> ShiftSummaryScreen::_closeShift()
{
    // The flag stops a second close while one is under way, and validate() stops a count that
    // breaks the field's rule before anything is sent.
    if (m_closing || !m_counted->validate())
        co_return;
    setClosing(true);
    // Read once and kept in the coroutine, so the close request and the summary carry the same
    // amount even if the field is edited during the wait.
    const double counted = shiftrules::parseAmount(m_counted->value()).value_or(0.0);
    const QPointer<ShiftSummaryScreen> alive(this);
    const QString failure = co_await ShiftCloseState::closeShift(m_shifts, m_shift.id, counted);
    // The page may be gone once the request returns; in that case neither the summary nor the
    // navigation below takes place.
    if (!alive)
        co_return;
    // Done before the result is examined, so that after a failure the button is usable again with
    // the typed count still in the field.
    setClosing(false);
    if (!failure.isEmpty()) {
        kLog.given(QStringLiteral("🔴 Error closing shift: ") + failure);
        core::showSnack(this, QStringLiteral("ไม่สามารถปิดกะได้: ") + failure, core::SnackBarHost::Kind::Error);
        co_return;
    }
    // The message is shown while this page is still in the widget tree, from which showSnack() is
    // given its starting point.
    core::showSnack(this, QStringLiteral("ปิดกะสำเร็จ"), core::SnackBarHost::Kind::Success, 4000);
    // The report is written now, from what this page loaded; the sending goes on without the page.
    ShiftCloseState::sendSummary(m_settings, m_shift, m_reports, counted);
    // Has to stay the last step: it removes the pages of the navigator, this one among them, so
    // the members must have been used before it, as sendSummary() does.
    if (auto *nav = core::Navigator::of(this))
        nav->removeAllAndPush(QStringLiteral("/shift-open"));
}
