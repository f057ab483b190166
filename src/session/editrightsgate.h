#pragma once

#include "model/editgate.h"

class UserManager;

// The model's edit gate for the running program: each area is allowed by
// the signed-in user's right in the user store.
class EditRightsGate : public EditGate
{
public:
    explicit EditRightsGate(const UserManager &users) : m_users(users) {}
    QString refusal(EditArea area) const override;

private:
    const UserManager &m_users;
};
