#include "screens/sales/receipt_preview_screen.h"

#include "core/app_scope.h"
#include "core/console_log.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/print_settings_provider.h"
#include "providers/printer_provider.h"
#include "providers/sale_reprint.h"
#include "providers/settings_provider.h"
#include "providers/translation_provider.h"
#include "services/api_exceptions.h"
#include "services/base_api_service.h"
#include "services/receipt_renderer_service.h"
#include "services/shop_setting_service.h"
#include "theme/app_theme.h"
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
const core::Logger kLog { kOwner };

QString tx(const QString &key)
{
    return TranslationExtension::tr(key);
}

std::optional<QString> receiptPreviewNonEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

ReceiptPreviewScreen::ReceiptPreviewScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
{
    setObjectName(QStringLiteral("ReceiptPreviewScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scaffold = new PageScaffold(tx(QStringLiteral("receipt_preview")), this);
    outer->addWidget(scaffold);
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
    FloatingButtonAnchor::attach(m_print, scroll);

    // Drawn again whenever what it shows changes.
    connect(&scope.get<PrintSettingsProvider>(), &PrintSettingsProvider::changed, this, &ReceiptPreviewScreen::rebuild);
    connect(&scope.get<PrinterProvider>(), &PrinterProvider::changed, this, &ReceiptPreviewScreen::rebuild);
    connect(&scope.get<SettingsProvider>(), &SettingsProvider::changed, this, &ReceiptPreviewScreen::rebuild);
    rebuild();
    core::runDetached(_loadShopInfo(), kOwner);
}

ReceiptPreviewScreen::~ReceiptPreviewScreen() = default;

void ReceiptPreviewScreen::rebuild()
{
    const PrintSettings layout = SaleReprint::previewLayout(
        m_scope.get<PrintSettingsProvider>().settings(), m_scope.get<PrinterProvider>().activePrinter());
    const ReceiptContent sample
        = SaleReprint::previewSample(m_logo ? SaleReprint::a4LogoUrl(*m_logo, BaseApiService::baseUrl()) : std::nullopt,
            m_shopName, m_address, m_phone, m_scope.get<SettingsProvider>().vatRate());
    const QImage picture = ReceiptRendererService::drawReceipt(sample, layout, QImage());
    m_shownWidth = picture.width();
    m_sheet->setPixmap(QPixmap::fromImage(picture));
    m_print->setEnabled(!m_printing);
    m_print->setText(m_printing ? QStringLiteral("กำลังพิมพ์...") : tx(QStringLiteral("print")));
    m_print->setIcon(
        CustomIcons::materialIcon(QStringLiteral("print"), AppTheme::kIconSize, QColor(AppTheme::kOnPrimary)));
    AppTheme::setVariant(m_print, m_printing ? QStringLiteral("neutral") : QString());
}

QCoro::Task<void> ReceiptPreviewScreen::_loadShopInfo()
{
    const QPointer<ReceiptPreviewScreen> alive(this);
    ShopSettingService service;
    try {
        std::optional<QString> *targets[] = { &m_logo, &m_shopName, &m_address, &m_phone };
        const QString names[] = { QStringLiteral("logo"), QStringLiteral("shop_name"), QStringLiteral("address"),
            QStringLiteral("phone") };
        QList<std::optional<QString>> found;
        for (const QString &name : names) {
            const ShopSettings setting = co_await service.getShopSettingByName(name);
            if (!alive)
                co_return;
            found.append(receiptPreviewNonEmpty(setting.variableValue()));
        }
        for (qsizetype i = 0; i < found.size(); ++i)
            *targets[i] = found.at(i);
        rebuild();
    } catch (...) {
        kLog.failure(QStringLiteral("Error loading shop info in preview: ") + describeCurrentFailure());
    }
}

QCoro::Task<void> ReceiptPreviewScreen::_printReceipt()
{
    const QPointer<ReceiptPreviewScreen> alive(this);
    const std::optional<SavedPrinter> printer = m_scope.get<PrinterProvider>().activePrinter();
    if (!printer || !printer->enabled()) {
        if (auto *host = core::SnackBarHost::of(this))
            host->show(tx(printer ? QStringLiteral("printer_disabled") : QStringLiteral("please_configure_printer")),
                Kind::Warning, 4000, tx(QStringLiteral("settings")), [alive] {
                    if (alive)
                        if (auto *navigator = core::Navigator::of(alive))
                            navigator->pushNamed(QStringLiteral("/print-settings"));
                });
        co_return;
    }
    m_printing = true;
    rebuild();
    // The printed sample carries no cashier, payment, change or points; the drawer opens.
    const ReceiptContent sample
        = SaleReprint::previewSample(m_logo ? SaleReprint::a4LogoUrl(*m_logo, BaseApiService::baseUrl()) : std::nullopt,
            m_shopName, m_address, m_phone, std::nullopt);
    ReceiptPrintOptions options;
    options.openCashDrawer = true;
    ReceiptPrintService service(&m_scope.get<PrintSettingsProvider>(), &m_scope.get<PrinterProvider>());
    const PrintOutcome outcome = co_await service.printReceipt(sample, options);
    if (!alive)
        co_return;
    if (auto *host = core::SnackBarHost::of(this)) {
        if (outcome.printed())
            host->show(tx(QStringLiteral("print_success")) + QStringLiteral(" ✓"), Kind::Success);
        else {
            kLog.failure(QStringLiteral("Print error: ") + outcome.message);
            host->show(tx(QStringLiteral("error")) + QStringLiteral(": ") + outcome.message, Kind::Error);
        }
    }
    m_printing = false;
    rebuild();
}
