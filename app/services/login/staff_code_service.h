#pragma once
// The check of a staff code of the maker's staff, which opens the local-mode console: the entry
// rules, the request to the central service (the local server in local mode) and, once the code
// is verified, its storage with an expiry. Used by the login screen; holds no state of its own.
// The code is never written to a console line.
#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <chrono>
#include <optional>

class StaffCodeService final
{
public:
    StaffCodeService() = delete;

    static constexpr int kCodeLength = 15;
    static constexpr std::chrono::seconds kTimeout { 10 };

    // Why an entered code (already trimmed) is refused before any request, or none.
    static std::optional<QString> entryRefusal(const QString &code);

    // POST "/staff/verify-password" with {"password": code}. Always answers a map:
    // {"success": true, ...} only for status 200 with a JSON object saying so; a refusal's body
    // is kept for its "error" text, but with "success" false whatever it claims.
    static QCoro::Task<QJsonObject> verifyStaffPassword(QString code);

    // Checks the code and, when the check says so, stores it with its expiry. None when verified
    // and stored; otherwise the text that tells the user why not.
    static QCoro::Task<std::optional<QString>> verifyAndSave(QString code);
};
