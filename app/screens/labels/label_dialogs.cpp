/*
 * Asks for a number of labels, prints them and closes, with one shared run behind two different
 * record boxes. A derived constructor creates the state, which the base adopts, then puts the
 * record lines together and hands them to build(). That call creates the pages, the field and the
 * buttons which the coroutines use, and its last step starts the load. When the load ends, the
 * count page replaces the spinner; the print button then leads through validation, a refusal check
 * and the print itself.
 */
#include "screens/labels/label_dialogs.h"

#include "core/console_log.h"
#include "core/coro.h"
#include "core/ui/dialog_frame.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/labels/label_print_jobs.h"
#include "providers/labels/label_printer_provider.h"
#include "theme/app_theme.h"
#include "widgets/busy_indicator.h"
#include "widgets/detail_kit.h"
#include "widgets/form_field.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const core::Logger kLog { QStringLiteral("LabelPrintDialog") };

using Kind = core::SnackBarHost::Kind;

QWidget *loadingView(QWidget *parent)
{
    auto *view = new QWidget(parent);
    view->setObjectName(QStringLiteral("labelDialogLoading"));
    auto *column = new QVBoxLayout(view);
    column->addStretch(1);
    column->addWidget(new BusyIndicator(QColor(AppTheme::kPrimary), 32, view), 0, Qt::AlignHCenter);
    column->addWidget(
        detailkit::plain(QStringLiteral("กำลังโหลดการตั้งค่า..."), QStringLiteral("muted"), view), 0, Qt::AlignHCenter);
    column->addStretch(1);
    return view;
}

QFrame *recordBox(QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(QStringLiteral("labelRecordBox"));
    AppTheme::setVariant(box, QStringLiteral("panel"), QStringLiteral("neutral"));
    auto *column = new QVBoxLayout(box);
    column->setSpacing(AppTheme::kGapSmall);
    return box;
}

QLabel *recordLine(QFrame *box, QLabel *line, const QString &objectName)
{
    line->setObjectName(objectName);
    box->layout()->addWidget(line);
    return line;
}

} // namespace

void showPrintBarcodeDialog(QWidget *parent, LabelPrinterProvider &printers, const Product &product)
{
    // open() returns at once, so the dialog has to live on the heap. The constructor takes the
    // product by value: later changes to the caller's object don't reach an open dialog.
    auto *dialog = new PrintBarcodeDialog(printers, product, parent);
    dialog->open();
}

void showPrintPackagingBarcodeDialog(
    QWidget *parent, LabelPrinterProvider &printers, const Product &product, const ProductPackaging &unit)
{
    auto *dialog = new PrintPackagingBarcodeDialog(printers, product, unit, parent);
    dialog->open();
}

// ---- The shared dialog

LabelPrintDialog::LabelPrintDialog(LabelPrintDialogState *state, QWidget *parent)
    : QDialog(parent)
    , m_state(state)
{
    // The derived constructors create the state without a parent, as an argument to this
    // constructor; adopting it here ties its life to the dialog's.
    m_state->setParent(this);
    // accept() and reject() count as closing too and lead to deletion, which is why the coroutines
    // below hold an alive guard across their waits.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setMinimumWidth(420);
}

// Can't be part of the base constructor, since the record lines are read from the state the base
// has to hold first. A second call would create a second set of widgets and start another load.
void LabelPrintDialog::build(const Texts &texts, QWidget *record)
{
    setWindowTitle(texts.title);
    core::DialogFrame frame(this, texts.title);
    frame.setIcon(QStringLiteral("qr_code"), QColor(AppTheme::kPrimary), AppTheme::kBarIconSize);
    frame.title()->setObjectName(QStringLiteral("labelDialogTitle"));
    QVBoxLayout *column = frame.column();
    column->setSpacing(AppTheme::kGapMedium);

    m_pages = new QStackedWidget(this);
    m_pages->addWidget(loadingView(m_pages));
    auto *content = new QWidget(m_pages);
    auto *body = new QVBoxLayout(content);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(AppTheme::kGapMedium);
    record->setParent(content);
    body->addWidget(record);

    m_count = new FormField(FormField::Kind::Text, texts.fieldLabel, content);
    m_count->setObjectName(QStringLiteral("labelCountField"));
    m_count->setIcon(texts.fieldIcon);
    QLineEdit *edit = m_count->lineEdit();
    edit->setPlaceholderText(texts.hint);
    edit->setText(QStringLiteral("1"));
    // Digits only: no sign and no decimal point reach the field.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
    auto *suffix = new QLabel(QStringLiteral("label"), edit);
    suffix->setObjectName(QStringLiteral("labelCountSuffix"));
    AppTheme::setVariant(suffix, QStringLiteral("hint"));
    auto *inside = new QHBoxLayout(edit);
    inside->setContentsMargins(0, 0, AppTheme::kGapMedium, 0);
    inside->addStretch(1);
    inside->addWidget(suffix);
    // The suffix lies on top of the line edit; the right margin keeps typed digits from running
    // under it. A suffix 30 wide with a gap of 12 would reserve 42.
    edit->setTextMargins(0, 0, suffix->sizeHint().width() + AppTheme::kGapMedium, 0);
    // Copied out so that the rule holds a plain value and no pointer to the dialog. The validator
    // above accepts an empty text as well as 0; judging those is left to this rule.
    const LabelPrintDialogState::Kind kind = m_state->kind();
    m_count->setRule([kind](const QString &value) { return LabelPrintDialogState::countError(kind, value); });
    body->addWidget(m_count);
    if (!texts.note.isEmpty()) {
        auto *note = detailkit::plain(texts.note, QStringLiteral("captionItalic"), content);
        note->setObjectName(QStringLiteral("labelDialogNote"));
        body->addWidget(note);
    }

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("ยกเลิก"), content);
    m_cancel->setObjectName(QStringLiteral("labelCancelButton"));
    AppTheme::setVariant(m_cancel, QStringLiteral("text"));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(m_cancel);
    m_print = new QPushButton(content);
    m_print->setObjectName(QStringLiteral("labelPrintButton"));
    auto *inButton = new QHBoxLayout(m_print);
    inButton->setContentsMargins(AppTheme::kGapLarge, 0, AppTheme::kGapLarge, 0);
    inButton->setSpacing(AppTheme::kGap);
    m_printSpinner = new BusyIndicator(QColor(AppTheme::kOnPrimary), 16, m_print);
    m_printSpinner->hide();
    m_printIcon = detailkit::iconLabel(QStringLiteral("print"), AppTheme::kIconSize, AppTheme::kOnPrimary, m_print);
    m_printText = detailkit::plain(QStringLiteral("พิมพ์"), QStringLiteral("onPrimary"), m_print);
    m_printText->setWordWrap(false);
    inButton->addStretch(1);
    for (QWidget *part : { static_cast<QWidget *>(m_printSpinner), static_cast<QWidget *>(m_printIcon),
             static_cast<QWidget *>(m_printText) }) {
        // Presses and hover over the parts go straight to the button they cover.
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
        inButton->addWidget(part);
    }
    inButton->addStretch(1);
    // QPushButton works out its size from its own text and icon, both unset here, so the width is
    // taken from the inner layout. The spinner is hidden at this moment and doesn't count.
    m_print->setMinimumWidth(inButton->sizeHint().width() + 2 * AppTheme::kGapLarge);
    connect(m_print, &QPushButton::clicked, this, [this] { core::runDetached(_printBarcode(), kLog.className()); });
    actions->addWidget(m_print);
    body->addLayout(actions);
    m_pages->addWidget(content);
    column->addWidget(m_pages);

    // Has to stay last: a QCoro task starts running when it is called, so a load with nothing to
    // wait for would switch the page before this line returns. The pages and the count field must
    // exist by then.
    core::runDetached(_loadSettings(), kLog.className());
}

QCoro::Task<void> LabelPrintDialog::_loadSettings()
{
    auto alive = core::aliveGuard(this);
    QCoro::Task<void> load = m_state->load();
    co_await std::move(load);
    if (!alive)
        co_return;
    // Opens the way for _printBarcode(), which turns back while this flag is set. load() hands
    // over no result; printRefusal() is asked later instead.
    m_loading = false;
    m_pages->setCurrentIndex(1);
    m_count->lineEdit()->setFocus();
    // With the starting 1 selected, the first digit typed replaces it: typing 5 gives 5, not 15.
    m_count->lineEdit()->selectAll();
}

void LabelPrintDialog::setPrinting(bool printing)
{
    m_printing = printing;
    m_cancel->setEnabled(!printing);
    m_print->setEnabled(!printing);
    m_printSpinner->setVisible(printing);
    m_printIcon->setVisible(!printing);
    m_printText->setText(printing ? QStringLiteral("กำลังพิมพ์...") : QStringLiteral("พิมพ์"));
}

QCoro::Task<void> LabelPrintDialog::_printBarcode()
{
    if (m_printing || m_loading || !m_count->validate())
        co_return;
    const int count = LabelPrintDialogState::countOf(m_count->value());
    if (const std::optional<QString> refusal = m_state->printRefusal()) {
        core::showSnack(this, *refusal, Kind::Error);
        co_return;
    }
    setPrinting(true);
    auto alive = core::aliveGuard(this);
    // Message and parent are fetched before the wait, while the dialog still exists. The QPointer
    // turns null if the parent is destroyed, and starts null for a dialog without one.
    const QString printed = m_state->printedMessage(count);
    QPointer<QWidget> owner = parentWidget();
    QCoro::Task<std::optional<QString>> print = m_state->print(count);
    const std::optional<QString> failure = co_await std::move(print);
    if (!alive)
        co_return; // closed meanwhile: the outcome is dropped
    // A value is the error text, an empty optional means success. After a failure the dialog stays
    // open with its count, ready for another try.
    if (failure) {
        kLog.failure(QStringLiteral("Error printing barcode: ") + *failure);
        setPrinting(false);
        core::showSnack(this, LabelPrintDialogState::failedMessage(*failure), Kind::Error);
        co_return;
    }
    // Closing schedules the dialog's deletion, so the success message goes to the parent. Without
    // a parent no message is shown.
    accept();
    if (owner)
        core::showSnack(owner, printed, Kind::Success);
}

// ---- The product dialog

PrintBarcodeDialog::PrintBarcodeDialog(LabelPrinterProvider &provider, Product product, QWidget *parent)
    : LabelPrintDialog(new LabelPrintDialogState(provider, std::move(product)), parent)
{
    // The parameter was moved into the state by the base initialiser and must not be read any
    // more; the state's product is shown instead.
    const Product &shown = state().product();
    setObjectName(QStringLiteral("PrintBarcodeDialog"));
    QFrame *box = recordBox(this);
    recordLine(box, detailkit::strong(shown.name, std::nullopt, box), QStringLiteral("labelRecordName"));
    recordLine(box, detailkit::plain(LabelPrintDialogState::productBarcodeLine(shown), QString(), box),
        QStringLiteral("labelRecordBarcode"));
    recordLine(box, detailkit::plain(LabelPrintDialogState::productPriceLine(shown), QString(), box),
        QStringLiteral("labelRecordPrice"));
    build(Texts { QStringLiteral("พิมพ์บาร์โค้ดสินค้า"), QStringLiteral("จำนวน Label"),
              QStringLiteral("กรอกจำนวน label ที่ต้องการพิมพ์"), QStringLiteral("format_list_numbered"),
              QStringLiteral("หมายเหตุ: 1 label จะมีชื่อสินค้า, บาร์โค้ด และราคา") },
        box);
}

// ---- The packaging dialog

PrintPackagingBarcodeDialog::PrintPackagingBarcodeDialog(
    LabelPrinterProvider &provider, Product product, ProductPackaging unit, QWidget *parent)
    : LabelPrintDialog(new LabelPrintDialogState(provider, std::move(product), unit), parent)
{
    // The product has been moved from here too, while the unit was passed on as a copy, so the
    // lines below may still read that parameter.
    const Product &shown = state().product();
    setObjectName(QStringLiteral("PrintPackagingBarcodeDialog"));
    QFrame *box = recordBox(this);
    recordLine(box, detailkit::strong(shown.name, std::nullopt, box), QStringLiteral("labelRecordName"));
    auto *unitRow = new QWidget(box);
    unitRow->setObjectName(QStringLiteral("labelRecordUnit"));
    auto *unitLine = new QHBoxLayout(unitRow);
    unitLine->setContentsMargins(0, 0, 0, 0);
    unitLine->setSpacing(AppTheme::kGapSmall);
    unitLine->addWidget(
        detailkit::iconLabel(QStringLiteral("inventory_2"), AppTheme::kIconSize, AppTheme::kPrimaryDark, unitRow));
    auto *unitName = detailkit::strong(LabelPrintDialogState::packagingNameLine(unit), AppTheme::kPrimaryDark, unitRow);
    unitName->setObjectName(QStringLiteral("labelRecordUnitName"));
    unitLine->addWidget(unitName, 1);
    box->layout()->addWidget(unitRow);
    recordLine(box, detailkit::plain(LabelPrintDialogState::packagingQuantityLine(unit), QString(), box),
        QStringLiteral("labelRecordQuantity"));
    recordLine(box, detailkit::strong(LabelPrintDialogState::packagingPriceLine(unit), AppTheme::kSuccessText, box),
        QStringLiteral("labelRecordPrice"));
    // The last text is empty, so build() leaves out the note line that the product dialog has.
    build(Texts { QStringLiteral("พิมพ์บาร์โค้ด Packaging"), QStringLiteral("จำนวนที่ต้องการพิมพ์"),
              QStringLiteral("กรอกจำนวน label"), QStringLiteral("confirmation_number"), QString() },
        box);
}
