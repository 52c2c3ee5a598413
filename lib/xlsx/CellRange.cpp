/*
 * Converts between cell positions as numbers and references as text, in both directions, within
 * the sheet's limits.
 */
#include "lib/xlsx/CellRange.h"

namespace QXlsx {

QString CellRange::toString() const
{
    if (!isValid())
        return QString();
    return CellReference(m_firstRow, m_firstColumn) + QLatin1Char(':') + CellReference(m_lastRow, m_lastColumn);
}

QString ColumnName(int column)
{
    if (column < 1 || column > s_maximumColumn)
        return QString();
    QString name;
    while (column > 0) {
        // Letters run from 1 to 26 with no zero digit, hence the minus one in both steps. Column
        // 28 gives 27 % 26 = 1, "B", then 27 / 26 = 1, "A": "AB".
        const int digit = (column - 1) % 26;
        name.prepend(QLatin1Char(static_cast<char>('A' + digit)));
        column = (column - 1) / 26;
    }
    return name;
}

QString CellReference(int row, int column)
{
    return ColumnName(column) + QString::number(row);
}

// On failure row and column are left untouched. Lower-case letters are accepted.
bool ParseCellReference(const QString &reference, int *row, int *column)
{
    int index = 0;
    const int length = static_cast<int>(reference.size());
    if (index < length && reference.at(index) == QLatin1Char('$'))
        ++index;
    qint64 columnNumber = 0;
    int letters = 0;
    while (index < length) {
        const QChar c = reference.at(index).toUpper();
        if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
            break;
        columnNumber = columnNumber * 26 + (c.unicode() - 'A' + 1);
        // The last column, "XFD", has three letters; stopping there also keeps the number small.
        if (++letters > 3)
            return false;
        ++index;
    }
    if (letters == 0)
        return false;
    if (index < length && reference.at(index) == QLatin1Char('$'))
        ++index;
    qint64 rowNumber = 0;
    int digits = 0;
    while (index < length) {
        const QChar c = reference.at(index);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        rowNumber = rowNumber * 10 + (c.unicode() - '0');
        // The last row has seven digits. Leading zeros count as digits, so "B00000003" is refused
        // although its value is 3.
        if (++digits > 7)
            return false;
        ++index;
    }
    if (digits == 0 || rowNumber < 1 || rowNumber > s_maximumRow || columnNumber < 1 || columnNumber > s_maximumColumn)
        return false;
    *row = static_cast<int>(rowNumber);
    *column = static_cast<int>(columnNumber);
    return true;
}

} // namespace QXlsx
