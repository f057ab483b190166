#pragma once

#include <QByteArray>

#include <libical/ical.h>

#include <memory>

// Ownership of libical's components and strings inside this area.

struct IcalComponentFree {
    void operator()(icalcomponent *component) const { icalcomponent_free(component); }
};
using IcalComponent = std::unique_ptr<icalcomponent, IcalComponentFree>;

namespace IcalText {

// The component as libical writes it (CR LF, folded).
inline QByteArray of(icalcomponent *component)
{
    char *text = icalcomponent_as_ical_string_r(component);
    QByteArray bytes(text);
    icalmemory_free_buffer(text);
    return bytes;
}

// A string of libical's ring buffer, copied before it is reused.
inline QString copy(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

} // namespace IcalText
