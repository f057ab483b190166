#pragma once

#include "model/modeldata.h"

#include <QByteArray>
#include <QByteArrayList>

#include <cstddef>
#include <optional>

class SecretCodec;

// The data file read by a fast parser (simdjson) straight into the model's
// records, without a QJsonDocument of the whole file. It gives exactly what
// JsonPersistence::contentFromJson gives for Qt's tree of the same text.
//
// The fast parser is stricter than Qt's (lone surrogates, nesting depth),
// so a text it refuses gets no content here: the caller then reads it with
// Qt's parser, which gives the error text, or accepts the forms it alone
// takes. Either way the outcome is that of Qt's parser.
namespace FastJsonReader {

// Bytes the parser may read past the text. A buffer with this much spare
// capacity beyond its size is parsed in place; any other is copied first.
std::size_t padding();

// The settings' passwords are opened with codec (null: they stay as stored).
std::optional<ModelData> contentFromText(const QByteArray &text, const SecretCodec *codec = nullptr);
// The same for a mapped file whose `padding()` bytes past its end are
// readable. Its pages are given back to the system once they are read, as
// the system reads them again from the file should they be touched.
std::optional<ModelData> contentFromMappedText(const QByteArray &text, const SecretCodec *codec = nullptr);

} // namespace FastJsonReader
