/*
 * Turns JSON nulls into invalid variants, either during the conversion (FromJson) or afterwards in
 * data that is already a variant (WithoutJsonNulls). The second way searches first and copies only
 * what holds a null; an open NullFreeScope switches it off for its thread through a shared
 * counter.
 */
#include "core/Hydrator.h"

#include <algorithm>

#include <QJsonArray>
#include <QJsonObject>
#include <QVariantList>
#include <QVariantMap>

namespace Orvo {

namespace {

// The null-free scopes open on this thread.
thread_local int t_nNullFreeScopes = 0;

// Reads maps and lists in place through constData and stops at the first null found. Other
// container types are not searched.
bool HoldsJsonNull(const QVariant &data)
{
    switch (data.typeId()) {
    case QMetaType::Nullptr: return true;
    case QMetaType::QVariantMap: {
        const QVariantMap &map = *static_cast<const QVariantMap *>(data.constData());
        return std::any_of(map.cbegin(), map.cend(), HoldsJsonNull);
    }
    case QMetaType::QVariantList: {
        const QVariantList &list = *static_cast<const QVariantList *>(data.constData());
        return std::any_of(list.cbegin(), list.cend(), HoldsJsonNull);
    }
    default: return false;
    }
}

} // namespace

QVariant Hydrator::FromJson(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null: return QVariant();
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        QVariantMap map;
        // Keys with a null stay in the map: {"a": null, "b": [1, null]} gives "a" as an invalid
        // variant and "b" as a list of two elements.
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            map.insert(it.key(), FromJson(it.value()));
        return QVariant(map);
    }
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        QVariantList list;
        list.reserve(array.size());
        for (const QJsonValue &element : array)
            list.append(FromJson(element));
        return QVariant(list);
    }
    default: return value.toVariant();
    }
}

Hydrator::NullFreeScope::NullFreeScope()
{
    // A count, not a flag, so that scopes can nest: when an inner one ends, 2 becomes 1 and the
    // outer one still holds.
    ++t_nNullFreeScopes;
}

Hydrator::NullFreeScope::~NullFreeScope()
{
    --t_nNullFreeScopes;
}

QVariant Hydrator::WithoutJsonNulls(const QVariant &data)
{
    // Copying every map and list of a large session costs more than looking for a null first.
    if (t_nNullFreeScopes > 0 || !HoldsJsonNull(data))
        return data;
    switch (data.typeId()) {
    case QMetaType::Nullptr: return QVariant();
    case QMetaType::QVariantMap: {
        QVariantMap map = data.toMap();
        // Each value is searched again on its own, so a branch without a null stays shared with
        // the input.
        for (auto it = map.begin(); it != map.end(); ++it)
            it.value() = WithoutJsonNulls(it.value());
        return QVariant(map);
    }
    case QMetaType::QVariantList: {
        QVariantList list = data.toList();
        for (QVariant &element : list)
            element = WithoutJsonNulls(element);
        return QVariant(list);
    }
    default: return data;
    }
}

} // namespace Orvo
