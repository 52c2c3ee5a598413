// Workbook files read as sheets of records, every sheet's cells read, and a sheet exported into a
// copy of the file, which must then read back with the other sheets as they were.
//
// An input that starts like a zip file is the file itself. Any other input holds the XML parts of a
// workbook, separated by zero bytes, in the order of s_parts; the parts it does not give are those
// of a minimal workbook. The zip around them is made here, so that the fuzzer mutates the XML that
// the reader parses rather than deflated bytes that fail their checksum.

#include "FuzzSupport.h"

#include "core/excel/ExcelUtils.h"
#include "lib/valuecompare/ValueCompare.h"
#include "lib/xlsx/Document.h"
#include "lib/xlsx/ZipPackage.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace Orvo;

namespace {

const QString sExportSheet = QStringLiteral("Export");

struct DefaultPart
{
    const char *name;
    const char *xml;
};

const DefaultPart
    s_parts[] =
        {
            {"xl/worksheets/sheet1.xml",
             R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><t>value</t></is></c></row><row r="2"><c r="A2" t="s"><v>1</v></c><c r="B2"><v>1.5E+3</v></c><c r="C2" t="b"><v>1</v></c></row></sheetData></worksheet>)"},
            {"xl/sharedStrings.xml",
             R"(<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>name</t></si><si><r><t>rich </t></r><r><t>text</t></r></si></sst>)"},
            {"xl/workbook.xml",
             R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Data" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
            {"xl/_rels/workbook.xml.rels",
             R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>)"},
            {"[Content_Types].xml",
             R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/></Types>)"},
            {"_rels/.rels", R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
};

// The file the input stands for.
QByteArray WorkbookFile(const QByteArray &bytes)
{
    if (bytes.startsWith("PK"))
        return bytes;
    const QList<QByteArray> given = bytes.split('\0');
    QList<QXlsx::Detail::PackagePart> parts;
    int index = 0;
    for (const DefaultPart &part : s_parts) {
        parts.append({QString::fromLatin1(part.name), index < given.size() ? given.at(index) : QByteArray(part.xml)});
        ++index;
    }
    QByteArray file;
    QString error;
    FUZZ_CHECK(QXlsx::Detail::ZipPackage::Write(parts, &file, &error));
    return file;
}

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

// Sheet import visits every position of a sheet's used range, so one cell far out makes it cost
// billions of steps; until import walks only the cells there are, such files are read cell by cell
// here but not imported.
constexpr qint64 nMaxImportedPositions = 1 << 20;

bool ImportIsBounded(const QString &path)
{
    QXlsx::Document document(path);
    for (const QString &name : document.sheetNames()) {
        if (!document.selectSheet(name))
            continue;
        const QXlsx::CellRange range = document.dimension();
        const qint64 positions = qint64(range.lastRow()) * qint64(range.lastColumn());
        if (positions > nMaxImportedPositions)
            return false;
    }
    return true;
}

} // namespace

SONAVIK_FUZZ_TARGET(bytes, size)
{
    (void)size;
    const QString source = ScratchDir().filePath(QStringLiteral("source.xlsx"));
    const QString target = ScratchDir().filePath(QStringLiteral("target.xlsx"));
    QFile::remove(target);
    const QByteArray file = WorkbookFile(bytes);
    FUZZ_CHECK(WriteFile(source, file) && WriteFile(target, file));

    if (!ImportIsBounded(source)) {
        ReadEveryCell(source);
        return;
    }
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
    const QStringList exportedNames = Utils::GetExcelFileSheetsNames(target);
    if (exportedNames != expectedNames)
        std::fprintf(stderr, "sheets before: %s\nafter export: %s\n", qPrintable(names.join(QLatin1Char('|'))),
                     qPrintable(exportedNames.join(QLatin1Char('|'))));
    FUZZ_CHECK(exportedNames == expectedNames);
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
