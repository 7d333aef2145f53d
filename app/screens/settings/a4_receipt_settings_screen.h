#pragma once
// The back-office page on which a manager sets the look of the shop's A4 documents: font, the
// title of an ordinary receipt, the terms, the closing line, the theme colour and the barcode
// column. Reads and writes the one shop setting "a4_config" through a state object of its
// own; changes stay on the page until saved, and leaving discards them.
#include "models/settings/a4_receipt_config.h"
#include "providers/settings/a4_receipt_settings_state.h"

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

namespace core {
class AppScope;
}
class FormField;
class QDialog;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class SettingsProvider;
class ToggleSwitch;

class A4ReceiptSettingsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(A4ReceiptSettingsScreen)

public:
    // The font choices: the stored name and the name shown.
    static const QList<std::pair<QString, QString>> &fontChoices();
    // The swatches of the colour picker: name and colour.
    static const QList<std::pair<QString, QColor>> &swatches();

    explicit A4ReceiptSettingsScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~A4ReceiptSettingsScreen() override;

    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    QString fontName() const { return m_fontName; }
    QColor color() const { return m_color; }
    bool showColumnBarcode() const { return m_showBarcode; }
    // The configuration the page would save now.
    A4ReceiptConfig currentConfig() const;

    bool isPreviewing() const { return m_previewing; }

    // Opens the colour picker (the colour row's tap); the dialog closes itself.
    QDialog *showColorPicker();
    void setColor(const QColor &color);

private:
    QCoro::Task<void> _loadConfig();
    QCoro::Task<void> _saveConfig();
    // An A4 receipt of a sample sale in the form's current look, with the shop's own details,
    // handed to the save dialog as a PDF.
    QCoro::Task<void> _previewPdf();
    void applyConfig(const A4ReceiptConfig &config);
    bool validate();
    void setLoading(bool loading);
    void setSaving(bool saving);
    void syncFontBox();
    QWidget *buildForm();

    SettingsProvider &m_settings;
    A4ReceiptSettingsState m_state;
    QStackedWidget *m_stack = nullptr;
    FormField *m_fontField = nullptr;
    FormField *m_headerField = nullptr;
    QPlainTextEdit *m_termsEdit = nullptr;
    QLabel *m_termsError = nullptr;
    FormField *m_footerField = nullptr;
    QWidget *m_colorDot = nullptr;
    QLabel *m_colorText = nullptr;
    ToggleSwitch *m_barcodeSwitch = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_previewButton = nullptr;
    bool m_previewing = false;

    bool m_loading = true;
    bool m_saving = false;
    QString m_fontName = QStringLiteral("NotoSansThai");
    QColor m_color { 0x1E, 0x88, 0xE5 };
    bool m_showBarcode = true;
};
