// The built-in text table, the language holder's look-ups and parameters, and `tr`.
#include "utils/app_translations.h"
#include "utils/app_translations_table.h"
#include "utils/translation_provider.h"

#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Keeps the table's order and any repeated keys, which the checks on order and count rely on.
QStringList keysOf(std::span<const AppTranslationEntry> entries)
{
    QStringList keys;
    for (const AppTranslationEntry &entry : entries)
        keys.append(entry.key.toString());
    return keys;
}

// A plain search through the rows that bypasses AppTranslations, so the tables can be checked
// independently of its index. A missing key gives a null string, which placeholdersOf's data
// function uses to tell a missing key from a present one.
QString textOf(std::span<const AppTranslationEntry> entries, const QString &key)
{
    for (const AppTranslationEntry &entry : entries) {
        if (entry.key == key)
            return entry.text.toString();
    }
    return {};
}

// The placeholders of a text, sorted, repeats kept.
QStringList placeholdersOf(const QString &text)
{
    // Matches an opening brace, any run without braces, and a closing brace. "Customer: {name}
    // ({phone})" gives "{name}" and "{phone}". Being static, the pattern is built once.
    static const QRegularExpression placeholder(u"\\{[^{}]*\\}"_s);
    QStringList found;
    for (const QRegularExpressionMatch &match : placeholder.globalMatch(text))
        found.append(match.captured());
    // Languages may order their words differently, so the order is evened out. Repeats stay, so a
    // placeholder used twice in one language and once in the other still shows as a difference.
    found.sort();
    return found;
}

} // namespace

// A slot ending in _data supplies the rows for the slot of the same name. Providers register
// themselves for the whole process, so each test keeps its own as a local that is gone when the
// test ends.
class TestTranslations final : public QObject
{
    Q_OBJECT

private slots:
    void lookup_data();
    void lookup();
    void providerTranslatesInCurrentLanguage();

    void params_data();
    void params();

    void normalize_data();
    void normalize();
    void syncFromSettingsDoesNotNotify();

    void currentIsNewestLiveProvider();

    void tableKeys();
    void tableHasNoDuplicates_data();
    void tableHasNoDuplicates();
    void placeholdersMatch_data();
    void placeholdersMatch();
    void ownTextsInBothLanguages();
};

// Where no text exists for the key in that language, the expected value is the key itself. There
// is no fallback to the other language, as the Thai-only and English-only rows show.
void TestTranslations::lookup_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("expected");

    QTest::newRow("pos th") << u"pos"_s << u"th"_s << u"หน้าขาย"_s;
    QTest::newRow("pos en") << u"pos"_s << u"en"_s << u"POS"_s;
    QTest::newRow("thai-only key in th") << u"customer_package_report"_s << u"th"_s << u"รายงานแพคเกจโปรโมชั่น"_s;
    QTest::newRow("thai-only key in en") << u"customer_package_report"_s << u"en"_s << u"customer_package_report"_s;
    QTest::newRow("english-only key in en") << u"booking_calendar"_s << u"en"_s << u"Booking Calendar"_s;
    QTest::newRow("english-only key in th") << u"booking_calendar"_s << u"th"_s << u"booking_calendar"_s;
    QTest::newRow("second english-only key in th")
        << u"daily_schedule_report"_s << u"th"_s << u"daily_schedule_report"_s;
    QTest::newRow("misspelt th") << u"add_to_kart"_s << u"th"_s << u"add_to_kart"_s;
    QTest::newRow("misspelt en") << u"add_to_kart"_s << u"en"_s << u"add_to_kart"_s;
    // The expected "POS" here is the key coming back, not the English text of "pos"; the "Pos" row
    // in Thai makes the difference visible.
    QTest::newRow("key differs only in case") << u"POS"_s << u"en"_s << u"POS"_s;
    QTest::newRow("Pos is not pos") << u"Pos"_s << u"th"_s << u"Pos"_s;
    // Keys that are in neither language. addRow() builds names such as "print th" and "print en".
    for (const QString &absent : { u"print"_s, u"resource_settings"_s, u"save_failed"_s }) {
        QTest::addRow("%s th", qPrintable(absent)) << absent << u"th"_s << absent;
        QTest::addRow("%s en", qPrintable(absent)) << absent << u"en"_s << absent;
    }
    QTest::newRow("unknown language") << u"pos"_s << u"jp"_s << u"pos"_s;
    // translate() compares the language code as given, so "EN" finds nothing and the key comes
    // back. Turning such values into "th" or "en" is the provider's job, tested in normalize().
    QTest::newRow("language not normalised here") << u"pos"_s << u"EN"_s << u"pos"_s;
    QTest::newRow("empty language") << u"pos"_s << QString() << u"pos"_s;
    QTest::newRow("empty key") << QString() << u"th"_s << QString();
    QTest::newRow("key with a blank") << u"All Categories"_s << u"th"_s << u"หมวดหมู่ทั้งหมด"_s;
    QTest::newRow("thai hint key in th") << u"ค้นหาสินค้า (ชื่อ, บาร์โค้ด, SKU...)"_s << u"th"_s
                                         << u"ค้นหาสินค้า (ชื่อ, บาร์โค้ด, SKU...)"_s;
    QTest::newRow("thai hint key in en") << u"ค้นหาสินค้า (ชื่อ, บาร์โค้ด, SKU...)"_s << u"en"_s
                                         << u"Search products (Name, Barcode, SKU...)"_s;
    // Placeholders stay as they are in a plain look-up; only the calls with parameters fill them.
    QTest::newRow("line breaks") << u"delete_bill_confirm"_s << u"en"_s
                                 << u"Delete held bill #{number}?\n\nThis action cannot be undone."_s;
    QTest::newRow("inner quotes") << u"confirm_delete_supplier"_s << u"th"_s
                                  << u"คุณต้องการลบซัพพลายเออร์ \"{name}\" หรือไม่?"_s;
    // Text and key are equal, so this result looks the same as the one for a missing key.
    QTest::newRow("english text is its key") << u"methods"_s << u"en"_s << u"methods"_s;
    QTest::newRow("same text both languages") << u"terminal_name"_s << u"th"_s << u"Terminal"_s;
}

void TestTranslations::lookup()
{
    QFETCH(QString, key);
    QFETCH(QString, language);
    QFETCH(QString, expected);
    // The language is passed in, so no provider has to exist for this call.
    QCOMPARE(AppTranslations::translate(key, language), expected);
}

void TestTranslations::providerTranslatesInCurrentLanguage()
{
    TranslationProvider provider;
    // A new provider starts in Thai before any setting is read.
    QCOMPARE(provider.currentLanguage(), u"th"_s);
    QCOMPARE(provider.translate(u"shift_open"_s), u"เปิดกะทำงาน"_s);
    provider.syncFromSettings(u"english"_s);
    QCOMPARE(provider.translate(u"shift_open"_s), u"Open Shift"_s);
    // The key has a Thai text, but the provider is now in English and returns the key instead of
    // mixing languages.
    QCOMPARE(provider.translate(u"customer_package_report"_s), u"customer_package_report"_s);
}

// Params is an ordered list of name and value pairs, applied one after another; two rows differ
// only in that order and give different texts.
void TestTranslations::params_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("key");
    QTest::addColumn<TranslationProvider::Params>("params");
    QTest::addColumn<QString>("expected");

    using P = TranslationProvider::Params;
    QTest::newRow("save_success th") << u"th"_s << u"save_success"_s << P { { u"field"_s, u"VAT"_s } }
                                     << u"บันทึก VAT สำเร็จ"_s;
    QTest::newRow("save_success en") << u"en"_s << u"save_success"_s << P { { u"field"_s, u"VAT"_s } }
                                     << u"Save VAT successfully"_s;
    // Only {name} has a value, so {phone} stays visible in the result.
    QTest::newRow("missing placeholder entry stays")
        << u"th"_s << u"customer_selected"_s << P { { u"name"_s, u"สมชาย"_s } } << u"ลูกค้า: สมชาย ({phone})"_s;
    QTest::newRow("both entries") << u"en"_s << u"customer_selected"_s
                                  << P { { u"name"_s, u"Ann"_s }, { u"phone"_s, u"0812345678"_s } }
                                  << u"Customer: Ann (0812345678)"_s;
    QTest::newRow("entry without placeholder changes nothing")
        << u"en"_s << u"customer_points"_s << P { { u"phone"_s, u"1"_s }, { u"points"_s, u"120"_s } }
        << u"120 points"_s;
    // "Points" does not match {points}, so the text keeps its placeholder.
    QTest::newRow("names are case-sensitive")
        << u"en"_s << u"customer_points"_s << P { { u"Points"_s, u"9"_s } } << u"{points} points"_s;
    QTest::newRow("every occurrence") << u"en"_s << u"points_display"_s << P { { u"points"_s, u"5"_s } }
                                      << u"Points: 5 pts"_s;
    // The name goes in first and gives "Customer: {phone} ({phone})"; the phone entry then fills
    // both places, giving "Customer: 08 (08)".
    QTest::newRow("later entry fills an inserted value")
        << u"en"_s << u"customer_selected"_s << P { { u"name"_s, u"{phone}"_s }, { u"phone"_s, u"08"_s } }
        << u"Customer: 08 (08)"_s;
    // The phone goes in first and gives "Customer: {name} (08)"; the {phone} that the name brings
    // in afterwards is no longer replaced.
    QTest::newRow("earlier entry does not fill a later value")
        << u"en"_s << u"customer_selected"_s << P { { u"phone"_s, u"08"_s }, { u"name"_s, u"{phone}"_s } }
        << u"Customer: {phone} (08)"_s;
    // The value holds "$1" and a backslash followed by n. Neither may be treated as a pattern
    // reference or turned into a line break.
    QTest::newRow("value inserted unchanged")
        << u"en"_s << u"shift_at"_s << P { { u"id"_s, u"$1 \\n"_s } } << u"Shift $1 \\n"_s;
    // The key has no text, so it comes back as it is, and the parameter has nowhere to go.
    QTest::newRow("missing key yields key")
        << u"th"_s << u"save_failed"_s << P { { u"field"_s, u"VAT"_s } } << u"save_failed"_s;
    QTest::newRow("no params") << u"th"_s << u"shift_at"_s << P {} << u"กะที่ {id}"_s;
}

void TestTranslations::params()
{
    QFETCH(QString, language);
    QFETCH(QString, key);
    QFETCH(TranslationProvider::Params, params);
    QFETCH(QString, expected);

    TranslationProvider provider;
    // tr() takes no language. It uses the newest live provider, which is this one, so the setting
    // has to be made before both calls.
    provider.syncFromSettings(language);
    QCOMPARE(provider.translateWithParams(key, params), expected);
    QCOMPARE(TranslationExtension::tr(key, params), expected);
    // translateWithParam() takes only a value and fills {field} with it, so it can be compared
    // only in rows whose single entry has that name: the two save_success rows and the missing
    // key.
    if (params.size() == 1 && params.constFirst().first == u"field")
        QCOMPARE(provider.translateWithParam(key, params.constFirst().second), expected);
}

// The words and the codes are accepted in any mix of cases. Anything else means Thai, including
// values with blanks around them, so " en" gives "th".
void TestTranslations::normalize_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("thai") << u"thai"_s << u"th"_s;
    QTest::newRow("Thai") << u"Thai"_s << u"th"_s;
    QTest::newRow("THAI") << u"THAI"_s << u"th"_s;
    QTest::newRow("th") << u"th"_s << u"th"_s;
    QTest::newRow("tH") << u"tH"_s << u"th"_s;
    QTest::newRow("english") << u"english"_s << u"en"_s;
    QTest::newRow("English") << u"English"_s << u"en"_s;
    QTest::newRow("EN") << u"EN"_s << u"en"_s;
    QTest::newRow("en") << u"en"_s << u"en"_s;
    QTest::newRow("empty") << QString() << u"th"_s;
    QTest::newRow("jp") << u"jp"_s << u"th"_s;
    QTest::newRow("leading blank") << u" en"_s << u"th"_s;
    QTest::newRow("trailing blank") << u"english "_s << u"th"_s;
    QTest::newRow("thai word") << u"ไทย"_s << u"th"_s;
}

void TestTranslations::normalize()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    TranslationProvider provider;
    // From the other language first, so each row shows a switch.
    provider.syncFromSettings(expected == u"th" ? u"en"_s : u"th"_s);
    // The step before makes the fallback rows meaningful: "jp" arrives while the provider is in
    // English, so ending in "th" means an unknown value switches to Thai and does not keep the
    // current language.
    provider.syncFromSettings(value);
    QCOMPARE(provider.currentLanguage(), expected);
}

void TestTranslations::syncFromSettingsDoesNotNotify()
{
    TranslationProvider provider;
    // The spy is connected before the first change, so it would catch a signal from any of the
    // three calls.
    QSignalSpy changed(&provider, &core::ChangeNotifier::changed);

    provider.syncFromSettings(u"thai"_s);
    provider.syncFromSettings(u"english"_s);
    QCOMPARE(provider.currentLanguage(), u"en"_s);
    // The new language is in use at once although nothing was announced, so widgets that wait for
    // the signal are not told of it.
    QCOMPARE(TranslationExtension::tr(u"pos"_s), u"POS"_s);
    // Unknown values take the same silent path, this time with a real switch from English to Thai.
    provider.syncFromSettings(u"jp"_s);
    QCOMPARE(provider.currentLanguage(), u"th"_s);
    // Zero after two real language changes, not merely after calls that changed nothing.
    QCOMPARE(changed.count(), 0);
}

void TestTranslations::currentIsNewestLiveProvider()
{
    // Holds only while no provider is alive in the process, so a provider left over from an
    // earlier test would fail here.
    QCOMPARE(TranslationProvider::current(), nullptr);
    QCOMPARE(TranslationExtension::tr(u"pos"_s), u"pos"_s);
    // Without a provider the key comes back even when parameters are given.
    QCOMPARE(TranslationExtension::tr(u"shift_at"_s, { { u"id"_s, u"3"_s } }), u"shift_at"_s);

    TranslationProvider older;
    QCOMPARE(TranslationProvider::current(), &older);
    QCOMPARE(TranslationExtension::tr(u"pos"_s), u"หน้าขาย"_s);
    {
        // Held by pointer in its own block, so its destruction at the closing brace is the event
        // under test.
        auto newer = std::make_unique<TranslationProvider>();
        newer->syncFromSettings(u"en"_s);
        QCOMPARE(TranslationProvider::current(), newer.get());
        QCOMPARE(TranslationExtension::tr(u"pos"_s), u"POS"_s);
    }
    // The older provider is current again, and still in Thai: the English setting belonged to the
    // newer one alone.
    QCOMPARE(TranslationProvider::current(), &older);
    QCOMPARE(TranslationExtension::tr(u"shift_at"_s, { { u"id"_s, u"3"_s } }), u"กะที่ 3"_s);
}

void TestTranslations::tableKeys()
{
    const QStringList thai = keysOf(appTranslationsThai());
    const QStringList english = keysOf(appTranslationsEnglish());
    // The counts fit together: 620 Thai keys less 1 Thai-only, and 621 English keys less 2
    // English-only, both leave 619 shared; 619 + 1 + 2 makes the 622 of the union. Adding or
    // removing a key means changing these numbers.
    QCOMPARE(thai.size(), 620);
    QCOMPARE(english.size(), 621);

    const QSet<QString> thaiSet(thai.cbegin(), thai.cend());
    const QSet<QString> englishSet(english.cbegin(), english.cend());
    // unite() and subtract() change the set they are called on, so each works on a copy and the
    // two sets stay whole for the later checks.
    QCOMPARE(QSet<QString>(thaiSet).unite(englishSet).size(), 622);
    QCOMPARE(QSet<QString>(thaiSet).subtract(englishSet), QSet<QString> { u"customer_package_report"_s });
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    QCOMPARE(QSet<QString>(englishSet).subtract(thaiSet),
        (QSet<QString> { u"booking_calendar"_s, u"daily_schedule_report"_s }));

    // Both languages keep one order: the shared keys as in Thai, the English-only ones last.
    QStringList expectedEnglish = thai;
    // Removing one key and appending two turns the 620 Thai keys into the 621 expected in English.
    // A new shared key therefore has to go to the same place in both tables.
    expectedEnglish.removeOne(u"customer_package_report"_s);
    expectedEnglish << u"booking_calendar"_s << u"daily_schedule_report"_s;
    QCOMPARE(english, expectedEnglish);

    static const QRegularExpression identifier(u"^[a-z0-9_]+$"_s);
    // The two keys that may break the identifier pattern, one for its capitals and blank, the
    // other for being a whole Thai hint text.
    const QSet<QString> freeFormKeys { u"All Categories"_s, u"ค้นหาสินค้า (ชื่อ, บาร์โค้ด, SKU...)"_s };
    // Walks the union, so keys found in only one language are checked too.
    for (const QString &key : englishSet | thaiSet) {
        QVERIFY2(identifier.match(key).hasMatch() || freeFormKeys.contains(key), qPrintable(key));
    }
}

void TestTranslations::tableHasNoDuplicates_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("th") << u"th"_s;
    QTest::newRow("en") << u"en"_s;
}

void TestTranslations::tableHasNoDuplicates()
{
    QFETCH(QString, language);
    // Any language other than "th" selects the English table, which fits the two rows above.
    const auto entries = language == u"th" ? appTranslationsThai() : appTranslationsEnglish();
    QSet<QString> seen;
    for (const AppTranslationEntry &entry : entries) {
        const QString key = entry.key.toString();
        // Checked before the insert, so the second row with the same key is the one reported.
        QVERIFY2(!seen.contains(key), qPrintable(u"duplicate key "_s + key));
        seen.insert(key);
        // An empty text would show as a blank in the program, where a missing key at least shows
        // its name.
        QVERIFY2(!entry.text.isEmpty(), qPrintable(u"empty text for "_s + key));
        // The index answers every row with that row's text.
        QCOMPARE(AppTranslations::translate(key, language), entry.text.toString());
    }
}

// Makes one row per key found in both languages, named after the key, so a failure points at its
// text. The three keys found in one language only get no row, having nothing to be compared with.
void TestTranslations::placeholdersMatch_data()
{
    QTest::addColumn<QString>("key");
    const auto english = appTranslationsEnglish();
    for (const AppTranslationEntry &entry : appTranslationsThai()) {
        const QString key = entry.key.toString();
        // textOf() gives a null string only when the key is absent.
        if (!textOf(english, key).isNull())
            QTest::newRow(qPrintable(key)) << key;
    }
}

void TestTranslations::placeholdersMatch()
{
    QFETCH(QString, key);
    const QString thai = textOf(appTranslationsThai(), key);
    const QString english = textOf(appTranslationsEnglish(), key);
    QCOMPARE(placeholdersOf(thai), placeholdersOf(english));
    // The number of line breaks has to agree as well, so a message keeps the same number of lines
    // in both languages.
    QCOMPARE(thai.count(u'\n'), english.count(u'\n'));
}

// The program's own texts: one key set in both languages, none hiding a built-in key, the same
// placeholders; the Thai ones Thai.
void TestTranslations::ownTextsInBothLanguages()
{
    // Comparing the lists, not sets, also requires the same order in both languages.
    const QStringList thai = keysOf(appOwnTextsThai());
    QCOMPARE(thai, keysOf(appOwnTextsEnglish()));
    // Keys from both built-in tables are needed, as three of them appear in only one.
    const QStringList builtIn = keysOf(appTranslationsThai()) + keysOf(appTranslationsEnglish());
    // The range covers code points of the Thai Unicode block.
    static const QRegularExpression thaiLetter(u"[\\x{0E01}-\\x{0E5B}]"_s);
    for (const QString &key : thai) {
        // A key present in both places would be ambiguous for translate(), so none may be shared.
        QVERIFY2(!builtIn.contains(key), qPrintable(key));
        const QString th = textOf(appOwnTextsThai(), key);
        const QString en = textOf(appOwnTextsEnglish(), key);
        // One Thai letter is enough, so Latin names may appear in the text, but an English text
        // left in the Thai table fails.
        QVERIFY2(th.contains(thaiLetter), qPrintable(key));
        QCOMPARE(placeholdersOf(th), placeholdersOf(en));
        // The own texts have to be reachable through the same look-up as the built-in ones.
        QCOMPARE(AppTranslations::translate(key, u"th"_s), th);
        QCOMPARE(AppTranslations::translate(key, u"en"_s), en);
    }
}

// Runs with a QCoreApplication, which is enough because no widgets are created here; the test
// needs no display.
QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
