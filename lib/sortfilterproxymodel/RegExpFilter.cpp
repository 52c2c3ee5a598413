/*
 * Searches a row's role text for a regular expression. The pattern and the case setting are
 * compiled together into m_expression whenever either changes, and filterRow only runs the
 * compiled result.
 */
#include "lib/sortfilterproxymodel/RegExpFilter.h"

namespace qqsfpm {

RegExpFilter::RegExpFilter(QObject *parent) : RoleFilter(parent) {}

QString RegExpFilter::pattern() const
{
    return m_pattern;
}

void RegExpFilter::setPattern(const QString &pattern)
{
    if (m_pattern == pattern)
        return;
    m_pattern = pattern;
    // Rebuilt before the signals go out, because a listener may filter rows at once and would
    // otherwise match with the old expression.
    updateExpression();
    Q_EMIT patternChanged();
    invalidate();
}

Qt::CaseSensitivity RegExpFilter::caseSensitivity() const
{
    return m_caseSensitivity;
}

void RegExpFilter::setCaseSensitivity(Qt::CaseSensitivity caseSensitivity)
{
    if (m_caseSensitivity == caseSensitivity)
        return;
    m_caseSensitivity = caseSensitivity;
    updateExpression();
    Q_EMIT caseSensitivityChanged();
    invalidate();
}

void RegExpFilter::updateExpression()
{
    QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption;
    if (m_caseSensitivity == Qt::CaseInsensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    m_expression = QRegularExpression(m_pattern, options);
    // Compile now rather than on the first row, so that filtering a long list costs one compile.
    m_expression.optimize();
}

bool RegExpFilter::filterRow(const QModelIndex &sourceIndex, const SortFilterProxyModel &proxyModel) const
{
    if (m_pattern.isEmpty())
        return true;
    if (!m_expression.isValid())
        return false;
    // The match is not anchored: "ab" is found in "cabin". Patterns that must cover the whole text
    // need their own ^ and $.
    return m_expression.match(sourceData(sourceIndex, proxyModel).toString()).hasMatch();
}

} // namespace qqsfpm
