#pragma once

#include "lib/xlsx/Format.h"

#include <QVariant>

namespace QXlsx {

// One cell: its value (a QString, a double, a bool, or a QDateTime for date cells; invalid for a
// blank cell) and, for cells written in this session, its format.
class Cell
{
public:
    Cell() = default;
    explicit Cell(const QVariant &value, const Format &format = Format()) : m_value(value), m_format(format) {}

    QVariant value() const { return m_value; }
    Format format() const { return m_format; }

private:
    QVariant m_value;
    Format m_format;
};

} // namespace QXlsx
