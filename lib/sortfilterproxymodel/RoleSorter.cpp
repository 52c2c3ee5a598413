/*
 * Compares two source rows by the data of one named role and answers -1, 0 or 1. The comparison
 * fetches both values through sourceData, which resolves the role name with the proxy on each
 * call, and hands them to compareVariants, which chooses text, numeric or general comparison by
 * the types held. A new role name or sub-key is announced first and then passed to the base
 * class's invalidate, which leads the proxy to sort again.
 */
#include "lib/sortfilterproxymodel/RoleSorter.h"

#include "lib/sortfilterproxymodel/SortFilterProxyModel.h"

#include <cmath>

namespace qqsfpm {

namespace {

// Numbers held as numbers (not as text, not booleans).
bool IsNumberType(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong: return true;
    default: return false;
    }
}

bool IsUnsigned(const QVariant &value)
{
    const int type = value.typeId();
    return type == QMetaType::UInt || type == QMetaType::ULongLong || type == QMetaType::UShort
           || type == QMetaType::ULong;
}

bool IsFloatingPoint(const QVariant &value)
{
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

} // namespace

bool RoleSorter::isNumber(const QVariant &value)
{
    return IsNumberType(value);
}

bool RoleSorter::compareNumbers(const QVariant &left, const QVariant &right, int *order)
{
    // One floating-point side is enough to compare both as doubles: Int 2 against Double 2.5
    // becomes 2.0 against 2.5 and gives -1.
    if (IsFloatingPoint(left) || IsFloatingPoint(right)) {
        const double l = left.toDouble();
        const double r = right.toDouble();
        // Tested before comparing, because < and > are both false for NaN and would give 0 as if
        // the values were equal. *order is left untouched here.
        if (std::isnan(l) || std::isnan(r))
            return false;
        *order = l < r ? -1 : (l > r ? 1 : 0);
        return true;
    }
    const bool leftUnsigned = IsUnsigned(left);
    const bool rightUnsigned = IsUnsigned(right);
    // Read as unsigned so that values above the signed 64-bit maximum keep their size.
    if (leftUnsigned && rightUnsigned) {
        const qulonglong l = left.toULongLong();
        const qulonglong r = right.toULongLong();
        *order = l < r ? -1 : (l > r ? 1 : 0);
        return true;
    }
    if (!leftUnsigned && !rightUnsigned) {
        const qlonglong l = left.toLongLong();
        const qlonglong r = right.toLongLong();
        *order = l < r ? -1 : (l > r ? 1 : 0);
        return true;
    }
    // One signed, one unsigned: a negative signed value is the smaller one.
    const qlonglong signedValue = leftUnsigned ? right.toLongLong() : left.toLongLong();
    const qulonglong unsignedValue = leftUnsigned ? left.toULongLong() : right.toULongLong();
    // Holds where the signed value stands against the unsigned one, so it is negated below when
    // the unsigned value is on the left: left 5u and right -1 give signedOrder -1 and *order 1.
    // The sign is tested before the cast, which would turn -1 into the largest unsigned value.
    int signedOrder;
    if (signedValue < 0)
        signedOrder = -1;
    else
        signedOrder = static_cast<qulonglong>(signedValue) < unsignedValue
                          ? -1
                          : (static_cast<qulonglong>(signedValue) > unsignedValue ? 1 : 0);
    *order = leftUnsigned ? -signedOrder : signedOrder;
    return true;
}

RoleSorter::RoleSorter(QObject *parent) : Sorter(parent) {}

QString RoleSorter::roleName() const
{
    return m_roleName;
}

void RoleSorter::setRoleName(const QString &roleName)
{
    if (m_roleName == roleName)
        return;
    m_roleName = roleName;
    Q_EMIT roleNameChanged();
    invalidate();
}

QString RoleSorter::subKey() const
{
    return m_subKey;
}

void RoleSorter::setSubKey(const QString &subKey)
{
    if (m_subKey == subKey)
        return;
    m_subKey = subKey;
    Q_EMIT subKeyChanged();
    invalidate();
}

int RoleSorter::compareVariants(const QVariant &left, const QVariant &right)
{
    // Texts are ordered ignoring case, so that "alpha" comes before "Zone".
    if (left.typeId() == QMetaType::QString && right.typeId() == QMetaType::QString) {
        const int order = QString::compare(left.toString(), right.toString(), Qt::CaseInsensitive);
        // QString::compare promises just the sign of its result, so it is reduced to -1, 0 or 1.
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    // Numbers by value also across signed and unsigned types, where QVariant's comparison would
    // read a negative number as a huge unsigned one.
    int numberOrder = 0;
    // With a NaN compareNumbers returns false, and the pair goes on to QVariant::compare, which
    // finds it unordered, so the result is 0.
    if (isNumber(left) && isNumber(right) && compareNumbers(left, right, &numberOrder))
        return numberOrder;
    // Qt 6 has no QVariant ordering operator; the partial ordering says "unordered" for values of
    // unrelated types and for invalid values.
    const QPartialOrdering order = QVariant::compare(left, right);
    if (order == QPartialOrdering::Less)
        return -1;
    if (order == QPartialOrdering::Greater)
        return 1;
    return 0;
}

QPair<QVariant, QVariant> RoleSorter::sourceData(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                                                 const SortFilterProxyModel &proxyModel) const
{
    const int role = proxyModel.roleForName(m_roleName);
    // Both values stay invalid here, which compareVariants turns into 0.
    if (role < 0)
        return {};
    QVariant left = sourceLeft.data(role);
    QVariant right = sourceRight.data(role);
    if (!m_subKey.isEmpty()) {
        left = SortFilterProxyModel::subKeyValue(left, m_subKey);
        right = SortFilterProxyModel::subKeyValue(right, m_subKey);
    }
    return {left, right};
}

int RoleSorter::compare(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                        const SortFilterProxyModel &proxyModel) const
{
    const QPair<QVariant, QVariant> values = sourceData(sourceLeft, sourceRight, proxyModel);
    return compareVariants(values.first, values.second);
}

bool RoleSorter::readsRole(int role, const SortFilterProxyModel &proxyModel) const
{
    const int own = proxyModel.roleForName(m_roleName);
    // An unresolved name answers true, so the proxy has the change filtered and sorted in full
    // instead of just passing it on.
    return own < 0 || own == role;
}

} // namespace qqsfpm
