/*
 * Follows a dotted path from an object to a value, whatever mix of objects, script values, maps
 * and lists lies between. ReadProperty feeds the result of each step into Member, which picks the
 * lookup by the type of the value in hand. Text then gives the form in which two values can be
 * compared.
 */
#include "tools/screenshot/PropertyPath.h"

#include <QAbstractItemModel>
#include <QJSValue>
#include <QMetaProperty>
#include <QObject>
#include <QVariantHash>
#include <QVariantList>
#include <QVariantMap>

namespace Orvo::Screenshot {

namespace {

bool IsQObject(const QVariant &value)
{
    // The flag belongs to the type, not the value: pointers to derived classes pass, and so does a
    // null pointer, which Member has to refuse itself.
    return value.metaType().flags().testFlag(QMetaType::PointerToQObject);
}

// One member of a value (see ReadProperty).
bool Member(const QVariant &value, const QString &sName, QVariant &member, QString &sError)
{
    if (IsQObject(value)) {
        const QObject *pObject = value.value<QObject *>();
        if (!pObject) {
            sError = QStringLiteral("no object to read \"%1\" of").arg(sName);
            return false;
        }
        const QByteArray name = sName.toUtf8();
        // Existence is checked first because property() returns an invalid value for an unknown
        // name, which would look like a property that is merely unset.
        if (pObject->metaObject()->indexOfProperty(name.constData()) >= 0
            || pObject->dynamicPropertyNames().contains(name)) {
            member = pObject->property(name.constData());
            return true;
        }
        if (const auto *pModel = qobject_cast<const QAbstractItemModel *>(pObject); pModel && sName == "count") {
            member = pModel->rowCount();
            return true;
        }
        sError = QStringLiteral("%1 has no property \"%2\"")
                     .arg(QString::fromLatin1(pObject->metaObject()->className()), sName);
        return false;
    }
    if (value.metaType() == QMetaType::fromType<QJSValue>()) {
        const QJSValue script = value.value<QJSValue>();
        if (!script.isObject() || !script.hasProperty(sName)) {
            sError = QStringLiteral("the script value %1 has no \"%2\"").arg(script.toString(), sName);
            return false;
        }
        const QJSValue scriptMember = script.property(sName);
        // An object wrapped in a script value is unwrapped, so that the next step reads it through
        // its meta-object. Other members stay script values, including nested arrays and objects.
        member = scriptMember.isQObject() ? QVariant::fromValue(scriptMember.toQObject())
                                          : QVariant::fromValue(scriptMember);
        return true;
    }
    if (value.metaType().id() == QMetaType::QVariantHash) {
        const QVariantHash hash = value.toHash();
        if (!hash.contains(sName)) {
            sError = QStringLiteral("the map has no key \"%1\"").arg(sName);
            return false;
        }
        member = hash.value(sName);
        return true;
    }
    if (value.metaType().id() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        if (!map.contains(sName)) {
            sError = QStringLiteral("the map has no key \"%1\"").arg(sName);
            return false;
        }
        member = map.value(sName);
        return true;
    }
    // A text is kept out, so "length" of a string is an error. In a list of 3, "0" to "2" are
    // elements, while "3" and "-1" fail.
    if (value.canConvert<QVariantList>() && value.metaType().id() != QMetaType::QString) {
        const QVariantList list = value.toList();
        if (sName == QLatin1String("length") || sName == QLatin1String("count")) {
            member = list.size();
            return true;
        }
        bool fIndex = false;
        const int nIndex = sName.toInt(&fIndex);
        if (fIndex && nIndex >= 0 && nIndex < list.size()) {
            member = list.at(nIndex);
            return true;
        }
        sError = QStringLiteral("the list of %1 has no \"%2\"").arg(list.size()).arg(sName);
        return false;
    }
    sError = QStringLiteral("the value %1 has no \"%2\"").arg(value.toString(), sName);
    return false;
}

} // namespace

bool ReadProperty(const QObject *pObject, const QString &sPath, QVariant &value, QString &sError)
{
    if (sPath.isEmpty()) {
        sError = QStringLiteral("no property named");
        return false;
    }
    QVariant current = QVariant::fromValue(const_cast<QObject *>(pObject));
    // Splitting at every dot means a map key that contains a dot cannot be reached. For
    // "model.count" the first step gives the model and the second its count. The caller's value is
    // written only after the last step succeeds.
    for (const QString &sName : sPath.split(QLatin1Char('.'))) {
        QVariant member;
        if (!Member(current, sName, member, sError))
            return false;
        current = member;
    }
    value = current;
    return true;
}

QString Text(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        return value.value<QJSValue>().toString();
    // A value without a text conversion gives an empty text, so it equals an empty filter value.
    return value.toString();
}

} // namespace Orvo::Screenshot
