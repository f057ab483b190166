#pragma once

#include "model/fieldtable.h"
#include "model/textlimits.h"

#include <type_traits>

namespace RecordTextLimits {

// The first text member of a record that is longer than TextLimits allows
// its key, named by its German CSV column where it has one (else by
// TextLimits::label); empty when every one fits.
template<typename Record>
QString firstTooLong(const Record &record)
{
    QString reason;
    Fields::forEach<Record>([&](const auto &field) {
        using T = typename std::decay_t<decltype(field)>::value_type;
        if constexpr (std::is_same_v<T, QString>) {
            if (!reason.isEmpty() || field.key.empty())
                return;
            const QString key = QString::fromLatin1(field.key.data(), qsizetype(field.key.size()));
            const std::string_view column = field.names.csv.name;
            const QString label =
                column.empty() ? TextLimits::label(key) : QString::fromUtf8(column.data(), qsizetype(column.size()));
            reason = TextLimits::tooLong(key, label, record.*field.member);
        }
    });
    return reason;
}

} // namespace RecordTextLimits
