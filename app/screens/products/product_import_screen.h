#pragma once
// The product import ("/product-import"): the empty template into Downloads, a filled workbook
// chosen and its product rows counted (at most 1000 at a time), its upload with progress, and
// the server's tally with the refused rows. The last tally stays with the import holder.
#include <QCoroTask>
#include <QString>
#include <QWidget>
#include <optional>

class PageScaffold;
class ProductImportProvider;
class QFileDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace core {
class AppScope;
}

class ProductImportScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductImportScreen)

public:
    static constexpr int kRowLimit = 1000;

    explicit ProductImportScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~ProductImportScreen() override;

    const std::optional<QString> &chosenPath() const { return m_filePath; }
    const std::optional<int> &countedRows() const { return m_rows; }
    bool isChecking() const { return m_checking; }
    QPushButton *uploadButton() const { return m_upload; }
    QPushButton *templateButton() const { return m_template; }
    QPushButton *chooseButton() const { return m_choose; }
    QWidget *resultCard() const { return m_resultCard; }

    // Takes a chosen workbook as the file dialog hands it over, and counts its rows.
    void chooseFile(const QString &path);
    void validateFile(const QString &path);
    QCoro::Task<void> uploadFile();
    QCoro::Task<void> downloadTemplate();
    void clearSelectedFile();
    void resetForm();

private:
    void pickFile();
    void refresh();
    void rebuildResult();
    void saveFileToDownloads(const QByteArray &bytes, const QString &name);
    void run(QCoro::Task<void> task);

    core::AppScope &m_scope;
    ProductImportProvider &m_import;
    std::optional<QString> m_filePath;
    std::optional<QString> m_fileName;
    std::optional<int> m_rows;
    bool m_checking = false;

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
