#pragma once

// How the steps read a value of an object: a dotted path ("model.count",
// "channelLiveData.deviceAttributes.name.value") whose each step is a property of an object
// (declared or dynamic; "count" of an item model without one is its row count), a key of a map,
// a member of a script value, or an index, "length" or "count" of a list; and the text a value
// compares as.
//
// Pure functions; they read the objects as they are and take no ownership. Thread: the objects'
// thread (the GUI thread for items). Failure: a missing step is a false with the reason.

#include <QString>
#include <QVariant>

class QObject;

namespace Orvo::Screenshot {

// The value at a dotted path from an object; false with the reason when a step of it is missing.
bool ReadProperty(const QObject *pObject, const QString &sPath, QVariant &value, QString &sError);

// A value as the steps compare it: QVariant::toString (bools true/false, doubles in their
// shortest form), script values by their own conversion.
QString Text(const QVariant &value);

} // namespace Orvo::Screenshot
