#pragma once
// What the A4 documents share: the three colours derived from the theme colour, the one font
// face loaded from the asset bundle and the number and date forms (their logo comes from
// A4Logo, services/printing/a4_logo.h). Made anew for each document; a failure to derive the colours or to load the
// fallback face fails the document.
#include "models/settings/a4_receipt_config.h"
#include "printing/pdf_canvas.h"

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>

// The name, address, phone and tax number of the shop or the customer; each may be absent.
struct A4Party final
{
    std::optional<QString> name;
    std::optional<QString> address;
    std::optional<QString> phone;
    std::optional<QString> taxId;
};

struct A4Style final
{
    QColor theme;
    QColor tint; // each component c + (255 - c) × 0.9
    QColor shade; // each component c × 0.6
    QString fontName; // the asset name of the face in use
    QStringList families; // that face first, then the program's Latin face

    static inline const QStringList kThaiFonts { QStringLiteral("NotoSansThai"), QStringLiteral("Sarabun"),
        QStringLiteral("Prompt"), QStringLiteral("Kanit") };
    static inline const QString kFallbackFont = QStringLiteral("NotoSansThai");

    // The theme's three colours; throws std::runtime_error when the colour text is not
    // hexadecimal.
    static void deriveColors(const A4ReceiptConfig &config, A4Style &style);
    // The style of a document: colours, then the face "assets/fonts/<name>-Regular.ttf" under
    // `assetRoot` (one of the four Thai faces, else NotoSansThai with a warning ending
    // `notThaiSuffix`; a face that does not load falls back to NotoSansThai). Throws when the
    // colour is bad or NotoSansThai itself does not load.
    static A4Style make(const A4ReceiptConfig &config, const QString &assetRoot, const QString &notThaiSuffix,
        const QString &loadedPrefix = {});

    // The family of the face "assets/fonts/<name>-Regular.ttf" under `assetRoot`, registered once
    // per process; empty when the file does not load.
    static QString loadFace(const QString &assetRoot, const QString &name);

    // "#,##0.00".
    static QString amount(double value);
    static QString dateTime(const QDateTime &when); // "dd/MM/yyyy HH:mm"
    static QString date(const QDateTime &when); // "dd/MM/yyyy"
    // The customer box's lines: "ข้อมูลลูกค้า" (bold 10, shade), then the name, phone, tax number
    // and address that are present (8 points); a lone grey "-" without a name.
    QList<PdfSpan> customerLines(const PdfCanvas &canvas, const A4Party &customer) const;

    // "(" + name + ")", or eighteen dots in brackets when the name is absent or empty.
    static QString signatureName(const std::optional<QString> &name);

    static inline const QColor kGrey { 0x9E, 0x9E, 0x9E };
    static inline const QColor kNoCustomerFill { 0xF5, 0xF5, 0xF5 };
    static inline const QColor kNoCustomerBorder { 0xBD, 0xBD, 0xBD };
};
