/*
 * Tests whether the list in a row's role contains a given value, comparing as text. setValue
 * stores the value with its text form, and filterRow fetches the row's data through
 * RoleFilter::sourceData and searches it.
 */
#include "lib/sortfilterproxymodel/ListValueFilter.h"

#include <QVariantList>

namespace qqsfpm {

ListValueFilter::ListValueFilter(QObject *parent) : RoleFilter(parent) {}

QVariant ListValueFilter::value() const
{
    return m_value;
}

void ListValueFilter::setValue(const QVariant &value)
{
    // Compares validity first, then text: going from 5 to "5" is no change, while going from unset
    // to an empty string is one.
    if (m_value.isValid() == value.isValid() && (!value.isValid() || m_value.toString() == value.toString()))
        return;
    m_value = value;
    m_text = value.toString();
    Q_EMIT valueChanged();
    invalidate();
}

bool ListValueFilter::filterRow(const QModelIndex &sourceIndex, const SortFilterProxyModel &proxyModel) const
{
    if (!m_value.isValid())
        return true;
    const QVariant data = sourceData(sourceIndex, proxyModel);
    // A string list can be searched directly, without wrapping each element in a QVariant.
    if (data.typeId() == QMetaType::QStringList)
        return data.toStringList().contains(m_text);
    // A text is no list here, whatever it converts to.
    if (data.typeId() == QMetaType::QString || !data.canConvert<QVariantList>())
        return false;
    const QVariantList elements = data.toList();
    for (const QVariant &element : elements) {
        if (element.toString() == m_text)
            return true;
    }
    return false;
}

} // namespace qqsfpm
