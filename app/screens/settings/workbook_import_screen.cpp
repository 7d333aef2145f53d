/*
 * Leads the user through importing an Excel workbook: fetch a template, choose a filled file, have
 * its rows counted, upload it and read the server's tally. The widgets outside the result card are
 * built once in the constructor; refresh() then shows, hides and relabels them from two sources,
 * the page's own WorkbookImportState (file, row count, check under way) and the shared
 * WorkbookImportProvider (transfers, error, last result). The provider's changed signal calls
 * refresh() by itself, while code here that alters the page's state has to call it. A chosen file
 * goes through chooseFile() and validateFile(); an accepted upload ends in the subclass's
 * afterAccepted().
 */
#include "screens/settings/workbook_import_screen.h"

#include "core/console_log.h"
#include "core/coro.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/settings/workbook_import_provider.h"
#include "providers/settings/workbook_import_state.h"
#include "screens/users/user_display.h"
#include "theme/app_theme.h"
#include "utils/download_files.h"
#include "utils/number_format.h"
#include "widgets/app_drawer.h"
#include "widgets/card_kit.h"
#include "widgets/detail_kit.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

using cardkit::card;
using Kind = core::SnackKind;

// Lays out the header card, the two step cards and the result card, then lets refresh() fill in
// what varies. The body reads m_texts throughout, because the texts argument has already been
// moved from.
WorkbookImportScreen::WorkbookImportScreen(WorkbookImportProvider &import, Texts texts, QWidget *parent)
    : QWidget(parent)
    , m_import(import)
    , m_texts(std::move(texts))
    , m_state(new WorkbookImportState(import, this))
{
    // The same name also labels this page's log lines and its detached tasks.
    setObjectName(m_texts.objectName);
    m_scaffold = PageScaffold::fill(this, m_texts.title);
    listpage::addMenus(m_scaffold, this);

    auto *scroll = new QScrollArea(m_scaffold->body());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *holder = new QWidget(scroll);
    auto *centre = new QHBoxLayout(holder);
    auto *page = new QWidget(holder);
    // The column stops growing at 800 pixels; on a wider window the rest of the width stays empty.
    page->setMaximumWidth(800);
    centre->addWidget(page, 1);
    auto *column = new QVBoxLayout(page);
    column->setSpacing(AppTheme::kGapLarge);

    QFrame *header = card(page);
    header->layout()->addWidget(detailkit::plain(
        perNoun(QStringLiteral("นำเข้า"), QStringLiteral("จากไฟล์ Excel")), QStringLiteral("title"), header));
    header->layout()->addWidget(detailkit::plain(m_texts.lead, QStringLiteral("muted"), header));
    // With the noun "สินค้า" and a limit of 500 this reads "จำกัดจำนวนสินค้าไม่เกิน 500
    // รายการต่อครั้ง".
    const QString limit
        = perNoun(QStringLiteral("จำกัดจำนวน"), QStringLiteral("ไม่เกิน %1 รายการต่อครั้ง").arg(m_texts.rowLimit));
    if (m_texts.rules.isEmpty()) {
        header->layout()->addWidget(detailkit::plain(limit, QStringLiteral("warning"), header));
    } else {
        auto *box = new QFrame(header);
        AppTheme::setVariant(box, QStringLiteral("panel"), QStringLiteral("info"));
        auto *boxColumn = new QVBoxLayout(box);
        auto *limitRow = new QHBoxLayout;
        auto *info = new QLabel(box);
        info->setPixmap(
            CustomIcons::materialIcon(QStringLiteral("info"), AppTheme::kIconSize, QColor(AppTheme::kPrimaryDark)));
        limitRow->addWidget(info);
        limitRow->addWidget(detailkit::plain(limit, QStringLiteral("strong"), box), 1);
        boxColumn->addLayout(limitRow);
        QLabel *rules = detailkit::plain(m_texts.rules.join(u'\n'), QStringLiteral("muted"), box);
        rules->setObjectName(QStringLiteral("importRules"));
        boxColumn->addWidget(rules);
        header->layout()->addWidget(box);
    }
    column->addWidget(header);

    QFrame *step1 = card(page);
    step1->layout()->addWidget(
        detailkit::plain(QStringLiteral("ขั้นตอนที่ 1: ดาวน์โหลดไฟล์ตัวอย่าง"), QStringLiteral("subtitle"), step1));
    step1->layout()->addWidget(
        detailkit::plain(perNoun(QStringLiteral("ดาวน์โหลดไฟล์ Excel ตัวอย่างเพื่อใช้เป็น template สำหรับกรอกข้อมูล")),
            QStringLiteral("muted"), step1));
    // Created without a caption: refresh() sets it, since it changes while a download runs. The
    // upload button below works the same way.
    m_template = new QPushButton(step1);
    m_template->setObjectName(QStringLiteral("importTemplateButton"));
    AppTheme::setVariant(m_template, QStringLiteral("secondary"));
    connect(m_template, &QPushButton::clicked, this, [this] { run(downloadTemplate()); });
    step1->layout()->addWidget(m_template);
    column->addWidget(step1);

    QFrame *step2 = card(page);
    step2->layout()->addWidget(
        detailkit::plain(QStringLiteral("ขั้นตอนที่ 2: อัปโหลดไฟล์"), QStringLiteral("subtitle"), step2));
    step2->layout()->addWidget(
        detailkit::plain(perNoun(QStringLiteral("เลือกไฟล์ Excel ที่กรอกข้อมูล"), QStringLiteral("เรียบร้อยแล้ว")),
            QStringLiteral("muted"), step2));
    m_choose = new QPushButton(QStringLiteral("เลือกไฟล์ Excel"), step2);
    m_choose->setObjectName(QStringLiteral("importChooseButton"));
    AppTheme::setVariant(m_choose, QStringLiteral("secondary"));
    connect(m_choose, &QPushButton::clicked, this, &WorkbookImportScreen::pickFile);
    step2->layout()->addWidget(m_choose);

    m_fileBox = new QFrame(step2);
    m_fileBox->setObjectName(QStringLiteral("importFileBox"));
    AppTheme::setVariant(m_fileBox, QStringLiteral("panel"), QStringLiteral("info"));
    auto *fileColumn = new QVBoxLayout(m_fileBox);
    auto *fileRow = new QHBoxLayout;
    m_fileLabel = detailkit::plain(QString(), QStringLiteral("strong"), m_fileBox);
    m_fileLabel->setObjectName(QStringLiteral("importFileName"));
    fileRow->addWidget(m_fileLabel, 1);
    m_clearFile = new QToolButton(m_fileBox);
    m_clearFile->setObjectName(QStringLiteral("importClearFile"));
    m_clearFile->setToolTip(QStringLiteral("ยกเลิก"));
    AppTheme::setVariant(m_clearFile, QStringLiteral("icon"));
    m_clearFile->setIcon(
        CustomIcons::materialIcon(QStringLiteral("close"), AppTheme::kIconSize, QColor(AppTheme::kTextMedium)));
    // Forgetting the file changes only the page's state, and no signal of that state is connected
    // here, so the redraw is asked for explicitly.
    connect(m_clearFile, &QToolButton::clicked, this, [this] {
        clearSelectedFile();
        refresh();
    });
    fileRow->addWidget(m_clearFile);
    fileColumn->addLayout(fileRow);
    m_checkBar = new QProgressBar(m_fileBox);
    // An empty range turns the bar into Qt's moving busy indicator, as a row count reports no
    // progress to show.
    m_checkBar->setRange(0, 0);
    m_checkBar->setTextVisible(false);
    fileColumn->addWidget(m_checkBar);
    m_checkText = detailkit::plain(QStringLiteral("กำลังตรวจสอบไฟล์..."), QStringLiteral("muted"), m_fileBox);
    fileColumn->addWidget(m_checkText);
    m_rowsText = detailkit::plain(QString(), QString(), m_fileBox);
    m_rowsText->setObjectName(QStringLiteral("importRowCount"));
    fileColumn->addWidget(m_rowsText);
    // The limit is fixed for the life of the page, so this text is written once and refresh() only
    // switches its visibility.
    m_rowsWarning = detailkit::plain(perNoun(QStringLiteral("⚠️ ไฟล์มีจำนวน"),
                                         QStringLiteral("มากเกินไป กรุณาแบ่งไฟล์ให้มีไม่เกิน %1 รายการ").arg(m_texts.rowLimit)),
        QStringLiteral("errorBody"), m_fileBox);
    m_rowsWarning->setObjectName(QStringLiteral("importRowWarning"));
    fileColumn->addWidget(m_rowsWarning);
    step2->layout()->addWidget(m_fileBox);

    m_uploadBar = new QProgressBar(step2);
    m_uploadBar->setObjectName(QStringLiteral("importUploadProgress"));
    // The range matches refresh(), which turns the provider's fraction into whole percent.
    m_uploadBar->setRange(0, 100);
    m_uploadBar->setTextVisible(false);
    step2->layout()->addWidget(m_uploadBar);
    m_uploadText = detailkit::plain(QString(), QStringLiteral("muted"), step2);
    m_uploadText->setObjectName(QStringLiteral("importUploadText"));
    step2->layout()->addWidget(m_uploadText);
    m_upload = new QPushButton(step2);
    m_upload->setObjectName(QStringLiteral("importUploadButton"));
    m_upload->setFixedHeight(AppTheme::kProminentButtonHeight);
    connect(m_upload, &QPushButton::clicked, this, [this] { run(uploadFile()); });
    step2->layout()->addWidget(m_upload);
    m_errorBox = detailkit::plain(QString(), QStringLiteral("errorBody"), step2);
    m_errorBox->setObjectName(QStringLiteral("importErrorBox"));
    step2->layout()->addWidget(m_errorBox);
    column->addWidget(step2);

    m_resultCard = card(page);
    m_resultCard->setObjectName(QStringLiteral("importResultCard"));
    // The cast relies on cardkit::card() laying its frame out with a QVBoxLayout. rebuildResult()
    // empties and refills this layout, so nothing permanent may be put into it.
    m_resultLayout = static_cast<QVBoxLayout *>(m_resultCard->layout());
    column->addWidget(m_resultCard);
    column->addStretch(1);
    scroll->setWidget(holder);
    m_scaffold->bodyLayout()->addWidget(scroll, 1);

    // The provider exists before this page and may already hold a result or a running transfer, so
    // the first refresh() must follow at once and not wait for the next signal.
    connect(&m_import, &WorkbookImportProvider::changed, this, &WorkbookImportScreen::refresh);
    refresh();
}

WorkbookImportScreen::~WorkbookImportScreen() = default;

const std::optional<QString> &WorkbookImportScreen::chosenPath() const
{
    return m_state->chosenPath();
}

const std::optional<int> &WorkbookImportScreen::countedRows() const
{
    return m_state->countedRows();
}

bool WorkbookImportScreen::isChecking() const
{
    return m_state->isChecking();
}

// Joins the parts with no separator, as Thai is written without spaces between words. A caller
// that wants a space puts it into its own string, as validateFile() does before the number.
QString WorkbookImportScreen::perNoun(const QString &before, const QString &after) const
{
    return before + m_texts.noun + after;
}

// Starts a task nobody waits for, under the page's name. The task may outlive the page, so the
// coroutines here that touch the page after a co_await check a QPointer first.
void WorkbookImportScreen::run(QCoro::Task<void> task)
{
    core::runDetached(std::move(task), m_texts.objectName);
}

// Brings every varying widget in line with the current state and can be called at any time, any
// number of times. It changes no state itself, so it is fine to call it from the provider's
// signal.
void WorkbookImportScreen::refresh()
{
    // Upload and download exclude each other: while either one runs, the template, choose and
    // upload buttons are all disabled.
    const bool busy = m_import.isUploading() || m_import.isDownloading();
    m_template->setEnabled(!busy);
    m_template->setText(
        m_import.isDownloading() ? QStringLiteral("กำลังดาวน์โหลด...") : QStringLiteral("ดาวน์โหลดไฟล์ตัวอย่าง"));
    m_choose->setEnabled(!busy);
    const std::optional<int> &rows = m_state->countedRows();
    const bool checking = m_state->isChecking();
    m_fileBox->setVisible(m_state->chosenPath().has_value());
    // The fallback name is also set when no file is chosen, but the box around it is hidden then.
    m_fileLabel->setText(m_state->fileName().value_or(QStringLiteral("ไม่ทราบชื่อไฟล์")));
    m_clearFile->setVisible(!checking);
    m_checkBar->setVisible(checking);
    m_checkText->setVisible(checking);
    // The limit itself is still allowed: with a limit of 500, a file of 500 rows passes and one of
    // 501 is over. Before a count is in, rows is empty and over is false, so the check flag has to
    // hold the upload back meanwhile.
    const bool over = rows && *rows > m_texts.rowLimit;
    m_rowsText->setVisible(rows.has_value() && !checking);
    // Without a count the old text stays in the label, which is hidden at that point.
    if (rows) {
        m_rowsText->setText(perNoun(QStringLiteral("จำนวน"), QStringLiteral("ในไฟล์: ")) + QString::number(*rows)
            + QStringLiteral(" รายการ"));
        AppTheme::setVariant(m_rowsText, over ? QStringLiteral("errorStrong") : QStringLiteral("success"));
    }
    m_rowsWarning->setVisible(over && !checking);
    m_uploadBar->setVisible(m_import.isUploading());
    m_uploadText->setVisible(m_import.isUploading());
    const double progress = m_import.uploadProgress();
    // The provider reports a fraction from 0 to 1: 0.456 gives 45.6 and is shown as 46.
    m_uploadBar->setValue(int(std::lround(progress * 100)));
    // The wording follows the raw fraction, not the rounded percentage: 0.996 still reads as
    // uploading with "100%", and only from 1.0 on does the text ask the user to wait for the
    // processing.
    m_uploadText->setText(progress >= 1.0
            ? QStringLiteral("กำลังประมวลผล... กรุณารอสักครู่")
            : QStringLiteral("กำลังอัปโหลด... ") + QString::number(std::lround(progress * 100)) + QStringLiteral("%"));
    m_upload->setText(
        m_import.isUploading() ? QStringLiteral("กำลังประมวลผล...") : perNoun(QStringLiteral("อัปโหลดและนำเข้า")));
    // Needs a chosen file, no transfer, a finished check and a count within the limit. A file that
    // could not be read is dropped by validateFile(), so it fails the first condition.
    m_upload->setEnabled(m_state->chosenPath() && !busy && !checking && !over);
    m_errorBox->setVisible(m_import.errorMessage().has_value());
    m_errorBox->setText(m_import.errorMessage().value_or(QString()));
    rebuildResult();
}

// Rebuilds the tally card from nothing on each refresh(), upload progress included. Nothing may
// keep a pointer to a widget in it, and a scroll position in the error list does not survive a
// rebuild.
void WorkbookImportScreen::rebuildResult()
{
    // The clearing comes before the early return, so that a reset import leaves no old rows in the
    // hidden card.
    listpage::clearLayout(m_resultLayout);
    const auto &result = m_import.lastResult();
    m_resultCard->setVisible(result.has_value());
    if (!result)
        return;
    QString title;
    QString variant;
    // Each case must set both strings; with no default, a status added later would show an empty
    // heading.
    switch (result->status()) {
    case ImportResult::Status::Success:
        title = QStringLiteral("นำเข้าสำเร็จ!");
        variant = QStringLiteral("success");
        break;
    case ImportResult::Status::Partial:
        title = QStringLiteral("นำเข้าบางส่วน");
        variant = QStringLiteral("warningStrong");
        break;
    case ImportResult::Status::Failure:
        title = QStringLiteral("นำเข้าไม่สำเร็จ");
        variant = QStringLiteral("errorStrong");
        break;
    }
    QLabel *status = detailkit::plain(title, variant, m_resultCard);
    status->setObjectName(QStringLiteral("importResultStatus"));
    m_resultLayout->addWidget(status);
    // The rate is printed as it comes with a percent sign behind it, so successRate() has to be in
    // percent: 87.5 shows as "87.5%", where 0.875 would not.
    QLabel *rate = detailkit::plain(QStringLiteral("ความสำเร็จ ") + numfmt::formatFixed(result->successRate(), 1) + u'%',
        QStringLiteral("muted"), m_resultCard);
    rate->setObjectName(QStringLiteral("importResultRate"));
    m_resultLayout->addWidget(rate);
    const QList<std::pair<QString, qint64>> rows { { perNoun(QStringLiteral("เพิ่ม"), QStringLiteral("ใหม่")),
                                                       result->imported },
        { perNoun(QStringLiteral("แก้ไข"), QStringLiteral("เดิม")), result->updated },
        { QStringLiteral("ผิดพลาด"), result->failed }, { QStringLiteral("รวมทั้งหมด"), result->total } };
    for (const auto &[label, value] : rows) {
        // Each row is a widget of its own, so that the next rebuild removes it whole.
        auto *line = new QWidget(m_resultCard);
        auto *lineLayout = new QHBoxLayout(line);
        lineLayout->setContentsMargins(0, 0, 0, 0);
        // The total row is recognised by its label, so this text and the one in the list above
        // must be changed together. This variant hides the outer one, which styles the status
        // heading.
        const QString variant = label == u"รวมทั้งหมด" ? QStringLiteral("strong") : QString();
        lineLayout->addWidget(detailkit::plain(label, variant, line), 1);
        QLabel *number = detailkit::plain(QString::number(value), variant, line);
        // The label is part of the object name, so for the first two rows the name contains the
        // noun, for example "importResult_เพิ่มสินค้าใหม่".
        number->setObjectName(QStringLiteral("importResult_") + label);
        lineLayout->addWidget(number);
        m_resultLayout->addWidget(line);
    }
    // The list depends on the failed count, not on the errors themselves: messages that came with
    // a count of 0 are not shown.
    if (result->failed > 0) {
        m_resultLayout->addWidget(
            detailkit::plain(QStringLiteral("รายการที่ผิดพลาด:"), QStringLiteral("strong"), m_resultCard));
        auto *scroll = new QScrollArea(m_resultCard);
        scroll->setObjectName(QStringLiteral("importResultErrors"));
        scroll->setWidgetResizable(true);
        // A long list scrolls inside its own area, so that the button below it is not pushed far
        // down the page.
        scroll->setMaximumHeight(200);
        auto *list = new QWidget(scroll);
        auto *listColumn = new QVBoxLayout(list);
        for (const QString &error : result->errors)
            listColumn->addWidget(detailkit::plain(QStringLiteral("• ") + error, QStringLiteral("errorBody"), list));
        listColumn->addStretch(1);
        scroll->setWidget(list);
        m_resultLayout->addWidget(scroll);
    }
    auto *again = new QPushButton(QStringLiteral("นำเข้าใหม่"), m_resultCard);
    again->setObjectName(QStringLiteral("importAgainButton"));
    connect(again, &QPushButton::clicked, this, &WorkbookImportScreen::resetForm);
    m_resultLayout->addWidget(again);
}

// Opens the dialog and returns at once; the choice arrives later through finished. The dialog
// deletes itself on closing, so no pointer to it is kept.
void WorkbookImportScreen::pickFile()
{
    auto *dialog = new QFileDialog(this, QStringLiteral("เลือกไฟล์ Excel"));
    dialog->setObjectName(QStringLiteral("importFileDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(QStringLiteral("Excel (*.xlsx *.xls)"));
    // The page is the connection's context, so the handler cannot run once the page is gone.
    // Cancelling or an empty selection does nothing, and a file chosen earlier stays chosen.
    connect(dialog, &QFileDialog::finished, this, [this, dialog](int result) {
        const QStringList files = dialog->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty() && !files.first().isEmpty())
            chooseFile(files.first());
    });
    dialog->open();
}

// Records the path first and then starts the count, which goes on after this returns. Nothing is
// uploaded until the user presses the button.
void WorkbookImportScreen::chooseFile(const QString &path)
{
    m_state->choose(path);
    run(validateFile(path));
}

// Counts the rows and reports the outcome. The path is taken by value because the coroutine keeps
// running after its caller, and with it a referenced string, may be gone.
QCoro::Task<void> WorkbookImportScreen::validateFile(QString path)
{
    // The count is taken only while this page is open and the file is still the latest one chosen.
    const QPointer<WorkbookImportScreen> alive(this);
    // A QCoro task starts running when it is created, up to its first suspension. Creating it
    // before refresh() and awaiting it afterwards lets the page already show the check while the
    // count is under way.
    QCoro::Task<WorkbookImportState::Count> counting = m_state->count(path);
    refresh();
    const WorkbookImportState::Count counted = co_await std::move(counting);
    if (!alive || !counted.taken)
        co_return;
    if (counted.rows) {
        const int rows = *counted.rows;
        // Too many rows is only a warning: the file stays chosen and its count visible, while
        // refresh() keeps the upload button disabled.
        if (rows > m_texts.rowLimit)
            core::showSnack(this,
                perNoun(QStringLiteral("ไฟล์มีจำนวน"), QStringLiteral(" ")) + QString::number(rows)
                    + QStringLiteral(" รายการ เกินกว่าที่กำหนด (%1)").arg(m_texts.rowLimit),
                Kind::Warning, 5000);
    } else {
        // An unreadable workbook is logged, reported and then forgotten, so the user has to choose
        // a file again.
        const QString reason = userdisplay::failureText(counted.failure);
        core::Logger { m_texts.objectName }.failure(QStringLiteral("Validate file error: ") + reason);
        core::showSnack(this, QStringLiteral("ไม่สามารถอ่านไฟล์ Excel ได้: ") + reason, Kind::Error);
        clearSelectedFile();
    }
    refresh();
}

// Uploads the chosen file through the state and hands over to the subclass only if the server
// accepted it and the page still exists. In the other cases it ends without a message of its own.
QCoro::Task<void> WorkbookImportScreen::uploadFile()
{
    const QPointer<WorkbookImportScreen> alive(this);
    const bool accepted = co_await m_state->upload();
    if (!accepted || !alive)
        co_return;
    co_await afterAccepted();
}

// Fetches the template and stores it through a callback. The callback holds the QPointer by copy,
// so if the page is closed during the download the bytes are dropped and no page member is
// touched.
QCoro::Task<void> WorkbookImportScreen::downloadTemplate()
{
    const QPointer<WorkbookImportScreen> alive(this);
    // Named, not written inside the co_await (see WorkbookImportProvider::uploadExcel).
    const std::function<void(QByteArray, QString)> save = [alive](QByteArray bytes, QString name) {
        if (alive)
            alive->saveFileToDownloads(bytes, name);
    };
    co_await m_import.downloadTemplate(save);
}

// Writes the template to disk and tells the user how it went. Every exception is turned into a
// message here, so none passes through the callback into the provider's download.
void WorkbookImportScreen::saveFileToDownloads(const QByteArray &bytes, const QString &name)
{
    try {
        const QString path = downloadfiles::saveToDownloads(bytes, name, m_texts.templateFallback);
        core::Logger { m_texts.objectName }.success(QStringLiteral("File saved to: ") + path);
        // The message takes the file name from the path returned by the save, not from the name
        // that was asked for.
        core::showSnack(
            this, QStringLiteral("ดาวน์โหลด ") + QFileInfo(path).fileName() + QStringLiteral(" สำเร็จ"), Kind::Success);
    } catch (...) {
        core::showSnack(this,
            QStringLiteral("เกิดข้อผิดพลาดในการบันทึกไฟล์: ") + userdisplay::failureText(std::current_exception()),
            Kind::Error);
    }
}

// Forgets the file without redrawing; the callers here each follow it with refresh().
void WorkbookImportScreen::clearSelectedFile()
{
    // A count still running belongs to the file forgotten here.
    m_state->clear();
}

// Returns the page to its first state: the file is the page's own, while the tally and any error
// belong to the provider and are cleared there. The final refresh() covers the part that sends no
// signal to this page.
void WorkbookImportScreen::resetForm()
{
    clearSelectedFile();
    m_import.reset();
    refresh();
}
