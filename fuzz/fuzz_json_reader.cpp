// The JSON reader of the session and application-data files against QJsonDocument: for every text,
// Json::Read succeeds exactly when QJsonDocument::fromJson does, with the same error, and gives what
// Hydrator::FromJson makes of the document, in every respect (types, key order, number bits, null
// or empty texts). A text that the one-pass reader takes is one that the document takes.

#include "FuzzSupport.h"

#include "core/Hydrator.h"
#include "core/JsonReader.h"
#include "tests/support/VariantIdentity.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantList>
#include <QVariantMap>

#include <cstring>

using namespace Orvo;
using TestSupport::Identical;

SONAVIK_FUZZ_TARGET(bytes, size)
{
    (void)size;
    QJsonParseError documentError;
    QVariant expected;
    const bool fDocument = Json::ReadThroughDocument(bytes, expected, documentError);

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
