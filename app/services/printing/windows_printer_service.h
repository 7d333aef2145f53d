#pragma once
// Prints receipt strips on an operating-system printer chosen by name: one page per strip, each
// exactly the strip's size at the settings' resolution, then a blank page for the paper feed (one
// long page instead where the printers take one page size per job, as CUPS does), sent as one job
// without a dialog through SystemPrinters (Qt Print Support, which hands the pages to the spooler
// as a PDF). Never fails to its caller: every failure gives false.
#include "core/test_access.h"
#include "models/settings/print_settings.h"
#include "services/printing/system_printers.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QStringList>

class WindowsPrinterService final
{
public:
    WindowsPrinterService() = delete;

    // True when the printer of exactly that name accepted the job "Receipt_<ms since the epoch>".
    static bool printReceiptImage(
        const QString &printerName, const QList<QByteArray> &strips, const PrintSettings &settings, int feedLines);
    // The system's printers, each with its name and whether it is the default; every one is
    // written to the console.
    struct SystemPrinter final
    {
        QString name;
        bool isDefault = false;
    };
    static QList<SystemPrinter> listSystemPrinters();
    static QStringList listPrinters();
    // Prints the test picture on the printer of that name: 80 mm paper at 203 dpi raised to the
    // operating system's resolution, strips of up to 1500 dots, 3 feed lines. False on any failure.
    static bool testPrint(const QString &printerName);

    // How the strips are laid on pages: one page per strip at its own size (then the feed page),
    // or, for printers that apply one page size to a whole job, one page of the paper's width
    // and the receipt's full length, the strips stacked at their own size and centred across it.
    enum class PageShape {
        pagePerStrip,
        oneLongPage,
    };
    // One page of the document: its size and where each of its strips lies on it, in millimetres.
    struct ReceiptPage final
    {
        QSizeF sizeMm;
        QList<qsizetype> strips;
        QList<QRectF> placesMm;
    };

    static QList<ReceiptPage> receiptPages(
        const QList<QImage> &strips, const PrintSettings &settings, int feedLines, PageShape shape);
    // The page sizes of that document, in millimetres.
    static QList<QSizeF> pageSizesMm(const QList<QImage> &strips, const PrintSettings &settings, int feedLines,
        PageShape shape = PageShape::pagePerStrip);

private:
    friend struct testseam::Access<WindowsPrinterService>;

    // The document's pages, ready for any paged device: a strip of w × h dots is a page of
    // w / dpi × 25.4 by h / dpi × 25.4 mm without margins, filled by the strip; with `feedLines` > 0
    // a blank page of the paper's width by feedLines × 5 mm follows (as one long page: the same
    // strips and feed on one page). Throws when a strip is not a picture.
    static SystemPrinters::PagePainter _buildReceiptPdf(const QList<QByteArray> &strips, const PrintSettings &settings,
        int feedLines, PageShape shape = PageShape::pagePerStrip);

    // The test picture: 384 × 100 white, "TEST PRINT" in black bold 24 px, centred, from 35 px
    // below the top; PNG bytes.
    static QByteArray _createTestImage();
    // The picture in PNG bytes; throws std::runtime_error when they are not one.
    static QImage _decodeImage(const QByteArray &png);
};
