#pragma once
// The device's receipt layout: strip height, logo box, the text styles, paper width, printer
// resolution, feed after printing and whether receipts go to a payment terminal's printer. Kept
// as JSON text under "print_settings" in the preference store; held by PrintSettingsProvider and
// read by the renderer and every printing caller. A value type: change it through copyWith.
#include "models/settings/printer_connection_type.h"

#include <QJsonObject>
#include <QString>
#include <optional>

// Where receipts go: `standard` lets the active saved printer decide, `paydevice` sends them to
// the printer built into a payment terminal.
enum class ThermalPrinterMode { standard, paydevice };

namespace ThermalPrinterModeExtension {
// "standard" or "paydevice".
QString value(ThermalPrinterMode mode);
// The mode whose name equals the text exactly (letter case included); anything else, absence
// included, is `standard`. Never fails.
ThermalPrinterMode parse(const std::optional<QString> &text);
} // namespace ThermalPrinterModeExtension

// Every field in declaration order: type, name, JSON key, default. Font sizes are in printer
// dots, logo sizes in millimetres.
#define ORDELO_PRINT_SETTINGS_FIELDS(X)                                                                                \
    X(int, maxImageHeight, "max_image_height", 500)                                                                    \
    X(bool, showLogo, "show_logo", true)                                                                               \
    X(double, logoMaxWidth, "logo_max_width", 70.0)                                                                    \
    X(double, logoMaxHeight, "logo_max_height", 50.0)                                                                  \
    X(std::optional<QString>, headerText, "header_text", std::nullopt)                                                 \
    X(std::optional<QString>, footerText, "footer_text", std::nullopt)                                                 \
    X(std::optional<QString>, shopLogoPath, "shop_logo_path", std::nullopt)                                            \
    X(double, headerFontSize, "header_font_size", 30.0)                                                                \
    X(QString, headerFontFamily, "header_font_family", QStringLiteral("Sarabun"))                                      \
    X(bool, headerBold, "header_bold", true)                                                                           \
    X(bool, headerItalic, "header_italic", false)                                                                      \
    X(bool, headerUnderline, "header_underline", false)                                                                \
    X(double, footerFontSize, "footer_font_size", 20.0)                                                                \
    X(QString, footerFontFamily, "footer_font_family", QStringLiteral("Sarabun"))                                      \
    X(bool, footerBold, "footer_bold", false)                                                                          \
    X(bool, footerItalic, "footer_italic", true)                                                                       \
    X(bool, footerUnderline, "footer_underline", false)                                                                \
    X(double, orderLineFontSize, "order_line_font_size", 26.0)                                                         \
    X(QString, orderLineFontFamily, "order_line_font_family", QStringLiteral("Sarabun"))                               \
    X(bool, orderLineBold, "order_line_bold", false)                                                                   \
    X(bool, orderLineItalic, "order_line_italic", false)                                                               \
    X(bool, orderLineUnderline, "order_line_underline", false)                                                         \
    X(double, summaryFontSize, "summary_font_size", 26.0)                                                              \
    X(QString, summaryFontFamily, "summary_font_family", QStringLiteral("Sarabun"))                                    \
    X(bool, summaryBold, "summary_bold", false)                                                                        \
    X(bool, summaryItalic, "summary_italic", false)                                                                    \
    X(bool, summaryUnderline, "summary_underline", false)                                                              \
    X(double, shopNameFontSize, "shop_name_font_size", 14.0)                                                           \
    X(double, shopAddressFontSize, "shop_address_font_size", 11.0)                                                     \
    X(double, shopPhoneFontSize, "shop_phone_font_size", 11.0)                                                         \
    X(PrinterConnectionType, connectionType, "connection_type", PrinterConnectionType::lan)                            \
    X(std::optional<QString>, printerAddress, "printer_address", std::nullopt)                                         \
    X(std::optional<QString>, printerModel, "printer_model", std::nullopt)                                             \
    X(int, paperWidthMm, "paper_width_mm", 80)                                                                         \
    X(int, dpi, "dpi", 203)                                                                                            \
    X(int, feedLinesAfterPrint, "feed_lines_after_print", 2)                                                           \
    X(ThermalPrinterMode, thermalPrinterMode, "thermal_printer_mode", ThermalPrinterMode::standard)

// The fields copyWith replaces; an unset member keeps the current value.
struct PrintSettingsChanges final
{
#define ORDELO_PRINT_SETTINGS_CHANGE(type, name, key, fallback) std::optional<type> name {};
    ORDELO_PRINT_SETTINGS_FIELDS(ORDELO_PRINT_SETTINGS_CHANGE)
#undef ORDELO_PRINT_SETTINGS_CHANGE
};

struct PrintSettings final
{
#define ORDELO_PRINT_SETTINGS_MEMBER(type, name, key, fallback) type name = fallback;
    ORDELO_PRINT_SETTINGS_FIELDS(ORDELO_PRINT_SETTINGS_MEMBER)
#undef ORDELO_PRINT_SETTINGS_MEMBER

    // The logo box the settings screen's sliders offer, in millimetres; stored sizes outside it
    // are brought to its nearest edge when read.
    static constexpr double kLogoMinWidth = 20.0;
    static constexpr double kLogoMaxWidth = 80.0;
    static constexpr double kLogoMinHeight = 10.0;
    static constexpr double kLogoMaxHeight = 50.0;
    // The resolution of the operating system's printers.
    static constexpr int kHigherDpi = 250;

    // Missing or null keys take the defaults. Integers must be whole numbers (a whole-valued real
    // such as 500.0 is accepted), reals may be integers, booleans booleans and texts texts (or
    // null where a text may be absent); anything else throws core::JsonError. The connection type
    // is matched by its exact name (else `lan`); the thermal mode goes through
    // ThermalPrinterModeExtension::parse.
    static PrintSettings fromJson(const QJsonObject &json);
    // All 37 keys; absent texts as null, enumerations by name.
    QJsonObject toJson() const;

    PrintSettings copyWith(const PrintSettingsChanges &changes) const;
    // The copy for a 250-dpi operating-system printer: dpi 250 and every font size scaled by
    // 250 / dpi; strip height, logo box and paper width unchanged.
    PrintSettings copyWithHigherDpi() const;

    friend bool operator==(const PrintSettings &, const PrintSettings &) = default;
};
