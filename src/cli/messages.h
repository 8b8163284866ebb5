#pragma once
// account-generator-cli's word on standard error: "account-generator-cli: "
// and the message, in the locale's character set.

#include <string_view>

void Complain(std::string_view message);
// Complains, and gives back `status` for the tool to end with.
int Fail(std::string_view message, int status);
// "Try 'account-generator-cli --help' for more information."
void TryHelp();
