#pragma once
// Qt's own texts that the program shows (standard dialog buttons, the file and print dialogs,
// the text fields' context menu) in Thai, since Qt ships no Thai for them, and the locale the
// toolkit's calendars and date fields take. The program applies its language here whenever the
// language may have changed; one translator is installed while the language is Thai.
#include <QLocale>
#include <QString>
#include <QTranslator>

class QtOwnTexts final : public QTranslator
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QtOwnTexts)

public:
    explicit QtOwnTexts(QObject *parent = nullptr);
    ~QtOwnTexts() override;

    QString translate(const char *context, const char *sourceText, const char *disambiguation, int n) const override;
    bool isEmpty() const override { return false; }

    // "th": the Thai texts installed and Thai (Thailand) as the default locale; any other code:
    // the translator removed and English (United States) as the default. Needs an application.
    static void apply(const QString &language);
    // The locale the calendars and date fields show for the language.
    static QLocale localeFor(const QString &language);
};
