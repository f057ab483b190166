#pragma once

#include <QString>

class QFileDevice;

// The one place that turns what the system reports about a file into
// German text for the user: read-only media, missing rights, missing
// folders, a full disk or quota and the other common causes get their own
// words, anything else is named with its number.
namespace FileErrorText {

// The text for a system error number (errno); empty for 0.
QString forCode(int code);

// Why an operation on `device` failed. `code` is the errno taken right
// after the failed call, when the caller has it; otherwise the cause is
// recognised from the device's own (system) message. Qt's messages that
// carry no system cause are named by the kind of failure.
QString of(const QFileDevice &device, int code = 0);

} // namespace FileErrorText
