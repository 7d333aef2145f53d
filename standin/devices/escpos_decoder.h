#pragma once
// Reads the ESC/POS byte stream a receipt printer receives and splits it into jobs: each job is
// what came before a paper cut (or before the connection closed), as the printed pieces in order
// (text lines, raster images, feeds) and a log of every command.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QStringList>

#include <optional>

namespace standin {

struct EscPosPiece
{
    enum class Kind { Text, Raster, Feed };
    Kind kind = Kind::Text;
    QString text; // Text: one line, without its line break
    int alignment = 0; // 0 left, 1 centred, 2 right
    bool bold = false;
    bool doubled = false; // double width and height
    QImage raster; // Raster: one bit per dot, black on white
    int feedLines = 0; // Feed
};

struct EscPosJob
{
    QList<EscPosPiece> pieces;
    QStringList log; // one line per command, in the order received
    QList<QSize> rasterSizes() const;
    bool isEmpty() const { return log.isEmpty(); }
};

class EscPosDecoder final
{
public:
    // Bytes held for one unfinished command before the stream is given up as garbage.
    static constexpr qsizetype kMaxPending = 16 * 1024 * 1024;

    // Takes more of the stream; gives the jobs that a cut completed. A command cut off at the end
    // waits for the next bytes.
    QList<EscPosJob> feed(const QByteArray &bytes);
    // The stream has ended: the rest, if it holds anything, is a last job.
    std::optional<EscPosJob> finish();

private:
    // Reads one command at `at`; 0 when it is not complete yet, otherwise the bytes it used.
    qsizetype readCommand(qsizetype at);
    void endTextLine();
    void add(EscPosPiece piece);

    QByteArray m_pending;
    QByteArray m_line;
    EscPosJob m_job;
    QList<EscPosJob> m_done;
    int m_alignment = 0;
    bool m_bold = false;
    bool m_doubled = false;
};

// Draws a job as the paper would come out: rasters as they are, text lines in a monospace
// font, feeds as blank lines; at least the 80 mm paper's 576 dots wide.
QImage renderEscPosJob(const EscPosJob &job);

} // namespace standin
