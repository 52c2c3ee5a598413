/*
 * Reads and writes workbook sheets as lists of records, one map per row, keyed by the header texts
 * in row 1. ImportExcelFile runs the single-sheet import for each sheet name; the export does the
 * reverse, with the column names in row 1 and the records below. Failures are logged and come back
 * as an empty result or false. The export builds everything in the document in memory and reaches
 * the file only with the closing saveAs, so an earlier failure leaves the file as it was.
 */
#include "core/ExcelUtils.h"

#include "core/Utils.h"
#include "lib/xlsx/Document.h"

#include <QFileInfo>

namespace Orvo {
namespace Utils {

namespace {

const QString sFileNotExist = QStringLiteral("File not exist");
const QString sSheetNotExist = QStringLiteral("Excel file sheet not exist");
const QString sNoDataInA1 = QStringLiteral("Invalid ExcelFile Sheet Format - No data in cell A1");
const QString sNoDataToExport = QStringLiteral("No data to export");
const QString sExportFailed = QStringLiteral("Eporting excel file is failed");
const QString sSavingFailed = QStringLiteral("Saving exported file is failed");

const QString sReplacedSheetName = QStringLiteral("SheetToDelete");
constexpr double dColumnWidth = 20.0;

// A name for the sheet being replaced that no sheet of the workbook has, so that deleting it later
// removes that sheet and nothing else (a user's own sheet may well be called "SheetToDelete").
QString FreeSheetName(const QStringList &names)
{
    // Excel takes sheet names that differ only in case as the same name. With "SheetToDelete" and
    // "sheettodelete2" in the workbook, the loop below ends at "SheetToDelete3".
    const auto taken = [&](const QString &name) { return names.contains(name, Qt::CaseInsensitive); };
    QString name = sReplacedSheetName;
    for (int n = 2; taken(name); ++n)
        name = sReplacedSheetName + QString::number(n);
    return name;
}

} // namespace

QList<QVariantMap> ImportExcelFileSheet(const QString &filePath, const QString &sheetName)
{
    bool fRead = false;
    return ImportExcelFileSheet(filePath, sheetName, fRead);
}

QList<QVariantMap> ImportExcelFileSheet(const QString &filePath, const QString &sheetName, bool &fRead)
{
    fRead = false;
    QXlsx::Document document(filePath);
    if (!document.isLoadPackage()) {
        LogWarning({sFileNotExist});
        return {};
    }
    if (!document.sheetNames().contains(sheetName)) {
        LogWarning({sSheetNotExist});
        return {};
    }
    document.selectSheet(sheetName);
    const QXlsx::Cell *first = document.cellAt(1, 1);
    if (!first || !first->value().isValid()) {
        LogWarning({sNoDataInA1});
        return {};
    }
    // From here on the sheet counts as read, so a sheet with headers only gives an empty list with
    // fRead true, unlike a failure.
    fRead = true;
    // The counts serve below as the last row and column numbers, which fits a range that begins at
    // A1: A1:C5 gives 5 rows and 3 columns, so records come from rows 2 to 5.
    const QXlsx::CellRange range = document.dimension();
    const int rowCount = range.lastRow() - range.firstRow() + 1;
    const int columnCount = range.lastColumn() - range.firstColumn() + 1;
    if (rowCount < 2)
        return {};

    QList<QVariantMap> records;
    for (int row = 2; row <= rowCount; ++row) {
        QVariantMap record;
        bool hasValue = false;
        for (int column = 1; column <= columnCount; ++column) {
            const QXlsx::Cell *header = document.cellAt(1, column);
            // A column without a header cell has no key to store under; its values are dropped and
            // do not make a row count as filled.
            if (!header)
                continue;
            const QXlsx::Cell *cell = document.cellAt(row, column);
            QVariant value;
            if (cell && cell->value().isValid()) {
                value = cell->value();
                hasValue = true;
            }
            // An empty cell goes in as an invalid variant, so the key is there in every record. Of
            // two columns with the same header the right one wins.
            record.insert(header->value().toString(), value);
        }
        // Blank rows are left out, so a record's position in the list does not tell its row in the
        // sheet.
        if (hasValue)
            records.append(record);
    }
    return records;
}

QMap<QString, QList<QVariantMap>> ImportExcelFile(const QString &filePath)
{
    const QXlsx::Document document(filePath);
    if (!document.isLoadPackage()) {
        LogWarning({sFileNotExist});
        return {};
    }
    QMap<QString, QList<QVariantMap>> sheets;
    // Each call opens the file anew; a sheet that cannot be read stays in the map with an empty
    // list.
    for (const QString &sheetName : document.sheetNames())
        sheets.insert(sheetName, ImportExcelFileSheet(filePath, sheetName));
    return sheets;
}

QStringList GetExcelFileSheetsNames(const QString &filePath)
{
    const QXlsx::Document document(filePath);
    if (!document.isLoadPackage()) {
        LogWarning({sFileNotExist});
        return {};
    }
    return document.sheetNames();
}

bool ExportExcelFileSheet(const QString &filePath, const QString &sheetName, const QStringList &columnNames,
                          const QList<QVariantMap> &records)
{
    QXlsx::Document document(filePath);
    if (columnNames.isEmpty()) {
        LogWarning({sNoDataToExport, filePath});
        return false;
    }
    // A file that is there but cannot be read as a workbook is not replaced by a new workbook that
    // would hold this one sheet only: whatever the file holds would be lost.
    if (!document.isLoadPackage() && QFileInfo::exists(filePath)) {
        LogWarning({sSavingFailed, filePath});
        return false;
    }

    QString replacedSheet;
    // The old sheet only gives up its name here and is deleted once the new one is filled.
    if (document.sheetNames().contains(sheetName)) {
        replacedSheet = FreeSheetName(document.sheetNames());
        if (!document.renameSheet(sheetName, replacedSheet)) {
            LogWarning({sExportFailed, filePath});
            return false;
        }
    }
    if (!document.addSheet(sheetName) || !document.selectSheet(sheetName)) {
        LogWarning({sExportFailed, filePath});
        return false;
    }

    QXlsx::Format header;
    header.setFontBold(true);
    document.setRowFormat(1, header);
    document.setColumnWidth(1, static_cast<int>(columnNames.size()), dColumnWidth);

    for (int column = 0; column < columnNames.size(); ++column) {
        if (!document.write(1, column + 1, columnNames.at(column), QXlsx::Format())) {
            LogWarning({sExportFailed, filePath});
            return false;
        }
    }
    for (int k = 0; k < records.size(); ++k) {
        const QVariantMap &record = records.at(k);
        for (int column = 0; column < columnNames.size(); ++column) {
            // Record 0 goes to row 2, below the headers. Keys that are not in columnNames are not
            // exported, and a missing key is written as an invalid variant.
            if (!document.write(k + 2, column + 1, record.value(columnNames.at(column)), QXlsx::Format())) {
                LogWarning({sExportFailed, filePath});
                return false;
            }
        }
    }

    if (!replacedSheet.isEmpty())
        document.deleteSheet(replacedSheet);

    if (!document.saveAs(filePath)) {
        LogWarning({sSavingFailed, filePath});
        return false;
    }
    return true;
}

} // namespace Utils
} // namespace Orvo
