#pragma once
// An amount of baht spelled in Thai words, as receipts and invoices repeat their totals: the
// baht, "บาท", then "ถ้วน" or the satang and "สตางค์". The amount is rounded to whole satang
// first (1.995 is two baht exactly), and numbers of ten million and more spell their millions
// the same way again before "ล้าน" (12,000,000 is สิบสองล้าน).
#include <QString>

#include <stdexcept>

namespace thaitext {

// 0 -> "ศูนย์บาทถ้วน", 21 -> "ยี่สิบเอ็ดบาทถ้วน", 12.35 -> "สิบสองบาทสามสิบห้าสตางค์". A negative
// amount (a refund bill's total on its A4 receipt) is spelled as its size after "ลบ" (minus). NaN,
// infinities and amounts whose satang do not fit a 64-bit count (beyond about 9.2e16 satang) have
// no words: they throw std::runtime_error, so the document that asked fails instead of printing
// another amount's words.
QString numberToThaiText(double amount);

// The total of a dot-matrix sale document or a purchase order in words: as numberToThaiText, and
// a total below zero has no words either (std::runtime_error).
QString documentTotalInWords(double amount);

// A whole number from 0 up in words: 0 -> "ศูนย์", 101 -> "หนึ่งร้อยเอ็ด", 1,000,000 -> "หนึ่งล้าน".
QString convertToThaiText(qint64 number);

} // namespace thaitext
