/*
 * Builds the receipt text form and the style editor it holds three of, and moves values between
 * the print settings holder and the widgets. FontStyleEditor treats its Style as the truth: a
 * user's move of a control writes one field, then redraw() pushes the whole style back into the
 * controls and the preview with signals blocked. The three shop sizes follow the same pattern
 * through m_shopSizes and redrawShopPreview(). loadFromHolder() overwrites the form after the
 * first frame, and edits reach the holder only when the save button runs _saveContent(), which
 * sends the texts, styles and sizes in one call.
 */
#include "screens/settings/receipt_content_tab.h"

#include "core/app_scope.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "printing/print_fonts.h"
#include "providers/printing/print_settings_provider.h"
#include "screens/settings/print_tab_layout.h"
#include "screens/settings/settings_card_widgets.h"
#include "theme/app_theme.h"
#include "utils/translation_provider.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

using Kind = core::SnackBarHost::Kind;
using TE = TranslationExtension;

namespace {

// Setting the range lifts a new slider's value from 0 to 8 and emits valueChanged. Callers connect
// only after this returns, so that jump never overwrites a stored size.
QSlider *newSizeSlider(QWidget *parent)
{
    auto *slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(8, 32);
    slider->setSingleStep(1);
    slider->setPageStep(1);
    slider->setMinimumHeight(AppTheme::kTouchTarget);
    return slider;
}

// Rounds halves upwards for the size labels: 13.5 gives "14" and 11.4 gives "11". For the positive
// sizes shown here this agrees with the std::lround used for the sliders and preview fonts, so
// label and handle show the same number while the size is within the slider's range.
QString receiptContentWhole(double value)
{
    return QString::number(qint64(std::floor(value + 0.5)));
}

QFont previewFont(const FontStyleEditor::Style &style)
{
    QFont font;
    font.setFamilies(PrintFonts::familiesFor(style.family));
    // QFont accepts only pixel sizes above zero, so a stored size such as 0.3, which rounds to 0,
    // is drawn at 1 pixel.
    font.setPixelSize(std::max(1, int(std::lround(style.size))));
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    return font;
}

// The changes of one text's style: its size, family, bold, italic and underline.
void takeReceiptStyle(const FontStyleEditor::Style &style, std::optional<double> &size, std::optional<QString> &family,
    std::optional<bool> &bold, std::optional<bool> &italic, std::optional<bool> &underline)
{
    // Each optional is filled even when the user changed nothing, so a save writes the complete
    // style and not a difference from the stored one.
    size = style.size;
    family = style.family;
    bold = style.bold;
    italic = style.italic;
    underline = style.underline;
}

} // namespace

// Built once on the first call and kept for the life of the program, so the returned reference
// stays valid. The entries double as stored values and as drop-down labels.
const QStringList &ReceiptContentTab::fontFamilies()
{
    static const QStringList families { QStringLiteral("Sarabun"), QStringLiteral("Prompt"), QStringLiteral("Kanit"),
        QStringLiteral("Roboto"), QStringLiteral("Arial") };
    return families;
}

// The constructor ends in redraw(), which calls `previewText` at once. Whatever the callback reads
// must therefore exist before the editor is created.
FontStyleEditor::FontStyleEditor(std::function<QString()> previewText, bool centred, QWidget *parent)
    : QWidget(parent)
    , m_previewText(std::move(previewText))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(settingsui::heading(TE::tr(QStringLiteral("font_settings")), AppTheme::kBodyPx, this));
    m_sizeLabel = new QLabel(this);
    m_sizeLabel->setObjectName(QStringLiteral("fontSizeLabel"));
    layout->addWidget(m_sizeLabel);
    m_slider = newSizeSlider(this);
    m_slider->setObjectName(QStringLiteral("fontSizeSlider"));
    // Only a user's move arrives here, since redraw() blocks the slider's signals. From then on
    // the size is a whole number, even if a fractional one was loaded.
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        m_style.size = value;
        redraw();
    });
    layout->addWidget(m_slider);
    auto *familyLabel = new QLabel(TE::tr(QStringLiteral("font_family")), this);
    AppTheme::setVariant(familyLabel, QStringLiteral("fieldLabel"));
    layout->addWidget(familyLabel);
    m_family = new QComboBox(this);
    m_family->setObjectName(QStringLiteral("fontFamilyBox"));
    // activated is emitted for a user's choice only, not when redraw() refills the box. The family
    // is read from the item's data, not from its label.
    connect(m_family, &QComboBox::activated, this, [this](int index) {
        m_style.family = m_family->itemData(index).toString();
        redraw();
    });
    layout->addWidget(m_family);
    auto *chips = new QHBoxLayout;
    const QStringList keys { QStringLiteral("bold"), QStringLiteral("italic"), QStringLiteral("underline") };
    // The index ties a chip to its field: 0 is bold, 1 italic, 2 underline. redraw() lists its
    // flags in the same order, so the two must change together.
    for (int i = 0; i < 3; ++i) {
        m_chips[i] = new QPushButton(TE::tr(keys.at(i)), this);
        m_chips[i]->setObjectName(keys.at(i) + QStringLiteral("Chip"));
        m_chips[i]->setCheckable(true);
        AppTheme::setVariant(m_chips[i], QStringLiteral("secondary"));
        connect(m_chips[i], &QPushButton::toggled, this, [this, i](bool on) {
            (i == 0 ? m_style.bold : i == 1 ? m_style.italic : m_style.underline) = on;
            redraw();
        });
        chips->addWidget(m_chips[i]);
    }
    chips->addStretch(1);
    layout->addLayout(chips);
    auto *previewBox = new QFrame(this);
    AppTheme::setVariant(previewBox, QStringLiteral("panel"));
    auto *previewLayout = new QVBoxLayout(previewBox);
    m_preview = new QLabel(previewBox);
    m_preview->setObjectName(QStringLiteral("fontPreview"));
    m_preview->setWordWrap(true);
    // Plain text keeps a receipt text such as "<b>Hi</b>" literal; QLabel would otherwise detect
    // it as rich text and hide the tags.
    m_preview->setTextFormat(Qt::PlainText);
    m_preview->setAlignment(centred ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    previewLayout->addWidget(m_preview);
    layout->addWidget(previewBox);
    redraw();
}

// Replaces the whole style without any signal to the outside; the owner reads the result back
// through style() when it saves.
void FontStyleEditor::setStyle(const Style &style)
{
    m_style = style;
    redraw();
}

void FontStyleEditor::redraw()
{
    // setValue() would otherwise emit valueChanged, and the handler would store the rounded
    // number: a loaded 13.6 would become 14 without the user touching it. The slider also holds
    // values to 8 to 32, so a stored 40 puts the handle at 32 while m_style and the label keep 40.
    const QSignalBlocker blockSlider(m_slider);
    m_slider->setValue(int(std::lround(m_style.size)));
    m_sizeLabel->setText(
        TE::tr(QStringLiteral("font_size")) + QStringLiteral(": ") + receiptContentWhole(m_style.size));
    {
        // The list is rebuilt at each redraw because its extra entry depends on the current
        // family. Once the user leaves an unlisted family for a listed one, the next redraw no
        // longer offers the old one.
        const QSignalBlocker blockFamily(m_family);
        m_family->clear();
        QStringList families = ReceiptContentTab::fontFamilies();
        // A stored family outside the five is offered as it is, so saving keeps it.
        if (!families.contains(m_style.family))
            families.append(m_style.family);
        for (const QString &family : std::as_const(families))
            m_family->addItem(family, family);
        m_family->setCurrentIndex(m_family->findData(m_style.family));
    }
    const bool flags[3] { m_style.bold, m_style.italic, m_style.underline };
    for (int i = 0; i < 3; ++i) {
        // Without the blocker setChecked() would emit toggled and enter redraw() again from inside
        // this loop.
        const QSignalBlocker blockChip(m_chips[i]);
        m_chips[i]->setChecked(flags[i]);
        // The variant shows the state: a chip that is on takes the default button look, one that
        // is off the secondary look.
        AppTheme::setVariant(m_chips[i], flags[i] ? QString() : QStringLiteral("secondary"));
    }
    m_preview->setFont(previewFont(m_style));
    m_preview->setText(m_previewText());
}

ReceiptContentTab::ReceiptContentTab(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_holder(scope.get<PrintSettingsProvider>())
{
    setObjectName(QStringLiteral("receiptContentTab"));
    QWidget *column = nullptr;
    QVBoxLayout *layout = printtabs::scrollingColumn(this, column);

    // Builds one card for a text and its style, and hands the edit and the editor back through the
    // reference parameters, which are the tab's own members. The header and the footer differ only
    // in the arguments.
    const auto textCard
        = [&](const QString &titleKey, const QString &textKey, const QString &noteKey, const QString &hintKey,
              int lines, QPlainTextEdit *&edit, FontStyleEditor *&editor, const QString &name) {
              QFrame *card = nullptr;
              QVBoxLayout *cardLayout = printtabs::headedCard(column, layout, TE::tr(titleKey), name, &card);
              cardLayout->addWidget(settingsui::heading(TE::tr(textKey), AppTheme::kBodyPx, card));
              cardLayout->addWidget(settingsui::note(TE::tr(noteKey), AppTheme::kSmallPx, card));
              edit = new QPlainTextEdit(card);
              edit->setObjectName(name + QStringLiteral("Text"));
              edit->setPlaceholderText(TE::tr(hintKey));
              // Room for `lines` lines plus padding: with a line spacing of 20 pixels, 4 lines
              // take 80 pixels plus two medium gaps. Longer text scrolls inside the box.
              edit->setFixedHeight(edit->fontMetrics().lineSpacing() * lines + 2 * AppTheme::kGapMedium);
              cardLayout->addWidget(edit);
              // The preview callback outlives this lambda's call, so it captures a copy of the
              // pointer and not the reference parameter `edit`. The edit is created before the
              // editor, whose constructor already calls the callback.
              QPlainTextEdit *source = edit;
              editor = new FontStyleEditor(
                  [source] {
                      const QString text = source->toPlainText();
                      return text.isEmpty() ? TE::tr(QStringLiteral("text_preview")) : text;
                  },
                  true, card);
              editor->setObjectName(name + QStringLiteral("Style"));
              cardLayout->addWidget(editor);
          };
    textCard(QStringLiteral("header_settings"), QStringLiteral("header_text"),
        QStringLiteral("header_text_description"), QStringLiteral("header_text_hint"), 4, m_headerEdit, m_header,
        QStringLiteral("headerCard"));
    textCard(QStringLiteral("footer_settings"), QStringLiteral("footer_text"),
        QStringLiteral("footer_text_description"), QStringLiteral("footer_text_hint"), 3, m_footerEdit, m_footer,
        QStringLiteral("footerCard"));

    {
        QFrame *card = nullptr;
        QVBoxLayout *cardLayout = printtabs::headedCard(
            column, layout, TE::tr(QStringLiteral("order_line_font")), QStringLiteral("orderLineCard"), &card);
        // Order lines have no text of their own on this tab, so the preview shows a fixed sample,
        // aligned left.
        m_orderLine = new FontStyleEditor([] { return TE::tr(QStringLiteral("text_preview")); }, false, card);
        m_orderLine->setObjectName(QStringLiteral("orderLineStyle"));
        cardLayout->addWidget(m_orderLine);
    }
    {
        QFrame *card = nullptr;
        QVBoxLayout *cardLayout = printtabs::headedCard(
            column, layout, QStringLiteral("ฟอนต์ข้อมูลร้าน (ชื่อร้าน, ที่อยู่, เบอร์โทร)"), QStringLiteral("shopFontCard"), &card);
        // The index means the same in each m_shop array: 0 is the shop's name, 1 its address, 2
        // its phone. loadFromHolder() and _saveContent() rely on this order.
        for (int line = 0; line < 3; ++line) {
            m_shopSizeLabels[line] = new QLabel(card);
            cardLayout->addWidget(m_shopSizeLabels[line]);
            m_shopSliders[line] = newSizeSlider(card);
            m_shopSliders[line]->setObjectName(QStringLiteral("shopSizeSlider%1").arg(line));
            // Connected after the range is set, so the defaults in m_shopSizes survive until the
            // settings are loaded.
            connect(m_shopSliders[line], &QSlider::valueChanged, this, [this, line](int value) {
                m_shopSizes[line] = value;
                redrawShopPreview();
            });
            cardLayout->addWidget(m_shopSliders[line]);
        }
        auto *preview = new QFrame(card);
        AppTheme::setVariant(preview, QStringLiteral("panel"));
        auto *previewLayout = new QVBoxLayout(preview);
        const QStringList samples { QStringLiteral("ตัวอย่างชื่อร้าน"), QStringLiteral("ตัวอย่างที่อยู่ร้าน"),
            QStringLiteral("โทร: 02-123-4567") };
        for (int line = 0; line < 3; ++line) {
            m_shopPreview[line] = new QLabel(samples.at(line), preview);
            m_shopPreview[line]->setAlignment(Qt::AlignCenter);
            previewLayout->addWidget(m_shopPreview[line]);
        }
        cardLayout->addWidget(preview);
    }
    m_saveButton = settingsui::wideButton(
        TE::tr(QStringLiteral("save_content")), QStringLiteral("save"), column, QStringLiteral("saveContentButton"));
    m_saveButton->setMaximumWidth(800);
    connect(m_saveButton, &QPushButton::clicked, this, &ReceiptContentTab::_saveContent);
    layout->addWidget(m_saveButton);
    layout->addStretch(1);

    // Needs the sliders, size labels and preview labels of all three lines, so it can run only
    // after both loops above. It shows the default sizes until the load.
    redrawShopPreview();
    core::afterFrame(this, [this] { loadFromHolder(); });
}

// Overwrites edits that were not saved, texts as well as styles and sizes.
void ReceiptContentTab::loadFromHolder()
{
    const PrintSettings &s = m_holder.settings();
    // The texts go in before the styles, because setStyle() redraws the preview and reads the text
    // at that moment. In the other order the preview would show the old text. A missing text
    // becomes an empty box, which shows its hint.
    m_headerEdit->setPlainText(s.headerText.value_or(QString()));
    m_footerEdit->setPlainText(s.footerText.value_or(QString()));
    // The values are matched to Style by position: size, family, bold, italic, underline. The last
    // three are all bool, so a swap would compile unnoticed.
    m_header->setStyle({ s.headerFontSize, s.headerFontFamily, s.headerBold, s.headerItalic, s.headerUnderline });
    m_footer->setStyle({ s.footerFontSize, s.footerFontFamily, s.footerBold, s.footerItalic, s.footerUnderline });
    m_orderLine->setStyle(
        { s.orderLineFontSize, s.orderLineFontFamily, s.orderLineBold, s.orderLineItalic, s.orderLineUnderline });
    m_shopSizes[0] = s.shopNameFontSize;
    m_shopSizes[1] = s.shopAddressFontSize;
    m_shopSizes[2] = s.shopPhoneFontSize;
    redrawShopPreview();
}

void ReceiptContentTab::redrawShopPreview()
{
    const QStringList labels { QStringLiteral("ขนาดฟอนต์ชื่อร้าน: "), QStringLiteral("ขนาดฟอนต์ที่อยู่: "),
        QStringLiteral("ขนาดฟอนต์เบอร์โทร: ") };
    for (int line = 0; line < 3; ++line) {
        // Keeps setValue() from writing the rounded size back into m_shopSizes: a stored 11.5
        // shows as 12 but is saved as 11.5 unless the user moves the slider.
        const QSignalBlocker block(m_shopSliders[line]);
        m_shopSliders[line]->setValue(int(std::lround(m_shopSizes[line])));
        m_shopSizeLabels[line]->setText(labels.at(line) + receiptContentWhole(m_shopSizes[line]));
        QFont font;
        font.setFamilies(PrintFonts::defaultFamilies());
        font.setPixelSize(std::max(1, int(std::lround(m_shopSizes[line]))));
        font.setBold(line == 0);
        m_shopPreview[line]->setFont(font);
    }
}

void ReceiptContentTab::_saveContent()
{
    PrintSettingsChanges changes;
    // Outer spaces and line breaks are cut, so "  Thanks \n" is sent as "Thanks". The explicit
    // optional holds a value even when the text is empty, so a cleared box is sent as an empty
    // text and not as a missing one.
    changes.headerText = std::optional<QString>(m_headerEdit->toPlainText().trimmed());
    changes.footerText = std::optional<QString>(m_footerEdit->toPlainText().trimmed());
    takeReceiptStyle(m_header->style(), changes.headerFontSize, changes.headerFontFamily, changes.headerBold,
        changes.headerItalic, changes.headerUnderline);
    takeReceiptStyle(m_footer->style(), changes.footerFontSize, changes.footerFontFamily, changes.footerBold,
        changes.footerItalic, changes.footerUnderline);
    takeReceiptStyle(m_orderLine->style(), changes.orderLineFontSize, changes.orderLineFontFamily,
        changes.orderLineBold, changes.orderLineItalic, changes.orderLineUnderline);
    changes.shopNameFontSize = m_shopSizes[0];
    changes.shopAddressFontSize = m_shopSizes[1];
    changes.shopPhoneFontSize = m_shopSizes[2];
    // The form is left as it is on either outcome, so after a failure the user can press save
    // again without retyping.
    if (m_holder.updateSettings(changes))
        core::showSnack(this, TE::tr(QStringLiteral("save_content_success")), Kind::Success);
    else
        core::showSnack(this,
            TE::tr(QStringLiteral("error")) + QStringLiteral(": ") + QStringLiteral("บันทึกการตั้งค่าลงเครื่องไม่สำเร็จ"),
            Kind::Error);
}
