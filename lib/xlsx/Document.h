#pragma once

#include "lib/xlsx/Cell.h"
#include "lib/xlsx/CellRange.h"
#include "lib/xlsx/Format.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

namespace QXlsx {

// A workbook file, opened from a path or new. Reading covers every worksheet of the file; writing
// edits the package: sheets are added, renamed and deleted, and only the sheets added in this session
// take cells, row formats and column widths. Saving writes the new sheets' parts and updates the
// workbook, its relationships, the content types and the styles; every other part of the file is
// written back byte for byte, so the sheets the session did not add stay exactly as they were.
//
// Files are untrusted: a file that is not a readable workbook is not loaded (isLoadPackage() false,
// errorString() tells why) and the document is then a new, empty workbook.
class Document
{
public:
    Document();
    explicit Document(const QString &filePath);
    ~Document();
    Document(const Document &) = delete;
    Document &operator=(const Document &) = delete;

    // True when the file given at construction was read as a workbook.
    bool isLoadPackage() const;
    // Why the last load, edit or save failed.
    QString errorString() const;

    // Names of all sheets (worksheets and others) in workbook order.
    QStringList sheetNames() const;
    QString currentSheetName() const;
    bool selectSheet(const QString &name);
    // Appends a new, empty worksheet and makes it current. An empty name gives "Sheet<n>". False for a
    // name the workbook format refuses (empty, longer than 31 characters, any of []:*?/\, leading or
    // trailing apostrophe) or one already taken, letter case ignored.
    bool addSheet(const QString &name = QString());
    bool renameSheet(const QString &oldName, const QString &newName);
    // False for an unknown name and for the workbook's only sheet.
    bool deleteSheet(const QString &name);

    // The cell of the current sheet, or nullptr when it has none there. The pointer stays valid until
    // the sheet changes.
    const Cell *cellAt(int row, int column) const;
    QVariant read(int row, int column) const;
    // The used range of the current sheet: the smallest range that holds all its cells.
    CellRange dimension() const;
    // Visits every cell the current sheet holds, row by row and within a row column by column. Its
    // cost follows the cells that exist, not the used range, which one far cell makes huge.
    void forEachCell(const std::function<void(int row, int column, const Cell &cell)> &visit) const;

    // Writes a value into the current sheet, which must be one added in this session. Texts, numbers
    // (stored as doubles), booleans and an invalid QVariant (a blank cell) are written as they are;
    // dates and times as ISO 8601 text; other values that convert to text as that text. False for
    // a position outside the sheet, a text over 32767 characters, a number that is not finite or a
    // value without a text form. A cell written with an invalid format takes its row's format.
    bool write(int row, int column, const QVariant &value, const Format &format = Format());
    bool setRowFormat(int row, const Format &format);
    bool setRowFormat(int firstRow, int lastRow, const Format &format);
    bool setColumnWidth(int column, double width);
    bool setColumnWidth(int firstColumn, int lastColumn, double width);

    // Writes the workbook through a temporary file in the target's folder that then replaces the
    // target, so that a failed save leaves an existing file as it was.
    bool save() const;
    bool saveAs(const QString &filePath) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace QXlsx
