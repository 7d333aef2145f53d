#pragma once
// The operating system's printers for tests: the names given, and each job painted into a PDF
// (the last one kept) so its pages can be measured.
#include "services/printing/system_printers.h"

#include <QBuffer>
#include <QPdfWriter>
#include <QStringList>

class RecordingPrinters final : public SystemPrinters
{
public:
    explicit RecordingPrinters(QStringList names)
        : m_names(std::move(names))
    {
    }
    QStringList printerNames() const override { return m_names; }
    bool print(const QString &printerName, const QString &jobName, const PagePainter &pages) override
    {
        pdf.clear();
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        const bool painted = pages(writer);
        jobs << printerName + u' ' + jobName;
        return painted;
    }

    QStringList jobs;
    QByteArray pdf;

private:
    QStringList m_names;
};
