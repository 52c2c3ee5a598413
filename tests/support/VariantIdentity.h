#pragma once

// Identity of values for the tests that check that a faster path gives exactly what the plain one
// gave: stricter than the project's value equality, which treats "5" and 5 alike.

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <cstring>

namespace TestSupport {

// Equal in every respect: type, order of keys, bits of a number, null or empty text, and so on
// into nested maps and lists.
inline bool Identical(const QVariant &a, const QVariant &b)
{
    if (a.typeId() != b.typeId())
        return false;
    switch (a.typeId()) {
    case QMetaType::UnknownType: return true;
    case QMetaType::Double: return std::memcmp(a.constData(), b.constData(), sizeof(double)) == 0;
    case QMetaType::QString: {
        const QString sA = a.toString();
        const QString sB = b.toString();
        return sA == sB && sA.isNull() == sB.isNull();
    }
    case QMetaType::QVariantMap: {
        const QVariantMap mA = a.toMap();
        const QVariantMap mB = b.toMap();
        if (mA.size() != mB.size())
            return false;
        for (auto itA = mA.cbegin(), itB = mB.cbegin(); itA != mA.cend(); ++itA, ++itB) {
            if (itA.key() != itB.key() || !Identical(itA.value(), itB.value()))
                return false;
        }
        return true;
    }
    case QMetaType::QVariantList: {
        const QVariantList lA = a.toList();
        const QVariantList lB = b.toList();
        if (lA.size() != lB.size())
            return false;
        for (qsizetype i = 0; i < lA.size(); ++i) {
            if (!Identical(lA.at(i), lB.at(i)))
                return false;
        }
        return true;
    }
    default: return a == b;
    }
}

} // namespace TestSupport
