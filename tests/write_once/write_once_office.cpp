// The back office's writes through a proxy in front of the stand-in shop, each through the state
// object its screen shows: the answer lost after the server applied it (dropped with the
// connection, on a connection kept alive, or replaced by a gateway's 504) leaves the form locked,
// and the user's retry ends applied once with the form saying done. Confirmations are retried
// from a form opened again, as a manager would.
#include "write_once_office.h"

#include "../auth/auth_test_support.h"
#include "forwarding_proxy.h"
#include "office_write.h"
#include "providers/bookings/booking_form_state.h"
#include "providers/expenses/expense_form_state.h"
#include "providers/products/product_provider.h"
#include "providers/projects/project_provider.h"
#include "providers/purchasing/purchase_order_detail_state.h"
#include "providers/purchasing/purchase_order_provider.h"
#include "providers/purchasing/supplier_form_state.h"
#include "providers/purchasing/supplier_provider.h"
#include "providers/requisitions/requisition_detail_state.h"
#include "providers/requisitions/requisition_form_state.h"
#include "providers/requisitions/requisition_provider.h"
#include "providers/settings/payment_method_provider.h"
#include "providers/settings/settings_provider.h"
#include "providers/stock/stock_adjustment_form_state.h"
#include "providers/stock/stock_adjustment_provider.h"
#include "providers/stock/stock_location_provider.h"
#include "providers/stock/stock_transfer_form_state.h"
#include "providers/stock/stock_transfer_provider.h"
#include "providers/workers/worker_provider.h"
#include "resource_sql.h"
#include "services/login/auth_service.h"
#include "standin_server.h"

#include <QBuffer>
#include <QImage>
#include <QMetaEnum>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Proxy = testsupport::ForwardingProxy;
using Case = WriteOnceOffice::Case;

qint64 defaultLocation(const standin::StandinServer &shop)
{
    return standintest::cell(shop, u"SELECT id FROM stock_locations WHERE is_default = 1"_s).toLongLong();
}

// Puts the location straight into the database as a non-default one, so defaultLocation() keeps
// its answer. The id is read back by name, so the name must not be in use already.
qint64 addLocation(const standin::StandinServer &shop, const QString &name)
{
    const QString now = standin::ResourceSql::nowText();
    standintest::cell(shop,
        u"INSERT INTO stock_locations (name, is_default, is_active, created_at, updated_at) VALUES (?, 0, 1, ?, ?)"_s,
        { name, now, now });
    return standintest::cell(shop, u"SELECT id FROM stock_locations WHERE name = ?"_s, { name }).toLongLong();
}

// A product with no stock row at the location counts as 0. The COALESCE around the subquery turns
// the missing row into a value, which a location just added needs.
double stockAt(const standin::StandinServer &shop, qint64 location, qint64 product)
{
    return standintest::cell(shop,
        u"SELECT COALESCE((SELECT quantity FROM location_stock WHERE stock_location_id = ? AND product_id = ?), 0)"_s,
        { location, product })
        .toDouble();
}

// An expense of 45.50, with a receipt photo (a multipart body) or without.
class ExpenseWrite final : public OfficeWrite
{
public:
    ExpenseWrite(const standin::StandinServer &shop, bool withReceipt)
        : OfficeWrite(shop)
        , m_withReceipt(withReceipt)
    {
    }
    // Succeeds only when loading left a payment method chosen, so that a form that could not be
    // saved shows up here and not as a lost answer.
    QCoro::Task<bool> prepare() override
    {
        co_await m_form.loadPaymentMethods();
        m_form.setCategory(u"other"_s);
        m_form.setDescription(kText);
        m_form.setAmountText(u"45.50"_s);
        if (m_withReceipt) {
            // A small picture is encoded in memory and handed over as bytes, so the row needs no
            // file on disk.
            QImage photo(8, 8, QImage::Format_RGB32);
            photo.fill(Qt::white);
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            photo.save(&buffer, "PNG");
            m_form.setReceipt(PickedFile { u"bill.png"_s, QString(), png });
        }
        co_return m_form.paymentMethodId().has_value();
    }
    QByteArray path() const override { return "/api/expenses"; }
    QCoro::Task<bool> act() override
    {
        const ExpenseFormState::SaveOutcome outcome = co_await m_form.save();
        co_return outcome.ending == ExpenseFormState::SaveEnding::saved;
    }
    // Finds the expense by its text, so expenses already in the shop are not counted. The text
    // must be one that no other expense uses.
    int applied() const override { return count(u"SELECT COUNT(*) FROM expenses WHERE description = ?"_s, { kText }); }
    // Asks the same form object that sent the write, which also makes the second act() a retry
    // from a form that was never closed.
    bool isLockedUntilSettled() override { return m_form.isLocked(); }

private:
    static inline const QString kText = u"น้ำแข็งส่งครั้งเดียว"_s;
    bool m_withReceipt = false;
    // The two providers are declared before the form because it is built from them: members are
    // constructed in this order and destroyed in reverse.
    ExpenseProvider m_expenses;
    PaymentMethodProvider m_methods;
    ExpenseFormState m_form { m_expenses, m_methods, std::nullopt };
};

// Needs no prepare() of its own, since the form has nothing to load before it can be saved.
class SupplierWrite final : public OfficeWrite
{
public:
    using OfficeWrite::OfficeWrite;
    QByteArray path() const override { return "/api/suppliers"; }
    QCoro::Task<bool> act() override
    {
        // The fields are built afresh for each try but with the same values, so the retry carries
        // the same supplier as the write that went unanswered.
        SupplierFormState::Fields fields = SupplierFormState::initialFields(std::nullopt);
        fields.name = kName;
        const SupplierFormState::SaveOutcome outcome = co_await m_form.save(fields);
        co_return outcome.ending == SupplierFormState::SaveEnding::saved;
    }
    int applied() const override { return count(u"SELECT COUNT(*) FROM suppliers WHERE name = ?"_s, { kName }); }
    bool isLockedUntilSettled() override { return m_form.isLocked(); }

private:
    static inline const QString kName = u"ผู้จำหน่ายครั้งเดียว"_s;
    SupplierProvider m_suppliers;
    SupplierFormState m_form { m_suppliers, std::nullopt };
};

// The holders a requisition form and its detail use.
struct RequisitionHolders
{
    ProjectProvider projects;
    WorkerProvider workers;
    StockLocationProvider locations;
    ProductProvider products;
    RequisitionProvider requisitions;
    // Hands over the providers held here rather than new ones, so this struct has to outlive each
    // form made from it.
    RequisitionFormState::Holders all() { return { projects, workers, locations, products, requisitions }; }
};

// Two packs of six from the default location, to be given back.
void fillRequisition(RequisitionFormState &form)
{
    form.setType(2);
    // Two packs at 6.0 pieces each move 2 x 6 = 12 pieces of product 1.
    // RequisitionMoveWrite::applied() divides by that 12 and reads the stock of that product, so
    // change them together.
    form.addRow(RequisitionRow { 1, u"น้ำดื่ม 600 มล."_s, 2, u"แพ็ค 6"_s, 6.0 });
}

class RequisitionCreateWrite final : public OfficeWrite
{
public:
    // The form is filled here because its row is given in full and needs no loading; prepare() is
    // left with taking the baseline.
    explicit RequisitionCreateWrite(const standin::StandinServer &shop)
        : OfficeWrite(shop)
    {
        fillRequisition(m_form);
    }
    QCoro::Task<bool> prepare() override
    {
        // The requisition carries no text of its own to search for, so it is counted as the rise
        // over the number found here.
        m_before = count(u"SELECT COUNT(*) FROM requisitions"_s);
        co_return true;
    }
    QByteArray path() const override { return "/api/requisitions"; }
    QCoro::Task<bool> act() override
    {
        const Outcome outcome = co_await m_form.save(QString());
        co_return outcome.ok;
    }
    int applied() const override { return count(u"SELECT COUNT(*) FROM requisitions"_s) - m_before; }
    bool isLockedUntilSettled() override { return m_form.isLocked(); }

private:
    RequisitionHolders m_holders;
    RequisitionFormState m_form { m_holders.all(), std::nullopt };
    int m_before = 0;
};

// A returnable requisition of two packs of six, approved (which takes them from the default
// location), or approved first and then given back (which brings them back).
class RequisitionMoveWrite final : public OfficeWrite
{
public:
    using Action = RequisitionDetailState::Action;
    RequisitionMoveWrite(const standin::StandinServer &shop, Action action)
        : OfficeWrite(shop)
        , m_action(action)
    {
    }
    // Creates the requisition through its form, reads it back and opens its detail. For a return
    // it also approves it first. The test spoils an answer only after this has finished, so these
    // writes get their normal answers.
    QCoro::Task<bool> prepare() override
    {
        RequisitionFormState form(m_holders.all(), std::nullopt);
        fillRequisition(form);
        const Outcome saved = co_await form.save(QString());
        // The highest id is the requisition just saved, as nothing else creates one meanwhile. A
        // failed save is caught by the check below, before the detail is built.
        m_id = count(u"SELECT MAX(id) FROM requisitions"_s);
        co_await m_holders.requisitions.loadRequisitionById(m_id);
        if (!saved.ok || !m_holders.requisitions.currentRequisition())
            co_return false;
        m_detail = std::make_unique<RequisitionDetailState>(
            m_holders.requisitions, *m_holders.requisitions.currentRequisition());
        const std::optional<QString> loadFailure = co_await m_detail->load();
        if (loadFailure)
            co_return false;
        // Only an approved requisition can be given back. The detail is loaded again after the
        // approval and must then offer the return.
        if (m_action == Action::giveBack) {
            const ClosingOutcome approved = co_await m_detail->run(Action::approve);
            const std::optional<QString> reloadFailure = co_await m_detail->load();
            if (!approved.ok || reloadFailure || !m_detail->allows(Action::giveBack))
                co_return false;
        }
        // Taken last, so for a return the 12 pieces the approval took are already gone and only
        // their coming back is measured.
        m_before = defaultStock();
        co_return true;
    }
    QByteArray path() const override
    {
        // Contains the id found in prepare(), so the path is right only after that has run.
        return "/api/requisitions/" + QByteArray::number(m_id) + (m_action == Action::approve ? "/approve" : "/return");
    }
    // The detail reads the requisition again after a failed move: moved, it shows it so.
    QCoro::Task<bool> act() override
    {
        const ClosingOutcome outcome = co_await m_detail->run(m_action);
        const QString moved = m_action == Action::approve ? u"approved"_s : u"returned"_s;
        // Done is accepted from the outcome or from the status the detail shows. The first try can
        // therefore succeed although its answer was lost, and the test then makes no second one.
        co_return outcome.ok || m_detail->requisition().status == moved;
    }
    int applied() const override
    {
        // Approving lowers the stock and returning raises it, so the subtraction is turned round
        // to give a positive number for either. From 100 to 88 on approval gives 12 / 12 = 1;
        // applied twice, 24 / 12 would give 2.
        const double moved = m_action == Action::approve ? m_before - defaultStock() : defaultStock() - m_before;
        return int(moved / 12);
    }

private:
    double defaultStock() const
    {
        return standintest::cell(m_shop,
            u"SELECT quantity FROM location_stock WHERE product_id = 1 AND stock_location_id ="
            " (SELECT id FROM stock_locations WHERE is_default = 1 ORDER BY id LIMIT 1)"_s)
            .toDouble();
    }
    Action m_action;
    RequisitionHolders m_holders;
    // Empty until prepare() has a loaded requisition to build it from, so act() must not run
    // before that.
    std::unique_ptr<RequisitionDetailState> m_detail;
    int m_id = 0;
    double m_before = 0;
};

class BookingWrite final : public OfficeWrite
{
public:
    using OfficeWrite::OfficeWrite;
    QCoro::Task<bool> prepare() override
    {
        // Makes sure the shop has a bookable room, because the form can only choose among
        // resources it has loaded.
        standintest::cell(m_shop,
            u"INSERT INTO resources (name, resource_type, color, is_active, display_order, created_at, updated_at)"
            " VALUES ('ห้องประชุมครั้งเดียว', 'room', '#8E24AA', 1, 0, '2025-01-01T00:00:00.000Z',"
            " '2025-01-01T00:00:00.000Z')"_s);
        const std::optional<QString> failure = co_await m_form.loadResources();
        // A value in failure means the load went wrong. The list is checked as well, since taking
        // the first element of an empty one is not allowed.
        if (failure || m_form.resources().isEmpty())
            co_return false;
        m_form.chooseResource(m_form.resources().constFirst().id);
        // Counted from today, so the slot lies in the future on whatever day the test runs.
        m_form.chooseDate(QDate::currentDate().addDays(3));
        m_form.chooseStart(TimeOfDay { 10, 0 });
        m_form.chooseEnd(TimeOfDay { 11, 0 });
        co_return true;
    }
    QByteArray path() const override { return "/api/bookings"; }
    QCoro::Task<bool> act() override
    {
        const Outcome outcome = co_await m_form.save(kCustomer, QString(), QString());
        co_return outcome.ok;
    }
    int applied() const override
    {
        // Counted by the customer's name, which is the one thing that marks this booking, so the
        // name must not occur in another.
        return count(u"SELECT COUNT(*) FROM bookings WHERE customer_name = ?"_s, { kCustomer });
    }
    bool isLockedUntilSettled() override { return m_form.isLocked(); }

private:
    static inline const QString kCustomer = u"คุณจองครั้งเดียว"_s;
    SettingsProvider m_settings;
    BookingFormState m_form { m_settings, std::nullopt };
};

// The stock holders the stock document forms share.
struct StockHolders
{
    StockLocationProvider locations;
    ProductProvider products;
};

// A saved count sheet of one product counted 7 at the default location, confirmed again from the
// same form, or from a form opened on it for each try (which shows the sheet as the server has it).
class CountSheetWrite final : public OfficeWrite
{
public:
    CountSheetWrite(const standin::StandinServer &shop, bool reopened)
        : OfficeWrite(shop)
        , m_reopened(reopened)
    {
    }
    // One form creates and saves the sheet, and a second one is opened on the saved id. The
    // confirmation thus starts from a document the server already holds.
    QCoro::Task<bool> prepare() override
    {
        StockAdjustmentFormState draft(m_adjustments, m_stock.locations, m_stock.products, std::nullopt);
        co_await draft.open();
        draft.chooseLocation(defaultLocation(m_shop));
        const ClosingOutcome added = co_await draft.addProduct(1);
        // Gives up only when the product was not added, a message says why and there is no sheet.
        // Otherwise it goes on, and the save below decides.
        if (!added.ok && !added.message.isEmpty() && !draft.adjustment())
            co_return false;
        // Row 0 is the product just added, the only one on the sheet.
        draft.saveCount(0, u"7"_s);
        const ClosingOutcome saved = co_await draft.save();
        m_id = count(u"SELECT MAX(id) FROM stock_adjustments"_s);
        // Without any sheet the MAX(id) query has nothing to give, so an id that is not positive
        // counts as a failed save.
        if (!saved.ok || m_id <= 0)
            co_return false;
        m_form = std::make_unique<StockAdjustmentFormState>(m_adjustments, m_stock.locations, m_stock.products, m_id);
        co_await m_form->open();
        // The sheet must still be unconfirmed, otherwise applied() would start at 1.
        co_return !m_form->isConfirmed();
    }
    QByteArray path() const override { return "/api/stock-adjustments/" + QByteArray::number(m_id) + "/confirm"; }
    QCoro::Task<bool> act() override
    {
        // A reopened form reads the sheet from the server first. After a lost answer the second
        // try finds it confirmed and is done without sending anything; on the first try it is
        // still a draft and goes on to confirm.
        if (m_reopened) {
            m_form
                = std::make_unique<StockAdjustmentFormState>(m_adjustments, m_stock.locations, m_stock.products, m_id);
            co_await m_form->open();
            if (m_form->isConfirmed())
                co_return true;
        }
        const ClosingOutcome outcome = co_await m_form->confirm();
        co_return outcome.ok && m_form->isConfirmed();
    }
    int applied() const override
    {
        // A sheet is a single row, so this is 0 while it is a draft and 1 once it is confirmed.
        return count(u"SELECT COUNT(*) FROM stock_adjustments WHERE id = ? AND status = 'confirmed'"_s, { m_id });
    }

private:
    StockAdjustmentProvider m_adjustments;
    StockHolders m_stock;
    std::unique_ptr<StockAdjustmentFormState> m_form;
    qint64 m_id = 0;
    bool m_reopened = false;
};

// A draft transfer of two pieces to a second location, confirmed from a form opened on it for each try.
class TransferWrite final : public OfficeWrite
{
public:
    using OfficeWrite::OfficeWrite;
    QCoro::Task<bool> prepare() override
    {
        // A location of its own starts without stock, so what lies there later can only have come
        // from this transfer.
        m_destination = addLocation(m_shop, u"คลังครั้งเดียว"_s);
        const std::optional<QString> number = co_await m_transfers.getNextTransferNumber();
        CreateStockTransferRequest request;
        // The fallback number lets the draft be created even when no next number could be fetched.
        request.transferNumber = number.value_or(u"TRF-ONCE"_s);
        request.fromLocationId = defaultLocation(m_shop);
        request.toLocationId = m_destination;
        StockTransferItemRequest line;
        line.productId = 1;
        line.quantity = 2;
        request.items = { line };
        // Created through the provider instead of a form; if it fails, m_transfer stays empty and
        // the row stops in preparation.
        m_transfer = co_await m_transfers.createStockTransfer(request);
        co_return m_transfer.has_value();
    }
    QByteArray path() const override
    {
        return "/api/stock-transfers/" + QByteArray::number(m_transfer ? m_transfer->id : 0) + "/confirm";
    }
    QCoro::Task<bool> act() override
    {
        // Each try gets a new form that is gone when act() returns, so knowledge of the unanswered
        // confirmation has to survive outside the form for the retry to settle it.
        StockTransferFormState form(m_transfers, m_stock.locations, m_stock.products, m_transfer);
        co_await form.open();
        const ClosingOutcome outcome = co_await form.confirm();
        co_return outcome.ok;
    }
    // Each confirmation brings 2 pieces: 2 / 2 = 1 when applied once, 4 / 2 = 2 if it were applied
    // again.
    int applied() const override { return int(stockAt(m_shop, m_destination, 1) / 2); }
    // A form opened on the draft takes no change while its confirmation is unanswered.
    bool isLockedUntilSettled() override
    {
        // The form is deliberately asked without open(), so the lock must already hold when it is
        // constructed, before anything is loaded.
        StockTransferFormState form(m_transfers, m_stock.locations, m_stock.products, m_transfer);
        return form.isLocked() && !form.canEdit();
    }

private:
    StockTransferProvider m_transfers;
    StockHolders m_stock;
    std::optional<StockTransfer> m_transfer;
    qint64 m_destination = 0;
};

// The demo's draft order 2, confirmed from its detail.
class PurchaseOrderConfirmWrite final : public OfficeWrite
{
public:
    using OfficeWrite::OfficeWrite;
    QCoro::Task<bool> prepare() override
    {
        const PurchaseOrder order = co_await m_detail.open(kOrder);
        // The order has to be a draft still, since a confirmed one would already count as applied.
        co_return order.status == u"draft";
    }
    QByteArray path() const override { return "/api/purchase-orders/" + QByteArray::number(kOrder) + "/confirm"; }
    QCoro::Task<bool> act() override
    {
        // Both tries use the detail opened in prepare(), as a user pressing confirm again on the
        // same screen.
        const ThrownOutcome outcome = co_await m_detail.state->confirm();
        co_return outcome.ok;
    }
    int applied() const override
    {
        return count(u"SELECT COUNT(*) FROM purchase_orders WHERE id = ? AND status = 'confirmed'"_s, { kOrder });
    }

private:
    static constexpr qint64 kOrder = 2;
    OrderDetail m_detail;
};

// Maps the kind in a row's name to its write. The texts must match those in the data function
// exactly; a kind not listed here is passed on to goodsAndMoneyWrite().
std::unique_ptr<OfficeWrite> officeWrite(const QString &kind, const standin::StandinServer &shop)
{
    if (kind == u"expense")
        return std::make_unique<ExpenseWrite>(shop, false);
    if (kind == u"expense with a receipt photo")
        return std::make_unique<ExpenseWrite>(shop, true);
    if (kind == u"supplier")
        return std::make_unique<SupplierWrite>(shop);
    if (kind == u"requisition create")
        return std::make_unique<RequisitionCreateWrite>(shop);
    if (kind == u"requisition approve")
        return std::make_unique<RequisitionMoveWrite>(shop, RequisitionDetailState::Action::approve);
    if (kind == u"requisition return")
        return std::make_unique<RequisitionMoveWrite>(shop, RequisitionDetailState::Action::giveBack);
    if (kind == u"booking")
        return std::make_unique<BookingWrite>(shop);
    if (kind == u"count sheet confirm")
        return std::make_unique<CountSheetWrite>(shop, false);
    if (kind == u"count sheet confirm, form opened again")
        return std::make_unique<CountSheetWrite>(shop, true);
    if (kind == u"transfer confirm")
        return std::make_unique<TransferWrite>(shop);
    if (kind == u"purchase order confirm")
        return std::make_unique<PurchaseOrderConfirmWrite>(shop);
    return goodsAndMoneyWrite(kind, shop);
}

} // namespace

// Crosses each kind with each value of Case, then adds the rows in which the server ignores keys.
// The cases are read from the enum's meta data, so a value added to Case gets its rows without a
// change here.
void WriteOnceOffice::lostAnswerThenRetryAppliesOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Case>("writeCase");
    // A server that ignores the key answers the resent confirmation "already confirmed" (409): the
    // form holds an unanswered confirmation, so it reads the document again and shows it confirmed.
    QTest::addColumn<bool>("keysIgnored");
    const QStringList kinds { u"expense"_s, u"expense with a receipt photo"_s, u"supplier"_s, u"requisition create"_s,
        u"requisition approve"_s, u"requisition return"_s, u"booking"_s, u"count sheet confirm"_s,
        u"count sheet confirm, form opened again"_s, u"transfer confirm"_s, u"purchase order create"_s,
        u"purchase order create, form opened again"_s, u"purchase order confirm"_s, u"goods receipt"_s, u"refund"_s,
        u"manual points"_s, u"counting confirm"_s };
    const QMetaEnum cases = QMetaEnum::fromType<Case>();
    for (const QString &kind : kinds) {
        // Goes by index but stores cases.value(c), because an enum value need not equal its
        // position.
        for (int c = 0; c < cases.keyCount(); ++c)
            QTest::addRow("%s, %s", qPrintable(kind), cases.key(c)) << kind << Case(cases.value(c)) << false;
    }
    for (const QString &kind : { u"count sheet confirm"_s, u"transfer confirm"_s })
        QTest::addRow("%s, answer dropped, keys ignored", qPrintable(kind)) << kind << Case::AnswerDropped << true;
}

// Prepares the write undisturbed, lets the server apply the first try while its answer is lost,
// and then tries again if the form does not say done. The applied count must be 0, 1 and still 1
// at those three points.
void WriteOnceOffice::lostAnswerThenRetryAppliesOnce()
{
    QFETCH(QString, kind);
    QFETCH(Case, writeCase);
    QFETCH(bool, keysIgnored);
    authtest::DeviceWorld device;
    standin::StandinOptions options;
    // The options go into the server's constructor, so they have to be set before it is made.
    options.demoPurchasing = true;
    options.demoCounting = true;
    standin::StandinServer shop(options);
    QVERIFY2(standintest::startAndPoint(shop, u"demo"_s), qPrintable(shop.errorString()));
    // Logs in while the program still points at the shop itself; the proxy is put in between only
    // afterwards and sees none of the login.
    QVERIFY(!authtest::run(AuthService().login(u"demo"_s, u"admin"_s, u"admin1234"_s)).failure);
    Proxy proxy(shop.baseUrl());
    // Kept alive, the connection the form's loads used is still open when the write goes out on it.
    proxy.setKeepAlive(writeCase == Case::KeepAliveClosed);
    LocalModeConfig::setLocalMode(proxy.baseUrl().toString() + u"/api"_s, u"demo"_s);

    // Created once the address points at the proxy, so that both the loads and the write pass
    // through it. Declared after the shop, it is also destroyed before the server it reads from.
    const std::unique_ptr<OfficeWrite> write = officeWrite(kind, shop);
    QVERIFY(write);
    // A task that ends without a value counts as not prepared.
    QVERIFY(authtest::run(write->prepare()).value.value_or(false));
    QCOMPARE(write->applied(), 0);
    // Set only now, so that the writes made during preparation still had their keys honoured.
    shop.idempotentWrites().setIgnoreKeys(keysIgnored);
    // Queued after prepare() because several paths contain an id that is known only then, and
    // because preparation sends posts of its own that must not use up the action.
    proxy.enqueue("POST", write->path(),
        writeCase == Case::GatewayTimeout
            ? Proxy::Action::replace(504, R"({"success":false,"error":"Gateway Timeout"})")
            : Proxy::Action::dropAfterAnswer());
    const bool first = authtest::run(write->act()).value.value_or(false);
    // Exactly one post was answered, so the first try did reach the server and the lost answer is
    // the one under test.
    QCOMPARE(proxy.answeredCount("POST", write->path()), 1);
    QCOMPARE(write->applied(), 1);
    // A form may already say done by reading the document again. If not, it must be locked,
    // because a changed form would send a different write while the first may have been applied.
    QVERIFY2(first || write->isLockedUntilSettled(), "the form takes changes while its write is unclear");
    // The user tries again while the form does not say done; the server applies nothing more.
    const bool done = first || authtest::run(write->act()).value.value_or(false);
    QVERIFY2(done, "the form does not say the write is done");
    // The second try must add nothing, whether the server recognised the key, refused with a 409
    // or was not asked to write again.
    QCOMPARE(write->applied(), 1);
}
