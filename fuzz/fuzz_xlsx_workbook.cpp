// Workbook files read as sheets of records, every sheet's cells read, and a sheet exported into a
// copy of the file, which must then read back with the other sheets as they were.

#include "FuzzSupport.h"

#include "core/ExcelUtils.h"
#include "core/ValueCompare.h"
#include "lib/xlsx/Document.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>

using namespace Orvo;

namespace {

const QString sExportSheet = QStringLiteral("Export");

QTemporaryDir &ScratchDir()
{
    static QTemporaryDir dir;
    return dir;
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Every sheet selected and, within a bounded window of its used range, every cell read.
void ReadEveryCell(const QString &path)
{
    QXlsx::Document document(path);
    if (!document.isLoadPackage())
        return;
    for (const QString &name : document.sheetNames()) {
        if (!document.selectSheet(name))
            continue;
        const QXlsx::CellRange range = document.dimension();
        const int lastRow = std::min(range.lastRow(), range.firstRow() + 63);
        const int lastColumn = std::min(range.lastColumn(), range.firstColumn() + 63);
        for (int row = std::max(1, range.firstRow()); row <= lastRow; ++row) {
            for (int column = std::max(1, range.firstColumn()); column <= lastColumn; ++column) {
                if (const QXlsx::Cell *cell = document.cellAt(row, column))
                    FUZZ_CHECK(cell->value() == document.read(row, column));
            }
        }
    }
}

} // namespace

SONAVIK_FUZZ_TARGET(bytes, size)
{
    (void)size;
    const QString source = ScratchDir().filePath(QStringLiteral("source.xlsx"));
    const QString target = ScratchDir().filePath(QStringLiteral("target.xlsx"));
    QFile::remove(target);
    FUZZ_CHECK(WriteFile(source, bytes) && WriteFile(target, bytes));

    const QStringList names = Utils::GetExcelFileSheetsNames(source);
    const QMap<QString, QList<QVariantMap>> sheets = Utils::ImportExcelFile(source);
    FUZZ_CHECK(QSet<QString>(names.cbegin(), names.cend()).size() == sheets.size());
    ReadEveryCell(source);
    if (names.isEmpty())
        return;

    // The first sheet's records, a few of them, go out again as a sheet of their own.
    QList<QVariantMap> records = sheets.value(names.first()).mid(0, 20);
    QStringList columns;
    for (const QVariantMap &record : records) {
        for (auto it = record.cbegin(); it != record.cend(); ++it) {
            if (!it.key().isEmpty() && !columns.contains(it.key()))
                columns.append(it.key());
        }
    }
    if (columns.isEmpty())
        columns.append(QStringLiteral("id"));
    if (!Utils::ExportExcelFileSheet(target, sExportSheet, columns, records))
        return;

    QStringList expectedNames = names;
    expectedNames.removeAll(sExportSheet);
    expectedNames.append(sExportSheet);
    FUZZ_CHECK(Utils::GetExcelFileSheetsNames(target) == expectedNames);
    // The sheets the export did not touch read as they did before.
    for (const QString &name : names) {
        if (name != sExportSheet)
            FUZZ_CHECK(Utils::ImportExcelFileSheet(target, name) == sheets.value(name));
    }
    // The exported records read back with the values written (rows without any value left out).
    const QList<QVariantMap> exported = Utils::ImportExcelFileSheet(target, sExportSheet);
    QList<QVariantMap> expected;
    for (const QVariantMap &record : records) {
        QVariantMap row;
        bool hasValue = false;
        for (const QString &column : columns) {
            row.insert(column, record.value(column));
            hasValue = hasValue || record.value(column).isValid();
        }
        if (hasValue)
            expected.append(row);
    }
    FUZZ_CHECK(exported.size() == expected.size());
    for (qsizetype i = 0; i < exported.size(); ++i) {
        for (const QString &column : columns)
            FUZZ_CHECK(Utils::IsSameValue(exported.at(i).value(column), expected.at(i).value(column)));
    }
    ReadEveryCell(target);
}
