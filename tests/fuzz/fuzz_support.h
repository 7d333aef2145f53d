#pragma once
// What every fuzz target shares: the Qt application object made once, the shop's time zone, the
// console lines kept quiet, and the check that turns a broken property into a finding (an abort
// that libFuzzer reports with the input that caused it).
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace fuzz {

// Called from LLVMFuzzerInitialize: a QCoreApplication, TZ=Asia/Bangkok, a data folder of its
// own for the stores (test mode), console lines dropped unless ORDELO_FUZZ_LOG is set.
void setUp();

// Reports the broken property and aborts.
[[noreturn]] void fail(const char *property, const QString &detail = {});

inline void check(bool holds, const char *property, const QString &detail = {})
{
    if (!holds)
        fail(property, detail);
}

inline QByteArray bytesOf(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The input split at its first NUL byte: the text before and the bytes after (empty when none).
struct Split
{
    QByteArray head;
    QByteArray tail;
};
Split splitAtNul(const QByteArray &input);

} // namespace fuzz

// Every target defines this; the support's initializer calls setUp first.
#define ORDELO_FUZZ_INIT                                                                                               \
    extern "C" int LLVMFuzzerInitialize(int *, char ***)                                                               \
    {                                                                                                                  \
        fuzz::setUp();                                                                                                 \
        return 0;                                                                                                      \
    }
