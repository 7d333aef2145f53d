// The program's own texts, in both languages: what the program shows where the built-in table
// has no text for it (failures told by their kind, status words, the toolkit's dialogs' texts
// are in QtOwnTexts). Kept apart from the built-in table, whose rows are fixed.
#include "utils/app_translations_table.h"

namespace {

constexpr AppTranslationEntry kOwnThai[] = {
    { u"failure_connection", u"ไม่สามารถเชื่อมต่อเซิร์ฟเวอร์ได้ กรุณาตรวจสอบการเชื่อมต่อ" },
    { u"failure_timeout", u"การเชื่อมต่อหมดเวลา กรุณาลองใหม่" },
    { u"failure_certificate", u"ใบรับรองความปลอดภัยของเซิร์ฟเวอร์ไม่ถูกต้อง" },
    { u"failure_cancelled", u"การดำเนินการถูกยกเลิก" },
    { u"failure_session", u"เซสชันหมดอายุ กรุณาเข้าสู่ระบบใหม่" },
    { u"failure_forbidden", u"ไม่มีสิทธิ์ทำรายการนี้" },
    { u"failure_not_found", u"ไม่พบข้อมูลที่ต้องการ" },
    { u"failure_refused", u"เซิร์ฟเวอร์ปฏิเสธคำขอ ({status})" },
    { u"failure_server", u"เกิดข้อผิดพลาดจากเซิร์ฟเวอร์ ({status})" },
    { u"failure_unreadable_answer", u"ข้อมูลที่ได้รับจากเซิร์ฟเวอร์ไม่ถูกต้อง" },
    { u"failure_device_timeout", u"อุปกรณ์ไม่ตอบสนองภายในเวลาที่กำหนด" },
    { u"failure_device_unsupported", u"เครื่องนี้ไม่รองรับการทำงานนี้" },
    { u"failure_unexpected", u"เกิดข้อผิดพลาดที่ไม่คาดคิด กรุณาลองใหม่" },
};

constexpr AppTranslationEntry kOwnEnglish[] = {
    { u"failure_connection", u"Cannot connect to the server. Please check the connection." },
    { u"failure_timeout", u"The connection timed out. Please try again." },
    { u"failure_certificate", u"The server's security certificate is not valid." },
    { u"failure_cancelled", u"The operation was cancelled." },
    { u"failure_session", u"The session has expired. Please sign in again." },
    { u"failure_forbidden", u"You are not allowed to do this." },
    { u"failure_not_found", u"The requested data was not found." },
    { u"failure_refused", u"The server refused the request ({status})" },
    { u"failure_server", u"The server failed ({status})" },
    { u"failure_unreadable_answer", u"The server's answer could not be read." },
    { u"failure_device_timeout", u"The device did not answer in time." },
    { u"failure_device_unsupported", u"This machine does not support this." },
    { u"failure_unexpected", u"Something unexpected went wrong. Please try again." },
};

} // namespace

std::span<const AppTranslationEntry> appOwnTextsThai()
{
    return kOwnThai;
}

std::span<const AppTranslationEntry> appOwnTextsEnglish()
{
    return kOwnEnglish;
}
