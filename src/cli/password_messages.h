#pragma once
// What the tool says of password rules it cannot take, in the user's
// language.

#include <string>

#include "cli/engine/password_rules.h"

std::string DescribeRulesProblem(const RulesProblem& problem);
// Why rules that allow no password allow none.
std::string WhyNoPassword(const PasswordRules& rules);
