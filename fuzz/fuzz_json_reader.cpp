// The JSON reader of the session and application-data files against QJsonDocument: for every text,
// Json::Read succeeds exactly when QJsonDocument::fromJson does, with the same error, and gives what
// Hydrator::FromJson makes of the document, in every respect (types, key order, number bits, null
// or empty texts). A text that the one-pass reader takes is one that the document takes.

#include "FuzzSupport.h"

#include "core/Hydrator.h"
#include "core/JsonReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantList>
#include <QVariantMap>

#include <cstring>

using namespace Orvo;

namespace {

bool Identical(const QVariant &a, const QVariant &b)
{
    if (a.typeId() != b.typeId())
        return false;
    switch (a.typeId()) {
    case QMetaType::UnknownType: return true;
    case QMetaType::Double: return std::memcmp(a.constData(), b.constData(), sizeof(double)) == 0;
    case QMetaType::QString: return a.toString() == b.toString() && a.toString().isNull() == b.toString().isNull();
    case QMetaType::QVariantMap: {
        const QVariantMap mA = a.toMap();
        const QVariantMap mB = b.toMap();
        if (mA.size() != mB.size())
            return false;
        for (auto itA = mA.cbegin(), itB = mB.cbegin(); itA != mA.cend(); ++itA, ++itB) {
            if (itA.key() != itB.key() || !Identical(itA.value(), itB.value()))
                return false;
        }
        return true;
    }
    case QMetaType::QVariantList: {
        const QVariantList lA = a.toList();
        const QVariantList lB = b.toList();
        if (lA.size() != lB.size())
            return false;
        for (qsizetype i = 0; i < lA.size(); ++i) {
            if (!Identical(lA.at(i), lB.at(i)))
                return false;
        }
        return true;
    }
    default: return a == b;
    }
}

} // namespace

SONAVIK_FUZZ_TARGET(bytes, size)
{
    (void)size;
    QJsonParseError documentError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &documentError);
    const bool fDocument = documentError.error == QJsonParseError::NoError;
    const QVariant expected = !fDocument           ? QVariant()
                              : document.isArray() ? Hydrator::FromJson(QJsonValue(document.array()))
                                                   : Hydrator::FromJson(QJsonValue(document.object()));

    QVariant direct;
    if (Json::ReadDirect(bytes, direct)) {
        FUZZ_CHECK(fDocument);
        FUZZ_CHECK(Identical(direct, expected));
    }

    QVariant content;
    QJsonParseError error;
    const bool fRead = Json::Read(bytes, content, error);
    FUZZ_CHECK(fRead == fDocument);
    if (fRead) {
        FUZZ_CHECK(Identical(content, expected));
    } else {
        FUZZ_CHECK(error.error == documentError.error && error.offset == documentError.offset);
    }
}
