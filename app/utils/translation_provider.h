#pragma once
// The current language ("th" or "en") and look-ups in the built-in text table. One instance
// lives in the application tree; it follows the shop's "language" setting.
#include "core/change_notifier.h"

#include <QList>
#include <QPair>
#include <QString>

class TranslationProvider final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TranslationProvider)
public:
    // Parameters in the order they are replaced.
    using Params = QList<QPair<QString, QString>>;

    explicit TranslationProvider(QObject *parent = nullptr);
    ~TranslationProvider() override;

    QString currentLanguage() const { return m_language; }
    QString translate(const QString &key) const;
    QString translateWithParam(const QString &key, const QString &value) const;
    QString translateWithParams(const QString &key, const Params &params) const;
    // "thai"/"th" and "english"/"en" in any letter case; anything else is Thai.
    void syncFromSettings(const QString &languageSetting);

    // The application-wide instance that `tr` reads (the newest one alive); none outside an app.
    static TranslationProvider *current();

private:
    static QString _normalizeLanguageCode(const QString &value);

    QString m_language = QStringLiteral("th");
};

// The `tr` look-up screens use: the application's current language; the key itself when there
// is no translation or no provider. Qualified so it never collides with QObject::tr.
class TranslationExtension final
{
public:
    static QString tr(const QString &key);
    static QString tr(const QString &key, const TranslationProvider::Params &params);
};
