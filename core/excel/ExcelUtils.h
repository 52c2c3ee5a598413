#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace Orvo {
namespace Utils {

// Workbook sheets as record lists. Row 1 of a sheet holds the column names; every later row is one
// record, a map from column name to cell value (text, number as double, boolean; an invalid QVariant
// for an empty cell). Failures are logged as warnings and give an empty result or false.

// The records of one sheet; rows without any value are left out. The cost follows the cells the
// sheet holds, not its used range.
QList<QVariantMap> ImportExcelFileSheet(const QString &filePath, const QString &sheetName);
// The same; fRead tells whether the sheet could be read at all (false for a missing file or sheet
// and for an empty cell A1), which the empty result of a sheet without records does not tell.
QList<QVariantMap> ImportExcelFileSheet(const QString &filePath, const QString &sheetName, bool &fRead);
// The records of every sheet, by sheet name.
QMap<QString, QList<QVariantMap>> ImportExcelFile(const QString &filePath);
// The sheet names in workbook order.
QStringList GetExcelFileSheetsNames(const QString &filePath);
// Writes the records as the sheet of that name (a bold header row of the column names, then one row
// per record, columns 20 wide), replacing a sheet of that name, which moves to the end of the
// workbook; the workbook's other sheets stay as they were. A missing file becomes a new workbook.
// Every step is checked; the first that fails ends the export with its warning (what failed is logged
// at debug level), and the file is replaced only when the whole workbook was written.
bool ExportExcelFileSheet(const QString &filePath, const QString &sheetName, const QStringList &columnNames,
                          const QList<QVariantMap> &records);

} // namespace Utils
} // namespace Orvo
