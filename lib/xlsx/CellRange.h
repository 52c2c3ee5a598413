#pragma once

#include <QString>

namespace QXlsx {

// A rectangle of cells, rows and columns counted from 1. The default range is invalid (no cells).
class CellRange
{
public:
    CellRange() = default;
    CellRange(int firstRow, int firstColumn, int lastRow, int lastColumn)
        : m_firstRow(firstRow), m_firstColumn(firstColumn), m_lastRow(lastRow), m_lastColumn(lastColumn)
    {}

    int firstRow() const { return m_firstRow; }
    int firstColumn() const { return m_firstColumn; }
    int lastRow() const { return m_lastRow; }
    int lastColumn() const { return m_lastColumn; }
    int rowCount() const { return isValid() ? m_lastRow - m_firstRow + 1 : 0; }
    int columnCount() const { return isValid() ? m_lastColumn - m_firstColumn + 1 : 0; }
    bool isValid() const
    {
        return m_firstRow >= 1 && m_firstColumn >= 1 && m_lastRow >= m_firstRow && m_lastColumn >= m_firstColumn;
    }
    // "A1:C3", or a null string for an invalid range.
    QString toString() const;

private:
    int m_firstRow = -1;
    int m_firstColumn = -1;
    int m_lastRow = -2;
    int m_lastColumn = -2;
};

// "A" for column 1 ... "XFD" for column 16384; a null string outside that.
QString ColumnName(int column);
// "B3" for row 3, column 2.
QString CellReference(int row, int column);
// Row and column of a reference such as "B3" (absolute "$B$3" accepted); false when malformed or
// outside the sheet's limits.
bool ParseCellReference(const QString &reference, int *row, int *column);

constexpr int s_maximumRow = 1048576;
constexpr int s_maximumColumn = 16384;

} // namespace QXlsx
