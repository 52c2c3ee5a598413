#pragma once

#include <QByteArray>
#include <QJsonParseError>
#include <QVariant>

namespace Orvo {
namespace Json {

// Reads a JSON document (an object or an array at the top) straight into the variant form that
// Hydrator::FromJson makes of QJsonDocument::fromJson: objects as QVariantMap, arrays as
// QVariantList, strings as QString, true and false as bool, integers that fit 64 bits as qlonglong,
// other numbers as double, and null as an invalid variant.
//
// The file formats of the program are read in one pass without the intermediate document, for the
// texts that the JSON writer of Qt makes and the like; any other text (a syntax error, a duplicate
// key, a string with a surrogate escape, a number out of range, very deep nesting) goes through
// QJsonDocument, so that its result and its error are exactly those of QJsonDocument. Strings
// repeated in the text (the keys above all) share one QString, and objects of plain members only
// (strings, numbers, booleans, null) that the text repeats share one QVariantMap. Returns false, with the error, for
// a text that QJsonDocument refuses. Any thread; no state is kept between calls.
bool Read(const QByteArray &json, QVariant &content, QJsonParseError &error);

// What the reader makes of the members named "valueType": read as any other integer (a qlonglong),
// or, for the files of the attribute trees, as the unsigned number that an attribute holds there (a
// whole number from 0 to 4294967295 becomes a uint; any other value is read as any other). A tree
// that merges a stored sub-item map holding its "valueType" that way can take the map up as it is,
// where a qlonglong would have to be converted in a copy of it. Objects that share their members
// share that form too. Unsigned also gives the one-pass reader's member names and strings that are
// the trees' own texts (the sub-item names, "id" and the attribute types) as the program's own
// strings, so that the trees compare their keys with them at once.
enum class ValueTypes_e
{
    AsRead,
    Unsigned
};

// Read, with the members named "valueType" read as valueTypes says, by the one-pass reader and by
// the reading through QJsonDocument alike.
bool Read(const QByteArray &json, QVariant &content, QJsonParseError &error, ValueTypes_e valueTypes);

// The one-pass reader alone: false for every text that it leaves to QJsonDocument. For tests.
bool ReadDirect(const QByteArray &json, QVariant &content);
bool ReadDirect(const QByteArray &json, QVariant &content, ValueTypes_e valueTypes);

// The members named "valueType" at any depth of content, read as valueTypes says (nothing changes
// for AsRead); what Read does to the result of ReadThroughDocument.
void ConvertValueTypes(QVariant &content, ValueTypes_e valueTypes);

// The reading through QJsonDocument and Hydrator::FromJson that Read falls back to (and that tests
// compare the one-pass reader with).
bool ReadThroughDocument(const QByteArray &json, QVariant &content, QJsonParseError &error);

} // namespace Json
} // namespace Orvo
