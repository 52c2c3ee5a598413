#pragma once

// Shared by the fuzz targets: one macro defines a target's libFuzzer entry points (the log stream is
// silenced, since every rejected input logs a line, and each input is handed over as a deep copy),
// and FUZZ_CHECK stops at once, with a message, when a checked property of the code under test does
// not hold.
//
//   SONAVIK_FUZZ_TARGET(bytes, size)
//   {
//       ... parse bytes (a QByteArray of size bytes), FUZZ_CHECK what must hold ...
//   }

#include <QByteArray>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace SonavikFuzz {

inline void DropMessage(QtMsgType, const QMessageLogContext &, const QString &) {}

inline void Initialize()
{
    qInstallMessageHandler(DropMessage);
}

[[noreturn]] inline void Fail(const char *what, const char *file, int line)
{
    std::fprintf(stderr, "property violated: %s (%s:%d)\n", what, file, line);
    std::abort();
}

inline QByteArray Bytes(const uint8_t *data, size_t size)
{
    // A deep copy: the parsers must never rely on bytes past the end of what they were given.
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

} // namespace SonavikFuzz

#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            SonavikFuzz::Fail(#condition, __FILE__, __LINE__);                                                         \
    } while (false)

#define SONAVIK_FUZZ_TARGET(bytes, size)                                                                               \
    static void SonavikFuzzOneInput(const QByteArray &bytes, size_t size);                                             \
    extern "C" int LLVMFuzzerInitialize(int *, char ***)                                                               \
    {                                                                                                                  \
        SonavikFuzz::Initialize();                                                                                     \
        return 0;                                                                                                      \
    }                                                                                                                  \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)                                            \
    {                                                                                                                  \
        SonavikFuzzOneInput(SonavikFuzz::Bytes(data, size), size);                                                     \
        return 0;                                                                                                      \
    }                                                                                                                  \
    static void SonavikFuzzOneInput(const QByteArray &bytes, size_t size)
