#pragma once

#include <QByteArray>
#include <QString>

// The header and body encodings of an outgoing e-mail (RFC 2045, 2047,
// 2231, 5322). Every result is plain 7-bit text ready to be sent.
namespace MailEncoding {

// True when the text holds a CR, an LF or a NUL: such a value would end
// the header line or the command it is put into, so it is refused.
bool breaksLine(const QString &text);

// An address for the envelope and the headers: local part "@" domain in
// printable ASCII, no blanks and no angle brackets.
bool isPlainAddress(const QString &address);

// A header value: printable ASCII stays as it is; anything else becomes
// UTF-8 Base64 encoded words of at most 75 characters each, never cutting
// a character apart, folded onto continuation lines.
QByteArray headerText(const QString &text);

// A MIME parameter such as `filename="..."`: quoted when the value is
// printable ASCII without quote or backslash, else in the extended form
// `filename*=UTF-8''...` with percent-escaped UTF-8.
QByteArray parameter(const QByteArray &name, const QString &value);

// Quoted-printable of the text's UTF-8 bytes, every line break (LF, CR LF,
// CR) a CR LF and no line longer than 76 characters.
QByteArray quotedPrintable(const QString &text);

} // namespace MailEncoding
