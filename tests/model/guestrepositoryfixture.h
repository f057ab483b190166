#pragma once

#include "fixtures/stays.h"
#include "model/guestrepository.h"
#include "model/guestservice.h"
#include "session/auditbridge.h"
#include "users/auditlogger.h"
#include "users/usermanager.h"

#include <QList>

// The lists a DataStore would own, with a repository working on them.
struct GuestRepositoryFixture
{
    RecordList<Guest> guests;
    QList<GuestGroup> groups;
    RecordList<GuestCommunication> communications;
    RecordList<GuestNote> notes;
    RecordList<BookingGuest> bookingGuests;
    GuestGroupMemberships memberships;
    int nextId = 1;
    GuestRepository repo{&guests, &groups, &communications, &notes,
                         &bookingGuests, &memberships, &nextId};
    // Guest changes reach the audit trail as they do in the program.
    UserManager users;
    AuditBridge audit{users};

    GuestRepositoryFixture() { repo.setAudit(&audit); }

    int addGuest(const QString &first, const QString &last)
    {
        Guest guest = Fixtures::namedGuest(first, last);
        return repo.addGuest(guest);
    }
};

// Audit entries written since the marker was taken.
struct AuditMarker
{
    int start = AuditLogger::instance().entryCount();

    QList<AuditLogEntry> newEntries() const
    {
        return AuditLogger::instance().allEntries().mid(start);
    }
};
