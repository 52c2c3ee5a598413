#pragma once

#include "lib/xlsx/Cell.h"
#include "lib/xlsx/Format.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>

namespace QXlsx {
namespace Detail {

// The cells of one worksheet, row by row, with the row formats and column widths set in this session.
struct SheetContent
{
    std::map<int, std::map<int, Cell>> rows;
    std::map<int, Format> rowFormats;
    std::map<int, double> columnWidths;
};

// A sheet read from a file holds at most this many cells; more is refused as hostile.
constexpr int s_maximumCells = 2000000;

// The texts of a shared-string table, rich-text runs joined, phonetic runs left out.
bool ReadSharedStrings(const QByteArray &data, QStringList *strings, QString *error);

// The cells of a worksheet part that hold a value. Texts are QString, numbers double, booleans bool,
// error cells their error text, date cells QDateTime (or their text when it does not parse).
bool ReadWorksheet(const QByteArray &data, const QStringList &sharedStrings, SheetContent *content, QString *error);

// A worksheet part: used range, column widths, rows with their formats and the cells (texts inline).
// styleOf gives the style index of a format.
QByteArray WriteWorksheet(const SheetContent &content, const QString &mainNamespace,
                          const std::function<int(const Format &)> &styleOf);

// Cell texts cannot carry most control characters in XML; the workbook format writes them as
// "_xHHHH_" and a literal "_xHHHH_" with its underscore escaped as "_x005F_".
QString EncodeText(const QString &text);
QString DecodeText(const QString &text);

} // namespace Detail
} // namespace QXlsx
