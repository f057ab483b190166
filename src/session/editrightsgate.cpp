/*
 * Maps an edit area to one right and answers with an empty string when the write may go ahead,
 * otherwise with the text of the refusal.
 */
#include "session/editrightsgate.h"

#include "users/rights.h"
#include "users/user.h"
#include "users/usermanager.h"

namespace {

Right rightFor(EditArea area)
{
    switch (area) {
    case EditArea::Bookings: return Right::EditBookings;
    case EditArea::Guests: return Right::EditGuests;
    case EditArea::Invoices: return Right::EditInvoices;
    case EditArea::Payments: return Right::EditPayments;
    case EditArea::Settings: return Right::ChangeSettings;
    case EditArea::Users: return Right::ManageUsers;
    }
    // A value outside the listed areas falls back to the right to manage users.
    return Right::ManageUsers;
}

} // namespace

QString EditRightsGate::refusal(EditArea area) const
{
    const Right right = rightFor(area);
    return Rights::allows(m_users, right) ? QString() : Rights::refusalText(right);
}

QString EditRightsGate::writeRefusal(std::optional<EditArea> area) const
{
    const User *user = m_users.currentUser();
    if (!user)
        return QString();
    if (area)
        return refusal(*area);
    // EditBookings only supplies the wording here; readsOnly() decides.
    return Rights::readsOnly(*user) ? Rights::refusalText(Right::EditBookings) : QString();
}
