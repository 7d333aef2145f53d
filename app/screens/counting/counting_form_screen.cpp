/*
 * Builds the page on which a count is named, filled with products and saved, and redraws it from
 * CountingFormState. Scans, the product search and clicks on a line all meet in askQuantities(),
 * which hands the answer to the state. Changes come back through the provider's changed signal or
 * busyChanged, and refresh() then picks the page and enables the buttons. m_opened is the gate:
 * open() clears it, and until a load has given back a name, typing is not stored and scans are
 * dropped. Coroutines that use members after a wait hold a QPointer and test it first, because the
 * screen may be gone by then.
 */
#include "screens/counting/counting_form_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/dialog_answer.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/counting/document_provider.h"
#include "providers/products/product_provider.h"
#include "screens/counting/counting_comparison_dialog.h"
#include "screens/counting/counting_lines_model.h"
#include "screens/counting/counting_look.h"
#include "screens/counting/counting_quantity_dialog.h"
#include "screens/counting/document_selection_dialog.h"
#include "screens/selling/product_search_dialog.h"
#include "services/api/api_exceptions.h"
#include "theme/app_theme.h"
#include "widgets/barcode_keyboard_widget.h"
#include "widgets/busy_indicator.h"
#include "widgets/detail_kit.h"
#include "widgets/empty_page.h"
#include "widgets/form_field.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kOwner = QStringLiteral("CountingFormScreen");

} // namespace

// The widgets and connections are made first and the load is started last, because open() and
// refresh() use nearly every member set here. An empty countingId means a new count; an id means
// an existing one is edited, which also decides the title.
CountingFormScreen::CountingFormScreen(core::AppScope &scope, std::optional<qint64> countingId, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_state(scope.get<CountingProvider>(), &scope.get<ProductProvider>(), countingId)
{
    setObjectName(QStringLiteral("CountingFormScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new PageScaffold(countingId ? QStringLiteral("แก้ไขการนับ") : QStringLiteral("สร้างการนับใหม่"));
    // The scanner widget wraps the whole scaffold. Its callback holds a QPointer instead of a bare
    // this, so a code delivered after the screen is gone is ignored.
    m_wedge = new BarcodeKeyboardWidget(
        m_scaffold,
        [self = QPointer<CountingFormScreen>(this)](const QString &code) {
            if (self)
                core::runDetached(self->onBarcodeScanned(code), kOwner);
        },
        this);
    m_wedge->setObjectName(QStringLiteral("wedge"));
    outer->addWidget(m_wedge);

    m_compare = m_scaffold->addAction(QStringLiteral("compare_arrows"), QStringLiteral("เปรียบเทียบกับเอกสาร"));
    m_compare->setObjectName(QStringLiteral("countingCompareButton"));
    connect(m_compare, &QToolButton::clicked, this, [this] { core::runDetached(compare(), kOwner); });

    QWidget *body = m_scaffold->body();
    // refresh() picks these pages by number, so the order in which they are added matters: 0 is
    // the spinner, 1 the failure page with its retry button, 2 the form itself.
    m_pages = new QStackedWidget(body);
    listpage::addSpinnerPage(m_pages);
    const countinglook::FailurePage failed = countinglook::failurePage(m_pages, QStringLiteral("countingForm"));
    m_error = failed.text;
    m_retry = failed.retry;
    connect(m_retry, &QPushButton::clicked, this, [this] { core::runDetached(open(), kOwner); });
    m_pages->addWidget(failed.page);

    auto *content = new QWidget(m_pages);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    m_toggle = new QPushButton(QStringLiteral("ข้อมูลการนับ"), content);
    m_toggle->setObjectName(QStringLiteral("countingHeaderToggle"));
    AppTheme::setVariant(m_toggle, QStringLiteral("text"));
    m_toggle->setIcon(
        CustomIcons::materialIcon(QStringLiteral("expand_less"), AppTheme::kIconSize, QColor(AppTheme::kPrimary)));
    column->addWidget(m_toggle, 0, Qt::AlignLeft);
    m_headerBody = new QWidget(content);
    auto *header = new QVBoxLayout(m_headerBody);
    header->setContentsMargins(0, 0, 0, 0);
    m_name = new FormField(FormField::Kind::Text, QStringLiteral("ชื่อการนับ *"), m_headerBody);
    m_name->setObjectName(QStringLiteral("countingNameField"));
    m_name->setIcon(QStringLiteral("edit"));
    // The value is trimmed before the test, so a name of three spaces counts as missing just like
    // an empty one. save() shows this message by calling validate() on the field.
    m_name->setRule([](const QString &value) -> std::optional<QString> {
        if (value.trimmed().isEmpty())
            return QStringLiteral("กรุณากรอกชื่อการนับ");
        return std::nullopt;
    });
    // Typing goes to the state only once the form is open. Without the test, the text that open()
    // puts into the field would be written back to the state as if the user had typed it.
    connect(m_name->lineEdit(), &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_opened)
            m_state.setName(text);
    });
    header->addWidget(m_name);
    m_search = new QPushButton(QStringLiteral("ค้นหาสินค้า"), m_headerBody);
    m_search->setObjectName(QStringLiteral("countingSearchButton"));
    m_search->setIcon(
        CustomIcons::materialIcon(QStringLiteral("search"), AppTheme::kIconSize, QColor(AppTheme::kOnPrimary)));
    connect(m_search, &QPushButton::clicked, this, [this] { core::runDetached(searchProduct(), kOwner); });
    header->addWidget(m_search);
    column->addWidget(m_headerBody);
    connect(m_toggle, &QPushButton::clicked, this, [this] {
        // The next state is taken from what is on screen now: a visible header folds and gets the
        // expand_more icon, a hidden one unfolds and gets expand_less.
        const bool expand = !m_headerBody->isVisible();
        m_headerBody->setVisible(expand);
        m_toggle->setIcon(
            CustomIcons::materialIcon(expand ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                AppTheme::kIconSize, QColor(AppTheme::kPrimary)));
    });

    // Page 0 is the table and page 1 the hint for a count with no lines; refresh() relies on this
    // order.
    m_linePages = new QStackedWidget(content);
    m_model = new CountingLinesModel(this);
    m_lines = new QTableView(m_linePages);
    m_lines->setObjectName(QStringLiteral("countingLines"));
    m_lines->setModel(m_model);
    m_lines->setSelectionMode(QAbstractItemView::NoSelection);
    m_lines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lines->horizontalHeader()->hide();
    m_lines->verticalHeader()->hide();
    m_lines->setShowGrid(false);
    // Resize modes for single sections can be set only after setModel(), since the header has no
    // sections until the model supplies its columns.
    m_lines->horizontalHeader()->setSectionResizeMode(CountingLinesModel::ProductColumn, QHeaderView::Stretch);
    m_lines->horizontalHeader()->setSectionResizeMode(CountingLinesModel::TotalColumn, QHeaderView::ResizeToContents);
    m_lines->horizontalHeader()->setSectionResizeMode(CountingLinesModel::EditColumn, QHeaderView::ResizeToContents);
    m_lines->verticalHeader()->setDefaultSectionSize(48);
    // A click in any column opens the quantities of that row, not only one on the edit icon. The
    // row is turned into a product id at once, because the model is refilled after changes and the
    // same row number may then belong to another product.
    connect(m_lines, &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid() && index.row() < m_model->lines().size())
            core::runDetached(editLine(m_model->lines().at(index.row()).productId), kOwner);
    });
    m_linePages->addWidget(m_lines);
    m_linePages->addWidget(emptypage::make(QStringLiteral("inventory_2"), QStringLiteral("ยังไม่มีรายการสินค้า"),
        QStringLiteral("กดค้นหาหรือสแกนบาร์โค้ดเพื่อเพิ่มสินค้า"), QStringLiteral("countingLinesEmpty"), m_linePages)
                               .page);
    column->addWidget(m_linePages, 1);

    auto *bar = new QFrame(content);
    AppTheme::setVariant(bar, QStringLiteral("panel"), QStringLiteral("neutral"));
    auto *barRow = new QHBoxLayout(bar);
    auto *counted = new QVBoxLayout();
    counted->addWidget(detailkit::line(QStringLiteral("รายการ"), QStringLiteral("caption"), bar));
    m_count = detailkit::line(QString(), QStringLiteral("valueStrong"), bar);
    m_count->setObjectName(QStringLiteral("countingLineCount"));
    counted->addWidget(m_count);
    barRow->addLayout(counted, 1);
    m_save = new QPushButton(QStringLiteral("บันทึก"), bar);
    m_save->setObjectName(QStringLiteral("countingSaveButton"));
    m_save->setIcon(
        CustomIcons::materialIcon(QStringLiteral("save"), AppTheme::kIconSize, QColor(AppTheme::kOnPrimary)));
    connect(m_save, &QPushButton::clicked, this, [this] { core::runDetached(save(), kOwner); });
    barRow->addWidget(m_save);
    column->addWidget(bar);
    m_busyBand = new QFrame(content);
    AppTheme::setVariant(m_busyBand, QStringLiteral("panel"), QStringLiteral("neutral"));
    auto *busyRow = new QHBoxLayout(m_busyBand);
    busyRow->addStretch(1);
    busyRow->addWidget(new BusyIndicator(QColor(AppTheme::kPrimary), 24, m_busyBand));
    busyRow->addStretch(1);
    column->addWidget(m_busyBand);
    m_pages->addWidget(content);
    m_scaffold->bodyLayout()->addWidget(m_pages, 1);

    // Both signals are needed: the provider reports changes to the cached count and its error,
    // while busyChanged reports the start and end of work that may leave the lines as they are.
    connect(&m_state.holder(), &core::ChangeNotifier::changed, this, &CountingFormScreen::refresh);
    connect(&m_state, &CountingFormState::busyChanged, this, &CountingFormScreen::refresh);
    refresh();
    // A QCoro task runs at once up to its first real wait, so part of open() already executes
    // inside this constructor. Anything it touches has to exist before this line.
    core::runDetached(open(), kOwner);
}

CountingFormScreen::~CountingFormScreen() = default;

// Draws the whole screen from the current state, so it can be called at any time and in any
// number. The pages are tried in a fixed order: failure, then spinner, then the form.
void CountingFormScreen::refresh()
{
    const std::optional<CountingCache> &cache = m_state.holder().cache();
    m_compare->setVisible(m_opened && m_state.canCompare());
    m_compare->setEnabled(!m_state.isBusy());
    // The failure is tested before the cache, so a failed load shows its message and the retry
    // button even if the provider still holds a count. The fixed text is used only when the
    // provider gives no error of its own.
    if (m_state.loadFailed()) {
        m_error->setText(m_state.holder().error().value_or(QStringLiteral("โหลดเอกสารนับสินค้าล้มเหลว")));
        m_pages->setCurrentIndex(1);
        return;
    }
    // A cached count alone is not enough to show the form. While m_opened is false the cache may
    // not yet be the count this screen asked for, so the spinner stays.
    if (!cache || !m_opened) {
        m_pages->setCurrentIndex(0);
        return;
    }
    m_pages->setCurrentIndex(2);
    m_model->setLines(cache->items);
    m_linePages->setCurrentIndex(cache->items.isEmpty() ? 1 : 0);
    m_count->setText(QString::number(cache->items.size()) + QStringLiteral(" รายการ"));
    const bool busy = m_state.isBusy();
    // Saving and searching are blocked while the state is busy. The table stays enabled, and
    // editLine() does its own busy test for clicks on it.
    m_save->setEnabled(!busy);
    m_search->setEnabled(!busy);
    m_busyBand->setVisible(busy);
}

// Loads or reloads the count; the constructor and the retry button both come here. Clearing
// m_opened first brings the spinner back and cuts the name field off from the state during the
// load.
QCoro::Task<void> CountingFormScreen::open()
{
    const QPointer<CountingFormScreen> alive(this);
    m_opened = false;
    refresh();
    const std::optional<QString> name = co_await m_state.open();
    if (!alive)
        co_return;
    // The field is filled before m_opened is set, so the textChanged signal this raises is
    // ignored.
    if (name)
        m_name->setText(*name);
    // The test is whether a name came back, not whether it has text: an empty name still opens the
    // form, while no name leaves it on the failure page or the spinner.
    m_opened = bool(name);
    refresh();
}

// The code is taken by value because the coroutine can run on after the caller's string has gone.
QCoro::Task<void> CountingFormScreen::onBarcodeScanned(QString code)
{
    // A save takes no new counts: it works on the lines as they were when it started.
    if (code.trimmed().isEmpty() || m_state.isBusy() || !m_opened)
        co_return;
    m_state.setScanning(true);
    const std::optional<Product> product = CountingFormState::productForCode(code);
    m_state.setScanning(false);
    // An unknown barcode changes nothing in the count; the user only gets a warning with the
    // trimmed code.
    if (!product) {
        core::showSnack(this, QStringLiteral("ไม่พบสินค้าบาร์โค้ด: ") + code.trimmed(), core::SnackBarHost::Kind::Warning);
        co_return;
    }
    co_await askQuantities(m_state.inputForProduct(*product));
}

QCoro::Task<void> CountingFormScreen::searchProduct()
{
    const QPointer<CountingFormScreen> alive(this);
    QPointer<ProductSearchDialog> dialog = new ProductSearchDialog(ProductSearchDialog::Offer::StockCount, this);
    // Reads the choice through a QPointer, so a dialog that has already been destroyed counts as
    // no product chosen.
    const std::function<std::optional<Product>()> read
        = [dialog]() -> std::optional<Product> { return dialog ? dialog->chosen() : std::nullopt; };
    const std::optional<Product> product = co_await core::askDialog<Product>(dialog, read);
    if (!alive || !product)
        co_return;
    co_await askQuantities(m_state.inputForProduct(*product));
}

QCoro::Task<void> CountingFormScreen::editLine(qint64 productId)
{
    if (m_state.isBusy())
        co_return;
    // The line may have left the count since the click; then there is no input and no dialog
    // opens.
    const std::optional<CountingFormState::QuantityInput> input = m_state.inputForLine(productId);
    if (input)
        co_await askQuantities(*input);
}

// The shared last step of scanning, searching and editing. input.existing holds the quantities
// already counted, and its presence also tells the dialog that it is changing a line instead of
// adding one. Closing the dialog without an answer leaves the count untouched.
QCoro::Task<void> CountingFormScreen::askQuantities(CountingFormState::QuantityInput input)
{
    const QPointer<CountingFormScreen> alive(this);
    auto *dialog = new CountingQuantityDialog(
        input.productName, input.productBarcode, input.packagings, input.existing, bool(input.existing), this);
    const std::optional<CountingQuantityDialog::Answer> answer = co_await core::askDialog(dialog);
    if (!alive || !answer)
        co_return;
    // Removing and applying can both throw. Since this runs as a detached task with no caller to
    // handle the error, it is caught here and shown to the user.
    try {
        if (answer->action == CountingQuantityDialog::Answer::Action::remove) {
            m_state.removeLine(input.productId);
            co_return;
        }
        m_state.applyQuantities(input, answer->quantities);
        core::showSnack(this, QStringLiteral("บันทึกสำเร็จ"), core::SnackBarHost::Kind::Success, 1000);
    } catch (...) {
        core::showSnack(
            this, QStringLiteral("เกิดข้อผิดพลาด: ") + describeCurrentFailure(), core::SnackBarHost::Kind::Error);
    }
}

// Hands the name in the field to the state and turns the way the save ended into a message. Only a
// saved count leaves the switch; the other endings return and keep the form open with its lines,
// so the user can correct and try again.
QCoro::Task<void> CountingFormScreen::save()
{
    const QPointer<CountingFormScreen> alive(this);
    const QString name = m_name->value();
    const CountingFormState::SaveResult result = co_await m_state.save(name);
    if (!alive)
        co_return;
    using Ending = CountingFormState::SaveEnding;
    switch (result.ending) {
    case Ending::nameMissing:
        // A collapsed header opens, so the message under the field is seen.
        m_headerBody->setVisible(true);
        m_name->validate();
        co_return;
    case Ending::noLines:
        // The name was accepted this time, so a message left under the field by an earlier attempt
        // is cleared.
        m_name->setErrorText(std::nullopt);
        core::showSnack(this, QStringLiteral("กรุณาเพิ่มสินค้าอย่างน้อย 1 รายการ"), core::SnackBarHost::Kind::Warning);
        co_return;
    case Ending::failed:
        core::showSnack(this, QStringLiteral("บันทึกล้มเหลว: ") + result.message, core::SnackBarHost::Kind::Error);
        co_return;
    case Ending::saved:
        break;
    }
    // Lines that could not be deleted do not undo the save. They are named in a warning, so
    // entries A and B read "A, B", and the form closes as after a full success.
    if (result.undeletedLines.isEmpty())
        core::showSnack(this, QStringLiteral("บันทึกแบบร่างสำเร็จ"), core::SnackBarHost::Kind::Success);
    else
        core::showSnack(this,
            QStringLiteral("บันทึกแบบร่างสำเร็จ แต่ลบรายการไม่สำเร็จ: ") + result.undeletedLines.join(QStringLiteral(", ")),
            core::SnackBarHost::Kind::Warning);
    // Leaving comes last because the pop can end this screen's life; the message has to be raised
    // while the screen is still there.
    if (core::Navigator *nav = core::Navigator::of(this))
        nav->pop();
}

// Runs two dialogs in turn: the first picks the document, the second compares the count with it.
// Cancelling the first ends the whole step.
QCoro::Task<void> CountingFormScreen::compare()
{
    if (m_state.isBusy())
        co_return;
    const QPointer<CountingFormScreen> alive(this);
    DocumentProvider &documents = m_scope.get<DocumentProvider>();
    const std::optional<Document> document = co_await core::askDialog(new DocumentSelectionDialog(documents, this));
    if (!alive || !document)
        co_return;
    // The cache is read after the first dialog has closed, not before, so the id belongs to the
    // count as it stands now. A count without an id passes an empty one on.
    const std::optional<CountingCache> &cache = m_state.holder().cache();
    const std::optional<qint64> countingId = cache ? cache->countingId : std::nullopt;
    co_await core::askDialog(new CountingComparisonDialog(documents, m_state.holder(), document->id, countingId, this));
}
