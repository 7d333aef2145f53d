/*
 * Builds a dialog that runs one device scan at a time and shows the outcome on one of three
 * stacked pages. The constructor and rescan() both mark the scan as running, call redraw() and
 * start the detached scan() coroutine, which stores the devices and the error, clears the flag and
 * calls redraw() again. redraw() works out the visible page, the cards and the rescan button from
 * m_scanning, m_error and m_devices, so these are set before it is called. Clicking a card stores
 * its device, emits deviceChosen and accepts the dialog.
 */
#include "widgets/dialogs/printer_device_scanner.h"

#include "core/coro.h"
#include "core/ui/dialog_frame.h"
#include "icons/custom_icons.h"
#include "theme/app_theme.h"
#include "utils/translation_provider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Indexes into m_body: the values must follow the order in which the constructor adds the pages,
// or redraw() shows the wrong one.
enum Page { Scanning, Error, List };

// Answers with one true per name asked for, so two names give {true, true} and an empty request
// gives an empty list.
QList<bool> grantAll(const QStringList &permissions)
{
    return QList<bool>(permissions.size(), true);
}

} // namespace

// Every type other than bluetooth is stored as usb, so lan scans as usb too. m_type is settled in
// the initializer list because bluetooth() and text() already depend on it while the widgets are
// built.
PrinterDeviceScanner::PrinterDeviceScanner(PrinterConnectionType type, QWidget *parent)
    : QDialog(parent)
    , m_type(type == PrinterConnectionType::bluetooth ? type : PrinterConnectionType::usb)
    , m_permissions(&grantAll)
{
    setObjectName(bluetooth() ? QStringLiteral("bluetoothDeviceScanner") : QStringLiteral("usbDeviceScanner"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(text(QStringLiteral("select_bluetooth_device"), QStringLiteral("Select USB Device")));
    core::DialogFrame frame(this, text(QStringLiteral("select_bluetooth_device"), QStringLiteral("Select USB Device")));
    frame.addCloseButton(QStringLiteral("scannerCloseButton"));
    QVBoxLayout *layout = frame.column();
    auto *subtitle = new QLabel(
        text(QStringLiteral("select_paired_bluetooth"), QStringLiteral("Select a connected USB printer")), this);
    AppTheme::setVariant(subtitle, QStringLiteral("muted"));
    layout->addWidget(subtitle);
    auto *divider = new QFrame(this);
    AppTheme::setVariant(divider, QStringLiteral("divider"));
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);

    m_body = new QStackedWidget(this);
    auto *scanning = new QWidget(m_body);
    auto *scanningLayout = new QVBoxLayout(scanning);
    scanningLayout->addStretch(1);
    auto *progress = new QProgressBar(scanning);
    // An equal minimum and maximum of 0 makes Qt draw a busy indicator instead of a percentage.
    progress->setRange(0, 0);
    progress->setMaximumWidth(200);
    scanningLayout->addWidget(progress, 0, Qt::AlignCenter);
    auto *scanningText = new QLabel(
        text(QStringLiteral("scanning_bluetooth"), QStringLiteral("Scanning for USB devices...")), scanning);
    scanningText->setObjectName(QStringLiteral("scanningText"));
    scanningLayout->addWidget(scanningText, 0, Qt::AlignCenter);
    scanningLayout->addStretch(1);
    m_body->addWidget(scanning);

    auto *error = new QWidget(m_body);
    auto *errorLayout = new QVBoxLayout(error);
    errorLayout->addStretch(1);
    auto *icon = new QLabel(error);
    icon->setPixmap(CustomIcons::materialIcon(QStringLiteral("error_outline"), 48, QColor(AppTheme::kWarning)));
    errorLayout->addWidget(icon, 0, Qt::AlignCenter);
    m_errorLabel = new QLabel(error);
    m_errorLabel->setObjectName(QStringLiteral("scannerErrorText"));
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setWordWrap(true);
    errorLayout->addWidget(m_errorLabel);
    m_retry = new QPushButton(text(QStringLiteral("retry"), QStringLiteral("Retry")), error);
    m_retry->setObjectName(QStringLiteral("scannerRetryButton"));
    connect(m_retry, &QPushButton::clicked, this, &PrinterDeviceScanner::rescan);
    errorLayout->addWidget(m_retry, 0, Qt::AlignCenter);
    errorLayout->addStretch(1);
    m_body->addWidget(error);

    auto *scroll = new QScrollArea(m_body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_list = new QWidget(scroll);
    m_listLayout = new QVBoxLayout(m_list);
    // The stretch stays the last item and pushes the cards to the top; redraw() inserts the cards
    // before it.
    m_listLayout->addStretch(1);
    scroll->setWidget(m_list);
    m_body->addWidget(scroll);
    layout->addWidget(m_body, 1);

    m_rescan = new QPushButton(text(QStringLiteral("scan_again"), QStringLiteral("Scan Again")), this);
    m_rescan->setObjectName(QStringLiteral("scannerRescanButton"));
    AppTheme::setVariant(m_rescan, QStringLiteral("secondary"));
    connect(m_rescan, &QPushButton::clicked, this, &PrinterDeviceScanner::rescan);
    layout->addWidget(m_rescan);

    // The scanning view is the first thing shown, entered before the first event.
    m_scanning = true;
    redraw();
    // Started last: the coroutine ends in redraw(), which touches the pages, the list and the
    // rescan button, so all of them must exist by then.
    core::runDetached(scan(), QStringLiteral("PrinterDeviceScanner"));
}

// Without a parent the dialog keeps its natural size. Over a 1000 × 800 window it becomes 900 ×
// 560. The returned pointer is good only until the dialog closes, because it then deletes itself.
PrinterDeviceScanner *PrinterDeviceScanner::showFor(PrinterConnectionType type, QWidget *parent)
{
    auto *dialog = new PrinterDeviceScanner(type, parent);
    if (QWidget *window = parent ? parent->window() : nullptr)
        dialog->resize(int(window->width() * 0.9), int(window->height() * 0.7));
    dialog->open();
    return dialog;
}

QString PrinterDeviceScanner::text(const QString &key, const QString &usbText) const
{
    return bluetooth() ? TranslationExtension::tr(key) : usbText;
}

// Finds the cards by object name, so redraw() must give each card that name or it will not be
// removed at the next redraw. They come back in creation order, which is the order of m_devices.
QList<QPushButton *> PrinterDeviceScanner::deviceCards() const
{
    return m_list->findChildren<QPushButton *>(QStringLiteral("deviceCard"));
}

void PrinterDeviceScanner::rescan()
{
    // A call during a running scan is dropped, so two scans cannot overlap and overwrite each
    // other's result.
    if (m_scanning)
        return;
    m_devices.clear();
    m_error.reset();
    m_scanning = true;
    redraw();
    core::runDetached(scan(), QStringLiteral("PrinterDeviceScanner"));
}

QCoro::Task<void> PrinterDeviceScanner::scan()
{
    auto alive = core::aliveGuard(this);
    m_scanning = true;
    m_error.reset();
    PrinterChannelState::ScanResult result = co_await m_channel.scan(m_type, m_permissions);
    // The dialog may have been closed and deleted during the wait; no member may be touched before
    // this check.
    if (!alive)
        co_return;
    m_devices = std::move(result.devices);
    m_error = std::move(result.error);
    m_scanning = false;
    redraw();
}

void PrinterDeviceScanner::redraw()
{
    // Deleted at once rather than later, so that deviceCards() does not return old cards next to
    // the new ones. Deleting a widget also takes it out of its layout.
    for (QPushButton *card : deviceCards())
        delete card;
    // A running scan wins over an error, and an error wins over the list.
    if (m_scanning) {
        m_body->setCurrentIndex(Scanning);
    } else if (m_error) {
        m_errorLabel->setText(*m_error);
        m_body->setCurrentIndex(Error);
    } else {
        const QColor iconColor(bluetooth() ? AppTheme::kPrimary : AppTheme::kAccentGreen);
        for (qsizetype i = 0; i < m_devices.size(); ++i) {
            const PrinterDevice device = m_devices.at(i);
            auto *card = new QPushButton(m_list);
            card->setObjectName(QStringLiteral("deviceCard"));
            AppTheme::setVariant(card, QStringLiteral("secondary"));
            auto *row = new QHBoxLayout(card);
            auto *icon = new QLabel(card);
            icon->setPixmap(CustomIcons::materialIcon(
                bluetooth() ? QStringLiteral("bluetooth") : QStringLiteral("usb"), AppTheme::kBarIconSize, iconColor));
            row->addWidget(icon);
            auto *texts = new QVBoxLayout;
            auto *name = new QLabel(device.name(), card);
            AppTheme::setVariant(name, QStringLiteral("strong"));
            texts->addWidget(name);
            auto *address = new QLabel(device.address(), card);
            AppTheme::setVariant(address, QStringLiteral("muted"));
            texts->addWidget(address);
            row->addLayout(texts, 1);
            auto *arrow = new QLabel(card);
            arrow->setPixmap(CustomIcons::materialIcon(
                QStringLiteral("chevron_right"), AppTheme::kBarIconSize, QColor(AppTheme::kTextHint)));
            row->addWidget(arrow);
            // A push button takes its size hint from its own text and icon, not from the labels
            // laid out on it, so the height for the two text lines is set here.
            card->setMinimumHeight(64);
            // The device is captured by value, so the card does not depend on m_devices. m_chosen
            // is set before the signal so that a directly connected slot can already read
            // chosen(), and accept() comes last because it closes the dialog.
            connect(card, &QPushButton::clicked, this, [this, device] {
                m_chosen = device;
                Q_EMIT deviceChosen(device);
                accept();
            });
            // Position i keeps the list order and the stretch at the end: with three devices the
            // cards take 0, 1 and 2 and the stretch moves to 3.
            m_listLayout->insertWidget(int(i), card);
        }
        m_body->setCurrentIndex(List);
    }
    // Hidden during a scan, when rescan() would ignore the click; the error page has a retry
    // button of its own.
    m_rescan->setVisible(!m_scanning && !m_devices.isEmpty());
}
