#pragma once

#include <QVariant>

namespace Orvo {
namespace Utils {

// Value equality as the attribute tree, the inventories and the list models mean it.
//
// Qt 6's QVariant::operator== converts between strings, numbers and booleans ("5" equals 5,
// true equals 1). Here a string, a boolean and a number never compare equal, while numbers of
// different types compare by value (an unsigned 3, a signed 3 and a real 3.0 are equal; a real that
// is not a number equals another one, and no other number). Lists
// compare element by element and maps key by key with the same rule; other values are equal when
// they have the same type and Qt compares them equal. Two invalid values are equal.
bool IsSameValue(const QVariant &left, const QVariant &right);

// True for the integer and floating-point meta types.
bool IsNumericValue(const QVariant &value);

} // namespace Utils
} // namespace Orvo
