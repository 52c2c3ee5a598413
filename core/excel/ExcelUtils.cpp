#include "core/excel/ExcelUtils.h"

#include "core/Utils.h"
#include "lib/xlsx/Document.h"

#include <QFileInfo>
#include <QHash>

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
    fRead = true;

    // Only the cells the sheet holds are visited, never the whole used range: one value in a far cell
    // of a small file would otherwise cost billions of empty lookups. With A1 present the used range
    // starts at A1, so every stored cell lies inside it.
    //
    // The header cells of row 1 name the columns; a name that several columns carry takes the value of
    // the last of them, and every record holds every name.
    QMap<int, QString> columnNames;
    QHash<QString, int> valueColumnOfName;
    QVariantMap emptyRecord;
    document.forEachCell([&](int row, int column, const QXlsx::Cell &cell) {
        if (row != 1)
            return;
        const QString name = cell.value().toString();
        columnNames.insert(column, name);
        valueColumnOfName.insert(name, column);
        emptyRecord.insert(name, QVariant());
    });

    QList<QVariantMap> records;
    int currentRow = 0;
    QVariantMap record;
    bool hasValue = false;
    const auto finishRow = [&]() {
        if (hasValue)
            records.append(record);
        record = emptyRecord;
        hasValue = false;
    };
    document.forEachCell([&](int row, int column, const QXlsx::Cell &cell) {
        if (row < 2)
            return;
        if (row != currentRow) {
            finishRow();
            currentRow = row;
        }
        const auto name = columnNames.constFind(column);
        if (name == columnNames.cend() || !cell.value().isValid())
            return;
        hasValue = true;
        if (valueColumnOfName.value(*name) == column)
            record.insert(*name, cell.value());
    });
    finishRow();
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

    // Every step is checked: the first that fails ends the export with its message, before anything is
    // saved, so the file stays as it was. What failed goes to the debug log.
    const auto step = [&](bool fDone, const QString &sStep) {
        if (!fDone) {
            LogDebug({QStringLiteral("Excel export step failed"), sStep, document.errorString()});
            LogWarning({sExportFailed, filePath});
        }
        return fDone;
    };

    QString replacedSheet;
    if (document.sheetNames().contains(sheetName)) {
        replacedSheet = FreeSheetName(document.sheetNames());
        if (!step(document.renameSheet(sheetName, replacedSheet), QStringLiteral("renaming the replaced sheet")))
            return false;
    }
    if (!step(document.addSheet(sheetName) && document.selectSheet(sheetName), QStringLiteral("adding the sheet")))
        return false;

    QXlsx::Format header;
    header.setFontBold(true);
    if (!step(document.setRowFormat(1, header), QStringLiteral("header row format"))
        || !step(document.setColumnWidth(1, static_cast<int>(columnNames.size()), dColumnWidth),
                 QStringLiteral("column widths")))
        return false;

    for (int column = 0; column < columnNames.size(); ++column) {
        if (!step(document.write(1, column + 1, columnNames.at(column), QXlsx::Format()), QStringLiteral("header")))
            return false;
    }
    for (int k = 0; k < records.size(); ++k) {
        const QVariantMap &record = records.at(k);
        for (int column = 0; column < columnNames.size(); ++column) {
            if (!step(document.write(k + 2, column + 1, record.value(columnNames.at(column)), QXlsx::Format()),
                      QStringLiteral("record %1").arg(k + 1)))
                return false;
        }
    }

    if (!replacedSheet.isEmpty()
        && !step(document.deleteSheet(replacedSheet), QStringLiteral("deleting the replaced sheet")))
        return false;

    if (!document.saveAs(filePath)) {
        LogWarning({sSavingFailed, filePath});
        return false;
    }
    return true;
}

} // namespace Utils
} // namespace Orvo
