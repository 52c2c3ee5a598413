#include "lib/valuecompare/ValueCompare.h"

#include <QDateTime>
#include <QVariantList>
#include <QVariantMap>

#include <cmath>
#include <limits>

namespace Orvo {
namespace Utils {

namespace {

enum class NumberKind
{
    None,
    Signed,
    Unsigned,
    Floating
};

NumberKind KindOf(const QVariant &value)
{
    switch (TypeIdOf(value)) {
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar: return NumberKind::Signed;
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar: return NumberKind::Unsigned;
    case QMetaType::Double:
    case QMetaType::Float: return NumberKind::Floating;
    default: return NumberKind::None;
    }
}

bool NumbersEqual(const QVariant &left, NumberKind leftKind, const QVariant &right, NumberKind rightKind)
{
    if (leftKind == NumberKind::Floating || rightKind == NumberKind::Floating) {
        // An integer that a double cannot hold exactly is compared exactly against the double.
        const double l = left.toDouble();
        const double r = right.toDouble();
        // A value that is not a number is the same as another one, so that writing it again is no change.
        if (std::isnan(l) || std::isnan(r))
            return std::isnan(l) && std::isnan(r);
        if (l != r)
            return false;
        const QVariant &integer = leftKind == NumberKind::Floating ? right : left;
        const NumberKind integerKind = leftKind == NumberKind::Floating ? rightKind : leftKind;
        const double real = leftKind == NumberKind::Floating ? l : r;
        if (integerKind == NumberKind::Floating)
            return true;
        if (!std::isfinite(real) || std::trunc(real) != real)
            return false;
        if (integerKind == NumberKind::Signed) {
            if (real < -9223372036854775808.0 || real >= 9223372036854775808.0)
                return false;
            return static_cast<qint64>(real) == integer.toLongLong();
        }
        if (real < 0.0 || real >= 18446744073709551616.0)
            return false;
        return static_cast<quint64>(real) == integer.toULongLong();
    }
    if (leftKind == rightKind) {
        return leftKind == NumberKind::Signed ? left.toLongLong() == right.toLongLong()
                                              : left.toULongLong() == right.toULongLong();
    }
    const qint64 s = leftKind == NumberKind::Signed ? left.toLongLong() : right.toLongLong();
    const quint64 u = leftKind == NumberKind::Unsigned ? left.toULongLong() : right.toULongLong();
    return s >= 0 && static_cast<quint64>(s) == u;
}

bool IsList(const QVariant &value)
{
    const int type = TypeIdOf(value);
    return type == QMetaType::QVariantList || type == QMetaType::QStringList;
}

bool IsMap(const QVariant &value)
{
    const int type = TypeIdOf(value);
    return type == QMetaType::QVariantMap || type == QMetaType::QVariantHash;
}

} // namespace

bool IsNumericValue(const QVariant &value)
{
    return KindOf(value) != NumberKind::None;
}

namespace {

// Two lists are the same with the same size and the same elements in order; the same data is the
// same list.
bool SameLists(const QVariantList &l, const QVariantList &r)
{
    if (l.isSharedWith(r))
        return true;
    if (l.size() != r.size())
        return false;
    for (qsizetype i = 0; i < l.size(); ++i) {
        if (!IsSameValue(l.at(i), r.at(i)))
            return false;
    }
    return true;
}

// Two maps are the same with the same size, the same keys in order and the same entries; the same
// data is the same map. The keys of two maps of one attribute mostly share their text.
bool SameMaps(const QVariantMap &l, const QVariantMap &r)
{
    if (l.isSharedWith(r))
        return true;
    if (l.size() != r.size())
        return false;
    for (auto it = l.cbegin(), jt = r.cbegin(); it != l.cend(); ++it, ++jt) {
        const QString &leftKey = it.key();
        const QString &rightKey = jt.key();
        if (leftKey.size() != rightKey.size() || (leftKey.constData() != rightKey.constData() && leftKey != rightKey))
            return false;
        if (!IsSameValue(it.value(), jt.value()))
            return false;
    }
    return true;
}

} // namespace

bool Detail::IsSameValueOtherwise(const QVariant &left, const QVariant &right)
{
    const bool leftValid = IsValidValue(left);
    const bool rightValid = IsValidValue(right);
    if (!leftValid || !rightValid)
        return leftValid == rightValid;

    // The kinds the devices write all the time, compared without a conversion. Each gives what the
    // general rule below gives for two values of that type.
    const int type = TypeIdOf(left);
    if (type == TypeIdOf(right)) {
        switch (type) {
        case QMetaType::Int:
            return *static_cast<const int *>(left.constData()) == *static_cast<const int *>(right.constData());
        case QMetaType::UInt:
            return *static_cast<const uint *>(left.constData()) == *static_cast<const uint *>(right.constData());
        case QMetaType::Bool:
            return *static_cast<const bool *>(left.constData()) == *static_cast<const bool *>(right.constData());
        case QMetaType::QString: {
            // Texts such as an attribute's type mostly share their data.
            const auto &l = *static_cast<const QString *>(left.constData());
            const auto &r = *static_cast<const QString *>(right.constData());
            return l.size() == r.size() && (l.constData() == r.constData() || l == r);
        }
        case QMetaType::QDateTime:
            return *static_cast<const QDateTime *>(left.constData())
                   == *static_cast<const QDateTime *>(right.constData());
        case QMetaType::QVariantMap:
            return SameMaps(*static_cast<const QVariantMap *>(left.constData()),
                            *static_cast<const QVariantMap *>(right.constData()));
        case QMetaType::QVariantList:
            return SameLists(*static_cast<const QVariantList *>(left.constData()),
                             *static_cast<const QVariantList *>(right.constData()));
        default: break;
        }
    }

    const NumberKind leftKind = KindOf(left);
    const NumberKind rightKind = KindOf(right);
    if (leftKind != NumberKind::None || rightKind != NumberKind::None) {
        if (leftKind == NumberKind::None || rightKind == NumberKind::None)
            return false;
        return NumbersEqual(left, leftKind, right, rightKind);
    }

    if (IsList(left) && IsList(right)) {
        if (TypeIdOf(left) == QMetaType::QStringList && TypeIdOf(right) == QMetaType::QStringList)
            return left.toStringList() == right.toStringList();
        return SameLists(left.toList(), right.toList());
    }

    if (IsMap(left) && IsMap(right)) {
        return SameMaps(left.toMap(), right.toMap());
    }

    if (left.metaType() != right.metaType())
        return false;
    return left == right;
}

} // namespace Utils
} // namespace Orvo
