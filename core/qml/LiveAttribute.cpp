#include "core/qml/LiveAttribute.h"

#include "lib/valuecompare/ValueCompare.h"

#include <QJSEngine>
#include <QJSValue>

namespace Orvo {

namespace {

// What QML makes of a variant, as far as its strict equality can tell: undefined, null, a boolean, a
// number, a text, a wrapped QObject (the same wrapper for the same object), or an object that the
// conversion makes anew (lists, maps, dates, byte arrays and every other type), which equals nothing.
struct QmlValue_t
{
    enum Kind
    {
        Undefined,
        Null,
        Boolean,
        Number,
        Text,
        Object,
        NewObject
    } kind = Undefined;
    bool boolean = false;
    double number = 0;
    QString text;
    const QObject *object = nullptr;
};

QmlValue_t FromScript(const QJSValue &script)
{
    QmlValue_t result;
    if (script.isUndefined()) {
        result.kind = QmlValue_t::Undefined;
    } else if (script.isNull()) {
        result.kind = QmlValue_t::Null;
    } else if (script.isBool()) {
        result.kind = QmlValue_t::Boolean;
        result.boolean = script.toBool();
    } else if (script.isNumber()) {
        result.kind = QmlValue_t::Number;
        result.number = script.toNumber();
    } else if (script.isString()) {
        result.kind = QmlValue_t::Text;
        result.text = script.toString();
    } else if (script.isQObject()) {
        result.kind = script.toQObject() ? QmlValue_t::Object : QmlValue_t::Null;
        result.object = script.toQObject();
    } else {
        // A script object held in a variant is the same object on each read, but nothing in an
        // attribute map holds one: taken as one that equals nothing.
        result.kind = QmlValue_t::NewObject;
    }
    return result;
}

QmlValue_t FromVariant(const QVariant &value)
{
    QmlValue_t result;
    const QMetaType type = value.metaType();
    switch (type.id()) {
    case QMetaType::UnknownType:
    case QMetaType::Void: result.kind = QmlValue_t::Undefined; return result;
    case QMetaType::Nullptr: result.kind = QmlValue_t::Null; return result;
    case QMetaType::Bool:
        result.kind = QmlValue_t::Boolean;
        result.boolean = value.toBool();
        return result;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        // QML holds every number as a double.
        result.kind = QmlValue_t::Number;
        result.number = value.toDouble();
        return result;
    case QMetaType::QString:
        result.kind = QmlValue_t::Text;
        result.text = value.toString();
        return result;
    default: break;
    }
    if (type == QMetaType::fromType<QJSValue>())
        return FromScript(value.value<QJSValue>());
    if (type.flags().testFlag(QMetaType::PointerToQObject)) {
        const QObject *object = value.value<QObject *>();
        result.kind = object ? QmlValue_t::Object : QmlValue_t::Null;
        result.object = object;
        return result;
    }
    result.kind = QmlValue_t::NewObject;
    return result;
}

} // namespace

LiveAttribute::LiveAttribute(const QVariantMap &map) : m_map(map)
{
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
    Derive();
}

LiveAttribute::~LiveAttribute() = default;

void LiveAttribute::SetMap(const QVariantMap &map)
{
    // The live object gives a map only when it differs from the one before: no comparison here.
    m_map = map;
    Derive();
}

void LiveAttribute::Derive()
{
    static const QString s_szConfig = QStringLiteral("config");
    const QmlValue_t type = FromVariant(attributeType());
    m_fConfig = type.kind == QmlValue_t::Text && type.text == s_szConfig;
    const QVariant requested = requestedValue();
    m_fRequestPending = IsValidInQml(requested) && DifferStrictlyInQml(requested, value());
}

bool LiveAttribute::IsValidInQml(const QVariant &value)
{
    const QmlValue_t::Kind kind = FromVariant(value).kind;
    return kind != QmlValue_t::Undefined && kind != QmlValue_t::Null;
}

bool LiveAttribute::DifferStrictlyInQml(const QVariant &left, const QVariant &right)
{
    const QmlValue_t l = FromVariant(left);
    const QmlValue_t r = FromVariant(right);
    if (l.kind != r.kind)
        return true;
    switch (l.kind) {
    case QmlValue_t::Undefined:
    case QmlValue_t::Null: return false;
    case QmlValue_t::Boolean: return l.boolean != r.boolean;
    // Not a number differs from everything, itself included.
    case QmlValue_t::Number: return !(l.number == r.number);
    case QmlValue_t::Text: return l.text != r.text;
    case QmlValue_t::Object: return l.object != r.object;
    case QmlValue_t::NewObject: return true;
    }
    return true;
}

} // namespace Orvo
