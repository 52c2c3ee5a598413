#pragma once

#include <QJsonValue>
#include <QVariant>

namespace Orvo {

// The persistence interface of stores and inventories. The application store keeps plain pointers to
// it, keyed by store id, and saves and loads every registered object through it.
//
// Objects are never deleted through this interface, so the destructor is protected and not virtual.
class Hydrator
{
public:
    // Replaces the persisted state by the data.
    virtual bool Rehydrate(const QVariant &data) = 0;
    // The persisted state.
    virtual QVariant Dehydrate() const = 0;
    // Back to the state of a new session.
    virtual void Clean() = 0;

protected:
    // Stored data as the attribute trees expect it. A session read from JSON carries every empty
    // sub-item as a JSON null, which arrives as a valid QVariant holding nullptr; the trees would take
    // it as a value (an empty "lengthMax" would read as 0 and cut every text to nothing). Such values
    // become invalid variants again, in maps and lists at any depth. Data without such a value is
    // returned as it is, shared rather than copied.
    static QVariant WithoutJsonNulls(const QVariant &data);

public:
    // A JSON value as QJsonValue::toVariant gives it, but with every null, at any depth, an invalid
    // variant: the form WithoutJsonNulls makes of it, in one pass.
    static QVariant FromJson(const QJsonValue &value);

    // While one exists on a thread, WithoutJsonNulls on that thread returns the data as it is, without
    // looking for a null: for a loader whose data comes from Json::Read or FromJson, which give every
    // JSON null as an invalid variant already (a large session would be searched value by value, once
    // per store and inventory). Lives on the stack of one thread.
    class NullFreeScope
    {
    public:
        NullFreeScope();
        ~NullFreeScope();
        NullFreeScope(const NullFreeScope &) = delete;
        NullFreeScope &operator=(const NullFreeScope &) = delete;
    };

protected:
    Hydrator() = default;
    Hydrator(const Hydrator &) = default;
    Hydrator &operator=(const Hydrator &) = default;
    ~Hydrator() = default;
};

} // namespace Orvo
