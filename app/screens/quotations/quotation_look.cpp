/*
 * Turns a quotation's status, expiry, number and creation time into the colours, texts and labels
 * the quotation screens share, with a fallback where a value is absent.
 */
#include "screens/quotations/quotation_look.h"

#include "theme/app_theme.h"
#include "utils/date_time.h"

#include <QLabel>

QColor quotationlook::statusColour(QuotationStatus status)
{
    switch (status) {
    case QuotationStatus::Sent:
        return QColor(AppTheme::kPrimary);
    case QuotationStatus::Accepted:
        return QColor(AppTheme::kSuccess);
    case QuotationStatus::Rejected:
        return QColor(AppTheme::kDanger);
    case QuotationStatus::Expired:
        return QColor(AppTheme::kWarning);
    // Draft takes the grey below; with no default case, compilers can warn when a new status is
    // not handled.
    case QuotationStatus::Draft:
        break;
    }
    return QColor(AppTheme::kTextSecondary);
}

QLabel *quotationlook::statusBadge(QuotationStatus status, QWidget *parent)
{
    auto *badge = new QLabel(quotationstatus::label(status), parent);
    badge->setObjectName(QStringLiteral("quotationStatusBadge"));
    badge->setTextFormat(Qt::PlainText);
    // Indexed by the status's number, so the order must follow the enum: 0 has no tone, 1 is
    // "primary". A sixth status needs a sixth entry.
    static const char *const tones[] = { "", "primary", "success", "error", "warning" };
    AppTheme::setVariant(badge, QStringLiteral("chip"), QString::fromLatin1(tones[int(status)]));
    return badge;
}

QColor quotationlook::validityColour(const Quotation &quotation)
{
    return QColor(quotation.isExpired() ? AppTheme::kDanger : AppTheme::kSuccess);
}

QString quotationlook::numberText(const Quotation &quotation)
{
    return quotation.quotationNumber.value_or(QStringLiteral("N/A"));
}

QString quotationlook::createdText(const Quotation &quotation)
{
    return quotation.createdAt ? datetime::formatDateTime(*quotation.createdAt) : QStringLiteral("-");
}

QLabel *quotationlook::plainLabel(const QString &text, const QString &variant, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // QLabel otherwise guesses the format; this way a text such as "<b>A</b>" appears exactly as
    // typed.
    label->setTextFormat(Qt::PlainText);
    AppTheme::setVariant(label, variant);
    return label;
}
