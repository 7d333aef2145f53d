/*
 * Prepares a throwaway print scheduler, brings it up and tears it down again. start() works in a
 * fixed order: folders, two settings files, the cupsd process, a probe of its socket, CUPS_SERVER,
 * then lpadmin to add the queue, each step relying on the ones before. A step that reports failure
 * ends start() through fail(), which keeps the message for errorString(). The destructor copes
 * with a start() that stopped at any of these points.
 */
#include "private_cups.h"

#include "wait_for.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QUuid>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Replaces any existing content. The count is compared in UTF-8 bytes because non-ASCII text has
// more bytes than characters.
bool writeText(const QString &path, const QString &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) == text.toUtf8().size();
}

} // namespace

PrivateCups::PrivateCups()
    : m_printer(QStringLiteral("OrdeloPDF"))
{
}

PrivateCups::~PrivateCups()
{
    // The scheduler gets ten seconds to end by itself before it is killed. This happens while its
    // folder still exists: m_temp is declared before m_cupsd, so it is destroyed after it.
    if (m_cupsd.state() != QProcess::NotRunning) {
        m_cupsd.terminate();
        if (!m_cupsd.waitForFinished(10000)) {
            m_cupsd.kill();
            m_cupsd.waitForFinished(5000);
        }
    }
    // Empty unless start() got as far as choosing a settings path as root.
    if (!m_pdfSettings.isEmpty())
        QFile::remove(m_pdfSettings);
}

bool PrivateCups::fail(const QString &message)
{
    m_error = message;
    return false;
}

bool PrivateCups::run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // waitForFinished() is also false when the program could not be started; there is no output
    // then, so errorString() supplies the reason. The exit status is checked first because an exit
    // code means nothing after a crash.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return fail(program + u' ' + arguments.join(u' ') + QStringLiteral(" failed: ")
            + QString::fromLocal8Bit(process.readAll()) + process.errorString());
    return true;
}

bool PrivateCups::start()
{
    const QString cupsd = QStringLiteral("/usr/sbin/cupsd");
    const QString pdfBackend = QStringLiteral("/usr/lib/cups/backend/cups-pdf");
    if (!QFile::exists(cupsd) || !QFile::exists(pdfBackend))
        return fail(QStringLiteral("cupsd or the cups-pdf backend is missing: run scripts/setup"));
    if (!m_temp.isValid())
        return fail(QStringLiteral("no temporary folder"));
    const QDir root(m_temp.path());
    // As root the scheduler runs its filters as the "lp" user, which must reach the folder.
    QFile::setPermissions(root.path(),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::ExeOther);
    // "out" and "log" must match the paths that outputFolder() and log() read.
    for (const char *folder : { "spool", "cache", "state", "log", "tmp", "out" })
        root.mkpath(QString::fromLatin1(folder));
    // The filters write their scratch files there (as "lp" when the scheduler runs as root).
    if (::chmod(QFile::encodeName(root.filePath(QStringLiteral("tmp"))).constData(), 01777) != 0)
        return fail(QStringLiteral("could not open the scratch folder to the filters"));
    const QString socket = root.filePath(QStringLiteral("cups.sock"));
    const QString allowAll = QStringLiteral("  Order allow,deny\n  Allow all\n");
    // The socket is the only address listened on, so no TCP port is shared with another scheduler.
    // Access without authentication lets lpadmin add the queue with no password prompt.
    const QString daemon = QStringLiteral("Listen ") + socket + QStringLiteral("\nLogLevel info\nBrowsing No\n")
        + QStringLiteral("WebInterface No\nDefaultAuthType None\n<Location />\n") + allowAll
        + QStringLiteral("</Location>\n<Policy default>\n  <Limit All>\n") + allowAll
        + QStringLiteral("  </Limit>\n</Policy>\n");
    const bool asRoot = ::geteuid() == 0;
    QString files;
    const auto line = [&files](const QString &key, const QString &value) { files += key + u' ' + value + u'\n'; };
    line(QStringLiteral("ServerRoot"), root.path());
    line(QStringLiteral("RequestRoot"), root.filePath(QStringLiteral("spool")));
    line(QStringLiteral("TempDir"), root.filePath(QStringLiteral("tmp")));
    line(QStringLiteral("StateDir"), root.filePath(QStringLiteral("state")));
    line(QStringLiteral("CacheDir"), root.filePath(QStringLiteral("cache")));
    line(QStringLiteral("AccessLog"), root.filePath(QStringLiteral("log/access_log")));
    line(QStringLiteral("ErrorLog"), root.filePath(QStringLiteral("log/error_log")));
    line(QStringLiteral("PageLog"), root.filePath(QStringLiteral("log/page_log")));
    // Filters, backends and shared data still come from the installed CUPS; only the paths written
    // to lie in the temporary folder.
    line(QStringLiteral("ServerBin"), QStringLiteral("/usr/lib/cups"));
    line(QStringLiteral("DataDir"), QStringLiteral("/usr/share/cups"));
    line(QStringLiteral("Printcap"), QStringLiteral("/dev/null"));
    // Without this cupsd refuses the file: device that the queue uses when not running as root.
    line(QStringLiteral("FileDevice"), QStringLiteral("Yes"));
    if (asRoot)
        line(QStringLiteral("SystemGroup"), QStringLiteral("root"));
    const QString daemonFile = root.filePath(QStringLiteral("cupsd.conf"));
    const QString filesFile = root.filePath(QStringLiteral("cups-files.conf"));
    if (!writeText(daemonFile, daemon) || !writeText(filesFile, files))
        return fail(QStringLiteral("could not write the scheduler's settings"));

    m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
    // With -f the process does not detach, so m_cupsd keeps tracking the scheduler itself for
    // state() and terminate().
    m_cupsd.start(cupsd, { QStringLiteral("-f"), QStringLiteral("-c"), daemonFile, QStringLiteral("-s"), filesFile });
    if (!m_cupsd.waitForStarted(10000))
        return fail(QStringLiteral("cupsd did not start: ") + m_cupsd.errorString());
    // An early exit also ends the wait with true, to avoid sitting out the time limit; hence the
    // state is checked again below.
    const bool listening = testsupport::waitFor([&] {
        if (m_cupsd.state() == QProcess::NotRunning)
            return true;
        QLocalSocket probe;
        probe.connectToServer(socket);
        return probe.waitForConnected(200);
    });
    if (!listening || m_cupsd.state() == QProcess::NotRunning)
        return fail(QStringLiteral("cupsd is not listening: ") + QString::fromLocal8Bit(m_cupsd.readAll()) + log());
    // Must precede run(): lpadmin inherits this environment and finds the private scheduler
    // through it.
    qputenv("CUPS_SERVER", socket.toLocal8Bit());

    // After -p, -E enables the queue and makes it accept jobs; placed before -p it would ask for
    // encryption instead.
    QStringList add { QStringLiteral("-p"), m_printer, QStringLiteral("-E") };
    if (asRoot) {
        // cups-pdf reads /etc/cups/cups-pdf-<name>.conf for the device "cups-pdf:/<name>".
        const QString name = QStringLiteral("ordelo-test-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
        // Remembered before the write, so the destructor also removes a partly written file.
        m_pdfSettings = QStringLiteral("/etc/cups/cups-pdf-") + name + QStringLiteral(".conf");
        const QString out = outputFolder();
        // One arg() fills both %1 places, so both settings name the folder that outputFiles()
        // lists.
        if (!writeText(m_pdfSettings, QStringLiteral("Out %1\nAnonDirName %1\nLabel 0\nGrp root\n").arg(out)))
            return fail(QStringLiteral("could not write ") + m_pdfSettings);
        add << QStringLiteral("-v") << QStringLiteral("cups-pdf:/") + name << QStringLiteral("-P")
            << QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd");
    } else {
        add << QStringLiteral("-v") << QStringLiteral("file://") + root.filePath(QStringLiteral("out/receipt.pdf"));
    }
    return run(QStringLiteral("lpadmin"), add);
}

QStringList PrivateCups::outputFiles() const
{
    QStringList files;
    // Sorted by name, not by print order. A listed file may still be being written, so callers
    // should check that it loads.
    for (const QString &name : QDir(outputFolder()).entryList({ QStringLiteral("*.pdf") }, QDir::Files, QDir::Name))
        files << QDir(outputFolder()).filePath(name);
    return files;
}

QString PrivateCups::log() const
{
    QFile file(m_temp.filePath(QStringLiteral("log/error_log")));
    // Cuts to the last 4000 bytes before decoding; a log that cannot be opened gives an empty
    // string.
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll().right(4000)) : QString();
}
