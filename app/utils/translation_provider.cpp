#include "utils/translation_provider.h"

#include "utils/app_translations.h"

namespace {

// Live providers, oldest first; `current()` is the newest.
QList<TranslationProvider *> &liveProviders()
{
    static QList<TranslationProvider *> providers;
    return providers;
}

// What code below the holders reads as the program's language: the newest holder's.
QString languageOfNewestProvider()
{
    const TranslationProvider *provider = TranslationProvider::current();
    return provider ? provider->currentLanguage() : QString();
}

} // namespace

TranslationProvider::TranslationProvider(QObject *parent)
    : core::ChangeNotifier(parent)
{
    liveProviders().append(this);
    AppTranslations::setLanguageSource(&languageOfNewestProvider);
}

TranslationProvider::~TranslationProvider()
{
    liveProviders().removeOne(this);
}

QString TranslationProvider::translate(const QString &key) const
{
    return AppTranslations::translate(key, m_language);
}

QString TranslationProvider::translateWithParam(const QString &key, const QString &value) const
{
    return translateWithParams(key, { { QStringLiteral("field"), value } });
}

QString TranslationProvider::translateWithParams(const QString &key, const Params &params) const
{
    QString text = translate(key);
    // In the list's order, on the text so far: a value that itself holds a later entry's
    // placeholder gets that one replaced too.
    for (const auto &[name, value] : params)
        text.replace(u'{' + name + u'}', value, Qt::CaseSensitive);
    return text;
}

void TranslationProvider::syncFromSettings(const QString &languageSetting)
{
    // Deliberately silent: the settings holder notifies its own listeners, and they rebuild.
    const QString code = _normalizeLanguageCode(languageSetting);
    if (code != m_language)
        m_language = code;
}

QString TranslationProvider::_normalizeLanguageCode(const QString &value)
{
    const QString lower = value.toLower();
    if (lower == u"thai" || lower == u"th")
        return QStringLiteral("th");
    if (lower == u"english" || lower == u"en")
        return QStringLiteral("en");
    return QStringLiteral("th");
}

TranslationProvider *TranslationProvider::current()
{
    const QList<TranslationProvider *> &providers = liveProviders();
    return providers.isEmpty() ? nullptr : providers.constLast();
}

QString TranslationExtension::tr(const QString &key)
{
    const TranslationProvider *provider = TranslationProvider::current();
    return provider ? provider->translate(key) : key;
}

QString TranslationExtension::tr(const QString &key, const TranslationProvider::Params &params)
{
    const TranslationProvider *provider = TranslationProvider::current();
    return provider ? provider->translateWithParams(key, params) : key;
}
