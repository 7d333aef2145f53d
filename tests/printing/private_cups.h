#pragma once
// A CUPS scheduler of the test's own: cupsd run in the foreground on a socket in a temporary
// folder, with one PDF printer whose jobs land as PDF files in `outputFolder()`. Nothing of the
// machine's own CUPS is used or changed, except that as root the printer is Debian's cups-pdf
// backend, which reads its settings from /etc/cups only: the fixture writes a settings file of
// its own there under a unique name and removes it again. Without root (cups-pdf refuses to run
// then) the printer is a raw queue writing the job's PDF to a file. Clients of this process reach
// the scheduler through CUPS_SERVER, which start() sets; call it before anything asks CUPS.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class PrivateCups final
{
public:
    PrivateCups();
    ~PrivateCups();
    PrivateCups(const PrivateCups &) = delete;
    PrivateCups &operator=(const PrivateCups &) = delete;

    // Starts the scheduler and adds the printer; false with errorString() when that failed.
    bool start();
    QString errorString() const { return m_error; }

    QString printerName() const { return m_printer; }
    QString outputFolder() const { return m_temp.filePath(QStringLiteral("out")); }
    // The PDF files the printer wrote so far.
    QStringList outputFiles() const;
    // The scheduler's error log, for a failure's message.
    QString log() const;

private:
    bool fail(const QString &message);
    bool run(const QString &program, const QStringList &arguments);

    QTemporaryDir m_temp;
    QProcess m_cupsd;
    QString m_printer;
    QString m_pdfSettings; // the cups-pdf settings file written under /etc/cups, when root
    QString m_error;
};
