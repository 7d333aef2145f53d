// The counting pages in the whole program's window against the stand-in shop: the quantity
// dialog's fields and total; a manager starts a count from the list, scans a product twice (the
// second count adds to the first), is told of an unknown code, is stopped by an empty name and
// saves the draft, which the list then shows; a saved counting with a line of 2.5 reopens with
// it; a counting that cannot be loaded offers a retry; a draft is deleted after the question.
// Then the whole flow: a count taken with the scanner and saved, reopened, compared with the
// pending goods receipt and confirmed, the stock risen in the counter's stock view, the document
// shown as linked, and a second confirmation refused and told.
#include "../auth/auth_test_support.h"
#include "../common/named_widget.h"
#include "../common/pdf_pages.h"
#include "../common/question_buttons.h"
#include "../common/screen_host.h"
#include "../common/standin_session.h"
#include "../common/whole_program.h"
#include "providers/counting/counting_provider.h"
#include "providers/counting/document_provider.h"
#include "screens/counting/counting_comparison_dialog.h"
#include "screens/counting/counting_form_screen.h"
#include "screens/counting/counting_list_screen.h"
#include "screens/counting/counting_quantity_dialog.h"
#include "screens/counting/document_detail_screen.h"
#include "screens/counting/document_list_screen.h"
#include "screens/counting/document_selection_dialog.h"
#include "screens/selling/stock_view_dialog.h"
#include "standin_server.h"
#include "widgets/barcode_keyboard_widget.h"
#include "widgets/dialogs/pdf_save_dialog.h"
#include "widgets/form_field.h"
#include "widgets/question_dialog.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

using programtest::shownDialog;
using programtest::textOf;

namespace {

// Upper bound in milliseconds for the waits below. They poll and go on as soon as their condition
// holds, so the large value costs time only when a check is about to fail.
constexpr int kWait = 20000;

// A packaging of twelve pieces of product 1. The id is left to the caller because the dialog names
// its widgets after it: id 7 gives the field "countingField_7".
ProductPackaging dozen(qint64 id)
{
    ProductPackaging unit;
    unit.id = id;
    unit.productId = 1;
    unit.name = u"โหล"_s;
    unit.quantityPerPackage = 12;
    return unit;
}

// The quantity dialog's widgets of the base unit (no packaging) or of a packaging, by their names.
QString countingKeyName(std::optional<qint64> packagingId)
{
    // The last part of a widget's name: packaging 7 gives "7", no packaging gives "base". The
    // fields and the plus and minus buttons share it, so one id reaches all the widgets of a unit.
    return packagingId ? QString::number(*packagingId) : u"base"_s;
}

QLineEdit *countField(const QWidget *dialog, std::optional<qint64> packagingId)
{
    return testseam::named<QLineEdit>(dialog, u"countingField_"_s + countingKeyName(packagingId));
}

QPushButton *countButton(const QWidget *dialog, const QString &prefix, std::optional<qint64> packagingId)
{
    return testseam::named<QPushButton>(dialog, prefix + countingKeyName(packagingId));
}

// The cards of a list or dialog, by their object name, in the order they are shown.
QList<QFrame *> cardsIn(const QWidget *root, const QString &name)
{
    // The search goes through the whole subtree and takes hidden frames too, so the size of the
    // result says how many cards exist and not how many can be seen.
    return root->findChildren<QFrame *>(name);
}

// Selecting first lets the first key replace the old text; without it a 5 typed into a field
// holding "0" would be added to that text. The keys arrive as real key events, so the field treats
// them as a user's input.
void typeCount(QLineEdit *field, const QString &text)
{
    field->selectAll();
    QTest::keyClicks(field, text);
}

} // namespace

class TstCountingScreens final : public QObject
{
    Q_OBJECT

private:
    using Program = programtest::Program;
    // Owned here and replaced for each test. The Program objects are locals of the tests, so they
    // are gone before cleanup() stops the shop they talk to.
    std::unique_ptr<standin::StandinServer> m_shop;

    // Reads one value straight from the shop's database, so a check of what was stored does not
    // rest on what the screens show. The values fill the question marks in their order.
    QVariant cell(const QString &sql, const QVariantList &values = {})
    {
        return standintest::cell(*m_shop, sql, values);
    }
    // Waits for the form and for its save button to be visible, and gives null when the time runs
    // out. A form that failed to load shows its retry instead, so the button stands for a form
    // ready to work with.
    CountingFormScreen *openForm(Program &program)
    {
        CountingFormScreen *form = nullptr;
        if (!QTest::qWaitFor(
                [&] {
                    // Looked up afresh in each round: the page changes while the navigator works,
                    // and there may be no page at that moment.
                    form = program.page() ? program.page()->findChild<CountingFormScreen *>() : nullptr;
                    return form && form->isVisible()
                        && testseam::named<QPushButton>(form, u"countingSaveButton"_s)->isVisible();
                },
                kWait))
            return nullptr;
        return form;
    }
    // The counting list once it shows that many cards; null when it does not come to that.
    CountingListScreen *listShowing(Program &program, int cards)
    {
        CountingListScreen *list = nullptr;
        QTest::qWaitFor(
            [&] {
                list = program.page() ? program.page()->findChild<CountingListScreen *>() : nullptr;
                return list && list->isVisible() && cardsIn(list, u"countingCard"_s).size() == cards;
            },
            kWait);
        // Checked once more because the wait may have ended by running out of time, with a list
        // that holds another number of cards.
        return list && cardsIn(list, u"countingCard"_s).size() == cards ? list : nullptr;
    }
    // Waits for the dialog because it opens some time after the scan or click that asks for it.
    // Null after the time limit, which the callers check before they type into it.
    CountingQuantityDialog *quantityDialog(Program &program)
    {
        CountingQuantityDialog *dialog = nullptr;
        QTest::qWaitFor(
            [&] { return (dialog = shownDialog<CountingQuantityDialog>(program.window)) != nullptr; }, kWait);
        return dialog;
    }
    // Types a code as the scanner does, after the pause that ends what was typed before (the
    // listener sees the keys typed into the dialogs too), and waits for the pause after it.
    void scan(CountingFormScreen *form, const QString &code)
    {
        auto *wedge = testseam::named<BarcodeKeyboardWidget>(form, u"wedge"_s);
        QVERIFY(wedge);
        QTRY_VERIFY_WITH_TIMEOUT(wedge->listener().isIdle(), kWait);
        // The keys go to the form and no Enter follows them; the pause waited for on the next line
        // is what ends the code.
        QTest::keyClicks(form, code);
        QTRY_VERIFY_WITH_TIMEOUT(wedge->listener().isIdle(), kWait);
    }

private Q_SLOTS:
    void initTestCase() { screentest::applyLook(); }
    void init()
    {
        standin::StandinOptions options;
        // The tests lean on this demo data: two countings, one of them a draft with two lines, the
        // goods receipt GR-0001 and the delivery note DN-0001.
        options.demoCounting = true;
        m_shop = std::make_unique<standin::StandinServer>(options);
        // When the shop does not start, the failure here makes Qt Test skip the test itself, and
        // the shop's own error text goes into the report.
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
    }
    void cleanup() { m_shop.reset(); }

    // Tries the dialog alone, without the program or a sign-in: first for a product not yet
    // counted, with a packaging of twelve, then for a line that already holds 2.5. The dialogs are
    // not opened; their widgets are driven directly.
    void quantityDialogFields()
    {
        // Declared before the dialogs, which have it as their parent. Locals are destroyed in
        // reverse order, so each dialog leaves its parent before the host goes and is not deleted
        // twice.
        QWidget host;
        host.resize(1280, 800);
        CountingQuantityDialog fresh(u"น้ำดื่ม"_s, u"885000"_s, { dozen(7) }, std::nullopt, false, &host);
        QCOMPARE(countField(&fresh, std::nullopt)->text(), u"0"_s);
        auto *totalLabel = testseam::named<QLabel>(&fresh, u"countingQuantityTotal"_s);
        QVERIFY(totalLabel);
        QCOMPARE(totalLabel->text(), u"0 ชิ้น"_s);
        // There is no saved line to remove yet, so the delete button does not exist at all, rather
        // than being hidden.
        QVERIFY(!testseam::named<QPushButton>(&fresh, u"countingQuantityDelete"_s));
        QVERIFY(fresh.findChild<QLabel *>(u"countingQuantityCaption"_s));
        typeCount(countField(&fresh, std::nullopt), u"5"_s);
        typeCount(countField(&fresh, 7), u"2"_s);
        // The total is in pieces: 5 single ones and 2 packages of 12 make 5 + 24 = 29.
        QCOMPARE(totalLabel->text(), u"29 ชิ้น"_s);
        // A pasted text keeps its leading number.
        countField(&fresh, std::nullopt)->setText(u"12a3"_s);
        QCOMPARE(countField(&fresh, std::nullopt)->text(), u"12"_s);
        countField(&fresh, std::nullopt)->setText(u"1.2.3"_s);
        // The text is cut at the second point, so "1.2.3" becomes 1.2 and not 1.23.
        QCOMPARE(countField(&fresh, std::nullopt)->text(), u"1.2"_s);
        typeCount(countField(&fresh, std::nullopt), u"2.5"_s);
        QTest::mouseClick(countButton(&fresh, u"countingPlus_"_s, std::nullopt), Qt::LeftButton);
        // The plus button goes to whole numbers. A plain step from 2.5 would give 3.5, and
        // dropping the fraction first would give 3; the expected 4 has the half rounded up.
        QCOMPARE(countField(&fresh, std::nullopt)->text(), u"4"_s);
        typeCount(countField(&fresh, std::nullopt), u"0"_s);
        QTest::mouseClick(countButton(&fresh, u"countingMinus_"_s, std::nullopt), Qt::LeftButton);
        // Minus stops at zero, so a count cannot become negative by the button.
        QCOMPARE(countField(&fresh, std::nullopt)->text(), u"0"_s);
        auto *saveButton = testseam::named<QPushButton>(&fresh, u"countingQuantitySave"_s);
        QVERIFY(saveButton);
        QTest::mouseClick(saveButton, Qt::LeftButton);
        // The base unit stands at 0 and is left out of the answer instead of being returned as a
        // zero entry. The packaging keeps its number of packages, 2, and is not turned into 24
        // pieces.
        QCOMPARE(fresh.answer()->quantities, (CountingCacheItem::Quantities { { 7, 2.0 } }));

        CountingCacheItem line;
        line.productId = 1;
        // A line counted in the base unit, which has no packaging id, with a fraction that the
        // dialog has to keep.
        line.quantities = { { std::nullopt, 2.5 } };
        CountingQuantityDialog edited(u"น้ำดื่ม"_s, std::nullopt, {}, line, true, &host);
        QVERIFY(testseam::named<QPushButton>(&edited, u"countingQuantityDelete"_s));
        QVERIFY(!edited.findChild<QLabel *>(u"countingQuantityCaption"_s));
        QCOMPARE(countField(&edited, std::nullopt)->text(), u"2.5"_s);
        auto *editedSaveButton = testseam::named<QPushButton>(&edited, u"countingQuantitySave"_s);
        QVERIFY(editedSaveButton);
        QTest::mouseClick(editedSaveButton, Qt::LeftButton);
        // Saving without a change gives back 2.5 exactly: neither the text in the field nor
        // reading it back rounds the quantity. The whole-number step belongs to the plus button
        // alone.
        QCOMPARE(edited.answer()->quantities, (CountingCacheItem::Quantities { { std::nullopt, 2.5 } }));
    }

    void managerCountsWithTheScanner()
    {
        authtest::DeviceWorld office;
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        Program program;
        programtest::logIn(program, u"manager"_s, u"manager1234"_s);
        // A failed check inside logIn() returns from that function only. Without this test the
        // rest would run on a program that is not signed in.
        if (QTest::currentTestFailed())
            return;
        // Takes the lowest id among the matching products, so the same one is chosen each time. No
        // match would give 0, and the barcode read with it would be empty.
        const qint64 product = cell(u"SELECT id FROM products WHERE product_type = 1 AND is_active = 1"
                                    " AND barcode IS NOT NULL ORDER BY id"_s)
                                   .toLongLong();
        const QString barcode = cell(u"SELECT barcode FROM products WHERE id = ?"_s, { product }).toString();
        // The catalogue the scanner looks codes up in is stored on the device after the sign-in.

        program.app->navigator().pushNamed(u"/countings"_s);
        // The two demo countings; the list has to show three once the new draft is saved.
        CountingListScreen *list = listShowing(program, 2);
        QVERIFY(list);
        auto *newButton = testseam::named<QPushButton>(list, u"countingNewButton"_s);
        QVERIFY(newButton);
        QTest::mouseClick(newButton, Qt::LeftButton);
        CountingFormScreen *form = openForm(program);
        QVERIFY(form);
        auto *nameField = testseam::named<FormField>(form, u"countingNameField"_s);
        QVERIFY(nameField);
        // A new form comes with a name already proposed; only its fixed beginning is compared.
        QVERIFY(nameField->value().startsWith(u"การนับสินค้า "_s));
        // The form fills the device's catalogue, which the codes are looked up in.
        QTRY_VERIFY_WITH_TIMEOUT(CountingFormState::productForCode(barcode), kWait);

        scan(form, barcode);
        CountingQuantityDialog *dialog = quantityDialog(program);
        QVERIFY(dialog);
        typeCount(countField(dialog, std::nullopt), u"2"_s);
        auto *saveButton = testseam::named<QPushButton>(dialog, u"countingQuantitySave"_s);
        QVERIFY(saveButton);
        QTest::mouseClick(saveButton, Qt::LeftButton);
        auto *countLabel = testseam::named<QLabel>(form, u"countingLineCount"_s);
        QVERIFY(countLabel);
        QTRY_COMPARE_WITH_TIMEOUT(countLabel->text(), u"1 รายการ"_s, kWait);
        // The first dialog must be gone before the second scan, or the next wait could find the
        // old one and type into it.
        QTRY_VERIFY_WITH_TIMEOUT(!shownDialog<CountingQuantityDialog>(program.window), kWait);
        scan(form, barcode);
        // The second dialog starts at 0, not at the 2 already counted: what is typed is an amount
        // to add. Waiting for the "0" also makes sure that the new dialog is the one found.
        QTRY_VERIFY_WITH_TIMEOUT((dialog = shownDialog<CountingQuantityDialog>(program.window))
                && countField(dialog, std::nullopt)->text() == u"0"_s,
            kWait);
        typeCount(countField(dialog, std::nullopt), u"3"_s);
        saveButton = testseam::named<QPushButton>(dialog, u"countingQuantitySave"_s);
        QVERIFY(saveButton);
        QTest::mouseClick(saveButton, Qt::LeftButton);
        CountingProvider &holder = program.scope().get<CountingProvider>();
        // 2 from the first scan and 3 from the second give 5 in the provider's cache. The size
        // check after it shows that they were joined in one line and not kept as two.
        QTRY_COMPARE_WITH_TIMEOUT(holder.cache()->items.first().totalBaseQuantity(), 5.0, kWait);
        QCOMPARE(holder.cache()->items.size(), 1);

        scan(form, u"NOPE-0000"_s);
        // An unknown code opens no dialog to fill in; the message repeats the code as it was
        // scanned.
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), u"ไม่พบสินค้าบาร์โค้ด: NOPE-0000"_s, kWait);

        // With an empty name the save stops at the field's error text and the form stays open, so
        // the same form can be saved after a name is entered.
        nameField->lineEdit()->clear();
        auto *formSaveButton = testseam::named<QPushButton>(form, u"countingSaveButton"_s);
        QVERIFY(formSaveButton);
        QTest::mouseClick(formSaveButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(nameField->errorText(), std::optional<QString>(u"กรุณากรอกชื่อการนับ"_s), kWait);
        nameField->lineEdit()->setText(u"นับหน้าร้านเช้า"_s);
        formSaveButton = testseam::named<QPushButton>(form, u"countingSaveButton"_s);
        QVERIFY(formSaveButton);
        QTest::mouseClick(formSaveButton, Qt::LeftButton);
        // The program goes back to the list by itself after saving. Waiting for the third card
        // also waits for the save, so the message and the database can be read right after it.
        QVERIFY((list = listShowing(program, 3)));
        QCOMPARE(program.snackText(), u"บันทึกแบบร่างสำเร็จ"_s);
        const qint64 saved = cell(u"SELECT id FROM stock_counts WHERE counting_name = 'นับหน้าร้านเช้า'"_s).toLongLong();
        QCOMPARE(cell(u"SELECT qty FROM stock_count_items WHERE counting_id = ?"_s, { saved }).toDouble(), 5.0);
        // A finished save clears the provider's cache, so the next counting does not start with
        // these lines.
        QVERIFY(!holder.cache());
        program.screenshot(u"counting_list"_s);
    }

    // Follows a quantity of 2.5 from the database through the form and the dialog and back again
    // without a change, then opens a counting that does not exist to see the error and its retry.
    void savedCountingReopensAndFailedLoadRetries()
    {
        authtest::DeviceWorld office;
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        const qint64 draft = cell(u"SELECT id FROM stock_counts WHERE status = 1"_s).toLongLong();
        QSqlQuery query(m_shop->database());
        // Written before the program starts, so the form loads the changed value. All lines of the
        // draft get 2.5, so it does not matter which of them the table shows first.
        QVERIFY(query.exec(u"UPDATE stock_count_items SET qty = 2.5 WHERE counting_id = %1"_s.arg(draft)));
        Program program;
        programtest::logIn(program, u"manager"_s, u"manager1234"_s);
        if (QTest::currentTestFailed())
            return;
        program.app->navigator().pushNamed(u"/counting_form"_s, QVariantMap { { u"counting_id"_s, draft } });
        CountingFormScreen *form = openForm(program);
        QVERIFY(form);
        CountingProvider &holder = program.scope().get<CountingProvider>();
        // Opening the form by the counting's id loads its two saved lines into the provider's
        // cache, the same place where scanned lines are gathered.
        QCOMPARE(holder.cache()->items.size(), 2);
        auto *linesView = testseam::named<QTableView>(form, u"countingLines"_s);
        QVERIFY(linesView);
        const QModelIndex first = linesView->model()->index(0, 0);
        linesView = testseam::named<QTableView>(form, u"countingLines"_s);
        QVERIFY(linesView);
        // The rows of a table view are painted and are not widgets, so the click goes to the
        // viewport at the middle of the first cell.
        QTest::mouseClick(linesView->viewport(), Qt::LeftButton, {}, linesView->visualRect(first).center());
        CountingQuantityDialog *dialog = quantityDialog(program);
        QVERIFY(dialog && testseam::named<QPushButton>(dialog, u"countingQuantityDelete"_s));
        QCOMPARE(countField(dialog, std::nullopt)->text(), u"2.5"_s);
        program.screenshot(u"counting_quantity_dialog"_s);
        auto *saveButton = testseam::named<QPushButton>(dialog, u"countingQuantitySave"_s);
        QVERIFY(saveButton);
        QTest::mouseClick(saveButton, Qt::LeftButton);
        auto *formSaveButton = testseam::named<QPushButton>(form, u"countingSaveButton"_s);
        QVERIFY(formSaveButton);
        QTest::mouseClick(formSaveButton, Qt::LeftButton);
        // The cache is emptied by a finished save, so this wait comes before the database is read.
        QTRY_VERIFY_WITH_TIMEOUT(!holder.cache(), kWait);
        // Every line was set to 2.5, so a line cut to 2 on the way through the form would show up
        // as the smallest value.
        QCOMPARE(cell(u"SELECT MIN(qty) FROM stock_count_items WHERE counting_id = ?"_s, { draft }).toDouble(), 2.5);

        // The demo data has no counting with this id, so the load fails and the form shows its
        // error and retry button in place of the lines.
        program.app->navigator().pushNamed(u"/counting_form"_s, QVariantMap { { u"counting_id"_s, 9999 } });
        QTRY_VERIFY_WITH_TIMEOUT((form = program.page()->findChild<CountingFormScreen *>())
                && testseam::named<QPushButton>(form, u"countingFormRetry"_s)->isVisible(),
            kWait);
        // Only the fixed beginning of the message is compared; the reason of the failure follows
        // it.
        QVERIFY(textOf(form, u"countingFormError"_s).startsWith(u"โหลดเอกสารนับสินค้าล้มเหลว: "_s));
    }

    // Answers the question twice, first with cancel and then with confirm, and checks the shop
    // after each, so that the question itself is shown to decide about the deletion.
    void draftDeletedAfterTheQuestion()
    {
        authtest::DeviceWorld office;
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        Program program;
        programtest::logIn(program, u"manager"_s, u"manager1234"_s);
        if (QTest::currentTestFailed())
            return;
        program.app->navigator().pushNamed(u"/countings"_s);
        CountingListScreen *list = listShowing(program, 2);
        QVERIFY(list);
        QPushButton *remove = nullptr;
        // Cards without a delete button are passed over; of those that have one, the last is
        // taken.
        for (QFrame *card : cardsIn(list, u"countingCard"_s))
            if (auto *button = card->findChild<QPushButton *>(u"countingDeleteButton"_s))
                remove = button;
        QVERIFY(remove);
        QTest::mouseClick(remove, Qt::LeftButton);
        QuestionDialog *question = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((question = shownDialog<QuestionDialog>(program.window)), kWait);
        QTest::mouseClick(testseam::cancelOf(question), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!shownDialog<QuestionDialog>(program.window), kWait);
        // Deleting a counting gives it status 4 and leaves its row in the table. After the
        // cancelled question no row has that status.
        QCOMPARE(cell(u"SELECT COUNT(*) FROM stock_counts WHERE status = 4"_s).toInt(), 0);
        // The same button is pressed again: cancelling leaves the cards of the list as they were.
        QTest::mouseClick(remove, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT((question = shownDialog<QuestionDialog>(program.window)), kWait);
        QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), u"ลบการนับสำเร็จ"_s, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(cardsIn(list, u"countingCard"_s).size(), 1, kWait);
        QCOMPARE(cell(u"SELECT COUNT(*) FROM stock_counts WHERE status = 4"_s).toInt(), 1);
    }

    // Counts 24 pieces of the receipt's first product and 73 of a product the receipt does not
    // list. Confirming has to raise the first stock by 24 and leave the second alone, and
    // confirming again must change nothing. The stock figures are therefore read before the
    // program starts.
    void countConfirmedAgainstTheGoodsReceipt()
    {
        authtest::DeviceWorld office;
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        const qint64 receipt = cell(u"SELECT id FROM goods_documents WHERE document_type = 2"_s).toLongLong();
        // The first line of the receipt in id order, which the comparison table later shows as its
        // row 0.
        const qint64 product
            = cell(u"SELECT product_id FROM goods_document_items WHERE document_id = ? ORDER BY id"_s, { receipt })
                  .toLongLong();
        const QString barcode = cell(u"SELECT barcode FROM products WHERE id = ?"_s, { product }).toString();
        const QString name = cell(u"SELECT name FROM products WHERE id = ?"_s, { product }).toString();
        const qint64 location = cell(u"SELECT id FROM stock_locations WHERE is_default = 1"_s).toLongLong();
        // A product the receipt does not list, counted too: not adjusted, and the user is told.
        const qint64 other = cell(u"SELECT id FROM products WHERE barcode IS NOT NULL AND barcode <> '' AND id NOT IN"
                                  " (SELECT product_id FROM goods_document_items WHERE document_id = ?) ORDER BY id"_s,
            { receipt })
                                 .toLongLong();
        const QString otherBarcode = cell(u"SELECT barcode FROM products WHERE id = ?"_s, { other }).toString();
        const QString otherName = cell(u"SELECT name FROM products WHERE id = ?"_s, { other }).toString();
        // The sum is 0 and not null when the product has no stock row at the place, so the figure
        // before the count can be compared in either case.
        const QString otherStock = u"SELECT COALESCE(SUM(quantity), 0) FROM location_stock WHERE product_id = ?"
                                   " AND stock_location_id = ?"_s;
        const double otherBefore = cell(otherStock, { other, location }).toDouble();
        const double before = cell(u"SELECT COALESCE(SUM(quantity), 0) FROM location_stock WHERE product_id = ?"
                                   " AND stock_location_id = ?"_s,
            { product, location })
                                  .toDouble();
        Program program;
        programtest::logIn(program, u"manager"_s, u"manager1234"_s);
        if (QTest::currentTestFailed())
            return;

        // Counted with the scanner and saved as a draft.
        program.app->navigator().pushNamed(u"/countings"_s);
        CountingListScreen *list = listShowing(program, 2);
        QVERIFY(list);
        auto *newButton = testseam::named<QPushButton>(list, u"countingNewButton"_s);
        QVERIFY(newButton);
        QTest::mouseClick(newButton, Qt::LeftButton);
        CountingFormScreen *form = openForm(program);
        QVERIFY(form);
        auto *compareButton = testseam::named<QToolButton>(form, u"countingCompareButton"_s);
        QVERIFY(compareButton);
        // Nothing is counted yet, so there is nothing to compare; the button appears once the
        // first line is in the form.
        QVERIFY(!compareButton->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(CountingFormState::productForCode(barcode), kWait);
        scan(form, barcode);
        CountingQuantityDialog *dialog = quantityDialog(program);
        QVERIFY(dialog);
        typeCount(countField(dialog, std::nullopt), u"24"_s);
        auto *saveButton = testseam::named<QPushButton>(dialog, u"countingQuantitySave"_s);
        QVERIFY(saveButton);
        QTest::mouseClick(saveButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(compareButton->isVisible(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!shownDialog<CountingQuantityDialog>(program.window), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(CountingFormState::productForCode(otherBarcode), kWait);
        scan(form, otherBarcode);
        QVERIFY((dialog = quantityDialog(program)));
        typeCount(countField(dialog, std::nullopt), u"73"_s);
        saveButton = testseam::named<QPushButton>(dialog, u"countingQuantitySave"_s);
        QVERIFY(saveButton);
        QTest::mouseClick(saveButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!shownDialog<CountingQuantityDialog>(program.window), kWait);
        auto *nameField = testseam::named<FormField>(form, u"countingNameField"_s);
        QVERIFY(nameField);
        nameField->lineEdit()->setText(u"นับรับสินค้า"_s);
        auto *wedge = testseam::named<BarcodeKeyboardWidget>(form, u"wedge"_s);
        QVERIFY(wedge);
        // The listener has also seen the digits typed into the dialog, so the test lets its pause
        // pass before it saves.
        QTRY_VERIFY_WITH_TIMEOUT(wedge->listener().isIdle(), kWait);
        auto *formSaveButton = testseam::named<QPushButton>(form, u"countingSaveButton"_s);
        QVERIFY(formSaveButton);
        QTest::mouseClick(formSaveButton, Qt::LeftButton);
        QVERIFY((list = listShowing(program, 3)));

        // Reopened, compared with the pending goods receipt and confirmed.
        QFrame *saved = nullptr;
        // The card is found by the name given above, so the test does not depend on where the list
        // places a new draft.
        for (QFrame *card : cardsIn(list, u"countingCard"_s))
            if (textOf(card, u"countingCardName"_s) == u"นับรับสินค้า"_s)
                saved = card;
        QVERIFY(saved);
        QTest::mouseClick(saved, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(
            (form = openForm(program)) && testseam::named<QToolButton>(form, u"countingCompareButton"_s)->isVisible(),
            kWait);
        compareButton = testseam::named<QToolButton>(form, u"countingCompareButton"_s);
        QVERIFY(compareButton);
        QTest::mouseClick(compareButton, Qt::LeftButton);
        DocumentSelectionDialog *selection = nullptr;
        // Both demo documents are offered, the goods receipt and the delivery note.
        QTRY_VERIFY_WITH_TIMEOUT((selection = shownDialog<DocumentSelectionDialog>(program.window))
                && cardsIn(selection, u"documentSelectionCard"_s).size() == 2,
            kWait);
        QFrame *receiptCard = nullptr;
        // The cards all carry the same object name, so the wanted one is known by the label with
        // its document number.
        for (QFrame *card : cardsIn(selection, u"documentSelectionCard"_s))
            for (QLabel *label : card->findChildren<QLabel *>())
                if (label->text() == u"เลขที่: GR-0001"_s)
                    receiptCard = card;
        QVERIFY(receiptCard);
        QTest::mouseClick(receiptCard, Qt::LeftButton);
        CountingComparisonDialog *comparison = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((comparison = shownDialog<CountingComparisonDialog>(program.window))
                && testseam::named<QPushButton>(comparison, u"comparisonConfirm"_s)->isVisible(),
            kWait);
        auto *table = testseam::named<QTableView>(comparison, u"comparisonTable"_s);
        QVERIFY(table);
        QAbstractItemModel *rows = table->model();
        // One row for each of the receipt's three lines. The other product is counted but has no
        // row here; it is named below the warning instead.
        QCOMPARE(rows->rowCount(), 3);
        QCOMPARE(rows->index(0, 2).data().toString(), u"24"_s); // pieces, whole
        // Column 2 is the counted quantity and column 3 the difference to the document. Row 0 has
        // 24 counted and fits exactly, so the receipt lists 24.
        QCOMPARE(rows->index(0, 3).data().toString(), u"พอดี"_s);
        QCOMPARE(rows->index(1, 2).data().toString(), u"0"_s);
        // Nothing was counted of this line, so the whole listed quantity is missing: 0 - 48 = -48.
        QCOMPARE(rows->index(1, 3).data().toString(), u"-48.00"_s);
        auto *warning = comparison->findChild<QLabel *>(u"comparisonNotInDocumentWarning"_s);
        QVERIFY(warning && warning->isVisible());
        QCOMPARE(warning->text(), u"สินค้าที่นับแต่ไม่มีในเอกสาร จะไม่ถูกปรับสต็อก"_s);
        QCOMPARE(textOf(comparison, u"comparisonNotInDocument"_s), otherName + u": 73.00"_s);
        program.screenshot(u"counting_comparison_not_in_document"_s);
        auto *confirmButton = testseam::named<QPushButton>(comparison, u"comparisonConfirm"_s);
        QVERIFY(confirmButton);
        QTest::mouseClick(confirmButton, Qt::LeftButton);
        QuestionDialog *question = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((question = shownDialog<QuestionDialog>(program.window)), kWait);
        QTest::mouseClick(testseam::cancelOf(question), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!shownDialog<QuestionDialog>(program.window), kWait);
        // After the cancelled question the receipt still has status 1, and the comparison stays
        // open so that it can be confirmed again.
        QCOMPARE(cell(u"SELECT status FROM goods_documents WHERE id = ?"_s, { receipt }).toInt(), 1);
        QTest::mouseClick(confirmButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT((question = shownDialog<QuestionDialog>(program.window)), kWait);
        QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
        // The message has two lines: the stock was updated, and the product that was counted
        // without being in the document was not adjusted.
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(),
            u"ยืนยันการนับและอัปเดตสต็อกสำเร็จ\nสินค้าที่นับแต่ไม่มีในเอกสาร จะไม่ถูกปรับสต็อก: "_s + otherName, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!shownDialog<CountingComparisonDialog>(program.window), kWait);
        QCOMPARE(cell(u"SELECT status FROM goods_documents WHERE id = ?"_s, { receipt }).toInt(), 3);
        // The 73 counted pieces are not booked, because the receipt does not list this product.
        QCOMPARE(cell(otherStock, { other, location }).toDouble(), otherBefore);

        // The counter's stock view shows the received goods.
        const QString expected = name + u"\nจำนวน: "_s + QString::number(qint64(before + 24));
        StockViewDialog *stock = StockViewDialog::show(program.scope(), &program.window);
        auto *stockProducts = testseam::named<QListWidget>(stock, u"stockProductList"_s);
        QVERIFY(stockProducts);
        QTRY_VERIFY_WITH_TIMEOUT(!stockProducts->findItems(expected, Qt::MatchExactly).isEmpty(), kWait);

        stock->close();

        // The document shows its counting; confirming it again is refused and told.
        program.app->navigator().pushNamed(u"/document_detail"_s, QVariantMap { { u"document_id"_s, receipt } });
        DocumentDetailScreen *detail = nullptr;
        // The page appears before its document is loaded, so being visible is not enough to read
        // its texts.
        QTRY_VERIFY_WITH_TIMEOUT((detail = program.page()->findChild<DocumentDetailScreen *>()) && detail->isVisible()
                && detail->isShowingDocument(),
            kWait);
        QTRY_COMPARE_WITH_TIMEOUT(textOf(detail, u"documentDetailStatusText"_s), u"ผูกกับการนับแล้ว"_s, kWait);
        program.screenshot(u"document_detail"_s);
        // Opens the comparison directly for the receipt that is already confirmed, without the
        // selection dialog, so that the shop's refusal can be seen.
        auto *again = new CountingComparisonDialog(program.scope().get<DocumentProvider>(),
            program.scope().get<CountingProvider>(), receipt, std::nullopt, &program.window);
        // open() returns at once, where exec() would hold the test here until the dialog is
        // closed.
        again->open();
        auto *againConfirmButton = testseam::named<QPushButton>(again, u"comparisonConfirm"_s);
        QVERIFY(againConfirmButton);
        QTRY_VERIFY_WITH_TIMEOUT(againConfirmButton->isVisible(), kWait);
        QTest::mouseClick(againConfirmButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT((question = shownDialog<QuestionDialog>(program.window)), kWait);
        QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(program.snackText().startsWith(u"เกิดข้อผิดพลาด: "_s), kWait);
        // After the refusal the dialog stays open with its button enabled, so the user can read
        // the message and try again.
        QVERIFY(again->isVisible());
        QVERIFY(againConfirmButton->isEnabled());
        // The refused confirmation must not book the goods twice: the stock is still 24 above its
        // first value, not 48.
        QCOMPARE(cell(u"SELECT COALESCE(SUM(quantity), 0) FROM location_stock WHERE product_id = ?"
                      " AND stock_location_id = ?"_s,
                     { product, location })
                     .toDouble(),
            before + 24);
        again->close();
        delete again;
    }

    // Checks that the filters for type and status work together, and that a click on a card of the
    // filtered list opens the document.
    void documentListFilters()
    {
        authtest::DeviceWorld office;
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        Program program;
        programtest::logIn(program, u"manager"_s, u"manager1234"_s);
        if (QTest::currentTestFailed())
            return;
        program.app->navigator().pushNamed(u"/documents"_s);
        DocumentListScreen *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((list = program.page()->findChild<DocumentListScreen *>()) && list->isVisible()
                && cardsIn(list, u"documentCard"_s).size() == 2,
            kWait);
        auto *typeMenu = testseam::named<QMenu>(list, u"documentTypeMenu"_s);
        QVERIFY(typeMenu);
        // The action is triggered without opening the menu. Type 2 is the goods receipt, so one of
        // the two cards is left.
        typeMenu->findChild<QAction *>(u"documentType_2"_s)->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(cardsIn(list, u"documentCard"_s).size(), 1, kWait);
        auto *statusMenu = testseam::named<QMenu>(list, u"documentStatusMenu"_s);
        QVERIFY(statusMenu);
        // The type filter is still set, so this asks for receipts with status 4. There are none,
        // and the list shows its empty text.
        statusMenu->findChild<QAction *>(u"documentStatus_4"_s)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(textOf(list, u"documentListEmpty"_s) == u"ยังไม่มีเอกสาร"_s, kWait);
        // Two filters change in a row without a wait between them; only the result of both
        // together is checked. Any type with status 1 gives both documents again.
        typeMenu->findChild<QAction *>(u"documentType_all"_s)->trigger();
        statusMenu->findChild<QAction *>(u"documentStatus_1"_s)->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(cardsIn(list, u"documentCard"_s).size(), 2, kWait);
        program.screenshot(u"document_list"_s);
        QTest::mouseClick(cardsIn(list, u"documentCard"_s).first(), Qt::LeftButton);
        DocumentDetailScreen *detail = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((detail = program.page()->findChild<DocumentDetailScreen *>()) && detail->isVisible()
                && detail->isShowingDocument(),
            kWait);
    }

    // Only a delivery note offers its print; the note is saved as an A4 PDF under its number.
    void deliveryNoteSavedAsPdf()
    {
        authtest::DeviceWorld office;
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        Program program;
        programtest::logIn(program, u"manager"_s, u"manager1234"_s);
        if (QTest::currentTestFailed())
            return;
        const qint64 receipt = cell(u"SELECT id FROM goods_documents WHERE document_type = 2"_s).toLongLong();
        const qint64 note = cell(u"SELECT id FROM goods_documents WHERE document_type = 1"_s).toLongLong();
        const QString number = cell(u"SELECT document_number FROM goods_documents WHERE id = ?"_s, { note }).toString();
        // The file name and the search in the PDF below use this number as fixed text, so it is
        // checked first.
        QCOMPARE(number, u"DN-0001"_s);

        program.app->navigator().pushNamed(u"/document_detail"_s, QVariantMap { { u"document_id"_s, receipt } });
        DocumentDetailScreen *detail = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((detail = program.page()->findChild<DocumentDetailScreen *>()) && detail->isVisible()
                && detail->isShowingDocument(),
            kWait);
        auto *printButton = testseam::named<QToolButton>(detail, u"documentPrintButton"_s);
        QVERIFY(printButton);
        // isHidden() is true only for a widget that was itself hidden, so this does not pass
        // merely because some parent is not shown.
        QVERIFY(printButton->isHidden());

        program.app->navigator().pushNamed(u"/document_detail"_s, QVariantMap { { u"document_id"_s, note } });
        // A details page was already open for the receipt and could be found again; comparing the
        // id makes sure that the note's page is the one used.
        QTRY_VERIFY_WITH_TIMEOUT((detail = program.page()->findChild<DocumentDetailScreen *>()) && detail->isVisible()
                && detail->documentId() == note && detail->isShowingDocument(),
            kWait);
        printButton = testseam::named<QToolButton>(detail, u"documentPrintButton"_s);
        QVERIFY(printButton);
        QTRY_VERIFY_WITH_TIMEOUT(!printButton->isHidden() && printButton->isEnabled(), kWait);
        // The folder and the PDF in it are removed when the test ends, whether it passes or fails.
        QTemporaryDir folder;
        const QString path = folder.filePath(u"delivery_note_DN-0001.pdf"_s);
        // Set before the click, so the save dialog takes this path as its answer and the test need
        // not operate it.
        PdfSaveDialog::setNextAnswer(path);
        QTest::mouseClick(printButton, Qt::LeftButton);
        // The success message is waited for before the file is opened, as the PDF is not finished
        // when the click returns.
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), u"✅ สร้าง PDF ใบส่งสินค้าสำเร็จ"_s, kWait);
        QVERIFY(printButton->isEnabled());
        const QStringList pages = pdftext::pagesOf(path);
        QCOMPARE(pages.size(), 1);
        QVERIFY2(pages.first().contains(u"DN-0001"_s), qPrintable(pages.first()));
        QVERIFY(pages.first().contains(u"INV-0001"_s));
    }
};

// Supplies main() with the application object the widgets need and runs the class. The moc file
// included after it is required because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TstCountingScreens)
#include "tst_counting_screens.moc"
