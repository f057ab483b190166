#include "model/guest.h"

#include <tuple>

namespace {

auto fields(const Guest &r)
{
    return std::tie(r.id, r.first_name, r.last_name, r.gender, r.title, r.salutation,
                    r.is_company, r.company_name, r.department, r.job_title, r.position,
                    r.street, r.street2, r.post_office_box, r.zip, r.city, r.federal_state,
                    r.country, r.address_format, r.individual_salutation, r.email, r.phone,
                    r.address, r.birthday, r.first_contact, r.discount, r.booking_count,
                    r.standard_language, r.notes, r.consent_evaluation, r.consent_marketing,
                    r.consent_guest_card, r.debtor_account, r.created_at, r.updated_at);
}

} // namespace

bool operator==(const Guest &a, const Guest &b) { return fields(a) == fields(b); }
bool operator!=(const Guest &a, const Guest &b) { return !(a == b); }
