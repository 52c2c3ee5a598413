/*
 * Moves package parts between a zip container and memory through libzip. Reading opens a file on
 * disk, vets each entry's name and size, unpacks it in chunks and hands over the list once the
 * last entry has passed. Writing builds the archive in a memory buffer and then reads the finished
 * bytes back out of it. Both report failure by returning false with a text in error and hand over
 * no partial result: Read leaves the list empty, Write leaves zipData as it was. The libzip
 * handles sit in unique_ptr with the small deleters below, so early returns release them.
 */
#include "lib/xlsx/ZipPackage.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <zip.h>

#include <memory>

namespace QXlsx {
namespace Detail {

namespace {

// Discards instead of closing, because zip_close would write pending changes: a failed Write drops
// its half-built archive this way, and Read has nothing to write.
struct ArchiveCloser
{
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
struct FileCloser
{
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};
struct SourceFreer
{
    void operator()(zip_source_t *source) const { zip_source_free(source); }
};

QString ZipErrorText(int code)
{
    // The message belongs to the error object, so it is copied into a QString before
    // zip_error_fini releases it.
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

QString ZipErrorText(zip_error_t *error)
{
    return QString::fromUtf8(zip_error_strerror(error));
}

} // namespace

bool ZipPackage::IsAcceptablePartName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return false;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    // Splitting keeps empty segments, so "xl//workbook.xml" gives "xl", "" and "workbook.xml" and
    // is refused; a trailing slash fails in the same way.
    const QStringList segments = name.split(QLatin1Char('/'));
    for (const QString &segment : segments) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return false;
    }
    return true;
}

bool ZipPackage::Read(const QString &filePath, QList<PackagePart> *parts, QString *error)
{
    parts->clear();
    const QFileInfo info(filePath);
    if (!info.isFile()) {
        *error = QStringLiteral("no such file");
        return false;
    }
    if (info.size() > s_maximumFileSize) {
        *error = QStringLiteral("file larger than %1 bytes").arg(s_maximumFileSize);
        return false;
    }
    int code = 0;
    // ZIP_CHECKCONS adds libzip's consistency checks to the opening, so an archive that
    // contradicts itself already fails here, with the reason in code.
    std::unique_ptr<zip_t, ArchiveCloser> archive(
        zip_open(QFile::encodeName(filePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!archive) {
        *error = QStringLiteral("not a zip package: ") + ZipErrorText(code);
        return false;
    }
    const zip_int64_t entries = zip_get_num_entries(archive.get(), 0);
    if (entries < 0 || entries > s_maximumEntries) {
        *error = QStringLiteral("unacceptable number of zip entries");
        return false;
    }
    qint64 total = 0;
    QSet<QString> seen;
    // Parts gather here and reach the caller only after the loop, so a bad last entry does not
    // leave the earlier ones behind in the output list.
    QList<PackagePart> result;
    for (zip_int64_t index = 0; index < entries; ++index) {
        const char *rawName = zip_get_name(archive.get(), static_cast<zip_uint64_t>(index), ZIP_FL_ENC_GUESS);
        if (!rawName) {
            *error = QStringLiteral("zip entry without a name");
            return false;
        }
        const QString name = QString::fromUtf8(rawName);
        if (name.endsWith(QLatin1Char('/')))
            continue; // a directory entry: parts are files only
        if (!IsAcceptablePartName(name)) {
            *error = QStringLiteral("unacceptable zip entry name: ") + name;
            return false;
        }
        // Part names are compared without regard to case; two entries that differ only in case are
        // as ambiguous as two of the same name.
        const QString key = name.toLower();
        if (seen.contains(key)) {
            *error = QStringLiteral("duplicate zip entry: ") + name;
            return false;
        }
        seen.insert(key);

        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(index), 0, &stat) != 0) {
            *error = QStringLiteral("unreadable zip entry: ") + name;
            return false;
        }
        // Cheap refusal before any unpacking, possible only when libzip marks the size as known. A
        // size of exactly 67108864 bytes still passes.
        if ((stat.valid & ZIP_STAT_SIZE) && stat.size > static_cast<zip_uint64_t>(s_maximumPartSize)) {
            *error = QStringLiteral("zip entry too large: ") + name;
            return false;
        }
        // Declared after the archive and therefore destroyed before it, on early returns too: an
        // open entry must not outlive its archive.
        std::unique_ptr<zip_file_t, FileCloser> file(
            zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(index), 0));
        if (!file) {
            *error =
                QStringLiteral("cannot open zip entry %1: %2").arg(name, ZipErrorText(zip_get_error(archive.get())));
            return false;
        }
        // The declared size is not trusted: read in chunks and stop at the bounds whatever it says.
        QByteArray data;
        char buffer[64 * 1024];
        for (;;) {
            const zip_int64_t read = zip_fread(file.get(), buffer, sizeof buffer);
            if (read < 0) {
                *error =
                    QStringLiteral("corrupt zip entry %1: %2").arg(name, ZipErrorText(zip_file_get_error(file.get())));
                return false;
            }
            if (read == 0)
                break;
            // Checked before appending, so data never grows past the part bound. total holds
            // finished entries only, hence the current one is added to it: four entries of 64 MiB
            // reach exactly 256 MiB and pass, and the first byte of a fifth is refused.
            if (data.size() + read > s_maximumPartSize || total + data.size() + read > s_maximumTotalSize) {
                *error = QStringLiteral("zip content beyond the size bound at: ") + name;
                return false;
            }
            data.append(buffer, static_cast<qsizetype>(read));
        }
        total += data.size();
        result.append({name, data});
    }
    *parts = result;
    return true;
}

bool ZipPackage::Write(const QList<PackagePart> &parts, QByteArray *zipData, QString *error)
{
    zip_error_t zipError;
    zip_error_init(&zipError);
    std::unique_ptr<zip_source_t, SourceFreer> target(zip_source_buffer_create(nullptr, 0, 0, &zipError));
    if (!target) {
        *error = ZipErrorText(&zipError);
        zip_error_fini(&zipError);
        return false;
    }
    // The archive frees its source when it is closed; the extra reference keeps the written bytes.
    zip_source_keep(target.get());
    // On success the archive owns one of the two references and target the other. Being declared
    // later, the archive is destroyed first on an early return.
    std::unique_ptr<zip_t, ArchiveCloser> archive(
        zip_open_from_source(target.get(), ZIP_CREATE | ZIP_TRUNCATE, &zipError));
    if (!archive) {
        *error = ZipErrorText(&zipError);
        zip_error_fini(&zipError);
        zip_source_free(target.get()); // the reference the archive did not take
        return false;
    }
    zip_error_fini(&zipError);

    for (const PackagePart &part : parts) {
        // The buffer is not copied: the parts outlive zip_close below.
        zip_source_t *source =
            zip_source_buffer(archive.get(), part.data.constData(), static_cast<zip_uint64_t>(part.data.size()), 0);
        if (!source) {
            *error = ZipErrorText(zip_get_error(archive.get()));
            return false;
        }
        // A successful add hands the source over to the archive, so only the failure branch may
        // free it; freeing it after success would release it twice. The returned index addresses
        // the new entry in the compression call.
        const zip_int64_t index = zip_file_add(archive.get(), part.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            *error = ZipErrorText(zip_get_error(archive.get()));
            return false;
        }
        if (zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0) != 0) {
            *error = ZipErrorText(zip_get_error(archive.get()));
            return false;
        }
    }
    // The loop only registered the entries; the part buffers are read and deflated here. On
    // failure the archive stays allocated and its deleter discards it, while after success it must
    // be released from the unique_ptr, or it would be freed again.
    if (zip_close(archive.get()) != 0) {
        *error = ZipErrorText(zip_get_error(archive.get()));
        return false;
    }
    archive.release(); // closed and freed by zip_close

    // The source now holds the finished archive and is still alive through the kept reference;
    // opening it starts reading at the first byte.
    if (zip_source_open(target.get()) != 0) {
        *error = ZipErrorText(zip_source_error(target.get()));
        return false;
    }
    QByteArray data;
    char buffer[64 * 1024];
    for (;;) {
        const zip_int64_t read = zip_source_read(target.get(), buffer, sizeof buffer);
        if (read < 0) {
            *error = ZipErrorText(zip_source_error(target.get()));
            zip_source_close(target.get());
            return false;
        }
        if (read == 0)
            break;
        data.append(buffer, static_cast<qsizetype>(read));
    }
    zip_source_close(target.get());
    *zipData = data;
    return true;
}

} // namespace Detail
} // namespace QXlsx
