#pragma once

#include "lib/sortfilterproxymodel/RoleFilter.h"

namespace qqsfpm {

// Keeps the rows whose role value (or its sub-key entry) equals `value`. Values are equal by the
// project's value rule: strings, booleans and numbers never equal one another, numbers compare by
// value across their types. While `value` is not set every row passes.
class ValueFilter : public qqsfpm::RoleFilter
{
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged)

public:
    explicit ValueFilter(QObject *parent = nullptr);

    QVariant value() const;
    void setValue(const QVariant &value);

Q_SIGNALS:
    void valueChanged();

protected:
    bool filterRow(const QModelIndex &sourceIndex, const SortFilterProxyModel &proxyModel) const override;

private:
    QVariant m_value;
};

} // namespace qqsfpm
