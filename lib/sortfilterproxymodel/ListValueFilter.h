#pragma once

#include "lib/sortfilterproxymodel/RoleFilter.h"

#include <QString>
#include <QVariant>

namespace qqsfpm {

// Keeps the rows whose role value (or its sub-key entry) is a list that holds `value`, each
// element compared with it as text (a channel's list of scene uuids holding the scene shown). A
// row whose role is missing or holds no list is not kept; while `value` is not set every row is.
// Filtering reads the one role of each row in C++, with the value's text taken once per change of
// `value`, so that a pass over many rows costs no script. GUI thread, like its proxy; owned by
// whatever holds it in QML.
class ListValueFilter : public qqsfpm::RoleFilter
{
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged)

public:
    explicit ListValueFilter(QObject *parent = nullptr);

    QVariant value() const;
    void setValue(const QVariant &value);

Q_SIGNALS:
    void valueChanged();

protected:
    bool filterRow(const QModelIndex &sourceIndex, const SortFilterProxyModel &proxyModel) const override;

private:
    QVariant m_value;
    QString m_text;
};

} // namespace qqsfpm
