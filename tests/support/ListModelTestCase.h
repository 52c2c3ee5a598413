#pragma once

// The common fixture of the list model tests: a fresh model per test, watched by the model tester.

#include "core/QSListModel.h"

#include <QAbstractItemModelTester>
#include <QObject>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace TestSupport {

class ListModelTestCase : public QObject
{
protected:
    // Every warning a test expects is announced with ignoreMessage; any other one fails it, as does
    // any breach of the item model rules the tester sees.
    void CreateModel()
    {
        QTest::failOnWarning(QRegularExpression(".*"));
        m_model = std::make_unique<QSListModel>();
        m_tester = std::make_unique<QAbstractItemModelTester>(m_model.get(),
                                                              QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    void DestroyModel()
    {
        m_tester.reset();
        m_model.reset();
    }

    std::unique_ptr<QSListModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

} // namespace TestSupport
