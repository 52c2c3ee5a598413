/*
 * Converts shared-string and worksheet XML into in-memory cells and writes cells back as a
 * worksheet part. The shared strings have to be read first, because ReadWorksheet resolves cells
 * of type "s" by their index in that list. Both readers pull tokens from a QXmlStreamReader,
 * refuse a document type declaration and report failure through a bool and an error text. Rich
 * text of either kind goes through ReadRichText, which also undoes the "_xHHHH_" escapes.
 * WriteWorksheet needs no shared table: it puts texts inline after EncodeText and asks a callback
 * for style indexes.
 */
#include "lib/xlsx/SheetXml.h"

#include "lib/xlsx/CellRange.h"

#include <QDateTime>
#include <QLocale>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace QXlsx {
namespace Detail {

namespace {

// Takes ASCII digits and letters in either case; QChar::isDigit would also accept digits of other
// scripts, which are no part of the escape.
bool IsHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
           || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// "_xHHHH_" starting at index.
bool IsEscapeAt(const QString &text, qsizetype index)
{
    // The length test comes first and keeps the at() calls in range. In a text of 7 characters
    // "_x0041_" fits at index 0 (0 + 7 > 7 is false) but nothing fits at index 1.
    if (index + 7 > text.size() || text.at(index) != QLatin1Char('_') || text.at(index + 1) != QLatin1Char('x')
        || text.at(index + 6) != QLatin1Char('_'))
        return false;
    for (qsizetype i = index + 2; i < index + 6; ++i) {
        if (!IsHexDigit(text.at(i)))
            return false;
    }
    return true;
}

// Tab, line feed and carriage return are the characters below 0x20 that XML 1.0 allows, so they
// pass; U+FFFE and U+FFFF lie outside its character range as well. Surrogates are left to
// EncodeText, which can look at the neighbouring character.
bool NeedsEscape(char16_t c)
{
    return (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D) || c == 0xFFFE || c == 0xFFFF;
}

// Pads to four digits because IsEscapeAt accepts exactly four: 0x1F gives "1F", then "001F", then
// "_x001F_".
QString Hex4(char16_t c)
{
    return QLatin1String("_x") + QString::number(static_cast<uint>(c), 16).toUpper().rightJustified(4, QLatin1Char('0'))
           + QLatin1Char('_');
}

// Text of a rich-text container (a shared-string item or an inline string) up to its end tag.
QString ReadRichText(QXmlStreamReader &reader, const QString &endName)
{
    // Expects the reader on the container's start tag and consumes its end tag. An "r" element is
    // simply entered, so the "t" inside it reaches the same branch as a "t" directly below the
    // container. If the XML breaks off, atEnd() ends the loop and the partial text is returned,
    // which is why the callers test hasError() afterwards.
    QString text;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = reader.name();
            if (name == QLatin1String("t"))
                text += reader.readElementText(QXmlStreamReader::IncludeChildElements);
            else if (name != QLatin1String("r"))
                reader.skipCurrentElement(); // run properties, phonetic runs and properties
        } else if (token == QXmlStreamReader::EndElement && reader.name() == endName) {
            break;
        }
    }
    // Decoded once, after joining. A second pass by a caller would be wrong: "_x005F_x0041_"
    // becomes "_x0041_" here and would then become "A".
    return DecodeText(text);
}

// On true, *error is filled in and the reader is in its error state, so the caller only has to
// return.
bool RefuseDtd(QXmlStreamReader &reader, QXmlStreamReader::TokenType token, QString *error)
{
    if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference) {
        *error = QStringLiteral("XML with a document type declaration");
        reader.raiseError(*error);
        return true;
    }
    return false;
}

QString NumberText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

QString EncodeText(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // An underscore is replaced only where it would read as the start of an escape: "a_b"
        // stays as it is, while "_x0041_" becomes "_x005F_x0041_", which DecodeText turns back
        // into the literal text and not into "A".
        if (c == QLatin1Char('_') && IsEscapeAt(text, i)) {
            result += QLatin1String("_x005F_");
        } else if (NeedsEscape(c.unicode())) {
            result += Hex4(c.unicode());
        } else if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            // A complete pair is copied as two units; ++i steps over the second one, which the
            // next round would otherwise take for a lone surrogate.
            result += c;
            result += text.at(++i);
        } else if (c.isSurrogate()) {
            result += QChar(QChar::ReplacementCharacter); // a lone surrogate has no UTF-8 form
        } else {
            result += c;
        }
    }
    return result;
}

QString DecodeText(const QString &text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (IsEscapeAt(text, i)) {
            // The digits of "_x0041_" give 0x41, the letter A. Adding 6 here and 1 in the loop
            // header passes all seven characters. Output goes to a separate string, so a decoded
            // underscore is not scanned again as the start of another escape.
            result += QChar(static_cast<char16_t>(text.mid(i + 2, 4).toUInt(nullptr, 16)));
            i += 6;
        } else {
            result += text.at(i);
        }
    }
    return result;
}

bool ReadSharedStrings(const QByteArray &data, QStringList *strings, QString *error)
{
    strings->clear();
    QXmlStreamReader reader(data);
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (RefuseDtd(reader, token, error))
            return false;
        // The position in the list is the index that cells refer to, so an item without text still
        // adds an empty string; skipping it would shift the items after it.
        if (token == QXmlStreamReader::StartElement && reader.name() == QLatin1String("si"))
            strings->append(ReadRichText(reader, QStringLiteral("si")));
    }
    // Broken XML also ends the loop through atEnd(), and only this test tells it from a complete
    // document.
    if (reader.hasError()) {
        *error = reader.errorString();
        return false;
    }
    return true;
}

bool ReadWorksheet(const QByteArray &data, const QStringList &sharedStrings, SheetContent *content, QString *error)
{
    *content = SheetContent();
    QXmlStreamReader reader(data);
    // The running position for rows and cells without a reference. After row 3, a row without "r"
    // is row 4. Within a row, a cell without a reference, then one at D, then another without a
    // reference get columns 1, 4 and 5.
    int currentRow = 0;
    int lastColumn = 0;
    int cells = 0;
    // Limits "row" and "c" to those inside sheetData. name() is the local name, so a prefixed
    // "x:row" matches as well.
    bool inSheetData = false;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (RefuseDtd(reader, token, error))
            return false;
        if (token == QXmlStreamReader::EndElement && reader.name() == QLatin1String("sheetData")) {
            inSheetData = false;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = reader.name();
        if (name == QLatin1String("sheetData")) {
            inSheetData = true;
            continue;
        }
        if (!inSheetData)
            continue;
        if (name == QLatin1String("row")) {
            // Rows and cells may leave out their reference; they then follow the previous one.
            const QStringView rowNumber = reader.attributes().value(QLatin1String("r"));
            bool ok = true;
            const int row = rowNumber.isEmpty() ? currentRow + 1 : rowNumber.toInt(&ok);
            // Covers the implied number too: a row without "r" after row s_maximumRow is refused
            // just like an explicit number that is too large or does not parse.
            if (!ok || row < 1 || row > s_maximumRow) {
                *error = QStringLiteral("row number out of range");
                return false;
            }
            currentRow = row;
            lastColumn = 0;
            continue;
        }
        if (name != QLatin1String("c")) {
            continue;
        }
        // Taken before the inner loop, which moves the reader on and so loses the start tag's
        // attributes.
        const QXmlStreamAttributes attributes = reader.attributes();
        const QString reference = attributes.value(QLatin1String("r")).toString();
        // Defaults for a cell without a reference; one that comes before the first row element
        // counts as row 1. A reference replaces both, so the cell is filed under the row it names,
        // whatever row element holds it.
        int row = currentRow < 1 ? 1 : currentRow;
        int column = lastColumn + 1;
        if (!reference.isEmpty() && !ParseCellReference(reference, &row, &column)) {
            *error = QStringLiteral("malformed cell reference ") + reference;
            return false;
        }
        if (column > s_maximumColumn) {
            *error = QStringLiteral("column out of range");
            return false;
        }
        // Set before the checks that drop a cell, so a blank or unreadable cell still takes up its
        // column for the cells that follow.
        lastColumn = column;
        const QString type = attributes.value(QLatin1String("t")).toString();

        QString valueText;
        // Kept apart from valueText because an empty value element is still a value: a "str" cell
        // with an empty "v" becomes an empty text, not a blank cell.
        bool hasValue = false;
        while (!reader.atEnd()) {
            const auto inner = reader.readNext();
            if (RefuseDtd(reader, inner, error))
                return false;
            if (inner == QXmlStreamReader::EndElement && reader.name() == QLatin1String("c"))
                break;
            if (inner != QXmlStreamReader::StartElement)
                continue;
            if (reader.name() == QLatin1String("v")) {
                valueText = reader.readElementText(QXmlStreamReader::IncludeChildElements);
                hasValue = true;
            } else if (reader.name() == QLatin1String("is")) {
                valueText = ReadRichText(reader, QStringLiteral("is"));
                hasValue = true;
            } else {
                reader.skipCurrentElement(); // the formula: its cached value is the cell's value
            }
        }
        // The cell may be cut short, so it is not stored; the test after the outer loop reports
        // the error.
        if (reader.hasError())
            break;
        if (!hasValue)
            continue; // a blank cell, perhaps formatted: it holds no value

        // Stays invalid when no branch can read the text, such as a shared-string index outside
        // the list or a boolean other than 1, 0, true or false. That drops the one cell and does
        // not fail the sheet.
        QVariant value;
        if (type == QLatin1String("s")) {
            bool ok = false;
            const qint64 index = valueText.trimmed().toLongLong(&ok);
            if (ok && index >= 0 && index < sharedStrings.size())
                value = sharedStrings.at(static_cast<qsizetype>(index));
        } else if (type == QLatin1String("inlineStr")) {
            // The text of an "is" element was already decoded by ReadRichText, so it is not
            // decoded again, unlike the "str" text below.
            value = valueText;
        } else if (type == QLatin1String("str")) {
            value = DecodeText(valueText);
        } else if (type == QLatin1String("e")) {
            value = valueText;
        } else if (type == QLatin1String("b")) {
            const QString flag = valueText.trimmed();
            if (flag == QLatin1String("1") || flag == QLatin1String("true"))
                value = true;
            else if (flag == QLatin1String("0") || flag == QLatin1String("false"))
                value = false;
        } else if (type == QLatin1String("d")) {
            const QDateTime dateTime = QDateTime::fromString(valueText.trimmed(), Qt::ISODateWithMs);
            value = dateTime.isValid() ? QVariant(dateTime) : QVariant(valueText);
        } else if (type.isEmpty() || type == QLatin1String("n")) {
            bool ok = false;
            const double number = valueText.trimmed().toDouble(&ok);
            if (ok && std::isfinite(number))
                value = number;
        }
        if (!value.isValid())
            continue; // an unknown type or an unreadable value: the cell is left out
        // Tested before storing, so the 2000001st readable cell fails the sheet. A repeated
        // reference counts again, although the later cell replaces the earlier one.
        if (++cells > s_maximumCells) {
            *error = QStringLiteral("more than %1 cells in a sheet").arg(s_maximumCells);
            return false;
        }
        content->rows[row][column] = Cell(value);
    }
    if (reader.hasError()) {
        *error = reader.errorString();
        *content = SheetContent();
        return false;
    }
    return true;
}

QByteArray WriteWorksheet(const SheetContent &content, const QString &mainNamespace,
                          const std::function<int(const Format &)> &styleOf)
{
    QByteArray data;
    QXmlStreamWriter writer(&data);
    writer.writeStartDocument(QStringLiteral("1.0"), true);
    writer.writeStartElement(QStringLiteral("worksheet"));
    writer.writeAttribute(QStringLiteral("xmlns"), mainNamespace);

    // Zero means "not set yet", as rows and columns start at 1. The maps are sorted, so the first
    // and last non-empty rows give the row bounds, while the columns need a minimum and maximum
    // over the rows. With B2, A5 and D5 the columns go from 2..2 to 1..4, which gives A2:D5.
    int firstRow = 0, lastRow = 0, firstColumn = 0, lastColumn = 0;
    for (const auto &[row, columns] : content.rows) {
        if (columns.empty())
            continue;
        firstRow = firstRow == 0 ? row : firstRow;
        lastRow = row;
        const int first = columns.begin()->first;
        const int last = columns.rbegin()->first;
        firstColumn = firstColumn == 0 ? first : std::min(firstColumn, first);
        lastColumn = std::max(lastColumn, last);
    }
    // The schema fixes the order dimension, sheetFormatPr, cols, sheetData; a new element has to
    // go in at its place in that sequence.
    writer.writeEmptyElement(QStringLiteral("dimension"));
    writer.writeAttribute(QStringLiteral("ref"),
                          firstRow == 0 ? QStringLiteral("A1")
                                        : CellRange(firstRow, firstColumn, lastRow, lastColumn).toString());
    writer.writeEmptyElement(QStringLiteral("sheetFormatPr"));
    writer.writeAttribute(QStringLiteral("defaultRowHeight"), QStringLiteral("15"));

    // The schema wants at least one "col" inside "cols", so the element is left out when no width
    // is set.
    if (!content.columnWidths.empty()) {
        writer.writeStartElement(QStringLiteral("cols"));
        // One entry per column: readers that look a width up by column letter find every one.
        for (const auto &[column, width] : content.columnWidths) {
            writer.writeEmptyElement(QStringLiteral("col"));
            writer.writeAttribute(QStringLiteral("min"), QString::number(column));
            writer.writeAttribute(QStringLiteral("max"), QString::number(column));
            writer.writeAttribute(QStringLiteral("width"), NumberText(width));
            writer.writeAttribute(QStringLiteral("customWidth"), QStringLiteral("1"));
        }
        writer.writeEndElement();
    }

    writer.writeStartElement(QStringLiteral("sheetData"));
    // Merges the rows that have cells with those that only have a format, sorted and without
    // duplicates: cells in rows 1 and 3 and a format on row 2 give rows 1, 2, 3 in ascending
    // order.
    std::map<int, bool> rowNumbers;
    for (const auto &entry : content.rows)
        rowNumbers[entry.first] = true;
    for (const auto &entry : content.rowFormats)
        rowNumbers[entry.first] = true;
    for (const auto &rowEntry : rowNumbers) {
        const int row = rowEntry.first;
        writer.writeStartElement(QStringLiteral("row"));
        writer.writeAttribute(QStringLiteral("r"), QString::number(row));
        const auto format = content.rowFormats.find(row);
        // Index 0 is the default style, so it is not written out.
        const int rowStyle = format == content.rowFormats.end() ? 0 : styleOf(format->second);
        if (rowStyle != 0) {
            writer.writeAttribute(QStringLiteral("s"), QString::number(rowStyle));
            writer.writeAttribute(QStringLiteral("customFormat"), QStringLiteral("1"));
        }
        const auto cells = content.rows.find(row);
        if (cells != content.rows.end()) {
            for (const auto &[column, cell] : cells->second) {
                const QVariant value = cell.value();
                // Looks at the cell's own format only. A row's format is not merged in here, so a
                // cell meant to show it must already carry it.
                const int style = styleOf(cell.format());
                if (!value.isValid() && style == 0)
                    continue; // a blank cell without a format is no cell at all
                writer.writeStartElement(QStringLiteral("c"));
                writer.writeAttribute(QStringLiteral("r"), CellReference(row, column));
                if (style != 0)
                    writer.writeAttribute(QStringLiteral("s"), QString::number(style));
                // Only booleans and doubles get a typed value. Anything else valid goes out as
                // text, even an int, so numbers must be stored as double to stay numbers. The "t"
                // attribute has to precede the child elements, because the writer closes the start
                // tag once content follows.
                switch (value.typeId()) {
                case QMetaType::UnknownType: break;
                case QMetaType::Bool:
                    writer.writeAttribute(QStringLiteral("t"), QStringLiteral("b"));
                    writer.writeTextElement(QStringLiteral("v"),
                                            value.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
                    break;
                case QMetaType::Double:
                    writer.writeTextElement(QStringLiteral("v"), NumberText(value.toDouble()));
                    break;
                default:
                    writer.writeAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
                    writer.writeStartElement(QStringLiteral("is"));
                    writer.writeStartElement(QStringLiteral("t"));
                    // Without this, readers may drop leading and trailing spaces of the text.
                    writer.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
                    // EncodeText deals with characters XML cannot hold at all; writeCharacters
                    // then escapes markup characters such as the ampersand.
                    writer.writeCharacters(EncodeText(value.toString()));
                    writer.writeEndElement();
                    writer.writeEndElement();
                    break;
                }
                writer.writeEndElement();
            }
        }
        writer.writeEndElement();
    }
    writer.writeEndElement(); // sheetData
    writer.writeEndElement(); // worksheet
    writer.writeEndDocument();
    return data;
}

} // namespace Detail
} // namespace QXlsx
