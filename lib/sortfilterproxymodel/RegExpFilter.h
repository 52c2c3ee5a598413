#pragma once

#include "lib/sortfilterproxymodel/RoleFilter.h"

#include <QRegularExpression>

namespace qqsfpm {

// Keeps the rows whose role value (or its sub-key entry), as text, contains a match of `pattern`.
// An empty pattern keeps every row; a pattern that is not a valid regular expression keeps none
// until it is mended.
class RegExpFilter : public qqsfpm::RoleFilter
{
    Q_OBJECT
    Q_PROPERTY(QString pattern READ pattern WRITE setPattern NOTIFY patternChanged)
    Q_PROPERTY(
        Qt::CaseSensitivity caseSensitivity READ caseSensitivity WRITE setCaseSensitivity NOTIFY caseSensitivityChanged)

public:
    explicit RegExpFilter(QObject *parent = nullptr);

    QString pattern() const;
    void setPattern(const QString &pattern);

    Qt::CaseSensitivity caseSensitivity() const;
    void setCaseSensitivity(Qt::CaseSensitivity caseSensitivity);

Q_SIGNALS:
    void patternChanged();
    void caseSensitivityChanged();

protected:
    bool filterRow(const QModelIndex &sourceIndex, const SortFilterProxyModel &proxyModel) const override;

private:
    void updateExpression();

    QString m_pattern;
    Qt::CaseSensitivity m_caseSensitivity = Qt::CaseSensitive;
    QRegularExpression m_expression;
};

} // namespace qqsfpm
