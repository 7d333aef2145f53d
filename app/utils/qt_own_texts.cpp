#include "utils/qt_own_texts.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>

namespace {

struct QtText
{
    const char *context;
    const char *source;
    QStringView thai;
};

// Qt's source texts as Qt 6 writes them, mnemonics ("&") included.
constexpr QtText kQtTexts[] = {
    { "QPlatformTheme", "OK", u"ตกลง" },
    { "QPlatformTheme", "Save", u"บันทึก" },
    { "QPlatformTheme", "Save All", u"บันทึกทั้งหมด" },
    { "QPlatformTheme", "Open", u"เปิด" },
    { "QPlatformTheme", "&Yes", u"ใช่" },
    { "QPlatformTheme", "Yes to &All", u"ใช่ทั้งหมด" },
    { "QPlatformTheme", "&No", u"ไม่" },
    { "QPlatformTheme", "N&o to All", u"ไม่ทั้งหมด" },
    { "QPlatformTheme", "Abort", u"ยกเลิกการทำงาน" },
    { "QPlatformTheme", "Retry", u"ลองใหม่" },
    { "QPlatformTheme", "Ignore", u"ข้าม" },
    { "QPlatformTheme", "Close", u"ปิด" },
    { "QPlatformTheme", "Cancel", u"ยกเลิก" },
    { "QPlatformTheme", "Discard", u"ไม่บันทึก" },
    { "QPlatformTheme", "Help", u"ช่วยเหลือ" },
    { "QPlatformTheme", "Apply", u"ใช้" },
    { "QPlatformTheme", "Reset", u"รีเซ็ต" },
    { "QPlatformTheme", "Restore Defaults", u"คืนค่าเริ่มต้น" },
    { "QMessageBox", "Show Details...", u"แสดงรายละเอียด..." },
    { "QMessageBox", "Hide Details...", u"ซ่อนรายละเอียด..." },
    { "QFileDialog", "Look in:", u"ค้นหาใน:" },
    { "QFileDialog", "Back", u"ย้อนกลับ" },
    { "QFileDialog", "Go back", u"ย้อนกลับ" },
    { "QFileDialog", "Forward", u"ถัดไป" },
    { "QFileDialog", "Go forward", u"ไปข้างหน้า" },
    { "QFileDialog", "Parent Directory", u"โฟลเดอร์ระดับบน" },
    { "QFileDialog", "Go to the parent directory", u"ไปยังโฟลเดอร์ระดับบน" },
    { "QFileDialog", "Create New Folder", u"สร้างโฟลเดอร์ใหม่" },
    { "QFileDialog", "Create a New Folder", u"สร้างโฟลเดอร์ใหม่" },
    { "QFileDialog", "List View", u"มุมมองรายการ" },
    { "QFileDialog", "Change to list view mode", u"แสดงแบบรายการ" },
    { "QFileDialog", "Detail View", u"มุมมองรายละเอียด" },
    { "QFileDialog", "Change to detail view mode", u"แสดงแบบรายละเอียด" },
    { "QFileDialog", "Sidebar", u"แถบด้านข้าง" },
    { "QFileDialog", "List of places and bookmarks", u"รายการตำแหน่งและที่คั่นไว้" },
    { "QFileDialog", "Files", u"ไฟล์" },
    { "QFileDialog", "Files of type:", u"ชนิดไฟล์:" },
    { "QFileDialog", "File &name:", u"ชื่อไฟล์:" },
    { "QFileDialog", "Directory:", u"โฟลเดอร์:" },
    { "QFileDialog", "Open", u"เปิด" },
    { "QFileDialog", "&Open", u"เปิด" },
    { "QFileDialog", "&Choose", u"เลือก" },
    { "QFileDialog", "Save As", u"บันทึกเป็น" },
    { "QFileDialog", "&Save", u"บันทึก" },
    { "QFileDialog", "All Files (*)", u"ทุกไฟล์ (*)" },
    { "QFileDialog", "&Rename", u"เปลี่ยนชื่อ" },
    { "QFileDialog", "&Delete", u"ลบ" },
    { "QFileDialog", "Show &hidden files", u"แสดงไฟล์ที่ซ่อน" },
    { "QFileDialog", "&New Folder", u"โฟลเดอร์ใหม่" },
    { "QFileDialog", "New Folder", u"โฟลเดอร์ใหม่" },
    { "QFileDialog", "Recent Places", u"ตำแหน่งล่าสุด" },
    { "QFileDialog", "My Computer", u"คอมพิวเตอร์" },
    { "QFileDialog", "Computer", u"คอมพิวเตอร์" },
    { "QFileDialog", "Are you sure you want to delete '%1'?", u"ต้องการลบ '%1' ใช่หรือไม่?" },
    { "QFileDialog", "%1 already exists.\nDo you want to replace it?", u"มี %1 อยู่แล้ว\nต้องการแทนที่หรือไม่?" },
    { "QFileDialog", "%1\nFile not found.\nPlease verify the correct file name was given.",
        u"%1\nไม่พบไฟล์\nกรุณาตรวจสอบชื่อไฟล์" },
    { "QFileDialog", "%1\nDirectory not found.\nPlease verify the correct directory name was given.",
        u"%1\nไม่พบโฟลเดอร์\nกรุณาตรวจสอบชื่อโฟลเดอร์" },
    { "QFileSystemModel", "Computer", u"คอมพิวเตอร์" },
    { "QFileSystemModel", "Name", u"ชื่อ" },
    { "QFileSystemModel", "Size", u"ขนาด" },
    { "QFileSystemModel", "Type", u"ชนิด" },
    { "QFileSystemModel", "Kind", u"ชนิด" },
    { "QFileSystemModel", "Date Modified", u"วันที่แก้ไข" },
    { "QAbstractFileIconProvider", "Drive", u"ไดรฟ์" },
    { "QAbstractFileIconProvider", "Folder", u"โฟลเดอร์" },
    { "QAbstractFileIconProvider", "File", u"ไฟล์" },
    { "QPrintDialog", "Print", u"พิมพ์" },
    { "QPrintDialog", "&Print", u"พิมพ์" },
    { "QPrintDialog", "All Pages", u"ทุกหน้า" },
    { "QPrintDialog", "Odd Pages", u"หน้าคี่" },
    { "QPrintDialog", "Even Pages", u"หน้าคู่" },
    { "QPrintDialog", "&Options >>", u"ตัวเลือก >>" },
    { "QPrintDialog", "&Options <<", u"ตัวเลือก <<" },
    { "QPrintDialog", "Print to File (PDF)", u"พิมพ์เป็นไฟล์ (PDF)" },
    { "QPrintDialog", "Local file", u"ไฟล์ในเครื่อง" },
    { "QPrintDialog", "Write PDF file", u"เขียนไฟล์ PDF" },
    { "QPrintWidget", "Printer", u"เครื่องพิมพ์" },
    { "QPrintWidget", "&Name:", u"ชื่อ:" },
    { "QPrintWidget", "P&roperties", u"คุณสมบัติ" },
    { "QPrintWidget", "Location:", u"ตำแหน่ง:" },
    { "QPrintWidget", "Preview", u"ตัวอย่าง" },
    { "QPrintWidget", "Type:", u"ชนิด:" },
    { "QPrintWidget", "Output &file:", u"ไฟล์ผลลัพธ์:" },
    { "QPrintSettingsOutput", "Print range", u"ช่วงที่พิมพ์" },
    { "QPrintSettingsOutput", "Print all", u"พิมพ์ทั้งหมด" },
    { "QPrintSettingsOutput", "Pages from", u"หน้าที่" },
    { "QPrintSettingsOutput", "to", u"ถึง" },
    { "QPrintSettingsOutput", "Pages", u"หน้า" },
    { "QPrintSettingsOutput",
        "Specify pages or ranges separated by commas. Ranges are specified by two numbers separated by a hyphen. "
        "E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
        u"ระบุหน้าหรือช่วงหน้าคั่นด้วยจุลภาค ช่วงหน้าคือเลขสองตัวคั่นด้วยขีด เช่น 3,5-7,9 พิมพ์หน้า 3, 5, 6, 7 และ 9" },
    { "QPrintSettingsOutput", "Current Page", u"หน้าปัจจุบัน" },
    { "QPrintSettingsOutput", "Selection", u"ส่วนที่เลือก" },
    { "QPrintSettingsOutput", "Page Set:", u"ชุดหน้า:" },
    { "QPrintSettingsOutput", "Output Settings", u"การตั้งค่าผลลัพธ์" },
    { "QPrintSettingsOutput", "Copies:", u"จำนวนสำเนา:" },
    { "QPrintSettingsOutput", "Collate", u"เรียงชุด" },
    { "QPrintSettingsOutput", "Reverse", u"ย้อนลำดับ" },
    { "QPrintSettingsOutput", "Copies", u"สำเนา" },
    { "QPrintSettingsOutput", "Color Mode", u"โหมดสี" },
    { "QPrintSettingsOutput", "Color", u"สี" },
    { "QPrintSettingsOutput", "Grayscale", u"ขาวดำ" },
    { "QPrintSettingsOutput", "Double Sided Printing", u"พิมพ์สองหน้า" },
    { "QPrintSettingsOutput", "Off", u"ปิด" },
    { "QPrintSettingsOutput", "Long side binding", u"เย็บด้านยาว" },
    { "QPrintSettingsOutput", "Short side binding", u"เย็บด้านสั้น" },
    { "QPrintSettingsOutput", "Options", u"ตัวเลือก" },
    { "QLineEdit", "&Undo", u"เลิกทำ" },
    { "QLineEdit", "&Redo", u"ทำซ้ำ" },
    { "QLineEdit", "Cu&t", u"ตัด" },
    { "QLineEdit", "&Copy", u"คัดลอก" },
    { "QLineEdit", "&Paste", u"วาง" },
    { "QLineEdit", "Delete", u"ลบ" },
    { "QLineEdit", "Select All", u"เลือกทั้งหมด" },
    { "QWidgetTextControl", "&Undo", u"เลิกทำ" },
    { "QWidgetTextControl", "&Redo", u"ทำซ้ำ" },
    { "QWidgetTextControl", "Cu&t", u"ตัด" },
    { "QWidgetTextControl", "&Copy", u"คัดลอก" },
    { "QWidgetTextControl", "Copy &Link Location", u"คัดลอกที่อยู่ลิงก์" },
    { "QWidgetTextControl", "&Paste", u"วาง" },
    { "QWidgetTextControl", "Delete", u"ลบ" },
    { "QWidgetTextControl", "Select All", u"เลือกทั้งหมด" },
    { "QAbstractSpinBox", "&Select All", u"เลือกทั้งหมด" },
    { "QAbstractSpinBox", "&Step up", u"เพิ่มขึ้น" },
    { "QAbstractSpinBox", "Step &down", u"ลดลง" },
};

// Qt's texts are plain ASCII, so Latin-1 reads them exactly.
QString keyOf(const char *context, const char *source)
{
    QString key = QString::fromLatin1(context);
    key.append(QChar(0x1f));
    key.append(QString::fromLatin1(source));
    return key;
}

const QHash<QString, QString> &thaiTexts()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> built;
        for (const QtText &text : kQtTexts)
            built.insert(keyOf(text.context, text.source), text.thai.toString());
        return built;
    }();
    return table;
}

QPointer<QtOwnTexts> &installed()
{
    static QPointer<QtOwnTexts> translator;
    return translator;
}

} // namespace

QtOwnTexts::QtOwnTexts(QObject *parent)
    : QTranslator(parent)
{
}

QtOwnTexts::~QtOwnTexts() = default;

QString QtOwnTexts::translate(const char *context, const char *sourceText, const char *, int) const
{
    if (!context || !sourceText)
        return {};
    return thaiTexts().value(keyOf(context, sourceText));
}

QLocale QtOwnTexts::localeFor(const QString &language)
{
    return language == u"th" ? QLocale(QLocale::Thai, QLocale::Thailand)
                             : QLocale(QLocale::English, QLocale::UnitedStates);
}

void QtOwnTexts::apply(const QString &language)
{
    QLocale::setDefault(localeFor(language));
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    QPointer<QtOwnTexts> &translator = installed();
    const bool thai = language == u"th";
    if (thai && !translator) {
        translator = new QtOwnTexts(app);
        QCoreApplication::installTranslator(translator);
    } else if (!thai && translator) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}
