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
    // While nobody is signed in (the file is being opened or closed) the
    // program's own writes pass; without an area only a person who may
    // change nothing at all is refused.
    QString writeRefusal(std::optional<EditArea> area) const override;

private:
    const UserManager &m_users;
};
