#pragma once

enum class Right;
class QWidget;
class UserManager;

// The right of the logged-in account to run a command; a refusal is shown
// ("Keine Berechtigung") over `parent`, and the command must change nothing.
bool mayRun(UserManager &users, Right right, QWidget *parent);
