/*
 * Runs a QML script expression once per source row and turns the result into keep or drop.
 * filterRow passes each row to evaluate, which takes the next evaluator, fills its context with
 * the row's data and runs its expression. Evaluators are handed out in order through
 * m_nextEvaluator, which a pass resets at its start; what is left over at its end is deleted. They
 * stay alive between passes so that a change in something they read reaches
 * onExpressionValueChanged, which queues one re-filter.
 */
#include "lib/sortfilterproxymodel/ExpressionFilter.h"

#include "lib/sortfilterproxymodel/SortFilterProxyModel.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QtDebug>

namespace qqsfpm {

namespace {

const QString sIndexName = QStringLiteral("index");
const QString sModelName = QStringLiteral("model");
const size_t nMinimumSpareEvaluators = 16;

} // namespace

ExpressionFilter::ExpressionFilter(QObject *parent) : Filter(parent) {}

ExpressionFilter::~ExpressionFilter()
{
    releaseEvaluators(0);
}

const QQmlScriptString &ExpressionFilter::expression() const
{
    return m_scriptString;
}

void ExpressionFilter::setExpression(const QQmlScriptString &expression)
{
    if (m_scriptString == expression)
        return;
    m_scriptString = expression;
    // nextEvaluator reuses existing evaluators without looking at their script, so those built
    // from the old one must go before invalidate() leads to new evaluations.
    releaseEvaluators(0);
    m_nextEvaluator = 0;
    m_lastError.clear();
    Q_EMIT expressionChanged();
    invalidate();
}

void ExpressionFilter::beginFilterPass()
{
    m_inPass = true;
    m_nextEvaluator = 0;
}

void ExpressionFilter::endFilterPass()
{
    m_inPass = false;
    // Evaluators beyond those of this pass watch rows that are gone or were evaluated again.
    releaseEvaluators(m_nextEvaluator);
}

bool ExpressionFilter::filterRow(const QModelIndex &sourceIndex, const SortFilterProxyModel &proxyModel) const
{
    // Evaluating changes the per-row contexts, which is bookkeeping rather than filter state.
    return const_cast<ExpressionFilter *>(this)->evaluate(sourceIndex, proxyModel);
}

bool ExpressionFilter::evaluate(const QModelIndex &sourceIndex, const SortFilterProxyModel &proxyModel)
{
    if (m_scriptString.isEmpty())
        return true;
    Evaluator *evaluator = nextEvaluator(sourceIndex);
    if (evaluator == nullptr)
        return true; // not created by a QML engine: there is nothing to evaluate in

    // Reused evaluators are already watching, so the setContextProperty calls below can fire
    // valueChanged; the flag keeps that from queuing a re-filter for every row.
    m_evaluating = true;
    QVariantMap model;
    const QHash<int, QByteArray> roles = proxyModel.roleNames();
    for (auto it = roles.cbegin(); it != roles.cend(); ++it) {
        const QString name = QString::fromUtf8(it.value());
        const QVariant value = sourceIndex.data(it.key());
        model.insert(name, value);
        evaluator->context->setContextProperty(name, value);
    }
    // Set after the roles, so a role that is itself named "index" is hidden by the source row
    // number.
    model.insert(sIndexName, sourceIndex.row());
    evaluator->context->setContextProperty(sIndexName, sourceIndex.row());
    evaluator->context->setContextProperty(sModelName, model);

    bool isUndefined = false;
    const QVariant result = evaluator->expression->evaluate(&isUndefined);
    m_evaluating = false;

    if (evaluator->expression->hasError()) {
        const QString error = evaluator->expression->error().toString();
        evaluator->expression->clearError();
        // One warning per distinct error, not one per row.
        if (error != m_lastError) {
            m_lastError = error;
            qWarning().noquote() << "ExpressionFilter:" << error;
        }
        return false;
    }
    return !isUndefined && result.toBool();
}

ExpressionFilter::Evaluator *ExpressionFilter::nextEvaluator(const QModelIndex &sourceIndex)
{
    QQmlContext *parentContext = qmlContext(this);
    if (parentContext == nullptr)
        return nullptr;

    // A change of model in the middle of a pass also restarts the count at 0.
    if (sourceIndex.model() != m_model) {
        // Another source model: nothing watched for the old one matters any more.
        releaseEvaluators(0);
        m_nextEvaluator = 0;
        m_model = sourceIndex.model();
    }

    if (m_nextEvaluator >= m_evaluators.size()) {
        Evaluator evaluator;
        evaluator.context = new QQmlContext(parentContext, this);
        evaluator.expression = new QQmlExpression(m_scriptString, evaluator.context, this, this);
        // Must be on before the first evaluate(), since only then does the expression track the
        // properties it reads.
        evaluator.expression->setNotifyOnValueChanged(true);
        connect(evaluator.expression, &QQmlExpression::valueChanged, this, &ExpressionFilter::onExpressionValueChanged);
        m_evaluators.push_back(evaluator);
    }
    Evaluator *evaluator = &m_evaluators[m_nextEvaluator++];

    if (!m_inPass && m_model != nullptr) {
        // With 100 rows the limit is 2 * 100 + 16 = 216, so the 217th evaluator taken asks for a
        // full pass, which starts again at 0 and drops the surplus. The spare 16 keeps very short
        // models from asking after a few single-row changes.
        const size_t rows = static_cast<size_t>(qMax(0, m_model->rowCount(sourceIndex.parent())));
        if (m_nextEvaluator > 2 * rows + nMinimumSpareEvaluators)
            requestRefilter();
    }
    return evaluator;
}

void ExpressionFilter::releaseEvaluators(size_t keep)
{
    while (m_evaluators.size() > keep) {
        Evaluator evaluator = m_evaluators.back();
        m_evaluators.pop_back();
        // The expression goes first because it refers to the context.
        delete evaluator.expression;
        delete evaluator.context;
    }
}

void ExpressionFilter::onExpressionValueChanged()
{
    if (!m_evaluating && enabled())
        requestRefilter();
}

void ExpressionFilter::requestRefilter()
{
    // Every evaluator that read a changed property reports it; they are taken together.
    if (m_refilterQueued)
        return;
    m_refilterQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this]() {
            // Cleared before invalidate(), so that a change reported during the re-filter can
            // queue another one. With this as the context object, the call is dropped if the
            // filter is destroyed first.
            m_refilterQueued = false;
            invalidate();
        },
        Qt::QueuedConnection);
}

} // namespace qqsfpm
