/*
 * Answers the public calls for signing up a shop with a one-time code, and the check of the staff
 * code. A request stores a pending entry under a random token and returns that token with a
 * reference code, while the code itself goes to the console. Verification finds the entry by its
 * token, compares shop, phone and code, and on success uses the entry up and adds the shop to the
 * directory. Both calls sweep out expired entries as they run, so no timer is needed. The staff
 * check shares just the clock and counts its tries in a throttle of its own.
 */
#include "routes/signup_routes.h"

#include "json_reply.h"
#include "route_kit.h"
#include "router.h"
#include "routes/shop_directory.h"

#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cstdio>

namespace standin {

namespace {

// A missing key and a value that is not a string both give empty text, so the callers' checks turn
// away a phone number sent as a JSON number.
QString trimmedText(const QJsonObject &body, const QString &key)
{
    const QJsonValue value = body.value(key);
    return value.isString() ? value.toString().trimmed() : QString();
}

// Built as text digit by digit, so leading zeros stay: 004217 keeps its six characters. The bound
// of 10 is exclusive.
QString randomDigits(int count)
{
    QString digits;
    for (int i = 0; i < count; ++i)
        digits += QChar(u'0' + QRandomGenerator::global()->bounded(10));
    return digits;
}

// Each 64-bit draw is padded to 16 hex digits, so the token is 64 characters long even when a draw
// is small.
QString randomToken()
{
    QString token;
    for (int i = 0; i < 4; ++i)
        token += QString::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, u'0');
    return token;
}

QString randomRefCode()
{
    static const QString letters = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ");
    QString ref;
    for (int i = 0; i < 4; ++i)
        ref += letters.at(QRandomGenerator::global()->bounded(int(letters.size())));
    return ref;
}

// Capital letters are refused, not folded: "my_shop" passes and "MyShop" does not.
bool isShopName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9_]{3,50}$"));
    return pattern.match(name).hasMatch();
}

bool isPhoneNumber(const QString &phone)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{9,20}$"));
    return pattern.match(phone).hasMatch();
}

} // namespace

// The directory is kept by reference and must outlive this object.
SignupRoutes::SignupRoutes(ShopDirectory &shops, QString shopServerIp, QString staffCode, Clock clock)
    : m_shops(shops)
    , m_shopServerIp(std::move(shopServerIp))
    , m_staffCode(std::move(staffCode))
    , m_clock(std::move(clock))
{
}

// A clock passed in may run in any time zone; turning it to UTC here makes the date stored with a
// new shop UTC too.
QDateTime SignupRoutes::now() const
{
    return m_clock ? m_clock().toUTC() : QDateTime::currentDateTimeUtc();
}

// An entry ends at the very second it expires: a code asked for at 12:00:00 is gone at 12:05:00.
void SignupRoutes::dropExpired(const QDateTime &now)
{
    m_pending.removeIf([&now](const auto &entry) { return entry.value().expires <= now; });
    const auto stale = [&now](QHash<QString, QList<QDateTime>> &requests) {
        for (auto it = requests.begin(); it != requests.end();) {
            // A request made at 12:00:00 still counts at 12:09:59 and no longer at 12:10:00.
            it->removeIf([&now](const QDateTime &at) { return at.secsTo(now) >= kRequestWindowSecs; });
            // Keys left without requests are removed too; the sweep of the last codes below tests
            // for exactly that.
            it = it->isEmpty() ? requests.erase(it) : std::next(it);
        }
    };
    stale(m_requestsByPhone);
    stale(m_requestsByAddress);
    // Has to follow the sweep of the phones: a last code goes once its phone has no request left
    // in the window.
    m_lastCodeByPhone.removeIf([this](const auto &entry) { return !m_requestsByPhone.contains(entry.key()); });
}

// Does not look at the age of the entries, so dropExpired() must run first. With 3 allowed, the
// third request finds two entries and is counted; the fourth finds three and is refused.
bool SignupRoutes::admitRequest(
    QHash<QString, QList<QDateTime>> &requests, const QString &key, int allowed, const QDateTime &now)
{
    QList<QDateTime> &times = requests[key];
    if (times.size() >= allowed)
        return false;
    times.append(now);
    return true;
}

// The handlers capture this object, so it must stay alive for as long as the router can call them.
void SignupRoutes::install(Router &router)
{
    router.addRoute(
        HttpMethod::Post, QStringLiteral("/api/public/otp/request"),
        [this](const RequestContext &context) -> QHttpServerResponse { return handleRequest(context); },
        RouteAccess::Public);
    router.addRoute(
        HttpMethod::Post, QStringLiteral("/api/public/otp/verify"),
        [this](const RequestContext &context) -> QHttpServerResponse { return handleVerify(context); },
        RouteAccess::Public);
    router.addRoute(
        HttpMethod::Post, QStringLiteral("/api/staff/verify-password"),
        [this](const RequestContext &context) -> QHttpServerResponse { return handleStaffCheck(context); },
        RouteAccess::Public);
}

// The code may already be used, expired or ended by wrong tries, since this map is kept apart from
// the pending entries.
std::optional<QString> SignupRoutes::lastCodeFor(const QString &phoneNumber) const
{
    const auto it = m_lastCodeByPhone.constFind(phoneNumber);
    if (it == m_lastCodeByPhone.cend())
        return std::nullopt;
    return *it;
}

// Format checks and the directory lookup come before the windows, so a mistyped number or a taken
// name uses up none of the phone's requests.
QHttpServerResponse SignupRoutes::handleRequest(const RequestContext &context)
{
    const std::optional<QJsonObject> body = context.jsonBody();
    if (!body)
        return codedRefusal(
            HttpStatus::BadRequest, QStringLiteral("Invalid request body"), QStringLiteral("INVALID_BODY"));
    const QString phone = trimmedText(*body, QStringLiteral("phone_number"));
    const QString shop = trimmedText(*body, QStringLiteral("shop_name"));
    if (!isPhoneNumber(phone))
        return codedRefusal(
            HttpStatus::BadRequest, QStringLiteral("เบอร์โทรศัพท์ไม่ถูกต้อง"), QStringLiteral("INVALID_PHONE"));
    if (!isShopName(shop))
        return codedRefusal(
            HttpStatus::BadRequest, QStringLiteral("ชื่อร้านค้าไม่ถูกต้อง"), QStringLiteral("INVALID_SHOP_NAME"));
    // This does not reserve the name. Two phones can hold codes for the same one, and
    // handleVerify() looks again before adding the shop.
    if (m_shops.find(shop))
        return codedRefusal(HttpStatus::Conflict, QStringLiteral("ชื่อร้านค้านี้ถูกใช้แล้ว"), QStringLiteral("SHOP_EXISTS"));

    const QDateTime at = now();
    dropExpired(at);
    const QString address = context.request().remoteAddress().toString();
    // Both windows are checked before either counts, so a refused request costs nothing.
    if (m_requestsByPhone.value(phone).size() >= kRequestsPerPhone
        || m_requestsByAddress.value(address).size() >= kRequestsPerAddress)
        return codedRefusal(HttpStatus::TooManyRequests, QStringLiteral("ขอรหัส OTP บ่อยเกินไป กรุณารอ 10 นาทีแล้วลองใหม่"),
            QStringLiteral("TOO_MANY_REQUESTS"));
    // Both sizes were checked just above, so neither call can refuse and their results are not
    // needed.
    admitRequest(m_requestsByPhone, phone, kRequestsPerPhone, at);
    admitRequest(m_requestsByAddress, address, kRequestsPerAddress, at);
    // The newest code is the one the phone shows: the earlier ones end, with their tries.
    m_pending.removeIf([&phone](const auto &entry) { return entry.value().phoneNumber == phone; });

    Pending pending;
    pending.code = randomDigits(6);
    pending.refCode = randomRefCode();
    pending.phoneNumber = phone;
    pending.shopName = shop;
    pending.expires = at.addSecs(kCodeLifetimeSecs);
    const QString token = randomToken();
    m_pending.insert(token, pending);
    m_lastCodeByPhone.insert(phone, pending.code);
    // The stand-in's SMS: the code is shown on its own console, nowhere else.
    std::fprintf(stdout, "central: sign-up code for %s (shop %s, ref %s): %s\n", phone.toUtf8().constData(),
        shop.toUtf8().constData(), pending.refCode.toUtf8().constData(), pending.code.toUtf8().constData());
    // Output to a pipe or file is usually buffered in blocks; without the flush the code could
    // show up long after the answer.
    std::fflush(stdout);
    return JsonReply::success(QJsonObject { { QStringLiteral("token"), token },
        { QStringLiteral("ref_code"), pending.refCode }, { QStringLiteral("phone_number"), phone } });
}

// Only a wrong code counts as a try. Mismatched fields or a bad email leave the entry as it is, so
// the form can be corrected and sent again with the same code.
QHttpServerResponse SignupRoutes::handleVerify(const RequestContext &context)
{
    const std::optional<QJsonObject> body = context.jsonBody();
    if (!body)
        return codedRefusal(
            HttpStatus::BadRequest, QStringLiteral("Invalid request body"), QStringLiteral("INVALID_BODY"));
    const QString token = trimmedText(*body, QStringLiteral("token"));
    const QDateTime at = now();
    // Must come before dropExpired(), which would remove the entry and leave just the
    // INVALID_TOKEN answer for a code that ran out.
    if (const auto found = m_pending.constFind(token); found != m_pending.cend() && found->expires <= at) {
        m_pending.remove(token);
        return codedRefusal(
            HttpStatus::BadRequest, QStringLiteral("OTP หมดอายุ กรุณาขอรหัสใหม่"), QStringLiteral("OTP_EXPIRED"));
    }
    dropExpired(at);
    const auto it = m_pending.find(token);
    if (token.isEmpty() || it == m_pending.end())
        return codedRefusal(HttpStatus::BadRequest, QStringLiteral("OTP หมดอายุหรือไม่ถูกต้อง กรุณาขอรหัสใหม่"),
            QStringLiteral("INVALID_TOKEN"));
    if (trimmedText(*body, QStringLiteral("shop_name")) != it->shopName
        || trimmedText(*body, QStringLiteral("phone_number")) != it->phoneNumber)
        return codedRefusal(
            HttpStatus::BadRequest, QStringLiteral("ข้อมูลไม่ตรงกับที่ขอ OTP"), QStringLiteral("DATA_MISMATCH"));
    if (trimmedText(*body, QStringLiteral("otp_code")) != it->code) {
        // The fifth wrong code removes the entry, after which its token answers INVALID_TOKEN. The
        // iterator is dead then and must not be used below.
        if (++it->attempts >= kMaxAttempts)
            m_pending.erase(it);
        return codedRefusal(HttpStatus::BadRequest, QStringLiteral("รหัส OTP ไม่ถูกต้อง"), QStringLiteral("INVALID_OTP"));
    }
    if (!trimmedText(*body, QStringLiteral("email")).contains(u'@'))
        return codedRefusal(
            HttpStatus::BadRequest, QStringLiteral("รูปแบบอีเมลไม่ถูกต้อง"), QStringLiteral("INVALID_EMAIL"));
    // Another sign-up may have taken the name since the code was asked for. The entry goes as
    // well, because its name can no longer succeed.
    if (m_shops.find(it->shopName)) {
        m_pending.erase(it);
        return codedRefusal(HttpStatus::Conflict, QStringLiteral("ชื่อร้านค้านี้ถูกใช้แล้ว"), QStringLiteral("SHOP_EXISTS"));
    }

    // Copied out first, since erasing the entry destroys the text the iterator points to.
    const QString shopName = it->shopName;
    m_pending.erase(it);
    m_shops.addShop(DirectoryShop { shopName, m_shopServerIp, at.toString(Qt::ISODate) });
    return JsonReply::success(QJsonObject {
        { QStringLiteral("message"), QStringLiteral("Shop created successfully") },
        { QStringLiteral("shop"),
            QJsonObject { { QStringLiteral("shop_name"), shopName },
                { QStringLiteral("status_name"), QStringLiteral("active") } } },
    });
}

// The pause is checked before the code is compared, so even the right code has to wait it out. The
// text is compared untrimmed, unlike the sign-up fields.
QHttpServerResponse SignupRoutes::handleStaffCheck(const RequestContext &context)
{
    const std::optional<QJsonObject> body = context.jsonBody();
    if (!body || !body->value(u"password").isString())
        return codedRefusal(
            HttpStatus::BadRequest, QStringLiteral("Invalid request body"), QStringLiteral("INVALID_BODY"));
    // One code for everybody: its tries are counted as one user name's.
    const QString who = QStringLiteral("staff code");
    const QString address = context.request().remoteAddress().toString();
    const QDateTime at = now();
    if (const qint64 wait = m_staffThrottle.waitSecs(who, address, at); wait > 0)
        return codedRefusal(HttpStatus::TooManyRequests,
            QStringLiteral("ใส่รหัสพนักงานผิดหลายครั้ง กรุณารอ %1 วินาทีแล้วลองใหม่").arg(wait),
            QStringLiteral("TOO_MANY_REQUESTS"));
    // With no staff code configured every try is refused, an empty password included.
    if (m_staffCode.isEmpty() || body->value(u"password").toString() != m_staffCode) {
        m_staffThrottle.failed(who, address, at);
        return codedRefusal(
            HttpStatus::Unauthorized, QStringLiteral("รหัสพนักงานไม่ถูกต้อง"), QStringLiteral("INVALID_STAFF_CODE"));
    }
    m_staffThrottle.succeeded(who, address);
    return JsonReply::object(QJsonObject {
        { QStringLiteral("success"), true }, { QStringLiteral("message"), QStringLiteral("Staff verified") } });
}

} // namespace standin
