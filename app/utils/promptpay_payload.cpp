#include "utils/promptpay_payload.h"

#include "utils/kshop_qr_generator.h"
#include "utils/number_format.h"

QString PromptPayPayload::generate(const QString &promptPayId, double amount)
{
    using G = KShopQRGenerator;
    QString account;
    if (promptPayId.size() == 10)
        account = G::_tlv(QStringLiteral("01"), QStringLiteral("0066") + promptPayId.mid(1));
    else if (promptPayId.size() == 13)
        account = G::_tlv(QStringLiteral("02"), promptPayId);
    else
        return QString();
    QString body = G::_tlv(QStringLiteral("00"), QStringLiteral("01"))
        + G::_tlv(QStringLiteral("01"), QStringLiteral("11"))
        + G::_tlv(QStringLiteral("29"), G::_tlv(QStringLiteral("00"), QStringLiteral("A000000677010111")) + account);
    if (numfmt::toSatang(amount) > 0)
        body += G::_tlv(QStringLiteral("54"), G::amountText(amount));
    body += G::_tlv(QStringLiteral("58"), QStringLiteral("TH")) + G::_tlv(QStringLiteral("53"), QStringLiteral("764"));
    return G::withCrc(body);
}
