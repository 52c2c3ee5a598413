#pragma once

#include "lib/sortfilterproxymodel/Filter.h"

#include <QQmlScriptString>

#include <vector>

class QAbstractItemModel;
class QQmlContext;
class QQmlExpression;

namespace qqsfpm {

// Keeps the rows for which a JavaScript expression is true.
//
// The expression runs once per row in a context that holds each of the row's roles under its
// name, `index` (the source row) and `model` (an object with every role and `index`); the filter
// itself is the scope, so properties declared on the filter in QML are visible by name. An
// expression that throws keeps no row and is reported as a warning.
//
// When a property that the expression read for any row changes (one of the filter's own, a
// singleton's, an object's of the document), the proxy filters again; all such changes within one
// pass of the event loop give one re-filter, on the next pass.
class ExpressionFilter : public qqsfpm::Filter
{
    Q_OBJECT
    Q_PROPERTY(QQmlScriptString expression READ expression WRITE setExpression NOTIFY expressionChanged)

public:
    explicit ExpressionFilter(QObject *parent = nullptr);
    ~ExpressionFilter() override;

    const QQmlScriptString &expression() const;
    void setExpression(const QQmlScriptString &expression);

    void beginFilterPass() override;
    void endFilterPass() override;

Q_SIGNALS:
    void expressionChanged();

protected:
    bool filterRow(const QModelIndex &sourceIndex, const SortFilterProxyModel &proxyModel) const override;

private:
    // One evaluation place: its own context (so that setting one row's roles notifies no other
    // expression) and its own expression (so that what it read stays watched).
    struct Evaluator
    {
        QQmlContext *context = nullptr;
        QQmlExpression *expression = nullptr;
    };

    bool evaluate(const QModelIndex &sourceIndex, const SortFilterProxyModel &proxyModel);
    Evaluator *nextEvaluator(const QModelIndex &sourceIndex);
    void releaseEvaluators(size_t keep);
    void onExpressionValueChanged();
    void requestRefilter();

    QQmlScriptString m_scriptString;
    // The evaluators of the current filter pass, one per row evaluated since it began; rows
    // filtered one at a time between passes (new rows, changed data) take further evaluators, and
    // a full pass is asked for once they outnumber the rows twice.
    std::vector<Evaluator> m_evaluators;
    size_t m_nextEvaluator = 0;
    const QAbstractItemModel *m_model = nullptr;
    bool m_inPass = false;
    // True while a row is evaluated: the context properties change with every row, and those
    // changes must not count as a reason to filter again.
    bool m_evaluating = false;
    bool m_refilterQueued = false;
    QString m_lastError;
};

} // namespace qqsfpm
