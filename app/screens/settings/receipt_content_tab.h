#pragma once
// The second tab of the print settings page: the receipt's header and footer texts, the size,
// family and style of the header, footer and order lines with a preview of each, and the sizes
// of the shop's name, address and phone. Starts from PrintSettingsProvider's current settings
// (read once, after the first frame) and saves them all at once through updateSettings.
#include <QWidget>

namespace core {
class AppScope;
}
class PrintSettingsProvider;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class FontStyleEditor;

class ReceiptContentTab final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReceiptContentTab)

public:
    // The families the drop-downs offer.
    static const QStringList &fontFamilies();

    explicit ReceiptContentTab(core::AppScope &scope, QWidget *parent = nullptr);

    // Takes the holder's current settings into the tab.
    void loadFromHolder();

private:
    void _saveContent();
    void redrawShopPreview();

    PrintSettingsProvider &m_holder;
    QPlainTextEdit *m_headerEdit = nullptr;
    QPlainTextEdit *m_footerEdit = nullptr;
    FontStyleEditor *m_header = nullptr;
    FontStyleEditor *m_footer = nullptr;
    FontStyleEditor *m_orderLine = nullptr;
    QSlider *m_shopSliders[3] {};
    QLabel *m_shopSizeLabels[3] {};
    QLabel *m_shopPreview[3] {};
    double m_shopSizes[3] { 14, 11, 11 };
    QPushButton *m_saveButton = nullptr;
};

// One text style of the receipt on the content tab: the size slider (8 to 32), the family
// drop-down, the bold, italic and underline chips and a preview of the style.
class FontStyleEditor final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FontStyleEditor)

public:
    struct Style
    {
        double size = 26;
        QString family = QStringLiteral("Sarabun");
        bool bold = false;
        bool italic = false;
        bool underline = false;
    };

    // `previewText` gives the preview's text at each redraw; `centred` centres it.
    FontStyleEditor(std::function<QString()> previewText, bool centred, QWidget *parent);

    const Style &style() const { return m_style; }
    void setStyle(const Style &style);
    void redraw();

private:
    std::function<QString()> m_previewText;
    Style m_style;
    QSlider *m_slider = nullptr;
    QLabel *m_sizeLabel = nullptr;
    class QComboBox *m_family = nullptr;
    QPushButton *m_chips[3] {};
    QLabel *m_preview = nullptr;
};
