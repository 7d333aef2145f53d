// A back-office write left unclear outlives its form: a form closed and opened again, or the
// program started again, finds it kept on the device, sends it again under its key, and a new
// amount meanwhile is refused until the kept one is settled.
#include "write_once_office.h"

#include "../auth/auth_test_support.h"
#include "../common/named_widget.h"
#include "../common/standin_session.h"
#include "forwarding_proxy.h"
#include "providers/bookings/booking_form_state.h"
#include "providers/customers/customer_provider.h"
#include "providers/expenses/expense_form_state.h"
#include "providers/expenses/expense_list_state.h"
#include "providers/expenses/expense_provider.h"
#include "providers/sales/sales_provider.h"
#include "providers/settings/payment_method_provider.h"
#include "providers/settings/settings_provider.h"
#include "providers/shared/kept_write_settler.h"
#include "providers/shared/kept_write_text.h"
#include "providers/shifts/shift_provider.h"
#include "screens/customers/manual_points_dialog.h"
#include "services/login/auth_service.h"
#include "services/storage/pending_write_store.h"
#include "standin_server.h"
#include "widgets/form_field.h"

#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;
using authtest::run;
using Proxy = testsupport::ForwardingProxy;

namespace {

const QString kExpenseText = u"ค่าน้ำแข็ง"_s;
const QString kPointsReason = u"แต้มคืนลูกค้า"_s;

// One expense of the amount as its form saves it; true when the form said done.
bool saveExpense(const QString &amount, QString *message = nullptr)
{
    ExpenseProvider expenses;
    PaymentMethodProvider methods;
    ExpenseFormState form(expenses, methods, std::nullopt);
    authtest::runVoid(form.loadPaymentMethods());
    form.setCategory(u"other"_s);
    form.setDescription(kExpenseText);
    form.setAmountText(amount);
    const auto outcome = run(form.save());
    if (message && outcome.value)
        *message = outcome.value->message;
    return outcome.value && outcome.value->ending == ExpenseFormState::SaveEnding::saved;
}

// One adjustment of the points as its dialog, opened afresh, saves it; true when it said done.
bool savePoints(const QString &points, bool *lockedToKept = nullptr)
{
    CustomerProvider customers;
    ManualPointsDialog dialog(customers, 1);
    auto *field = testseam::named<FormField>(&dialog, u"manualPointsField"_s);
    auto *reason = testseam::named<FormField>(&dialog, u"manualReasonField"_s);
    if (!field || !reason)
        return false;
    if (lockedToKept)
        *lockedToKept = !field->isEnabled();
    if (field->isEnabled()) {
        field->setText(points);
        reason->setText(kPointsReason);
    }
    authtest::runVoid(dialog.save());
    return dialog.answer().has_value();
}

const QString kBookingCustomer = u"คุณจองห้องประชุม"_s;

// One booking of the meeting room as its form, opened afresh, saves it: "555" at ten in the
// morning, any other at two in the afternoon; true when the form said done.
bool saveBooking(const QString &which, QString *keptShown = nullptr)
{
    SettingsProvider settings;
    BookingFormState form(settings, std::nullopt);
    const auto loaded = run(form.loadResources());
    if (!loaded.value || *loaded.value || form.resources().isEmpty())
        return false;
    if (keptShown)
        *keptShown = form.keptText();
    form.chooseResource(form.resources().constFirst().id);
    form.chooseDate(QDate::currentDate().addDays(3));
    const int hour = which == u"555" ? 10 : 14;
    form.chooseStart(TimeOfDay { hour, 0 });
    form.chooseEnd(TimeOfDay { hour + 1, 0 });
    const auto outcome = run(form.save(kBookingCustomer, QString(), QString()));
    return outcome.value && outcome.value->ok;
}

} // namespace

void WriteOnceOffice::keptWriteOutlivesItsForm_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("then");
    for (const QString &kind : { u"expense"_s, u"manual points"_s, u"booking"_s }) {
        for (const QString &then : { u"form opened again"_s, u"restart"_s, u"new amount"_s, u"settled by itself"_s })
            QTest::addRow("%s, %s", qPrintable(kind), qPrintable(then)) << kind << then;
    }
}

void WriteOnceOffice::keptWriteOutlivesItsForm()
{
    QFETCH(QString, kind);
    QFETCH(QString, then);
    authtest::DeviceWorld device;
    standin::StandinServer shop;
    QVERIFY2(standintest::startAndPoint(shop, u"demo"_s), qPrintable(shop.errorString()));
    QVERIFY(!run(AuthService().login(u"demo"_s, u"admin"_s, u"admin1234"_s)).failure);
    Proxy proxy(shop.baseUrl());
    LocalModeConfig::setLocalMode(proxy.baseUrl().toString() + u"/api"_s, u"demo"_s);
    const bool expense = kind == u"expense";
    const bool booking = kind == u"booking";
    const QByteArray path = expense ? "/api/expenses" : booking ? "/api/bookings" : "/api/customers/1/points/manual";
    if (booking)
        standintest::cell(shop,
            u"INSERT INTO resources (name, resource_type, color, is_active, display_order, created_at, updated_at)"
            " VALUES ('ห้องประชุม', 'room', '#8E24AA', 1, 0, '2025-01-01T00:00:00.000Z', '2025-01-01T00:00:00.000Z')"_s);
    const auto applied = [&] {
        if (booking)
            return standintest::cell(
                shop, u"SELECT COUNT(*) FROM bookings WHERE customer_name = ?"_s, { kBookingCustomer })
                .toInt();
        if (expense)
            return standintest::cell(shop, u"SELECT COUNT(*) FROM expenses WHERE description = ?"_s, { kExpenseText })
                .toInt();
        return standintest::cell(
            shop, u"SELECT COUNT(*) FROM customer_point_history WHERE description = ?"_s, { kPointsReason })
            .toInt();
    };
    const auto save = [&](const QString &amount) {
        return booking ? saveBooking(amount) : expense ? saveExpense(amount) : savePoints(amount);
    };

    // The first save's answer is lost after the server applied it; its form is closed.
    proxy.enqueue("POST", path, Proxy::Action::dropAfterAnswer());
    QVERIFY(!save(u"555"_s));
    QCOMPARE(applied(), 1);
    const QList<PendingWrite> kept = PendingWriteStore::kept();
    QCOMPARE(kept.size(), 1);
    const QString awaiting = booking ? u"รอผลจากเซิร์ฟเวอร์: จอง คุณจองห้องประชุม"_s
        : expense                    ? u"รอผลจากเซิร์ฟเวอร์: ค่าใช้จ่าย ค่าน้ำแข็ง 555.00 บาท"_s
                  : u"รอผลจากเซิร์ฟเวอร์: ปรับแต้ม +555 แต้ม"_s;
    QVERIFY2(kept.first().awaitingText().startsWith(awaiting), qPrintable(kept.first().awaitingText()));
    if (then == u"restart" || then == u"settled by itself") {
        authtest::DeviceWorld::forgetStores();
        QVERIFY(keptwrite::startupNotice().startsWith(u"มี 1 รายการที่รอผลจากเซิร์ฟเวอร์"_s));
    }
    if (then == u"settled by itself") {
        // After the login, without a tap: still unclear at the first re-send, it stays kept and
        // shown; the next one settles it under its key.
        SalesProvider sales;
        CustomerProvider customers;
        ShiftProvider shifts;
        KeptWriteSettler settler(sales, customers, shifts);
        proxy.enqueue("POST", path, Proxy::Action::replace(504, "<html>504</html>", "text/html"));
        QCOMPARE(run(settler.settleAll()).value, 1);
        QCOMPARE(PendingWriteStore::kept().constFirst().awaitingText(), kept.first().awaitingText());
        QCOMPARE(run(settler.settleAll()).value, 0);
        QCOMPARE(applied(), 1);
        QVERIFY(save(u"30"_s));
        QCOMPARE(applied(), 2);
        return;
    }

    if (then != u"new amount") {
        // The same write from a form opened again: sent with its key, applied once.
        bool locked = false;
        QString shown;
        QVERIFY(booking   ? saveBooking(u"555"_s, &shown)
                : expense ? saveExpense(u"555"_s)
                          : savePoints(u"555"_s, &locked));
        QVERIFY(!booking || shown.startsWith(awaiting));
        QVERIFY(expense || booking || locked);
        QCOMPARE(applied(), 1);
        QVERIFY(PendingWriteStore::kept().isEmpty());
        return;
    }
    // Another amount is refused while the kept one waits; it is settled where it is shown, and
    // then the new amount is a write of its own.
    if (booking) {
        QVERIFY(!saveBooking(u"30"_s));
        SettingsProvider settings;
        BookingFormState form(settings, std::nullopt);
        QVERIFY(form.keptText().startsWith(awaiting));
        QVERIFY(run(form.resendKept()).value->ok);
        QVERIFY(form.keptText().isEmpty());
    } else if (expense) {
        QString refused;
        QVERIFY(!saveExpense(u"30"_s, &refused));
        QCOMPARE(refused, PendingWriteStore::keptFirstText());
        ExpenseProvider expenses;
        ExpenseListState list(expenses);
        QCOMPARE(list.keptText(), kept.first().awaitingText());
        QVERIFY(run(list.resendKept()).value->ok);
        QVERIFY(list.keptText().isEmpty());
    } else {
        CustomerProvider customers;
        const auto refused = authtest::runVoid(customers.adjustPointsKept(1, kPointsReason, 30));
        QCOMPARE(refused.failureText(), PendingWriteStore::keptFirstText());
        QVERIFY(!authtest::runVoid(customers.resendKeptPoints(1)).failure);
    }
    QCOMPARE(applied(), 1);
    QVERIFY(save(u"30"_s));
    QCOMPARE(applied(), 2);
    QVERIFY(PendingWriteStore::kept().isEmpty());
}
