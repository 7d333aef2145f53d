#pragma once
// The page of a workbook import: the empty template into Downloads, a filled workbook chosen and
// its rows counted on every sheet (at most the import's limit at a time), its upload with
// progress, and the server's tally with the refused rows. The last tally stays with the import's
// holder. The product and the customer imports are two of these; each says what it imports and
// what follows an accepted upload.

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

class PageScaffold;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class WorkbookImportProvider;
class WorkbookImportState;

class WorkbookImportScreen : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WorkbookImportScreen)

public:
    struct Texts
    {
        QString objectName;
        QString title; // "นำเข้าสินค้าจาก Excel"
        QString noun; // "สินค้า", "ลูกค้า": the thing each row holds
        QString lead; // the header card's line under its title
        QStringList rules; // lines under the limit, which then stands in an info box
        int rowLimit = 0;
        QString templateFallback;
    };

    ~WorkbookImportScreen() override;

    const std::optional<QString> &chosenPath() const;
    const std::optional<int> &countedRows() const;
    bool isChecking() const;

    // Takes a chosen workbook as the file dialog hands it over, and counts its rows on a worker
    // thread (isChecking() until the count is in).
    void chooseFile(const QString &path);
    QCoro::Task<void> validateFile(QString path);
    QCoro::Task<void> uploadFile();
    QCoro::Task<void> downloadTemplate();
    void clearSelectedFile();
    void resetForm();

protected:
    WorkbookImportScreen(WorkbookImportProvider &import, Texts texts, QWidget *parent);
    // What follows an upload the server accepted, while the page is still open.
    virtual QCoro::Task<void> afterAccepted() = 0;

private:
    void pickFile();
    void refresh();
    void rebuildResult();
    void saveFileToDownloads(const QByteArray &bytes, const QString &name);
    void run(QCoro::Task<void> task);
    QString perNoun(const QString &before, const QString &after = QString()) const;

    WorkbookImportProvider &m_import;
    Texts m_texts;
    WorkbookImportState *m_state = nullptr;

    PageScaffold *m_scaffold = nullptr;
    QPushButton *m_template = nullptr;
    QPushButton *m_choose = nullptr;
    QWidget *m_fileBox = nullptr;
    QLabel *m_fileLabel = nullptr;
    QToolButton *m_clearFile = nullptr;
    QProgressBar *m_checkBar = nullptr;
    QLabel *m_checkText = nullptr;
    QLabel *m_rowsText = nullptr;
    QLabel *m_rowsWarning = nullptr;
    QProgressBar *m_uploadBar = nullptr;
    QLabel *m_uploadText = nullptr;
    QPushButton *m_upload = nullptr;
    QLabel *m_errorBox = nullptr;
    QWidget *m_resultCard = nullptr;
    QVBoxLayout *m_resultLayout = nullptr;
};
