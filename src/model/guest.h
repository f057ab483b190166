#pragma once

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

bool operator==(const Guest &a, const Guest &b);
bool operator!=(const Guest &a, const Guest &b);
