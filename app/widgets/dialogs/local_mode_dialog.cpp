/*
 * Shows a console with two tabs: one points the device at a local API server and database, the
 * other views or wipes its cached data. Creating checks both fields, keeps the settings on the
 * device, applies them to the running process, writes the server's file if ticked, then closes the
 * dialog and ends the process after a delay. Wiping goes through a question dialog first.
 * m_creating and m_clearing mark a run in progress and are set together with their button's text
 * and enabled state.
 */
#include "widgets/dialogs/local_mode_dialog.h"

#include "config/local_mode_config.h"
#include "core/clock.h"
#include "core/console_log.h"
#include "core/coro.h"
#include "core/ui/dialog_frame.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/login/device_data.h"
#include "services/api/api_exceptions.h"
#include "services/storage/store_error.h"
#include "theme/app_theme.h"
#include "utils/date_time.h"
#include "widgets/dialogs/cached_data_dialog.h"
#include "widgets/question_dialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using Kind = core::SnackBarHost::Kind;

namespace {

const core::Logger kLog { QStringLiteral("LocalModeDialog") };

// Holds what ends the process after a successful create. It starts empty, and _handleCreate() then
// falls back to QCoreApplication::exit().
LocalModeDialog::ExitHandler &exitHandler()
{
    static LocalModeDialog::ExitHandler handler;
    return handler;
}

QLabel *icon(const QString &name, int px, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(CustomIcons::materialIcon(name, px, color));
    label->setFixedSize(px, px);
    return label;
}

// The label starts hidden, and that flag carries meaning: apiUrlError() and databaseNameError()
// read a hidden label as "no error".
QLabel *errorLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    AppTheme::setVariant(label, QStringLiteral("error"));
    label->setWordWrap(true);
    label->hide();
    return label;
}

// A JSON text as it appears inside a JSON document ("a\"b" for a"b).
QString jsonString(const QString &text)
{
    // QJsonDocument takes an object or an array at its root, so the text is wrapped in an array of
    // one and the brackets are cut off again. For a"b the array is ["a\"b"], and dropping one byte
    // at each end leaves the quoted, escaped string. This relies on the compact form, which adds
    // no blanks or line breaks.
    const QByteArray array = QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// Text and visibility change together, so an empty message also wipes the text of an earlier
// error.
void showError(QLabel *label, const std::optional<QString> &message)
{
    label->setText(message.value_or(QString()));
    label->setVisible(message.has_value());
}

} // namespace

LocalModeDialog::LocalModeDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("localModeDialog"));
    setWindowTitle(QStringLiteral("Local Mode Console"));
    setModal(true);

    core::DialogFrame frame(this, QStringLiteral("Local Mode Console"),
        core::DialogFrame::Band {
            QStringLiteral("localModeHeader"), QStringLiteral("settings"), QStringLiteral("closeConsoleButton") });
    QVBoxLayout *layout = frame.column();

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("localModeTabs"));
    m_tabs->addTab(buildConfigurationTab(),
        QIcon(CustomIcons::materialIcon(QStringLiteral("settings"), 18, QColor(AppTheme::kTextMedium))),
        QStringLiteral("การตั้งค่า"));
    m_tabs->addTab(buildClearCacheTab(),
        QIcon(CustomIcons::materialIcon(QStringLiteral("cleaning_services"), 18, QColor(AppTheme::kTextMedium))),
        QStringLiteral("Clear Cache"));
    layout->addWidget(m_tabs, 1);
}

LocalModeDialog::~LocalModeDialog() = default;

void LocalModeDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Takes 80 % of the owner's width but at least 480, and its height less 40, held between 520
    // and 700. An owner of 1280 x 800 gives 1024 x 700 (760 is cut to 700); one of 500 x 500 gives
    // 480 x 520. This runs at each show, so a size set by hand does not outlast hiding and showing
    // again.
    if (const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr) {
        resize(qMax(480, owner->width() * 8 / 10), qMin(700, qMax(520, owner->height() - 40)));
    } else {
        resize(800, 640);
    }
    setMaximumHeight(700);
}

QWidget *LocalModeDialog::buildConfigurationTab()
{
    auto *tab = new QWidget(this);
    auto *form = new QVBoxLayout(tab);
    form->setContentsMargins(AppTheme::kGapXLarge, AppTheme::kGapLarge, AppTheme::kGapXLarge, AppTheme::kGapLarge);
    form->setSpacing(AppTheme::kGapSmall);

    // Adds a caption, a help line, an input and a hidden error label to the form. The input and
    // the error label are handed back through the pointer arguments, which puts them in the
    // members that validateForm() reads later. Capturing by reference is fine because the lambda
    // is used only within this method.
    const auto addField = [&](const QString &label, const QString &help, const QString &hint, const QString &iconName,
                              const QString &start, QLineEdit **field, QLabel **error, const QString &name) {
        auto *caption = new QLabel(label, tab);
        AppTheme::setVariant(caption, QStringLiteral("fieldLabel"));
        form->addWidget(caption);
        auto *helpLine = new QLabel(help, tab);
        helpLine->setWordWrap(true);
        AppTheme::setVariant(helpLine, QStringLiteral("caption"));
        form->addWidget(helpLine);
        *field = new QLineEdit(start, tab);
        (*field)->setObjectName(name);
        (*field)->setPlaceholderText(hint);
        (*field)->addAction(
            QIcon(CustomIcons::materialIcon(iconName, AppTheme::kIconSize, QColor(AppTheme::kTextSecondary))),
            QLineEdit::LeadingPosition);
        form->addWidget(*field);
        *error = errorLabel(tab);
        form->addWidget(*error);
        form->addSpacing(AppTheme::kGap);
    };
    // Both fields start with values that pass their own checks, so the form can be submitted
    // unchanged; the placeholder shows only once a field is emptied.
    addField(QStringLiteral("API Base URL"),
        QStringLiteral(
            "Only private IP (192.168.x.x, 10.x.x.x, 172.16-31.x.x) or loopback (127.0.0.1, localhost) allowed"),
        QStringLiteral("http://127.0.0.1:8080/api"), QStringLiteral("cloud"),
        QStringLiteral("http://localhost:8080/api"), &m_apiUrl, &m_apiUrlError, QStringLiteral("apiBaseUrlField"));
    addField(QStringLiteral("Database Name"), QStringLiteral("Name of the database to use"),
        QStringLiteral("shop_database"), QStringLiteral("storage"), QStringLiteral("shop1"), &m_databaseName,
        &m_databaseNameError, QStringLiteral("databaseNameField"));

    m_createConfig = new QCheckBox(QStringLiteral("Create Server Configuration File"), tab);
    m_createConfig->setObjectName(QStringLiteral("createServerConfigBox"));
    m_createConfig->setChecked(true);
    form->addWidget(m_createConfig);
    // The path shown comes from the same function that writeServerConfig() uses, so the label
    // names the file that would really be written.
    auto *subtitle = new QLabel(
        QStringLiteral("Writes the server's settings to ") + QDir::toNativeSeparators(serverConfigFilePath()), tab);
    subtitle->setWordWrap(true);
    AppTheme::setVariant(subtitle, QStringLiteral("caption"));
    subtitle->setContentsMargins(AppTheme::kGapXLarge + AppTheme::kGapSmall, 0, 0, 0);
    form->addWidget(subtitle);
    form->addSpacing(AppTheme::kGap);

    auto *note = new QFrame(tab);
    AppTheme::setVariant(note, QStringLiteral("panel"), QStringLiteral("info"));
    auto *noteRow = new QHBoxLayout(note);
    noteRow->addWidget(icon(QStringLiteral("info"), AppTheme::kIconSize, QColor(AppTheme::kPrimaryDark), note));
    auto *noteText
        = new QLabel(QStringLiteral("This sets the device up to work offline against the shop's own "
                                    "server (local mode). The program closes and uses it from its next start."),
            note);
    noteText->setWordWrap(true);
    AppTheme::setVariant(noteText, QStringLiteral("info"));
    noteRow->addWidget(noteText, 1);
    form->addWidget(note);
    form->addSpacing(AppTheme::kGap);

    m_createButton = new QPushButton(
        QIcon(CustomIcons::materialIcon(QStringLiteral("save"), AppTheme::kIconSize, QColor(AppTheme::kOnPrimary))),
        QStringLiteral("สร้าง"), tab);
    m_createButton->setObjectName(QStringLiteral("createButton"));
    connect(m_createButton, &QPushButton::clicked, this, &LocalModeDialog::_handleCreate);
    form->addWidget(m_createButton);
    form->addStretch(1);
    return tab;
}

QWidget *LocalModeDialog::buildClearCacheTab()
{
    auto *tab = new QWidget(this);
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(AppTheme::kGapXLarge, AppTheme::kGapLarge, AppTheme::kGapXLarge, AppTheme::kGapLarge);
    layout->setSpacing(AppTheme::kGapMedium);

    auto *panel = new QFrame(tab);
    panel->setObjectName(QStringLiteral("clearCacheWarning"));
    AppTheme::setVariant(panel, QStringLiteral("panel"), QStringLiteral("error"));
    auto *panelLayout = new QVBoxLayout(panel);
    auto *head = new QHBoxLayout;
    head->addWidget(icon(QStringLiteral("warning"), AppTheme::kBarIconSize, QColor(AppTheme::kDanger), panel));
    auto *heading = new QLabel(QStringLiteral("Clear All Cached Data"), panel);
    AppTheme::setVariant(heading, QStringLiteral("errorStrong"));
    head->addWidget(heading, 1);
    panelLayout->addLayout(head);
    panelLayout->addWidget(
        new QLabel(QStringLiteral("This will remove ALL cached data from local storage including:"), panel));
    // _buildCacheItemsList
    for (const QString &item : { QStringLiteral("Shop Settings"), QStringLiteral("Products & Categories"),
             QStringLiteral("Payment Methods"), QStringLiteral("Workers & Users"),
             QStringLiteral("Stock Locations & Pricelists"), QStringLiteral("Promotions & Held Bills"),
             QStringLiteral("Shift Data & Tokens"), QStringLiteral("All other cached data") })
        panelLayout->addWidget(new QLabel(QStringLiteral("  • ") + item, panel));
    auto *noteText
        = new QLabel(QStringLiteral("⚠️ You may need to re-login and reload data after clearing cache."), panel);
    noteText->setWordWrap(true);
    AppTheme::setVariant(noteText, QStringLiteral("warningItalic"));
    panelLayout->addWidget(noteText);
    layout->addWidget(panel);

    m_viewButton = new QPushButton(
        QIcon(CustomIcons::materialIcon(QStringLiteral("storage"), AppTheme::kIconSize, QColor(AppTheme::kPrimary))),
        QStringLiteral("View Cached Data"), tab);
    m_viewButton->setObjectName(QStringLiteral("viewCachedDataButton"));
    AppTheme::setVariant(m_viewButton, QStringLiteral("secondary"));
    connect(m_viewButton, &QPushButton::clicked, this, &LocalModeDialog::_handleViewCachedData);
    layout->addWidget(m_viewButton);

    m_clearButton = new QPushButton(
        QIcon(CustomIcons::materialIcon(QStringLiteral("delete"), AppTheme::kIconSize, QColor(AppTheme::kOnPrimary))),
        QStringLiteral("Clear All Cached Data"), tab);
    m_clearButton->setObjectName(QStringLiteral("clearCacheButton"));
    AppTheme::setVariant(m_clearButton, QStringLiteral("danger"));
    // The handler is a coroutine and a button's signal has nobody to await its task, so the task
    // is handed to runDetached() under this class's log name.
    connect(m_clearButton, &QPushButton::clicked, this,
        [this] { core::runDetached(_handleClearCache(), kLog.className()); });
    layout->addWidget(m_clearButton);
    layout->addStretch(1);
    return tab;
}

// ---------------------------------------------------------------------------------------------
// Checks

std::optional<QString> LocalModeDialog::_validateLocalApiUrl(const QString &text)
{
    QString host = text.trimmed().toLower();
    if (host.startsWith(QLatin1String("http://")))
        host = host.mid(7);
    else if (host.startsWith(QLatin1String("https://")))
        host = host.mid(8);
    host = host.section(QLatin1Char('/'), 0, 0).section(QLatin1Char(':'), 0, 0);
    if (host == QLatin1String("localhost"))
        return std::nullopt;

    static const QRegularExpression dotted(QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
    const QRegularExpressionMatch match = dotted.match(host);
    // Whatever is not four dotted groups of digits ends here, IPv6 included: "[::1]" has already
    // been cut at its first colon to "[".
    if (!match.hasMatch())
        return QStringLiteral("Domain names are not allowed. Use localhost or private IP only.");
    int groups[4];
    // The pattern admits up to three digits, so 999 gets this far and the upper bound has to be
    // checked by number. Three digits cannot overflow the conversion.
    for (int i = 0; i < 4; ++i) {
        groups[i] = match.captured(i + 1).toInt();
        if (groups[i] > 255)
            return QStringLiteral("Invalid IP address format");
    }
    const bool local = groups[0] == 10 || groups[0] == 127 || (groups[0] == 172 && groups[1] >= 16 && groups[1] <= 31)
        || (groups[0] == 192 && groups[1] == 168);
    if (!local) {
        return QStringLiteral("Public IP addresses are not allowed. Use private IP (10.x.x.x, 172.16-31.x.x, "
                              "192.168.x.x) or loopback (127.x.x.x) only.");
    }
    return std::nullopt;
}

// The text is not trimmed here, so a blank at either end counts as a wrong character: "shop_1"
// passes, while "Shop 1" fails for its capital and its blank. The empty case is split off only to
// give it a message of its own.
std::optional<QString> LocalModeDialog::validateDatabaseName(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("Please enter database name");
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9_]+$"));
    if (!pattern.match(text).hasMatch())
        return QStringLiteral("Database name must be lowercase letters, numbers, and underscores only");
    return std::nullopt;
}

QString LocalModeDialog::apiUrlError() const
{
    // isHidden() reads the label's own flag, while isVisible() also depends on its parents. An
    // error is thus still reported when the other tab is in front or the dialog is not on screen.
    return m_apiUrlError->isHidden() ? QString() : m_apiUrlError->text();
}

QString LocalModeDialog::databaseNameError() const
{
    return m_databaseNameError->isHidden() ? QString() : m_databaseNameError->text();
}

// Both fields are checked before either result is used, so two mistakes show up in one attempt and
// an error that has been corrected disappears.
bool LocalModeDialog::validateForm()
{
    const QString address = m_apiUrl->text();
    const std::optional<QString> addressError = address.isEmpty()
        ? std::optional<QString>(QStringLiteral("Please enter API base URL"))
        : _validateLocalApiUrl(address);
    const std::optional<QString> nameError = validateDatabaseName(m_databaseName->text());
    showError(m_apiUrlError, addressError);
    showError(m_databaseNameError, nameError);
    return !addressError && !nameError;
}

// ---------------------------------------------------------------------------------------------
// The create action

QString LocalModeDialog::serverConfigFilePath()
{
#ifdef Q_OS_WIN
    // Qt's file classes accept forward slashes on Windows; the label and the log turn them into
    // native ones for display.
    return QStringLiteral("C:/pos_data/server_config.json");
#else
    // Qt builds this folder from the application's and organization's names, so those must be set
    // before the first call to get a stable path.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/server_config.json");
#endif
}

void LocalModeDialog::setExitHandler(ExitHandler handler)
{
    // Passing an empty handler brings back the plain QCoreApplication::exit().
    exitHandler() = std::move(handler);
}

// Failures end in the log and are not passed on to the caller: by the time this runs the local
// mode settings have been kept, and they stay in force without the file.
void LocalModeDialog::writeServerConfig(const QString &apiBaseUrl, const QString &databaseName) const
{
    const QString path = serverConfigFilePath();
    try {
        // mkpath() also succeeds when the folder already exists, so a repeated create passes this
        // step.
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            throw StoreError(QStringLiteral("cannot create the folder ") + QFileInfo(path).absolutePath());
        // Written by hand to keep the keys in their documented order, indented by two blanks.
        const QString text = QStringLiteral("{\n  \"database_name\": ") + jsonString(databaseName)
            + QStringLiteral(",\n  \"api_base_url\": ") + jsonString(apiBaseUrl)
            + QStringLiteral(",\n  \"created_at\": ") + jsonString(datetime::toIsoLocal(core::Clock::now()))
            + QStringLiteral("\n}\n");
        // QSaveFile writes to a temporary file and puts it in place of the target only in
        // commit(). If opening, writing or committing fails, an earlier config file stays as it
        // was, and a reader never meets a half-written one.
        QSaveFile file(path);
        const QByteArray bytes = text.toUtf8();
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            throw StoreError(file.errorString());
        kLog.success(QStringLiteral("Server config file created: ") + QDir::toNativeSeparators(path));
    } catch (const std::exception &e) {
        kLog.warning(QStringLiteral("Failed to create server config file: ") + describeFailure(e));
    }
}

void LocalModeDialog::_handleCreate()
{
    // The flag turns away a second start while one is running. validateForm() also paints the
    // error labels, so a refused attempt shows its reasons by itself.
    if (m_creating || !validateForm())
        return;
    setCreating(true);
    // The address check trims its own copy, so text with blanks round it can pass; trimming again
    // here makes the kept value match the one that was checked.
    const QString address = m_apiUrl->text().trimmed();
    const QString databaseName = m_databaseName->text().trimmed();
    try {
        // Keeping the settings comes first because it can fail. On an exception the running
        // process has not been switched, no server file has been written, and the dialog stays
        // open with its button enabled for another try.
        devicedata::keepLocalMode(address, databaseName);
    } catch (const std::exception &e) {
        core::showSnack(this, QStringLiteral("Error: ") + describeFailure(e), Kind::Error, 4000);
        setCreating(false);
        return;
    }
    // Requests made before the process ends already go to the new server.
    LocalModeConfig::setLocalMode(address, databaseName);
    // Written after the settings are in force and from the same trimmed values, so the server's
    // file and the device name the same address and database.
    if (m_createConfig->isChecked())
        writeServerConfig(address, databaseName);

    core::showSnack(this, QStringLiteral("Local mode configuration created successfully"), Kind::Success, 4000);
    setCreating(false);
    accept();
    // The timer belongs to the application object and the lambda captures nothing, because the
    // dialog may be gone before the delay is over. With the dialog as context, its destruction
    // would cancel the exit. QCoreApplication::exit() makes the event loop return, so normal
    // shutdown code after it still runs.
    QTimer::singleShot(kExitDelayMs, QCoreApplication::instance(), [] {
        kLog.info(QStringLiteral("Ending the process to start in local mode"));
        if (exitHandler())
            exitHandler()(0);
        else
            QCoreApplication::exit(0);
    });
}

// The flag, the button's enabled state and its text must agree, so a run's start and each of its
// ends go through here.
void LocalModeDialog::setCreating(bool creating)
{
    m_creating = creating;
    m_createButton->setEnabled(!creating);
    m_createButton->setText(creating ? QStringLiteral("กำลังสร้าง...") : QStringLiteral("สร้าง"));
}

// ---------------------------------------------------------------------------------------------
// The wipe and the viewer

QCoro::Task<void> LocalModeDialog::_handleClearCache()
{
    if (m_clearing)
        co_return;
    questionkit::Question question;
    question.objectName = QStringLiteral("confirmClearCacheDialog");
    question.iconColor = QColor(AppTheme::kWarning);
    question.title = QStringLiteral("Confirm Clear Cache");
    question.text = QStringLiteral("Are you sure you want to clear ALL cached data?\n\n"
                                   "This action cannot be undone and you will need to re-login.");
    question.cancelLabel = QStringLiteral("Cancel");
    question.confirmLabel = QStringLiteral("Clear Cache");
    // The dialog can be destroyed while the question is open. The QPointer is then null, and
    // testing it first keeps isVisible() from being called on an object that no longer exists.
    const QPointer<LocalModeDialog> self(this);
    auto *confirm = new QuestionDialog(question, this);
    const std::optional<bool> yes = co_await core::askDialog(confirm);
    if (self && yes && isVisible())
        runClear();
}

void LocalModeDialog::runClear()
{
    setClearing(true);
    try {
        // A failure puts the button back and leaves the dialog open so the wipe can be tried
        // again; success closes it. setClearing(false) runs on both ways out, as the button would
        // otherwise stay disabled.
        devicedata::clearEverything(m_cacheContext);
    } catch (const std::exception &e) {
        setClearing(false);
        core::showSnack(this, QStringLiteral("Error clearing cache: ") + describeFailure(e), Kind::Error, 5000);
        return;
    }
    setClearing(false);
    core::showSnack(this, QStringLiteral("Cached data cleared successfully"), Kind::Success, 3000);
    accept();
}

void LocalModeDialog::setClearing(bool clearing)
{
    m_clearing = clearing;
    m_clearButton->setEnabled(!clearing);
    m_clearButton->setText(clearing ? QStringLiteral("กำลังล้างข้อมูล...") : QStringLiteral("Clear All Cached Data"));
}

void LocalModeDialog::_handleViewCachedData()
{
    // Declared outside the try block because the viewer takes the entries after it; a failed read
    // returns before any viewer is built.
    devicedata::StoredEntries entries;
    try {
        entries = devicedata::readForViewing();
    } catch (const std::exception &e) {
        core::showSnack(this, QStringLiteral("Error loading cached data: ") + describeFailure(e), Kind::Error, 5000);
        return;
    }
    if (!isVisible())
        return;
    // open() returns at once and this method's locals end while the viewer is still showing, so
    // both lists are moved into it. They must not be read from entries afterwards.
    auto *viewer = new CachedDataDialog(std::move(entries.preferences), std::move(entries.secure), this);
    viewer->open();
}
