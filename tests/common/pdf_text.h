#pragma once
// Comparing texts with what a PDF reader (QtPdf) extracts from the program's documents.
#include <QString>

namespace pdftext {

// Text as it can be compared with what a PDF reader extracts, for the tests of a document's
// content and layout: the reader breaks lines where the layout wrapped, and PDFs of other writers
// lose or scramble the marks above and below the letters (tone marks as "?", "#" or "&", vowels
// moved past the next letter). So both sides are compared without marks, blanks and those
// stand-ins; tst_pdf_text checks the documents' text with its marks.
inline QString comparable(const QString &text)
{
    QString out;
    for (const QChar ch : text) {
        const char16_t code = ch.unicode();
        if (code == 0x0E33)
            out += QChar(0x0E32); // SARA AM comes back as NIKHAHIT and SARA AA
        else if (code == 0x0E31 || (code >= 0x0E34 && code <= 0x0E3A) || (code >= 0x0E47 && code <= 0x0E4E))
            continue;
        else if (ch.isSpace() || code == u'?' || code == u'#' || code == u'&' || code == 0xFFFD || ch.isSurrogate()
            || ch.category() == QChar::Other_PrivateUse || ch.category() == QChar::Other_NotAssigned
            || ch.category() == QChar::Other_Control || ch.category() == QChar::Other_Format)
            continue;
        else
            out += ch;
    }
    return out;
}

inline bool has(const QString &page, const QString &expected)
{
    return comparable(page).contains(comparable(expected));
}

inline qsizetype countIn(const QString &page, const QString &expected)
{
    return comparable(page).count(comparable(expected));
}

} // namespace pdftext
