#pragma once

#include "model/fieldtable.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// A person or company that books. Field names match the data file; the
// name and duplicate helpers live with the guest repository.
struct Guest {
    int id = 0;
    QString first_name;
    QString last_name;
    QString gender;
    QString title;
    QString salutation;
    bool is_company = false;
    QString company_name;
    QString department;
    QString job_title;
    QString position;
    QString street;
    QString street2;
    QString post_office_box;
    QString zip;
    QString city;
    QString federal_state;
    QString country;
    QString address_format;
    QString individual_salutation;
    QString email;
    QString phone;
    QString address;
    QDate birthday;
    QDate first_contact;
    double discount = 0.0; // percent
    int booking_count = 0;
    QString standard_language;
    QString notes;
    bool consent_evaluation = false;
    bool consent_marketing = false;
    bool consent_guest_card = false;
    QString debtor_account;
    QDateTime created_at;
    QDateTime updated_at;

    // Loose: same first and last name, or same e-mail, or (both companies)
    // same company name. Strict: same names and same e-mail. Case is
    // ignored, nothing else; empty texts never match; a guest is never its
    // own duplicate. Defined in guestrepository.cpp.
    bool isDuplicateOf(const Guest &other, bool strict) const;
};

template<> struct FieldTable<Guest> {
    static constexpr auto fields = std::make_tuple(
        Fields::plain("id", &Guest::id),
        Fields::plain("first_name", &Guest::first_name),
        Fields::plain("last_name", &Guest::last_name),
        Fields::plain("gender", &Guest::gender),
        Fields::plain("title", &Guest::title),
        Fields::plain("salutation", &Guest::salutation),
        Fields::plain("is_company", &Guest::is_company),
        Fields::plain("company_name", &Guest::company_name),
        Fields::plain("department", &Guest::department),
        Fields::plain("job_title", &Guest::job_title),
        Fields::plain("position", &Guest::position),
        Fields::plain("street", &Guest::street),
        Fields::plain("street2", &Guest::street2),
        Fields::plain("post_office_box", &Guest::post_office_box),
        Fields::plain("zip", &Guest::zip),
        Fields::plain("city", &Guest::city),
        Fields::plain("federal_state", &Guest::federal_state),
        Fields::plain("country", &Guest::country),
        Fields::plain("address_format", &Guest::address_format),
        Fields::plain("individual_salutation", &Guest::individual_salutation),
        Fields::plain("email", &Guest::email),
        Fields::plain("phone", &Guest::phone),
        Fields::plain("address", &Guest::address),
        Fields::dateIfSet("birthday", &Guest::birthday),
        Fields::dateIfSet("first_contact", &Guest::first_contact),
        Fields::decimalText("discount", &Guest::discount),
        Fields::plain("booking_count", &Guest::booking_count),
        Fields::plain("standard_language", &Guest::standard_language),
        Fields::plain("notes", &Guest::notes),
        Fields::plain("consent_evaluation", &Guest::consent_evaluation),
        Fields::plain("consent_marketing", &Guest::consent_marketing),
        Fields::plain("consent_guest_card", &Guest::consent_guest_card),
        Fields::plain("debtor_account", &Guest::debtor_account),
        Fields::dateTimeIfSet("created_at", &Guest::created_at),
        Fields::dateTimeIfSet("updated_at", &Guest::updated_at));
};

bool operator==(const Guest &a, const Guest &b);
bool operator!=(const Guest &a, const Guest &b);
