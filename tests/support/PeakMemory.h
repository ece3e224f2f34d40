#pragma once
// The process's peak resident memory (VmHWM of /proc/self/status), and
// setting it back to what is resident now, so a test reads the peak of what
// it does. Linux only.
#include <QFile>
#include <QtGlobal>

namespace testing_support {

// Under the address sanitizer freed memory stays resident a while (its
// quarantine), so a peak says more of the sanitizer than of the program.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kFreedMemoryStaysResident = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kFreedMemoryStaysResident = true;
#else
inline constexpr bool kFreedMemoryStaysResident = false;
#endif
#else
inline constexpr bool kFreedMemoryStaysResident = false;
#endif

// The peak resident memory in bytes; -1 when it cannot be read.
inline qint64 peakMemoryBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

// The peak becomes what is resident now; false when it cannot.
inline bool resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace testing_support
