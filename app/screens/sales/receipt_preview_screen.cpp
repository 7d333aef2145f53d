/*
 * Shows a receipt picture in a scrolling label and sends a print of it on request. The state
 * object supplies the picture, the reason printing is blocked and the print job, while the widget
 * mirrors it: a change in the print settings, the printer, the shop settings or the state itself
 * runs rebuild(), which refreshes the sheet and the button. The constructor draws once straight
 * away, then starts loading the shop's details detached, so opening the screen doesn't wait for
 * them.
 */
#include "screens/sales/receipt_preview_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/printing/print_settings_provider.h"
#include "providers/printing/printer_provider.h"
#include "providers/sales/receipt_preview_state.h"
#include "providers/settings/settings_provider.h"
#include "theme/app_theme.h"
#include "utils/translation_provider.h"
#include "widgets/floating_button_anchor.h"
#include "widgets/page_scaffold.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using Kind = core::SnackBarHost::Kind;

namespace {

const QString kOwner = QStringLiteral("ReceiptPreviewScreen");
} // namespace

// The state is a child of the screen, so Qt deletes it together with the screen; m_state therefore
// needs no separate clean-up.
ReceiptPreviewScreen::ReceiptPreviewScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_state(new ReceiptPreviewState(
          { &scope.get<PrintSettingsProvider>(), &scope.get<PrinterProvider>(), &scope.get<SettingsProvider>() }, this))
{
    setObjectName(QStringLiteral("ReceiptPreviewScreen"));
    auto *scaffold = PageScaffold::fill(this, TranslationExtension::tr(QStringLiteral("receipt_preview")));
    QToolButton *settings = scaffold->addAction(QStringLiteral("settings"), QStringLiteral("ตั้งค่าการพิมพ์"));
    connect(settings, &QToolButton::clicked, this, [this] {
        if (auto *navigator = core::Navigator::of(this))
            navigator->pushNamed(QStringLiteral("/print-settings"));
    });
    auto *scroll = new QScrollArea(scaffold->body());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_sheet = new QLabel(scroll);
    m_sheet->setObjectName(QStringLiteral("receiptPreviewSheet"));
    m_sheet->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll->setWidget(m_sheet);
    scaffold->bodyLayout()->addWidget(scroll, 1);

    m_print = new QPushButton(this);
    m_print->setObjectName(QStringLiteral("receiptPreviewPrint"));
    connect(m_print, &QPushButton::clicked, this, [this] { core::runDetached(_printReceipt(), kOwner); });
    // The button is in no layout. The anchor is given the scroll area to place it against.
    FloatingButtonAnchor::attach(m_print, scroll);

    // Drawn again whenever what it shows changes.
    connect(&scope.get<PrintSettingsProvider>(), &PrintSettingsProvider::changed, this, &ReceiptPreviewScreen::rebuild);
    connect(&scope.get<PrinterProvider>(), &PrinterProvider::changed, this, &ReceiptPreviewScreen::rebuild);
    connect(&scope.get<SettingsProvider>(), &SettingsProvider::changed, this, &ReceiptPreviewScreen::rebuild);
    connect(m_state, &ReceiptPreviewState::changed, this, &ReceiptPreviewScreen::rebuild);
    rebuild();
    core::runDetached(m_state->loadShopInfo(), kOwner);
}

ReceiptPreviewScreen::~ReceiptPreviewScreen() = default;

// Creates no widgets and just overwrites what the label and the button show, so it can run on any
// number of signals. It needs m_sheet and m_print, which is why the constructor makes both before
// connecting anything to it.
void ReceiptPreviewScreen::rebuild()
{
    const QImage picture = m_state->picture();
    // Kept from the image itself, so shownWidth() matches what is on screen: one image pixel is
    // one printer dot.
    m_shownWidth = picture.width();
    m_sheet->setPixmap(QPixmap::fromImage(picture));
    const bool printing = m_state->isPrinting();
    // Disabled during a job, so a second click can't start another one.
    m_print->setEnabled(!printing);
    m_print->setText(printing ? QStringLiteral("กำลังพิมพ์...") : TranslationExtension::tr(QStringLiteral("print")));
    m_print->setIcon(
        CustomIcons::materialIcon(QStringLiteral("print"), AppTheme::kIconSize, QColor(AppTheme::kOnPrimary)));
    AppTheme::setVariant(m_print, printing ? QStringLiteral("neutral") : QString());
}

bool ReceiptPreviewScreen::isPrinting() const
{
    return m_state->isPrinting();
}

QCoro::Task<void> ReceiptPreviewScreen::_printReceipt()
{
    // The screen may be closed and deleted while the job runs. The guarded pointer then turns
    // null, which a plain `this` would not show.
    const QPointer<ReceiptPreviewScreen> alive(this);
    // The blocker is a translation key, not a finished text, so it is translated here. No job is
    // started; the snack's button leads to the print settings instead.
    if (const std::optional<QString> blocker = m_state->printBlocker()) {
        if (auto *host = core::SnackBarHost::of(this))
            host->show(TranslationExtension::tr(*blocker), Kind::Warning, 4000,
                TranslationExtension::tr(QStringLiteral("settings")), [alive] {
                    // The button can be tapped later, when the screen may be gone.
                    if (alive)
                        if (auto *navigator = core::Navigator::of(alive))
                            navigator->pushNamed(QStringLiteral("/print-settings"));
                });
        co_return;
    }
    const PrintOutcome outcome = co_await m_state->print();
    // Without a screen the outcome is dropped, as everything below uses `this`.
    if (!alive)
        co_return;
    if (outcome.printed())
        core::showSnack(
            this, TranslationExtension::tr(QStringLiteral("print_success")) + QStringLiteral(" ✓"), Kind::Success);
    else
        core::showSnack(this,
            TranslationExtension::tr(QStringLiteral("error")) + QStringLiteral(": ") + outcome.message, Kind::Error);
}
