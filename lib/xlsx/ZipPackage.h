#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace QXlsx {
namespace Detail {

// One part of a package: its name inside the zip ("xl/workbook.xml") and its uncompressed bytes.
struct PackagePart
{
    QString name;
    QByteArray data;
};

// Reading and writing the zip container of a workbook with libzip. A file is untrusted: sizes are
// bounded before and while they are decompressed, and entry names must be plain relative paths.
class ZipPackage
{
public:
    static constexpr qint64 s_maximumFileSize = 256LL * 1024 * 1024;
    static constexpr qint64 s_maximumPartSize = 64LL * 1024 * 1024;
    static constexpr qint64 s_maximumTotalSize = 256LL * 1024 * 1024;
    static constexpr qint64 s_maximumEntries = 10000;

    // The parts in the order of the zip directory; directory entries are left out.
    static bool Read(const QString &filePath, QList<PackagePart> *parts, QString *error);
    // The zip file holding the parts in the given order, each deflated.
    static bool Write(const QList<PackagePart> &parts, QByteArray *zipData, QString *error);

    // A part name that a package may hold: relative, '/'-separated, without empty, "." or ".."
    // segments, backslashes or control characters.
    static bool IsAcceptablePartName(const QString &name);
};

} // namespace Detail
} // namespace QXlsx
