/*
 * Moves one A4ReceiptConfig between a form, the stored setting and a PDF preview. The constructor
 * builds a loading page and the form, fills the form with defaults and then starts the load, which
 * switches to the form once the values are in. Font, colour and barcode choice live in members
 * that the controls update, while the three texts stay in their widgets. applyConfig spreads a
 * configuration over both, and currentConfig gathers it again for saving and previewing. Load,
 * save and preview are detached coroutines, so each checks after its wait that the page still
 * exists.
 */
#include "screens/settings/a4_receipt_settings_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/settings/a4_receipt_settings_state.h"
#include "providers/settings/settings_provider.h"
#include "screens/settings/print_tab_layout.h"
#include "screens/settings/settings_card_widgets.h"
#include "theme/app_theme.h"
#include "widgets/dialogs/pdf_save_dialog.h"
#include "widgets/form_field.h"
#include "widgets/list_page_kit.h"
#include "widgets/loading_page.h"
#include "widgets/page_scaffold.h"
#include "widgets/tap_row.h"
#include "widgets/toggle_switch.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using Kind = core::SnackBarHost::Kind;

namespace {

// A circle filled with a colour of the data (the shop's theme colour), optionally marked as the
// chosen one; reports a click.
class ColorCircle final : public QWidget
{
public:
    ColorCircle(int diameter, QWidget *parent)
        : QWidget(parent)
        , m_diameter(diameter)
    {
        // The 6 extra pixels leave a margin of 3 on each side, the offset at which paintEvent
        // draws the circle. The 3-pixel pen of a chosen circle reaches 1.5 pixels beyond the
        // outline and would be clipped without it. A diameter of 40 gives a widget of 46 by 46.
        setFixedSize(diameter + 6, diameter + 6);
    }
    void setColor(const QColor &color)
    {
        m_color = color;
        update();
    }
    void setChosen(bool chosen)
    {
        m_chosen = chosen;
        update();
    }
    bool isChosen() const { return m_chosen; }
    std::function<void()> onClick;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF circle(3, 3, m_diameter, m_diameter);
        painter.setBrush(m_color);
        painter.setPen(m_chosen ? QPen(QColor(AppTheme::kText), 3) : QPen(QColor(AppTheme::kDivider), 1));
        painter.drawEllipse(circle);
        if (m_chosen) {
            // The mark is asked for at half the diameter and centred by its own size. With a
            // diameter of 50 the circle's centre is at (28, 28), so a mark 25 wide starts at x =
            // 15.5.
            const QPixmap check = CustomIcons::materialIcon(QStringLiteral("check"), m_diameter / 2, Qt::white);
            painter.drawPixmap(
                QPointF(circle.center().x() - check.width() / 2.0, circle.center().y() - check.height() / 2.0), check);
        }
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A click counts only when the left button is released inside the widget, so dragging off
        // the circle before letting go cancels it. The whole square counts, corners included, and
        // an unset onClick makes the circle inert.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick)
            onClick();
    }

private:
    int m_diameter;
    QColor m_color;
    bool m_chosen = false;
};

// Form rule for a text that must be filled in: no value means valid, otherwise the message to
// show. Only a zero-length string fails; a string of spaces passes.
std::optional<QString> required(const QString &value, const QString &message)
{
    return value.isEmpty() ? std::optional<QString>(message) : std::nullopt;
}

} // namespace

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. The first name of a pair is what the setting holds and syncFontBox searches for; changing
// one leaves shops that stored it without a selection. The second is only a label, as in
// "Sukhumvit" shown as "Sukhumvit Set".
const QList<std::pair<QString, QString>> &A4ReceiptSettingsScreen::fontChoices()
{
    static const QList<std::pair<QString, QString>> choices {
        { QStringLiteral("NotoSansThai"), QStringLiteral("Noto Sans Thai") },
        { QStringLiteral("Sarabun"), QStringLiteral("Sarabun") },
        { QStringLiteral("Prompt"), QStringLiteral("Prompt") },
        { QStringLiteral("Kanit"), QStringLiteral("Kanit") },
        { QStringLiteral("Mitr"), QStringLiteral("Mitr") },
        { QStringLiteral("Sukhumvit"), QStringLiteral("Sukhumvit Set") },
        { QStringLiteral("THSarabunNew"), QStringLiteral("TH Sarabun New") },
    };
    return choices;
}

// The names appear only as captions in the picker; what reaches the setting is the colour's text.
// The first entry equals the colour the page starts with.
const QList<std::pair<QString, QColor>> &A4ReceiptSettingsScreen::swatches()
{
    static const QList<std::pair<QString, QColor>> list {
        { QStringLiteral("น้ำเงิน"), QColor(0x1E, 0x88, 0xE5) },
        { QStringLiteral("เขียว"), QColor(0x43, 0xA0, 0x47) },
        { QStringLiteral("แดง"), QColor(0xE5, 0x39, 0x35) },
        { QStringLiteral("ส้ม"), QColor(0xFB, 0x8C, 0x00) },
        { QStringLiteral("ม่วง"), QColor(0x8E, 0x24, 0xAA) },
        { QStringLiteral("ฟ้า"), QColor(0x00, 0xAC, 0xC1) },
        { QStringLiteral("ดำ"), QColor(0x42, 0x42, 0x42) },
        { QStringLiteral("น้ำตาล"), QColor(0x6D, 0x4C, 0x41) },
    };
    return list;
}

A4ReceiptSettingsScreen::A4ReceiptSettingsScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_settings(scope.get<SettingsProvider>())
{
    setObjectName(QStringLiteral("a4ReceiptSettingsScreen"));
    PageScaffold *scaffold = PageScaffold::fill(this, QStringLiteral("ตั้งค่าใบเสร็จ A4"));
    listpage::useAppsMenuButton(scaffold);

    m_stack = new QStackedWidget(scaffold->body());
    // The order of insertion matters: setLoading selects index 0 for the loading page and index 1
    // for the form.
    m_stack->addWidget(buildLoadingPage(m_stack));
    auto *scroll = new QScrollArea(m_stack);
    scroll->setObjectName(QStringLiteral("a4Form"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(buildForm());
    m_stack->addWidget(scroll);
    scaffold->bodyLayout()->addWidget(m_stack);

    // Needs the widgets made by buildForm, as it writes straight into them. Applying a default
    // configuration first brings fields and controls into agreement before the stored one arrives.
    applyConfig(A4ReceiptConfig());
    setLoading(true);
    // Loading is put off through afterFrame instead of starting inside the constructor. It runs
    // detached, so nothing waits for it and _loadConfig itself must cope with the page being gone.
    core::afterFrame(this, [this] { core::runDetached(_loadConfig(), QStringLiteral("A4ReceiptSettingsScreen")); });
}

A4ReceiptSettingsScreen::~A4ReceiptSettingsScreen() = default;

// Creates every input of the form and wires it to the page's state. The column is returned without
// a parent, and the scroll area takes ownership of it in setWidget.
QWidget *A4ReceiptSettingsScreen::buildForm()
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setSpacing(AppTheme::kGapLarge);
    // Appends a headed card to the column and returns its frame, to be the parent of the card's
    // controls, together with the layout they go into.
    const auto card = [&](const QString &title, const QString &name) {
        QFrame *frame = nullptr;
        QVBoxLayout *cardLayout = printtabs::headedCard(column, layout, title, name, &frame);
        return std::pair { frame, cardLayout };
    };

    auto [fontCard, fontLayout] = card(QStringLiteral("แบบอักษร"), QStringLiteral("a4FontCard"));
    m_fontField = new FormField(FormField::Kind::Choice, QStringLiteral("เลือกแบบอักษร"), fontCard);
    m_fontField->setObjectName(QStringLiteral("a4FontField"));
    m_fontField->setIcon(QStringLiteral("font_download"));
    for (const auto &[name, label] : fontChoices())
        m_fontField->comboBox()->addItem(label, name);
    // The activated signal comes only from a user's choice, not from filling the box or from
    // setCurrentIndex. That keeps m_fontName untouched while addItem selects the first entry by
    // itself, and so preserves a stored font that is not in the list.
    connect(m_fontField->comboBox(), &QComboBox::activated, this,
        [this](int index) { m_fontName = m_fontField->comboBox()->itemData(index).toString(); });
    fontLayout->addWidget(m_fontField);

    auto [headerCard, headerLayout] = card(QStringLiteral("ข้อความหัวใบเสร็จ"), QStringLiteral("a4HeaderCard"));
    m_headerField = new FormField(FormField::Kind::Text, QStringLiteral("ข้อความหัวใบเสร็จ"), headerCard);
    m_headerField->setObjectName(QStringLiteral("a4HeaderField"));
    m_headerField->lineEdit()->setPlaceholderText(QStringLiteral("ใบเสร็จรับเงิน/ใบกำกับภาษี"));
    m_headerField->setRule(
        [](const QString &value) { return required(value, QStringLiteral("กรุณากรอกข้อความหัวใบเสร็จ")); });
    headerLayout->addWidget(m_headerField);

    auto [termsCard, termsLayout] = card(QStringLiteral("เงื่อนไข (Terms & Conditions)"), QStringLiteral("a4TermsCard"));
    auto *termsLabel = new QLabel(QStringLiteral("เงื่อนไขการซื้อขาย"), termsCard);
    AppTheme::setVariant(termsLabel, QStringLiteral("fieldLabel"));
    termsLayout->addWidget(termsLabel);
    m_termsEdit = new QPlainTextEdit(termsCard);
    m_termsEdit->setObjectName(QStringLiteral("a4TermsEdit"));
    m_termsEdit->setPlaceholderText(QStringLiteral("ซื้อสินค้าแล้วไม่สามารถคืนเงินได้"));
    // Room for three lines in the editor's own font, plus a medium gap above and below; longer
    // terms scroll.
    m_termsEdit->setFixedHeight(m_termsEdit->fontMetrics().lineSpacing() * 3 + 2 * AppTheme::kGapMedium);
    termsLayout->addWidget(m_termsEdit);
    m_termsError = settingsui::fieldMessage(termsCard, QStringLiteral("a4TermsError"));
    termsLayout->addWidget(m_termsError);
    // The first edit after a failed check removes the message. It is not tested again until the
    // next save.
    connect(m_termsEdit, &QPlainTextEdit::textChanged, this,
        [this] { settingsui::setFieldError(m_termsEdit, m_termsError, QString()); });

    auto [footerCard, footerLayout] = card(QStringLiteral("ข้อความท้ายบิล"), QStringLiteral("a4FooterCard"));
    m_footerField = new FormField(FormField::Kind::Text, QStringLiteral("ข้อความท้ายบิล"), footerCard);
    m_footerField->setObjectName(QStringLiteral("a4FooterField"));
    m_footerField->lineEdit()->setPlaceholderText(QStringLiteral("ขอบคุณที่ใช้บริการ"));
    m_footerField->setRule([](const QString &value) { return required(value, QStringLiteral("กรุณากรอกข้อความท้ายบิล")); });
    footerLayout->addWidget(m_footerField);

    auto [colorCard, colorLayout] = card(QStringLiteral("สีธีม"), QStringLiteral("a4ColorCard"));
    auto *row = new TapRow([this] { showColorPicker(); }, colorCard);
    row->setObjectName(QStringLiteral("a4ColorRow"));
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(AppTheme::kGapMedium, AppTheme::kGap, AppTheme::kGapMedium, AppTheme::kGap);
    auto *dot = new ColorCircle(40, row);
    // Kept as a plain QWidget pointer because ColorCircle is local to this source file. setColor
    // casts it back without a check, so nothing but a ColorCircle may be stored here.
    m_colorDot = dot;
    rowLayout->addWidget(dot);
    m_colorText = new QLabel(row);
    m_colorText->setObjectName(QStringLiteral("a4ColorText"));
    AppTheme::setVariant(m_colorText, QStringLiteral("value"));
    rowLayout->addWidget(m_colorText, 1);
    rowLayout->addWidget(settingsui::iconLabel(QStringLiteral("palette"), 24, QColor(AppTheme::kTextMedium), row));
    colorLayout->addWidget(row);

    auto [viewCard, viewLayout] = card(QStringLiteral("การแสดงผล"), QStringLiteral("a4DisplayCard"));
    auto *switchRow = new QHBoxLayout;
    switchRow->addWidget(settingsui::iconLabel(QStringLiteral("qr_code"), 24, QColor(AppTheme::kTextMedium), viewCard));
    auto *texts = new QVBoxLayout;
    texts->addWidget(settingsui::heading(QStringLiteral("แสดงคอลัมน์บาร์โค้ดในตาราง"), AppTheme::kBodyPx, viewCard));
    texts->addWidget(
        settingsui::note(QStringLiteral("แสดงบาร์โค้ดสินค้าระหว่างลำดับและรายการ"), AppTheme::kSmallPx, viewCard));
    switchRow->addLayout(texts, 1);
    m_barcodeSwitch = new ToggleSwitch(viewCard);
    m_barcodeSwitch->setObjectName(QStringLiteral("a4BarcodeSwitch"));
    connect(m_barcodeSwitch, &ToggleSwitch::toggled, this, [this](bool on) { m_showBarcode = on; });
    switchRow->addWidget(m_barcodeSwitch);
    viewLayout->addLayout(switchRow);

    m_saveButton = settingsui::wideButton(
        QStringLiteral("บันทึกการตั้งค่า"), QStringLiteral("save"), column, QStringLiteral("a4SaveButton"));
    m_saveButton->setMaximumWidth(800);
    connect(m_saveButton, &QPushButton::clicked, this,
        [this] { core::runDetached(_saveConfig(), QStringLiteral("A4ReceiptSettingsScreen")); });
    layout->addWidget(m_saveButton);
    m_previewButton = settingsui::wideButton(QStringLiteral("ดูตัวอย่างใบเสร็จ A4 (PDF)"), QStringLiteral("picture_as_pdf"),
        column, QStringLiteral("a4PreviewButton"));
    m_previewButton->setMaximumWidth(800);
    AppTheme::setVariant(m_previewButton, QStringLiteral("secondary"));
    connect(m_previewButton, &QPushButton::clicked, this,
        [this] { core::runDetached(_previewPdf(), QStringLiteral("A4ReceiptSettingsScreen")); });
    layout->addWidget(m_previewButton);
    layout->addStretch(1);
    return column;
}

// Reads the texts from their widgets and the rest from members. The font comes from m_fontName and
// not from the combo box, which may have no selection. The result starts as a default
// configuration, so a setting added to the form but not copied here would be saved with its
// default instead of the loaded value.
A4ReceiptConfig A4ReceiptSettingsScreen::currentConfig() const
{
    A4ReceiptConfig config;
    config.fontFamily = m_fontName;
    config.headerText = m_headerField->value();
    config.termsAndConditions = m_termsEdit->toPlainText();
    config.footerText = m_footerField->value();
    config.themeColor = A4ReceiptConfig::colorText(m_color);
    config.showColumnBarcode = m_showBarcode;
    return config;
}

void A4ReceiptSettingsScreen::applyConfig(const A4ReceiptConfig &config)
{
    m_fontName = config.fontFamily;
    m_headerField->setText(config.headerText);
    m_termsEdit->setPlainText(config.termsAndConditions);
    m_footerField->setText(config.footerText);
    m_showBarcode = config.showColumnBarcode;
    {
        // m_showBarcode already holds the new value, so the switch is moved without running its
        // toggled handler.
        const QSignalBlocker block(m_barcodeSwitch);
        m_barcodeSwitch->setChecked(m_showBarcode);
    }
    // A theme colour that gives no RGB value leaves the page's present colour in place.
    if (const std::optional<QRgb> rgb = config.themeRgb())
        setColor(QColor::fromRgb(*rgb));
    syncFontBox();
    // Messages of an earlier failed check belong to the replaced texts, so they are cleared once
    // the new ones are in.
    m_headerField->setErrorText(std::nullopt);
    m_footerField->setErrorText(std::nullopt);
    settingsui::setFieldError(m_termsEdit, m_termsError, QString());
}

// A stored font outside the choices shows no selection; saving writes its name back unchanged.
void A4ReceiptSettingsScreen::syncFontBox()
{
    QComboBox *box = m_fontField->comboBox();
    const QSignalBlocker block(box);
    // findData gives -1 for an unknown name, and setting index -1 clears the selection. m_fontName
    // is only read here.
    box->setCurrentIndex(box->findData(m_fontName));
}

// The one place where the colour changes, used by applyConfig and the picker alike, so that the
// member, the dot and the text beside it stay in step.
void A4ReceiptSettingsScreen::setColor(const QColor &color)
{
    m_color = color;
    static_cast<ColorCircle *>(m_colorDot)->setColor(color);
    m_colorText->setText(A4ReceiptConfig::colorText(color));
}

// Returns at once, since open() does not wait for an answer. The dialog deletes itself on closing,
// so a caller must not keep the returned pointer beyond that.
QDialog *A4ReceiptSettingsScreen::showColorPicker()
{
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("a4ColorPicker"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("เลือกสีธีม"));
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(settingsui::heading(QStringLiteral("เลือกสีธีม"), AppTheme::kTitlePx, dialog));
    auto *grid = new QGridLayout;
    grid->setSpacing(10);
    int index = 0;
    for (const auto &[name, swatch] : swatches()) {
        auto *cell = new QWidget(dialog);
        cell->setObjectName(QStringLiteral("a4Swatch_") + A4ReceiptConfig::colorText(swatch).mid(1));
        auto *cellLayout = new QVBoxLayout(cell);
        cellLayout->setContentsMargins(0, 0, 0, 0);
        cellLayout->setSpacing(AppTheme::kGapSmall);
        auto *circle = new ColorCircle(50, cell);
        circle->setObjectName(QStringLiteral("swatchCircle"));
        circle->setColor(swatch);
        // Comparing rgb() values ignores alpha and the way a QColor stores its components, which
        // operator== would take into account. A theme colour outside the swatches marks none of
        // them.
        const bool chosen = swatch.rgb() == m_color.rgb();
        circle->setChosen(chosen);
        // A structured binding cannot be captured by a lambda before C++20, and the click comes
        // after the loop has ended, so the handler gets its own copy.
        const QColor picked = swatch;
        circle->onClick = [this, dialog, picked] {
            setColor(picked);
            dialog->close();
        };
        cellLayout->addWidget(circle, 0, Qt::AlignHCenter);
        auto *label = new QLabel(name, cell);
        label->setAlignment(Qt::AlignHCenter);
        AppTheme::setVariant(label, chosen ? QStringLiteral("strong") : QStringLiteral("caption"));
        cellLayout->addWidget(label);
        // Four swatches to a row: index 5 lands in row 1, column 1, and the eight entries fill two
        // rows.
        grid->addWidget(cell, index / 4, index % 4);
        ++index;
    }
    layout->addLayout(grid);
    auto *close = new QPushButton(QStringLiteral("ปิด"), dialog);
    close->setObjectName(QStringLiteral("a4ColorPickerClose"));
    AppTheme::setVariant(close, QStringLiteral("text"));
    connect(close, &QPushButton::clicked, dialog, &QDialog::close);
    layout->addWidget(close, 0, Qt::AlignRight);
    dialog->open();
    return dialog;
}

// Checks all three texts even after one has failed, so every message shows at once. With header
// and terms both empty, both are marked and the result is false.
bool A4ReceiptSettingsScreen::validate()
{
    bool ok = m_headerField->validate();
    // The call stands before "&& ok" on purpose: the other way round, a failed header would skip
    // the footer's check and its message.
    ok = m_footerField->validate() && ok;
    const bool termsOk = !m_termsEdit->toPlainText().isEmpty();
    settingsui::setFieldError(m_termsEdit, m_termsError, termsOk ? QString() : QStringLiteral("กรุณากรอกเงื่อนไข"));
    return ok && termsOk;
}

void A4ReceiptSettingsScreen::setLoading(bool loading)
{
    m_loading = loading;
    m_stack->setCurrentIndex(loading ? 0 : 1);
}

void A4ReceiptSettingsScreen::setSaving(bool saving)
{
    m_saving = saving;
    m_saveButton->setEnabled(!saving);
    m_saveButton->setText(saving ? QStringLiteral("กำลังบันทึก...") : QStringLiteral("บันทึกการตั้งค่า"));
}

QCoro::Task<void> A4ReceiptSettingsScreen::_loadConfig()
{
    auto alive = core::aliveGuard(this);
    const A4ReceiptConfig config = co_await m_state.loadConfig();
    // The page can be destroyed during the wait, and from here on members are used. The form is
    // then filled before it is shown, so the defaults never appear in place of the stored values.
    if (!alive)
        co_return;
    applyConfig(config);
    setLoading(false);
}

QCoro::Task<void> A4ReceiptSettingsScreen::_saveConfig()
{
    // A second start during a running save ends here, as does a form with an empty text; in both
    // cases nothing has been changed or sent.
    if (m_saving || !validate())
        co_return;
    auto alive = core::aliveGuard(this);
    setSaving(true);
    // A snapshot of the form. Only the save button is disabled meanwhile, so edits made during the
    // wait stay on the page but are not part of this save.
    const A4ReceiptConfig config = currentConfig();
    const QString failure = co_await m_state.saveConfig(config);
    if (!alive)
        co_return;
    // An empty string reports success; any other is the reason for the failure and is shown to the
    // user. The button comes back either way, so a failed save can be repeated.
    if (failure.isEmpty())
        core::showSnack(this, QStringLiteral("✅ บันทึกการตั้งค่าใบเสร็จ A4 สำเร็จ"), Kind::Success, 4000);
    else
        core::showSnack(this, QStringLiteral("❌ เกิดข้อผิดพลาด: ") + failure, Kind::Error);
    setSaving(false);
}

// Renders the form as it stands, without saving it and without validate(), so empty texts can be
// previewed too. It has its own flag and may run alongside a save.
QCoro::Task<void> A4ReceiptSettingsScreen::_previewPdf()
{
    if (m_previewing)
        co_return;
    auto alive = core::aliveGuard(this);
    m_previewing = true;
    m_previewButton->setEnabled(false);
    const A4ReceiptConfig config = currentConfig();
    const A4ReceiptSettingsState::Preview preview
        = co_await m_state.previewPdf(config, m_settings, CustomIcons::assetRoot());
    if (!alive)
        co_return;
    // Reset before the result is examined, so the button works again after a failure as well.
    m_previewing = false;
    m_previewButton->setEnabled(true);
    if (!preview.failure.isEmpty()) {
        core::showSnack(this, QStringLiteral("❌ เกิดข้อผิดพลาด: ") + preview.failure, Kind::Error);
        co_return;
    }
    // The callback may run after this coroutine has finished and the page has closed, so it holds
    // a guarded pointer of its own instead of relying on alive.
    QPointer<A4ReceiptSettingsScreen> self(this);
    PdfSaveDialog::save(this, preview.pdf, A4ReceiptSettingsState::sampleFileName(),
        [self](std::optional<QString> path, QString error) {
            if (!self)
                return;
            // There are three outcomes: a path means the file was written, an error text is shown,
            // and neither of the two ends silently.
            if (path)
                core::showSnack(self, QStringLiteral("✅ บันทึก PDF แล้ว: ") + *path, Kind::Success);
            else if (!error.isEmpty())
                core::showSnack(self, QStringLiteral("❌ เกิดข้อผิดพลาด: ") + error, Kind::Error);
        });
}
