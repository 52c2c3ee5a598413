#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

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
inline bool IsSameValue(const QVariant &left, const QVariant &right);

// True for the integer and floating-point meta types.
bool IsNumericValue(const QVariant &value);

// QVariant::typeId() and isValid() without the calls into Qt Core that they make: the type is read
// from the variant's own data. The same results.
inline int TypeIdOf(const QVariant &value)
{
    return value.data_ptr().typeId();
}

inline bool IsValidValue(const QVariant &value)
{
    return value.data_ptr().packedType != 0;
}

namespace Detail {
// Whether a variant holds nothing, or a number or boolean in its own space: such a variant is its
// bits, with nothing to construct or destroy.
inline bool IsPlainBits(const QVariant::DataPtr &d)
{
    if (d.is_shared)
        return false;
    switch (d.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double: return true;
    default: return false;
    }
}
} // namespace Detail

// to = from, without the type's copy and clean-up functions where the kinds allow: between two
// variants that are their bits (nothing, a number, a boolean) a plain copy of those bits; between two
// maps, lists or texts held in the variants' own space, an assignment of the one to the other.
inline void AssignValue(QVariant &to, const QVariant &from)
{
    QVariant::DataPtr &d = to.data_ptr();
    const QVariant::DataPtr &source = from.data_ptr();
    if (Detail::IsPlainBits(d) && Detail::IsPlainBits(source)) {
        d = source;
        return;
    }
    if (d.packedType == source.packedType && !d.is_shared && !source.is_shared && !d.is_null && !source.is_null) {
        switch (d.typeId()) {
        case QMetaType::QVariantMap:
            *reinterpret_cast<QVariantMap *>(&d.data) = *reinterpret_cast<const QVariantMap *>(&source.data);
            return;
        case QMetaType::QVariantList:
            *reinterpret_cast<QVariantList *>(&d.data) = *reinterpret_cast<const QVariantList *>(&source.data);
            return;
        case QMetaType::QString:
            *reinterpret_cast<QString *>(&d.data) = *reinterpret_cast<const QString *>(&source.data);
            return;
        default: break;
        }
    }
    to = from;
}

namespace Detail {
// IsSameValue for all but the kinds that it compares inline.
bool IsSameValueOtherwise(const QVariant &left, const QVariant &right);
} // namespace Detail

inline bool IsSameValue(const QVariant &left, const QVariant &right)
{
    // Two empty values, and two of the kinds that the devices write all the time held in the
    // variants' own space, compared without a call.
    const QVariant::DataPtr &l = left.data_ptr();
    const QVariant::DataPtr &r = right.data_ptr();
    if (l.packedType == r.packedType && !l.is_shared && !r.is_shared) {
        switch (l.typeId()) {
        case QMetaType::UnknownType: return true;
        case QMetaType::Int:
        case QMetaType::UInt:
            return *reinterpret_cast<const quint32 *>(&l.data) == *reinterpret_cast<const quint32 *>(&r.data);
        case QMetaType::Bool:
            return *reinterpret_cast<const bool *>(&l.data) == *reinterpret_cast<const bool *>(&r.data);
        default: break;
        }
    }
    return Detail::IsSameValueOtherwise(left, right);
}

} // namespace Utils
} // namespace Orvo
