/*
 * Asks for the right first and prompts only on refusal, so a permitted command runs undisturbed.
 */
#include "app/rightcheck.h"

#include "ui/messageprompt.h"
#include "users/rights.h"

bool mayRun(UserManager &users, Right right, QWidget *parent)
{
    if (Rights::allows(users, right))
        return true;
    MessagePrompt::warning(parent, Rights::refusalTitle(), Rights::refusalText(right));
    return false;
}
