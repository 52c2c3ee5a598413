#include "core/qml/DeviceLiveData.h"

#include "lib/valuecompare/ValueCompare.h"

#include <QDebug>
#include <QHash>
#include <QSet>
#include <QtCore/private/qmetaobjectbuilder_p.h>
#include <QtCore/private/qobject_p.h>

#include <map>
#include <mutex>
#include <vector>

namespace Orvo {

// The properties that the objects of one vault share: their names, the index of each name and the
// meta-object that QML reads them through. Made once per list of names and never freed, because QML
// keeps its property caches by meta-object address for the life of the process.
class LiveDataLayout
{
public:
    explicit LiveDataLayout(const QStringList &names);

    QStringList names;
    QHash<QString, int> indexByName;
    QMetaObject *meta = nullptr;
    // The object that meta is part of, as allocated.
    const QAbstractDynamicMetaObject *metaObject = nullptr;
    int propertyOffset = 0;
    int methodOffset = 0;
};

namespace {

// A meta-object flagged dynamic must be a QAbstractDynamicMetaObject: Qt asks it to create a property
// that a look-up by name does not find. This one creates none. Its meta-object data is that of the
// builder's result, which it keeps.
struct LayoutMetaObject final : public QAbstractDynamicMetaObject
{
    explicit LayoutMetaObject(QMetaObject *built) : m_built(built) { *static_cast<QMetaObject *>(this) = *built; }
    int createProperty(const char *, const char *) override { return -1; }

    QMetaObject *const m_built;
};

std::mutex s_layoutMutex;

// Held for the life of the process (see LiveDataLayout).
std::map<QStringList, const LiveDataLayout *> &Layouts()
{
    static auto *layouts = new std::map<QStringList, const LiveDataLayout *>();
    return *layouts;
}

// The layout of exactly these names, in this order.
const LiveDataLayout *ExactLayout(const QStringList &names)
{
    std::lock_guard<std::mutex> lock(s_layoutMutex);
    auto &layouts = Layouts();
    const auto it = layouts.find(names);
    if (it != layouts.end())
        return it->second;
    const LiveDataLayout *layout = new LiveDataLayout(names);
    layouts.emplace(names, layout);
    return layout;
}

void WarnRefusedName(const QString &key)
{
    qWarning() << "Creating property with name" << key << "is not permitted, conflicts with internal symbols.";
}

} // namespace

LiveDataLayout::LiveDataLayout(const QStringList &list) : names(list)
{
    indexByName.reserve(names.size());
    for (int i = 0; i < names.size(); ++i)
        indexByName.insert(names.at(i), i);
    // One notify signal per property, then the properties, each a QVariant that QML may write. The
    // signals have names no property can clash with.
    QMetaObjectBuilder builder;
    builder.setClassName(DeviceLiveData::staticMetaObject.className());
    builder.setSuperClass(&DeviceLiveData::staticMetaObject);
    builder.setFlags(DynamicMetaObject);
    for (int i = 0; i < names.size(); ++i)
        builder.addSignal("__" + QByteArray::number(i) + "()");
    for (int i = 0; i < names.size(); ++i) {
        QMetaPropertyBuilder property =
            builder.addProperty(names.at(i).toUtf8(), "QVariant", QMetaType::fromType<QVariant>(), i);
        property.setReadable(true);
        property.setWritable(true);
        property.setScriptable(true);
    }
    auto *layoutMeta = new LayoutMetaObject(builder.toMetaObject());
    metaObject = layoutMeta;
    meta = layoutMeta;
    propertyOffset = meta->propertyOffset();
    methodOffset = meta->methodOffset();
}

// The object's values, and the hook through which Qt and QML reach its properties. Installed as the
// object's dynamic meta-object data; Qt deletes it after the object's own destructor has run.
struct DeviceLiveData::State_t final : public QDynamicMetaObjectData
{
    const LiveDataLayout *layout = nullptr;
    // Cleared when the object's destructor runs: writes stop, reads go on until Qt deletes the hook.
    DeviceLiveData *owner = nullptr;
    std::vector<QVariant> values;
    // 1 for each property the object was given.
    std::vector<char> given;
    // The given properties in the order they were first given.
    std::vector<int> order;

    void SetLayout(const LiveDataLayout *pLayout)
    {
        layout = pLayout;
        values.resize(size_t(layout->names.size()));
        given.resize(size_t(layout->names.size()), 0);
    }

    QMetaObject *toDynamicMetaObject(QObject *) override { return layout->meta; }

    int metaCall(QObject *object, QMetaObject::Call call, int id, void **arguments) override
    {
        switch (call) {
        case QMetaObject::ReadProperty:
        case QMetaObject::WriteProperty:
        case QMetaObject::ResetProperty:
        case QMetaObject::RegisterPropertyMetaType:
        case QMetaObject::BindableProperty:
            if (id >= layout->propertyOffset) {
                const int index = id - layout->propertyOffset;
                if (index >= int(values.size()))
                    return id - int(values.size());
                if (call == QMetaObject::ReadProperty)
                    *static_cast<QVariant *>(arguments[0]) = values[size_t(index)];
                else if (call == QMetaObject::WriteProperty && owner)
                    owner->WriteFromQml(index, *static_cast<const QVariant *>(arguments[0]));
                else if (call == QMetaObject::RegisterPropertyMetaType)
                    *static_cast<int *>(arguments[0]) = -1;
                return -1;
            }
            break;
        case QMetaObject::InvokeMetaMethod:
            if (id >= layout->methodOffset) {
                // The notify signals, invoked by name.
                QMetaObject::activate(object, layout->meta, id - layout->methodOffset, arguments);
                return -1;
            }
            break;
        default: break;
        }
        return object->qt_metacall(call, id, arguments);
    }
};

const QString DeviceLiveData::s_szKeyName = QStringLiteral("dataVaultId");

DeviceLiveData::DeviceLiveData(const QString &szKey, QObject *parent) : DeviceLiveData(szKey, nullptr, parent) {}

DeviceLiveData::DeviceLiveData(const QString &szKey, const LiveDataLayout *pLayout, QObject *parent)
    : QObject(parent), m_szKeyName(s_szKeyName), m_szKey(szKey), m_pState(new State_t)
{
    m_pState->owner = this;
    m_pState->SetLayout(pLayout ? pLayout : LayoutFor({}));
    QObjectPrivate::get(this)->metaObject = m_pState;
    // "dataVaultId" is the first property of every layout.
    SetValueAt(0, m_szKey);
}

DeviceLiveData::~DeviceLiveData()
{
    m_pState->owner = nullptr;
}

const LiveDataLayout *DeviceLiveData::LayoutFor(const QStringList &names)
{
    QStringList list{s_szKeyName};
    list.reserve(names.size() + 1);
    QSet<QString> seen{s_szKeyName};
    for (const QString &name : names) {
        if (IsReservedName(name) || seen.contains(name))
            continue;
        seen.insert(name);
        list << name;
    }
    return ExactLayout(list);
}

int DeviceLiveData::IndexIn(const LiveDataLayout *pLayout, const QString &name)
{
    return pLayout ? pLayout->indexByName.value(name, -1) : -1;
}

bool DeviceLiveData::IsReservedName(const QString &name)
{
    return name == QLatin1String("keys") || name == QLatin1String("valueChanged") || name == QLatin1String("QObject")
           || name == QLatin1String("destroyed") || name == QLatin1String("deleteLater");
}

QString DeviceLiveData::GetUuid() const
{
    return m_szKey;
}

bool DeviceLiveData::IsActive() const
{
    return m_iUseCount > 0;
}

int DeviceLiveData::GetUseCount() const
{
    return m_iUseCount;
}

void DeviceLiveData::CheckOut()
{
    ++m_iUseCount;
}

void DeviceLiveData::CheckIn()
{
    if (m_iUseCount <= 0) {
        qWarning() << QStringLiteral("Attempting to check-in an inactive live data model.") << ": " << m_szKey;
        m_iUseCount = 0;
        return;
    }
    --m_iUseCount;
}

void DeviceLiveData::Clear()
{
    // Index 0 is "dataVaultId".
    for (const int index : m_pState->order) {
        if (index != 0)
            Assign(index, QVariant());
    }
}

void DeviceLiveData::Assign(int index, const QVariant &value)
{
    State_t &state = *m_pState;
    const size_t slot = size_t(index);
    if (!state.given[slot]) {
        state.given[slot] = 1;
        state.order.push_back(index);
    } else if (Utils::IsSameValue(state.values[slot], value)) {
        return;
    }
    // A property given for the first time notifies too when it gets a value: a binding that read it
    // as undefined before follows.
    if (!Utils::IsValidValue(value) && !Utils::IsValidValue(state.values[slot]))
        return;
    Utils::AssignValue(state.values[slot], value);
    QMetaObject::activate(this, state.layout->meta, index, nullptr);
}

void DeviceLiveData::SetValueAt(int index, const QVariant &value)
{
    if (index < 0 || index >= int(m_pState->values.size()))
        return;
    Assign(index, value);
}

int DeviceLiveData::IndexForInsert(const QString &key)
{
    const int index = IndexIn(m_pState->layout, key);
    if (index >= 0)
        return index;
    // A name outside the layout: the object moves to the layout with that name added at the end,
    // where every index it had stays.
    QStringList names = m_pState->layout->names;
    names << key;
    m_pState->SetLayout(ExactLayout(names));
    return int(names.size()) - 1;
}

void DeviceLiveData::insert(const QString &key, const QVariant &value)
{
    if (IsReservedName(key)) {
        WarnRefusedName(key);
        return;
    }
    Assign(IndexForInsert(key), value);
}

void DeviceLiveData::insert(const QVariantHash &values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (IsReservedName(it.key())) {
            WarnRefusedName(it.key());
            return;
        }
    }
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        Assign(IndexForInsert(it.key()), it.value());
}

QVariant DeviceLiveData::value(const QString &key) const
{
    const int index = IndexIn(m_pState->layout, key);
    return index >= 0 ? m_pState->values[size_t(index)] : QVariant();
}

bool DeviceLiveData::contains(const QString &key) const
{
    const int index = IndexIn(m_pState->layout, key);
    return index >= 0 && m_pState->given[size_t(index)];
}

QStringList DeviceLiveData::keys() const
{
    QStringList names;
    names.reserve(qsizetype(m_pState->order.size()));
    for (const int index : m_pState->order)
        names << m_pState->layout->names.at(index);
    return names;
}

int DeviceLiveData::count() const
{
    return int(m_pState->order.size());
}

void DeviceLiveData::clear(const QString &key)
{
    // A refused name is no property to clear, as in QQmlPropertyMap.
    if (IsReservedName(key))
        return;
    Assign(IndexForInsert(key), QVariant());
}

QVariant DeviceLiveData::updateValue(const QString &, const QVariant &input)
{
    return input;
}

void DeviceLiveData::WriteFromQml(int index, const QVariant &value)
{
    State_t &state = *m_pState;
    const size_t slot = size_t(index);
    if (state.given[slot] && Utils::IsSameValue(state.values[slot], value))
        return;
    const QString key = state.layout->names.at(index);
    const QVariant accepted = updateValue(key, value);
    Assign(index, accepted);
    emit valueChanged(key, accepted);
}

} // namespace Orvo
